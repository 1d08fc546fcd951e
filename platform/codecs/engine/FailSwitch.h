// Forced failures for error-path tests: the environment variable
// VESK_CODEC_FAIL lists operations ("codexa.encode,zaved.decode") that then
// fail. Windows only (read with GetEnvironmentVariableA so that a test can
// switch it while running).
#pragma once

#include <windows.h>

#include <cstring>

inline bool CodecFailureForced(const char* operation) {
  char value[512];
  DWORD n = GetEnvironmentVariableA("VESK_CODEC_FAIL", value, sizeof value);
  if (n == 0 || n >= sizeof value) return false;
  const size_t len = strlen(operation);
  for (const char* p = value; (p = strstr(p, operation)) != nullptr; p += len) {
    bool startOk = p == value || p[-1] == ',';
    bool endOk = p[len] == '\0' || p[len] == ',';
    if (startOk && endOk) return true;
  }
  return false;
}
