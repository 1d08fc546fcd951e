/*
 * Plays one WAV file against an injected millisecond clock and hands out its sound as PCM in the
 * caller's output format. The position comes from the clock alone: m_baseFrame plus the frames
 * elapsed since m_playStartMs. ReadAudio separately reads the file from m_readFrame in chunks,
 * converts them through m_converter into m_ready and hands samples out from m_readyPos. MoveTo
 * resets the position, the read point and the buffered samples together. Every public member takes
 * m_lock; private helpers expect it held, and public members never call one another under the
 * lock, since std::mutex is not recursive.
 */
#include "CWavPlayer.h"

#include <algorithm>
#include <cmath>

namespace vidro {
namespace {

// Frames of the file read and converted at a time.
const uint64_t kChunkFrames = 4096;

}  // namespace

CWavPlayer::CWavPlayer(Clock clock) : m_clock(std::move(clock)) {}

EWavResult CWavPlayer::Open(std::unique_ptr<IByteSource> source) {
  if (!source) return WAV_READ_ERROR;
  tagWavLayout layout;
  EWavResult result = ReadWavLayout(*source, &layout);
  if (result != WAV_OK) return result;
  CPcmConverter probe;
  // Checks that the new file can be converted to the current output before anything is replaced,
  // so a failure leaves the old file open. OutputFormat takes the lock itself, so it is called
  // before the guard below.
  if (!probe.Reset(layout, OutputFormat())) return WAV_UNSUPPORTED;
  std::lock_guard<std::mutex> guard(m_lock);
  m_source = std::move(source);
  m_layout = layout;
  m_state = STOPPED;
  MoveTo(0);
  return WAV_OK;
}

void CWavPlayer::Close() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_source.reset();
  // m_output is kept, so the format set before stays for the next Open.
  m_layout = tagWavLayout();
  m_state = CLOSED;
  m_ready.clear();
  m_readyPos = 0;
  m_baseFrame = m_readFrame = 0;
}

CWavPlayer::EState CWavPlayer::State() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_state;
}

bool CWavPlayer::SetOutputFormat(const tagPcmFormat& format) {
  if (!IsPlayableOutput(format)) return false;
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_state != CLOSED) {
    // If the new format cannot be made, the converter is rebuilt for the old one so playback goes
    // on unchanged.
    if (!m_converter.Reset(m_layout, format)) {
      m_converter.Reset(m_layout, m_output);
      return false;
    }
    m_output = format;
    // Keeps the position but drops samples already converted to the old format.
    MoveTo(ClockFrame());
    return true;
  }
  m_output = format;
  return true;
}

tagPcmFormat CWavPlayer::OutputFormat() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_output;
}

uint64_t CWavPlayer::ClockFrame() const {
  uint64_t frame = m_baseFrame;
  if (m_state == PLAYING) {
    int64_t elapsed = m_clock() - m_playStartMs;
    // At 44100 Hz, 1500 ms elapsed adds 1500 * 44100 / 1000 = 66150 frames. The result is capped
    // at the file's end, so a playing file stops moving there.
    if (elapsed > 0) frame += uint64_t(elapsed) * uint64_t(m_layout.rate) / 1000;
  }
  return std::min(frame, m_layout.frames);
}

void CWavPlayer::MoveTo(uint64_t frame) {
  frame = std::min(frame, m_layout.frames);
  m_baseFrame = m_readFrame = frame;
  m_playStartMs = m_clock();
  m_ready.clear();
  m_readyPos = 0;
  // Resetting the converter also drops samples a resampler still held for the old read point.
  m_converter.Reset(m_layout, m_output);
}

bool CWavPlayer::Start() {
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_state == CLOSED) return false;
  // A paused or playing file is left as it is.
  if (m_state == STOPPED) {
    MoveTo(0);
    m_state = PAUSED;
  }
  return true;
}

bool CWavPlayer::Play() {
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_state == CLOSED) return false;
  if (m_state == PLAYING) return true;
  // At the end (or stopped) the song plays again from its beginning.
  if (m_state == STOPPED || m_baseFrame >= m_layout.frames) MoveTo(0);
  // After a pause m_baseFrame already holds the paused position, so only the start time moves.
  m_playStartMs = m_clock();
  m_state = PLAYING;
  return true;
}

bool CWavPlayer::Pause() {
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_state == PAUSED) return true;
  if (m_state != PLAYING) return false;
  // Folds the time played into m_baseFrame, which freezes the position.
  m_baseFrame = ClockFrame();
  m_state = PAUSED;
  return true;
}

bool CWavPlayer::Stop() {
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_state == CLOSED) return false;
  m_state = STOPPED;
  MoveTo(0);
  return true;
}

bool CWavPlayer::Seek(double seconds) {
  if (!std::isfinite(seconds)) return false;
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_state == CLOSED) return false;
  // Negative seconds become 0 and times past the end become the end: at 8000 Hz, 2.5 s gives frame
  // 20000.
  double frame = std::max(0.0, seconds) * m_layout.rate;
  MoveTo(frame >= double(m_layout.frames) ? m_layout.frames : uint64_t(frame));
  return true;
}

// Position and Seek each take the lock, so the step is not atomic with other calls.
bool CWavPlayer::SeekBy(double seconds) { return Seek(Position() + seconds); }

double CWavPlayer::Position() const {
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_state == CLOSED || m_layout.rate <= 0) return 0.0;
  return double(ClockFrame()) / m_layout.rate;
}

double CWavPlayer::Duration() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_state == CLOSED ? 0.0 : m_layout.Seconds();
}

void CWavPlayer::Refill(size_t samples) {
  // Drops the consumed front once more than half of m_ready is used, e.g. at m_readyPos 3000 of
  // 5000 samples.
  if (m_readyPos > 0 && m_readyPos * 2 > m_ready.size()) {
    m_ready.erase(m_ready.begin(), m_ready.begin() + long(m_readyPos));
    m_readyPos = 0;
  }
  while (m_ready.size() - m_readyPos < samples && m_readFrame < m_layout.frames) {
    const uint64_t frames = std::min(kChunkFrames, m_layout.frames - m_readFrame);
    m_chunk.resize(size_t(frames) * size_t(m_layout.frameBytes));
    const uint64_t offset = m_layout.dataOffset + m_readFrame * uint64_t(m_layout.frameBytes);
    if (!m_source->ReadAt(offset, m_chunk.data(), m_chunk.size())) {
      // The file went away or shrank: what was read is all there is.
      m_layout.frames = m_readFrame;
      break;
    }
    m_converter.Convert(m_chunk.data(), size_t(frames), &m_ready);
    m_readFrame += frames;
  }
}

int CWavPlayer::ReadAudio(uint8_t* out, int bytes) {
  if (!out || bytes <= 0) return 0;
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_state != PLAYING || !m_source) return 0;
  const int channels = m_output.channels;
  // With 16-bit stereo output (4 bytes a frame), 1922 bytes gives 480 frames, that is 960 samples;
  // the 2 extra bytes are left unused.
  const size_t wanted = size_t(bytes / m_output.FrameBytes()) * size_t(channels);
  if (wanted == 0) return 0;
  // A reader that fell more than a second behind the clock skips ahead.
  const uint64_t clock = ClockFrame();
  if (m_readFrame + uint64_t(m_layout.rate) < clock) {
    const int64_t start = m_playStartMs;
    const uint64_t base = m_baseFrame;
    // Only the read point and buffers move; the start time and base are put back so the position
    // the clock gives stays the same.
    MoveTo(clock);
    m_playStartMs = start;
    m_baseFrame = base;
  }
  Refill(wanted);
  const size_t count = std::min(wanted, m_ready.size() - m_readyPos);
  const int volume = m_muted ? 0 : m_volume;
  for (size_t i = 0; i < count; ++i) {
    // Volume scales linearly: 128 of 256 halves each sample; mute gives silence without changing
    // m_volume.
    const int v = int(m_ready[m_readyPos + i]) * volume / kFullVolume;
    if (m_output.bits == 8) {
      // Shifting by 8 keeps the top byte and adding 128 makes it unsigned 8-bit; 16-bit samples go
      // out low byte first.
      out[i] = uint8_t((v >> 8) + 128);
    } else {
      out[2 * i] = uint8_t(v & 0xFF);
      out[2 * i + 1] = uint8_t((v >> 8) & 0xFF);
    }
  }
  m_readyPos += count;
  return int(count) * m_output.bits / 8;
}

void CWavPlayer::SetVolume(int volume) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_volume = std::max(0, std::min(kFullVolume, volume));
}

int CWavPlayer::Volume() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_volume;
}

void CWavPlayer::SetMute(bool mute) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_muted = mute;
}

bool CWavPlayer::CanPlay() const {
  EState state = State();
  return state == STOPPED || state == PAUSED;
}

}  // namespace vidro
