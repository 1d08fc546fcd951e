// Any message text decodes without failing; what the pieces encode to
// decodes to the same pieces again.
#include "ChatRecordText.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  size_t pictures = data[0] % 12;
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::vector<hestel::tagChatPiece> pieces = hestel::DecodeChatText(text, pictures);
  std::string again = hestel::EncodeChatText(pieces);
  std::vector<hestel::tagChatPiece> second = hestel::DecodeChatText(again, pictures);
  if (hestel::EncodeChatText(second) != again) abort();
  if (second.size() != pieces.size()) abort();
  for (const auto& p : pieces) {
    if (p.kind == hestel::tagChatPiece::PICTURE && (p.index < 0 || static_cast<size_t>(p.index) >= pictures)) abort();
  }
  hestel::ChatTextToPlain(text, pictures);
  return 0;
}
