// Drexo adapters (codec id 0): the codec's encore and decore entries.
#include <cstring>

#include "CodecAdapters.h"
#include "DrexoLibrary.h"
#include "common/CaughtException.h"

bool CDrexoEncoder::Open(const DIBHEADER* input, const tagEncoderParams* params) {
  // DrexoEncore loads the library on demand, so Open fails when the library cannot be loaded.
  DREXO_ENCORE encore = DrexoEncore();
  if (!encore) return false;
  m_input = *input;
  m_params = *params;
  DREXO_ENC_INIT init;
  memcpy(&init, m_init, sizeof init);
  // Rate control 0 selects mode 1 and rate control 1 selects mode 0. Any other value keeps the
  // stored mode, which the check below forces to 0 unless it is already 0 or 1.
  if (params->rateControl == 0) init.mode = 1;
  else if (params->rateControl == 1) init.mode = 0;
  init.bitRate = params->bitRate;
  // Quality maps linearly onto the quantizer: 0 gives 32, which is clamped to 31; 50 gives 16.5;
  // 100 gives 1.0.
  init.quantizer = 32.0f - params->quality * 0.31f;
  init.zero12 = 0;
  init.frameRate = params->frameRate;
  init.one20 = 1;
  init.keyInterval = params->keyInterval;
  init.zero32 = 0;
  init.effort = 5;
  // The codec's own checks.
  if (init.mode != 0 && init.mode != 1) init.mode = 0;
  if (init.quantizer < 1.0f) init.quantizer = 1.0f;
  if (init.quantizer > 31.0f) init.quantizer = 31.0f;
  if (init.bitRate < 1) init.bitRate = 128000;
  if (init.effort < 1) init.effort = 1;
  if (init.effort > 5) init.effort = 5;
  // The checked record is stored so that the next Open starts from it.
  memcpy(m_init, &init, sizeof init);
  // The codec returns 0 on success. m_init stays alive inside the object for as long as the
  // instance exists.
  return encore(&m_handle, DREXO_ENC_CREATE, &m_input, m_init) == 0;
}

bool CDrexoEncoder::Process(CodecFrame* frame) {
  DREXO_ENCORE encore = DrexoEncore();
  if (!m_handle || !encore || !frame) return false;
  const uint32_t room = frame->outputLength;
  DREXO_ENC_FRAME_RECORD record = {frame->input, frame->output, static_cast<int32_t>(room), 0};
  DREXO_ENC_RESULT result = {};
  if (encore(m_handle, DREXO_ENC_FRAME, &record, &result) != 0) return false;
  // The codec was told the room; a longer result would have overrun it.
  if (record.length < 0 || static_cast<uint32_t>(record.length) > room) return false;
  frame->outputLength = static_cast<uint32_t>(record.length);
  // A frame type of 'I' marks a key frame.
  frame->key = result.type == 'I' ? 1 : 0;
  return true;
}

void CDrexoEncoder::Close() {
  // The entry is fetched only when there is a handle. If the library cannot be loaded, the handle
  // is dropped without a release call.
  DREXO_ENCORE encore = m_handle ? DrexoEncore() : nullptr;
  if (m_handle && encore) encore(m_handle, DREXO_ENC_RELEASE, nullptr, nullptr);
  m_handle = nullptr;
}

bool CDrexoDecoder::Open(const VIDEOFORMAT* output) {
  DREXO_DECORE decore = DrexoDecore();
  if (!decore) return false;
  uint8_t zeros[16] = {0};
  // The instance is created before the output checks. When a check fails, Open returns false with
  // m_handle set, and the factory's delete runs Close, which releases it.
  if (decore(&m_handle, DREXO_DEC_CREATE, zeros, nullptr) != 0) return false;
  m_output = *output;
  if (m_output.header.biWidth == 0 || m_output.header.biHeight == 0) return false;
  // 16-bit output gets RGB565 masks: red 0xF800, green 0x07E0, blue 0x001F.
  if (m_output.header.biBitCount == 16) {
    m_output.masks[0] = 0xF800;
    m_output.masks[1] = 0x07E0;
    m_output.masks[2] = 0x001F;
  }
  if (decore(m_handle, DREXO_DEC_SETOUTPUT, &m_output, nullptr) != 0) return false;
  // Each of options 0 to 3 is first queried with the high bit set. When the query succeeds, the
  // option is sent again without that bit, passing the same value variable.
  for (uint32_t k = 0; k < 4; ++k) {
    uint32_t query = k | 0x80000000u, option = k, value = 0;
    if (decore(m_handle, DREXO_DEC_OPTION, &query, &value) == 0) decore(m_handle, DREXO_DEC_OPTION, &option, &value);
  }
  return true;
}

bool CDrexoDecoder::Process(CodecFrame* frame) {
  DREXO_DECORE decore = DrexoDecore();
  if (!m_handle || !decore || !frame) return false;
  // The codec writes a whole picture: the room must hold one.
  if (frame->outputLength < OutputBytes()) return false;
  DREXO_DEC_FRAME_RECORD record = {frame->output, frame->input, static_cast<int32_t>(frame->inputLength), 1, 0};
  try {
    if (decore(m_handle, DREXO_DEC_FRAME, &record, nullptr) != 0) return false;
  } catch (...) {
    static CCaughtException caught("Drexo decoder: decoding a frame");
    caught.Note();
    return false;
  }
  // A successful decode always reports a whole picture, whatever the input length was.
  frame->outputLength = OutputBytes();
  return true;
}

void CDrexoDecoder::Close() {
  DREXO_DECORE decore = m_handle ? DrexoDecore() : nullptr;
  if (m_handle && decore) decore(m_handle, DREXO_DEC_RELEASE, nullptr, nullptr);
  m_handle = nullptr;
}
