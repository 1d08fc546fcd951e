// The service program's network side on 127.0.0.1: the login exchange, what
// happens to garbage, the limits, and protocol cores that reach each other
// through it, also across a restart of the service.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "CCorvanCore.h"
#include "CoreClient.h"
#include "CServiceServer.h"
#include "LoginProof.h"
#include "Scrivel.h"
#include "RunningService.h"
#include "ServiceFixture.h"
#include "TestOutput.h"

using namespace corvan;
using namespace corvan::test;

namespace {

typedef std::chrono::steady_clock Clock;

TEST(ServiceServer, TheLoginProvesThePasswordAndTheServiceProvesItself) {
  CRunningService service;
  ASSERT_TRUE(service.Start(FreshDatabase("server_login.db")));
  CRawClient good;
  ASSERT_TRUE(good.Connect(service.Port()));
  std::string message;
  tagFrame welcome = good.LogIn("1", "pw", nullptr, &message);
  ASSERT_EQ(welcome.kind, FRAME_WELCOME);
  // The service's signature over this exchange, from the password's keys.
  std::string salt, nonce;
  Sha256Digest salted = SaltedPassword("s1", "pw", 16);
  Sha256Digest expected = LoginServerSignature(HmacSha256(salted, "Server Key"), message);
  EXPECT_EQ(welcome.payload, std::string(reinterpret_cast<const char*>(expected.data()), expected.size()));
  tagFrame f;
  ASSERT_TRUE(good.Read(f));
  ASSERT_EQ(f.kind, FRAME_RECORD);
  std::unique_ptr<_STRU_BASE> first(DecodeRecord(f.payload.data(), f.payload.size()));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->nCommand, 1300);

  struct Case { const char* what; const char* account; const char* password; } refused[] = {
      {"wrong password", "1", "PW"}, {"unknown account", "424242", "pw"}, {"demo account", "9", ""}};
  for (const auto& c : refused) {
    CRawClient again;
    ASSERT_TRUE(again.Connect(service.Port()));
    tagFrame answer = again.LogIn(c.account, c.password);
    EXPECT_EQ(answer.kind, FRAME_REFUSED) << c.what;
    EXPECT_TRUE(again.Closed()) << c.what;
  }

  // An unknown account is challenged like an account of the shipped
  // settings (16 hex digits of salt, the default count), with the same salt
  // every time, so the answers do not tell which accounts exist.
  std::string salts[2];
  for (std::string& salt : salts) {
    CRawClient client;
    ASSERT_TRUE(client.Connect(service.Port()));
    std::string serverNonce;
    uint32_t iterations = 0;
    ASSERT_TRUE(client.Hello("424242", "client-nonce-0123456789", salt, iterations, serverNonce));
    EXPECT_EQ(salt.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(salt.size(), 16u);
    EXPECT_EQ(iterations, uint32_t(kDefaultLoginIterations));
  }
  EXPECT_EQ(salts[0], salts[1]);

  // A proof seen on the wire does not open another exchange.
  CRawClient eavesdropped;
  ASSERT_TRUE(eavesdropped.Connect(service.Port()));
  Sha256Digest proof;
  ASSERT_EQ(eavesdropped.LogIn("2", "pw", &proof).kind, FRAME_WELCOME);
  CRawClient replay;
  ASSERT_TRUE(replay.Connect(service.Port()));
  std::string salt3, serverNonce3;
  uint32_t iterations3 = 0;
  ASSERT_TRUE(replay.Hello("2", "client-nonce-0123456789", salt3, iterations3, serverNonce3));
  replay.SendFrame(FRAME_PROOF, std::string(reinterpret_cast<const char*>(proof.data()), proof.size()));
  ASSERT_TRUE(replay.Read(f));
  EXPECT_EQ(f.kind, FRAME_REFUSED);
  service.Stop();
  EXPECT_EQ(service.Counters().logins, 2u);
  EXPECT_EQ(service.Counters().refusedLogins, 4u);
}

// Wrong passwords cost the address they come from, whichever account they
// name; the owner, elsewhere, still logs in.
TEST(ServiceServer, WrongPasswordsAreThrottledWhereTheyComeFromNotOnTheAccount) {
  tagServiceLimits limits;
  limits.addressFailures = 10;
  limits.addressFailuresPerSecond = 0.001;  // nothing comes back during the test
  CRunningService service(limits);
  ASSERT_TRUE(service.Start(FreshDatabase("server_throttle.db")));
  auto login = [&](const char* from, const char* account, const char* password) {
    CRawClient c;
    EXPECT_TRUE(c.Connect(service.Port(), from)) << from;
    return CRawClient::RefusedCode(c.LogIn(account, password));
  };
  // A guesser at one account, and one spread over accounts (an unknown one too).
  for (int i = 0; i < 10; ++i) EXPECT_EQ(login("127.0.0.2", "1", ("guess" + std::to_string(i)).c_str()), 2) << i;
  const char* accounts[] = {"1", "2", "424242"};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(login("127.0.0.3", accounts[i % 3], "guess"), 2) << i;
  for (const char* from : {"127.0.0.2", "127.0.0.3"}) {
    CRawClient c;  // refused at the hello, before any proof is checked
    ASSERT_TRUE(c.Connect(service.Port(), from));
    EXPECT_EQ(CRawClient::RefusedCode(c.HelloAnswer("2")), 3) << from;
    EXPECT_TRUE(c.Closed(10000)) << from;
  }
  CRawClient owner;  // the owner of the account guessed at is let in
  ASSERT_TRUE(owner.Connect(service.Port()));
  EXPECT_EQ(owner.LogIn("1", "pw").kind, FRAME_WELCOME);
  service.Stop();
  EXPECT_EQ(service.Counters().throttledLogins, 2u);
}

// Once all addresses together guessed too much, an address that guessed
// lately waits; one that did not is let in.
TEST(ServiceServer, GuessingFromManyAddressesSpendsACommonBudget) {
  tagServiceLimits limits;
  limits.allFailures = 4;
  limits.allFailuresPerSecond = 0.001;
  limits.addressFailuresPerSecond = 0.001;
  CRunningService service(limits);
  ASSERT_TRUE(service.Start(FreshDatabase("server_throttle_all.db")));
  for (const char* from : {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"}) {
    CRawClient c;
    ASSERT_TRUE(c.Connect(service.Port(), from));
    EXPECT_EQ(CRawClient::RefusedCode(c.LogIn("1", "guess")), 2) << from;
  }
  CRawClient again, clean;
  ASSERT_TRUE(again.Connect(service.Port(), "127.0.0.2"));
  EXPECT_EQ(CRawClient::RefusedCode(again.HelloAnswer("1")), 3);
  ASSERT_TRUE(clean.Connect(service.Port(), "127.0.0.6"));
  EXPECT_EQ(clean.LogIn("1", "pw").kind, FRAME_WELCOME);
}

// One wrong proof for account 1 from an address of the test's own (127.0.1.x).
// The refusal's code: 2 when the proof was checked, 3 when it was refused
// before.
int GuessFrom(uint16_t port, int address) {
  CRawClient c;
  std::string from = "127.0." + std::to_string(1 + address / 250) + "." + std::to_string(1 + address % 250);
  if (!c.Connect(port, from)) return -1;
  tagFrame f = c.HelloAnswer("1");
  if (f.kind != FRAME_CHALLENGE) return CRawClient::RefusedCode(f);
  c.SendFrame(FRAME_PROOF, std::string(Sha256Digest().size(), 'g'));
  if (!c.Read(f)) return -1;
  return CRawClient::RefusedCode(f);
}

// Guessing at one account from many addresses: after a first burst only a
// few proofs a minute are checked, and the owner still logs in from where
// he logged in before, all through the attack. The login's budgets run on
// a clock the test moves.
TEST(ServiceServer, GuessingAtOneAccountIsSlowAndItsOwnerStillLogsIn) {
  std::atomic<int> minutes{0};
  const Clock::time_point start = Clock::now();
  CRunningService service;
  service.loginClock = [&] { return start + std::chrono::minutes(minutes.load()); };
  ASSERT_TRUE(service.Start(FreshDatabase("server_throttle_account.db")));
  auto ownerLogsIn = [&] {
    CRawClient owner;  // from 127.0.0.1, as always
    return owner.Connect(service.Port()) && owner.LogIn("1", "pw").kind == FRAME_WELCOME;
  };
  ASSERT_TRUE(ownerLogsIn());
  int address = 0;
  auto attack = [&](int tries) {
    int checked = 0;
    for (int i = 0; i < tries; ++i, ++address) {
      int code = GuessFrom(service.Port(), address);
      EXPECT_TRUE(code == 2 || code == 3) << "address " << address << ": " << code;
      checked += code == 2;
    }
    return checked;
  };
  const tagLoginLimits limits;
  int burst = attack(100);
  std::printf("guessing at one account: %d of 100 proofs checked at once\n", burst);
  EXPECT_LE(burst, int(limits.accountTries + limits.cleanAddressTries)) << "the first burst";
  EXPECT_GT(burst, 0);
  EXPECT_TRUE(ownerLogsIn()) << "during the attack";
  for (int minute = 1; minute <= 3; ++minute) {
    minutes = minute;
    int checked = attack(40);
    std::printf("guessing at one account: %d of 40 proofs checked in minute %d\n", checked, minute);
    EXPECT_LE(checked, 4) << "minute " << minute;
    EXPECT_TRUE(ownerLogsIn()) << "minute " << minute;
  }
}

// One address holds challenges for an account open and never answers them,
// again and again: they cost the account nothing, the address keeps at
// most two (a newer one makes the oldest go) and each ends after the
// challenge's time. The owner, from addresses he never used, logs in all
// the while.
TEST(ServiceServer, ChallengesNobodyAnswersDoNotKeepTheOwnerOut) {
  tagServiceLimits limits;
  limits.loginTimeoutMs = 60000;  // only the challenge's own time ends them
  limits.challengeTimeoutMs = 2000;
  CRunningService service(limits);
  ASSERT_TRUE(service.Start(FreshDatabase("server_held_challenges.db")));
  const int kRounds = 2, kHeld = 30;
  for (int round = 0; round < kRounds; ++round) {
    std::vector<std::unique_ptr<CRawClient>> held;
    for (int i = 0; i < kHeld; ++i) {
      held.emplace_back(new CRawClient);
      ASSERT_TRUE(held.back()->Connect(service.Port(), "127.0.0.2"));
      EXPECT_EQ(held.back()->HelloAnswer("1").kind, FRAME_CHALLENGE) << "round " << round << ", link " << i;
    }
    CRawClient owner;
    ASSERT_TRUE(owner.Connect(service.Port(), "127.0.0." + std::to_string(10 + round)));
    EXPECT_EQ(owner.LogIn("1", "pw").kind, FRAME_WELCOME) << "round " << round;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
    for (int i = 0; i < kHeld; ++i) {
      int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
      EXPECT_TRUE(held[size_t(i)]->Closed(std::max(left, 0))) << "round " << round << ", link " << i;
    }
  }
  service.Stop();
  EXPECT_EQ(service.Counters().closedForCrowding, uint64_t(kRounds * (kHeld - 2))) << "made room for newer ones";
  EXPECT_EQ(service.Counters().closedForTimeout, uint64_t(kRounds * 2)) << "ended unanswered";
  EXPECT_EQ(service.Counters().logins, uint64_t(kRounds));
}

// The addresses an owner logged in from are kept in the store: after a
// restart, guessing at his account from many addresses lets him in from his
// usual one still, while an address he never used waits.
TEST(ServiceServer, TheOwnersUsualAddressOutlivesARestart) {
  const Clock::time_point start = Clock::now();
  CRunningService service;
  service.loginClock = [start] { return start; };  // no budget refills during the test
  const std::string path = FreshDatabase("server_usual_address.db");
  ASSERT_TRUE(service.Start(path));
  {
    CRawClient owner;  // from 127.0.0.1, his usual address
    ASSERT_TRUE(owner.Connect(service.Port()));
    ASSERT_EQ(owner.LogIn("1", "pw").kind, FRAME_WELCOME);
  }
  service.Stop();
  ASSERT_TRUE(service.Start(path));
  const tagLoginLimits limits;
  int checked = 0;
  for (int address = 0; address < 60; ++address) {
    int code = GuessFrom(service.Port(), address);
    EXPECT_TRUE(code == 2 || code == 3) << "address " << address << ": " << code;
    checked += code == 2;
  }
  EXPECT_EQ(checked, int(limits.accountTries + limits.cleanAddressTries)) << "the first burst";
  CRawClient elsewhere;
  ASSERT_TRUE(elsewhere.Connect(service.Port(), "127.0.0.9"));
  EXPECT_EQ(CRawClient::RefusedCode(elsewhere.HelloAnswer("1")), 3) << "an address never used waits";
  CRawClient owner;
  ASSERT_TRUE(owner.Connect(service.Port()));
  EXPECT_EQ(owner.LogIn("1", "pw").kind, FRAME_WELCOME) << "from his usual address";
}

// Links that do not log in are few per address and in all: a new one makes
// the oldest go; they take no large frame and go after the login time.
TEST(ServiceServer, LinksThatDoNotLogInAreBounded) {
  tagServiceLimits limits;
  limits.maxUnauthenticatedPerAddress = 3;
  limits.maxUnauthenticated = 5;
  limits.loginTimeoutMs = 60000;  // only crowding closes them here
  CRunningService service(limits);
  ASSERT_TRUE(service.Start(FreshDatabase("server_unauthenticated.db")));
  CRawClient fromTwo[4], fromThree[3];
  for (CRawClient& c : fromTwo) ASSERT_TRUE(c.Connect(service.Port(), "127.0.0.2"));
  EXPECT_TRUE(fromTwo[0].Closed(10000)) << "the fourth link of an address makes its first go";
  for (CRawClient& c : fromThree) ASSERT_TRUE(c.Connect(service.Port(), "127.0.0.3"));
  // Six waiting from two addresses: the oldest of all went.
  EXPECT_TRUE(fromTwo[1].Closed(10000));
  CRawClient user;  // a login still gets through, and then counts no more
  ASSERT_TRUE(user.Connect(service.Port()));
  EXPECT_EQ(user.LogIn("1", "pw").kind, FRAME_WELCOME);
  EXPECT_TRUE(fromTwo[2].Closed(10000));

  // Before the login a frame is small: a large one (even half sent) ends the link.
  CRawClient fifth, large;  // five waiting again, then one more
  ASSERT_TRUE(fifth.Connect(service.Port(), "127.0.0.4"));
  ASSERT_TRUE(large.Connect(service.Port(), "127.0.0.4"));
  EXPECT_TRUE(fromTwo[3].Closed(10000));
  std::string half;
  AppendFrame(half, FRAME_HELLO, std::string(4000, 'x'));
  large.SendBytes(half.substr(0, 2000));
  EXPECT_TRUE(large.Closed(10000));
  service.Stop();
  EXPECT_EQ(service.Counters().closedForCrowding, 4u);
  EXPECT_EQ(service.Counters().oversized, 1u);
}

#ifndef _WIN32
// The login of ANewLoginGetsThroughWhenNoDescriptorIsLeft, when this program
// is started for it: it logs in and ends before any test runs.
struct tagLoginOfAChild {
  tagLoginOfAChild() {
    const char* port = getenv("CORVAN_TEST_LOGIN_PORT");
    const char* pin = getenv("CORVAN_TEST_LOGIN_PIN");
    if (!port || !pin) return;
    CRawClient user;
    user.readTimeoutMs = 10000;  // generous on a busy machine, far below the idle links' login time
    bool in = user.Connect(uint16_t(atoi(port)), std::string(), pin) && user.LogIn("1", "pw").kind == FRAME_WELCOME;
    _exit(in ? 0 : 1);
  }
} g_loginOfAChild;

size_t OpenDescriptors() {
  size_t n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d)) ++n;
    closedir(d);
  }
  return n;
}

// The service runs out of descriptors: idle links, many addresses, none
// logged in. A new login does not wait for the idle ones to time out: the
// oldest waiting links make room. (The idle links and
// the login come from a child process, whose descriptors are its own.)
TEST(ServiceServer, ANewLoginGetsThroughWhenNoDescriptorIsLeft) {
  tagServiceLimits limits;
  limits.maxUnauthenticatedPerAddress = 1000;  // descriptors run out first
  limits.loginTimeoutMs = 60000;               // the idle links do not time out during the test
  CRunningService service(limits);
  ASSERT_TRUE(service.Start(FreshDatabase("server_descriptors.db")));
  uint16_t port = service.Port();
  rlimit original;
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &original), 0);
  rlimit scarce = original;
  scarce.rlim_cur = OpenDescriptors() + 24;
  ASSERT_LT(scarce.rlim_cur, original.rlim_cur);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &scarce), 0);
  pid_t child = fork();
  if (child == 0) {
    setrlimit(RLIMIT_NOFILE, &original);
    sockaddr_in to = {}, from = {};
    to.sin_family = from.sin_family = AF_INET;
    to.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    for (int i = 0; i < 80; ++i) {
      int s = socket(AF_INET, SOCK_STREAM, 0);
      std::string source = "127.0.0." + std::to_string(2 + i % 8);
      inet_pton(AF_INET, source.c_str(), &from.sin_addr);
      if (s < 0 || bind(s, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
          connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0)
        _exit(2);
    }
    // The login from a process of its own (the idle links go with it): a
    // child of this process could find a lock of TLS held by a thread that
    // does not exist in it.
    std::string portText = std::to_string(port);
    setenv("CORVAN_TEST_LOGIN_PORT", portText.c_str(), 1);
    setenv("CORVAN_TEST_LOGIN_PIN", TestServiceKey().Pin().c_str(), 1);
    execl("/proc/self/exe", "corvan_service_test", static_cast<char*>(nullptr));
    _exit(3);
  }
  int status = -1;
  if (child > 0) {
    for (int i = 0; i < 1200 && waitpid(child, &status, WNOHANG) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!WIFEXITED(status)) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
    }
  }
  setrlimit(RLIMIT_NOFILE, &original);
  service.Stop();
  ASSERT_GT(child, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 2) << "the idle links could not be made";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the login did not get through";
  EXPECT_GT(service.Counters().closedForCrowding, 0u);
}
#endif

// Links that do not log in within the time go, silent or halfway through.
TEST(ServiceServer, ALinkThatDoesNotLogInInTimeGoes) {
  tagServiceLimits limits;
  limits.loginTimeoutMs = 1500;  // room for the TLS handshake and the hello on a busy machine
  CRunningService service(limits);
  ASSERT_TRUE(service.Start(FreshDatabase("server_login_time.db")));
  CRawClient silent, halfway;
  ASSERT_TRUE(silent.Connect(service.Port()));
  ASSERT_TRUE(halfway.Connect(service.Port()));
  EXPECT_EQ(halfway.HelloAnswer("1").kind, FRAME_CHALLENGE);
  EXPECT_TRUE(silent.Closed(5000));
  EXPECT_TRUE(halfway.Closed(5000));
  service.Stop();
  EXPECT_EQ(service.Counters().closedForTimeout, 2u);
}

TEST(ServiceServer, GarbageIsDroppedCountedAndEndsTheLink) {
  tagServiceLimits limits;
  limits.garbageLimit = 3;
  CRunningService service(limits);
  ASSERT_TRUE(service.Start(FreshDatabase("server_garbage.db")));

  CRawClient bad;
  ASSERT_TRUE(bad.Connect(service.Port()));
  ASSERT_EQ(bad.LogIn("1", "pw").kind, FRAME_WELCOME);
  _STRU_USER_LIST_FLAG_RQ unanswered;  // well formed, not answered: the link stays
  std::string wire;
  ASSERT_TRUE(EncodeRecord(615, &unanswered, wire));
  bad.SendFrame(FRAME_RECORD, wire);
  bad.SendFrame(FRAME_RECORD, "\x07\x05");      // malformed record
  bad.SendFrame(FRAME_RECORD, wire + "junk");   // trailing bytes
  bad.SendFrame(99, "");                        // unknown kind
  EXPECT_TRUE(bad.Closed());

  CRawClient huge;
  ASSERT_TRUE(huge.Connect(service.Port()));
  ASSERT_EQ(huge.LogIn("2", "pw").kind, FRAME_WELCOME);
  huge.SendBytes(std::string("\xFF\xFF\xFF\x7F\x01\x01", 6));  // 2 GiB claimed
  EXPECT_TRUE(huge.Closed());

  CRawClient early;  // a record before the login
  ASSERT_TRUE(early.Connect(service.Port()));
  early.SendFrame(FRAME_RECORD, wire);
  EXPECT_TRUE(early.Closed());

  CRawClient silent;  // says nothing at all: the login times out
  ASSERT_TRUE(silent.Connect(service.Port()));
  service.Stop();
  const tagServiceCounters& c = service.Counters();
  EXPECT_EQ(c.malformed, 2u);
  EXPECT_EQ(c.unknown, 2u);
  EXPECT_EQ(c.oversized, 1u);
  EXPECT_EQ(c.ignored, 1u);
  EXPECT_EQ(c.closedForGarbage, 3u);
}

TEST(ServiceServer, RequestRateIsLimitedPerLink) {
  tagServiceLimits limits;
  limits.requestsPerSecond = 5;
  limits.requestBurst = 10;
  CRunningService service(limits);
  ASSERT_TRUE(service.Start(FreshDatabase("server_rate.db")));
  CRawClient client;
  ASSERT_TRUE(client.Connect(service.Port()));
  ASSERT_EQ(client.LogIn("1", "pw").kind, FRAME_WELCOME);
  std::string burst;
  for (int i = 0; i < 100; ++i) AppendFrame(burst, FRAME_PING, "p");
  client.SendBytes(burst);
  int pongs = 0;
  tagFrame f;
  while (client.Read(f, 500))
    if (f.kind == FRAME_PONG) ++pongs;
  EXPECT_GE(pongs, 10);
  EXPECT_LE(pongs, 15);
  service.Stop();
  EXPECT_GE(service.Counters().limited, 85u);
}

TEST(ServiceServer, TwoCoresTalkAndAnOffLineMessageWaitsForTheNextLogin) {
  CRunningService service;
  ASSERT_TRUE(service.Start(FreshDatabase("server_talk.db")));
  CNetworkClient one(service.Port());
  ASSERT_TRUE(one.LogIn("1"));
  {
    CNetworkClient two(service.Port());
    size_t seen = one.sink.Count();
    ASSERT_TRUE(two.LogIn("2"));
    EXPECT_TRUE(one.sink.WaitForPresence(2, 2, seen));  // 1 sees 2 come on line
    EXPECT_EQ(one.Chat(2, "hello two"), 1);
    _STRU_TEXT_CHAT* got = two.sink.WaitForText("hello two");
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->i64UserId, 1);
    EXPECT_EQ(two.Chat(1, "hello one"), 1);
    ASSERT_NE(one.sink.WaitForText("hello one"), nullptr);
    seen = one.sink.Count();
  }  // 2 leaves
  EXPECT_TRUE(one.sink.WaitForPresence(2, 0));
  EXPECT_EQ(one.Chat(2, "are you there?"), 1);
  ASSERT_TRUE(one.RoundTrip());  // stored by now
  CNetworkClient twoAgain(service.Port());
  ASSERT_TRUE(twoAgain.LogIn("2"));
  _STRU_TEXT_CHAT* offline = twoAgain.sink.WaitForText("are you there?");
  ASSERT_NE(offline, nullptr);
  EXPECT_EQ(offline->i64UserId, 1);
  ASSERT_TRUE(twoAgain.RoundTrip());  // its acknowledgement was handled
  // A third login no longer finds it; it ends the second one, which hears
  // 1404 and does not look for the service again.
  CNetworkClient twoThird(service.Port());
  ASSERT_TRUE(twoThird.LogIn("2"));
  ASSERT_TRUE(twoThird.RoundTrip());
  EXPECT_EQ(twoThird.sink.WaitForText("are you there?", 0, 0), nullptr);
  EXPECT_TRUE(twoAgain.sink.WaitForCode(1404));
  // A bounded observation, not a wait for a step: a client that looked for
  // the service again would say 1402 as its link closed and probe 100 ms
  // later (the test client's timings); half a second sees that, and no
  // later step waits on it.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_FALSE(twoAgain.sink.WaitForCode(1402, 0, 0));
}

TEST(ServiceServer, CoresLogInAgainAfterTheServiceRestartsAndNothingStoredIsLost) {
  std::string path = FreshDatabase("server_restart.db");
  CRunningService service;
  ASSERT_TRUE(service.Start(path));
  uint16_t port = service.Port();
  CNetworkClient one(port), two(port);
  ASSERT_TRUE(one.LogIn("1"));
  ASSERT_TRUE(two.LogIn("2"));
  one.Chat(3, "for three, who is away");
  ASSERT_TRUE(one.RoundTrip());
  size_t mark1 = one.sink.Count(), mark2 = two.sink.Count();
  service.Stop();
  // Both hear that everyone went off-line and that they are off-line.
  ASSERT_TRUE(one.sink.WaitForCode(1402, mark1));
  ASSERT_TRUE(two.sink.WaitForCode(1402, mark2));
  EXPECT_TRUE(one.sink.WaitForCode(1400, mark1, 0));
  EXPECT_EQ(one.Chat(2, "lost"), 0);  // nothing to send it on
  ASSERT_TRUE(service.Start(path, port));
  // Once it answers again, they are told to log in again, and do.
  ASSERT_TRUE(one.sink.WaitForCode(1401, mark1));
  ASSERT_TRUE(two.sink.WaitForCode(1401, mark2));
  ASSERT_TRUE(one.LogIn("1"));
  ASSERT_TRUE(two.LogIn("2"));
  size_t mark = two.sink.Count();
  one.Chat(2, "after the restart");
  ASSERT_NE(two.sink.WaitForText("after the restart", mark), nullptr);
  service.Stop();
  CServiceStore store;
  std::string error;
  ASSERT_TRUE(store.Open(path, error));
  EXPECT_EQ(store.StoredCount(3), 1u);
}

// The program hears what a server would say; the log says why.
TEST(ServiceServer, ALoginWithoutAServiceFailsAsAServerWould) {
  const std::string log = testoutput::Path("corvan_login.log");
  std::remove(log.c_str());
  ASSERT_TRUE(InitLogAt(log.c_str()));
  CRunningService service;
  ASSERT_TRUE(service.Start(FreshDatabase("server_gone.db")));
  uint16_t port = service.Port();
  service.Stop();
  CNetworkClient client(port);
  client.SendLogin("1");
  auto* rs = client.sink.WaitFor<_STRU_LOGIN_RS>(1300);
  ASSERT_NE(rs, nullptr);
  EXPECT_EQ(rs->nResult, _STRU_LOGIN_RS::RESULT_UNREACHABLE);
  CRunningService other;
  ASSERT_TRUE(other.Start(FreshDatabase("server_gone2.db")));
  CNetworkClient refused(other.Port());
  refused.SendLogin("1", "nope-secret");
  auto* no = refused.sink.WaitFor<_STRU_LOGIN_RS>(1300);
  ASSERT_NE(no, nullptr);
  EXPECT_EQ(no->nResult, 2);
  // An address that guessed too much is refused at its greeting: the login
  // fails, without a word about the password.
  tagServiceLimits limits;
  limits.addressFailures = 1;
  limits.addressFailuresPerSecond = 0.001;
  CRunningService strict(limits);
  ASSERT_TRUE(strict.Start(FreshDatabase("server_gone3.db")));
  CRawClient guess;
  ASSERT_TRUE(guess.Connect(strict.Port()));
  ASSERT_EQ(CRawClient::RefusedCode(guess.LogIn("2", "guess")), 2);
  CNetworkClient throttled(strict.Port());
  throttled.SendLogin("1");
  auto* later = throttled.sink.WaitFor<_STRU_LOGIN_RS>(1300);
  ASSERT_NE(later, nullptr);
  EXPECT_EQ(later->nResult, -1);
  UnInitLog();
  const std::string text = FileText(log);
  EXPECT_NE(text.find("cannot be reached"), std::string::npos) << text;
  EXPECT_NE(text.find("refused by the service (code 2)"), std::string::npos) << text;
  EXPECT_NE(text.find("refused by the service (code 3)"), std::string::npos) << text;
  EXPECT_EQ(text.find("nope-secret"), std::string::npos);
}

TEST(ServiceServer, OnlyHostNamesAndAddressesAreResolved) {
  struct Case {
    const char* text;
    bool host;
  } cases[] = {
      {"127.0.0.1", true},        {"localhost", true},       {"vesk-demo.example.org", true},
      {"example.org.", true},     {"a1.b2", true},           {"", false},
      {"no such host", false},    {"host!", false},          {"999.1.1.1", false},
      {"1.2.3", false},           {"-start.example", false}, {"end-.example", false},
      {"two..dots", false},       {".lead", false},          {"\xBB\xD8\xC9\xF9", false},
      {"http://127.0.0.1", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsHostText(c.text), c.host) << c.text;
  EXPECT_FALSE(IsHostText(std::string(64, 'a') + ".org")) << "a label of 64 characters";
  EXPECT_TRUE(IsHostText(std::string(63, 'a') + ".org"));
  CTcpSocket socket;
  std::string error;
  EXPECT_FALSE(socket.Connect("no such host", 4001, 1000, error));
  EXPECT_NE(error.find("no host name"), std::string::npos) << error;
}

// A proxy of one connection at a time on 127.0.0.1: SOCKS5 with a user name
// and password, or HTTP CONNECT with Basic authorisation; it checks what the
// client says, then relays bytes both ways.
class CTestProxy {
 public:
  CTestProxy(uint8_t type, const std::string& user, const std::string& password)
      : m_type(type), m_user(user), m_password(password) {
    std::string error;
    m_listener.Listen("127.0.0.1", 0, error);
    m_thread = std::thread([this] { Run(); });
  }
  ~CTestProxy() { Finish(); }
  uint16_t Port() const { return m_listener.LocalPort(); }
  // Ends the proxy's thread; target and refused may be read afterwards.
  void Finish() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
  }
  std::string target, refused;  // what the client asked for; why it was refused

 private:
  void Run() {
    CTcpSocket client;
    while (!m_stop && !client.IsValid()) {
      std::vector<tagPollItem> items(1);
      items[0].handle = m_listener.Handle();
      if (PollSockets(items, 50) > 0) client = m_listener.Accept();
    }
    if (!client.IsValid() || !Handshake(client)) return;
    CTcpSocket upstream;
    std::string error;
    size_t colon = target.rfind(':');
    if (!upstream.Connect(target.substr(0, colon), uint16_t(atoi(target.c_str() + colon + 1)), 2000, error)) return;
    if (m_type == PROXY_SOCKS5) client.SendAll("\x05\x00\x00\x01\x7f\x00\x00\x01\x00\x00", 10, 2000);
    else SendText(client, "HTTP/1.1 200 Connection established\r\n\r\n");
    char buffer[8192];
    while (!m_stop) {
      std::vector<tagPollItem> items(2);
      items[0].handle = client.Handle();
      items[1].handle = upstream.Handle();
      PollSockets(items, 50);
      CTcpSocket* from[2] = {&client, &upstream};
      for (int i = 0; i < 2; ++i) {
        if (!items[i].readable) continue;
        int n = from[i]->Receive(buffer, sizeof buffer);
        if (n < 0 || (n > 0 && !from[1 - i]->SendAll(buffer, size_t(n), 2000))) return;
      }
    }
  }
  bool Handshake(CTcpSocket& c) {
    unsigned char b[512];
    if (m_type == PROXY_SOCKS5) {
      if (!c.ReceiveAll(b, 2, 2000) || b[0] != 5 || !c.ReceiveAll(b + 2, b[1], 2000)) return Refuse("greeting");
      c.SendAll("\x05\x02", 2, 2000);  // user name and password
      if (!c.ReceiveAll(b, 2, 2000) || !c.ReceiveAll(b + 2, b[1] + 1, 2000)) return Refuse("login");
      std::string user(reinterpret_cast<char*>(b + 2), b[1]);
      size_t plen = b[2 + b[1]];
      if (!c.ReceiveAll(b, plen, 2000)) return Refuse("password");
      bool ok = user == m_user && std::string(reinterpret_cast<char*>(b), plen) == m_password;
      c.SendAll(ok ? "\x01\x00" : "\x01\x01", 2, 2000);
      if (!ok) return Refuse("wrong login");
      if (!c.ReceiveAll(b, 5, 2000) || b[1] != 1 || b[3] != 3 || !c.ReceiveAll(b + 5, b[4] + 2, 2000))
        return Refuse("request");
      target = std::string(reinterpret_cast<char*>(b + 5), b[4]) + ":" + std::to_string(b[5 + b[4]] * 256 + b[6 + b[4]]);
      return true;
    }
    std::string head;
    while (head.size() < 4000 && head.find("\r\n\r\n") == std::string::npos) {
      char ch;
      if (!c.ReceiveAll(&ch, 1, 2000)) return Refuse("head");
      head += ch;
    }
    if (head.find("Proxy-Authorization: Basic " + Base64(m_user + ":" + m_password) + "\r\n") == std::string::npos) {
      SendText(c, "HTTP/1.1 407 Proxy Authentication Required\r\n\r\n");
      return Refuse("wrong login");
    }
    target = head.substr(8, head.find(' ', 8) - 8);
    return true;
  }
  static void SendText(CTcpSocket& c, const std::string& text) { c.SendAll(text.data(), text.size(), 2000); }
  bool Refuse(const char* why) {
    refused = why;
    return false;
  }

  uint8_t m_type;
  std::string m_user, m_password;
  CTcpSocket m_listener;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

TEST(ServiceServer, CoresReachTheServiceThroughHttpAndSocks5Proxies) {
  CRunningService service;
  ASSERT_TRUE(service.Start(FreshDatabase("server_proxy.db")));
  for (uint8_t type : {uint8_t(PROXY_SOCKS5), uint8_t(PROXY_HTTP)}) {
    {
      CTestProxy proxy(type, "proxy-user", "proxy-pass");
      CNetworkClient client(service.Port());
      client.proxyType = type;
      client.proxyPort = proxy.Port();
      client.proxyUser = "proxy-user";
      client.proxyPassword = "proxy-pass";
      EXPECT_TRUE(client.LogIn("1")) << int(type);
      proxy.Finish();
      EXPECT_EQ(proxy.target, "127.0.0.1:" + std::to_string(service.Port()));
    }
    CTestProxy strict(type, "proxy-user", "other");
    CNetworkClient refused(service.Port());
    refused.proxyType = type;
    refused.proxyPort = strict.Port();
    refused.proxyUser = "proxy-user";
    refused.proxyPassword = "proxy-pass";
    refused.SendLogin("1");
    auto* rs = refused.sink.WaitFor<_STRU_LOGIN_RS>(1300);
    ASSERT_NE(rs, nullptr);
    // A proxy that refuses is a way to the service that cannot be taken.
    EXPECT_EQ(rs->nResult, _STRU_LOGIN_RS::RESULT_UNREACHABLE) << int(type);
    strict.Finish();
    EXPECT_EQ(strict.refused, "wrong login");
  }
  EXPECT_EQ(Base64("Aladdin:open sesame"), "QWxhZGRpbjpvcGVuIHNlc2FtZQ==");
  EXPECT_EQ(Base64("ab"), "YWI=");
}

}  // namespace
