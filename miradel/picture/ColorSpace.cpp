/*
 * Maps colour-space codes to descriptors, turns a DIB header into a code with row strides, and
 * picks fallback spaces from per-space preference lists. A code is one space bit under kSpaceMask
 * plus flag bits above it. Descriptors are found by that bit's index, so kInfos must stay in bit
 * order. PreferredColorSpace keeps the caller's flags on whatever space it returns.
 */
#include "ColorSpace.h"

namespace cspace {
namespace {

// Entry i describes the code 1 << i, so kUYVY (0x40, bit 6) reads entry 6.
const ColorSpaceInfo kInfos[20] = {
    {"YV12", 1, 12, 3, {0, 1, 1}, {0, 1, 1}, MakeFourcc('Y', 'V', '1', '2')},
    {"422P", 1, 18, 3, {0, 1, 1}, {0, 0, 0}, MakeFourcc('4', '2', '2', 'P')},
    {"444P", 1, 24, 3, {0, 0, 0}, {0, 0, 0}, MakeFourcc('4', '4', '4', 'P')},
    {"411P", 1, 17, 3, {0, 2, 2}, {0, 0, 0}, MakeFourcc('4', '1', '1', 'P')},
    {"410P", 1, 10, 3, {0, 2, 2}, {0, 2, 2}, MakeFourcc('4', '1', '0', 'P')},
    {"YUY2", 2, 16, 1, {0}, {0}, MakeFourcc('Y', 'U', 'Y', '2')},
    {"UYVY", 2, 16, 1, {0}, {0}, MakeFourcc('U', 'Y', 'V', 'Y')},
    {"YVYU", 2, 16, 1, {0}, {0}, MakeFourcc('Y', 'V', 'Y', 'U')},
    {"ABGR", 4, 32, 1, {0}, {0}, 0},
    {"RGBA", 4, 32, 1, {0}, {0}, 0},
    {"BGR32", 4, 32, 1, {0}, {0}, 0},
    {"BGR24", 3, 24, 1, {0}, {0}, 0},
    {"BGR15", 2, 16, 1, {0}, {0}, 0},
    {"BGR16", 2, 16, 1, {0}, {0}, 0},
    {"RGB32", 4, 32, 1, {0}, {0}, 0},
    {"RGB24", 3, 24, 1, {0}, {0}, 0},
    {"RGB15", 2, 16, 1, {0}, {0}, 0},
    {"RGB16", 2, 16, 1, {0}, {0}, 0},
    {"pal8", 1, 8, 1, {0}, {0}, 0},
    {"cljr", 1, 16, 1, {0}, {0}, MakeFourcc('C', 'L', 'J', 'R')},
};

// YV12 with swapped chroma carries the FOURCC of I420/IYUV.
const ColorSpaceInfo kIyuvInfo = {"YV12", 1, 12, 3, {0, 1, 1}, {0, 1, 1}, MakeFourcc('I', 'Y', 'U', 'V')};

// Tails shared by several preference lists.
#define YUV_TAIL kYV12, k422P, k444P, k411P, k410P, kYUY2, kUYVY, kYVYU
#define RGB_FROM_ABGR kABGR, kRGBA, kBGR32, kRGB32, kBGR24, kRGB24, kBGR16, kRGB16, kBGR15, kRGB15

// Lists shorter than 20 entries are zero-filled, and the first zero ends the search.
struct PreferenceList {
  uint32_t space;
  uint32_t order[20];
};

// YUV spaces try the other YUV layouts before RGB, while RGB and pal8 spaces try RGB layouts
// before YUV.
const PreferenceList kPreferences[] = {
    {kYV12, {k422P, k444P, k411P, k410P, kYUY2, kUYVY, kYVYU, RGB_FROM_ABGR}},
    {k422P, {kYV12, k444P, k411P, k410P, kYUY2, kUYVY, kYVYU, RGB_FROM_ABGR}},
    {k444P, {kYV12, k422P, k411P, k410P, kYUY2, kUYVY, kYVYU, RGB_FROM_ABGR}},
    {k411P, {kYV12, k422P, k444P, k410P, kYUY2, kUYVY, kYVYU, RGB_FROM_ABGR}},
    {k410P, {kYV12, k422P, k444P, k411P, kYUY2, kUYVY, kYVYU, RGB_FROM_ABGR}},
    {kYUY2, {kUYVY, kYVYU, kYV12, k422P, k444P, k411P, k410P, RGB_FROM_ABGR}},
    {kUYVY, {kYUY2, kYVYU, kYV12, k422P, k444P, k411P, k410P, RGB_FROM_ABGR}},
    {kYVYU, {kYUY2, kUYVY, kYV12, k422P, k444P, k411P, k410P, RGB_FROM_ABGR}},
    {kABGR, {kRGBA, kBGR32, kRGB32, kBGR24, kRGB24, kBGR16, kRGB16, kBGR15, kRGB15, YUV_TAIL}},
    {kRGBA, {kABGR, kBGR32, kRGB32, kBGR24, kRGB24, kBGR16, kRGB16, kBGR15, kRGB15, YUV_TAIL}},
    {kBGR32, {kABGR, kRGBA, kRGB32, kBGR24, kRGB24, kBGR16, kRGB16, kBGR15, kRGB15, YUV_TAIL}},
    {kRGB32, {kABGR, kRGBA, kBGR32, kBGR24, kRGB24, kBGR15, kBGR16, kRGB15, kRGB16, YUV_TAIL}},
    {kBGR24, {kRGB24, kBGR32, kABGR, kRGBA, kRGB32, kBGR16, kRGB16, kBGR15, kRGB15, YUV_TAIL}},
    {kRGB24, {kBGR24, kABGR, kRGBA, kBGR32, kRGB32, kBGR15, kBGR16, kRGB15, kRGB16, YUV_TAIL}},
    {kBGR15, {kBGR32, kABGR, kRGBA, kBGR24, kBGR16, kRGB32, kRGB24, kRGB15, kRGB16, YUV_TAIL}},
    {kBGR16, {kBGR32, kBGR24, kBGR15, kABGR, kRGBA, kRGB32, kRGB24, kRGB15, kRGB16, YUV_TAIL}},
    {kRGB15, {kBGR15, kRGB32, kRGB24, kRGB16, kABGR, kRGBA, kBGR32, kBGR24, kBGR16, YUV_TAIL}},
    {kRGB16, {kRGB15, kRGB32, kRGB24, kABGR, kRGBA, kBGR32, kBGR24, kBGR15, kBGR16, YUV_TAIL}},
    {kPal8, {kRGB32, kBGR32, kRGB24, kBGR24, kRGB15, kBGR15, kRGB16, kBGR16, YUV_TAIL}},
    {kCljr, {kYV12}},
};

// For example, 0x20 gives 5, while 0 or a code with several bits, such as 0x60, gives -1.
int BitIndex(uint32_t space) {
  if (space == 0 || (space & (space - 1)) != 0) return -1;
  int i = 0;
  while (!(space & 1u)) { space >>= 1; ++i; }
  return i;
}

}  // namespace

const ColorSpaceInfo* DescribeColorSpace(uint32_t code) {
  // This compares the full code, flags included. Only a YV12 code that has kFlagSwapChroma and has
  // neither kFlagContiguous nor kFlagFlip takes the IYUV entry, so a caller that masks with
  // kSpaceMask first always gets the YV12 entry.
  if ((code & ~kFlagMask) == kYV12 && (code & kFlagSwapChroma) && !(code & kFlagContiguous) &&
      !(code & kFlagFlip))
    return &kIyuvInfo;
  int i = BitIndex(code & kSpaceMask);
  return i < 0 ? nullptr : &kInfos[i];
}

bool ColorSpaceFromHeader(const DIBHEADER& h, uint32_t* code, int strides[4]) {
  uint32_t c = 0;
  switch (h.biCompression) {
    case MakeFourcc('Y', 'U', 'Y', '2'):
    case MakeFourcc('Y', 'U', 'Y', 'V'):
    case MakeFourcc('V', '4', '2', '2'): c = kYUY2; break;
    case MakeFourcc('U', 'Y', 'V', 'Y'): c = kUYVY; break;
    case MakeFourcc('Y', 'V', 'Y', 'U'): c = kYVYU; break;
    // YV12, I420 and IYUV frames from a header are one block, hence kFlagContiguous, and I420 and
    // IYUV also get the chroma swap.
    case MakeFourcc('Y', 'V', '1', '2'): c = kFlagContiguous | kYV12; break;
    case MakeFourcc('I', '4', '2', '0'):
    case MakeFourcc('I', 'Y', 'U', 'V'): c = kFlagContiguous | kFlagSwapChroma | kYV12; break;
    case MakeFourcc('R', 'G', 'B', '5'): c = kFlagFlip | kRGB15; break;
    case MakeFourcc('R', 'G', 'B', '6'): c = kFlagFlip | kRGB16; break;
    // Plain and bit-field RGB are told apart by bit count alone, and every RGB code made here gets
    // kFlagFlip.
    case kBiRgb:
    case kBiBitfields:
      switch (h.biBitCount) {
        case 15: c = kFlagFlip | kRGB15; break;
        case 16: c = kFlagFlip | kRGB16; break;
        case 24: c = kFlagFlip | kRGB24; break;
        case 32: c = kFlagFlip | kRGB32; break;
        default: return false;
      }
      break;
    default: return false;
  }
  const ColorSpaceInfo* info = DescribeColorSpace(c & kSpaceMask);
  if (code) *code = c;
  if (strides) {
    int bytes = info->bytesPerPixel * h.biWidth;
    // RGB rows are padded to a multiple of 4 bytes as in a DIB, so RGB24 at width 5 is 15 bytes
    // with a stride of 16. YUV rows are not padded, and the chroma strides stay 0.
    strides[0] = (c & kRgbMask) ? ((bytes + 3) & ~3) : bytes;
    strides[1] = strides[2] = strides[3] = 0;
  }
  return true;
}

uint32_t PreferredColorSpace(uint32_t current, uint32_t accepted) {
  uint32_t space = current & kSpaceMask;
  uint32_t flags = current & kFlagMask;
  if (space & accepted) return current;
  // For example, kFlagFlip | kRGB24 with accepted kYUY2 | kBGR24 returns kFlagFlip | kBGR24, the
  // first accepted entry of the RGB24 list.
  for (const PreferenceList& list : kPreferences) {
    if (list.space != space) continue;
    for (uint32_t candidate : list.order) {
      if (candidate == 0) break;
      if (candidate & accepted) return flags | candidate;
    }
  }
  // This is also reached when accepted is 0 or no list entry is accepted, and the cljr list offers
  // only YV12.
  return 0;
}

}  // namespace cspace
