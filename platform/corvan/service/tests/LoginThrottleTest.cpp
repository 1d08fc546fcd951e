// The login's budgets on a clock the test moves: guessing at one account
// from ever new addresses gets a first burst, then a few tries a minute;
// the owner's usual address keeps its own share, also when it comes from
// the store; a greeting never answered, or a proof that is right, costs
// nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CLoginThrottle.h"

using namespace corvan;

namespace {

typedef CLoginThrottle::Clock Clock;

class LoginThrottle : public ::testing::Test {
 protected:
  void SetUp() override {
    throttle.SetClock([this] { return start + std::chrono::seconds(seconds); });
  }
  // Wrong proofs for account 1 from count new addresses: how many were checked.
  int Guess(int count) {
    int checked = 0;
    for (int i = 0; i < count; ++i) {
      std::string address = "10.0." + std::to_string(next / 250) + "." + std::to_string(next % 250);
      ++next;
      if (throttle.Admit(address, 1) == CLoginThrottle::NO_BUDGET) continue;
      throttle.Failed(address);
      ++checked;
    }
    return checked;
  }

  tagLoginLimits limits;
  CLoginThrottle throttle{limits};
  Clock::time_point start = Clock::now();
  long seconds = 0;
  int next = 0;
};

TEST_F(LoginThrottle, GuessingAtOneAccountGetsABurstThenAFewTriesAMinute) {
  const int burst = int(limits.accountTries + limits.cleanAddressTries);
  EXPECT_EQ(Guess(1000), burst);
  for (int minute = 1; minute <= 10; ++minute) {
    seconds = 60L * minute;
    int checked = Guess(1000);
    EXPECT_GE(checked, 2) << minute;
    EXPECT_LE(checked, 4) << minute;
  }
  EXPECT_NE(throttle.Admit("10.9.9.9", 2), CLoginThrottle::NO_BUDGET) << "another account is not held up";
}

TEST_F(LoginThrottle, TheOwnersUsualAddressKeepsItsShareWhileAnotherIsSpent) {
  CLoginThrottle::EBudget b = throttle.Admit("192.168.1.5", 1);
  ASSERT_NE(b, CLoginThrottle::NO_BUDGET);
  throttle.Succeeded("192.168.1.5", 1, b);
  Guess(1000);
  EXPECT_EQ(throttle.Admit("192.168.1.77", 1), CLoginThrottle::NO_BUDGET) << "a new address waits";
  for (int i = 0; i < 20; ++i) {  // each login at once, none waits
    b = throttle.Admit("192.168.1.5", 1);
    ASSERT_EQ(b, CLoginThrottle::KNOWN_ADDRESS) << i;
    throttle.Succeeded("192.168.1.5", 1, b);
  }
  // A few typing errors of the owner are his own share's.
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(throttle.Admit("192.168.1.5", 1), CLoginThrottle::KNOWN_ADDRESS) << i;
    throttle.Failed("192.168.1.5");
  }
  EXPECT_EQ(throttle.Admit("192.168.1.5", 1), CLoginThrottle::KNOWN_ADDRESS);
}

TEST_F(LoginThrottle, AGreetingNotAnsweredCostsTheAccountNothing) {
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(throttle.MayTry("10.1.1.1", 1)) << i;
  EXPECT_EQ(Guess(1000), int(limits.accountTries + limits.cleanAddressTries));
  EXPECT_FALSE(throttle.MayTry("10.1.1.1", 1)) << "once guessing spent the budgets, a greeting hears so";
}

// The owner's addresses of an account the throttle has not seen yet come
// from the source (the service's store), newest last, the latest few kept.
TEST_F(LoginThrottle, TheOwnersAddressesComeFromTheSource) {
  std::vector<std::string> kept;
  for (int i = 0; i < 12; ++i) kept.push_back("192.168.2." + std::to_string(i));
  throttle.SetAddressSource([&](int64_t account) { return account == 1 ? kept : std::vector<std::string>(); });
  Guess(1000);
  EXPECT_EQ(throttle.Admit("192.168.2.11", 1), CLoginThrottle::KNOWN_ADDRESS);
  EXPECT_EQ(throttle.Admit("192.168.2.4", 1), CLoginThrottle::KNOWN_ADDRESS);
  EXPECT_EQ(throttle.Admit("192.168.2.3", 1), CLoginThrottle::NO_BUDGET) << "older than the latest eight";
}

// An address that failed lately gets no share of the clean addresses once
// the common budget is spent.
TEST_F(LoginThrottle, AnAddressThatFailedLatelyGetsNoCleanShare) {
  limits.accountTries = 1;
  CLoginThrottle strict(limits);
  strict.SetClock([this] { return start; });
  ASSERT_EQ(strict.Admit("10.2.2.2", 1), CLoginThrottle::ANY_ADDRESS);
  strict.Failed("10.2.2.2");
  EXPECT_EQ(strict.Admit("10.2.2.2", 1), CLoginThrottle::NO_BUDGET);
  EXPECT_EQ(strict.Admit("10.2.2.3", 1), CLoginThrottle::CLEAN_ADDRESS);
}

}  // namespace
