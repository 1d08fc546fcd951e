/*
 * Turns received video packets into decoded pictures for one render channel. HandlePacket reads
 * the header and lets the sequence latch drop packets it rejects. A new size reopens the renderer
 * through IPacketTarget, and RebuildDecoder makes a new decoder and picture buffer on a key frame.
 * The payload after the header then goes to the decoder, and each decoded picture goes to
 * OnPicture. The previous flags and size fields, set only by RebuildDecoder, are what every packet
 * is compared with, so a change of size or codec is taken only on a key frame.
 */
#include "PacketHandler.h"

#include <cstdlib>
#include <new>

using videohdr::tagVideoFrameHeader;

namespace {

// Bytes of one picture in the renderer's format, in 64 bits; 0 when the
// format does not describe a picture this library draws.
uint64_t PictureBytesOf(const VIDEOFORMAT& format) {
  const DIBHEADER& h = format.header;
  // The row count uses the magnitude of biHeight in 64 bits, so negating the smallest int cannot
  // overflow.
  const int64_t rows = h.biHeight < 0 ? -int64_t(h.biHeight) : h.biHeight;
  if (h.biWidth <= 0 || h.biWidth > CPacketHandler::kMaxSide || rows <= 0 ||
      rows > CPacketHandler::kMaxSide || h.biBitCount == 0 || h.biBitCount > 32)
    return 0;
  uint64_t geometry = uint64_t(h.biWidth) * h.biBitCount / 8 * uint64_t(rows);
  if (h.biCompression == kBiRgb || h.biCompression == kBiBitfields)
    geometry = ((uint64_t(h.biWidth) * h.biBitCount + 31) / 32) * 4 * uint64_t(rows);
  return h.biSizeImage > geometry ? h.biSizeImage : geometry;
}

}  // namespace

CPacketHandler::CPacketHandler(IPacketTarget* target) : m_target(target) {}

CPacketHandler::~CPacketHandler() { DestroyDecoder(); }

void CPacketHandler::DestroyDecoder() {
  if (!m_decoder) return;
  m_decoder->Close();
  delete m_decoder;
  m_decoder = nullptr;
}

bool CPacketHandler::PictureSizeOf(const tagVideoFrameHeader& header, int* width, int* height) {
  videohdr::SizeOfCode(header.SizeCode(), header.width, header.height, width, height);
  // Both sides must be even and between 2 and 2048.
  return *width >= 2 && *height >= 2 && *width <= kMaxSide && *height <= kMaxSide &&
         (*width & 1) == 0 && (*height & 1) == 0;
}

bool CPacketHandler::HandlePacket(const uint8_t* packet, size_t length) {
  // A packet shorter than a header and one payload byte carries no frame.
  tagVideoFrameHeader header;
  if (!packet || length < kMinPacket || !videohdr::ReadHeader(packet, length, &header)) return false;
  // Flags are stored even for packets the latch then rejects.
  m_flags = header.flags;
  if (!m_latch.Accept(header)) return false;
  m_headerWidth = header.width;
  m_headerHeight = header.height;

  const int sizeCode = header.SizeCode();
  // The size code is the low 3 bits of the flags, and the codec id is compared against bits 3 to
  // 5.
  const bool sameSize = sizeCode == (m_previousFlags & 7) && m_headerWidth == m_previousWidth &&
                        m_headerHeight == m_previousHeight;
  // A size change or a closed renderer needs a key frame whose size passes PictureSizeOf before
  // the renderer is reopened at that size.
  if (!(sameSize && m_target->RendererOpen())) {
    if (!header.IsKey()) return false;
    int width, height;
    if (!PictureSizeOf(header, &width, &height)) return false;
    if (!m_target->ReopenRenderer(width, height)) return false;
    m_width = static_cast<uint16_t>(width);
    m_height = static_cast<uint16_t>(height);
  }

  const bool sameCodec = header.CodecId() == ((m_previousFlags >> 3) & 7);
  // sameSize counts here too, so a new size always gets a decoder and buffer for the renderer's
  // new format.
  if (!(sameCodec && sameSize && m_decoder)) {
    // Only a key frame starts a new decoder: a non-key frame reaching here
    // found the renderer open but no decoder for it.
    if (!header.IsKey() || !RebuildDecoder(header)) return false;
  }
  // m_decoder may be null after a failed re-creation further down.
  if (!m_picture || !m_decoder) return false;

  m_target->OnPacket(packet, length);
  CodecFrame frame = {};
  frame.input = const_cast<uint8_t*>(packet) + videohdr::kHeaderSize;
  // kMinPacket guarantees at least one payload byte after the header.
  frame.inputLength = static_cast<uint32_t>(length - videohdr::kHeaderSize);
  frame.output = m_picture.get();
  // The decoder may use the whole capacity, 1024 bytes above the picture size, while OnPicture
  // receives only m_pictureBytes.
  frame.outputLength = static_cast<uint32_t>(m_pictureCapacity);
  if (m_decoder->Process(&frame)) {
    m_target->OnPicture(m_picture.get(), m_pictureBytes, header.CodecId());
    return true;
  }
  // Codexa's decoder does not recover from a failed frame by itself.
  if (header.CodecId() == 1) {
    // The decoder is re-created with the stored format. A null result makes later packets wait for
    // a key frame, because the decoder check then fails.
    DestroyDecoder();
    m_decoder = m_target->CreateDecoder(1, m_format);
  }
  return false;
}

bool CPacketHandler::RebuildDecoder(const tagVideoFrameHeader& header) {
  // The comparison values change before anything can fail. After a failed rebuild, the missing
  // decoder keeps non-key packets out.
  m_previousFlags = m_flags;
  m_previousWidth = m_headerWidth;
  m_previousHeight = m_headerHeight;
  DestroyDecoder();
  m_target->GetRendererFormat(&m_format);
  const uint64_t bytes = PictureBytesOf(m_format);
  if (bytes == 0) return false;
  m_decoder = m_target->CreateDecoder(header.CodecId(), m_format);
  if (!m_decoder) return false;
  // The buffer only grows, so a smaller picture reuses the larger buffer.
  const uint64_t needed = bytes + 1024;
  if (!m_picture || m_pictureCapacity < needed) {
    m_picture.reset();
    m_pictureCapacity = 0;
    // The buffer is value-initialised, so a new buffer starts zeroed.
    m_picture.reset(new (std::nothrow) uint8_t[static_cast<size_t>(needed)]());
    if (!m_picture) {
      DestroyDecoder();
      return false;
    }
    m_pictureCapacity = static_cast<size_t>(needed);
  }
  m_pictureBytes = static_cast<size_t>(bytes);
  // The channel hears of the format only once both the decoder and the buffer are ready.
  m_target->OnFormatChanged(m_format);
  return true;
}
