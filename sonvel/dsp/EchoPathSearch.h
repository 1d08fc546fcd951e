#pragma once
#include <cstdint>
#include <vector>

class FarHistory;

// Finds where the echo lies in the far stream over the whole span an echo
// can lie at, for when the filter in use has cancelled next to nothing for
// long: the pairing then lies where no filter fits (the echo moved after a
// stall of the playback and nothing found it, or the pairing went wrong
// before the filter ever cancelled), and the delay follower, which looks
// only near the pairing in use, does not see it.
//
// The near audio of the last 0.4 s is correlated with the far audio itself
// (their first differences: the upper frequencies, which tell one syllable
// from another) at every lag of the span at once, through the FFT. Where
// the far end talks alone the echo is a near copy of what was played and
// correlates at 0.9; over a near talker it correlates little, and nothing
// is found. The canceller tries a filter at what it finds beside the one
// in use and takes it only once it cancels better.
class EchoPathSearch {
 public:
  enum {
    // The near audio compared, and how long before the newest near audio
    // it ends: the far audio of an echo ahead of the pairing has then come
    // in too.
    kWindow = 6400,
    kGuard = 3200,
    kNearSamples = kWindow + kGuard,
    // The span: the echo from 0.1 s ahead of the pairing searched around
    // to 0.8 s behind it.
    kEarly = 1600,
    kLate = 12800,
    // The transform's size: the window and the span fit in it.
    kSize = 32768,
  };

  EchoPathSearch();
  ~EchoPathSearch();

  // captured: the near stream's kNearSamples up to the place end. Finds the
  // far place paired with near place 0 at which the echo's strongest copy
  // lies (*offset: near place n echoes far place n + *offset), from
  // pairing - kLate to pairing + kEarly. False when the far audio is not
  // held there or nothing correlates clearly.
  bool Find(const FarHistory& played, const int16_t* captured, int64_t end, int64_t pairing, int64_t* offset) {
    return Start(played, captured, end, pairing) && Finish(offset);
  }
  // The same in two halves of about equal cost, for two frames: Start
  // takes the audio in (false when there is too little), Finish ends the
  // search started last.
  bool Start(const FarHistory& played, const int16_t* captured, int64_t end, int64_t pairing);
  bool Finish(int64_t* offset);
  bool Started() const { return started_; }
  // The search started last ends unfinished (the streams were tied anew).
  void Drop() { started_ = false; }
  // The correlation at the best lag of the last search.
  double LastCorrelation() const { return lastCorrelation_; }

 private:
  // In-place transform of re/im (forward, or inverse unscaled).
  void Transform(bool inverse);

  std::vector<double> re_, im_;
  std::vector<double> cos_, sin_;
  std::vector<int> reversed_;
  std::vector<int16_t> far_;
  std::vector<double> farEnergy_;
  bool started_ = false;
  int64_t first_ = 0;       // the far place, less the near one, at lag 0
  int lowest_ = 0, highest_ = 0;  // the lags whose far audio is held
  double nearEnergy_ = 0.0;
  double lastCorrelation_ = 0.0;
  int searches_ = 0;
};
