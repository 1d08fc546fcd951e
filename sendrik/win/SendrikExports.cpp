// Sendrik.dll's only export: the factory of transfer objects.
#include "CFtWin32System.h"
#include "UdpFileTransfer.h"

#include <new>

extern "C" __declspec(dllexport) bool CreateSendrik(const char* tag, IUdpFileTransfer** out) {
  if (!tag || !out) return false;
  IFtSystem* system = new (std::nothrow) CFtWin32System();
  if (!system) return false;
  return FtCreateTransfer(tag, system, out);
}
