// Bilinear scaling of one video frame to another size in 16.16 fixed point,
// separable (a horizontal pass over the source rows, then a vertical pass),
// with the tables built once per size and format. Formats: 0 32-bit, 1
// 24-bit, 2 16-bit 5-6-5, 3 16-bit 5-5-5 (16-bit pixels are expanded to 32
// bits, scaled and packed again). Rows are padded to multiples of 4 bytes.
// Portable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CImageResampler {
 public:
  enum { FORMAT_32 = 0, FORMAT_24 = 1, FORMAT_565 = 2, FORMAT_555 = 3 };

  void SetSourceSize(int width, int height);
  void SetDestSize(int width, int height);
  void SetFormat(int format);
  // False for null pointers, a size not above 0 or an unknown format.
  bool Resample(const uint8_t* source, uint8_t* dest);
  // Sizes and the format from bits per pixel (32, 24, 16, 15; others: 32),
  // then Resample.
  bool ScaleImage(const uint8_t* source, int sw, int sh, uint8_t* dest, int dw, int dh, int bits);

  // Bytes of one padded row of that width in this format.
  static size_t Stride(int width, int format);

 private:
  void BuildTables();
  void ScaleRows(const uint8_t* source, uint8_t* dest, int bytesPerPixel, size_t sourceStride, size_t destStride);
  static void Expand16(const uint8_t* in, uint8_t* out, int w, int h, size_t inStride, size_t outStride, bool is565);
  static void Pack16(const uint8_t* in, uint8_t* out, int w, int h, size_t inStride, size_t outStride, bool is565);

  int m_nFormat = FORMAT_32;
  int m_nSourceWidth = 0, m_nSourceHeight = 0, m_nDestWidth = 0, m_nDestHeight = 0;
  bool m_bStale = true;
  // The first destination column on the source's last column: it and the
  // columns after it repeat that pixel (the width when none does).
  int m_nLastColumn = 0;
  std::vector<int> m_columnOffset, m_columnWeight;
  std::vector<size_t> m_upperRow, m_lowerRow;
  std::vector<int> m_rowWeight, m_rowSource;
  std::vector<uint8_t> m_horizontal, m_expanded, m_result;
};
