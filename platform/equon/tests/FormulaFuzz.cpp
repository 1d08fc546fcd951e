// Any typed text is laid out without a fault, within the picture's bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FormulaLayout.h"

namespace {
class CHalfWidth : public equon::ITextMeasure {
 public:
  // Fixed width of half the size per unit, so layout does not depend on fonts.
  double Width(const std::u16string& text, double size, bool) override { return text.size() * size / 2; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string text;
  // Pairs bytes little-endian into UTF-16 units, dropping an odd trailing byte.
  for (size_t i = 0; i + 1 < size; i += 2) text += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
  CHalfWidth measure;
  equon::tagFormulaPicture p = equon::LayOutFormula(text, 20, 4, measure);
  for (const equon::tagDrawOp& op : p.ops)
    if (op.x < -0.001 || op.x > p.width + 0.001 || op.y > p.height + 0.001) abort();
  equon::DescribeFormula(text);
  return 0;
}
