// The concrete codec adapters. Windows only (they call the outside codecs).
#pragma once

#include "VideoCodec.h"

// The Drexo encoder (codec id 0) keeps its init record in m_init and creates its instance through
// the library's encore entry. Each Close nulls the handle, so the destructor's Close after
// DestroyCodec's Close does nothing.
class CDrexoEncoder : public CVideoEncoder {
 public:
  ~CDrexoEncoder() override { Close(); }
  bool Process(CodecFrame* frame) override;
  void Close() override;
  bool Open(const DIBHEADER* input, const tagEncoderParams* params) override;

 private:
  // Holds the raw bytes of the init record, zeroed at construction. Open starts from these bytes
  // and stores the checked record back, so fields that Open does not set carry over from earlier
  // Opens.
  uint8_t m_init[208] = {};
};

class CDrexoDecoder : public CVideoDecoder {
 public:
  ~CDrexoDecoder() override { Close(); }
  bool Process(CodecFrame* frame) override;
  void Close() override;
  bool Open(const VIDEOFORMAT* output) override;
};

class CCodexaEncoder : public CVideoEncoder {
 public:
  ~CCodexaEncoder() override { Close(); }
  bool Process(CodecFrame* frame) override;
  void Close() override;
  bool Open(const DIBHEADER* input, const tagEncoderParams* params) override;
};

class CCodexaDecoder : public CVideoDecoder {
 public:
  ~CCodexaDecoder() override { Close(); }
  bool Process(CodecFrame* frame) override;
  void Close() override;
  bool Open(const VIDEOFORMAT* output) override;
};

// The factory uses this one encoder for codec ids 2, 3 and 4. Its state type is kept opaque behind
// the pointer.
class CZavemEncoder : public CVideoEncoder {
 public:
  ~CZavemEncoder() override { Close(); }
  bool Process(CodecFrame* frame) override;
  void Close() override;
  bool Open(const DIBHEADER* input, const tagEncoderParams* params) override;

 private:
  struct tagState;
  tagState* m_state = nullptr;
};

// The factory uses this decoder for codec ids 2, 3 and 4.
class CZavedDecoder : public CVideoDecoder {
 public:
  ~CZavedDecoder() override { Close(); }
  bool Process(CodecFrame* frame) override;
  void Close() override;
  bool Open(const VIDEOFORMAT* output) override;

 private:
  struct tagState;
  tagState* m_state = nullptr;
};

// The null encoder (id 5) fails every Open, so CreateEncoder never hands one out and returns null
// for id 5.
class CNullEncoder : public CVideoEncoder {
 public:
  bool Process(CodecFrame*) override { return false; }
  void Close() override {}
  bool Open(const DIBHEADER*, const tagEncoderParams*) override { return false; }
};

class CNullDecoder : public CVideoDecoder {
 public:
  bool Process(CodecFrame*) override { return false; }
  void Close() override {}
  bool Open(const VIDEOFORMAT*) override { return false; }
};
