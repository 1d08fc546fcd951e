// The slots of Portly's UDP socket that hold positions only: a socket class
// (Portly's own, or a wrapper in a test or benchmark) derives from this and
// implements the operations that do something.
#pragma once

#include "IUdpSocket.h"

class CUdpSocketBase : public IUdpSocket {
 public:
  int GetKind() override { return 1; }
  int Reserved16() override { return 0; }
  int Reserved17() override { return 0; }
  int Reserved18() override { return 0; }
  int Reserved19() override { return 0; }
  int Reserved20() override { return 0; }
  int Reserved21() override { return 0; }
  int Reserved22() override { return 0; }
  int Reserved24() override { return 0; }
  int Reserved25() override { return 0; }
  int Reserved26() override { return 0; }
  int Reserved27() override { return 0; }
  int Reserved28() override { return 0; }
};
