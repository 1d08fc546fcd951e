// How many wrong login proofs the service program checks: limited by the
// address they come from, by all addresses together, and per account, yet
// never so that an account's owner is locked out.
//
// Each address has a budget of wrong proofs that refills at a rate; once
// all addresses together spent theirs, an address that failed lately waits.
// Each account has budgets too, spent when a proof comes and given back
// when it is right: a common one for any address, one kept for the
// addresses its owner logged in from before, and one for addresses without
// recent failures once the common one is spent. A greeting only asks
// whether a proof would be checked: a challenge nobody answers costs the
// account nothing. Guessing at one account from many addresses thus gets
// the common budget and the clean addresses' one, then a few tries a
// minute, while the owner still logs in from where he did before. The
// owner's addresses come from a source (the store) for an account not seen
// yet, so they outlive a restart. Every budget refills by the clock, which
// tests may set. Portable.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace corvan {

struct tagLoginLimits {
  // Wrong proofs an address may make (refilled at a rate), and all
  // addresses together.
  double addressFailures = 10;
  double addressFailuresPerSecond = 0.1;
  double allFailures = 200;
  double allFailuresPerSecond = 20;
  // Proofs checked for one account: from any address, from the addresses
  // its owner logged in from, and from addresses without recent failures
  // once the first is spent.
  double accountTries = 20;
  double accountTriesPerSecond = 1.0 / 30;
  double knownAddressTries = 10;
  double knownAddressTriesPerSecond = 0.1;
  double cleanAddressTries = 10;
  double cleanAddressTriesPerSecond = 1.0 / 60;
};

class CLoginThrottle {
 public:
  typedef std::chrono::steady_clock Clock;
  // Which of an account's budgets a login's proof is checked on.
  enum EBudget { NO_BUDGET, KNOWN_ADDRESS, ANY_ADDRESS, CLEAN_ADDRESS };
  // The addresses an account's owner logged in from, newest last.
  typedef std::function<std::vector<std::string>(int64_t account)> AddressSource;
  static constexpr size_t kKnownAddresses = 8;  // kept per account

  explicit CLoginThrottle(const tagLoginLimits& limits);
  void SetClock(std::function<Clock::time_point()> now);
  void SetAddressSource(AddressSource source) { m_source = std::move(source); }

  // At the greeting: whether a proof from the address would be checked now;
  // nothing is spent. False: the address or the account guessed too much.
  bool MayTry(const std::string& address, int64_t account);
  // At the proof: the account budget it is checked on (its try spent now),
  // or NO_BUDGET: refused unchecked.
  EBudget Admit(const std::string& address, int64_t account);
  // The proof was wrong: the address and all addresses pay; the account's
  // try stays spent.
  void Failed(const std::string& address);
  // The proof was right: the try comes back, and the address is the newest
  // one the owner logs in from.
  void Succeeded(const std::string& address, int64_t account, EBudget budget);

 private:
  // What may still be spent: refilled at a rate up to a bound.
  struct tagBudget {
    double left = 0;
    Clock::time_point at;
  };
  struct tagAccount {
    tagBudget any, known, clean;
    std::deque<std::string> addresses;  // the owner's latest, newest last
  };

  void Refill(tagBudget& b, double most, double perSecond);
  // Takes a try from b (only looks when !spend).
  bool Take(tagBudget& b, double most, double perSecond, bool spend);
  EBudget Choose(const std::string& address, int64_t account, bool spend);
  tagBudget& AddressBudget(const std::string& address);
  tagAccount& Account(int64_t id);
  bool IsAddressThrottled(const std::string& address);
  bool HasRecentFailures(const std::string& address);
  tagBudget* BudgetOf(tagAccount& a, EBudget budget);

  tagLoginLimits m_limits;
  std::function<Clock::time_point()> m_now;
  AddressSource m_source;
  std::unordered_map<std::string, tagBudget> m_addresses;
  tagBudget m_all;
  std::unordered_map<int64_t, tagAccount> m_accounts;
};

}  // namespace corvan
