// Capture and encoder parameters and the callback types of the video library.
// Shared by Miradel (which acts on them) and Kadrel (which fills them).
// Portable: no <windows.h>, so the host build's cores can use it too.
#pragma once

#include <cstdint>

// Ten 32-bit fields, in this order; passed by const reference to the capture
// create and set-parameter functions, the capture session keeps a copy.
struct VIDEO_CAPENC_PARAM {
  int32_t nDeviceIndex;   // video input device among the system's devices
  int32_t nWidth;         // capture width requested from the device
  int32_t nHeight;        // capture height requested from the device
  int32_t nInputIndex;    // crossbar route; past the last route = default route
  int32_t nEncoderIndex;  // row of the encoder name table (0, 1 or 2)
  int32_t nRateControl;   // 0 or 1, passed to the codec
  int32_t nFrameRate;     // encoded frames per second; below 1 means 15
  int32_t nQuality;       // 0-100, passed to the codec
  int32_t nBitRate;       // bits per second, passed to the codec
  int32_t nKeyInterval;   // frames between key frames, passed to the codec
};
static_assert(sizeof(VIDEO_CAPENC_PARAM) == 40, "ten 32-bit fields");

// One encoded frame (header + payload, key = 1 for a key frame), or one raw
// 24-bit picture with a null context and key 0. The data is valid only during
// the call; the result is ignored.
typedef long (*VIDEO_DATA_CALLBACK)(void* context, unsigned char* data, unsigned long length,
                                    unsigned char key);

// Each packet given to a render channel, before decoding.
typedef void (*VIDEO_RECORD_CALLBACK)(void* context, unsigned char* data, unsigned long length);

// One decoded picture of a render channel that hands its pictures to its
// caller instead of drawing them: 32-bit rows, bottom-up, width x height
// (length bytes). Valid only during the call; runs on the channel's thread.
typedef void (*VIDEO_PICTURE_CALLBACK)(void* context, unsigned char* pixels, unsigned long length, int width,
                                       int height);
