// Codexa: MPEG-4 encoder and decoder, exported by ordinal only (1-6).
// Linked through its import library. 32-bit Windows layouts.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 4)
// Encoder set-up record (848 bytes).
struct CODEXA_ENC_PARAM {
  int32_t mode;           // 0: fixed quality, 2: bit-rate control
  int32_t reserved4[2];
  int32_t inputFormat;    // CODEXA_FORMAT
  int32_t width;
  int32_t height;
  double frameRate;
  int32_t bitRate;
  int32_t keyIntervalMs;  // milliseconds from one key frame to the next
  int32_t blockSize;      // the caller's parameter block constant (80)
  int32_t reserved44[3];
  int32_t quality;        // 0-100
  uint8_t reserved60[788];
};
// Decoder set-up record (24 bytes).
struct CODEXA_DEC_PARAM {
  int32_t width;
  int32_t height;
  double frameRate;
  int32_t outputFormat;  // CODEXA_FORMAT
  int32_t reserved;
};
#pragma pack(pop)
static_assert(sizeof(CODEXA_ENC_PARAM) == 848, "Codexa encoder record");
static_assert(offsetof(CODEXA_ENC_PARAM, inputFormat) == 12 && offsetof(CODEXA_ENC_PARAM, frameRate) == 24 &&
              offsetof(CODEXA_ENC_PARAM, keyIntervalMs) == 36 && offsetof(CODEXA_ENC_PARAM, blockSize) == 40 &&
              offsetof(CODEXA_ENC_PARAM, quality) == 56, "Codexa encoder record");
static_assert(sizeof(CODEXA_DEC_PARAM) == 24 && offsetof(CODEXA_DEC_PARAM, outputFormat) == 16, "Codexa decoder record");

enum CODEXA_FORMAT {
  CODEXA_IYUV = 1, CODEXA_I420 = 2, CODEXA_YV12 = 3, CODEXA_YUY2 = 4, CODEXA_YUYV = 5, CODEXA_UYVY = 6,
  CODEXA_YVYU = 7, CODEXA_RGB16 = 10, CODEXA_BITFIELDS16 = 11, CODEXA_RGB24 = 12, CODEXA_RGB32 = 13,
};

extern "C" {
// Ordinal 1: a new encoder, or null.
void* CodexaEncOpen(const CODEXA_ENC_PARAM* param);
// Ordinal 2.
void CodexaEncClose(void* encoder);
// Ordinal 3: *outputLength in: room at output, out: bytes written.
// 0 failure (also when the frame does not fit), 1 key frame, 2 other frame.
int CodexaEncFrame(void* encoder, const uint8_t* input, uint32_t inputLength, uint8_t* output,
                   uint32_t* outputLength, int flags);
// Ordinal 4.
void* CodexaDecOpen(const CODEXA_DEC_PARAM* param);
// Ordinal 5.
void CodexaDecClose(void* decoder);
// Ordinal 6: *outputLength in: room at output, out: bytes written; 0 failure.
int CodexaDecFrame(void* decoder, const uint8_t* input, uint32_t inputLength, uint8_t* output,
                   uint32_t* outputLength);
}
