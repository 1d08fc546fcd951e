// Echo canceller and resampler benchmark: runs this library's canceller and,
// in the native build, the peers Speex DSP (with and without its
// preprocessor's residual echo suppression) and WebRTC audio processing over
// the same simulated room, and prints `name: value` lines.
//
//   sonvel_aec_bench [far.raw near.raw]   (16 kHz signed 16-bit mono speech)
#include <algorithm>
#include <chrono>
#include <cstdio>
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

// A canceller under test: gets the room's signals, returns its output at the
// positions of the near samples it belongs to, and the CPU seconds it used.
struct Candidate {
  std::string name;
  bool pipelineAligned;  // runs on the pipeline's near stream (see RoomSimulator.h)
  size_t outDelay;
  std::function<std::vector<int16_t>(const room::Signals&, int delayMs, int delayMs2, double changeAt, double* cpu)>
      run;
};

std::vector<int16_t> RunSonvel(const room::Signals& sig, int, int, double, double* cpu) {
  const double start = CpuSeconds();
  room::PipelineRun run = room::RunPipeline(sig);
  *cpu = CpuSeconds() - start;
  return run.out;
}

#ifdef SONVEL_BENCH_PEERS
std::vector<int16_t> RunSpeex(const room::Signals& sig, bool preprocess, double* cpu) {
  const int frame = 320;
  int rate = 16000;
  SpeexEchoState* echo = speex_echo_state_init(frame, 2048);
  speex_echo_ctl(echo, SPEEX_ECHO_SET_SAMPLING_RATE, &rate);
  SpeexPreprocessState* pre = nullptr;
  if (preprocess) {
    pre = speex_preprocess_state_init(frame, rate);
    speex_preprocess_ctl(pre, SPEEX_PREPROCESS_SET_ECHO_STATE, echo);
  }
  std::vector<int16_t> out(sig.nearAligned.size());
  const double start = CpuSeconds();
  for (size_t i = 0; i + frame <= out.size(); i += frame) {
    speex_echo_cancellation(echo, &sig.nearAligned[i], &sig.far[i], &out[i]);
    if (pre) speex_preprocess_run(pre, &out[i]);
  }
  *cpu = CpuSeconds() - start;
  if (pre) speex_preprocess_state_destroy(pre);
  speex_echo_state_destroy(echo);
  return out;
}

std::vector<int16_t> RunWebRtc(const room::Signals& sig, int delayMs, int delayMs2, double changeAt, double* cpu) {
  std::unique_ptr<webrtc::AudioProcessing> apm(webrtc::AudioProcessing::Create());
  apm->echo_cancellation()->Enable(true);
  apm->echo_cancellation()->set_suppression_level(webrtc::EchoCancellation::kModerateSuppression);
  apm->high_pass_filter()->Enable(true);
  const size_t frame = 160;
  std::vector<int16_t> out(sig.nearAligned.size());
  webrtc::AudioFrame far, near;
  const double start = CpuSeconds();
  for (size_t i = 0; i + frame <= out.size(); i += frame) {
    for (webrtc::AudioFrame* f : {&far, &near}) {
      f->sample_rate_hz_ = 16000;
      f->num_channels_ = 1;
      f->samples_per_channel_ = frame;
    }
    std::memcpy(far.data_, &sig.far[i], frame * 2);
    std::memcpy(near.data_, &sig.nearAligned[i], frame * 2);
    apm->ProcessReverseStream(&far);
    const bool changed = changeAt >= 0.0 && i >= static_cast<size_t>(changeAt * 16000);
    apm->set_stream_delay_ms(changed ? delayMs2 : delayMs);
    apm->ProcessStream(&near);
    std::memcpy(&out[i], near.data_, frame * 2);
  }
  *cpu = CpuSeconds() - start;
  return out;
}
#endif

std::vector<Candidate> Candidates() {
  std::vector<Candidate> c;
  c.push_back({"sonvel", true, kBankDelay, RunSonvel});
#ifdef SONVEL_BENCH_PEERS
  c.push_back({"speex", false, 0, [](const room::Signals& s, int, int, double, double* cpu) { return RunSpeex(s, false, cpu); }});
  c.push_back({"speex_pp", false, 0, [](const room::Signals& s, int, int, double, double* cpu) { return RunSpeex(s, true, cpu); }});
  c.push_back({"webrtc", false, 0, RunWebRtc});
#endif
  return c;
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

// The lattice's eight-wide path against its four-wide path on the same room:
// the cost of each and how many output samples differ (0: bit-identical).
void ComparePaths(const room::Signals& sig, double frames) {
  LatticeFilter probe(64, 24);
  Print("aec.sonvel.eight_wide_path_available", probe.WidePathAvailable() ? 1 : 0, "%.0f");
  if (!probe.WidePathAvailable()) return;
  std::vector<int16_t> outputs[2];
  for (int wide = 0; wide < 2; ++wide) {
    const double start = CpuSeconds();
    outputs[wide] = room::RunPipeline(sig, true, [wide](EchoCanceller& canceller) {
                      canceller.Core().Filter()->Lattice().UseWidePath(wide == 1);
                    }).out;
    const double cpu = CpuSeconds() - start;
    Print(std::string("aec.sonvel.") + (wide ? "eight" : "four") + "_wide.cpu_per_20ms_frame_us", cpu / frames * 1e6,
          "%.1f");
  }
  size_t differing = 0;
  for (size_t i = 0; i < outputs[0].size() && i < outputs[1].size(); ++i) differing += outputs[0][i] != outputs[1][i];
  Print("aec.sonvel.eight_vs_four_wide.samples_differing", static_cast<double>(differing), "%.0f");
}

void RunCancellers(const std::vector<double>& farSpeech, const std::vector<double>& nearSpeech, bool cpuOnly) {
  // 40 s: path A (16 ms, ERL 9 dB) until 20 s, then path B (30 ms, ERL 6 dB);
  // near speech from 32 to 36 s.
  room::Scenario s;
  s.seconds = 40.0;
  s.delayMs = 16;
  s.erlDb = 9.0;
  s.changeAt = 20.0;
  s.delayMs2 = 30;
  s.erlDb2 = 6.0;
  s.talkFrom = 32.0;
  s.talkTo = 36.0;
  s.farSource = &farSpeech;
  s.talkSource = &nearSpeech;
  const room::DoubleTalkSet set = room::MakeDoubleTalkSet(s);
  const room::Signals& withTalk = set.withTalk;
  const room::Signals& withoutTalk = set.withoutTalk;
  const room::Signals& alone = set.alone;
  const double frames = withTalk.near.size() / 320.0;

  ComparePaths(withTalk, frames);
  for (const Candidate& c : Candidates()) {
    double cpu = 0.0, unused = 0.0;
    const std::vector<int16_t> a = c.run(withTalk, s.delayMs, s.delayMs2, s.changeAt, &cpu);
    const std::string p = "aec." + c.name + ".";
    Print(p + "cpu_per_20ms_frame_us", cpu / frames * 1e6, "%.1f");
    Print(p + "cpu_percent_of_real_time", cpu / frames / 0.020 * 100.0, "%.2f");
    if (cpuOnly) continue;
    const std::vector<int16_t> b = c.run(withoutTalk, s.delayMs, s.delayMs2, s.changeAt, &unused);
    const std::vector<int16_t> only = c.run(alone, s.delayMs, s.delayMs2, s.changeAt, &unused);
    const std::vector<double>& echo = c.pipelineAligned ? withTalk.echo : withTalk.echoAligned;
    const std::vector<int16_t>& near = c.pipelineAligned ? withoutTalk.near : withoutTalk.nearAligned;
    Print(p + "erle_steady_db", room::Erle(echo, near, b, 10.0, 20.0, c.outDelay));
    Print(p + "erle_after_path_change_db", room::Erle(echo, near, b, 25.0, 32.0, c.outDelay));
    Print(p + "time_to_10db_s", room::TimeTo10Db(echo, near, b, 0.0, c.outDelay));
    Print(p + "reconverge_to_10db_after_change_s", room::TimeTo10Db(echo, near, b, 20.0, c.outDelay));
    Print(p + "erle_double_talk_db", room::RatioToDifference(echo, a, only, 32.0, 36.0, c.outDelay));
    Print(p + "near_speech_attenuation_double_talk_db",
          room::RatioToDifference(withTalk.talk, a, b, 32.0, 36.0, c.outDelay));
  }
}

// A path that gets shorter: 30 ms (ERL 9 dB) until 50 s, then 4 ms (ERL
// 9 dB), 110 s in all, on four room seeds. Our delay control sets a bulk delay
// for the 30 ms path when it finds the echo peak after its 30 s hold (in some
// rooms it does, in others the peak is not steady enough and no bulk delay is
// set); once set, it can be taken back only when the hold ends again. The
// peers have no such hold. Figures are the means over the seeds; for ours the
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
          if (p == 50 * 50) wasSet = run.bulkDelay[p] != 0;
          if (wasSet && run.bulkDelay[p] == 0) cameBack = true;
        }
        set += wasSet;
        back += cameBack;
        out = std::move(run.out);
      } else {
        out = c.run(sig, s.delayMs, s.delayMs2, s.changeAt, &cpu);
      }
      const std::vector<double>& echo = c.pipelineAligned ? sig.echo : sig.echoAligned;
      const std::vector<int16_t>& near = c.pipelineAligned ? sig.near : sig.nearAligned;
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
    for (const char* measure : {"erle_steady_db", "erle_after_path_change_db", "erle_double_talk_db",
                                "shorter_path.erle_80_to_110s_db"}) {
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
  std::vector<double> farSpeech, nearSpeech;
  if (files.size() >= 2) {
    farSpeech = ReadSpeech(files[0], 3000.0);
    nearSpeech = ReadSpeech(files[1], 1500.0);
  }
  std::printf("signals: %s\n", farSpeech.empty() ? "synthetic speech-like" : "recorded speech");
  RunCancellers(farSpeech, nearSpeech, cpuOnly);
  if (!cpuOnly) RunShorteningPath(farSpeech);
  PrintRatios(Figures());
  RunResamplers(cpuOnly);
  return 0;
}
