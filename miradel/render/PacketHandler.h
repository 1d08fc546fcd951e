// The stream rules of a render channel: each received packet (7-byte video
// frame header + payload) is checked against the header's sequence, the
// renderer is re-opened and the decoder re-created only on a key frame that
// changes the picture size or the codec, and decoded pictures go to the
// channel's drawing. Portable: the renderer, the decoder factory and the
// drawing are behind IPacketTarget, so the rules are tested and fuzzed
// natively.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "VideoFrameHeader.h"
#include "codecs/VideoCodec.h"
#include "picture/DibHeader.h"

// What the handler asks of its channel.
class IPacketTarget {
 public:
  virtual ~IPacketTarget() = default;
  // Closes the renderer and opens it for a picture of this size; false when
  // it cannot be opened (the renderer stays closed).
  virtual bool ReopenRenderer(int width, int height) = 0;
  virtual bool RendererOpen() const = 0;
  // The pixel format the open renderer chose; the decoder writes exactly it.
  virtual void GetRendererFormat(VIDEOFORMAT* format) const = 0;
  virtual CVideoDecoder* CreateDecoder(int codecId, const VIDEOFORMAT& format) = 0;
  // The stream's picture format changed (the decoder was re-created).
  virtual void OnFormatChanged(const VIDEOFORMAT& format) = 0;
  // Every packet that reaches the decoder, before decoding (recording tap).
  virtual void OnPacket(const uint8_t* packet, size_t length) = 0;
  // One decoded picture of the format last given to OnFormatChanged.
  virtual void OnPicture(uint8_t* picture, size_t length, int codecId) = 0;
};

class CPacketHandler {
 public:
  // Largest picture side a header may ask for; anything larger (or odd, or
  // zero) is not a picture this library draws.
  static const int kMaxSide = 2048;
  // Smallest packet that carries a frame: the header and one payload byte.
  static const size_t kMinPacket = videohdr::kHeaderSize + 1;

  explicit CPacketHandler(IPacketTarget* target);
  virtual ~CPacketHandler();
  CPacketHandler(const CPacketHandler&) = delete;
  CPacketHandler& operator=(const CPacketHandler&) = delete;

  // Handles one packet; true when a picture was decoded.
  bool HandlePacket(const uint8_t* packet, size_t length);
  // Deletes the decoder (the channel's stop).
  void DestroyDecoder();

  // The picture of the last decode (null before the first decoder).
  uint8_t* Picture() const { return m_picture.get(); }
  size_t PictureBytes() const { return m_pictureBytes; }
  const VIDEOFORMAT& PictureFormat() const { return m_format; }
  bool HaveDecoder() const { return m_decoder != nullptr; }
  // Picture size of the last key frame that opened the renderer; 0 before.
  uint16_t Width() const { return m_width; }
  uint16_t Height() const { return m_height; }

  // The picture size a header stands for: by its size code, or (code 7) the
  // header's own fields. False for a size outside what is drawn.
  static bool PictureSizeOf(const videohdr::tagVideoFrameHeader& header, int* width, int* height);

 private:
  bool RebuildDecoder(const videohdr::tagVideoFrameHeader& header);

  IPacketTarget* m_target;
  videohdr::CSequenceLatch m_latch;
  uint8_t m_flags = 0, m_previousFlags = 0;
  uint32_t m_headerWidth = 0, m_headerHeight = 0;
  uint32_t m_previousWidth = 0, m_previousHeight = 0;
  uint16_t m_width = 0, m_height = 0;
  CVideoDecoder* m_decoder = nullptr;
  VIDEOFORMAT m_format = {};
  std::unique_ptr<uint8_t[]> m_picture;
  size_t m_pictureCapacity = 0;
  size_t m_pictureBytes = 0;
};
