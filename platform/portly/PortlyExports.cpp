// Portly.dll's entry point: hands out socket objects by type name.
#include "IUdpSocket.h"

#include <cstring>

extern "C" __declspec(dllexport) void* CreateObject(const char* type, void** out) {
  if (!type || !out || strcmp(type, "UDP") != 0) return nullptr;
  *out = PortlyCreateUdpSocket();
  return *out;
}
