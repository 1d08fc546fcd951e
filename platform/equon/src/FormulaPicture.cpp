/*
 * Lays out typed text with GDI+ text measures and draws the resulting list of draw operations,
 * either into a window's device context or into a PNG file. LayOutTyped widens the typed bytes and
 * hands them to LayOutFormula with a CGdiplusMeasure, so the widths used for layout come from the
 * same font that Draw later paints with. PaintFormula and SaveFormula both fill white and then
 * call Draw. PaintFormula also shrinks and centres the picture in its rectangle, while SaveFormula
 * sizes a bitmap to the picture's own extents. Family picks the font on each call, so measuring
 * and drawing agree as long as the installed fonts do not change in between.
 */
#include "FormulaPicture.h"

#include <gdiplus.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "GdiplusEncoder.h"

namespace equon {

namespace {

// The first family of these that the system has.
const wchar_t* const kFamilies[] = {L"Times New Roman", L"Cambria", L"Tahoma", L"WenQuanYi Micro Hei"};

// Tries each name in kFamilies in order and keeps the first that constructs without error and is
// reported available. If none qualifies, it falls back to a clone of the generic serif family, so
// the caller always owns the returned object.
std::unique_ptr<Gdiplus::FontFamily> Family() {
  for (const wchar_t* name : kFamilies) {
    std::unique_ptr<Gdiplus::FontFamily> f(new Gdiplus::FontFamily(name));
    if (f->GetLastStatus() == Gdiplus::Ok && f->IsAvailable()) return f;
  }
  return std::unique_ptr<Gdiplus::FontFamily>(Gdiplus::FontFamily::GenericSerif()->Clone());
}

// Copies each UTF-16 unit into a wchar_t unchanged, which keeps the text intact where wchar_t is
// 16 bits wide, as it is on Windows.
std::wstring Wide(const std::u16string& s) { return std::wstring(s.begin(), s.end()); }

int Style(bool italic) { return italic ? Gdiplus::FontStyleItalic : Gdiplus::FontStyleRegular; }

class CGdiplusMeasure : public ITextMeasure {
 public:
  // The initializers run in member declaration order, so m_dc exists before m_graphics is built on
  // it; reordering the fields would hand Graphics an uninitialized DC.
  CGdiplusMeasure() : m_family(Family()), m_dc(::CreateCompatibleDC(nullptr)), m_graphics(m_dc) {}
  ~CGdiplusMeasure() override { ::DeleteDC(m_dc); }

  // Measures in pixels with the typographic string format, which leaves out GDI+'s default
  // padding, so the width is the text's own extent. Italic text gets an extra 8 % of the size, for
  // example 2.24 px at size 28.
  double Width(const std::u16string& text, double size, bool italic) override {
    Gdiplus::Font font(m_family.get(), static_cast<Gdiplus::REAL>(size), Style(italic), Gdiplus::UnitPixel);
    Gdiplus::RectF box;
    std::wstring w = Wide(text);
    m_graphics.MeasureString(w.c_str(), static_cast<INT>(w.size()), &font, Gdiplus::PointF(0, 0),
                             Gdiplus::StringFormat::GenericTypographic(), &box);
    // Italic letters lean past their advance.
    return box.Width + (italic ? size * 0.08 : 0);
  }

 private:
  std::unique_ptr<Gdiplus::FontFamily> m_family;
  HDC m_dc;
  Gdiplus::Graphics m_graphics;
};

// Replays the operations in order. Lines are stroked with their own thickness, and text is drawn
// at its size, with its style, in the family Family() picks now.
void Draw(Gdiplus::Graphics& g, const tagFormulaPicture& picture) {
  std::unique_ptr<Gdiplus::FontFamily> family = Family();
  Gdiplus::SolidBrush ink(Gdiplus::Color(255, 0, 0, 0));
  g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
  g.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
  for (const tagDrawOp& op : picture.ops) {
    if (op.kind == tagDrawOp::LINE) {
      Gdiplus::Pen pen(Gdiplus::Color(255, 0, 0, 0), static_cast<Gdiplus::REAL>(op.thickness));
      g.DrawLine(&pen, static_cast<Gdiplus::REAL>(op.x), static_cast<Gdiplus::REAL>(op.y),
                 static_cast<Gdiplus::REAL>(op.x2), static_cast<Gdiplus::REAL>(op.y2));
      continue;
    }
    int style = Style(op.italic);
    Gdiplus::Font font(family.get(), static_cast<Gdiplus::REAL>(op.size), style, Gdiplus::UnitPixel);
    // GDI+ places text by the top of its cell: lift it by the ascent.
    double ascent = op.size * family->GetCellAscent(style) / std::max<UINT16>(1, family->GetEmHeight(style));
    std::wstring w = Wide(op.text);
    g.DrawString(w.c_str(), static_cast<INT>(w.size()), &font,
                 Gdiplus::PointF(static_cast<Gdiplus::REAL>(op.x), static_cast<Gdiplus::REAL>(op.y - ascent)),
                 Gdiplus::StringFormat::GenericTypographic(), &ink);
  }
}

}  // namespace

// Converts with the two-call pattern: the first call gets the length and the second fills the
// buffer. A zero or negative length, from empty input or a failed conversion, leaves an empty
// string, which is laid out as an empty formula.
tagFormulaPicture LayOutTyped(const std::string& typed) {
  int n = ::MultiByteToWideChar(CP_ACP, 0, typed.c_str(), static_cast<int>(typed.size()), nullptr, 0);
  std::wstring wide(n > 0 ? n : 0, L'\0');
  if (n > 0) ::MultiByteToWideChar(CP_ACP, 0, typed.c_str(), static_cast<int>(typed.size()), &wide[0], n);
  CGdiplusMeasure measure;
  return LayOutFormula(std::u16string(wide.begin(), wide.end()), kFormulaSize, kFormulaMargin, measure);
}

void PaintFormula(HDC dc, const RECT& rc, const tagFormulaPicture& picture) {
  Gdiplus::Graphics g(dc);
  Gdiplus::SolidBrush white(Gdiplus::Color(255, 255, 255, 255));
  g.FillRectangle(&white, static_cast<INT>(rc.left), static_cast<INT>(rc.top), static_cast<INT>(rc.right - rc.left),
                  static_cast<INT>(rc.bottom - rc.top));
  // An empty picture leaves just the white rectangle.
  if (picture.empty()) return;
  // The scale is capped at 1, so a picture is only ever shrunk. For example, a 400×50 picture in a
  // 200×100 rectangle gets scale 0.5, draws 200×25 and sits 37.5 px below the top.
  double scale = std::min(1.0, std::min((rc.right - rc.left) / picture.width, (rc.bottom - rc.top) / picture.height));
  double x = rc.left + ((rc.right - rc.left) - picture.width * scale) / 2;
  double y = rc.top + ((rc.bottom - rc.top) - picture.height * scale) / 2;
  // Translation is applied before scaling, so the offset is in device pixels and the picture's own
  // coordinates are scaled from that corner.
  g.TranslateTransform(static_cast<Gdiplus::REAL>(x), static_cast<Gdiplus::REAL>(y));
  g.ScaleTransform(static_cast<Gdiplus::REAL>(scale), static_cast<Gdiplus::REAL>(scale));
  Draw(g, picture);
}

bool SaveFormula(const tagFormulaPicture& picture, const char* path) {
  if (picture.empty() || !path || !*path) return false;
  // Rounds up so a fractional extent still gets its last pixel (123.2 becomes 124). Sizes outside
  // 1..8000 on either side are refused before any bitmap is allocated.
  INT w = static_cast<INT>(std::ceil(picture.width)), h = static_cast<INT>(std::ceil(picture.height));
  if (w <= 0 || h <= 0 || w > 8000 || h > 8000) return false;
  CLSID png;
  if (!gdiplus_util::FindImageEncoder(L"image/png", png)) return false;
  Gdiplus::Bitmap bitmap(w, h, PixelFormat24bppRGB);
  if (bitmap.GetLastStatus() != Gdiplus::Ok) return false;
  {
    Gdiplus::Graphics g(&bitmap);
    g.Clear(Gdiplus::Color(255, 255, 255, 255));
    Draw(g, picture);
  }
  // Passing -1 makes the count include the terminating null, so n is at least 1 for any converted
  // path and the buffer ends in that null.
  int n = ::MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
  if (n <= 0) return false;
  std::wstring wide(n, L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, path, -1, &wide[0], n);
  // A failed save may leave a partial file behind, which is removed so that failure means no file
  // at the path.
  if (bitmap.Save(wide.c_str(), &png, nullptr) != Gdiplus::Ok) {
    ::DeleteFileA(path);
    return false;
  }
  return true;
}

}  // namespace equon
