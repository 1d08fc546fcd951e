// The calls the service relays, by the pair of accounts: who called and
// whether the one called accepted. It decides what may be relayed: only the
// one called answers a call that rings, either side ends a call there is,
// and media addresses pass only within an accepted call. Portable.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace corvan {

class CCallRegister {
 public:
  // A call rings (again, when the pair had one).
  void Ring(int64_t caller, int64_t callee);
  // The answer of answerer to the call with peer: an acceptance keeps it,
  // anything else ends it. False, changing nothing, when there is no call
  // for him to answer (his own, none, or one already accepted).
  bool Answer(int64_t answerer, int64_t peer, bool accepted);
  // Ends the pair's call; false when there was none.
  bool HangUp(int64_t a, int64_t b);
  bool IsAccepted(int64_t a, int64_t b) const;
  // Ends every call of the account (ringing or under way): the other parties.
  std::vector<int64_t> EndAllOf(int64_t account);

 private:
  struct tagCall {
    int64_t caller = 0;
    bool accepted = false;
  };
  static std::pair<int64_t, int64_t> Key(int64_t a, int64_t b) {
    return a < b ? std::make_pair(a, b) : std::make_pair(b, a);
  }

  std::map<std::pair<int64_t, int64_t>, tagCall> m_calls;  // smaller account first
};

}  // namespace corvan
