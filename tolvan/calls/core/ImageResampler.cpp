/*
 * Scales a frame bilinearly. The setters mark the tables stale only when a value changes, so
 * repeated Resample calls with one size and format reuse the column and row tables and scratch
 * buffers that BuildTables made. 32- and 24-bit frames go straight through ScaleRows. 16-bit
 * frames are expanded to four bytes per pixel in m_expanded, scaled into m_result, then packed
 * into dest.
 */
#include "ImageResampler.h"

#include <cstring>

namespace {

// Anything but 24-bit counts as 4 bytes, which also covers 16-bit frames once they are expanded.
int BytesPerPixel(int format) { return format == CImageResampler::FORMAT_24 ? 3 : 4; }

// Computes a + (b - a) * weight / 65536. For a = 100, b = 200 and weight 32768: (6553600 +
// 3276800) >> 16 = 150. The weight stays below 65536, so the result lies between a and b.
uint8_t Mix(int a, int b, int weight) { return uint8_t((a * 65536 + (b - a) * weight) >> 16); }

}  // namespace

size_t CImageResampler::Stride(int width, int format) {
  int bytes = format == FORMAT_24 ? 3 : format == FORMAT_32 ? 4 : 2;
  // For example, a 24-bit row 5 pixels wide needs 15 bytes, padded to 16.
  return (size_t(bytes) * size_t(width) + 3) / 4 * 4;
}

void CImageResampler::SetSourceSize(int width, int height) {
  if (width == m_nSourceWidth && height == m_nSourceHeight) return;
  m_nSourceWidth = width;
  m_nSourceHeight = height;
  // The tables are rebuilt on the next Resample call.
  m_bStale = true;
}

void CImageResampler::SetDestSize(int width, int height) {
  if (width == m_nDestWidth && height == m_nDestHeight) return;
  m_nDestWidth = width;
  m_nDestHeight = height;
  m_bStale = true;
}

void CImageResampler::SetFormat(int format) {
  if (format == m_nFormat) return;
  m_nFormat = format;
  m_bStale = true;
}

// Columns and rows of the source each destination pixel lies between, with
// the weight of the second one (of 65536).
void CImageResampler::BuildTables() {
  int bpp = BytesPerPixel(m_nFormat);
  m_columnOffset.assign(size_t(m_nDestWidth), 0);
  m_columnWeight.assign(size_t(m_nDestWidth), 0);
  m_nLastColumn = m_nDestWidth;  // no column repeats unless the source's last is reached
  for (int x = 0; x < m_nDestWidth; ++x) {
    // Each destination column x maps to source position x * sw / dw. For sw = 4 and dw = 8, x = 1
    // gets column 0 with weight 32768. At x = 6 the index reaches 3, the last source column, so
    // the loop stops and columns 6 and 7 repeat that pixel.
    int64_t p = int64_t(x) * m_nSourceWidth;
    int i = int(p / m_nDestWidth);
    m_columnOffset[size_t(x)] = i * bpp;
    if (i >= m_nSourceWidth - 1) {
      m_nLastColumn = x;  // from here on the last source column repeats
      break;
    }
    m_columnWeight[size_t(x)] = int(((p - int64_t(i) * m_nDestWidth) * 65536) / m_nDestWidth);
  }
  // The row offsets index m_horizontal, whose rows are already destination width. 16-bit formats
  // use the 32-bit stride because they are scaled in expanded form.
  size_t destStride = Stride(m_nDestWidth, m_nFormat == FORMAT_24 ? FORMAT_24 : FORMAT_32);
  m_upperRow.assign(size_t(m_nDestHeight), 0);
  m_lowerRow.assign(size_t(m_nDestHeight), 0);
  m_rowWeight.assign(size_t(m_nDestHeight), 0);
  for (int y = 0; y < m_nDestHeight; ++y) {
    int64_t p = int64_t(y) * m_nSourceHeight;
    int j = int(p / m_nDestHeight);
    m_upperRow[size_t(y)] = size_t(j) * destStride;
    m_rowWeight[size_t(y)] = int(((p - int64_t(j) * m_nDestHeight) * 65536) / m_nDestHeight);
    // The last source row has no row below it, so it is mixed with itself.
    m_lowerRow[size_t(y)] = j < m_nSourceHeight - 1 ? m_upperRow[size_t(y)] + destStride : m_upperRow[size_t(y)];
  }
  m_horizontal.assign(destStride * size_t(m_nSourceHeight), 0);
  if (m_nFormat == FORMAT_565 || m_nFormat == FORMAT_555) {
    m_expanded.assign(Stride(m_nSourceWidth, FORMAT_32) * size_t(m_nSourceHeight), 0);
    m_result.assign(destStride * size_t(m_nDestHeight), 0);
  }
  m_bStale = false;
}

void CImageResampler::ScaleRows(const uint8_t* source, uint8_t* dest, int bpp, size_t sourceStride,
                                size_t destStride) {
  // Horizontal pass: every source row to the destination width.
  for (int y = 0; y < m_nSourceHeight; ++y) {
    const uint8_t* in = source + size_t(y) * sourceStride;
    uint8_t* out = m_horizontal.data() + size_t(y) * destStride;
    // With equal widths, 32-bit rows are copied unchanged. 24-bit rows still take the loop, where
    // every weight is 0.
    if (bpp == 4 && m_nSourceWidth == m_nDestWidth) {
      memcpy(out, in, size_t(m_nDestWidth) * 4);
      continue;
    }
    for (int x = 0; x < m_nDestWidth; ++x) {
      int column = x < m_nLastColumn ? x : m_nLastColumn;
      const uint8_t* c0 = in + m_columnOffset[size_t(column)];
      uint8_t* o = out + size_t(x) * size_t(bpp);
      if (x < m_nLastColumn) {
        for (int k = 0; k < 3; ++k) o[k] = Mix(c0[k], c0[bpp + k], m_columnWeight[size_t(x)]);
      } else {
        for (int k = 0; k < 3; ++k) o[k] = c0[k];
      }
      // Alpha is taken from the left pixel and is not mixed horizontally.
      if (bpp == 4) o[3] = c0[3];
    }
  }
  // Vertical pass: between the upper and lower row of each destination row.
  for (int y = 0; y < m_nDestHeight; ++y) {
    const uint8_t* a = m_horizontal.data() + m_upperRow[size_t(y)];
    const uint8_t* b = m_horizontal.data() + m_lowerRow[size_t(y)];
    uint8_t* out = dest + size_t(y) * destStride;
    if (bpp == 4 && m_nSourceHeight == m_nDestHeight) {
      memcpy(out, a, size_t(m_nDestWidth) * 4);
      continue;
    }
    int w = m_rowWeight[size_t(y)];
    // Every byte of the row is mixed, alpha included; padding bytes are left untouched.
    for (int x = 0; x < m_nDestWidth * bpp; ++x) out[x] = Mix(a[x], b[x], w);
  }
}

void CImageResampler::Expand16(const uint8_t* in, uint8_t* out, int w, int h, size_t inStride, size_t outStride,
                               bool is565) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = in + size_t(y) * inStride + size_t(x) * 2;
      unsigned v = unsigned(p[0] | (p[1] << 8));
      uint8_t* o = out + size_t(y) * outStride + size_t(x) * 4;
      // Each channel keeps its narrow width (0–31, or 0–63 for green in 5-6-5) and is not widened.
      // Mix never leaves the range of its inputs, so Pack16 can pack the scaled values back
      // without a shift.
      o[0] = uint8_t(v & 0x1F);
      o[1] = uint8_t(is565 ? (v >> 5) & 0x3F : (v >> 5) & 0x1F);
      o[2] = uint8_t(is565 ? (v >> 11) & 0x1F : (v >> 10) & 0x1F);
      o[3] = 0;
    }
}

void CImageResampler::Pack16(const uint8_t* in, uint8_t* out, int w, int h, size_t inStride, size_t outStride,
                             bool is565) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = in + size_t(y) * inStride + size_t(x) * 4;
      unsigned v = unsigned(p[0]) | unsigned(p[1]) << 5 | unsigned(p[2]) << (is565 ? 11 : 10);
      uint8_t* o = out + size_t(y) * outStride + size_t(x) * 2;
      o[0] = uint8_t(v);
      o[1] = uint8_t(v >> 8);
    }
}

bool CImageResampler::Resample(const uint8_t* source, uint8_t* dest) {
  if (!source || !dest || m_nSourceWidth <= 0 || m_nSourceHeight <= 0 || m_nDestWidth <= 0 || m_nDestHeight <= 0)
    return false;
  // This range test works because the four formats are numbered 0 to 3.
  if (m_nFormat < FORMAT_32 || m_nFormat > FORMAT_555) return false;
  if (m_bStale) BuildTables();
  if (m_nFormat == FORMAT_32 || m_nFormat == FORMAT_24) {
    ScaleRows(source, dest, BytesPerPixel(m_nFormat), Stride(m_nSourceWidth, m_nFormat), Stride(m_nDestWidth, m_nFormat));
    return true;
  }
  bool is565 = m_nFormat == FORMAT_565;
  size_t wideSource = Stride(m_nSourceWidth, FORMAT_32), wideDest = Stride(m_nDestWidth, FORMAT_32);
  Expand16(source, m_expanded.data(), m_nSourceWidth, m_nSourceHeight, Stride(m_nSourceWidth, m_nFormat), wideSource,
           is565);
  ScaleRows(m_expanded.data(), m_result.data(), 4, wideSource, wideDest);
  Pack16(m_result.data(), dest, m_nDestWidth, m_nDestHeight, wideDest, Stride(m_nDestWidth, m_nFormat), is565);
  return true;
}

bool CImageResampler::ScaleImage(const uint8_t* source, int sw, int sh, uint8_t* dest, int dw, int dh, int bits) {
  SetSourceSize(sw, sh);
  SetDestSize(dw, dh);
  SetFormat(bits == 24 ? FORMAT_24 : bits == 16 ? FORMAT_565 : bits == 15 ? FORMAT_555 : FORMAT_32);
  return Resample(source, dest);
}
