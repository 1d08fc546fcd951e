/*
 * Wraps libavcodec's MPEG-4 encoder and decoder for I420 pictures. CMpeg4Encoder takes one picture
 * per Encode, asks for a key frame by count, restart or request, and writes the packet behind a
 * 4-byte prefix of tag, key flag and a 16-bit sequence number that advances for every encoded
 * frame, delivered or not. CMpeg4Decoder checks that prefix, refuses a delta frame whose number
 * does not follow the last decoded one, and copies each picture into one buffer of three tightly
 * packed planes. Both need Open before use; Open closes any earlier state first, so reopening is
 * allowed.
 */
#include "Mpeg4Engine.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

namespace codecengine {

namespace {
// Extra bytes behind the decoder's planes.
const size_t kPlaneSlack = 64;
// First byte of every prefixed frame; Decode rejects any other.
const uint8_t kTag = 0xA5;

// Sets libav's log level for the whole process, not per codec.
void Quiet() { av_log_set_level(AV_LOG_QUIET); }
}  // namespace

CMpeg4Encoder::~CMpeg4Encoder() { Close(); }

// The libav free functions accept null and reset the pointers, so Close may run repeatedly and
// after a partial Open.
void CMpeg4Encoder::Close() {
  avcodec_free_context(&m_context);
  av_frame_free(&m_frame);
  av_packet_free(&m_packet);
}

bool CMpeg4Encoder::Open(const tagEncoderConfig& c) {
  Close();
  Quiet();
  // Odd sizes are refused because the chroma planes are exactly half the luma size.
  if (c.width <= 0 || c.height <= 0 || (c.width & 1) || (c.height & 1)) return false;
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  if (!codec) return false;
  m_context = avcodec_alloc_context3(codec);
  m_frame = av_frame_alloc();
  m_packet = av_packet_alloc();
  if (!m_context || !m_frame || !m_packet) {
    Close();
    return false;
  }
  const int fps = c.frameRate > 0 ? c.frameRate : 15;
  m_context->width = c.width;
  m_context->height = c.height;
  m_context->pix_fmt = AV_PIX_FMT_YUV420P;
  m_context->time_base = AVRational{1, fps};
  m_context->framerate = AVRational{fps, 1};
  // Left to itself the codec would insert key frames; this GOP leaves the choice to Encode.
  m_context->gop_size = 0x7FFFFFFF;  // key frames are chosen here, by count
  m_context->max_b_frames = 0;
  m_context->thread_count = 1;
  if (c.quantizer > 0) {
    m_context->flags |= AV_CODEC_FLAG_QSCALE;
    // The quantizer is clamped to 31 and scaled to libav's lambda units; 40 becomes 31.
    m_context->global_quality = FF_QP2LAMBDA * (c.quantizer > 31 ? 31 : c.quantizer);
  } else {
    // Without a bit rate 128000 is used; the rate-control buffer holds one second and the peak is
    // twice the rate.
    m_context->bit_rate = c.bitRate > 0 ? c.bitRate : 128000;
    m_context->rc_buffer_size = static_cast<int>(m_context->bit_rate);
    m_context->rc_max_rate = m_context->bit_rate * 2;
  }
  if (avcodec_open2(m_context, codec, nullptr) < 0) {
    Close();
    return false;
  }
  m_frame->format = AV_PIX_FMT_YUV420P;
  m_frame->width = c.width;
  m_frame->height = c.height;
  m_keyInterval = c.keyInterval;
  m_count = 0;
  return true;
}

int CMpeg4Encoder::Encode(const uint8_t* const planes[3], const int strides[3], bool forceKey, uint8_t* out,
                          size_t capacity, bool* key) {
  if (!m_context || !planes[0] || !planes[1] || !planes[2] || !out) return kEncodeFailed;
  // With key interval 15 the key frames fall at counts 0, 15, 30 and so on; m_restart adds one
  // after a dropped frame.
  bool wantKey = forceKey || m_restart || m_count == 0 || (m_keyInterval > 0 && m_count % m_keyInterval == 0);
  for (int i = 0; i < 3; ++i) {
    m_frame->data[i] = const_cast<uint8_t*>(planes[i]);
    m_frame->linesize[i] = strides[i];
  }
  // Time stamps count frames in the 1/fps time base.
  m_frame->pts = m_count;
  m_frame->pict_type = wantKey ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
  m_frame->key_frame = wantKey ? 1 : 0;
  if (avcodec_send_frame(m_context, m_frame) < 0) return kEncodeFailed;
  // With no B-frames and one thread a packet is expected at once; any error, including a request
  // for more input, fails the call without advancing the count.
  int got = avcodec_receive_packet(m_context, m_packet);
  if (got < 0) return kEncodeFailed;
  ++m_count;
  const bool isKey = (m_packet->flags & AV_PKT_FLAG_KEY) != 0;
  const size_t total = kPrefixBytes + static_cast<size_t>(m_packet->size);
  int result;
  m_restart = false;
  if (total > capacity) {
    // The receiver never sees this frame: the next one must not depend on it.
    result = kOutputTooSmall;
    m_restart = true;
  } else {
    out[0] = kTag;
    out[1] = isKey ? 1 : 0;
    // The sequence is stored low byte first: 0x1234 gives 0x34, then 0x12; it wraps from 65535 to
    // 0.
    out[2] = static_cast<uint8_t>(m_sequence);
    out[3] = static_cast<uint8_t>(m_sequence >> 8);
    memcpy(out + kPrefixBytes, m_packet->data, m_packet->size);
    result = static_cast<int>(total);
  }
  // Counted even for a frame that did not fit, so the decoder sees the gap and waits for the key
  // frame that m_restart forces.
  ++m_sequence;
  av_packet_unref(m_packet);
  if (key) *key = isKey;
  return result;
}

CMpeg4Decoder::~CMpeg4Decoder() { Close(); }

void CMpeg4Decoder::Close() {
  avcodec_free_context(&m_context);
  av_frame_free(&m_frame);
  av_packet_free(&m_packet);
  delete[] m_buffer;
  m_buffer = nullptr;
  m_synced = false;
}

bool CMpeg4Decoder::Open(int width, int height) {
  Close();
  Quiet();
  if (width <= 0 || height <= 0 || width > 4096 || height > 4096) return false;
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MPEG4);
  if (!codec) return false;
  m_context = avcodec_alloc_context3(codec);
  m_frame = av_frame_alloc();
  m_packet = av_packet_alloc();
  m_width = width;
  m_height = height;
  // Example 320 x 240: luma 76800 bytes, each chroma plane 19200.
  const size_t luma = static_cast<size_t>(width) * height, chroma = static_cast<size_t>(width / 2) * (height / 2);
  // Room behind the planes: libswscale reads the chroma of an odd side
  // rounded up (one more column and row) and in whole groups of pixels.
  m_buffer = new uint8_t[luma + 2 * chroma + kPlaneSlack + width]();
  if (!m_context || !m_frame || !m_packet) {
    Close();
    return false;
  }
  m_context->thread_count = 1;
  m_context->width = width;
  m_context->height = height;
  // Damage in the bitstream is an error, not a concealed picture.
  m_context->err_recognition = AV_EF_EXPLODE | AV_EF_BITSTREAM;
  if (avcodec_open2(m_context, codec, nullptr) < 0) {
    Close();
    return false;
  }
  m_planes[0] = m_buffer;
  m_planes[1] = m_buffer + luma;
  m_planes[2] = m_buffer + luma + chroma;
  // Before the first decode the planes show black (Y 16, U and V 128).
  memset(m_buffer, 16, luma);
  memset(m_buffer + luma, 128, 2 * chroma);
  return true;
}

bool CMpeg4Decoder::Decode(const uint8_t* data, size_t length) {
  // A frame must carry more than the prefix and at most 16 MiB.
  if (!m_context || !data || length <= kPrefixBytes || data[0] != kTag || length > (1u << 24)) return false;
  const bool key = data[1] == 1;
  const uint16_t sequence = static_cast<uint16_t>(data[2] | (data[3] << 8));
  // A frame that does not follow the last one lost its reference.
  if (!key && (!m_synced || sequence != m_expected)) {
    m_synced = false;
    return false;
  }
  m_packet->data = const_cast<uint8_t*>(data + kPrefixBytes);
  m_packet->size = static_cast<int>(length - kPrefixBytes);
  bool ok = avcodec_send_packet(m_context, m_packet) >= 0 && avcodec_receive_frame(m_context, m_frame) >= 0;
  m_packet->data = nullptr;
  m_packet->size = 0;
  // A picture of another size or format is rejected rather than copied into planes sized for the
  // opened one.
  if (ok && (m_frame->width != m_width || m_frame->height != m_height || m_frame->format != AV_PIX_FMT_YUV420P))
    ok = false;
  if (ok) {
    for (int i = 0; i < 3; ++i) {
      int w = i ? m_width / 2 : m_width, h = i ? m_height / 2 : m_height;
      // Copied row by row because libav's linesize can exceed the width.
      for (int y = 0; y < h; ++y)
        memcpy(m_planes[i] + static_cast<size_t>(y) * w, m_frame->data[i] + static_cast<ptrdiff_t>(y) * m_frame->linesize[i], w);
    }
  }
  av_frame_unref(m_frame);
  if (!ok) avcodec_flush_buffers(m_context);  // start clean at the next key frame
  m_synced = ok;
  // Wraps from 65535 to 0 like the encoder's counter; also set on failure, where m_synced is
  // already false.
  m_expected = static_cast<uint16_t>(sequence + 1);
  return ok;
}

}  // namespace codecengine
