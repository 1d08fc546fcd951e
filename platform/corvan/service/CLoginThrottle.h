// How many wrong login proofs the service program checks: limited by the
// address they come from, by all addresses together, and per account, yet
// never so that an account's owner is locked out.
//
// Each address has a budget of wrong proofs that refills at a rate; once
// all addresses together spent theirs, an address that failed lately waits.
// Each account has budgets too, spent when its challenge is given and given
// back when the proof is right or never comes: a common one for any
// address, one kept for the addresses its owner logged in from before, and
// one for addresses without recent failures once the common one is spent.
// Guessing at one account from many addresses thus gets the common budget
// and the clean addresses' one, then a few tries a minute, while the owner
// still logs in from where he did before. Every budget refills by the
// clock, which tests may set. Portable.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <unordered_map>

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

  explicit CLoginThrottle(const tagLoginLimits& limits);
  void SetClock(std::function<Clock::time_point()> now);

  // At the greeting: the account budget that a proof from the address will
  // be checked on (its try spent now), or NO_BUDGET: refused, the address
  // or the account guessed too much.
  EBudget Admit(const std::string& address, int64_t account);
  // The proof was wrong: the address and all addresses pay; the account's
  // try stays spent.
  void Failed(const std::string& address);
  // The proof was right: the try comes back, and the address is one the
  // owner logs in from.
  void Succeeded(const std::string& address, int64_t account, EBudget budget);
  // No proof came: the try comes back.
  void Abandoned(int64_t account, EBudget budget);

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
  bool Spend(tagBudget& b, double most, double perSecond);
  tagBudget& AddressBudget(const std::string& address);
  tagAccount& Account(int64_t id);
  bool IsAddressThrottled(const std::string& address);
  bool HasRecentFailures(const std::string& address);
  tagBudget* BudgetOf(tagAccount& a, EBudget budget);

  tagLoginLimits m_limits;
  std::function<Clock::time_point()> m_now;
  std::unordered_map<std::string, tagBudget> m_addresses;
  tagBudget m_all;
  std::unordered_map<int64_t, tagAccount> m_accounts;
};

}  // namespace corvan
