// Zavem: MPEG-4 encoder working on planar pictures, with converters from
// packed and RGB pictures. Linked through its import library. 32-bit layout.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 4)
struct ZAVEM_CONTEXT {           // 48 bytes, zeroed by the caller
  void* codec;                   // 0: the encoder's own state
  uint16_t width;                // 4
  uint16_t height;               // 6
  uint8_t* planeY;               // 8
  uint8_t* planeU;               // 12
  uint8_t* planeV;               // 16
  int32_t frameCounter;          // 20: 0 asks for a key frame
  uint8_t variant;               // 24
  uint8_t one;                   // 25
  uint8_t quantizer;             // 26: 2-31
  uint8_t bitRateControl;        // 27: 1 = follow the bit rate, 0 = fixed quantizer
  int32_t bitRate;               // 28
  uint16_t frameRate;            // 32
  uint16_t keyInterval;          // 34
  uint8_t* output;               // 36
  int32_t outputLength;          // 40: in: room at output; out: bytes written
  uint8_t key;                   // 44: 1 when the frame is a key frame
  uint8_t reserved[3];
};
#pragma pack(pop)
#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(ZAVEM_CONTEXT) == 48, "Zavem context");
static_assert(offsetof(ZAVEM_CONTEXT, frameCounter) == 20 && offsetof(ZAVEM_CONTEXT, variant) == 24 &&
              offsetof(ZAVEM_CONTEXT, bitRate) == 28 && offsetof(ZAVEM_CONTEXT, output) == 36 &&
              offsetof(ZAVEM_CONTEXT, outputLength) == 40 && offsetof(ZAVEM_CONTEXT, key) == 44, "Zavem context");
#endif

// Converts one picture into the planes: (input, Y, U, V, width, height).
typedef void (*ZAVEM_CONVERTER)(const uint8_t* input, uint8_t* y, uint8_t* u, uint8_t* v, int width, int height);

enum ZAVEM_INPUT { ZAVEM_IN_YUY2 = 2, ZAVEM_IN_YVYU = 3, ZAVEM_IN_UYVY = 4, ZAVEM_IN_RGB32 = 5,
                   ZAVEM_IN_RGB24 = 6, ZAVEM_IN_RGB16 = 7, ZAVEM_IN_RGB15 = 8 };

extern "C" {
int video_enc_open(ZAVEM_CONTEXT* context);
// Encodes the planes into output; 0 success, negative failure (also when
// the frame does not fit outputLength).
int video_enc_frame(ZAVEM_CONTEXT* context);
void video_enc_close(ZAVEM_CONTEXT* context);
// The converter for an input code, or null.
ZAVEM_CONVERTER video_enc_convert_bmp(int code);
}
