// Chat records: one-to-one and group messages, chat commands, file offers.
// Tolvan builds and reads them too; the layouts are pinned.
#pragma once

#include "ImRecordBase.h"

struct _STRU_CHAT_FONT {
  int32_t nColor = 0;
  uint8_t byStyle = 0;
  CImString strFaceName;
};

struct _STRU_CHAT_PICTURE {
  CImString strName;
  int32_t nValue = 0;
  CImString strPath;
  CImString strKey;
};

// Own number 1310; sent as 1207, received as 1310.
struct _STRU_TEXT_CHAT : _STRU_BASE {
  enum { COMMAND = 1310, SEND_COMMAND = 1207 };
  _STRU_TEXT_CHAT() { nCommand = COMMAND; }
  ~_STRU_TEXT_CHAT() override { delete pFont; pFont = nullptr; }

  int32_t nReserved = 0;     // no meaning; zeroed so no stale bytes reach the core
  int64_t i64UserId = 0;     // peer of an outgoing message, sender of an incoming one
  int32_t nStatus = 0;       // sender's presence
  CImString strNickName;
  int32_t nFace = 0;
  CImString strText;         // HTML as the chat views produce it
  _STRU_CHAT_FONT* pFont = nullptr;     // owned
  CImPtrList<_STRU_CHAT_PICTURE> lstPictures;  // owned
  int32_t nTime = 0;         // seconds since 1970
  uint8_t byAutoReply = 0;   // 1 automatic answer
  uint8_t byExtra = 0;
};

VESK_PIN_OFFSET(_STRU_TEXT_CHAT, nReserved, 12);
VESK_PIN_OFFSET(_STRU_TEXT_CHAT, i64UserId, 16);
VESK_PIN_OFFSET(_STRU_TEXT_CHAT, nStatus, 24);
VESK_PIN_OFFSET(_STRU_TEXT_CHAT, strNickName, 28);
VESK_PIN_OFFSET(_STRU_TEXT_CHAT, nFace, 56);
VESK_PIN_OFFSET(_STRU_TEXT_CHAT, strText, 60);
VESK_PIN_OFFSET(_STRU_TEXT_CHAT, pFont, 88);
VESK_PIN_OFFSET(_STRU_TEXT_CHAT, lstPictures, 92);
VESK_PIN_OFFSET(_STRU_TEXT_CHAT, nTime, 108);
VESK_PIN_OFFSET(_STRU_TEXT_CHAT, byAutoReply, 112);
VESK_PIN_OFFSET(_STRU_TEXT_CHAT, byExtra, 113);

struct _STRU_CMM_CHAT_CM : _STRU_BASE {
  IM_RECORD(_STRU_CMM_CHAT_CM, 1262)
  int32_t nCommunityId = 0;
  int64_t i64UserId = 0;  // sender
  uint8_t byFlag = 0;
  _STRU_TEXT_CHAT oChat;  // the message
};

VESK_PIN_OFFSET(_STRU_CMM_CHAT_CM, nCommunityId, 12);
VESK_PIN_OFFSET(_STRU_CMM_CHAT_CM, i64UserId, 16);
VESK_PIN_OFFSET(_STRU_CMM_CHAT_CM, byFlag, 24);
VESK_PIN_OFFSET(_STRU_CMM_CHAT_CM, oChat, 32);
#ifdef VESK_RECORD_LAYOUT_PINNED
static_assert(offsetof(_STRU_CMM_CHAT_CM, oChat) + offsetof(_STRU_TEXT_CHAT, pFont) == 120, "font");
static_assert(offsetof(_STRU_CMM_CHAT_CM, oChat) + offsetof(_STRU_TEXT_CHAT, lstPictures) == 124,
              "pictures");
#endif

struct _STRU_CHAT_COMMAND_ID : _STRU_BASE {
  IM_RECORD(_STRU_CHAT_COMMAND_ID, 652)
  enum { FLAG_SHAKE = 1, FLAG_TYPING = 2 };
  int64_t i64SenderId = 0;
  int64_t i64ReceiverId = 0;
  uint8_t byFlags = 0;
  uint8_t byExtra = 0;
};

// The protocol core's notice that a message the user sent did not go: the
// service refused it (the reason is the service's receipt code), or the link
// ended before the service said whether it took it. It carries the message
// as it was sent, so the user can send it again. A message the service
// took hears nothing.
struct _STRU_SEND_REFUSED : _STRU_BASE {
  IM_RECORD(_STRU_SEND_REFUSED, 1311)
  enum EReason {
    REASON_TOO_FAST = 1,     // over the rate, also after the core sent it again
    REASON_INBOX_FULL = 2,   // the receiver has too much waiting
    REASON_SHARE_FULL = 3,   // the sender has too much waiting for that receiver
    REASON_REFUSED = 4,      // not a message the service takes
    REASON_NOT_STORED = 5,   // the service could not keep it
    REASON_NO_RECEIPT = 100, // the link ended before the service answered
  };
  int64_t i64PeerId = 0;   // the receiver, or the group of a group message
  uint8_t byGroup = 0;     // 1: a group message
  int32_t nReason = 0;
  CImString strText;       // the message's text as it was sent
};

struct _STRU_FILE_FT_RQ : _STRU_BASE {
  IM_RECORD(_STRU_FILE_FT_RQ, 1270)
  int64_t i64SenderId = 0;
  CImString strFileName;
  uint32_t dwFileSize = 0;
  int64_t i64TransferId = 0;
  uint16_t wExtra = 0;
};
