// Zaved: the decoder of Zavem's frames, with converters from its planes to
// the output formats. Linked through its import library. 32-bit layout.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 4)
struct ZAVED_CONTEXT {     // 36 bytes, zeroed by the caller
  void* codec;             // 0: the decoder's own state
  uint16_t width;          // 4
  uint16_t height;         // 6
  const uint8_t* input;    // 8
  int32_t inputLength;     // 12
  int32_t frameCounter;    // 16
  int32_t reserved;        // 20
  const uint8_t* planeY;   // 24: the decoded picture, stride width
  const uint8_t* planeU;   // 28: stride width / 2
  const uint8_t* planeV;   // 32
};
#pragma pack(pop)
#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(ZAVED_CONTEXT) == 36, "Zaved context");
static_assert(offsetof(ZAVED_CONTEXT, input) == 8 && offsetof(ZAVED_CONTEXT, frameCounter) == 16 &&
              offsetof(ZAVED_CONTEXT, planeY) == 24 && offsetof(ZAVED_CONTEXT, planeV) == 32, "Zaved context");
#endif

// (Y, Y stride, U, V, chroma stride, destination, width, height, pitch): a
// negative pitch writes the rows upwards from the destination. The pitch
// counts bytes for RGB outputs and pixels for the YUV outputs.
typedef void (*ZAVED_CONVERTER)(const uint8_t* y, int yStride, const uint8_t* u, const uint8_t* v, int uvStride,
                                uint8_t* destination, int width, int height, int pitch);

enum ZAVED_OUTPUT { ZAVED_OUT_I420 = 0, ZAVED_OUT_YV12 = 1, ZAVED_OUT_YUY2 = 2, ZAVED_OUT_YVYU = 3,
                    ZAVED_OUT_UYVY = 4, ZAVED_OUT_RGB32 = 5, ZAVED_OUT_RGB24 = 6, ZAVED_OUT_BITFIELDS16 = 7,
                    ZAVED_OUT_RGB16 = 8 };

extern "C" {
int video_dec_open(ZAVED_CONTEXT* context);
int video_dec_set_pp(ZAVED_CONTEXT* context, int level);
// Decodes input; 0 success, negative failure (damaged or lost reference).
int video_dec_frame(ZAVED_CONTEXT* context);
void video_dec_close(ZAVED_CONTEXT* context);
ZAVED_CONVERTER video_dec_convert_yuv(int code);
}
