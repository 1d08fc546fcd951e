// One player of the media player library: a WAV file opened through a byte
// source, played, paused, sought and stopped on a clock of its own, and its
// sound handed out as PCM in the format the caller set (the call's audio
// pulls it every 20 ms and mixes it into what it sends). The position
// follows the clock; the PCM handed out follows a read point that keeps up
// with the clock (it is moved forward when it lags by more than a second,
// so a caller that stops pulling for a while hears the song where it is).
// All members may be called from any thread. Portable.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "PcmConverter.h"
#include "WavLayout.h"

namespace vidro {

class CWavPlayer {
 public:
  // Milliseconds of a steady clock.
  typedef std::function<int64_t()> Clock;
  enum EState { CLOSED, STOPPED, PAUSED, PLAYING };
  // Volumes run from 0 (silent) to kFullVolume (the file as it is).
  static constexpr int kFullVolume = 256;
  // What SeekForward and SeekReverse move by, in seconds.
  static constexpr double kSeekStep = 5.0;

  explicit CWavPlayer(Clock clock);

  // Replaces the open file (which stays open when this one cannot be played).
  EWavResult Open(std::unique_ptr<IByteSource> source);
  void Close();
  EState State() const;
  bool IsOpen() const { return State() != CLOSED; }

  // The PCM ReadAudio hands out; false (format kept) for one it cannot make.
  bool SetOutputFormat(const tagPcmFormat& format);
  tagPcmFormat OutputFormat() const;

  // Start cues a stopped file at its beginning without playing it.
  bool Start();
  bool Play();
  bool Pause();
  bool Stop();
  // To a position in seconds (limited to the file), playing or not.
  bool Seek(double seconds);
  bool SeekBy(double seconds);
  double Position() const;
  double Duration() const;

  // Up to bytes of PCM (whole frames) of what is playing; 0 when nothing plays.
  int ReadAudio(uint8_t* out, int bytes);

  void SetVolume(int volume);
  int Volume() const;
  void SetMute(bool mute);

  bool CanPlay() const;
  bool CanStop() const { return IsOpen(); }
  bool CanPause() const { return State() == PLAYING; }
  bool CanSeek() const { return IsOpen(); }

 private:
  uint64_t ClockFrame() const;  // with m_lock held
  void MoveTo(uint64_t frame);  // with m_lock held
  void Refill(size_t samples);  // with m_lock held

  Clock m_clock;
  mutable std::mutex m_lock;
  std::unique_ptr<IByteSource> m_source;
  tagWavLayout m_layout;
  tagPcmFormat m_output;
  CPcmConverter m_converter;
  EState m_state = CLOSED;
  uint64_t m_baseFrame = 0;  // the position when play last began, or where it rests
  int64_t m_playStartMs = 0;
  uint64_t m_readFrame = 0;  // the next frame of the file to convert
  std::vector<int16_t> m_ready;  // converted, not handed out yet, from m_readyPos
  size_t m_readyPos = 0;
  std::vector<uint8_t> m_chunk;
  int m_volume = kFullVolume;
  bool m_muted = false;
};

}  // namespace vidro
