// Codexa adapters (codec id 1): the codec's ordinal exports 1-6.
#include <cstring>

#include "CodecAdapters.h"
#include "CodexaApi.h"
#include "common/CaughtException.h"

namespace {

// Gives the codec's input code for a header, or 0 when the format is not accepted. For
// uncompressed RGB the code depends on the bit count, so 8-bit RGB gives 0.
int InputCode(const DIBHEADER& h) {
  switch (h.biCompression) {
    case kBiRgb:
      return h.biBitCount == 16 ? CODEXA_RGB16 : h.biBitCount == 24 ? CODEXA_RGB24 : h.biBitCount == 32 ? CODEXA_RGB32 : 0;
    case MakeFourcc('I', 'Y', 'U', 'V'): return CODEXA_IYUV;
    case MakeFourcc('I', '4', '2', '0'): return CODEXA_I420;
    case MakeFourcc('Y', 'V', '1', '2'): return CODEXA_YV12;
    case MakeFourcc('Y', 'U', 'Y', '2'): return CODEXA_YUY2;
    case MakeFourcc('Y', 'U', 'Y', 'V'): return CODEXA_YUYV;
    case MakeFourcc('U', 'Y', 'V', 'Y'): return CODEXA_UYVY;
    case MakeFourcc('Y', 'V', 'Y', 'U'): return CODEXA_YVYU;
    default: return 0;
  }
}

// A bitfields header maps to the codec's 16-bit bitfields code whatever its masks are. UYVY is
// refused, and every other format uses the input table.
int OutputCode(const DIBHEADER& h) {
  if (h.biCompression == kBiBitfields) return CODEXA_BITFIELDS16;
  if (h.biCompression == MakeFourcc('U', 'Y', 'V', 'Y')) return 0;  // not an output of the codec
  return InputCode(h);
}

}  // namespace

bool CCodexaEncoder::Open(const DIBHEADER* input, const tagEncoderParams* params) {
  m_input = *input;
  m_params = *params;
  CODEXA_ENC_PARAM p;
  memset(&p, 0, sizeof p);
  // Rate control 0 selects codec mode 2 and rate control 1 selects mode 0. Any other value fails
  // Open after m_input and m_params have been copied.
  if (params->rateControl == 0) p.mode = 2;
  else if (params->rateControl == 1) p.mode = 0;
  else return false;
  p.inputFormat = InputCode(*input);
  if (!p.inputFormat) return false;
  const int fps = params->frameRate > 0 ? params->frameRate : 15;
  p.width = input->biWidth;
  p.height = input->biHeight;
  p.frameRate = fps;
  p.bitRate = params->bitRate;
  // The key interval is converted with the defaulted rate: 30 at 15 fps gives 30*1000/15 = 2000.
  p.keyIntervalMs = params->keyInterval * 1000 / fps;
  p.blockSize = params->blockSize;
  p.quality = params->quality;
  m_handle = CodexaEncOpen(&p);
  return m_handle != nullptr;
}

bool CCodexaEncoder::Process(CodecFrame* frame) {
  if (!m_handle || !frame) return false;
  // The codec is told the real room at the output.
  const uint32_t room = frame->outputLength;
  uint32_t length = room;
  int result = CodexaEncFrame(m_handle, frame->input, frame->inputLength, frame->output, &length, 0);
  // A result of 0 means failure. A length beyond the room is also refused, and outputLength is
  // left unchanged.
  if (result == 0 || length > room) return false;
  frame->outputLength = length;
  // A result of 1 marks a key frame; any other nonzero result marks a delta frame.
  frame->key = result == 1 ? 1 : 0;
  return true;
}

void CCodexaEncoder::Close() {
  if (m_handle) CodexaEncClose(m_handle);
  m_handle = nullptr;
}

bool CCodexaDecoder::Open(const VIDEOFORMAT* output) {
  m_output = *output;
  // A zero width or height fails before the codec is opened.
  if (m_output.header.biWidth == 0 || m_output.header.biHeight == 0) return false;
  // The decoder always opens at 15.0 frames per second, and its output code comes from the header.
  CODEXA_DEC_PARAM p = {m_output.header.biWidth, m_output.header.biHeight, 15.0, OutputCode(m_output.header), 0};
  if (!p.outputFormat) return false;
  m_handle = CodexaDecOpen(&p);
  return m_handle != nullptr;
}

bool CCodexaDecoder::Process(CodecFrame* frame) {
  if (!m_handle || !frame) return false;
  const uint32_t room = frame->outputLength;
  // The room must hold a whole picture of OutputBytes() before the codec is called.
  if (room < OutputBytes()) return false;
  uint32_t length = OutputBytes();
  // An exception from the codec is noted through one static reporter and treated as a failed
  // frame.
  try {
    if (CodexaDecFrame(m_handle, frame->input, frame->inputLength, frame->output, &length) == 0) return false;
  } catch (...) {
    static CCaughtException caught("Codexa decoder: decoding a frame");
    caught.Note();
    return false;
  }
  if (length > room) return false;
  frame->outputLength = length;
  return true;
}

void CCodexaDecoder::Close() {
  if (m_handle) CodexaDecClose(m_handle);
  m_handle = nullptr;
}
