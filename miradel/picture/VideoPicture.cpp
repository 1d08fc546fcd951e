/*
 * Describes a picture's planes, either over memory given by the caller or laid out in a reusable
 * aligned buffer. Any of these calls can change the plane pointers, strides or working rectangle.
 * They end by calling UpdateOffsets, so that WorkPlane points at the working rectangle. ConvertTo
 * reads the current working area, lays out the new buffer with Allocate and runs the colour
 * converter from one to the other. NormalisePlanes turns a code's layout flags into plain plane
 * pointers and strides.
 */
#include "VideoPicture.h"

#include "AlignedAlloc.h"
#include "ColorConverter.h"

using namespace cspace;

void CVideoPicture::SetPlanes(uint32_t newCode, uint8_t* const newPlanes[4], const int newStrides[4],
                              const tagPictureRect& rect, bool markReadOnly, int newFrameType,
                              int newFieldType) {
  code = newCode;
  info = DescribeColorSpace(newCode);
  // An unknown code leaves every plane null, though the given strides are still copied.
  int count = info ? info->planes : 0;
  for (int i = 0; i < 4; ++i) {
    planes[i] = i < count ? newPlanes[i] : nullptr;
    strides[i] = newStrides[i];
    readOnly[i] = markReadOnly;
  }
  full = work = rect;
  frameType = newFrameType;
  fieldType = newFieldType;
  UpdateOffsets();
}

void CVideoPicture::UpdateOffsets() {
  for (int i = 0; i < 4; ++i) {
    if (!info || i >= info->planes) { offsets[i] = 0; continue; }
    int xs = i < 3 ? info->xShift[i] : 0, ys = i < 3 ? info->yShift[i] : 0;
    // With bytesPerPixel 1 and a work origin of x 8, y 4, plane 1 of a space shifted by 1 and 1
    // with stride 400 gets 2 * 400 + 4 = 804. Plane 3 is never shifted.
    offsets[i] = static_cast<ptrdiff_t>(work.y >> ys) * strides[i] +
                 static_cast<ptrdiff_t>(work.x >> xs) * info->bytesPerPixel;
  }
}

void CVideoPicture::SetReadOnly(bool mark) {
  for (bool& r : readOnly) r = mark;
}

bool CVideoPicture::Allocate(uint32_t newCode, bool exactStrides, uint8_t** buffer, size_t* size) {
  // The buffer's own layout is plane 0, 1, 2 with its own strides.
  newCode &= ~(kFlagContiguous | kFlagSwapChroma);
  const ColorSpaceInfo* newInfo = DescribeColorSpace(newCode);
  if (!newInfo || work.width <= 0 || work.height <= 0) return false;
  int w = work.width, h = work.height;
  int newStrides[4] = {0, 0, 0, 0};
  size_t rowsOf[3] = {0, 0, 0};
  size_t total = 0;
  if (newInfo->planes == 3) {
    for (int i = 0; i < 3; ++i) {
      int pw = w >> newInfo->xShift[i];
      // For example, pw 100 gives (6 + 2) * 16 = 128. A padded stride is always 17 to 32 bytes
      // more than the plane width.
      newStrides[i] = exactStrides ? pw : ((pw >> 4) + 2) * 16;
      rowsOf[i] = static_cast<size_t>(h >> newInfo->yShift[i]);
      total += static_cast<size_t>(newStrides[i]) * rowsOf[i];
    }
  } else {
    newStrides[0] = w * newInfo->bytesPerPixel;
    rowsOf[0] = static_cast<size_t>(h);
    total = static_cast<size_t>(newStrides[0]) * h;
  }
  // A buffer that is too small is freed before the new allocation. If that allocation fails, *size
  // becomes 0.
  if (!*buffer || *size < total) {
    AlignedFree(*buffer);
    *buffer = static_cast<uint8_t*>(AlignedAlloc(total));
    *size = *buffer ? total : 0;
  }
  code = newCode;
  info = newInfo;
  // Code, info and strides are set before the buffer is checked, so a failed allocation leaves the
  // new code with null planes.
  for (int i = 0; i < 4; ++i) {
    planes[i] = nullptr;
    strides[i] = newStrides[i];
    readOnly[i] = false;
  }
  if (!*buffer) return false;
  uint8_t* p = *buffer;
  for (int i = 0; i < newInfo->planes; ++i) {
    planes[i] = p;
    p += static_cast<size_t>(newStrides[i]) * rowsOf[i];
  }
  full = tagPictureRect{0, 0, w, h};
  work = full;
  UpdateOffsets();
  return true;
}

bool CVideoPicture::ConvertTo(uint32_t newCode, bool exactStrides, uint8_t** buffer, size_t* size,
                              CColorConverter** converter) {
  if (!info) return false;
  // The source pointers are taken first because Allocate overwrites planes and strides.
  uint8_t* srcPlanes[4];
  int srcStrides[4];
  for (int i = 0; i < 4; ++i) {
    srcPlanes[i] = WorkPlane(i);
    srcStrides[i] = strides[i];
  }
  uint32_t srcCode = code;
  tagPictureRect area = work;
  if (!*converter) *converter = new CColorConverter(area.width, area.height);
  if (!Allocate(newCode, exactStrides, buffer, size)) return false;
  return (*converter)->Convert(srcCode, srcPlanes, srcStrides, code, planes, strides) > 0;
}

// In a contiguous buffer, plane 2 follows plane 0 and plane 1 follows plane 2. For YV12 of height
// 480 with a 640 stride, plane 2 starts 480 * 640 bytes in with stride 320, and plane 1 follows
// 240 * 320 bytes later.
uint32_t NormalisePlanes(uint32_t c, int height, uint8_t* planes[4], int strides[4]) {
  const ColorSpaceInfo* info = DescribeColorSpace(c & kSpaceMask);
  // An unknown space still has its flags stripped, and its planes are left as given.
  if (!info) return c & ~(kFlagFlip | kFlagContiguous | kFlagSwapChroma);
  if (info->planes == 3 && (c & kFlagContiguous) && planes[0]) {
    strides[2] = strides[0] >> info->xShift[2];
    strides[1] = strides[0] >> info->xShift[1];
    planes[2] = planes[0] + static_cast<ptrdiff_t>(height >> info->yShift[0]) * strides[0];
    planes[1] = planes[2] + static_cast<ptrdiff_t>(height >> info->yShift[2]) * strides[2];
  }
  // Chroma is swapped after the contiguous planes are derived, so the swap acts on them.
  if (info->planes == 3 && (c & kFlagSwapChroma)) {
    uint8_t* p = planes[1]; planes[1] = planes[2]; planes[2] = p;
    int s = strides[1]; strides[1] = strides[2]; strides[2] = s;
  }
  if (c & kFlagFlip) {
    for (int i = 0; i < info->planes; ++i) {
      if (!planes[i]) continue;
      int rows = height >> info->yShift[i];
      // A plane with no rows keeps its pointer but still gets a negated stride.
      if (rows > 0) planes[i] += static_cast<ptrdiff_t>(rows - 1) * strides[i];
      strides[i] = -strides[i];
    }
  }
  return c & ~(kFlagFlip | kFlagContiguous | kFlagSwapChroma);
}
