// Any bytes parse into nodes without failing; links are only the two kinds,
// and file links are normalized absolute paths.
#include "MarkupFilter.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string html(reinterpret_cast<const char*>(data), size);
  for (const hestel::tagMarkupNode& n : hestel::ParseMarkup(html)) {
    if (n.kind != hestel::tagMarkupNode::LINK_START) continue;
    if (n.linkKind == hestel::LINK_WEB) {
      if (n.target.compare(0, 4, "http") != 0 && n.target.compare(0, 4, "HTTP") != 0 &&
          n.target.compare(0, 4, "Http") != 0) {
        std::string lower;
        for (char c : n.target.substr(0, 4)) lower += static_cast<char>(c | 0x20);
        if (lower != "http") abort();
      }
    } else if (n.linkKind == hestel::LINK_FILE) {
      std::string again;
      if (!hestel::NormalizeLocalPath(n.target, &again) || again != n.target) abort();
    } else {
      abort();
    }
  }
  hestel::MarkupToPlain(html);
  std::string out;
  hestel::NormalizeLocalPath(html, &out);
  return 0;
}
