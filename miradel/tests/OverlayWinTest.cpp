// Text rendered with GDI and the list of positioned overlays.
#include <gtest/gtest.h>

#include <vector>

#include "BmpBuilder.h"
#include "TestHeaders.h"
#include "overlay/PosOverlayList.h"

using testhdr::Header;

namespace {

// Sums the mask bytes; for a mask of 0s and 1s this is the number of covered pixels.
int MaskCount(const CTextOverlay& t) {
  int n = 0;
  for (uint8_t b : t.Mask()) n += b;
  return n;
}

// Two lines double the height, and a trailing line feed adds no line. Every text tried must give
// an even width. A null text gives width 0.
TEST(TextOverlayGdi, LinesSplitAtLineFeedsAndWidthIsEven) {
  CTextOverlay one, two, trailing, odd;
  one.SetText("Hello");
  two.SetText("Hello\nWorld");
  trailing.SetText("Hello\nWorld\n");
  ASSERT_GT(one.Height(), 0);
  EXPECT_GT(MaskCount(one), 10);
  EXPECT_EQ(2 * one.Height(), two.Height());
  EXPECT_EQ(two.Height(), trailing.Height());  // an empty rest is no line
  for (const char* text : {"i", "ii", "iii", "W", "\xCE\xD2"}) {  // the last: GBK "wo"
    odd.SetText(text);
    EXPECT_EQ(0, odd.Width() % 2) << text;
  }
  odd.SetText(nullptr);
  EXPECT_EQ(0, odd.Width());
}

// With no PlaceAt, text goes at the top-left: blue pixels must appear inside the Width x Height
// box and nowhere outside it.
TEST(TextOverlayGdi, SetTextWithoutAPointDrawsAtTheTopLeft) {
  DIBHEADER h = Header(kBiRgb, 32, 64, 32);
  std::vector<uint8_t> frame(h.biSizeImage, 0);
  CTextOverlay text;
  text.SetText("X");
  text.SetFormat(&h);
  text.Apply(frame.data(), frame.size());
  int top = 0, bottom = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) {
      // The frame is RGB32 bottom-up, so displayed row y is stored at 31 - y, and byte 0 of a
      // pixel is blue.
      bool blue = frame[(static_cast<size_t>(31 - y) * 64 + x) * 4] == 0xFF;
      if (blue && y < text.Height() && x < text.Width()) ++top;
      if (blue && (y >= text.Height() || x >= text.Width())) ++bottom;
    }
  EXPECT_GT(top, 0);
  EXPECT_EQ(0, bottom);
}

// Texts are keyed by point, so a second text at the same point replaces the first. An image at a
// text's point is a separate entry. A file that cannot be opened adds nothing. A null text or
// image removes the entry at that point, and an empty list leaves the frame unchanged.
TEST(PosOverlayList, KeysByPointReplacesRemovesAndDrawsTextsThenImages) {
  DIBHEADER h = Header(kBiRgb, 24, 64, 48);
  CPosOverlayList list;
  list.SetFormat(&h);
  list.SetTextAt("A", 2, 2);
  list.SetTextAt("B", 2, 2);  // same point: replaced
  list.SetTextAt("C", 30, 20);
  EXPECT_EQ(2, list.Count());
  list.SetImageAt("no-such-overlay.bmp", 0, 0);  // cannot be opened: nothing added
  EXPECT_EQ(2, list.Count());
  auto bytes = bmptest::MakeBmp(8, 8, [](int, int) { return bmptest::Bgr{0, 200, 0}; });
  std::string path = bmptest::WriteTempFile("miradel_pos_overlay.bmp", bytes);
  list.SetImageAt(path.c_str(), 2, 2);  // images have their own points
  EXPECT_EQ(3, list.Count());
  std::vector<uint8_t> frame(h.biSizeImage, 0);
  list.Apply(frame.data(), frame.size());
  // The picture is drawn after the text, over it: green at its place.
  const uint8_t* p = &frame[(static_cast<size_t>(47 - 5) * ((64 * 3 + 3) & ~3)) + 5 * 3];
  EXPECT_EQ(200, p[1]);
  list.SetTextAt(nullptr, 2, 2);
  list.SetTextAt(nullptr, 30, 20);
  list.SetImageAt(nullptr, 2, 2);
  EXPECT_EQ(0, list.Count());
  std::vector<uint8_t> clean(h.biSizeImage, 0);
  list.Apply(clean.data(), clean.size());
  EXPECT_EQ(std::vector<uint8_t>(h.biSizeImage, 0), clean);
}

}  // namespace
