// The formula editor's notation and layout, without windows. A formula is
// typed in one line and drawn in two dimensions:
//
//   a/b  (x+1)/(x-1)   fraction; the operands are the nearest atoms, and
//                      round brackets around an operand only group it
//   x^2  x_i  x_i^2    super- and subscripts of the atom before them
//   {..}               invisible grouping: e^{i\pi}, x_{n+1}
//   sqrt(x)  \sqrt{x}  square root
//   \alpha .. \omega, \Alpha .. \Omega (and the same words without "\")
//                      Greek letters
//   \times \pm \cdot \infty \le \ge \ne \sum \int
//                      a few operators
//
// Anything else is drawn as it stands; letters are italic, digits and
// operators upright. Input is bounded (kMaxInput code units, kMaxDepth levels
// of nesting); deeper nesting is drawn flat, never refused with a crash.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace equon {

constexpr size_t kMaxInput = 512;
constexpr int kMaxDepth = 24;

// Text widths come from whoever draws (GDI+ on Windows, a fixed-width
// measure in tests).
class ITextMeasure {
 public:
  virtual ~ITextMeasure() = default;
  // Width in pixels of text at the given font size (pixels, em height).
  virtual double Width(const std::u16string& text, double size, bool italic) = 0;
};

// What to draw, in pixels from the top-left corner of the picture.
struct tagDrawOp {
  enum Kind { TEXT, LINE };
  Kind kind = TEXT;
  // TEXT: baseline-left corner, size, italic, the text.
  double x = 0, y = 0, size = 0;
  bool italic = false;
  std::u16string text;
  // LINE: from (x, y) to (x2, y2), width thickness.
  double x2 = 0, y2 = 0, thickness = 1;
};

struct tagFormulaPicture {
  double width = 0, height = 0;
  std::vector<tagDrawOp> ops;
  bool empty() const { return ops.empty(); }
};

// Lays out the typed text at the given base size with a margin around it.
// Empty or blank input gives an empty picture.
tagFormulaPicture LayOutFormula(const std::u16string& input, double size, double margin, ITextMeasure& measure);

// The formula's structure as text, for tests: frac(a,b), sup(x,2), sub(x,i),
// sqrt(x), row(...) for sequences, and the symbols themselves.
std::string DescribeFormula(const std::u16string& input);

// The Greek letter (or operator) named by word, 0 when there is none.
char16_t SymbolForName(const std::string& word);

}  // namespace equon
