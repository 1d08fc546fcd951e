#pragma once
// A simulated room for the echo canceller: a speech-like far-end signal, its
// echo through a delay and a decaying tail (optionally changing mid-run),
// near-end noise and optional near-end speech (double talk), and the
// measures taken on what the canceller delivers.
//
// Near sample i is captured when far sample i is played: the echo arrives
// delayMs later.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "TestSignals.h"

namespace room {

const int kFrame = 320;

// From second `at` on, the echo takes another path.
struct PathChange {
  double at;
  int delayMs;
  double erlDb;
};

// From second `at` on, the echo comes extraMs later than its path says,
// where the frames' stamps do not show it: a sound server that filled a gap
// in the playback with silence (later) or dropped captured audio (earlier).
struct EchoJump {
  double at;
  int extraMs;
};

// A later echo of the same path: the first echo (with its tail) again,
// afterMs later and gainDb weaker, as off a room's farther walls.
struct Reflection {
  int afterMs;
  double gainDb;
};

struct Scenario {
  double seconds = 20.0;
  int delayMs = 16;
  double erlDb = 9.0;
  int tailSamples = 960;  // of every path's decaying tail (0: a clean delay, as a loopback)
  int t60Samples = 0;     // the tail's decay to -60 dB (0: at the tail's end)
  double changeAt = -1.0;  // seconds; the path changes to the second one
  int delayMs2 = 8;
  double erlDb2 = 6.0;
  std::vector<PathChange> changes;  // further changes, in order of time
  std::vector<EchoJump> jumps;       // in order of time
  // A jump that makes the echo later plays silence in the gap it opens (a
  // playback underrun the sound server filled), rather than the far audio
  // before it again; every echo then comes from what the loudspeaker played.
  bool silentGaps = false;
  std::vector<Reflection> reflections;  // of every path
  double talkFrom = -1.0, talkTo = -1.0;  // near-end speech (double talk)
  double farRms = 3000.0;
  double nearSpeechRms = 1500.0;
  double nearNoiseRms = 5.0;
  bool whiteFar = false;
  bool echoless = false;  // the far end plays but nothing of it reaches the microphone
  // Recorded speech to use instead of the synthetic signals (16 kHz), when given.
  const std::vector<double>* farSource = nullptr;
  const std::vector<double>* talkSource = nullptr;
  uint32_t seed = 1;
};

struct Signals {
  std::vector<int16_t> far;   // what is played
  std::vector<int16_t> near;  // what is captured: the echo delayMs after the far stream
  std::vector<double> echo;   // echo alone, per near sample
  std::vector<double> talk;   // near speech alone
};

inline std::vector<double> WithReflections(const std::vector<double>& h, int delaySamples,
                                           const std::vector<Reflection>& reflections) {
  std::vector<double> out = h;
  for (const Reflection& r : reflections) {
    const size_t shift = static_cast<size_t>(r.afterMs) * 16;
    if (out.size() < h.size() + shift) out.resize(h.size() + shift, 0.0);
    const double gain = std::pow(10.0, -r.gainDb / 20.0);
    for (size_t i = static_cast<size_t>(delaySamples); i < h.size(); ++i) out[i + shift] += gain * h[i];
  }
  return out;
}

// What the loudspeaker plays when the far stream jumps as `jumps` say and
// each gap a later echo opens is filled with silence.
inline std::vector<double> PlayedWithGaps(const std::vector<double>& far, const std::vector<EchoJump>& jumps) {
  std::vector<double> played(far.size(), 0.0);
  size_t next = 0;
  long long extra = 0, silentUntil = 0;
  for (size_t i = 0; i < far.size(); ++i) {
    while (next < jumps.size() && i >= static_cast<size_t>(jumps[next].at * 16000)) {
      const long long e = jumps[next++].extraMs * 16;
      if (e > extra) silentUntil = static_cast<long long>(i) + (e - extra);
      extra = e;
    }
    const long long from = static_cast<long long>(i) - extra;
    played[i] = static_cast<long long>(i) < silentUntil || from < 0 ? 0.0 : far[static_cast<size_t>(from)];
  }
  return played;
}

inline Signals Make(const Scenario& s) {
  const size_t n = static_cast<size_t>(s.seconds * 16000) / kFrame * kFrame;
  Signals out;
  std::vector<double> far = s.whiteFar ? testsig::WhiteNoise(n + kFrame, s.farRms, s.seed)
                                        : testsig::SpeechLike(n + kFrame, s.farRms, s.seed, 0.25);
  if (s.farSource && !s.farSource->empty())
    for (size_t i = 0; i < far.size(); ++i) far[i] = (*s.farSource)[i % s.farSource->size()];
  const std::vector<double> h1 = WithReflections(testsig::EchoPath(s.delayMs * 16, s.tailSamples, s.erlDb, s.seed + 1, s.t60Samples), s.delayMs * 16, s.reflections);
  const bool gaps = s.silentGaps && !s.jumps.empty();
  const std::vector<double> played = gaps ? PlayedWithGaps(far, s.jumps) : far;
  std::vector<PathChange> changes = s.changes;
  if (s.changeAt >= 0.0) changes.insert(changes.begin(), PathChange{s.changeAt, s.delayMs2, s.erlDb2});
  size_t firstChange = SIZE_MAX;
  for (const PathChange& c : changes) firstChange = std::min(firstChange, static_cast<size_t>(c.at * 16000));
  std::vector<double> echo = testsig::Convolve(played, h1, 0, firstChange);
  for (size_t c = 0; c < changes.size(); ++c) {
    const std::vector<double> h =
        WithReflections(testsig::EchoPath(changes[c].delayMs * 16, s.tailSamples, changes[c].erlDb,
                                          s.seed + 2 + static_cast<uint32_t>(c), s.t60Samples),
                        changes[c].delayMs * 16, s.reflections);
    const size_t at = static_cast<size_t>(changes[c].at * 16000);
    const std::vector<double> changed = testsig::Convolve(played, h, at);
    for (size_t i = at; i < echo.size(); ++i) echo[i] = changed[i];
  }
  if (!s.jumps.empty() && !gaps) {
    const std::vector<double> steady = echo;
    size_t next = 0;
    int extra = 0;
    for (size_t i = 0; i < echo.size(); ++i) {
      while (next < s.jumps.size() && i >= static_cast<size_t>(s.jumps[next].at * 16000)) extra = s.jumps[next++].extraMs * 16;
      const long long from = static_cast<long long>(i) - extra;
      echo[i] = from >= 0 && from < static_cast<long long>(steady.size()) ? steady[static_cast<size_t>(from)] : 0.0;
    }
  }
  if (s.echoless) echo.assign(echo.size(), 0.0);
  const std::vector<double> noise = testsig::WhiteNoise(n, s.nearNoiseRms, s.seed + 3);
  out.talk.assign(n, 0.0);
  if (s.talkFrom >= 0.0) {
    std::vector<double> talk = testsig::SpeechLike(n, s.nearSpeechRms, s.seed + 4, 0.1);
    if (s.talkSource && !s.talkSource->empty())
      for (size_t i = 0; i < n; ++i) talk[i] = (*s.talkSource)[i % s.talkSource->size()];
    for (size_t i = static_cast<size_t>(s.talkFrom * 16000); i < static_cast<size_t>(s.talkTo * 16000) && i < n; ++i)
      out.talk[i] = talk[i];
  }
  out.far = testsig::ToPcm(std::vector<double>(far.begin(), far.begin() + n));
  out.echo.assign(echo.begin(), echo.begin() + n);
  std::vector<double> nearD(n);
  for (size_t i = 0; i < n; ++i) nearD[i] = echo[i] + noise[i] + out.talk[i];
  out.near = testsig::ToPcm(nearD);
  return out;
}

// The three rooms a double-talk measure needs: with the near talker, the
// same room without it, and the talker alone (the far end playing, no echo).
// The calls road's room (copies 20 and 68 ms after the first echo, 8 and
// 16 dB weaker) with its talkers, the near one from the start until
// second `nearUntil`.
inline Scenario RoadTurns(double seconds, int delayMs, const std::vector<double>& farVoice,
                          const std::vector<double>& nearVoice, double nearUntil) {
  Scenario s;
  s.seconds = seconds;
  s.delayMs = delayMs;
  s.erlDb = 9.0;
  s.tailSamples = 0;
  s.reflections = {{20, 8.0}, {68, 16.0}};
  s.farSource = &farVoice;
  s.talkSource = &nearVoice;
  s.talkFrom = 0.0;
  s.talkTo = nearUntil;
  return s;
}

// A room tried as a user's would be: the echo 10 dB down through a pure
// delay and a decaying noise tail (T60 150 ms, 120 ms long), near noise at
// -75 dBFS, no near talker.
inline Scenario ReverberantRoom(int delayMs, double seconds) {
  Scenario s;
  s.seconds = seconds;
  s.delayMs = delayMs;
  s.erlDb = 10.0;
  s.tailSamples = 1920;
  s.t60Samples = 2400;
  s.nearNoiseRms = 32768.0 * std::pow(10.0, -75.0 / 20.0);
  return s;
}

// The table of rooms whose path changes while the far end talks: paths of
// 8, 30, 60 and 120 ms, each shortening by 5, 14 and 25 ms where it is long
// enough and lengthening by 14 ms; each with the reference where the
// pairing first put it (the change at 20 s, before anything moved it) and
// after a move of it (the loudspeaker's stream comes 20 ms later from 35 s
// on, a playback underrun filled with silence, which the canceller follows;
// the change at 50 s).
struct PathChangeCase {
  int fromMs, toMs;
  bool moved;
};

inline std::vector<PathChangeCase> PathChangeCases() {
  std::vector<PathChangeCase> cases;
  for (bool moved : {false, true})
    for (int fromMs : {8, 30, 60, 120})
      for (int byMs : {-5, -14, -25, 14})
        if (fromMs + byMs > 0) cases.push_back({fromMs, fromMs + byMs, moved});
  return cases;
}

// The first time from second t on at which the far end (repeated, as Make
// repeats it) talks from 0.2 s before to 0.3 s after it; -1 before `until`.
inline double MidTalk(const std::vector<double>& far, double t, double until) {
  const size_t window = 800;
  std::vector<double> part(window);
  for (; t < until; t += 0.02) {
    bool talks = true;
    for (double u = t - 0.2; u < t + 0.3 && talks; u += 0.05) {
      const size_t from = static_cast<size_t>(u * 16000);
      for (size_t i = 0; i < window; ++i) part[i] = far[(from + i) % far.size()];
      talks = testsig::Power(part.data(), window) > 300.0 * 300.0;
    }
    if (talks) return t;
  }
  return -1.0;
}

// A case's room: ReverberantRoom on the far end `far` (16 kHz, at its
// level), its path changing mid-talk, `after` seconds long after the change.
inline Scenario PathChangeRoom(const PathChangeCase& c, const std::vector<double>& far, double after) {
  const double nominal = c.moved ? 50.0 : 20.0;
  double changeAt = MidTalk(far, nominal, nominal + 30.0);
  if (changeAt < 0.0) changeAt = nominal;
  Scenario s = ReverberantRoom(c.fromMs, changeAt + after);
  s.farSource = &far;
  s.changeAt = changeAt;
  s.delayMs2 = c.toMs;
  s.erlDb2 = 10.0;
  if (c.moved) {
    s.jumps = {{35.0, 20}};
    s.silentGaps = true;
  }
  return s;
}

struct DoubleTalkSet {
  Signals withTalk, withoutTalk, alone;
};

inline DoubleTalkSet MakeDoubleTalkSet(const Scenario& s) {
  Scenario quiet = s;
  quiet.talkFrom = quiet.talkTo = -1.0;
  Scenario echoless = s;
  echoless.echoless = true;
  return {Make(s), Make(quiet), Make(echoless)};
}

// Echo return loss enhancement over the windows (100 ms) where the echo is
// present: 10 log(near power / output power), from second a to second b.
// outDelay: the canceller's own processing delay in samples (its output
// sample i + outDelay belongs to input sample i).
// *counted (optional): whether any window had the echo.
inline double Erle(const std::vector<double>& echo, const std::vector<int16_t>& near,
                   const std::vector<int16_t>& out, double a, double b, size_t outDelay = 0,
                   bool* counted = nullptr) {
  const size_t w = 1600;
  const double echoMean = testsig::Power(echo.data(), echo.size());
  double pn = 0.0, po = 0.0;
  if (counted) *counted = false;
  for (size_t s = static_cast<size_t>(a * 16000);
       s + w <= static_cast<size_t>(b * 16000) && s + w + outDelay <= out.size(); s += w) {
    if (testsig::Power(&echo[s], w) < 0.05 * echoMean) continue;
    pn += testsig::Power(&near[s], w);
    po += testsig::Power(&out[s + outDelay], w);
    if (counted) *counted = true;
  }
  return testsig::Db(pn / (po > 0.0 ? po : 1e-9));
}

// The mean of the echo reduction (dB) of the 1-s windows from second a to
// second b in which the echo is present (the far end talks); -1 when none.
inline double MeanOfSeconds(const Signals& sig, const std::vector<int16_t>& out, double a, double b,
                            size_t outDelay = 0) {
  double sum = 0.0;
  int counted = 0;
  for (double w = a; w + 1.0 <= b; w += 1.0) {
    bool present = false;
    const double erle = Erle(sig.echo, sig.near, out, w, w + 1.0, outDelay, &present);
    if (!present) continue;
    sum += erle;
    ++counted;
  }
  return counted ? sum / counted : -1.0;
}

// After a change of the echo path at second `at`: the mean of the 1-s
// windows of the 10 s after it (MeanOfSeconds), and the least mean of the
// 5-s windows from it until `until` (those without echo passed over).
struct ChangeFigures {
  double mean10 = -1.0;
  double least5 = 200.0;
};

inline ChangeFigures AfterChange(const Signals& sig, const std::vector<int16_t>& out, double at, double until,
                                 size_t outDelay = 0) {
  ChangeFigures f;
  f.mean10 = MeanOfSeconds(sig, out, at, at + 10.0, outDelay);
  for (double a = at; a + 5.0 <= until + 1e-9; a += 5.0) {
    const double mean = MeanOfSeconds(sig, out, a, a + 5.0, outDelay);
    if (mean >= 0.0 && mean < f.least5) f.least5 = mean;
  }
  return f;
}

// Seconds from `from` until the ERLE over each of the next five echo windows
// reaches 10 dB; -1 if it never does.
inline double TimeTo10Db(const std::vector<double>& echo, const std::vector<int16_t>& near,
                         const std::vector<int16_t>& out, double from, size_t outDelay = 0) {
  const size_t w = 1600;
  const double echoMean = testsig::Power(echo.data(), echo.size());
  std::vector<std::pair<size_t, double>> windows;
  for (size_t s = static_cast<size_t>(from * 16000); s + w + outDelay <= out.size(); s += w) {
    if (testsig::Power(&echo[s], w) < 0.05 * echoMean) continue;
    windows.push_back({s, testsig::Db(testsig::Power(&near[s], w) / (testsig::Power(&out[s + outDelay], w) + 1e-9))});
  }
  for (size_t i = 0; i + 5 <= windows.size(); ++i) {
    bool ok = true;
    for (size_t j = i; j < i + 5 && ok; ++j) ok = windows[j].second >= 10.0;
    if (ok) return windows[i].first / 16000.0 - from;
  }
  return -1.0;
}

// After a change of the echo path at second `at`: the seconds until the
// ERLE of a 1-s window is back at `target` dB (-1 if not before `until`),
// and the least ERLE of a window after that, until `until`. A window
// without echo (the far end pausing) tells nothing and is passed over.
struct Recovery {
  double seconds = -1.0;
  double leastAfter = 200.0;
};

inline Recovery RecoveryAfter(const std::vector<double>& echo, const std::vector<int16_t>& near,
                              const std::vector<int16_t>& out, double at, double until, double target,
                              size_t outDelay = 0) {
  Recovery r;
  for (double w = at; w + 1.0 <= until; w += 1.0) {
    bool counted = false;
    const double erle = Erle(echo, near, out, w, w + 1.0, outDelay, &counted);
    if (!counted) continue;
    if (r.seconds < 0.0 && erle >= target)
      r.seconds = w + 1.0 - at;
    else if (r.seconds >= 0.0 && erle < r.leastAfter)
      r.leastAfter = erle;
  }
  return r;
}

// After a jump of the echo at second `at`: the seconds from the first
// window (0.1 s) with echo after it until the echo reduction of every
// quarter second with echo stays at `target` dB or more for a second; -1
// if not before `until`. A far end that pauses right after the jump leaves
// nothing to cancel, and its pause is not counted.
inline double SettledAfter(const std::vector<double>& echo, const std::vector<int16_t>& near,
                           const std::vector<int16_t>& out, double at, double until, double target,
                           size_t outDelay = 0) {
  double first = -1.0;
  for (double w = at; w + 0.1 <= until && first < 0.0; w += 0.1) {
    bool counted = false;
    Erle(echo, near, out, w, w + 0.1, outDelay, &counted);
    if (counted) first = w;
  }
  if (first < 0.0) return -1.0;
  for (double w = first; w + 1.0 <= until; w += 0.05) {
    bool held = true, any = false;
    for (double v = w; v + 0.25 <= w + 1.0 + 1e-9 && held; v += 0.25) {
      bool counted = false;
      const double erle = Erle(echo, near, out, v, v + 0.25, outDelay, &counted);
      if (!counted) continue;
      any = true;
      held = erle >= target;
    }
    if (held && any) return w - first;
  }
  return -1.0;
}

// Power ratio, in dB, of `reference` to the difference of two outputs over
// seconds a to b. With the outputs with and without near speech and the near
// speech as reference it gives the near-speech attenuation in double talk.
// With the output with talk, the output of a run whose microphone hears the
// talk but no echo (the far end still playing), and the echo as reference, it
// gives the ERLE in double talk (exact for the linear part of a canceller;
// residual-echo suppression that also touches the talk counts against it).
inline double RatioToDifference(const std::vector<double>& reference, const std::vector<int16_t>& a1,
                                const std::vector<int16_t>& a2, double a, double b, size_t outDelay = 0) {
  double ref = 0.0, diff = 0.0;
  for (size_t i = static_cast<size_t>(a * 16000); i < static_cast<size_t>(b * 16000) && i + outDelay < a1.size(); ++i) {
    ref += reference[i] * reference[i];
    const double d = static_cast<double>(a1[i + outDelay]) - a2[i + outDelay];
    diff += d * d;
  }
  return testsig::Db(ref / (diff > 0.0 ? diff : 1e-9));
}

}  // namespace room
