/*
 * Seals and unseals byte strings with the Windows data protection calls, with no extra entropy and
 * no user prompt allowed. The system's output buffer is zeroed before it is freed, so only the
 * caller's copy remains.
 */
#include "SecretBox.h"

#include <windows.h>
#include <wincrypt.h>

namespace hestel {

namespace {

bool Transform(const std::string& in, std::string* out, bool protect) {
  DATA_BLOB input;
  input.pbData = reinterpret_cast<BYTE*>(const_cast<char*>(in.data()));
  input.cbData = static_cast<DWORD>(in.size());
  DATA_BLOB output = {0, nullptr};
  // On sealing the description "Vesk" is stored with the data; on unsealing the description is not
  // asked for.
  BOOL ok = protect ? CryptProtectData(&input, L"Vesk", nullptr, nullptr, nullptr,
                                       CRYPTPROTECT_UI_FORBIDDEN, &output)
                    : CryptUnprotectData(&input, nullptr, nullptr, nullptr, nullptr,
                                         CRYPTPROTECT_UI_FORBIDDEN, &output);
  if (!ok) return false;
  out->assign(reinterpret_cast<const char*>(output.pbData), output.cbData);
  SecureZeroMemory(output.pbData, output.cbData);
  LocalFree(output.pbData);
  return true;
}

}  // namespace

bool ProtectBytes(const std::string& plain, std::string* sealed) {
  return Transform(plain, sealed, true);
}

bool UnprotectBytes(const std::string& sealed, std::string* plain) {
  // An empty sealed input answers false without calling the system.
  if (sealed.empty()) return false;
  return Transform(sealed, plain, false);
}

}  // namespace hestel
