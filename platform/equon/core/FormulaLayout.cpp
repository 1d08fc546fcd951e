/*
 * Turns a one-line formula into pictures in two steps: CParser builds a tree of CNode items
 * (symbols, rows, fractions, scripts, roots) by recursive descent, and CLayout walks that tree
 * into tagBox values, each holding a width, an ascent and a descent around a baseline plus draw
 * ops relative to its left baseline point. Every composite box places its children's boxes with
 * Append, which shifts their ops, so offsets add up from the leaves to the root. LayOutFormula
 * then measures where the ops really reach and shifts them into a picture with a margin, while
 * DescribeFormula prints the same tree as text. Text widths come only from the caller's
 * ITextMeasure.
 */
#include "FormulaLayout.h"

#include <algorithm>
#include <cstring>

namespace equon {

namespace {

// A line of text reaches this far above and below its baseline, in font sizes.
constexpr double kAscent = 0.75, kDescent = 0.25;

// Read both ways: SymbolForName maps a name to its character, and Describe maps a character back
// to its name.
struct tagNamedSymbol {
  const char* name;
  char16_t symbol;
};

// Lower-case Greek, then capitals, then the operators.
const tagNamedSymbol kSymbols[] = {
    {"alpha", 0x03B1},   {"beta", 0x03B2},    {"gamma", 0x03B3},  {"delta", 0x03B4},   {"epsilon", 0x03B5},
    {"zeta", 0x03B6},    {"eta", 0x03B7},     {"theta", 0x03B8},  {"iota", 0x03B9},    {"kappa", 0x03BA},
    {"lambda", 0x03BB},  {"mu", 0x03BC},      {"nu", 0x03BD},     {"xi", 0x03BE},      {"omicron", 0x03BF},
    {"pi", 0x03C0},      {"rho", 0x03C1},     {"sigma", 0x03C3},  {"tau", 0x03C4},     {"upsilon", 0x03C5},
    {"phi", 0x03C6},     {"chi", 0x03C7},     {"psi", 0x03C8},    {"omega", 0x03C9},   {"Alpha", 0x0391},
    {"Beta", 0x0392},    {"Gamma", 0x0393},   {"Delta", 0x0394},  {"Epsilon", 0x0395}, {"Zeta", 0x0396},
    {"Eta", 0x0397},     {"Theta", 0x0398},   {"Iota", 0x0399},   {"Kappa", 0x039A},   {"Lambda", 0x039B},
    {"Mu", 0x039C},      {"Nu", 0x039D},      {"Xi", 0x039E},     {"Omicron", 0x039F}, {"Pi", 0x03A0},
    {"Rho", 0x03A1},     {"Sigma", 0x03A3},   {"Tau", 0x03A4},    {"Upsilon", 0x03A5}, {"Phi", 0x03A6},
    {"Chi", 0x03A7},     {"Psi", 0x03A8},     {"Omega", 0x03A9},  {"times", 0x00D7},   {"pm", 0x00B1},
    {"cdot", 0x00B7},    {"infty", 0x221E},   {"le", 0x2264},     {"ge", 0x2265},      {"ne", 0x2260},
    {"sum", 0x2211},     {"int", 0x222B},
};

// Words drawn upright as they stand.
const char* const kFunctions[] = {"sin", "cos", "tan", "cot", "log", "ln", "exp", "lim", "max", "min"};

bool IsLetter(char16_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// The point counts as a digit, so "3.14" becomes one upright symbol.
bool IsDigit(char16_t c) { return (c >= '0' && c <= '9') || c == '.'; }
// Operators get a little room on both sides.
bool IsSpacedOperator(char16_t c) {
  // The non-ASCII code units are the ones kSymbols gives for times, pm, cdot, le, ge and ne; '*'
  // is turned into the middle dot before this check, so it is spaced too.
  return c == '+' || c == '-' || c == '=' || c == '<' || c == '>' || c == 0x00D7 || c == 0x00B1 || c == 0x00B7 ||
         c == 0x2264 || c == 0x2265 || c == 0x2260;
}

// ---- the formula's structure ----
struct CNode {
  enum Kind { SYMBOL, ROW, FRACTION, SCRIPTS, ROOT };
  Kind kind = SYMBOL;
  std::u16string text;  // SYMBOL
  bool italic = false;  // SYMBOL
  bool spaced = false;  // SYMBOL
  bool brackets = false;  // ROW: drawn with round brackets around it
  // FRACTION always has two children and ROOT one; SCRIPTS always has three, with a null child for
  // a script that is absent.
  std::vector<std::unique_ptr<CNode>> children;  // ROW; FRACTION num, den; SCRIPTS base, sup, sub; ROOT body
};
using NodePtr = std::unique_ptr<CNode>;

NodePtr Symbol(std::u16string text, bool italic) {
  NodePtr n(new CNode);
  n->kind = CNode::SYMBOL;
  // Computed before the text is moved out of the parameter; only a single-character operator is
  // spaced, so "+=" typed together gets no room.
  n->spaced = text.size() == 1 && IsSpacedOperator(text[0]);
  n->text = std::move(text);
  n->italic = italic;
  return n;
}

NodePtr Make(CNode::Kind kind) {
  NodePtr n(new CNode);
  n->kind = kind;
  return n;
}

// Round brackets around an operand only group it.
NodePtr Ungrouped(NodePtr n) {
  // (x+1)/(x-1) thus becomes a fraction of two plain rows with no brackets drawn.
  if (n && n->kind == CNode::ROW) n->brackets = false;
  return n;
}

class CParser {
 public:
  // Input past kMaxInput code units is dropped before parsing.
  explicit CParser(const std::u16string& text) : m_s(text.substr(0, kMaxInput)) {}

  // A close character of 0 makes the top-level row run to the end of the input.
  NodePtr Parse() { return Row(0, 0); }

 private:
  bool AtEnd() const { return m_pos >= m_s.size(); }
  char16_t Peek() const { return AtEnd() ? 0 : m_s[m_pos]; }
  void SkipBlanks() {
    while (!AtEnd() && (m_s[m_pos] == ' ' || m_s[m_pos] == '\t')) ++m_pos;
  }

  // Items up to the closing character (or the end); the closing character
  // is left for the caller.
  NodePtr Row(int depth, char16_t close) {
    NodePtr row = Make(CNode::ROW);
    for (;;) {
      SkipBlanks();
      if (AtEnd() || (close && Peek() == close)) break;
      NodePtr item = Scripted(depth);
      SkipBlanks();
      // Slashes chain to the left: a/b/c gives frac(frac(a,b),c). Both operands are scripted
      // atoms, so x^2/y gives frac(sup(x,2),y).
      while (Peek() == '/') {
        ++m_pos;
        SkipBlanks();
        // A slash with nothing after it is kept as a plain symbol: "a/" gives row(a,/).
        if (AtEnd() || (close && Peek() == close)) {
          row->children.push_back(std::move(item));
          item = Symbol(u"/", false);
          break;
        }
        NodePtr fraction = Make(CNode::FRACTION);
        fraction->children.push_back(Ungrouped(std::move(item)));
        fraction->children.push_back(Ungrouped(Scripted(depth)));
        item = std::move(fraction);
        SkipBlanks();
      }
      row->children.push_back(std::move(item));
    }
    return row;
  }

  // An atom with its super- and subscripts.
  NodePtr Scripted(int depth) {
    NodePtr base = Atom(depth);
    for (;;) {
      SkipBlanks();
      char16_t c = Peek();
      if (c != '^' && c != '_') return base;
      size_t slot = c == '^' ? 1 : 2;
      ++m_pos;
      SkipBlanks();
      // A trailing ^ or _ is drawn as a plain symbol after its base.
      if (AtEnd()) {
        NodePtr row = Make(CNode::ROW);
        row->children.push_back(std::move(base));
        row->children.push_back(Symbol(std::u16string(1, c), false));
        return row;
      }
      // A script is a single atom, so x^ab gives sup(x,a) followed by b; braces are needed for
      // longer scripts.
      NodePtr script = Ungrouped(Atom(depth));
      // x_i^2 fills both slots of one node, while x^2^3 finds slot 1 taken and wraps again, giving
      // sup(sup(x,2),3).
      if (base->kind != CNode::SCRIPTS || base->children[slot]) {
        NodePtr scripts = Make(CNode::SCRIPTS);
        scripts->children.push_back(std::move(base));
        scripts->children.emplace_back();
        scripts->children.emplace_back();
        base = std::move(scripts);
      }
      base->children[slot] = std::move(script);
    }
  }

  // Skips the opening character and parses the inside one level deeper; a missing closer is
  // accepted, so "(a+b" is still a bracketed row.
  NodePtr Group(int depth, char16_t close, bool brackets) {
    ++m_pos;
    NodePtr row = Row(depth + 1, close);
    if (Peek() == close) ++m_pos;
    row->brackets = brackets;
    return row;
  }

  // The body is one atom, so sqrt(x) takes the bracketed group with its brackets removed, and
  // "sqrt" at the end gets an empty row as its body.
  NodePtr Root(int depth) {
    NodePtr root = Make(CNode::ROOT);
    SkipBlanks();
    if (AtEnd()) root->children.push_back(Make(CNode::ROW));
    else root->children.push_back(Ungrouped(Atom(depth + 1)));
    return root;
  }

  NodePtr Atom(int depth) {
    SkipBlanks();
    if (AtEnd()) return Make(CNode::ROW);
    char16_t c = m_s[m_pos];
    // Too deep: the rest is drawn flat, one character at a time.
    if (depth >= kMaxDepth) {
      ++m_pos;
      return Symbol(std::u16string(1, c), false);
    }
    if (c == '{') return Group(depth, '}', false);
    if (c == '(') return Group(depth, ')', true);
    // A backslash not followed by a letter falls through to the last case and is drawn as itself.
    if (c == '\\' && m_pos + 1 < m_s.size() && IsLetter(m_s[m_pos + 1])) {
      ++m_pos;
      std::string word = Word();
      if (word == "sqrt") return Root(depth);
      if (char16_t symbol = SymbolForName(word)) return Symbol(std::u16string(1, symbol), false);
      // An unknown backslash word is drawn upright as a whole: \foo gives "foo".
      return Symbol(std::u16string(word.begin(), word.end()), false);
    }
    if (IsLetter(c)) {
      size_t start = m_pos;
      std::string word = Word();
      // Only a whole run of letters matches a name or function: "sinx" is no function, so it is
      // read as four italic letters s, i, n and x.
      if (word == "sqrt") return Root(depth);
      if (char16_t symbol = SymbolForName(word)) return Symbol(std::u16string(1, symbol), false);
      for (const char* f : kFunctions)
        if (word == f) return Symbol(std::u16string(word.begin(), word.end()), false);
      // Other letters are single italic variables.
      m_pos = start + 1;
      return Symbol(std::u16string(1, c), true);
    }
    // Consecutive digits and points form one upright symbol.
    if (IsDigit(c)) {
      size_t start = m_pos;
      while (!AtEnd() && IsDigit(m_s[m_pos])) ++m_pos;
      return Symbol(m_s.substr(start, m_pos - start), false);
    }
    ++m_pos;
    if (c == '*') c = 0x00B7;
    return Symbol(std::u16string(1, c), false);
  }

  // Reads at most 16 letters; a longer run leaves the rest for the next atom.
  std::string Word() {
    std::string word;
    while (!AtEnd() && IsLetter(m_s[m_pos]) && word.size() < 16) word += static_cast<char>(m_s[m_pos++]);
    return word;
  }

  std::u16string m_s;
  size_t m_pos = 0;
};

// ---- layout ----
struct tagBox {
  // The y axis points down, so an ascent reaches to negative y and a descent to positive y.
  double w = 0, asc = 0, desc = 0;
  std::vector<tagDrawOp> ops;  // relative to (left, baseline)
};

// Copies each op of from, shifted by (dx, dy); x2 and y2 are shifted for text ops too, where they
// are not used.
void Append(tagBox& into, const tagBox& from, double dx, double dy) {
  for (tagDrawOp op : from.ops) {
    op.x += dx;
    op.y += dy;
    op.x2 += dx;
    op.y2 += dy;
    into.ops.push_back(std::move(op));
  }
}

tagDrawOp Line(double x, double y, double x2, double y2, double thickness) {
  tagDrawOp op;
  op.kind = tagDrawOp::LINE;
  op.x = x;
  op.y = y;
  op.x2 = x2;
  op.y2 = y2;
  op.thickness = thickness;
  return op;
}

class CLayout {
 public:
  explicit CLayout(ITextMeasure& measure) : m_measure(measure) {}

  tagBox Box(const CNode& n, double size) {
    switch (n.kind) {
      case CNode::SYMBOL: return SymbolBox(n, size);
      case CNode::ROW: return RowBox(n, size);
      case CNode::FRACTION: return FractionBox(n, size);
      case CNode::SCRIPTS: return ScriptsBox(n, size);
      case CNode::ROOT: return RootBox(n, size);
    }
    // Reached only for a kind outside the enum.
    return tagBox();
  }

 private:
  // Size divided by 16, never below 1 pixel: size 32 gives 2, size 10 gives 1.
  static double Thickness(double size) { return std::max(1.0, size / 16); }

  tagBox SymbolBox(const CNode& n, double size) {
    tagBox b;
    // Spaced operators get 0.2 of the size on each side: at size 20 a '+' measured 10 wide gets a
    // box 18 wide with its text at x 4.
    double pad = n.spaced ? size * 0.2 : 0;
    tagDrawOp op;
    op.kind = tagDrawOp::TEXT;
    op.x = pad;
    op.size = size;
    op.italic = n.italic;
    op.text = n.text;
    b.w = m_measure.Width(n.text, size, n.italic) + 2 * pad;
    // Ascent and descent come from the size alone, never from the glyphs themselves.
    b.asc = size * kAscent;
    b.desc = size * kDescent;
    b.ops.push_back(std::move(op));
    return b;
  }

  // Children sit side by side on a shared baseline; the row's height starts at one line of text,
  // so an empty row still has height.
  tagBox RowBox(const CNode& n, double size) {
    tagBox b;
    b.asc = size * kAscent;
    b.desc = size * kDescent;
    // Each bracket takes 0.35 of the size: 7 pixels at size 20.
    double bracket = n.brackets ? size * 0.35 : 0;
    double x = bracket;
    for (const NodePtr& child : n.children) {
      if (!child) continue;
      tagBox c = Box(*child, size);
      Append(b, c, x, 0);
      x += c.w;
      b.asc = std::max(b.asc, c.asc);
      b.desc = std::max(b.desc, c.desc);
    }
    if (n.brackets) {
      // Each bracket is a bow of three strokes as tall as the row.
      double top = -b.asc, bottom = b.desc, h = bottom - top, t = Thickness(size);
      // The inner ends sit 0.75 of the bracket width in and the middle stroke 0.3 in, so each
      // bracket bows outward, away from the row.
      double in = bracket * 0.75, out = bracket * 0.3;
      for (int side = 0; side < 2; ++side) {
        double x0 = side == 0 ? 0 : x;
        double inner = side == 0 ? x0 + in : x0 + bracket - in;
        double outer = side == 0 ? x0 + out : x0 + bracket - out;
        b.ops.push_back(Line(inner, top, outer, top + h * 0.25, t));
        b.ops.push_back(Line(outer, top + h * 0.25, outer, top + h * 0.75, t));
        b.ops.push_back(Line(outer, top + h * 0.75, inner, bottom, t));
      }
      x += bracket;
      b.asc += size * 0.05;
      b.desc += size * 0.05;
    }
    b.w = x;
    return b;
  }

  // Both parts shrink to 0.85 of the size, but not below 8; at size 20 that is 17, and nested
  // fractions shrink until they reach 8.
  tagBox FractionBox(const CNode& n, double size) {
    double inner = std::max(size * 0.85, 8.0);
    tagBox num = Box(*n.children[0], inner), den = Box(*n.children[1], inner);
    double pad = size * 0.15, gap = size * 0.15, axis = size * 0.3, t = Thickness(size);
    tagBox b;
    b.w = std::max(num.w, den.w) + 2 * pad;
    // The bar lies axis above the baseline, and each part's baseline keeps its nearer edge gap
    // away from it: at size 20, with a numerator descent of 4.25 at size 17, numBase is -6 - 3 -
    // 4.25 = -13.25.
    double numBase = -axis - gap - num.desc, denBase = -axis + gap + den.asc;
    Append(b, num, (b.w - num.w) / 2, numBase);
    Append(b, den, (b.w - den.w) / 2, denBase);
    b.ops.push_back(Line(pad / 2, -axis, b.w - pad / 2, -axis, t));
    b.asc = axis + gap + num.desc + num.asc;
    // Never negative, so a denominator that stays above the baseline adds nothing below it.
    b.desc = std::max(0.0, denBase + den.desc);
    return b;
  }

  // Scripts are drawn at 0.7 of the size but never below 7, and both start at the same x, so the
  // wider one sets the width.
  tagBox ScriptsBox(const CNode& n, double size) {
    double small = std::max(size * 0.7, 7.0);
    tagBox base = Box(*n.children[0], size);
    tagBox b;
    Append(b, base, 0, 0);
    b.asc = base.asc;
    b.desc = base.desc;
    double right = 0, x = base.w + size * 0.05;
    if (const CNode* sup = n.children[1].get()) {
      tagBox s = Box(*sup, small);
      // At size 20 over a symbol with ascent 15, a size-14 script with ascent 10.5 is raised
      // max(8, 15 - 5.25) = 9.75.
      double up = std::max(size * 0.4, base.asc - s.asc * 0.5);
      Append(b, s, x, -up);
      right = std::max(right, s.w);
      b.asc = std::max(b.asc, up + s.asc);
    }
    if (const CNode* sub = n.children[2].get()) {
      tagBox s = Box(*sub, small);
      // With the same numbers the subscript is lowered max(5, 5 + 4.2) = 9.2.
      double down = std::max(size * 0.25, base.desc + s.asc * 0.4);
      Append(b, s, x, down);
      right = std::max(right, s.w);
      b.desc = std::max(b.desc, down + s.desc);
    }
    b.w = x + right;
    return b;
  }

  tagBox RootBox(const CNode& n, double size) {
    tagBox body = Box(*n.children[0], size);
    // The body is shifted 0.6 of the size right to make room for the radical sign.
    double gap = size * 0.12, t = Thickness(size), left = size * 0.6;
    // The radical's top lies above the body's ascent by the gap and one stroke thickness.
    double top = -(body.asc + gap + t), bottom = body.desc, h = bottom - top;
    tagBox b;
    Append(b, body, left, 0);
    // Four strokes: a short rising tick, a fall to the bottom, a long rise to the top, then the
    // bar over the body, reaching 0.1 of the size past it.
    b.ops.push_back(Line(size * 0.05, bottom - h * 0.4, size * 0.18, bottom - h * 0.48, t));
    b.ops.push_back(Line(size * 0.18, bottom - h * 0.48, size * 0.33, bottom, t));
    b.ops.push_back(Line(size * 0.33, bottom, size * 0.52, top, t));
    b.ops.push_back(Line(size * 0.52, top, left + body.w + size * 0.1, top, t));
    b.w = left + body.w + size * 0.15;
    b.asc = -top + t;
    b.desc = body.desc;
    return b;
  }

  ITextMeasure& m_measure;
};

// A null child prints as "_"; a row with one child and no brackets prints as that child alone; a
// bracketed row prints as "(row(...))".
void Describe(const CNode* n, std::string& out) {
  if (!n) {
    out += "_";
    return;
  }
  switch (n->kind) {
    case CNode::SYMBOL:
      for (char16_t c : n->text) {
        const char* name = nullptr;
        for (const tagNamedSymbol& s : kSymbols)
          if (s.symbol == c) name = s.name;
        if (name) out += std::string("\\") + name;
        else out += c < 0x80 ? static_cast<char>(c) : '?';
      }
      return;
    case CNode::ROW:
      if (n->brackets) out += "(";
      if (n->children.size() != 1 || n->brackets) out += "row(";
      for (size_t i = 0; i < n->children.size(); ++i) {
        if (i) out += ",";
        Describe(n->children[i].get(), out);
      }
      if (n->children.size() != 1 || n->brackets) out += ")";
      if (n->brackets) out += ")";
      return;
    case CNode::FRACTION:
      out += "frac(";
      Describe(n->children[0].get(), out);
      out += ",";
      Describe(n->children[1].get(), out);
      out += ")";
      return;
    case CNode::SCRIPTS:
      // The base comes first, then the subscript, then the superscript: x_i^2 gives subsup(x,i,2).
      out += n->children[1] && n->children[2] ? "subsup(" : n->children[1] ? "sup(" : "sub(";
      Describe(n->children[0].get(), out);
      if (n->children[2]) {
        out += ",";
        Describe(n->children[2].get(), out);
      }
      if (n->children[1]) {
        out += ",";
        Describe(n->children[1].get(), out);
      }
      out += ")";
      return;
    case CNode::ROOT:
      out += "sqrt(";
      Describe(n->children[0].get(), out);
      out += ")";
      return;
  }
}

}  // namespace

// Exact, case-sensitive search: "pi" and "Pi" give different letters.
char16_t SymbolForName(const std::string& word) {
  for (const tagNamedSymbol& s : kSymbols)
    if (word == s.name) return s.symbol;
  return 0;
}

tagFormulaPicture LayOutFormula(const std::u16string& input, double size, double margin, ITextMeasure& measure) {
  tagFormulaPicture picture;
  NodePtr root = CParser(input).Parse();
  // Empty or blank input leaves the root row without children.
  if (root->children.empty()) return picture;
  tagBox box = CLayout(measure).Box(*root, size);
  // Input such as "{}" parses to a row holding only an empty row, which draws nothing.
  if (box.ops.empty()) return picture;
  // The boxes' own extents can fall short for odd nestings: the picture is
  // grown to hold every stroke and every baseline, so nothing is drawn
  // outside it.
  double left = 0, top = -box.asc, right = box.w, bottom = box.desc;
  for (const tagDrawOp& op : box.ops) {
    bool line = op.kind == tagDrawOp::LINE;
    left = std::min(left, line ? std::min(op.x, op.x2) : op.x);
    right = std::max(right, line ? std::max(op.x, op.x2) : op.x);
    // A text op reaches one ascent above and one descent below its baseline at its own size; its
    // right side counts only through the box width.
    top = std::min(top, line ? std::min(op.y, op.y2) : op.y - op.size * kAscent);
    bottom = std::max(bottom, line ? std::max(op.y, op.y2) : op.y + op.size * kDescent);
  }
  picture.width = right - left + 2 * margin;
  picture.height = bottom - top + 2 * margin;
  tagBox placed;
  // Shifts everything so the leftmost and topmost reaches land on the margin.
  Append(placed, box, margin - left, margin - top);
  picture.ops = std::move(placed.ops);
  return picture;
}

// Prints the tree LayOutFormula would draw: "a/b" gives a root row with one child, printed as
// frac(a,b).
std::string DescribeFormula(const std::u16string& input) {
  NodePtr root = CParser(input).Parse();
  std::string out;
  Describe(root.get(), out);
  return out;
}

}  // namespace equon
