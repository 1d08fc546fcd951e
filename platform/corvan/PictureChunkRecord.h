// The protocol core's own record for the custom pictures of chat messages:
// one piece of a picture's bytes. The sender's core cuts a picture into
// pieces and sends them through the service, which relays each to the peer
// (or to the other members of a group the sender belongs to) with the sender
// taken from the session, and keeps them for a receiver who is off line.
// The receiver's core puts the pieces together and keeps the picture once
// its bytes match its name. The client never sees it.
#pragma once

#include "ImRecordBase.h"
#include "ImRecordTypes.h"

struct _STRU_PICTURE_CHUNK : _STRU_BASE {
  IM_RECORD(_STRU_PICTURE_CHUNK, 1285)
  int64_t i64FromId = 0;     // set by the service
  int64_t i64ToId = 0;       // the peer; 0 for a group's picture
  int32_t nCommunityId = 0;  // the group, or 0
  CImString strName;         // "<16 hex digits>.<ext>": the digest of the whole picture
  uint32_t dwSize = 0;       // the whole picture's bytes
  uint16_t wIndex = 0;       // this piece, from 0
  uint16_t wCount = 0;       // pieces in all
  CImString strData;         // this piece's bytes
};
