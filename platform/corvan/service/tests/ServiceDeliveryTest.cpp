// Messages through the service: every one it takes is kept until the
// receiver's client acknowledges it, what waits goes out a window at a time,
// the sender hears that each message was taken or why it was refused, and
// no inbox can be filled by a stranger.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "CoreClient.h"
#include "RunningService.h"
#include "ServiceFixture.h"

using namespace corvan;
using namespace corvan::test;

namespace {

typedef std::chrono::steady_clock Clock;

// A logged-in client on the wire by hand: what it sends is numbered as the
// service numbers requests; what it hears is sorted into receipts and texts.
class CChatter : public CRawClient {
 public:
  bool Start(uint16_t port, const char* account) {
    return Connect(port) && LogIn(account, "pw").kind == FRAME_WELCOME;
  }
  // The request number of the message.
  uint64_t Say(int64_t to, const std::string& text) {
    _STRU_TEXT_CHAT chat;
    chat.i64UserId = to;
    chat.strText = text;
    std::string wire;
    EncodeRecord(_STRU_TEXT_CHAT::SEND_COMMAND, &chat, wire);
    SendFrame(FRAME_RECORD, wire);
    return ++m_requests;
  }
  // Reads until done() holds or the time is up; stored notices are
  // acknowledged after each read when acknowledge is set. False when the
  // link closed.
  bool PumpUntil(const std::function<bool()>& done, int timeoutMs, bool acknowledge = true) {
    auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
      int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
      if (left <= 0) return true;
      tagFrame f;
      if (!Read(f, std::min(left, 200))) {
        if (IsClosed()) return false;
        continue;
      }
      Handle(f, acknowledge);
    }
    return true;
  }

  std::map<uint64_t, std::pair<uint32_t, uint32_t>> receipts;  // request: code, wait
  std::vector<std::string> texts;                              // messages heard, in order

 private:
  void Handle(const tagFrame& f, bool acknowledge) {
    if (f.kind == FRAME_RECEIPT) {
      CWireReader r(f.payload);
      uint64_t number = 0;
      uint32_t code = 0, wait = 0;
      if (r.U64(number) && r.U32(code) && r.U32(wait) && r.AtEnd()) receipts[number] = {code, wait};
      return;
    }
    if (f.kind != FRAME_STORED) return;
    CWireReader r(f.payload);
    uint64_t number = 0;
    if (!r.U64(number)) return;
    std::unique_ptr<_STRU_BASE> record(DecodeRecord(r.Position(), r.Left()));
    if (auto* chat = dynamic_cast<_STRU_TEXT_CHAT*>(record.get())) texts.push_back(chat->strText.str());
    if (!acknowledge) return;
    CWireWriter ack;
    ack.U64(number);
    SendFrame(FRAME_STORED_ACK, ack.Out());
  }
  uint64_t m_requests = 0;
};

std::string Numbered(int i, size_t size) {
  std::string text = "m" + std::to_string(i) + " ";
  text.resize(size, 'x');
  return text;
}

int NumberOf(const std::string& text) { return atoi(text.c_str() + 1); }

size_t Count(const std::map<uint64_t, std::pair<uint32_t, uint32_t>>& receipts, uint32_t code) {
  size_t n = 0;
  for (const auto& r : receipts) n += r.second.first == code;
  return n;
}

// A receiver on line who does not read: what cannot go to him waits in the
// store instead of in his link's buffer, his link stays, and he gets all of
// it, in order, once he reads.
TEST(ServiceDelivery, AReceiverWhoDoesNotReadLosesNothingAndTheSenderHearsEachMessageTaken) {
  tagServiceLimits limits;
  limits.maxPendingBytes = 256 << 10;
  limits.requestsPerSecond = 10000;
  limits.requestBurst = 10000;
  CRunningService service(limits);
  ASSERT_TRUE(service.Start(FreshDatabase("delivery_slow.db")));
  CChatter receiver, sender;
  ASSERT_TRUE(receiver.Start(service.Port(), "2"));
  ASSERT_TRUE(sender.Start(service.Port(), "1"));
  const int kCount = 200;  // 1.6 MB for a link that may hold 256 KiB
  for (int i = 0; i < kCount; ++i) sender.Say(2, Numbered(i, 8000));
  ASSERT_TRUE(sender.PumpUntil([&] { return sender.receipts.size() == size_t(kCount); }, 30000));
  ASSERT_EQ(sender.receipts.size(), size_t(kCount));
  EXPECT_EQ(Count(sender.receipts, RECEIPT_TAKEN), size_t(kCount));

  EXPECT_TRUE(receiver.PumpUntil([&] { return receiver.texts.size() >= size_t(kCount); }, 30000))
      << "the receiver's link was closed";
  ASSERT_EQ(receiver.texts.size(), size_t(kCount));
  for (int i = 0; i < kCount; ++i) EXPECT_EQ(NumberOf(receiver.texts[size_t(i)]), i);
  service.Stop();
  EXPECT_EQ(service.Counters().closedForBacklog, 0u);
}

// A burst over the link's rate: each request hears a receipt; those over
// the rate are refused with a wait, and exactly the others arrive.
TEST(ServiceDelivery, RequestsOverTheRateAreRefusedAloudAndNothingTakenIsLost) {
  tagServiceLimits limits;
  limits.requestsPerSecond = 20;
  limits.requestBurst = 50;
  CRunningService service(limits);
  ASSERT_TRUE(service.Start(FreshDatabase("delivery_rate.db")));
  CChatter receiver, sender;
  ASSERT_TRUE(receiver.Start(service.Port(), "2"));
  ASSERT_TRUE(sender.Start(service.Port(), "1"));
  const int kCount = 300;
  std::map<uint64_t, int> sent;
  for (int i = 0; i < kCount; ++i) sent[sender.Say(2, Numbered(i, 20))] = i;
  ASSERT_TRUE(sender.PumpUntil([&] { return sender.receipts.size() == size_t(kCount); }, 20000));
  ASSERT_EQ(sender.receipts.size(), size_t(kCount)) << "every request hears a receipt";
  std::set<int> taken;
  for (const auto& r : sender.receipts) {
    if (r.second.first == RECEIPT_TAKEN) {
      taken.insert(sent[r.first]);
      continue;
    }
    EXPECT_EQ(r.second.first, uint32_t(RECEIPT_TOO_FAST));
    EXPECT_GT(r.second.second, 0u) << "a wait before the retry";
  }
  EXPECT_GE(taken.size(), 50u);
  EXPECT_LT(taken.size(), size_t(kCount));
  ASSERT_TRUE(receiver.PumpUntil([&] { return receiver.texts.size() >= taken.size(); }, 20000));
  std::set<int> heard;
  for (const std::string& t : receiver.texts) heard.insert(NumberOf(t));
  EXPECT_EQ(heard, taken);
  EXPECT_EQ(receiver.texts.size(), taken.size());
}

// The protocol core sends again what the rate refused, after the wait.
TEST(ServiceDelivery, ACoreSendsAgainWhatTheRateRefused) {
  tagServiceLimits limits;
  limits.requestsPerSecond = 20;
  limits.requestBurst = 10;
  CRunningService service(limits);
  ASSERT_TRUE(service.Start(FreshDatabase("delivery_retry.db")));
  CNetworkClient one(service.Port()), two(service.Port());
  ASSERT_TRUE(one.LogIn("1"));
  ASSERT_TRUE(two.LogIn("2"));
  const int kCount = 60;
  for (int i = 0; i < kCount; ++i) ASSERT_EQ(one.Chat(2, Numbered(i, 10).c_str()), 1);
  for (int i = 0; i < kCount; ++i) EXPECT_NE(two.sink.WaitForText(Numbered(i, 10), 0, 20000), nullptr) << i;
}

class DeliveryLogic : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(OpenSeeded(store));
    out.ackAtOnce = false;  // clients acknowledge for themselves
    logic.reset(new CServiceLogic(store, out));
  }
  static SessionId S(int64_t account) { return SessionId(100 + account); }
  void Say(int64_t from, int64_t to, const std::string& text, uint64_t request) {
    _STRU_TEXT_CHAT chat;
    chat.i64UserId = to;
    chat.strText = text;
    logic->HandleRequest(S(from), _STRU_TEXT_CHAT::SEND_COMMAND, &chat, request);
  }
  size_t ReceiptsOf(int64_t account, uint32_t code) {
    size_t n = 0;
    for (const auto& r : out.receipts) n += r.session == S(account) && r.code == code;
    return n;
  }

  CServiceStore store;
  CRecordingOutbox out;
  std::unique_ptr<CServiceLogic> logic;
};

// 3 keeps 1 as a friend but is nobody to 2: his share of 2's inbox is
// small, while 2's friend 1 still reaches him. 2 then gets what waits a
// window at a time, each window once the one before was acknowledged.
TEST_F(DeliveryLogic, AStrangerCannotFillAnInboxAndWhatWaitsComesAWindowAtATime) {
  logic->OpenSession(S(1), 1, 0);
  logic->OpenSession(S(3), 3, 0);
  for (int i = 0; i < 100; ++i) Say(3, 2, "from three " + std::to_string(i), uint64_t(i + 1));
  for (int i = 0; i < 150; ++i) Say(1, 2, Numbered(i, 20), uint64_t(i + 1));
  size_t strangers = tagQueueLimits().strangerNotices;
  EXPECT_EQ(ReceiptsOf(3, RECEIPT_TAKEN), strangers);
  EXPECT_EQ(ReceiptsOf(3, RECEIPT_SHARE_FULL), 100 - strangers);
  EXPECT_EQ(ReceiptsOf(1, RECEIPT_TAKEN), 150u);
  EXPECT_EQ(store.StoredCount(2), 150 + strangers);

  out.Clear();
  logic->OpenSession(S(2), 2, 0);
  std::vector<int64_t> numbers;
  for (int window = 0; window < 10 && numbers.size() < 150 + strangers; ++window) {
    size_t before = numbers.size();
    for (const tagDelivered& d : out.Take(S(2)))
      if (d.stored) numbers.push_back(d.stored);
    ASSERT_GT(numbers.size(), before) << "window " << window;
    EXPECT_LE(numbers.size() - before, 64u) << "a window, not everything";
    logic->AckStored(S(2), numbers.back());
  }
  ASSERT_EQ(numbers.size(), 150 + strangers);
  EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
  EXPECT_EQ(std::set<int64_t>(numbers.begin(), numbers.end()).size(), numbers.size());
  EXPECT_EQ(store.StoredCount(2), 0u);
}

}  // namespace
