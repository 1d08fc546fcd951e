/*
 * Tests the typed notation through DescribeFormula's structure strings and SymbolForName's
 * lookups, and tests LayOutFormula's geometry with a measure that makes every character half the
 * font size wide. That fixed measure makes positions predictable without fonts, for example 10 px
 * per character at size 20. The geometry checks take a text's top to be its baseline minus 0.75 of
 * its size.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "FormulaLayout.h"

namespace {

// Every character half the font size wide.
class CHalfWidth : public equon::ITextMeasure {
 public:
  double Width(const std::u16string& text, double size, bool) override { return text.size() * size / 2; }
};

// Widens byte by byte, so it is only meant for ASCII test strings.
std::u16string U(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Each case pairs typed text with the nesting DescribeFormula must report. Among them, "/" binds
// to the whole atom on each side, "a/b/c" groups from the left, and "*" becomes \cdot.
TEST(FormulaNotation, Structure) {
  struct {
    const char* typed;
    const char* structure;
  } cases[] = {
      {"1/2", "frac(1,2)"},
      {"(a+b)/(c-d)", "frac(row(a,+,b),row(c,-,d))"},
      {"x^2", "sup(x,2)"},
      {"x_i^2", "subsup(x,i,2)"},
      {"x^(n+1)", "sup(x,row(n,+,1))"},
      {"e^{i\\pi}", "sup(e,row(i,\\pi))"},
      {"sqrt(x^2+1)", "sqrt(row(sup(x,2),+,1))"},
      {"\\sqrt{2}/2", "frac(sqrt(2),2)"},
      {"alpha+\\beta", "row(\\alpha,+,\\beta)"},
      {"\\Omega", "\\Omega"},
      {"sin x", "row(sin,x)"},
      {"a/b/c", "frac(frac(a,b),c)"},
      {"2(x+1)", "row(2,(row(x,+,1)))"},
      {"3.14", "3.14"},
      {"a*b", "row(a,\\cdot,b)"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.structure, equon::DescribeFormula(U(c.typed))) << c.typed;
}

// Incomplete or stray syntax stays as literal symbols rather than failing. Unclosed brackets are
// closed implicitly, and an unknown backslash name drops the backslash.
TEST(FormulaNotation, UnfinishedOrStrayInputIsDrawnAsItStands) {
  struct {
    const char* typed;
    const char* structure;
  } cases[] = {
      {"x^", "row(x,^)"},
      {"a/", "row(a,/)"},
      {"/a", "row(/,a)"},
      {"(a+b", "(row(a,+,b))"},
      {"a)b", "row(a,),b)"},
      {"\\nosuch", "nosuch"},
      {"sqrt", "sqrt(row())"},
      {"", "row()"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.structure, equon::DescribeFormula(U(c.typed))) << c.typed;
}

// Lookup is by the exact whole name: "alphabet" gives 0 even though it begins with "alpha".
TEST(FormulaNotation, GreekNamesAndOperators) {
  EXPECT_EQ(0x03B1, equon::SymbolForName("alpha"));
  EXPECT_EQ(0x03A9, equon::SymbolForName("Omega"));
  EXPECT_EQ(0x221E, equon::SymbolForName("infty"));
  EXPECT_EQ(0, equon::SymbolForName("alphabet"));
}

// With size 20 and margin 4, "1/2" yields exactly three operations in the order numerator,
// denominator, bar.
TEST(FormulaLayout, AFractionStacksItsPartsAboveAndBelowItsBar) {
  CHalfWidth measure;
  equon::tagFormulaPicture p = equon::LayOutFormula(U("1/2"), 20, 4, measure);
  ASSERT_EQ(3u, p.ops.size());
  const equon::tagDrawOp &num = p.ops[0], &den = p.ops[1], &bar = p.ops[2];
  EXPECT_EQ(u"1", num.text);
  EXPECT_EQ(u"2", den.text);
  ASSERT_EQ(equon::tagDrawOp::LINE, bar.kind);
  EXPECT_LT(num.y, bar.y);  // the numerator's baseline lies above the bar
  // The denominator's top, its baseline less 0.75 of its size, must be below the bar.
  EXPECT_GT(den.y - den.size * 0.75, bar.y);  // the denominator's top lies below it
  EXPECT_DOUBLE_EQ(num.x, den.x);  // both centred
  // The height must exceed two rows at size 17.
  EXPECT_GT(p.height, 2 * 17.0);  // two rows of the inner size
  for (const auto& op : p.ops) {
    EXPECT_GE(op.x, 0);
    EXPECT_LE(std::max(op.x, op.x2), p.width);
    EXPECT_GE(op.y - op.size * 0.75, 0);
    EXPECT_LE(op.y, p.height);
  }
}

// Margin 0; the operations come out in the order base, superscript, subscript, and the base letter
// is italic.
TEST(FormulaLayout, ScriptsAreSmallerAndRaisedOrLowered) {
  CHalfWidth measure;
  equon::tagFormulaPicture p = equon::LayOutFormula(U("x_i^2"), 20, 0, measure);
  ASSERT_EQ(3u, p.ops.size());
  const equon::tagDrawOp &x = p.ops[0], &sup = p.ops[1], &sub = p.ops[2];
  EXPECT_TRUE(x.italic);
  EXPECT_LT(sup.size, x.size);
  EXPECT_LT(sup.y, x.y);
  EXPECT_GT(sub.y, x.y);
  EXPECT_GT(sup.x, x.x);
}

// The body's right edge assumes 10 px per text operation, which is one character at size 20. The
// last horizontal line found is taken as the root's bar, which must reach past the body and sit at
// least 15 px above the first operation's baseline.
TEST(FormulaLayout, ARootCoversItsBody) {
  CHalfWidth measure;
  equon::tagFormulaPicture p = equon::LayOutFormula(U("sqrt(ab)"), 20, 0, measure);
  double bodyLeft = 1e9, bodyRight = 0, barY = 1e9, barRight = 0;
  for (const auto& op : p.ops) {
    if (op.kind == equon::tagDrawOp::TEXT) {
      bodyLeft = std::min(bodyLeft, op.x);
      bodyRight = std::max(bodyRight, op.x + 10);
    } else if (op.y == op.y2) {
      barY = op.y;
      barRight = op.x2;
    }
  }
  EXPECT_GE(barRight, bodyRight);
  EXPECT_LT(barY, p.ops[0].y - 15);
}

// Unfinished brackets inside scripts and fractions nest in ways the boxes'
// own extents did not foresee (the fuzzer found the first): everything drawn
// still lies inside the picture.
TEST(FormulaLayout, OddNestingsStayInsideThePicture) {
  // For lines, both ends are checked; for text, the left edge and a top taken as the baseline less
  // 0.75 of the size.
  CHalfWidth measure;
  for (const char* text : {"x^(x/(x/x", "x_(a/(b/c", "(1/(2/(3/4", "sqrt(x^(y/(z/w", "x^{y^{z/(a/b}}"}) {
    equon::tagFormulaPicture p = equon::LayOutFormula(U(text), 20, 4, measure);
    ASSERT_FALSE(p.empty()) << text;
    for (const auto& op : p.ops) {
      EXPECT_GE(std::min(op.x, op.kind == equon::tagDrawOp::LINE ? op.x2 : op.x), 0) << text;
      EXPECT_LE(std::max(op.x, op.x2), p.width) << text;
      EXPECT_GE(op.kind == equon::tagDrawOp::LINE ? std::min(op.y, op.y2) : op.y - op.size * 0.75, 0) << text;
      EXPECT_LE(std::max(op.y, op.kind == equon::tagDrawOp::LINE ? op.y2 : op.y), p.height) << text;
    }
  }
}

// Input of only spaces counts as blank, like empty input.
TEST(FormulaLayout, BlankInputGivesNoPicture) {
  CHalfWidth measure;
  EXPECT_TRUE(equon::LayOutFormula(U("   "), 20, 4, measure).empty());
  EXPECT_TRUE(equon::LayOutFormula(U(""), 20, 4, measure).empty());
}

// 2000 open brackets must produce fewer than 4 × kMaxInput operations, and 300 chained
// superscripts must keep a positive width and a height under 100000.
TEST(FormulaLayout, DeepNestingAndLongInputStayBounded) {
  CHalfWidth measure;
  std::u16string deep(2000, u'(');
  equon::tagFormulaPicture p = equon::LayOutFormula(deep, 20, 4, measure);
  EXPECT_LT(p.ops.size(), 4 * equon::kMaxInput);
  std::u16string scripts;
  for (int i = 0; i < 300; ++i) scripts += u"x^";
  p = equon::LayOutFormula(scripts, 20, 4, measure);
  EXPECT_GT(p.width, 0);
  EXPECT_LT(p.height, 100000);
}

}  // namespace
