// Any stored bytes read as a whole record or not at all; a record read packs
// to exactly the bytes it came from; the backup text escaping round-trips.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "HistoryBackup.h"
#include "HistoryBlob.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  _STRU_TEXT_CHAT text;
  if (hestel::UnpackTextChat(data, size, text)) {
    if (hestel::PackTextChat(text) != std::string(reinterpret_cast<const char*>(data), size)) abort();
  } else if (text.pFont || !text.lstPictures.empty() || !text.strText.empty()) {
    abort();
  }
  _STRU_CMM_CHAT_CM comm;
  if (hestel::UnpackCommChat(data, size, comm)) {
    if (hestel::PackCommChat(comm) != std::string(reinterpret_cast<const char*>(data), size)) abort();
  }
  std::string raw(reinterpret_cast<const char*>(data), size), back;
  if (!hestel::UnescapeBackupText(hestel::EscapeBackupText(raw), &back) || back != raw) abort();
  hestel::UnescapeBackupText(raw, &back);
  return 0;
}
