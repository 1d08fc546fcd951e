// Echo canceller and resampler benchmark: runs this library's canceller and,
// in the native build, the peers Speex DSP (with and without its
// preprocessor's residual echo suppression) and WebRTC audio processing over
// the same simulated room, and prints `name: value` lines.
//
//   sonvel_aec_bench [far.raw near.raw [talk.raw...]]   (16 kHz signed 16-bit mono speech;
//   talk.raw: far ends of 1 to 2.5 minutes that talk with pauses, the first for the room
//   that changes mid-talk, all for the table of rooms whose path changes)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "PipelineRunner.h"
#include "Resampler.h"
#include "RoomSimulator.h"
#include "TestSignals.h"

#ifdef _WIN32
#include <windows.h>
#undef near  // old segment keywords, names of signals here
#undef far
#endif

#ifdef SONVEL_BENCH_PEERS
#include <speex/speex_echo.h>
#include <speex/speex_preprocess.h>
#include <speex/speex_resampler.h>

#include <webrtc/modules/audio_processing/include/audio_processing.h>
#include <webrtc/modules/interface/module_common_types.h>
#endif

namespace {

const size_t kBankDelay = 353;

// The process's processor time. The Windows C runtime's clock() gives wall
// time since the start, which a busy machine inflates; the process times do not.
double CpuSeconds() {
#ifdef _WIN32
  FILETIME created, exited, kernel, user;
  if (GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) {
    auto seconds = [](const FILETIME& t) {
      return ((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime) * 1e-7;
    };
    return seconds(kernel) + seconds(user);
  }
#endif
  return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

std::vector<double> ReadSpeech(const char* path, double rms) {
  std::vector<double> x;
  std::ifstream f(path, std::ios::binary);
  int16_t s;
  while (f.read(reinterpret_cast<char*>(&s), 2)) x.push_back(s);
  // Level: rms over the samples of the louder half of the 20-ms frames.
  std::vector<double> framePower;
  for (size_t i = 0; i + 320 <= x.size(); i += 320) framePower.push_back(testsig::Power(&x[i], 320));
  if (framePower.empty()) return {};
  std::vector<double> sorted(framePower);
  std::sort(sorted.begin(), sorted.end());
  double p = 0.0;
  for (size_t i = sorted.size() / 2; i < sorted.size(); ++i) p += sorted[i];
  p /= sorted.size() - sorted.size() / 2;
  const double scale = p > 0.0 ? rms / std::sqrt(p) : 0.0;
  for (double& v : x) v *= scale;
  return x;
}

// A canceller's run over a room taken a slice at a time, for timing: Step
// hands it the 20-ms frames [from, to) (in order, from 0 to the end), Output
// is what it gave back at the places of the near samples.
class ITimedRun {
 public:
  virtual ~ITimedRun() = default;
  virtual void Step(size_t from, size_t to) = 0;
  virtual const std::vector<int16_t>& Output() const = 0;
};
using TimedRunMaker = std::function<std::unique_ptr<ITimedRun>(const room::Signals&, const room::Scenario&)>;

// A canceller under test: gets the room's signals, returns its output at the
// positions of the near samples it belongs to, and the CPU seconds it used;
// `timed` makes the same run a slice at a time.
struct Candidate {
  std::string name;
  bool pipelineAligned;  // this library's pipeline (its delay control is reported too)
  size_t outDelay;
  std::function<std::vector<int16_t>(const room::Signals&, const room::Scenario&, double* cpu)> run;
  TimedRunMaker timed;
};

// The echo path's delay (ms) at second t of a scenario.
int DelayAt(const room::Scenario& s, double t) {
  int delay = s.delayMs;
  if (s.changeAt >= 0.0 && t >= s.changeAt) delay = s.delayMs2;
  for (const room::PathChange& c : s.changes)
    if (t >= c.at) delay = c.delayMs;
  return delay;
}

std::vector<int16_t> RunSonvel(const room::Signals& sig, const room::Scenario&, double* cpu) {
  const double start = CpuSeconds();
  room::PipelineRun run = room::RunPipeline(sig);
  *cpu = CpuSeconds() - start;
  return run.out;
}

// Our canceller as the pipeline runner drives it with even device timing:
// for each period the captured frame, then the played one, both handed in
// at the period's end.
class SonvelTimedRun : public ITimedRun {
 public:
  explicit SonvelTimedRun(const room::Signals& sig)
      : sig_(sig), out_(sig.near.size(), 0), capture_(new AudioFrame(640)), play_(new AudioFrame(640)) {
    canceller_.Init(16000, 20);
    canceller_.SetAec(1);
    canceller_.SetCallback(this, &SonvelTimedRun::OnCapture);
  }
  ~SonvelTimedRun() override {
    delete capture_;
    delete play_;
  }
  void Step(size_t from, size_t to) override {
    for (size_t k = from; k < to; ++k) {
      const uint32_t handIn = static_cast<uint32_t>((k + 1) * 20);
      std::memcpy(capture_->data, &sig_.near[k * room::kFrame], 640);
      capture_->seq = static_cast<uint32_t>(k);
      capture_->time = handIn;
      canceller_.OnNearFrame(&capture_);
      std::memcpy(play_->data, &sig_.far[k * room::kFrame], 640);
      play_->seq = static_cast<uint32_t>(k);
      play_->time = handIn;
      canceller_.OnFarFrame(&play_);
    }
  }
  const std::vector<int16_t>& Output() const override { return out_; }

 private:
  static void OnCapture(void* user, AudioFrame* frame, const int16_t* samples, int lenBytes) {
    auto* self = static_cast<SonvelTimedRun*>(user);
    const size_t at = static_cast<size_t>(frame->seq) * room::kFrame;
    if (lenBytes == 640 && at + room::kFrame <= self->out_.size()) std::memcpy(&self->out_[at], samples, 640);
  }

  const room::Signals& sig_;
  std::vector<int16_t> out_;
  EchoCanceller canceller_;
  AudioFrame* capture_;
  AudioFrame* play_;
};

#ifdef SONVEL_BENCH_PEERS
class SpeexTimedRun : public ITimedRun {
 public:
  SpeexTimedRun(const room::Signals& sig, bool preprocess) : sig_(sig), out_(sig.near.size(), 0) {
    int rate = 16000;
    echo_ = speex_echo_state_init(room::kFrame, 2048);
    speex_echo_ctl(echo_, SPEEX_ECHO_SET_SAMPLING_RATE, &rate);
    if (preprocess) {
      pre_ = speex_preprocess_state_init(room::kFrame, rate);
      speex_preprocess_ctl(pre_, SPEEX_PREPROCESS_SET_ECHO_STATE, echo_);
    }
  }
  ~SpeexTimedRun() override {
    if (pre_) speex_preprocess_state_destroy(pre_);
    speex_echo_state_destroy(echo_);
  }
  void Step(size_t from, size_t to) override {
    for (size_t k = from; k < to; ++k) {
      const size_t i = k * room::kFrame;
      speex_echo_cancellation(echo_, &sig_.near[i], &sig_.far[i], &out_[i]);
      if (pre_) speex_preprocess_run(pre_, &out_[i]);
    }
  }
  const std::vector<int16_t>& Output() const override { return out_; }

 private:
  const room::Signals& sig_;
  std::vector<int16_t> out_;
  SpeexEchoState* echo_ = nullptr;
  SpeexPreprocessState* pre_ = nullptr;
};

class WebRtcTimedRun : public ITimedRun {
 public:
  WebRtcTimedRun(const room::Signals& sig, const room::Scenario& s)
      : sig_(sig), scenario_(s), out_(sig.near.size(), 0), apm_(webrtc::AudioProcessing::Create()) {
    apm_->echo_cancellation()->Enable(true);
    apm_->echo_cancellation()->set_suppression_level(webrtc::EchoCancellation::kModerateSuppression);
    apm_->high_pass_filter()->Enable(true);
  }
  void Step(size_t from, size_t to) override {
    const size_t frame = 160;
    for (size_t i = from * room::kFrame; i < to * room::kFrame; i += frame) {
      for (webrtc::AudioFrame* f : {&far_, &near_}) {
        f->sample_rate_hz_ = 16000;
        f->num_channels_ = 1;
        f->samples_per_channel_ = frame;
      }
      std::memcpy(far_.data_, &sig_.far[i], frame * 2);
      std::memcpy(near_.data_, &sig_.near[i], frame * 2);
      apm_->ProcessReverseStream(&far_);
      apm_->set_stream_delay_ms(DelayAt(scenario_, i / 16000.0));
      apm_->ProcessStream(&near_);
      std::memcpy(&out_[i], near_.data_, frame * 2);
    }
  }
  const std::vector<int16_t>& Output() const override { return out_; }

 private:
  const room::Signals& sig_;
  const room::Scenario& scenario_;
  std::vector<int16_t> out_;
  std::unique_ptr<webrtc::AudioProcessing> apm_;
  webrtc::AudioFrame far_, near_;
};

// A peer's candidate: its whole run is its timed run in one slice.
Candidate Peer(const char* name, TimedRunMaker timed) {
  auto run = [timed](const room::Signals& sig, const room::Scenario& s, double* cpu) {
    std::unique_ptr<ITimedRun> r = timed(sig, s);
    const double start = CpuSeconds();
    r->Step(0, sig.near.size() / room::kFrame);
    *cpu = CpuSeconds() - start;
    return r->Output();
  };
  return {name, false, 0, run, timed};
}
#endif

std::vector<Candidate> Candidates() {
  std::vector<Candidate> c;
  c.push_back({"sonvel", true, kBankDelay, RunSonvel, [](const room::Signals& sig, const room::Scenario&) {
                 return std::unique_ptr<ITimedRun>(new SonvelTimedRun(sig));
               }});
#ifdef SONVEL_BENCH_PEERS
  c.push_back(Peer("speex", [](const room::Signals& sig, const room::Scenario&) {
    return std::unique_ptr<ITimedRun>(new SpeexTimedRun(sig, false));
  }));
  c.push_back(Peer("speex_pp", [](const room::Signals& sig, const room::Scenario&) {
    return std::unique_ptr<ITimedRun>(new SpeexTimedRun(sig, true));
  }));
  c.push_back(Peer("webrtc", [](const room::Signals& sig, const room::Scenario& s) {
    return std::unique_ptr<ITimedRun>(new WebRtcTimedRun(sig, s));
  }));
#endif
  return c;
}

// Every run of our canceller from the same start: the lattice's block
// counter (its parity decides which blocks adapt the forgetting factor) and
// the dither.
void StartAlike() {
  GetLatticeShared().blockCounter = 0;
  std::srand(1);
}

// How the cancellers' processor time is taken (printed with the figures).
const int kTimingRounds = 7;
#ifdef _WIN32
// The process times of Windows go in steps of a scheduler tick: a whole run
// (our canceller's alone under Wine) is one slice.
const size_t kTimingSliceFrames = 1u << 30;
#else
const size_t kTimingSliceFrames = 50;  // 1 s of the room
#endif

// Processor time of each canceller over the whole room (seconds), treating
// all alike: each round cuts the room into slices, and every slice goes
// through each canceller in turn, timed alone, so that a spell of load on a
// busy machine falls on all of them instead of on one whole run. Per
// canceller, the least of the rounds' totals (the round least disturbed) and
// the rounds' median. *outputs receives each canceller's output of its last
// round.
void TimeCandidates(const std::vector<Candidate>& candidates, const room::Signals& sig, const room::Scenario& s,
                    std::vector<double>* least, std::vector<double>* median,
                    std::vector<std::vector<int16_t>>* outputs) {
  const size_t frames = sig.near.size() / room::kFrame;
  std::vector<std::vector<double>> totals(candidates.size());
  outputs->assign(candidates.size(), {});
  for (int round = 0; round < kTimingRounds; ++round) {
    StartAlike();
    std::vector<std::unique_ptr<ITimedRun>> runs;
    for (const Candidate& c : candidates) runs.push_back(c.timed(sig, s));
    std::vector<double> total(candidates.size(), 0.0);
    for (size_t from = 0; from < frames; from += kTimingSliceFrames) {
      const size_t to = std::min(frames, from + kTimingSliceFrames);
      for (size_t i = 0; i < runs.size(); ++i) {
        const double start = CpuSeconds();
        runs[i]->Step(from, to);
        total[i] += CpuSeconds() - start;
      }
    }
    for (size_t i = 0; i < runs.size(); ++i) {
      totals[i].push_back(total[i]);
      (*outputs)[i] = runs[i]->Output();
    }
  }
  least->clear();
  median->clear();
  for (std::vector<double>& t : totals) {
    std::sort(t.begin(), t.end());
    least->push_back(t.front());
    median->push_back(t[t.size() / 2]);
  }
}

std::map<std::string, double>& Figures() {
  static std::map<std::string, double> figures;
  return figures;
}

void Print(const std::string& name, double value, const char* format = "%.2f") {
  Figures()[name] = value;
  std::printf("%s: ", name.c_str());
  std::printf(format, value);
  std::printf("\n");
}

// The lattice's eight-wide paths against its four-wide path on the same
// room: the cost of each and how many output samples differ from the
// four-wide path's (0: bit-identical; the fused path rounds differently).
void ComparePaths(const room::Signals& sig, double frames) {
  LatticeFilter probe(64, 24);
  Print("aec.sonvel.eight_wide_path_available", probe.WidePathAvailable() ? 1 : 0, "%.0f");
  Print("aec.sonvel.fused_path_available", probe.FusedPathAvailable() ? 1 : 0, "%.0f");
  if (!probe.WidePathAvailable()) return;
  struct Path {
    const char* name;
    bool wide, fused;
  };
  std::vector<Path> paths = {{"four_wide", false, false}, {"eight_wide", true, false}};
  if (probe.FusedPathAvailable()) paths.push_back({"eight_wide_fused", true, true});
  std::vector<std::vector<int16_t>> outputs;
  for (const Path& path : paths) {
    // Every lattice of the run takes the path (also those a new alignment
    // is tried with), from the same block counter (its parity decides which
    // blocks adapt the forgetting factor) and the same dither.
    LatticeShared& shared = GetLatticeShared();
    const LatticeShared before = shared;
    shared.blockCounter = 0;
    std::srand(1);
    shared.widePath = path.wide;
    shared.fusedPath = path.fused;
    const double start = CpuSeconds();
    outputs.push_back(room::RunPipeline(sig).out);
    const double cpu = CpuSeconds() - start;
    shared.widePath = before.widePath;
    shared.fusedPath = before.fusedPath;
    Print(std::string("aec.sonvel.") + path.name + ".cpu_per_20ms_frame_us", cpu / frames * 1e6, "%.1f");
  }
  for (size_t p = 1; p < paths.size(); ++p) {
    size_t differing = 0;
    for (size_t i = 0; i < outputs[0].size() && i < outputs[p].size(); ++i) differing += outputs[0][i] != outputs[p][i];
    Print(std::string("aec.sonvel.") + paths[p].name + "_vs_four_wide.samples_differing", static_cast<double>(differing),
          "%.0f");
  }
}

// The double-talk room: 40 s, path A (16 ms, ERL 9 dB) until 20 s, then
// path B (30 ms, ERL 6 dB); 4 s of near speech from talkFrom.
room::Scenario DoubleTalkRoom(const std::vector<double>& farSpeech, const std::vector<double>& nearSpeech,
                              double talkFrom) {
  room::Scenario s;
  s.seconds = 40.0;
  s.delayMs = 16;
  s.erlDb = 9.0;
  s.changeAt = 20.0;
  s.delayMs2 = 30;
  s.erlDb2 = 6.0;
  s.talkFrom = talkFrom;
  s.talkTo = talkFrom + 4.0;
  s.farSource = &farSpeech;
  s.talkSource = &nearSpeech;
  return s;
}

void RunCancellers(const std::vector<double>& farSpeech, const std::vector<double>& nearSpeech, bool cpuOnly) {
  const room::Scenario s = DoubleTalkRoom(farSpeech, nearSpeech, 32.0);
  const room::DoubleTalkSet set = room::MakeDoubleTalkSet(s);
  const room::Signals& withTalk = set.withTalk;
  const room::Signals& withoutTalk = set.withoutTalk;
  const room::Signals& alone = set.alone;
  const double frames = withTalk.near.size() / 320.0;

  ComparePaths(withTalk, frames);
  const std::vector<Candidate> candidates = Candidates();
  std::vector<double> cpuLeast, cpuMedian;
  std::vector<std::vector<int16_t>> timedOut;
  TimeCandidates(candidates, withTalk, s, &cpuLeast, &cpuMedian, &timedOut);
  std::printf("cpu time: %d rounds; each round the room in slices of %s, every slice through each canceller in turn; "
              "per canceller the least round (cpu_per_20ms_frame_us) and the median round\n",
              kTimingRounds, kTimingSliceFrames < frames ? "1 s" : "the whole room");
  for (size_t i = 0; i < candidates.size(); ++i) {
    const Candidate& c = candidates[i];
    double unused = 0.0;
    const double cpu = cpuLeast[i];
    const std::string p = "aec." + c.name + ".";
    Print(p + "cpu_per_20ms_frame_us", cpu / frames * 1e6, "%.1f");
    Print(p + "cpu_per_20ms_frame_us_median_round", cpuMedian[i] / frames * 1e6, "%.1f");
    Print(p + "cpu_percent_of_real_time", cpu / frames / 0.020 * 100.0, "%.2f");
    if (cpuOnly) continue;
    StartAlike();
    const std::vector<int16_t> a = c.run(withTalk, s, &unused);
    // The timed run did the same work: its output is the same.
    Print(p + "timed_run_output_same", timedOut[i] == a ? 1 : 0, "%.0f");
    const std::vector<int16_t> b = c.run(withoutTalk, s, &unused);
    const std::vector<int16_t> only = c.run(alone, s, &unused);
    const std::vector<double>& echo = withTalk.echo;
    const std::vector<int16_t>& near = withoutTalk.near;
    Print(p + "erle_steady_db", room::Erle(echo, near, b, 10.0, 20.0, c.outDelay));
    Print(p + "erle_after_path_change_db", room::Erle(echo, near, b, 25.0, 32.0, c.outDelay));
    Print(p + "time_to_10db_s", room::TimeTo10Db(echo, near, b, 0.0, c.outDelay));
    Print(p + "reconverge_to_10db_after_change_s", room::TimeTo10Db(echo, near, b, 20.0, c.outDelay));
    Print(p + "erle_double_talk_db", room::RatioToDifference(echo, a, only, 32.0, 36.0, c.outDelay));
    Print(p + "near_speech_attenuation_double_talk_db",
          room::RatioToDifference(withTalk.talk, a, b, 32.0, 36.0, c.outDelay));
  }
}

// The double-talk room above with the near talker's 4 s starting at
// several times instead of 32 s only: while the filter has the first path,
// a few seconds after the path changed (while it may still refit), and
// long after. Per canceller: each start's echo reduction and near-speech
// loss during the double talk (as erle_double_talk_db and
// near_speech_attenuation_double_talk_db), and their means.
void RunDoubleTalkTimes(const std::vector<double>& farSpeech, const std::vector<double>& nearSpeech) {
  static const double kTalkTimes[] = {4.0, 8.0, 12.0, 16.0, 22.0, 24.0, 26.0, 27.0, 28.0, 30.0, 32.0, 34.0, 35.0};
  for (const Candidate& c : Candidates()) {
    double erleSum = 0.0, lossSum = 0.0;
    std::printf("double talk from each time (%s), ERLE / near speech loss, dB:", c.name.c_str());
    for (double from : kTalkTimes) {
      const room::Scenario s = DoubleTalkRoom(farSpeech, nearSpeech, from);
      const room::DoubleTalkSet set = room::MakeDoubleTalkSet(s);
      double unused = 0.0;
      StartAlike();
      const std::vector<int16_t> a = c.run(set.withTalk, s, &unused);
      const std::vector<int16_t> b = c.run(set.withoutTalk, s, &unused);
      const std::vector<int16_t> only = c.run(set.alone, s, &unused);
      const double erle = room::RatioToDifference(set.withTalk.echo, a, only, from, from + 4.0, c.outDelay);
      const double loss = room::RatioToDifference(set.withTalk.talk, a, b, from, from + 4.0, c.outDelay);
      std::printf(" %.0f s %.2f / %.2f;", from, erle, loss);
      erleSum += erle;
      lossSum += loss;
    }
    std::printf("\n");
    const double n = sizeof(kTalkTimes) / sizeof(kTalkTimes[0]);
    Print("aec." + c.name + ".double_talk_times.erle_mean_db", erleSum / n);
    Print("aec." + c.name + ".double_talk_times.near_speech_attenuation_mean_db", lossSum / n);
  }
}

// A path that gets shorter: 30 ms (ERL 9 dB) until 50 s, then 4 ms (ERL
// 9 dB), 110 s in all, on four room seeds. Our delay control may try a new
// bulk delay for the 30 ms path once its 30 s hold is over, and takes it
// only when it cancels better; once taken, it can be taken back only when
// the hold ends again. The peers have no such hold. Figures are the means over the seeds; for ours the
// number of runs in which a bulk delay was set and taken back is printed too.
void RunShorteningPath(const std::vector<double>& farSpeech) {
  const int kSeeds = 4;
  for (const Candidate& c : Candidates()) {
    double before = 0.0, during = 0.0, after = 0.0;
    int set = 0, back = 0;
    for (int seed = 1; seed <= kSeeds; ++seed) {
      room::Scenario s;
      s.seconds = 110.0;
      s.delayMs = 30;
      s.erlDb = 9.0;
      s.changeAt = 50.0;
      s.delayMs2 = 4;
      s.erlDb2 = 9.0;
      s.farSource = &farSpeech;
      s.seed = static_cast<uint32_t>(seed);
      const room::Signals sig = room::Make(s);
      double cpu = 0.0;
      std::vector<int16_t> out;
      if (c.pipelineAligned) {
        room::PipelineRun run = room::RunPipeline(sig);
        bool wasSet = false, cameBack = false;
        for (size_t p = 50 * 50; p < run.bulkDelay.size(); ++p) {  // from the change on
          if (p == 50 * 50) wasSet = run.bulkDelay[p] != run.bulkDelay[0];
          if (wasSet && run.bulkDelay[p] == run.bulkDelay[0]) cameBack = true;
        }
        set += wasSet;
        back += cameBack;
        out = std::move(run.out);
      } else {
        out = c.run(sig, s, &cpu);
      }
      const std::vector<double>& echo = sig.echo;
      const std::vector<int16_t>& near = sig.near;
      before += room::Erle(echo, near, out, 40.0, 50.0, c.outDelay) / kSeeds;
      during += room::Erle(echo, near, out, 52.0, 68.0, c.outDelay) / kSeeds;
      after += room::Erle(echo, near, out, 80.0, 110.0, c.outDelay) / kSeeds;
    }
    const std::string p = "aec." + c.name + ".shorter_path.";
    Print(p + "erle_before_change_db", before);
    Print(p + "erle_52_to_68s_db", during);
    Print(p + "erle_80_to_110s_db", after);
    if (c.pipelineAligned) {
      Print(p + "runs_with_bulk_delay_at_change", set, "%.0f");
      Print(p + "runs_bulk_delay_taken_back", back, "%.0f");
    }
  }
}

// A room that changes: the echo path shortens and lengthens by 10 to 40 ms
// every 20 s (30, 16, 46, 20, 56, 30 ms) while the far end talks with its
// pauses, 120 s on two room seeds. For each change: the seconds until the
// echo reduction of a 1-s window (far end talking) is back at 30 dB (the
// time to the next change when it never is), and the least reduction of a
// window after that until the next change. Printed: the mean and the
// longest recovery, the least reduction after recovery, and the mean
// reduction over each run's last 10 s of every path.
void RunChangingRoom(const std::vector<double>& farSpeech) {
  const int kSeeds = 2;
  for (const Candidate& c : Candidates()) {
    double meanRecovery = 0.0, longest = 0.0, worstAfter = 200.0, settled = 0.0;
    int counted = 0, settledWindows = 0;
    for (int seed = 1; seed <= kSeeds; ++seed) {
      room::Scenario s;
      s.seconds = 120.0;
      s.delayMs = 30;
      s.erlDb = 9.0;
      s.changes = {{20, 16, 9.0}, {40, 46, 9.0}, {60, 20, 12.0}, {80, 56, 6.0}, {100, 30, 9.0}};
      s.farSource = &farSpeech;
      s.seed = static_cast<uint32_t>(10 + seed);
      const room::Signals sig = room::Make(s);
      double cpu = 0.0;
      const std::vector<int16_t> out = c.run(sig, s, &cpu);
      std::vector<double> starts = {0.0};
      for (const room::PathChange& change : s.changes) starts.push_back(change.at);
      for (size_t k = 0; k < starts.size(); ++k) {
        const double at = starts[k], next = k + 1 < starts.size() ? starts[k + 1] : s.seconds;
        settled += room::Erle(sig.echo, sig.near, out, next - 10.0, next, c.outDelay);
        ++settledWindows;
        if (k == 0) continue;
        const room::Recovery r = room::RecoveryAfter(sig.echo, sig.near, out, at, next, 30.0, c.outDelay);
        worstAfter = std::min(worstAfter, r.leastAfter);
        const double recovered = r.seconds < 0.0 ? next - at : r.seconds;
        meanRecovery += recovered;
        longest = std::max(longest, recovered);
        ++counted;
      }
    }
    const std::string p = "aec." + c.name + ".changing_room.";
    Print(p + "recovery_to_30db_mean_s", meanRecovery / counted, "%.1f");
    Print(p + "recovery_to_30db_longest_s", longest, "%.1f");
    Print(p + "least_erle_after_recovery_db", worstAfter, "%.1f");
    Print(p + "erle_last_10s_of_each_path_db", settled / settledWindows, "%.1f");
  }
}

// Echo moves that nothing announces: the loudspeaker's stream jumps by 10
// to 30 ms both ways every 4 s (a playback underrun the sound server filled
// with silence, or captured audio lost), while the far end talks with its
// pauses, 60 s on two room seeds; no stamp shows the jumps (WebRTC is told
// the path's delay alone). For each jump: the seconds from the echo's
// return until the echo reduction of every quarter second stays above 30
// dB for a second (the time to the next jump when it never does). Printed:
// the mean and the longest, and the reduction over the second before each
// jump (how well each had converged).
void RunUnannouncedMoves(const std::vector<double>& farSpeech) {
  const int kSeeds = 2;
  const int extraMs[] = {10, 30, 20, 50, 30, 10, 40, 20, 0, 30, 10, 20, 0};
  for (const Candidate& c : Candidates()) {
    double mean = 0.0, longest = 0.0, before = 0.0;
    int counted = 0;
    for (int seed = 1; seed <= kSeeds; ++seed) {
      room::Scenario s;
      s.seconds = 60.0;
      s.delayMs = 30;
      s.erlDb = 9.0;
      s.silentGaps = true;
      for (int k = 0; k < 13; ++k) s.jumps.push_back({8.0 + 4.0 * k, extraMs[k]});
      s.farSource = &farSpeech;
      s.seed = static_cast<uint32_t>(20 + seed);
      const room::Signals sig = room::Make(s);
      double cpu = 0.0;
      const std::vector<int16_t> out = c.run(sig, s, &cpu);
      for (size_t k = 0; k < s.jumps.size(); ++k) {
        const double at = s.jumps[k].at, next = k + 1 < s.jumps.size() ? s.jumps[k + 1].at : s.seconds;
        const double settled = room::SettledAfter(sig.echo, sig.near, out, at, next, 30.0, c.outDelay);
        const double recovered = settled < 0.0 ? next - at : settled;
        mean += recovered;
        longest = std::max(longest, recovered);
        before += room::Erle(sig.echo, sig.near, out, at - 1.0, at, c.outDelay);
        ++counted;
      }
    }
    const std::string p = "aec." + c.name + ".unannounced_moves.";
    Print(p + "recovery_to_30db_mean_s", mean / counted, "%.2f");
    Print(p + "recovery_to_30db_longest_s", longest, "%.2f");
    Print(p + "erle_before_each_move_db", before / counted, "%.1f");
  }
}

// A room tried as a user's would be: far speech in Chinese and English with
// its pauses (about 100 s), its echo 10 dB down through a pure delay and a
// decaying noise tail (T60 150 ms, 120 ms long), near noise at -75 dBFS and
// no near talker. At 50 s, while the far end talks, the delay shortens from
// 30 to 16 ms. Per canceller, over the 1-s windows where the far end
// talks: the means of the 5-s windows from 45 s on, the mean of the 10 s
// after the change and the least 5-s window after it; and the same room
// with its delay steady at 8, 30 and 50 ms (the mean of 30 to 60 s).
void RunShortensMidTalk(const std::vector<double>& talk) {
  if (talk.empty()) return;
  auto scenario = [&](int delayMs, double seconds) {
    room::Scenario s = room::ReverberantRoom(delayMs, seconds);
    s.farSource = &talk;
    return s;
  };
  for (const Candidate& c : Candidates()) {
    const std::string p = "aec." + c.name + ".shortens_mid_talk.";
    room::Scenario s = scenario(30, 100.0);
    s.changeAt = 50.0;
    s.delayMs2 = 16;
    s.erlDb2 = 10.0;
    const room::Signals sig = room::Make(s);
    double cpu = 0.0;
    StartAlike();
    const std::vector<int16_t> out = c.run(sig, s, &cpu);
    bool talks = false;
    room::Erle(sig.echo, sig.near, out, s.changeAt, s.changeAt + 0.1, c.outDelay, &talks);
    Print(p + "far_end_talks_at_change", talks ? 1 : 0, "%.0f");
    std::printf("%swindows_from_45s_db:", p.c_str());
    double least = 200.0;
    for (double a = 45.0; a + 5.0 <= s.seconds; a += 5.0) {
      const double mean = room::MeanOfSeconds(sig, out, a, a + 5.0, c.outDelay);
      std::printf(" %.0f", mean);
      if (a >= s.changeAt && mean >= 0.0) least = std::min(least, mean);
    }
    std::printf("\n");
    Print(p + "erle_10s_after_change_db", room::MeanOfSeconds(sig, out, s.changeAt, s.changeAt + 10.0, c.outDelay), "%.1f");
    Print(p + "least_5s_after_change_db", least, "%.1f");
    Print(p + "erle_10s_before_change_db", room::MeanOfSeconds(sig, out, s.changeAt - 10.0, s.changeAt, c.outDelay), "%.1f");
    for (int delayMs : {8, 30, 50}) {
      const room::Scenario steady = scenario(delayMs, 60.0);
      const room::Signals steadySig = room::Make(steady);
      StartAlike();
      const std::vector<int16_t> steadyOut = c.run(steadySig, steady, &cpu);
      Print(p + "steady_" + std::to_string(delayMs) + "ms_db", room::MeanOfSeconds(steadySig, steadyOut, 30.0, 60.0, c.outDelay),
            "%.1f");
    }
  }
}

// The table of rooms whose path changes mid-talk (room::PathChangeCases:
// paths of 8 to 120 ms that shorten by 5 to 25 ms or lengthen by 14 ms,
// with the reference unmoved or moved before the change) on every far end
// given (speech from espeak-ng), 20 s after each change. One row a case:
// per canceller the mean of the 10 s after the change and the least 5-s
// window after it, over the 1-s windows where the far end talks. Then per
// canceller the cases that hold both 30 dB and 25 dB, and the least of each.
struct tagFarEnd {
  std::string name;
  std::vector<double> speech;
};

void RunPathChangeTable(const std::vector<tagFarEnd>& farEnds) {
  if (farEnds.empty()) return;
  const std::vector<Candidate> candidates = Candidates();
  std::vector<int> meeting(candidates.size(), 0);
  std::vector<double> leastMean(candidates.size(), 200.0), leastWindow(candidates.size(), 200.0);
  int cases = 0;
  std::printf("path_change_table: far end, path (ms), reference; per canceller the 10 s after the change / the "
              "least 5-s window (dB):");
  for (const Candidate& c : candidates) std::printf(" %s", c.name.c_str());
  std::printf("\n");
  for (const room::PathChangeCase& pc : room::PathChangeCases())
    for (const tagFarEnd& far : farEnds) {
      const room::Scenario s = room::PathChangeRoom(pc, far.speech, 20.0);
      const room::Signals sig = room::Make(s);
      std::printf("  %-10s %3d -> %3d %-7s", far.name.c_str(), pc.fromMs, pc.toMs, pc.moved ? "moved" : "unmoved");
      for (size_t i = 0; i < candidates.size(); ++i) {
        double cpu = 0.0;
        StartAlike();
        const std::vector<int16_t> out = candidates[i].run(sig, s, &cpu);
        const room::ChangeFigures f = room::AfterChange(sig, out, s.changeAt, s.seconds, candidates[i].outDelay);
        std::printf(" %5.1f/%-5.1f", f.mean10, f.least5);
        meeting[i] += f.mean10 >= 30.0 && f.least5 >= 25.0;
        leastMean[i] = std::min(leastMean[i], f.mean10);
        leastWindow[i] = std::min(leastWindow[i], f.least5);
      }
      std::printf("\n");
      ++cases;
    }
  Print("aec.path_change_table.cases", cases, "%.0f");
  for (size_t i = 0; i < candidates.size(); ++i) {
    const std::string p = "aec." + candidates[i].name + ".path_change_table.";
    Print(p + "cases_holding_30db_and_25db", meeting[i], "%.0f");
    Print(p + "least_10s_after_change_db", leastMean[i], "%.1f");
    Print(p + "least_5s_window_db", leastWindow[i], "%.1f");
  }
}

// Ours against each peer: CPU as a ratio (ours / peer, below 1 is cheaper)
// and echo reduction as a difference (ours - peer, in dB).
void PrintRatios(const std::map<std::string, double>& figures) {
  static const char* kPeers[] = {"speex", "speex_pp", "webrtc"};
  for (const char* peer : kPeers) {
    const std::string p = std::string("aec.") + peer + ".";
    auto ours = figures.find("aec.sonvel.cpu_per_20ms_frame_us");
    auto theirs = figures.find(p + "cpu_per_20ms_frame_us");
    if (ours == figures.end() || theirs == figures.end() || theirs->second <= 0.0) continue;
    Print(std::string("aec.ratio.cpu_sonvel_over_") + peer, ours->second / theirs->second, "%.2f");
    auto oursMedian = figures.find("aec.sonvel.cpu_per_20ms_frame_us_median_round");
    auto theirsMedian = figures.find(p + "cpu_per_20ms_frame_us_median_round");
    if (oursMedian != figures.end() && theirsMedian != figures.end() && theirsMedian->second > 0.0)
      Print(std::string("aec.ratio.cpu_sonvel_over_") + peer + "_median_rounds", oursMedian->second / theirsMedian->second,
            "%.2f");
    for (const char* measure : {"erle_steady_db", "erle_after_path_change_db", "erle_double_talk_db",
                                "double_talk_times.erle_mean_db",
                                "shorter_path.erle_80_to_110s_db", "changing_room.recovery_to_30db_longest_s",
                                "unannounced_moves.recovery_to_30db_longest_s",
                                "shortens_mid_talk.erle_10s_after_change_db",
                                "shortens_mid_talk.least_5s_after_change_db"}) {
      auto a = figures.find(std::string("aec.sonvel.") + measure);
      auto b = figures.find(p + measure);
      if (a != figures.end() && b != figures.end())
        Print(std::string("aec.diff.") + measure + "_sonvel_minus_" + peer, a->second - b->second, "%+.1f");
    }
  }
}

// Stop-band attenuation on a sine sweep (worst alias or image above the
// pass band), measured as the tests do.
double StopBand(const std::function<void(const int16_t*, int, int16_t*, int)>& resample, double inRate,
                double outRate, int inBlock, int outBlock) {
  const double amplitude = 16000.0;
  double worst = -200.0;
  const bool down = outRate < inRate;
  for (double f = down ? outRate / 2.0 + 600.0 : 100.0; f < (down ? inRate / 2.0 : 3400.0); f += 250.0) {
    const std::vector<int16_t> in = testsig::Sine(f, inRate, inBlock * 60, amplitude);
    std::vector<int16_t> out(outBlock * 60);
    for (int b = 0; b < 60; ++b) resample(&in[b * inBlock], inBlock, &out[b * outBlock], outBlock);
    if (down) {
      const double alias = outRate - f;
      worst = std::max(worst, testsig::ToneLevel(out, out.size() / 4, alias, outRate, amplitude));
    } else {
      for (double image = inRate - f; image < outRate / 2.0; image += inRate)
        if (image >= inRate / 2.0 + 600.0)
          worst = std::max(worst, testsig::ToneLevel(out, out.size() / 4, image, outRate, amplitude));
    }
  }
  return worst;
}

void RunResamplers(bool cpuOnly) {
  struct Ratio {
    int inRate, outRate, inBlock, outBlock;
  } ratios[] = {{16000, 8000, 320, 160}, {8000, 16000, 160, 320}, {8000, 22050, 160, 441}, {22050, 8000, 441, 160}};
  const std::vector<int16_t> noise = testsig::ToPcm(testsig::WhiteNoise(22050 * 20, 4000.0, 3));
  for (const Ratio& r : ratios) {
    const std::string tag = std::to_string(r.inRate) + "_" + std::to_string(r.outRate);
    struct Engine {
      std::string name;
      std::function<void(const int16_t*, int, int16_t*, int)> resample;
      std::function<void()> reset;
    };
    std::vector<Engine> engines;
    std::shared_ptr<Resampler> ours;
    engines.push_back({"sonvel", [&](const int16_t* in, int n, int16_t* out, int m) { ours->Process(in, n, out, m); },
                       [&] { ours.reset(new Resampler(static_cast<double>(r.outRate) / r.inRate, 1)); }});
#ifdef SONVEL_BENCH_PEERS
    for (int quality : {3, 5}) {
      auto state = std::make_shared<SpeexResamplerState*>(nullptr);
      engines.push_back({"speex_q" + std::to_string(quality),
                         [state](const int16_t* in, int n, int16_t* out, int m) {
                           spx_uint32_t inLen = n, outLen = m;
                           speex_resampler_process_int(*state, 0, in, &inLen, out, &outLen);
                         },
                         [state, r, quality] {
                           if (*state) speex_resampler_destroy(*state);
                           int err = 0;
                           *state = speex_resampler_init(1, r.inRate, r.outRate, quality, &err);
                           speex_resampler_skip_zeros(*state);
                         }});
    }
#endif
    for (Engine& e : engines) {
      e.reset();
      const int blocks = static_cast<int>(noise.size() / r.inBlock);
      std::vector<int16_t> out(r.outBlock);
      const double start = CpuSeconds();
      for (int rep = 0; rep < 5; ++rep)
        for (int b = 0; b < blocks; ++b) e.resample(&noise[b * r.inBlock], r.inBlock, out.data(), r.outBlock);
      const double cpu = CpuSeconds() - start;
      // A block is 20 ms at the lower rate (160 samples at 8000 Hz).
      Print("resampler." + e.name + "." + tag + ".cpu_per_20ms_block_us", cpu / (5.0 * blocks) * 1e6, "%.2f");
      if (cpuOnly) continue;
      e.reset();
      Print("resampler." + e.name + "." + tag + ".stopband_db",
            StopBand([&](const int16_t* in, int n, int16_t* o, int m) { e.resample(in, n, o, m); }, r.inRate,
                     r.outRate, r.inBlock, r.outBlock),
            "%.1f");
      e.reset();
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  bool cpuOnly = false;
  std::vector<const char*> files;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--cpu-only") == 0)
      cpuOnly = true;
    else
      files.push_back(argv[i]);
  }
  std::vector<double> farSpeech, nearSpeech, talk;
  if (files.size() >= 2) {
    farSpeech = ReadSpeech(files[0], 3000.0);
    nearSpeech = ReadSpeech(files[1], 1500.0);
  }
  std::vector<tagFarEnd> farEnds;
  for (size_t i = 2; i < files.size(); ++i) {
    std::string name = files[i];
    name = name.substr(name.find_last_of("/\\") + 1);
    farEnds.push_back({name.substr(0, name.find('.')), ReadSpeech(files[i], 3000.0)});
  }
  if (!farEnds.empty()) talk = farEnds.front().speech;
  std::printf("signals: %s\n", farSpeech.empty() ? "synthetic speech-like" : "recorded speech");
  RunCancellers(farSpeech, nearSpeech, cpuOnly);
  if (!cpuOnly) {
    RunDoubleTalkTimes(farSpeech, nearSpeech);
    RunShorteningPath(farSpeech);
    RunChangingRoom(farSpeech);
    RunUnannouncedMoves(farSpeech);
    RunShortensMidTalk(talk);
    RunPathChangeTable(farEnds);
  }
  PrintRatios(Figures());
  RunResamplers(cpuOnly);
  return 0;
}
