// A render channel's side of the packet handler, for tests and the fuzz
// target: a renderer that chooses 32-bit pictures, decoders that fill the
// whole picture (so a picture buffer too small shows under the sanitizers)
// and counters of everything the handler asked for. Portable.
#pragma once

#include <cstring>
#include <vector>

#include "render/PacketHandler.h"

class CFakeDecoder : public CVideoDecoder {
 public:
  CFakeDecoder(int* failures, int* decodes) : m_failures(failures), m_decodes(decodes) {}
  bool Process(CodecFrame* frame) override {
    const uint32_t bytes = OutputBytes();
    if (!frame || frame->outputLength < bytes || frame->inputLength == 0) return false;
    if (*m_failures > 0) {
      --*m_failures;
      return false;
    }
    // The first payload byte paints the picture, so tests can tell frames apart.
    memset(frame->output, frame->input[0], bytes);
    frame->outputLength = bytes;
    ++*m_decodes;
    return true;
  }
  void Close() override {}
  bool Open(const VIDEOFORMAT* output) override {
    m_output = *output;
    return output->header.biWidth > 0;
  }

 private:
  int* m_failures;
  int* m_decodes;
};

class CFakePacketTarget : public IPacketTarget {
 public:
  bool ReopenRenderer(int width, int height) override {
    ++reopens;
    open = !failOpen;
    format = VIDEOFORMAT();
    format.header.biSize = 40;
    format.header.biWidth = width;
    format.header.biHeight = height;
    format.header.biPlanes = 1;
    format.header.biBitCount = 32;
    format.header.biSizeImage = static_cast<uint32_t>(width * height * 4);
    return open;
  }
  bool RendererOpen() const override { return open; }
  void GetRendererFormat(VIDEOFORMAT* out) const override { *out = format; }
  CVideoDecoder* CreateDecoder(int codecId, const VIDEOFORMAT& f) override {
    ++decodersMade;
    lastCodec = codecId;
    if (codecId == 5 || failCreate) return nullptr;
    CFakeDecoder* d = new CFakeDecoder(&decodeFailures, &decodes);
    d->SetCodecId(codecId);
    d->Open(&f);
    return d;
  }
  void OnFormatChanged(const VIDEOFORMAT&) override { ++formatChanges; }
  void OnPacket(const uint8_t*, size_t length) override { recorded.push_back(length); }
  void OnPicture(uint8_t* picture, size_t length, int) override {
    ++pictures;
    lastFirstByte = length ? picture[0] : 0;
    lastLength = length;
  }

  bool open = false, failOpen = false, failCreate = false;
  VIDEOFORMAT format = {};
  int reopens = 0, decodersMade = 0, formatChanges = 0, pictures = 0, decodes = 0;
  int decodeFailures = 0;  // the next decodes that fail
  int lastCodec = -1;
  uint8_t lastFirstByte = 0;
  size_t lastLength = 0;
  std::vector<size_t> recorded;
};
