#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "LatticeFilter.h"

class EchoCancellerCore;
class FarHistory;
class SubbandEchoFilter;

// Finds where the echo went when it jumped by a few milliseconds with no
// stamp showing it (under Wine a playback underrun that the sound server
// filled with silence, or a mixer stall): the filter in use then leaves
// much of the echo at once, while what it had learnt still describes the
// room, only at another pairing.
//
// It watches what the filter in use leaves of the echo while the far end
// talks: after the filter cancelled well, three frames in a row that leave
// much of it raise the suspicion. Once a couple of hundred milliseconds
// have come in since, it replays them: what the filter had learnt, run
// over the far audio at the pairing it learnt at and held to what it knew
// (LatticeFilter::HoldEchoPath), gives the echo as it would have come
// without a jump; the near audio is that echo some samples later or
// earlier, and their correlation tells how many, to the sample. The
// canceller then tries the learnt filter at that pairing beside the one in
// use.
//
// Near-end speech raises the error too but leaves no such copy: nothing is
// found, and the watch waits until the filter cancels well again.
class EchoJumpFinder {
 public:
  enum {
    kFrame = 320,
    // The filter bank's window (samples): its output is that much late at
    // most.
    kBankWindow = 384,
    // The replay: the learnt filter's delay line and model of the far
    // audio are filled first (its 128 ms and the filter bank's window),
    // then the stretch compared (100 ms), with the moves looked for (up to
    // 50 ms each way) on both sides.
    kLeadIn = 2560,
    kWindow = 1600,
    kMaxMove = 800,
    kNearReach = 160,
    // The wide search after several breaks: the echo up to 300 ms later
    // (each underrun makes it later by its gap) or 50 ms earlier.
    kWideCentre = 2000,
    kWideReach = 2800,
    // Near audio kept (about 1 s, a power of two): the replay, after a far
    // end that paused between the frames that raised the suspicion.
    kRing = 16384,
  };

  EchoJumpFinder();
  ~EchoJumpFinder();

  void Reset();
  // The near frame the filter in use gets (its first sample's place).
  void AddNear(int64_t place, const int16_t* samples);
  // After each frame the filter processed: its power before and after the
  // filter, and whether the far end talked in it. True once a jump is
  // suspected and the audio to find it has come in.
  bool Watch(int64_t place, double in, double out, bool farActive);
  // Where the echo lies now: the far place paired with near place 0 at
  // which the learnt filter (learnt by a filter like core's, at
  // learntPairing) fits. False when no clear copy of the echo was found;
  // the watch then waits until the filter cancels well again.
  bool Find(const FarHistory& far, int64_t learntPairing, const LatticeFilter::State& learnt,
            const EchoCancellerCore& core, int64_t* pairing);
  // The same after another part has moved the pairing after the echo (the
  // delay follower, from the levels: to a few milliseconds): where near
  // nearPairing, within kNearReach, the learnt filter fits to the sample.
  bool FindNear(const FarHistory& far, int64_t learntPairing, const LatticeFilter::State& learnt,
                const EchoCancellerCore& core, int64_t nearPairing, int64_t* pairing);
  // The same around the pairing the stamps' move puts the learnt filter at
  // (learntPairing), within kMaxMove: the stamps show a large move (a
  // playback stall) only roughly. A fit there counts however small the
  // move from it.
  bool FindAround(const FarHistory& far, int64_t learntPairing, const LatticeFilter::State& learnt,
                  const EchoCancellerCore& core, int64_t* pairing);
  // The same over the newest audio, from the echo 50 ms earlier to 300 ms
  // later than where the learnt filter fits at learntPairing: after several
  // breaks of the playback within a second, which together move the echo
  // beyond a search for one jump and each came before a search over the
  // last could end.
  bool FindWide(const FarHistory& far, int64_t learntPairing, const LatticeFilter::State& learnt,
                const EchoCancellerCore& core, int64_t* pairing);
  // The newest `count` near samples up to `end` (false when not all are held).
  bool RecentNear(int64_t end, int16_t* out, int count) const;
  // Something else moves the pairing (a trial): what was gathered goes.
  void Drop();

  bool Gathering() const { return state_ == kGathering; }
  // Whether the last search saw at least part of a copy of the echo moved
  // (by kMinMove samples or more): the echo moved, if perhaps more than
  // once within the stretch compared. Not so where it matched best without
  // a move (near speech over the echo) or nowhere (a changed room).
  bool LastSawAMove() const { return lastSawAMove_; }
  int Suspected() const { return suspected_; }
  int Found() const { return found_; }

 private:
  enum State { kWatching, kGathering, kHolding };
  int64_t WindowStart() const;
  // The learnt filter's echo (yEcho_, from the far audio alone) and the
  // near audio (xNear_), both through the filter bank, over the places
  // [from, end).
  bool Replay(const FarHistory& far, int64_t learntPairing, const LatticeFilter::State& learnt,
              const EchoCancellerCore& core, int64_t from, int64_t end);
  // Looks for the move within reach of centre (samples, the echo later
  // when positive) over the stretch from the place start.
  bool Search(const FarHistory& far, int64_t learntPairing, const LatticeFilter::State& learnt,
              const EchoCancellerCore& core, int64_t start, int centre, int reach, int minMove, int64_t* pairing);
  // The move within reach of centre at which the near audio matches the
  // learnt echo best over the stretch from the place start, and how well
  // (*match, a correlation of their first differences).
  int BestMove(int64_t start, int centre, int reach, double* match) const;

  State state_ = kWatching;
  double wellIn_ = 0.0, wellOut_ = 0.0, loudIn_ = 0.0;
  int sinceWell_ = 1 << 20;
  int bad_ = 0;
  int64_t firstBad_ = 0;
  int suspected_ = 0, found_ = 0;
  bool lastSawAMove_ = false;
  std::vector<int16_t> near_;
  int64_t nearEnd_ = 0;
  int64_t from_ = 0;  // the place of xNear_[0] and yEcho_[0]
  std::vector<float> xNear_, yEcho_;
  // The replay's filters: the learnt one, and one that passes the near
  // audio through the same filter bank.
  std::unique_ptr<SubbandEchoFilter> echo_, pass_;
};
