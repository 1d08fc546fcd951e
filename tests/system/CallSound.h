// A client's sound in the calls road (with-sound-servers.sh): the launcher
// that starts it with a sound server of its own, the band its talker speaks
// in, and the file its speaker plays into; and how loud a band is in what
// the speaker played.
#pragma once

#include <windows.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "WindowDriver.h"

namespace callsound {

const int kRate = 16000;

// The Windows name of a Unix path ("" stays "").
inline std::string WindowsPath(std::string path) {
  if (path.empty()) return path;
  for (char& c : path)
    if (c == '/') c = '\\';
  return "Z:" + path;  // Wine's drive for the Unix root
}

struct tagSoundSide {
  std::string launcher, heard;
  std::string talk, talking;  // the talker's switch and the file it answers in
  double low = 0, high = 0;   // the talker's band, Hz

  // The side's sound server as with-sound-servers.sh describes it in the
  // environment ("A" or "B").
  static tagSoundSide FromEnvironment(const char* side) {
    tagSoundSide s;
    auto read = [&](const char* what) {
      const char* value = std::getenv((std::string("VESK_") + what + "_" + side).c_str());
      return std::string(value ? value : "");
    };
    s.launcher = read("LAUNCH");
    s.heard = WindowsPath(read("HEARD"));
    s.talk = WindowsPath(read("TALK"));
    s.talking = WindowsPath(read("TALKING"));
    const std::string band = read("VOICE");
    s.low = std::atof(band.c_str());
    const size_t dash = band.find('-');
    s.high = dash == std::string::npos ? 0 : std::atof(band.c_str() + dash + 1);
    return s;
  }
  bool Present() const {
    return !launcher.empty() && !heard.empty() && !talk.empty() && !talking.empty() && low > 0 && high > low;
  }

  // Lets the talker speak or silences it; whether the switch answered within
  // the wait.
  bool Talk(bool on, DWORD waitMs) const {
    const std::string word = on ? "on" : "off";
    if (!(std::ofstream(talk, std::ios::binary | std::ios::trunc) << word << "\n")) return false;
    return testsupport::PumpUntil([&] {
      std::ifstream in(talking);
      std::string answer;
      return in >> answer && answer == word;
    }, waitMs);
  }

  // Bytes the speaker has played so far.
  std::streamoff Played() const {
    std::ifstream in(heard, std::ios::binary | std::ios::ate);
    return in ? static_cast<std::streamoff>(in.tellg()) : std::streamoff(0);
  }

  // The last seconds the speaker played (empty when it played less).
  std::vector<int16_t> Last(double seconds) const {
    const size_t n = static_cast<size_t>(seconds * kRate);
    std::ifstream in(heard, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : 0;
    if (size < static_cast<std::streamoff>(2 * n)) return {};
    std::vector<int16_t> last(n);
    in.seekg((size & ~std::streamoff(1)) - static_cast<std::streamoff>(2 * n));
    in.read(reinterpret_cast<char*>(last.data()), static_cast<std::streamsize>(2 * n));
    return in ? last : std::vector<int16_t>();
  }
};

// How loud the band low..high Hz is in x, in dB of a full-scale sine: the
// power of 64-ms Hann-windowed blocks in the band, averaged over the blocks,
// so that a talker's syllables and pauses count as they sound. -200 for no
// block.
inline double BandLevel(const std::vector<int16_t>& x, double low, double high) {
  const size_t kBlock = 1024;
  const double kPi = 3.14159265358979323846;
  std::vector<double> window(kBlock);
  double windowPower = 0;
  for (size_t i = 0; i < kBlock; ++i) {
    window[i] = 0.5 - 0.5 * std::cos(2 * kPi * i / kBlock);
    windowPower += window[i] * window[i];
  }
  const size_t first = static_cast<size_t>(std::ceil(low * kBlock / kRate));
  const size_t last = static_cast<size_t>(std::floor(high * kBlock / kRate));
  double power = 0;
  size_t blocks = 0;
  for (size_t at = 0; at + kBlock <= x.size(); at += kBlock, ++blocks) {
    for (size_t k = first; k <= last; ++k) {
      std::complex<double> bin = 0;
      const std::complex<double> step = std::polar(1.0, -2 * kPi * k / kBlock);
      std::complex<double> turn = 1;
      for (size_t i = 0; i < kBlock; ++i, turn *= step) bin += window[i] * x[at + i] * turn;
      // One-sided: the mean square of the band's part of the block.
      power += 2 * std::norm(bin) / (kBlock * windowPower);
    }
  }
  if (!blocks) return -200;
  const double fullScaleSine = 32767.0 * 32767.0 / 2;
  return 10 * std::log10(power / blocks / fullScaleSine + 1e-20);
}

// How often the sound broke off in x: runs of at least 3 ms of exact
// silence. A client never plays exact silence (its library dithers a silent
// frame), so such a run is a gap: the sound server ran dry, which moves the
// room's echo later (what the client had written plays later), or the client
// was too late to write its frame, which plays as silence and moves nothing.
// The servers' logs tell which (with-sound-servers.sh, VESK_SOUND_KEEP).
inline int Gaps(const std::vector<int16_t>& x) {
  const size_t kGapSamples = 3 * kRate / 1000;
  int gaps = 0;
  size_t zeros = 0;
  for (int16_t v : x) {
    zeros = v == 0 ? zeros + 1 : 0;
    if (zeros == kGapSamples) ++gaps;
  }
  return gaps;
}

// How loud a talker's band is in the last seconds the speaker played (-200:
// it played less).
inline double Heard(const tagSoundSide& speaker, const tagSoundSide& talker, double seconds) {
  return BandLevel(speaker.Last(seconds), talker.low, talker.high);
}

// Runs the message loop while the speaker plays seconds more (its file grows
// as the sound server plays); whether it did within the wait, which a slow
// machine's playback may need on top of the seconds.
inline bool WaitWhilePlaying(const tagSoundSide& speaker, double seconds, DWORD waitMs) {
  const std::streamoff until = speaker.Played() + static_cast<std::streamoff>(seconds * kRate) * 2;
  return testsupport::PumpUntil([&] { return speaker.Played() >= until; },
                                waitMs + static_cast<DWORD>(seconds * 1000));
}

}  // namespace callsound
