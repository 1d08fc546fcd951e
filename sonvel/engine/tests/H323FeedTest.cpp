#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <vector>

#include "CallbackRecorder.h"
#include "SonvelAudio.h"

namespace {
const double kPi = 3.14159265358979323846;

void Give(std::vector<uint8_t>& bytes, size_t from, size_t count) {
  WAVEHDR header = {};
  header.lpData = reinterpret_cast<LPSTR>(bytes.data() + from);
  header.dwBufferLength = static_cast<DWORD>(count);
  TZAUDIO_GiveH323Audio(&header);
}

// Share of the power of x that lies in the tone at freq (16 kHz).
double ToneShare(const std::vector<int16_t>& x, size_t from, double freq) {
  std::complex<double> acc = 0.0;
  double power = 0.0;
  const size_t n = x.size() - from;
  for (size_t i = 0; i < n; ++i) {
    acc += static_cast<double>(x[from + i]) * std::polar(1.0, -2.0 * kPi * freq * i / 16000.0);
    power += static_cast<double>(x[from + i]) * x[from + i];
  }
  // A tone's mean power is 2 |X|^2 / n^2; the signal's is power / n.
  return power > 0.0 ? 2.0 * std::norm(acc) / (static_cast<double>(n) * power) : 0.0;
}
}  // namespace

// Narrow-band audio from the caller takes the microphone's place in the wave
// engine. One test, because the pending audio is the library's and outlives
// engines: nothing is kept before capture starts; an input larger than the
// pending buffer comes out whole; the caller's header is left as it was;
// exactly 320 pending bytes wait; odd-sized pieces keep the byte order.
TEST(H323Feed, TakesOversizedAndOddSizedInput) {
  ASSERT_EQ(1, TZAUDIO_Init(0, 16000));
  std::vector<uint8_t> bytes(40000, 0);
  Give(bytes, 0, 1000);  // no capture yet: dropped

  int replaced = 0;
  TZAUDIO_SetNoCapture(&replaced);
  CallbackRecorder r;
  ReleaseEngineOnExit release;
  ASSERT_EQ(1, TZAUDIO_StartCapture(-1, &r, &CallbackRecorder::OnCapture, TZAUDIO_CAPTURE_ACCESS));
  // A bounded observation, not a wait for a step: the card fills and returns
  // its five 20-ms buffers well within it, and none may reach the callback.
  // No later step waits on it; a slow machine only lets it see fewer.
  Sleep(300);
  EXPECT_EQ(0, r.CaptureCalls()) << "the card's own buffers must be ignored";

  // 25000 bytes: 78 chunks of 320 pass, 40 bytes wait. Nothing is played,
  // so each frame reaches the capture callback at once: 78 calls.
  WAVEHDR header = {};
  header.lpData = reinterpret_cast<LPSTR>(bytes.data());
  header.dwBufferLength = 25000;
  header.dwBytesRecorded = 17;
  header.dwUser = 0x1234;
  header.dwFlags = WHDR_DONE;
  const WAVEHDR before = header;
  TZAUDIO_GiveH323Audio(&header);
  EXPECT_EQ(0, std::memcmp(&before, &header, sizeof(header)));
  EXPECT_EQ(78, r.CaptureCalls());
  for (int size : r.CaptureSizes()) ASSERT_EQ(640, size);

  Give(bytes, 0, 280);  // 320 pending: they wait
  EXPECT_EQ(78, r.CaptureCalls());
  Give(bytes, 0, 2);  // 322 pending: one chunk passes, 2 bytes wait
  EXPECT_EQ(79, r.CaptureCalls());

  // An 8-kHz tone of 500 Hz in odd pieces; 2 bytes of silence are still
  // pending, which keeps the samples aligned.
  std::vector<uint8_t> tone(2 * 16000);  // two seconds
  for (size_t i = 0; i < tone.size() / 2; ++i) {
    const int16_t s = static_cast<int16_t>(std::lround(8000.0 * std::sin(2.0 * kPi * 500.0 * i / 8000.0)));
    std::memcpy(&tone[2 * i], &s, 2);
  }
  const size_t pieces[] = {1, 3, 7, 333, 1, 999, 2047, 5};
  size_t at = 0;
  for (int round = 0; at < tone.size(); ++round) {
    const size_t n = std::min(pieces[round % 8], tone.size() - at);
    Give(tone, at, n);
    at += n;
  }
  const std::vector<int16_t> captured = r.Captured();
  ASSERT_GT(captured.size(), 79u * 320 + 16000);
  // The last second, after the filters have settled: a clean 500-Hz tone.
  const double share = ToneShare(captured, captured.size() - 16000, 500.0);
  std::printf("H.323 feed: %.4f of the output power in the 500-Hz tone\n", share);
  EXPECT_GT(share, 0.98);

  TZAUDIO_StopCapture();
  TZAUDIO_SetNoCapture(nullptr);
  TZAUDIO_Release();
}
