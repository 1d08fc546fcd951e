// Zavem encoder adapter (codec ids 2, 3, 4) and Zaved decoder adapter. The
// first payload byte is this library's own: 1 when the picture's rows were
// top-down (YUV input), 0 when bottom-up (RGB input); the decoder flips
// when that differs from its output's orientation.
#include <cstdlib>
#include <cstring>
#include <new>

#include "CodecAdapters.h"
#include "ZavedApi.h"
#include "ZavemApi.h"
#include "common/CaughtException.h"

// Per-open encoder state; work holds converted Y, U and V planes for packed and RGB input, while
// planar input is encoded straight from the caller's frame.
struct CZavemEncoder::tagState {
  ZAVEM_CONTEXT context;
  ZAVEM_CONVERTER converter = nullptr;
  uint8_t* work = nullptr;
  uint8_t orientation = 0;
  uint32_t planar = 0;  // FOURCC of a planar input, 0 otherwise
};

// Copies the header and parameters, fills the codec context and picks either a converter into the
// work planes or direct planar use; a zero frame rate becomes 10 frames per second with a key
// interval of 10.
bool CZavemEncoder::Open(const DIBHEADER* input, const tagEncoderParams* params) {
  m_input = *input;
  m_params = *params;
  if (m_params.frameRate == 0) {
    m_params.frameRate = 10;
    m_params.keyInterval = 10;
  }
  if (input->biWidth <= 0 || input->biHeight == 0) return false;
  m_state = new (std::nothrow) tagState;
  if (!m_state) return false;
  ZAVEM_CONTEXT& c = m_state->context;
  memset(&c, 0, sizeof c);
  const int width = input->biWidth, height = std::abs(input->biHeight);
  c.width = static_cast<uint16_t>(width);
  c.height = static_cast<uint16_t>(height);
  c.variant = static_cast<uint8_t>(m_codecId == 2 ? 2 : m_codecId == 3 ? 1 : 0);
  c.one = 1;
  // Quality maps inversely onto a quantizer from 31 down to 2: quality 0 gives 31, 50 gives 31 -
  // 1450/100 = 17, and 100 gives 2.
  c.quantizer = static_cast<uint8_t>(31 - m_params.quality * 29 / 100);
  // rateControl 0 turns the codec's bit-rate control on; any other value turns it off.
  c.bitRateControl = m_params.rateControl == 0 ? 1 : 0;
  c.bitRate = m_params.bitRate;
  c.frameRate = static_cast<uint16_t>(m_params.frameRate);
  c.keyInterval = static_cast<uint16_t>(m_params.keyInterval);
  m_state->orientation = input->biCompression != kBiRgb ? 1 : 0;
  int code = 0;
  switch (input->biCompression) {
    case MakeFourcc('Y', 'U', 'Y', '2'): case MakeFourcc('Y', 'U', 'Y', 'V'): code = ZAVEM_IN_YUY2; break;
    case MakeFourcc('Y', 'V', 'Y', 'U'): code = ZAVEM_IN_YVYU; break;
    case MakeFourcc('U', 'Y', 'V', 'Y'): code = ZAVEM_IN_UYVY; break;
    // Planar formats get no converter; Process points the codec at the caller's own planes.
    case MakeFourcc('I', '4', '2', '0'): case MakeFourcc('Y', 'V', '1', '2'): case MakeFourcc('I', 'Y', 'U', 'V'):
      m_state->planar = input->biCompression;
      break;
    case kBiRgb:
      code = input->biBitCount == 32 ? ZAVEM_IN_RGB32 : input->biBitCount == 24 ? ZAVEM_IN_RGB24
           : input->biBitCount == 16 ? ZAVEM_IN_RGB16 : input->biBitCount == 15 ? ZAVEM_IN_RGB15 : 0;
      break;
    default:
      Close();
      return false;
  }
  if (code) m_state->converter = video_enc_convert_bmp(code);
  if (!m_state->planar) {
    const size_t pixels = static_cast<size_t>(width) * height;
    // Room for 4:2:0 planes plus 32 spare bytes: for 352 x 288, luma takes 101,376 bytes, U starts
    // at 101,376, V at 126,720, and the block is 152,096 bytes.
    m_state->work = new (std::nothrow) uint8_t[pixels * 3 / 2 + 32];
    if (!m_state->work) {
      Close();
      return false;
    }
    c.planeY = m_state->work;
    c.planeU = m_state->work + pixels;
    c.planeV = m_state->work + pixels * 5 / 4;
  }
  video_enc_open(&c);
  m_handle = c.codec;
  return true;
}

// Fills the planes, encodes after one reserved byte, then writes the orientation byte, the length
// and the key flag; fails when the codec errs or reports more than the buffer holds.
bool CZavemEncoder::Process(CodecFrame* frame) {
  // At least 2 bytes of room: one for the orientation byte and one for codec data.
  if (!m_state || !frame || !frame->output || frame->outputLength < 2) return false;
  ZAVEM_CONTEXT& c = m_state->context;
  const size_t pixels = static_cast<size_t>(c.width) * c.height;
  if (m_state->converter) {
    m_state->converter(frame->input, c.planeY, c.planeU, c.planeV, c.width, c.height);
  } else if (m_state->planar) {
    // A planar frame must hold the whole 4:2:0 picture, width x height x 3 / 2 bytes.
    if (frame->inputLength < pixels * 3 / 2) return false;
    c.planeY = frame->input;
    uint8_t* second = frame->input + pixels;
    uint8_t* third = frame->input + pixels * 5 / 4;
    // YV12 stores the V plane before the U plane, so the second and third planes swap roles.
    bool yv12 = m_state->planar == MakeFourcc('Y', 'V', '1', '2');
    c.planeU = yv12 ? third : second;
    c.planeV = yv12 ? second : third;
  } else {
    return false;  // an RGB bit count without a converter
  }
  c.output = frame->output + 1;
  // The codec is told the real room behind the orientation byte.
  c.outputLength = static_cast<int32_t>(frame->outputLength - 1);
  int result = video_enc_frame(&c);
  // The counter advances even when the encode fails, so key spacing counts calls; with interval 10
  // it wraps to 0 on every tenth call.
  c.frameCounter++;
  // Interval 0: only the first frame is a key frame.
  if (c.keyInterval) c.frameCounter %= c.keyInterval;
  else c.frameCounter = 1;
  if (result != 0 || c.outputLength < 0 || static_cast<uint32_t>(c.outputLength) + 1 > frame->outputLength)
    return false;
  frame->outputLength = static_cast<uint32_t>(c.outputLength) + 1;
  frame->key = c.key;
  frame->output[0] = m_state->orientation;
  return true;
}

void CZavemEncoder::Close() {
  if (!m_state) return;
  delete[] m_state->work;
  video_enc_close(&m_state->context);
  delete m_state;
  m_state = nullptr;
  m_handle = nullptr;
}

struct CZavedDecoder::tagState {
  ZAVED_CONTEXT context;
  ZAVED_CONVERTER converter = nullptr;
  bool open = false;
  uint8_t orientation = 0;  // 1 for YUV outputs (top-down), 0 for RGB
  int stride = 0;           // bytes of one output row
  int rowStep = 0;          // pitch handed to the converter
};

// Opens the codec at the output size, sets post-processing to 100 and picks a converter to the
// output format; RGB bit counts without one are decoded but never written out.
bool CZavedDecoder::Open(const VIDEOFORMAT* output) {
  m_output = *output;
  if (!m_state) m_state = new (std::nothrow) tagState;
  if (!m_state) return false;
  if (m_state->open) video_dec_close(&m_state->context);
  m_state->open = false;
  ZAVED_CONTEXT& c = m_state->context;
  memset(&c, 0, sizeof c);
  const DIBHEADER& h = m_output.header;
  if (h.biWidth <= 0 || h.biHeight == 0) return false;
  c.width = static_cast<uint16_t>(h.biWidth);
  c.height = static_cast<uint16_t>(std::abs(h.biHeight));
  if (video_dec_open(&c) != 0) return false;
  m_state->open = true;
  m_handle = c.codec;
  video_dec_set_pp(&c, 100);
  int code = -1;
  switch (h.biCompression) {
    case MakeFourcc('I', '4', '2', '0'): case MakeFourcc('I', 'Y', 'U', 'V'): code = ZAVED_OUT_I420; break;
    case MakeFourcc('Y', 'V', '1', '2'): code = ZAVED_OUT_YV12; break;
    case MakeFourcc('Y', 'U', 'Y', '2'): case MakeFourcc('Y', 'U', 'Y', 'V'): code = ZAVED_OUT_YUY2; break;
    case MakeFourcc('Y', 'V', 'Y', 'U'): code = ZAVED_OUT_YVYU; break;
    case MakeFourcc('U', 'Y', 'V', 'Y'): code = ZAVED_OUT_UYVY; break;
    case kBiBitfields: code = ZAVED_OUT_BITFIELDS16; break;
    case kBiRgb:
      code = h.biBitCount == 32 ? ZAVED_OUT_RGB32 : h.biBitCount == 24 ? ZAVED_OUT_RGB24
           : h.biBitCount == 16 ? ZAVED_OUT_RGB16 : -1;
      break;
    default: return false;
  }
  if (code >= 0) m_state->converter = video_dec_convert_yuv(code);
  // Bytes per output row: 352 pixels at 24 bits give 1,056; the converter's pitch is that for RGB
  // and the luma width, 352, for YUV outputs.
  m_state->stride = h.biWidth * h.biBitCount / 8;
  bool rgb = h.biCompression == kBiRgb || h.biCompression == kBiBitfields;
  m_state->rowStep = rgb ? m_state->stride : h.biWidth;
  m_state->orientation = rgb ? 0 : 1;
  return true;
}

// Strips the orientation byte, decodes the rest and converts the planes into frame->output, upside
// down when the payload's orientation differs from the output's.
bool CZavedDecoder::Process(CodecFrame* frame) {
  if (!m_state || !m_state->open || !frame || !frame->input || frame->inputLength < 2) return false;
  const uint32_t bytes = OutputBytes();
  if (m_state->converter && frame->outputLength < bytes) return false;  // no room for a picture
  ZAVED_CONTEXT& c = m_state->context;
  // For example, a payload tagged 1 (YUV source) decoded to RGB output (0) is flipped.
  const bool flip = (frame->input[0] ^ m_state->orientation) != 0;
  c.input = frame->input + 1;
  c.inputLength = static_cast<int32_t>(frame->inputLength - 1);
  int result;
  try {
    result = video_dec_frame(&c);
  } catch (...) {
    static CCaughtException caught("Zaved decoder: decoding a frame");
    caught.Note();
    return false;
  }
  c.frameCounter++;
  // A failed decode is not a picture.
  if (result != 0) return false;
  if (m_state->converter) {
    // Flipping starts at the last row, bytes - stride into the buffer, and walks backwards with a
    // negative pitch.
    uint8_t* destination = flip ? frame->output + bytes - m_state->stride : frame->output;
    int pitch = flip ? -m_state->rowStep : m_state->rowStep;
    m_state->converter(c.planeY, c.width, c.planeU, c.planeV, c.width / 2, destination, c.width, c.height, pitch);
  }
  return true;
}

void CZavedDecoder::Close() {
  if (!m_state) return;
  if (m_state->open) video_dec_close(&m_state->context);
  delete m_state;
  m_state = nullptr;
  m_handle = nullptr;
}
