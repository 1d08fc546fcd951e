// Messages through the service: every one it takes is kept until the
// receiver's client acknowledges it, what waits goes out a window at a time,
// the sender hears that each message was taken or why it was refused, and
// no inbox can be filled by a stranger.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "CoreClient.h"
#include "LogCapture.h"
#include "PictureChunks.h"
#include "PictureName.h"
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
    return Request(_STRU_TEXT_CHAT::SEND_COMMAND, chat);
  }
  uint64_t SayInGroup(int32_t group, const std::string& text) {
    _STRU_CMM_CHAT_CM chat;
    chat.nCommunityId = group;
    chat.oChat.strText = text;
    return Request(1262, chat);
  }
  uint64_t Request(int command, const _STRU_BASE& record) {
    std::string wire;
    EncodeRecord(command, &record, wire);
    return RequestWire(wire);
  }
  // The request number, 0 when it could not be sent.
  uint64_t RequestWire(const std::string& wire) {
    if (!SendFrame(FRAME_RECORD, wire)) return 0;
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
  std::map<int, size_t> notices;                               // notices not kept, by command

 private:
  void Handle(const tagFrame& f, bool acknowledge) {
    if (f.kind == FRAME_RECEIPT) {
      CWireReader r(f.payload);
      uint64_t number = 0;
      uint32_t code = 0, wait = 0;
      if (r.U64(number) && r.U32(code) && r.U32(wait) && r.AtEnd()) receipts[number] = {code, wait};
      return;
    }
    if (f.kind == FRAME_RECORD) {
      int command = 0;
      std::unique_ptr<_STRU_BASE> record(DecodeRecord(f.payload.data(), f.payload.size(), &command));
      ++notices[command];
      return;
    }
    if (f.kind != FRAME_STORED) return;
    CWireReader r(f.payload);
    uint64_t number = 0;
    if (!r.U64(number)) return;
    std::unique_ptr<_STRU_BASE> record(DecodeRecord(r.Position(), r.Left()));
    if (auto* chat = dynamic_cast<_STRU_TEXT_CHAT*>(record.get())) texts.push_back(chat->strText.str());
    if (auto* chat = dynamic_cast<_STRU_CMM_CHAT_CM*>(record.get())) texts.push_back(chat->oChat.strText.str());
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

// Links carried by different serving threads: two senders send at once to
// a receiver of a third thread; each sender's messages arrive in the order
// sent, each once, and each sender hears every one taken. Links go to the
// threads in turn, and what the store committed is handed over by the
// first thread, so the messages, and the receipts of the second sender,
// cross from one thread to another.
TEST(ServiceDelivery, MessagesBetweenLinksOfDifferentServingThreadsArriveInOrderOnce) {
  tagServiceLimits limits;
  limits.servingThreads = 3;
  limits.requestsPerSecond = 10000;
  limits.requestBurst = 10000;
  CRunningService service(limits);
  service.extraSettings = AccountLines(21, {22, 23}) + AccountLines(22, {21, 23}) + AccountLines(23, {21, 22});
  ASSERT_TRUE(service.Start(FreshDatabase("delivery_threads.db")));
  CChatter first, receiver, second;  // on the first, second and third thread
  ASSERT_TRUE(first.Start(service.Port(), "21"));
  ASSERT_TRUE(receiver.Start(service.Port(), "22"));
  ASSERT_TRUE(second.Start(service.Port(), "23"));
  const int kCount = 300;
  auto sendAll = [&](CChatter& sender, const char* name) {
    for (int i = 0; i < kCount; ++i) sender.Say(22, std::string(name) + " " + std::to_string(i));
    sender.PumpUntil([&] { return sender.receipts.size() == size_t(kCount); }, 30000);
  };
  std::thread one([&] { sendAll(first, "a"); });
  std::thread other([&] { sendAll(second, "b"); });
  EXPECT_TRUE(receiver.PumpUntil([&] { return receiver.texts.size() >= size_t(2 * kCount); }, 30000));
  one.join();
  other.join();
  EXPECT_EQ(Count(first.receipts, RECEIPT_TAKEN), size_t(kCount));
  EXPECT_EQ(Count(second.receipts, RECEIPT_TAKEN), size_t(kCount));
  // Each was sent once: what the service handed over before a last message
  // from each sender, kept after all the others, is all there is.
  first.Say(22, "a end");
  second.Say(22, "b end");
  auto isEnd = [](const std::string& text) { return text == "a end" || text == "b end"; };
  auto ended = [&] { return std::count_if(receiver.texts.begin(), receiver.texts.end(), isEnd) == 2; };
  EXPECT_TRUE(receiver.PumpUntil(ended, 30000) && ended()) << "the last messages did not come";
  receiver.texts.erase(std::remove_if(receiver.texts.begin(), receiver.texts.end(), isEnd), receiver.texts.end());
  ASSERT_EQ(receiver.texts.size(), size_t(2 * kCount));
  std::map<std::string, std::vector<int>> bySender;
  for (const std::string& text : receiver.texts)
    bySender[text.substr(0, text.find(' '))].push_back(atoi(text.c_str() + text.find(' ') + 1));
  for (const char* name : {"a", "b"}) {
    const std::vector<int>& numbers = bySender[name];
    ASSERT_EQ(numbers.size(), size_t(kCount)) << name;
    for (int i = 0; i < kCount; ++i) ASSERT_EQ(numbers[size_t(i)], i) << name;
  }
  service.Stop();
  EXPECT_GE(service.Counters().framesAcross, uint64_t(kCount)) << "the links were not carried by different threads";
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

// A member floods a group with picture pieces while the other members, on
// line, read nothing. What waits for each of them stays within the sender's
// share of his link; what does not fit is refused aloud; every member stays
// connected and, reading at last, gets the group's next message.
TEST(ServiceDelivery, PicturePiecesFloodingAGroupKeepEveryMemberConnectedAndWhatWaitsBounded) {
  const int kMembers = 8;
  tagServiceLimits limits;
  limits.maxPendingBytes = 2 << 20;
  limits.requestsPerSecond = 10000;
  limits.requestBurst = 10000;
  CRunningService service(limits);
  std::string group = "[community 60]\nname=flood\nmembers=1";
  for (int i = 1; i <= kMembers; ++i) {
    service.extraSettings += AccountLines(300 + i);
    group += "," + std::to_string(300 + i);
  }
  service.extraSettings += group + "\n";
  ASSERT_TRUE(service.Start(FreshDatabase("delivery_group_flood.db")));
  std::vector<std::unique_ptr<CChatter>> members;
  for (int i = 1; i <= kMembers; ++i) {
    members.emplace_back(new CChatter);
    ASSERT_TRUE(members.back()->Start(service.Port(), std::to_string(300 + i).c_str())) << i;
  }
  CChatter sender;
  ASSERT_TRUE(sender.Start(service.Port(), "1"));
  sender.sendTimeoutMs = 30000;  // 9 MiB to a service that may wait for a busy processor
  // The pieces of a picture of 3 MiB, three times over: 9 MiB for each member.
  std::vector<std::string> pieces;
  {
    std::string bytes(kMaxPictureBytes, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7);
    uint64_t digest = picturename::AddToDigest(picturename::kDigestStart, bytes.data(), bytes.size());
    CPictureOutbox outbox;
    outbox.Add(tagPictureTarget{0, 60}, picturename::DigestHex(digest) + ".jpg", bytes);
    for (auto& piece : outbox.Take(kMaxPictureChunks)) {
      pieces.emplace_back();
      EncodeRecord(_STRU_PICTURE_CHUNK::COMMAND, piece.get(), pieces.back());
    }
  }
  ASSERT_EQ(pieces.size(), kMaxPictureChunks);
  for (int round = 0; round < 3; ++round)
    for (const std::string& piece : pieces) ASSERT_NE(sender.RequestWire(piece), 0u);
  uint64_t last = sender.SayInGroup(60, "after the pictures");
  ASSERT_TRUE(sender.PumpUntil([&] { return sender.receipts.count(last) != 0; }, 60000));
  ASSERT_EQ(sender.receipts.count(last), 1u);
  EXPECT_EQ(sender.receipts[last].first, uint32_t(RECEIPT_TAKEN));
  EXPECT_GT(Count(sender.receipts, RECEIPT_SHARE_FULL), 0u) << "pieces that did not fit are refused aloud";

  for (auto& m : members) {
    EXPECT_TRUE(m->PumpUntil([&] { return !m->texts.empty(); }, 30000)) << "a member's link was closed";
    ASSERT_EQ(m->texts.size(), 1u);
    EXPECT_EQ(m->texts[0], "after the pictures");
    EXPECT_GT(m->notices[_STRU_PICTURE_CHUNK::COMMAND], 0u);
  }
  service.Stop();
  std::printf("group flood: %zu pieces refused aloud, %llu copies dropped, at most %llu bytes of others waiting\n",
              Count(sender.receipts, RECEIPT_SHARE_FULL), (unsigned long long)service.Counters().droppedForShare,
              (unsigned long long)service.Counters().mostFromOthers);
  EXPECT_EQ(service.Counters().closedForBacklog, 0u);
  EXPECT_GT(service.Counters().droppedForShare, 0u);
  EXPECT_LE(service.Counters().mostFromOthers, kMembers * (limits.senderShareBytes + (64u << 10)))
      << "what waits for the members stays within the sender's share of each";
}

class DeliveryLogic : public ::testing::Test {
 protected:
  // extra: accounts and groups beyond the usual ones.
  void Start(const std::string& extra = std::string(), const tagQueueLimits& limits = tagQueueLimits()) {
    ASSERT_TRUE(OpenSeeded(store, ":memory:", false, extra));
    out.ackAtOnce = false;  // clients acknowledge for themselves
    logic.reset(new CServiceLogic(store, out, limits));
  }
  static SessionId S(int64_t account) { return SessionId(100 + account); }
  void Say(int64_t from, int64_t to, const std::string& text, uint64_t request) {
    _STRU_TEXT_CHAT chat;
    chat.i64UserId = to;
    chat.strText = text;
    logic->HandleRequest(S(from), _STRU_TEXT_CHAT::SEND_COMMAND, &chat, request);
  }
  void Post(int64_t from, int32_t community, const std::string& text, uint64_t request) {
    _STRU_CMM_CHAT_CM chat;
    chat.nCommunityId = community;
    chat.oChat.strText = text;
    logic->HandleRequest(S(from), 1262, &chat, request);
  }
  size_t ReceiptsOf(int64_t account, uint32_t code) {
    size_t n = 0;
    for (const auto& r : out.receipts) n += r.session == S(account) && r.code == code;
    return n;
  }
  // What the account's client gets at a login, acknowledging window after
  // window until nothing more comes: "sender:text" of each message or post
  // (a group's post with its group: "sender@group:text"), in order; the
  // numbers must rise.
  std::vector<std::string> ReadAtLogin(int64_t account) {
    std::vector<std::string> texts;
    logic->OpenSession(S(account), account, 0);
    int64_t last = 0;
    for (;;) {
      std::vector<tagDelivered> got = out.Take(S(account));
      int64_t before = last;
      for (const tagDelivered& d : got) {
        if (!d.stored) continue;
        EXPECT_GT(d.stored, last) << "numbers rise";
        last = d.stored;
        if (auto* chat = dynamic_cast<_STRU_TEXT_CHAT*>(d.record.get()))
          texts.push_back(std::to_string(chat->i64UserId) + ":" + chat->strText.str());
        if (auto* post = dynamic_cast<_STRU_CMM_CHAT_CM*>(d.record.get()))
          texts.push_back(std::to_string(post->oChat.i64UserId) + "@" + std::to_string(post->nCommunityId) + ":" +
                          post->oChat.strText.str());
      }
      if (last == before) break;
      logic->AckStored(S(account), last);
    }
    logic->CloseSession(S(account));
    out.Clear();
    return texts;
  }

  CServiceStore store;
  CRecordingOutbox out;
  std::unique_ptr<CServiceLogic> logic;
};

// A batch of notices the store refuses: its senders hear "not stored", and
// the log says why with SQLite's code and text.
TEST_F(DeliveryLogic, ABatchTheStoreRefusesIsLoggedWithSqlitesReason) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_EQ(sqlite3_exec(store.Database().Handle(),
                         "CREATE TEMP TRIGGER refuse BEFORE INSERT ON stored "
                         "BEGIN SELECT RAISE(ABORT, 'no room for it'); END;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  logic->OpenSession(S(1), 1, 0);
  CLogCapture log;
  Say(1, 2, "while you are away", 1);
  EXPECT_EQ(ReceiptsOf(1, RECEIPT_NOT_STORED), 1u);
  EXPECT_EQ(store.StoredCount(2), 0u);
  EXPECT_EQ(log.LevelOf("service", {"stored notices", "not stored", "SQLite 19", "no room for it"}), LOG_ERROR)
      << log.Lines();
}

// A notice reaches a client on line before its batch is committed. When
// the service dies before the commit, the client has seen a number that the
// store never kept: after the restart a new notice never gets it again (the
// client would take it for the one it had and not show it).
TEST(DeliveryNumbers, ANumberAClientSawIsNeverGivenAgainAfterACrash) {
  const std::string path = FreshDatabase("delivery_numbers.db");
  // A service on the file with 1 and 2 on line: the number 2 is handed for
  // a message from 1, and its receipt.
  auto handedOver = [&](const std::string& text, bool crash, uint32_t& receipt) {
    CServiceStore store;
    EXPECT_TRUE(OpenSeeded(store, path));
    CRecordingOutbox out;
    out.ackAtOnce = false;
    CServiceLogic logic(store, out);
    // The batch that would keep it never reaches the disk, as in a crash.
    if (crash) {
      EXPECT_EQ(sqlite3_exec(store.Database().Handle(),
                             "CREATE TEMP TRIGGER crash BEFORE INSERT ON stored "
                             "BEGIN SELECT RAISE(ABORT, 'the service died'); END;",
                             nullptr, nullptr, nullptr),
                SQLITE_OK);
    }
    logic.OpenSession(101, 1, 0);
    logic.OpenSession(102, 2, 0);
    _STRU_TEXT_CHAT chat;
    chat.i64UserId = 2;
    chat.strText = text;
    logic.HandleRequest(101, _STRU_TEXT_CHAT::SEND_COMMAND, &chat, 1);
    int64_t number = 0;
    for (const tagDelivered& d : out.Take(102)) number = std::max(number, d.stored);
    receipt = out.receipts.empty() ? 0 : out.receipts.back().code;
    return number;
  };
  uint32_t receipt = 0;
  const int64_t seen = handedOver("handed over, never kept", true, receipt);
  ASSERT_GT(seen, 0) << "the receiver on line was handed it at once";
  EXPECT_EQ(receipt, uint32_t(RECEIPT_NOT_STORED));
  EXPECT_GT(handedOver("after the restart", false, receipt), seen);
  EXPECT_EQ(receipt, uint32_t(RECEIPT_TAKEN));
}

// 3 keeps 1 as a friend but is nobody to 2: his share of 2's inbox is
// small, while 2's friend 1 still reaches him. 2 then gets what waits a
// window at a time, each window once the one before was acknowledged.
TEST_F(DeliveryLogic, AStrangerCannotFillAnInboxAndWhatWaitsComesAWindowAtATime) {
  Start();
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

// A client that acknowledges what waits for it notice by notice, as one on
// a slow link does, is handed each next one for one record read from the
// store, not for a page of them: what a slow reader costs the service does
// not grow with the window.
TEST_F(DeliveryLogic, AReaderWhoAcknowledgesEachNoticeCostsTheStoreOneRecordForIt) {
  Start();
  logic->OpenSession(S(1), 1, 0);
  const size_t kCount = 200;
  for (size_t i = 0; i < kCount; ++i) Say(1, 2, Numbered(int(i), 8000), uint64_t(i + 1));
  ASSERT_EQ(ReceiptsOf(1, RECEIPT_TAKEN), kCount);
  out.Clear();
  const uint64_t readBefore = store.StoredRecordsRead();
  logic->OpenSession(S(2), 2, 0);
  std::deque<int64_t> unread;
  std::vector<int64_t> numbers;
  while (numbers.size() < kCount) {
    for (const tagDelivered& d : out.Take(S(2)))
      if (d.stored) unread.push_back(d.stored);
    ASSERT_FALSE(unread.empty()) << "nothing more came after " << numbers.size();
    ASSERT_LE(unread.size(), 64u) << "a window, not everything";
    numbers.push_back(unread.front());
    unread.pop_front();
    logic->AckStored(S(2), numbers.back());
  }
  EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
  EXPECT_EQ(std::set<int64_t>(numbers.begin(), numbers.end()).size(), kCount);
  EXPECT_EQ(store.StoredCount(2), 0u);
  EXPECT_EQ(store.StoredRecordsRead() - readBefore, kCount) << "each record read from the store once, as it goes";
}

// However many strangers write to a user who is off line, together they
// take only their own share of his inbox: his friend's messages still get
// in after the flood.
TEST_F(DeliveryLogic, ManyStrangersCannotFillAnInboxAndAFriendStillGetsThrough) {
  const int kStrangers = 110, kEach = 20;
  std::string extra;
  for (int i = 0; i < kStrangers; ++i) extra += AccountLines(1000 + i);
  Start(extra);
  uint64_t request = 0;
  for (int i = 0; i < kStrangers; ++i) {
    logic->OpenSession(S(1000 + i), 1000 + i, 0);
    for (int k = 0; k < kEach; ++k) Say(1000 + i, 2, "stranger " + std::to_string(i), ++request);
  }
  size_t strangers = 0;
  for (int i = 0; i < kStrangers; ++i) strangers += ReceiptsOf(1000 + i, RECEIPT_TAKEN);
  EXPECT_LE(strangers, tagQueueLimits().strangersNotices);
  EXPECT_GT(strangers, 0u);
  logic->OpenSession(S(1), 1, 0);
  for (int k = 0; k < 5; ++k) Say(1, 2, Numbered(k, 20), uint64_t(k + 1));
  EXPECT_EQ(ReceiptsOf(1, RECEIPT_TAKEN), 5u) << "the friend's messages are taken";
  EXPECT_EQ(store.StoredCount(2), strangers + 5);
}

// Strangers together keep at most their share of an inbox whatever they
// send: messages, requests to join a group the user owns, invitations into
// their own group. A fellow member's post and a friend's message still get
// in.
TEST_F(DeliveryLogic, StrangersTogetherKeepAtMostTheirShareWhateverTheySend) {
  const int kStrangers = 30, kEachKind = 6;  // within one stranger's share of 20
  // The strangers keep 2 as a friend (so they may invite him), he keeps
  // none of them; 2 owns group 60 with 3, the strangers have group 61.
  std::string extra, theirs = "[community 61]\nname=theirs\nmanagers=1000\nmembers=";
  for (int i = 0; i < kStrangers; ++i) {
    extra += AccountLines(1000 + i, {2});
    theirs += (i ? "," : "") + std::to_string(1000 + i);
  }
  Start(extra + theirs + "\n[community 60]\nname=mine\nmanagers=2\nmembers=3\n");
  uint64_t request = 0;
  for (int i = 0; i < kStrangers; ++i) {
    int64_t stranger = 1000 + i;
    logic->OpenSession(S(stranger), stranger, 0);
    for (int k = 0; k < kEachKind; ++k) {
      Say(stranger, 2, "stranger " + std::to_string(i), ++request);
      _STRU_COMMUNITY_JOIN_ASK_RQ ask;
      ask.nCommunityId = 60;
      ask.strRequest = "let me in";
      logic->HandleRequest(S(stranger), 506, &ask, ++request);
      _STRU_COMMUNITY_ANSWER_RQ invite;
      invite.nCommunityId = 61;
      invite.i64Value = 2;
      invite.strText = "come";
      logic->HandleRequest(S(stranger), 508, &invite, ++request);
    }
  }
  size_t strangers = store.StoredCount(2);
  std::printf("strangers: %zu of %d notices kept\n", strangers, kStrangers * kEachKind * 3);
  EXPECT_LE(strangers, tagQueueLimits().strangersNotices);
  EXPECT_GT(strangers, 0u);
  logic->OpenSession(S(3), 3, 0);
  _STRU_CMM_CHAT_CM post;
  post.nCommunityId = 60;
  post.oChat.strText = "a fellow member's post";
  logic->HandleRequest(S(3), 1262, &post, 1);
  EXPECT_EQ(ReceiptsOf(3, RECEIPT_TAKEN), 1u);
  logic->OpenSession(S(1), 1, 0);
  Say(1, 2, "a friend's message", 1);
  EXPECT_EQ(ReceiptsOf(1, RECEIPT_TAKEN), 1u);
}

// A group post over its sender's budget is kept for no member: taken while
// the budget lets it in, refused as too fast otherwise. It is kept once, in
// the group, so it costs the budget once, however many members it has.
TEST_F(DeliveryLogic, AGroupPostIsKeptForEveryMemberOrRefused) {
  const int kMembers = 99;
  std::string extra, group = "[community 70]\nname=big\nmembers=1";
  for (int i = 0; i < kMembers; ++i) {
    extra += AccountLines(2000 + i);
    group += "," + std::to_string(2000 + i);
  }
  tagQueueLimits limits;
  limits.senderBurstBytes = 20000;  // one post of 16,000 bytes, not two
  limits.senderBytesPerSecond = 1;  // nothing comes back during the test
  Start(extra + group + "\n", limits);
  logic->OpenSession(S(1), 1, 0);
  Post(1, 70, Numbered(1, 16000), 1);
  ASSERT_EQ(out.receipts.size(), 1u);
  EXPECT_EQ(out.receipts[0].code, uint32_t(RECEIPT_TAKEN));
  Post(1, 70, Numbered(2, 16000), 2);
  ASSERT_EQ(out.receipts.size(), 2u);
  EXPECT_EQ(out.receipts[1].code, uint32_t(RECEIPT_TOO_FAST));
  for (int i = 0; i < kMembers; ++i) {
    std::vector<std::string> got = ReadAtLogin(2000 + i);
    ASSERT_EQ(got.size(), 1u) << "member " << 2000 + i;
    EXPECT_EQ(got[0], "1@70:" + Numbered(1, 16000));
  }
}

// Four members of a group post 500 posts each while member 2 is off line:
// the group keeps them, not 2's inbox, so his friend's messages are still
// taken, and 2 reads everything at his login, in the order taken.
TEST_F(DeliveryLogic, FourMembersPostingNeverFillAnInboxAndAFriendStillGetsThrough) {
  const int kPosters = 4, kEach = 500;
  std::string extra, group = "[community 80]\nname=busy\nmembers=2";
  for (int i = 0; i < kPosters; ++i) {
    extra += AccountLines(11 + i);
    group += "," + std::to_string(11 + i);
  }
  Start(extra + group + "\n");
  std::vector<std::string> expected;
  for (int i = 0; i < kPosters; ++i) {
    logic->OpenSession(S(11 + i), 11 + i, 0);
    for (int k = 0; k < kEach; ++k) {
      Post(11 + i, 80, "post " + std::to_string(k), uint64_t(k + 1));
      expected.push_back(std::to_string(11 + i) + "@80:post " + std::to_string(k));
    }
    EXPECT_EQ(ReceiptsOf(11 + i, RECEIPT_TAKEN), size_t(kEach)) << "poster " << 11 + i;
  }
  logic->OpenSession(S(1), 1, 0);
  for (int k = 0; k < 5; ++k) {
    Say(1, 2, Numbered(k, 20), uint64_t(k + 1));
    expected.push_back("1:" + Numbered(k, 20));
  }
  EXPECT_EQ(ReceiptsOf(1, RECEIPT_TAKEN), 5u) << "the friend's messages are taken";
  EXPECT_EQ(ReadAtLogin(2), expected);
}

// A post into a group where a member's inbox is full is kept for every
// member, that one too: the receipt says taken, and it is true.
TEST_F(DeliveryLogic, APostIntoAGroupWhereAMembersInboxIsFullReachesEveryMember) {
  const int kOthers = 97;  // with 1 and 2: 99 members
  std::string extra, group = "[community 81]\nname=full\nmembers=1,2";
  for (int i = 0; i < kOthers; ++i) {
    extra += AccountLines(3000 + i);
    group += "," + std::to_string(3000 + i);
  }
  tagQueueLimits limits;
  limits.inboxNotices = 50;  // a friend alone fills it
  limits.friendNotices = 50;
  Start(extra + group + "\n", limits);
  logic->OpenSession(S(1), 1, 0);
  for (int k = 0; k <= 50; ++k) Say(1, 2, Numbered(k, 20), uint64_t(k + 1));
  ASSERT_EQ(ReceiptsOf(1, RECEIPT_TAKEN), 50u);
  ASSERT_EQ(ReceiptsOf(1, RECEIPT_INBOX_FULL), 1u) << "2's inbox is full";
  out.receipts.clear();
  Post(1, 81, "to everybody", 100);
  ASSERT_EQ(out.receipts.size(), 1u);
  EXPECT_EQ(out.receipts[0].code, uint32_t(RECEIPT_TAKEN));
  std::vector<std::string> two = ReadAtLogin(2);
  ASSERT_EQ(two.size(), 51u);
  EXPECT_EQ(two.back(), "1@81:to everybody");
  for (int i = 0; i < kOthers; ++i)
    EXPECT_EQ(ReadAtLogin(3000 + i), std::vector<std::string>{"1@81:to everybody"}) << "member " << 3000 + i;
}

// A group keeps its newest posts within its bound. A member who was away
// longer is told, in the place of what was let go, that older posts were
// not kept; one on line got them all; one who joins reads from his join on;
// and a member reads each post once, from his place.
TEST_F(DeliveryLogic, AGroupKeepsItsNewestPostsAndTellsWhoWasAwayLongerThatOlderOnesWentAway) {
  tagQueueLimits limits;
  limits.groupPosts = 5;
  Start(AccountLines(4) + "[community 82]\nname=short\nmembers=1,2,3\n", limits);
  logic->OpenSession(S(1), 1, 0);
  logic->OpenSession(S(3), 3, 0);
  for (int k = 0; k < 8; ++k) Post(1, 82, "p" + std::to_string(k), uint64_t(k + 1));
  EXPECT_EQ(ReceiptsOf(1, RECEIPT_TAKEN), 8u);
  size_t heardOnLine = 0;
  for (const tagDelivered& d : out.Take(S(3))) heardOnLine += d.stored != 0;
  EXPECT_EQ(heardOnLine, 8u) << "a member on line gets every post at once";

  const std::string gap = "0@82:\xB8\xFC\xD4\xE7\xB5\xC4\xC8\xBA\xCF\xFB\xCF\xA2\xCE\xB4\xC4\xDC\xB1\xA3\xC1\xF4";
  EXPECT_EQ(ReadAtLogin(2), (std::vector<std::string>{gap, "1@82:p3", "1@82:p4", "1@82:p5", "1@82:p6", "1@82:p7"}));
  EXPECT_TRUE(ReadAtLogin(2).empty()) << "each post once";

  logic->OpenSession(S(4), 4, 0);
  _STRU_COMMUNITY_JOIN_RQ join;
  join.nCommunityId = 82;
  logic->HandleRequest(S(4), 504, &join);
  ASSERT_NE(store.MemberRole(82, 4), 0);
  logic->CloseSession(S(4));
  Post(1, 82, "after the join", 9);
  EXPECT_EQ(ReadAtLogin(4), std::vector<std::string>{"1@82:after the join"});
  EXPECT_EQ(ReadAtLogin(2), std::vector<std::string>{"1@82:after the join"});
}

}  // namespace
