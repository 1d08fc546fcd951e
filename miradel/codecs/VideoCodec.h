// Codec adapters: one interface over the outside codecs, chosen by the
// codec id that travels in every video frame header.
//   0 Drexo, 1 Codexa, 2/3/4 Zavem and Zaved (variant byte 2/1/0), 5 null.
#pragma once

#include <cstdint>

#include "picture/DibHeader.h"

// One frame in either direction. outputLength: in, the room at output (the
// caller's buffer); out, the bytes the adapter produced.
struct CodecFrame {
  uint8_t* input;
  uint32_t inputLength;
  uint8_t* output;
  uint32_t outputLength;
  uint8_t key;  // encoders: 1 for a key frame
};

// The encoder parameter block the capture session builds.
struct tagEncoderParams {
  int32_t rateControl;  // 0 or 1
  int32_t frameRate;    // frames per second
  int32_t keyInterval;  // frames
  int32_t quality;      // 0-100
  int32_t blockSize;    // the constant 80
  int32_t bitRate;      // bits per second
};

const int kNullCodecId = 5;

class CVideoEncoder {
 public:
  CVideoEncoder() = default;
  virtual ~CVideoEncoder() = default;
  CVideoEncoder(const CVideoEncoder&) = delete;
  CVideoEncoder& operator=(const CVideoEncoder&) = delete;

  virtual bool Process(CodecFrame* frame) = 0;
  virtual void Close() = 0;
  virtual bool Open(const DIBHEADER* input, const tagEncoderParams* params) = 0;
  virtual int GetCodecId() const { return m_codecId; }
  virtual void SetCodecId(int id) { m_codecId = id; }

 protected:
  int m_codecId = 255;
  void* m_handle = nullptr;
  DIBHEADER m_input = {};
  tagEncoderParams m_params = {};
};

class CVideoDecoder {
 public:
  CVideoDecoder() = default;
  virtual ~CVideoDecoder() = default;
  CVideoDecoder(const CVideoDecoder&) = delete;
  CVideoDecoder& operator=(const CVideoDecoder&) = delete;

  virtual bool Process(CodecFrame* frame) = 0;
  virtual void Close() = 0;
  virtual bool Open(const VIDEOFORMAT* output) = 0;
  virtual int GetCodecId() const { return m_codecId; }
  virtual void SetCodecId(int id) { m_codecId = id; }

 protected:
  // Bytes of one output picture: what its geometry needs, or the format's
  // image size when that is larger (a smaller one would let the codec
  // write past a buffer sized by it).
  uint32_t OutputBytes() const {
    DIBHEADER geometry = m_output.header;
    geometry.biSizeImage = 0;
    uint32_t needed = DibImageSize(geometry);
    return m_output.header.biSizeImage > needed ? m_output.header.biSizeImage : needed;
  }

  int m_codecId = 255;
  void* m_handle = nullptr;
  VIDEOFORMAT m_output = {};
};

// Null for ids above 5, for the null codec and when the codec cannot be opened.
CVideoEncoder* CreateEncoder(int codecId, const DIBHEADER* input, const tagEncoderParams* params);
CVideoDecoder* CreateDecoder(int codecId, const VIDEOFORMAT* output);
bool EncodeFrame(CVideoEncoder* encoder, CodecFrame* frame);
void DestroyCodec(CVideoEncoder** encoder);
void DestroyCodec(CVideoDecoder** decoder);

// The encoder name table: index 0-2 gives a codec id.
bool LookupEncoder(int encoderIndex, int32_t* codecId);
int GetEncoderCount();
// Copies the name when index is 0-2 and the buffer has room for it and its
// terminating zero; returns the name's length, else 0.
unsigned int GetEncoderName(int index, char* buffer, unsigned int size);
