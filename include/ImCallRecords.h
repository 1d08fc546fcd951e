// Call packets handed to the protocol core's call objects.
#pragma once

#include "ImRecordBase.h"

struct _STRU_AV_INVITE : _STRU_BASE {
  IM_RECORD(_STRU_AV_INVITE, 1280)
  int64_t i64CallerId = 0;
  int64_t i64CalleeId = 0;
  uint8_t byMedia1 = 0;  // 1 video call, 0 voice call
  uint8_t byMedia2 = 0;
};

struct _STRU_AV_REPLY : _STRU_BASE {
  IM_RECORD(_STRU_AV_REPLY, 1281)
  enum { ACCEPTED = 11, REFUSED = 12, BUSY = 14, REFUSED2 = 16, REFUSED3 = 17, FAILED = 21 };
  int64_t i64OwnId = 0;
  int64_t i64PeerId = 0;
  uint8_t byCode = 0;
  uint8_t byMedia1 = 0;
  uint8_t byMedia2 = 0;
};

struct _STRU_AV_HANGUP : _STRU_BASE {
  IM_RECORD(_STRU_AV_HANGUP, 1282)
  int64_t i64OwnId = 0;
  int64_t i64PeerId = 0;
};

// The first 64-bit id needs an 8-byte boundary, so it sits at 16, and the media bytes after the
// two ids sit at 32.
VESK_PIN_OFFSET(_STRU_AV_INVITE, i64CallerId, 16);
VESK_PIN_OFFSET(_STRU_AV_INVITE, i64CalleeId, 24);
VESK_PIN_OFFSET(_STRU_AV_INVITE, byMedia1, 32);
// In the reply two ids come before byCode, so it shares offset 32 with the invite's byMedia1.
VESK_PIN_OFFSET(_STRU_AV_REPLY, byCode, 32);
VESK_PIN_OFFSET(_STRU_AV_HANGUP, i64PeerId, 24);
