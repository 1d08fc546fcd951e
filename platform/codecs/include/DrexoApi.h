// Drexo: MPEG-4 codec with two entry points, loaded at run time by name.
// 32-bit layouts.
#pragma once

#include <cstddef>
#include <cstdint>

// encore (handle, operation, parameter 1, parameter 2)
typedef int (*DREXO_ENCORE)(void* handle, int operation, void* param1, void* param2);
// decore (handle, operation, parameter 1, parameter 2)
typedef int (*DREXO_DECORE)(void* handle, int operation, void* param1, void* param2);

enum { DREXO_ENC_CREATE = 0, DREXO_ENC_RELEASE = 1, DREXO_ENC_FRAME = 2, DREXO_ENC_VERSION = 4 };
enum { DREXO_DEC_CREATE = 1, DREXO_DEC_RELEASE = 2, DREXO_DEC_SETOUTPUT = 3, DREXO_DEC_OPTION = 4,
       DREXO_DEC_FRAME = 5 };
const int kDrexoVersion = 20031007;  // the oldest version the library accepts

#pragma pack(push, 4)
struct DREXO_ENC_INIT {   // 208 bytes
  int32_t mode;           // 0: 1 = bit-rate control, 0 = fixed quantizer
  int32_t bitRate;        // 4
  float quantizer;        // 8: 1.0-31.0
  int32_t zero12;         // 12
  int32_t frameRate;      // 16
  int32_t one20;          // 20
  int32_t reserved24;
  int32_t keyInterval;    // 28: frames
  int32_t zero32;         // 32
  int32_t reserved36[9];
  int32_t effort;         // 72: 1-5
  uint8_t reserved76[132];
};
struct DREXO_ENC_FRAME_RECORD {
  const uint8_t* input;
  uint8_t* output;
  int32_t length;         // in: room at output; out: bytes written
  int32_t reserved;
};
struct DREXO_ENC_RESULT {
  int32_t reserved[8];
  char type;              // 32: 'I' for a key frame
  uint8_t reserved33[31];
};
struct DREXO_DEC_FRAME_RECORD {
  uint8_t* output;
  const uint8_t* input;
  int32_t inputLength;
  int32_t render;         // 1
  int32_t reserved;
};
#pragma pack(pop)
static_assert(sizeof(DREXO_ENC_INIT) == 208 && offsetof(DREXO_ENC_INIT, keyInterval) == 28 &&
              offsetof(DREXO_ENC_INIT, effort) == 72, "Drexo init record");
static_assert(offsetof(DREXO_ENC_RESULT, type) == 32, "Drexo result record");
