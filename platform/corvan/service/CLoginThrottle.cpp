/*
 * Keeps token budgets of wrong login proofs for each address and for all addresses together, plus
 * three budgets per account, each refilled from the settable clock only when it is read. Choose
 * serves both MayTry, which only looks, and Admit, which spends. It refuses a throttled address
 * first, then tries the account's known, common and clean budgets in that order. Failed charges
 * the address and the total; Succeeded refunds the budget Admit named and makes the address the
 * account's newest known one. Both maps stay bounded by forgetting entries whose budgets are full
 * again.
 */
#include "CLoginThrottle.h"

#include <algorithm>

namespace corvan {
namespace {

const size_t kMaxAddressesKept = 100000;
const size_t kMaxAccountsKept = 100000;

}  // namespace

// The total starts full; address and account budgets are made full when first looked up.
CLoginThrottle::CLoginThrottle(const tagLoginLimits& limits) : m_limits(limits), m_now(&Clock::now) {
  m_all.left = m_limits.allFailures;
  m_all.at = m_now();
}

// Stored stamps belong to the old clock, and Refill adds nothing while now is not after a stamp,
// so the total is restamped and both maps are dropped.
void CLoginThrottle::SetClock(std::function<Clock::time_point()> now) {
  m_now = std::move(now);
  m_all.at = m_now();
  m_addresses.clear();
  m_accounts.clear();
}

// Adds elapsed seconds times the rate, capped at most: at 0.1 per second with 3 left, 20 seconds
// later it holds min(10, 3 + 2) = 5.
void CLoginThrottle::Refill(tagBudget& b, double most, double perSecond) {
  Clock::time_point now = m_now();
  if (now > b.at) b.left = std::min(most, b.left + std::chrono::duration<double>(now - b.at).count() * perSecond);
  b.at = now;
}

bool CLoginThrottle::Take(tagBudget& b, double most, double perSecond, bool spend) {
  Refill(b, most, perSecond);
  // A partial refill below one whole try counts as empty.
  if (b.left < 1) return false;
  if (spend) b.left -= 1;
  return true;
}

CLoginThrottle::tagBudget& CLoginThrottle::AddressBudget(const std::string& address) {
  auto it = m_addresses.find(address);
  if (it == m_addresses.end()) {
    // Bounded: addresses whose budget is whole again are forgotten first.
    if (m_addresses.size() >= kMaxAddressesKept) {
      for (auto a = m_addresses.begin(); a != m_addresses.end();) {
        // Refilled before the test, so an address idle long enough counts as whole.
        Refill(a->second, m_limits.addressFailures, m_limits.addressFailuresPerSecond);
        a = a->second.left >= m_limits.addressFailures ? m_addresses.erase(a) : std::next(a);
      }
      // If every address still carries failures, the map is cleared and their penalties are
      // forgotten.
      if (m_addresses.size() >= kMaxAddressesKept) m_addresses.clear();
    }
    it = m_addresses.emplace(address, tagBudget{m_limits.addressFailures, m_now()}).first;
  }
  Refill(it->second, m_limits.addressFailures, m_limits.addressFailuresPerSecond);
  return it->second;
}

CLoginThrottle::tagAccount& CLoginThrottle::Account(int64_t id) {
  auto it = m_accounts.find(id);
  if (it != m_accounts.end()) return it->second;
  // Bounded: accounts whose budgets are whole go first (their addresses
  // come back from the source).
  if (m_accounts.size() >= kMaxAccountsKept) {
    for (auto a = m_accounts.begin(); a != m_accounts.end();) {
      tagAccount& x = a->second;
      Refill(x.any, m_limits.accountTries, m_limits.accountTriesPerSecond);
      Refill(x.clean, m_limits.cleanAddressTries, m_limits.cleanAddressTriesPerSecond);
      // Its known budget is not checked; with no source, an account is also kept while it has
      // known addresses.
      bool whole = (m_source || x.addresses.empty()) && x.any.left >= m_limits.accountTries &&
                   x.clean.left >= m_limits.cleanAddressTries;
      a = whole ? m_accounts.erase(a) : std::next(a);
    }
    // If none was whole, one arbitrary account makes room.
    if (m_accounts.size() >= kMaxAccountsKept) m_accounts.erase(m_accounts.begin());
  }
  tagAccount& a = m_accounts[id];
  Clock::time_point now = m_now();
  a.any = tagBudget{m_limits.accountTries, now};
  a.known = tagBudget{m_limits.knownAddressTries, now};
  a.clean = tagBudget{m_limits.cleanAddressTries, now};
  if (m_source) {
    std::vector<std::string> known = m_source(id);
    a.addresses.assign(known.begin(), known.end());
    while (a.addresses.size() > kKnownAddresses) a.addresses.pop_front();
  }
  return a;
}

bool CLoginThrottle::HasRecentFailures(const std::string& address) {
  auto it = m_addresses.find(address);
  return it != m_addresses.end() && AddressBudget(address).left < m_limits.addressFailures;
}

bool CLoginThrottle::IsAddressThrottled(const std::string& address) {
  if (m_addresses.find(address) == m_addresses.end()) return false;  // no wrong proof from there
  tagBudget& own = AddressBudget(address);
  Refill(m_all, m_limits.allFailures, m_limits.allFailuresPerSecond);
  // A full own budget passes even when the total is spent; an address that failed at all waits
  // then.
  return own.left < 1 || (m_all.left < 1 && own.left < m_limits.addressFailures);
}

// Known comes first so the owner does not spend the common budget; the clean one is used only
// after the common one is empty and the address has no failures.
CLoginThrottle::EBudget CLoginThrottle::Choose(const std::string& address, int64_t account, bool spend) {
  if (IsAddressThrottled(address)) return NO_BUDGET;
  tagAccount& a = Account(account);
  bool known = std::find(a.addresses.begin(), a.addresses.end(), address) != a.addresses.end();
  if (known && Take(a.known, m_limits.knownAddressTries, m_limits.knownAddressTriesPerSecond, spend))
    return KNOWN_ADDRESS;
  if (Take(a.any, m_limits.accountTries, m_limits.accountTriesPerSecond, spend)) return ANY_ADDRESS;
  if (!HasRecentFailures(address) &&
      Take(a.clean, m_limits.cleanAddressTries, m_limits.cleanAddressTriesPerSecond, spend))
    return CLEAN_ADDRESS;
  return NO_BUDGET;
}

bool CLoginThrottle::MayTry(const std::string& address, int64_t account) {
  return Choose(address, account, false) != NO_BUDGET;
}

CLoginThrottle::EBudget CLoginThrottle::Admit(const std::string& address, int64_t account) {
  return Choose(address, account, true);
}

// The entry made here is what IsAddressThrottled later checks; both budgets stop at zero.
void CLoginThrottle::Failed(const std::string& address) {
  tagBudget& own = AddressBudget(address);
  own.left = std::max(0.0, own.left - 1);
  Refill(m_all, m_limits.allFailures, m_limits.allFailuresPerSecond);
  m_all.left = std::max(0.0, m_all.left - 1);
}

CLoginThrottle::tagBudget* CLoginThrottle::BudgetOf(tagAccount& a, EBudget budget) {
  switch (budget) {
    case KNOWN_ADDRESS:
      return &a.known;
    case ANY_ADDRESS:
      return &a.any;
    case CLEAN_ADDRESS:
      return &a.clean;
    default:
      return nullptr;
  }
}

void CLoginThrottle::Succeeded(const std::string& address, int64_t account, EBudget budget) {
  tagAccount& a = Account(account);
  if (tagBudget* b = BudgetOf(a, budget)) b->left += 1;  // refilled up to its bound at the next use
  auto known = std::find(a.addresses.begin(), a.addresses.end(), address);
  if (known != a.addresses.end()) a.addresses.erase(known);
  a.addresses.push_back(address);
  // The address is moved to the back, so a repeat login does not duplicate it.
  if (a.addresses.size() > kKnownAddresses) a.addresses.pop_front();
}

}  // namespace corvan
