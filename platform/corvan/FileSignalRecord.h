// The protocol core's own record for files between two clients: the offer
// with the sender's transfer address, the receiver's accept (with its
// address), refusal, and a cancel from either side. The service relays it
// from one session to the other, setting the sender from the session; the
// client never sees it (an offer reaches the client as notice 1270).
#pragma once

#include "ImRecordBase.h"
#include "ImRecordTypes.h"

struct _STRU_FILE_SIGNAL : _STRU_BASE {
  IM_RECORD(_STRU_FILE_SIGNAL, 1272)
  enum EKind {
    OFFER = 1,        // from the sender: name, size, tag, the sender's address
    ACCEPT = 2,       // from the receiver: its address; the data may flow
    REFUSE = 3,       // from the receiver
    CANCEL = 4,       // from either side: the offer is withdrawn or the transfer stopped
    UNREACHABLE = 5,  // from the service: the peer cannot be reached
  };
  uint8_t byKind = 0;
  int64_t i64FromId = 0;
  int64_t i64ToId = 0;
  int64_t i64TransferId = 0;  // the sender's id of the transfer
  CImString strFileName;
  uint32_t dwFileSize = 0;
  uint16_t wTag = 0;
  CImString strAddress;  // dotted IPv4 text of the transfer socket
  uint16_t wPort = 0;
};
