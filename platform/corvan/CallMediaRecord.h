// The protocol core's own record for calls between two clients: where one
// side receives the call's media (its UDP address for voice, or for video).
// Each side sends it once its media starts; the service relays it to the
// other party of an accepted call only, with the sender taken from the
// session and the address the service sees it at. The client never sees it.
#pragma once

#include "ImRecordBase.h"
#include "ImRecordTypes.h"

struct _STRU_AV_MEDIA_ADDR : _STRU_BASE {
  IM_RECORD(_STRU_AV_MEDIA_ADDR, 1283)
  enum EKind { VOICE = 1, VIDEO = 2 };
  uint8_t byKind = 0;
  int64_t i64FromId = 0;
  int64_t i64ToId = 0;
  CImString strAddress;  // dotted IPv4 text
  uint16_t wPort = 0;
};
