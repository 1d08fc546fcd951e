// Two transfer objects over loopback in one process: the operations' edge
// cases, clean transfers of every block-boundary size, user data on both
// sockets, resume after a cancel, clash names, the 60 s limits (through the
// clock, not by waiting), hostile datagrams and a full disk.
#include "CFtRelay.h"
#include "FileRecvSession.h"
#include "FileSendSession.h"
#include "FtPacket.h"
#include "FtExpect.h"
#include "FtPairs.h"
#include "IUdpSocket.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace ftkit;

namespace {

TEST(TransferApi, FactoryChecksAllEightBytesOfTheTag) {
  const char exact[] = "FT_INIT";
  const char noNul[] = {'F', 'T', '_', 'I', 'N', 'I', 'T', 'X'};
  for (const char* tag : {"FT_INIX", "ft_init", "FT_INI", ""}) {
    IUdpFileTransfer* out = reinterpret_cast<IUdpFileTransfer*>(0x1234);
    EXPECT_FALSE(FtCreateTransfer(tag, NewTestSystem(), &out)) << tag;
    EXPECT_EQ(out, reinterpret_cast<IUdpFileTransfer*>(0x1234));
  }
  IUdpFileTransfer* out = nullptr;
  EXPECT_FALSE(FtCreateTransfer(noNul, NewTestSystem(), &out));
  ASSERT_TRUE(FtCreateTransfer(exact, NewTestSystem(), &out));
  ASSERT_NE(out, nullptr);
  out->Release();
}

TEST(TransferApi, OperationsOutsideTheirStateFailQuietly) {
  CEndpoint e;
  std::string folder = MakeTempFolder("api");
  EXPECT_FALSE(e->Open("127.0.0.1", 0, false));  // before Init
  const int id = e->Init();
  ASSERT_NE(id, 0);
  EXPECT_EQ(e->Init(), id);
  EXPECT_EQ(e->GetId(), id);
  unsigned short port = 0;
  EXPECT_FALSE(e->GetLocalPort(&port));
  EXPECT_EQ(e->GetSocket(), nullptr);
  EXPECT_FALSE(e->Cancel());
  EXPECT_FALSE(e->StartFile("a.txt", 10));
  EXPECT_EQ(e.Core()->FileCounter(), 0);
  EXPECT_FALSE(e->SendUserData("x", 1, "127.0.0.1", 9, 0));

  ASSERT_TRUE(e->Open("127.0.0.1", 0, false));
  EXPECT_TRUE(e->Open("127.0.0.1", 0, true));  // already open: role kept
  EXPECT_FALSE(e.Core()->IsSender());
  EXPECT_TRUE(e->IsOpen());
  ASSERT_TRUE(e->GetLocalPort(&port));
  EXPECT_NE(e->GetSocket(), nullptr);
  EXPECT_FALSE(e->SetProxy(5, "127.0.0.1", 1080, "u", "p"));
  EXPECT_FALSE(e->GetProxyPort(&port));
  EXPECT_FALSE(e->GetSecondLocalPort(&port));
  EXPECT_TRUE(e->Cancel());  // no file: nothing to do
  float speed = -1, fraction = -1;
  int left = -1;
  EXPECT_FALSE(e->GetProgress(&speed, &fraction, &left));
  EXPECT_EQ(speed, -1);

  EXPECT_FALSE(e->SetSaveFolder(nullptr));
  EXPECT_FALSE(e->SetSaveFolder((folder + "missing").c_str()));
  EXPECT_FALSE(e->StartFile("a.txt", 10));  // no folder
  std::string bare = folder.substr(0, folder.size() - 1);
  ASSERT_TRUE(e->SetSaveFolder(bare.c_str()));
  EXPECT_EQ(std::string(e->GetSaveFolder()), folder);
  for (const char* hostile : {"..\\evil", "a/b", "C:x", "CON", "nul.txt", "a:s", "", "x."})
    EXPECT_FALSE(e->StartFile(hostile, 10)) << hostile;
  EXPECT_EQ(e.Core()->FileCounter(), 0);

  EXPECT_FALSE(e->SendUserData("x", 513, "127.0.0.1", 9, 0));
  EXPECT_FALSE(e->SendUserData("x", 1, "127.0.0.1", 0, 0));
  EXPECT_FALSE(e->SendUserData("x", 1, nullptr, 9, 0));
  e->Close();
  EXPECT_FALSE(e->IsOpen());
  EXPECT_EQ(e.Core()->HasPeer(), false);
}

// Each object answers GetLastError with its own failure: another object's
// failure or its next file changes nothing here.
TEST(TransferApi, EachObjectKeepsItsOwnLastError) {
  CEndpoint failing, other;
  const std::string gone = MakeTempFolder("errors_gone"), folder = MakeTempFolder("errors");
  ASSERT_TRUE(failing.Open(false, gone.c_str()));
  ASSERT_TRUE(other.Open(false, folder.c_str()));
  ASSERT_TRUE(RemoveFolder(gone));
  EXPECT_FALSE(failing->StartFile("a.bin", 10));
  EXPECT_EQ(failing->GetLastError(), FT_ERROR_CANNOT_CREATE_TARGET);
  EXPECT_EQ(other->GetLastError(), 0);
  ASSERT_TRUE(other->StartFile("b.bin", 10));
  EXPECT_EQ(failing->GetLastError(), FT_ERROR_CANNOT_CREATE_TARGET);
  other->Cancel();
  // The object's own next file starts without the old reason.
  ASSERT_TRUE(failing->SetSaveFolder(folder.c_str()));
  ASSERT_TRUE(failing->StartFile("c.bin", 10));
  EXPECT_EQ(failing->GetLastError(), 0);
  failing->Cancel();
}

TEST(TransferApi, RandomPortsAndProxyRefusal) {
  CEndpoint e;
  ASSERT_NE(e->Init(), 0);
  ASSERT_TRUE(e->Open(nullptr, 0, true));
  unsigned short port = e.Port();
  EXPECT_TRUE(port >= 4500 && port <= 4999) << port;
  ASSERT_TRUE(e->OpenSecondChannel(0));
  unsigned short second = 0;
  ASSERT_TRUE(e->GetSecondLocalPort(&second));
  EXPECT_TRUE(second >= 6200 && second <= 6699) << second;
  EXPECT_FALSE(e->StartFile(nullptr, 1));
  EXPECT_FALSE(e->SetSaveFolder("."));  // sender role has no save folder
  EXPECT_EQ(e->GetSaveFolder(), nullptr);
  e->Close();

  // The socket layer has no proxy: Open reports it and stays closed.
  CEndpoint p;
  ASSERT_NE(p->Init(), 0);
  ASSERT_TRUE(p->SetProxy(5, "127.0.0.1", 1080, "user", "secret"));
  EXPECT_FALSE(p->Open("127.0.0.1", 0, true));
  EXPECT_FALSE(p->IsOpen());
}

struct tagUserData {
  std::mutex mutex;
  std::vector<std::vector<uint8_t>> payloads;
  std::vector<unsigned short> ports;
  static void Callback(void* user, int, const void* data, int len, const char*, unsigned short port, int) {
    tagUserData* self = static_cast<tagUserData*>(user);
    std::lock_guard<std::mutex> lock(self->mutex);
    const uint8_t* p = static_cast<const uint8_t*>(data);
    self->payloads.emplace_back(p, p + len);
    self->ports.push_back(port);
  }
  size_t Count() {
    std::lock_guard<std::mutex> lock(mutex);
    return payloads.size();
  }
};

TEST(TransferUserData, ArrivesOnBothSocketsAndHasItsWireSize) {
  CEndpoint a, b;
  ASSERT_TRUE(a.Open(true));
  ASSERT_TRUE(b.Open(true));
  tagUserData got;
  b->SetUserDataCallback(&tagUserData::Callback, &got);
  ASSERT_TRUE(b->OpenSecondChannel(0));
  unsigned short second = 0;
  ASSERT_TRUE(b->GetSecondLocalPort(&second));
  std::vector<uint8_t> big = RandomBytes(512, 3);
  ASSERT_TRUE(a->SendUserData(big.data(), 512, "127.0.0.1", b.Port(), 0));
  ASSERT_TRUE(a->OpenSecondChannel(0));
  ASSERT_TRUE(a->SendUserDataSecond("hi", 2, "127.0.0.1", second));
  EXPECT_FALSE(a->SendUserDataSecond("x", 513, "127.0.0.1", second));
  for (int i = 0; i < 300 && got.Count() < 2; ++i) SleepMs(10);
  ASSERT_EQ(got.Count(), 2u);
  std::lock_guard<std::mutex> lock(got.mutex);
  bool sawBig = false, sawSmall = false;
  for (auto& p : got.payloads) {
    sawBig |= p == big;
    sawSmall |= p == std::vector<uint8_t>{'h', 'i'};
  }
  EXPECT_TRUE(sawBig && sawSmall);

  // 512 bytes of user data travel as one datagram of 518 bytes.
  IUdpSocket* raw = PortlyCreateUdpSocket();
  ASSERT_TRUE(raw->Create() && raw->Bind("127.0.0.1", 0));
  ASSERT_TRUE(a->SendUserData(big.data(), 512, "127.0.0.1", raw->GetLocalPort(), 0));
  uint8_t buffer[2048];
  int length = sizeof(buffer), port = 0, flag = 0;
  bool received = false;
  for (int i = 0; i < 40 && !received; ++i) received = raw->ReceiveFrom(buffer, &length, nullptr, &port, &flag);
  EXPECT_TRUE(received);
  EXPECT_EQ(length, 518);
  raw->Release();
}

TEST(TransferEndToEnd, EveryBoundarySizeArrivesIntactOneFileAfterAnother) {
  tagPair pair;
  ASSERT_TRUE(pair.Open());
  Connect(pair.sender, pair.receiver);
  const size_t sizes[] = {0, 1, 1023, 1024, 1025, 2049, 512 * 1024 + 7};
  uint32_t seed = 1;
  for (size_t size : sizes) {
    SCOPED_TRACE(size);
    std::string name = "file" + std::to_string(size) + ".bin";
    tagTransferResult r = Transfer(pair.sender, pair.receiver, pair.out, name, size, seed++);
    EXPECT_EQ(r.senderFinal, FT_STATUS_SENT);
    EXPECT_EQ(r.receiverFinal, FT_STATUS_RECEIVED);
    EXPECT_TRUE(r.identical);
    EXPECT_FALSE(r.resumeFileLeft);
    EXPECT_STREQ(pair.receiver->GetFileName(), name.c_str());
  }
  pair.sender->Close();
  pair.receiver->Close();
  const int files = static_cast<int>(sizeof(sizes) / sizeof(sizes[0]));
  EXPECT_EQ(pair.sender.log.FinalCount(true), files);
  EXPECT_EQ(pair.receiver.log.FinalCount(false), files);
  EXPECT_EQ(pair.sender.log.Count(FT_STATUS_SEND_STARTED), files);
  // Every file, the empty and the one-block ones too, starts with 1200.
  std::vector<int> expected;
  for (int i = 0; i < files; ++i) expected.insert(expected.end(), {FT_STATUS_RECEIVE_STARTED, FT_STATUS_RECEIVED});
  EXPECT_EQ(pair.receiver.log.Codes(), expected);
}

TEST(TransferEndToEnd, AReceiverWithoutPeerLearnsItFromTheFirstKeepAlive) {
  tagPair pair;
  ASSERT_TRUE(pair.Open());
  pair.sender->SetPeer("127.0.0.1", pair.receiver.Port(), 0);
  EXPECT_FALSE(pair.receiver.Core()->HasPeer());
  tagTransferResult r = Transfer(pair.sender, pair.receiver, pair.out, "learned.bin", 3000, 17);
  EXPECT_EQ(r.senderFinal, FT_STATUS_SENT);
  EXPECT_EQ(r.receiverFinal, FT_STATUS_RECEIVED);
  EXPECT_TRUE(r.identical);
  EXPECT_TRUE(pair.receiver.Core()->IsPeer("127.0.0.1", pair.sender.Port()));
}

TEST(TransferEndToEnd, EightMegabytesWithProgress) {
  tagPair pair;
  ASSERT_TRUE(pair.Open());
  Connect(pair.sender, pair.receiver);
  std::atomic<bool> done{false};
  std::atomic<int> progressSeen{0};
  std::thread watcher([&] {
    float speed = 0, fraction = 0;
    int left = 0;
    while (!done) {
      if (pair.receiver->GetProgress(&speed, &fraction, &left) && fraction > 0 && fraction <= 1 && speed > 0)
        ++progressSeen;
      SleepMs(5);
    }
  });
  tagTransferResult r = Transfer(pair.sender, pair.receiver, pair.out, "big.bin", 8 << 20, 99);
  done = true;
  watcher.join();
  EXPECT_GT(progressSeen.load(), 0);
  float speed = 0, fraction = 0;
  int left = 0;
  EXPECT_FALSE(pair.sender->GetProgress(&speed, &fraction, &left));  // the file is done
  ExpectSingleCleanTransfer(r, pair.sender, pair.receiver);
}

// Bytes appended to the file after it was offered are not sent: the file
// arrives with the size it was offered with, and both sides say so.
TEST(TransferEndToEnd, AFileThatGrowsAfterItsOfferArrivesAsOffered) {
  for (size_t size : {size_t(5000), size_t(3 * 1024)}) {
    SCOPED_TRACE(size);
    tagPair pair;
    ASSERT_TRUE(pair.Open());
    Connect(pair.sender, pair.receiver);
    const std::string name = "growing" + std::to_string(size) + ".log";
    std::vector<uint8_t> bytes = RandomBytes(size, 23);
    ASSERT_TRUE(WriteBytes(pair.out + name, bytes));
    ASSERT_TRUE(pair.sender->StartFile((pair.out + name).c_str(), static_cast<int>(size)));
    std::vector<uint8_t> grown = bytes;
    grown.resize(size + 300, 0x5a);
    ASSERT_TRUE(WriteBytes(pair.out + name, grown));
    ASSERT_TRUE(pair.receiver->StartFile(name.c_str(), static_cast<int>(size)));
    EXPECT_EQ(pair.receiver.log.WaitFinal(false, 20000), FT_STATUS_RECEIVED);
    EXPECT_EQ(pair.sender.log.WaitFinal(true, 20000), FT_STATUS_SENT);
    std::vector<uint8_t> got;
    ASSERT_TRUE(ReadBytes(pair.in + name, &got));
    EXPECT_TRUE(got == bytes);
  }
}

// The keep-alive's first round trip comes after a second; until then the
// acknowledgements' round trips set the window (echoes never come here).
// What they measure depends on the machine's load: on loopback the window
// opens beyond its starting ceiling unless the machine is so busy that the
// round trip passes 200 ms.
TEST(TransferEndToEnd, TheWindowOpensFromAcknowledgementsBeforeAnyKeepAliveEcho) {
  tagRelayedPair pair;
  pair.relay.SetRule([](int kind, const uint8_t*, int, bool) { return kind == FT_KEEP_ALIVE_ECHO; });
  ASSERT_TRUE(pair.Start());
  tagTransferResult r = Transfer(pair.sender, pair.receiver, pair.out, "window.bin", 2 << 20, 41);
  ExpectSingleCleanTransfer(r, pair.sender, pair.receiver);
  FileSendSession* session = pair.sender.Core()->SendSession();
  const int64_t roundTrip = session->AppliedRoundTrip();
  ASSERT_GE(roundTrip, 0);
  if (roundTrip <= 200) {
    EXPECT_GT(session->WindowCeiling(), 30) << roundTrip;
  }
}

// The receiver refuses an offer at the question 1220 and the sender's object
// is cancelled; the next file between the same two objects still completes.
TEST(TransferEndToEnd, AFileAfterARefusedOfferArrivesWhole) {
  tagRelayedPair pair;
  ASSERT_TRUE(pair.Start());
  const std::string offered = pair.out + "old.bin";
  ASSERT_TRUE(WriteBytes(offered, RandomBytes(5000, 30)));
  ASSERT_TRUE(WriteBytes(pair.in + "old.bin", RandomBytes(2048, 31)));
  ASSERT_TRUE(WriteBytes(pair.in + "old.bin.if", {'5', '0', '0', '0', ' ', '2'}));
  ASSERT_TRUE(pair.sender->StartFile(offered.c_str(), 5000));
  pair.receiver.log.SetAnswer(0);
  EXPECT_FALSE(pair.receiver->StartFile("old.bin", 5000));
  EXPECT_EQ(pair.receiver.log.Count(FT_STATUS_FILE_EXISTS), 1);
  // A CancelRequest names no file: the next file starts once this one was answered.
  const int acks = pair.relay.Forwarded(FT_CANCEL_ACK);
  ASSERT_TRUE(pair.sender->Cancel());
  for (int i = 0; i < 500 && pair.relay.Forwarded(FT_CANCEL_ACK) == acks; ++i) SleepMs(10);
  pair.receiver.log.SetAnswer(FT_ANSWER_RESUME);

  const int before = static_cast<int>(pair.receiver.log.Codes().size());
  tagTransferResult r = Transfer(pair.sender, pair.receiver, pair.out, "next.bin", 40 * 1024 + 5, 32);
  std::vector<int> codes = pair.receiver.log.Codes();
  EXPECT_EQ(std::vector<int>(codes.begin() + before, codes.end()),
            std::vector<int>({FT_STATUS_RECEIVE_STARTED, FT_STATUS_RECEIVED}));
  ExpectSingleCleanTransfer(r, pair.sender, pair.receiver);
}

// An acknowledgement of an earlier, longer file that comes late names a
// block beyond what the next file has sent: it says nothing of this file and
// must not mark its blocks as received. Here it arrives while a block of the
// next file is lost; the receiver's asks for that block are still answered.
TEST(TransferEndToEnd, ALateAcknowledgementOfAnEarlierFileSkipsNothingOfTheNext) {
  tagRelayedPair pair;
  ASSERT_TRUE(pair.Start());
  std::mutex mutex;
  std::vector<uint8_t> earliest;  // the earlier file's furthest acknowledgement
  uint32_t furthest = 0;
  std::atomic<int> phase{0};      // 0: the earlier file, 1: the next one, 2: injected
  pair.relay.SetRule([&](int kind, const uint8_t* data, int length, bool toB) {
    std::lock_guard<std::mutex> lock(mutex);
    if (phase == 0 && kind == FT_BLOCK_ACK && !toB) {
      tagFtBlockAck ack;
      if (FtPacket::Decode(ack, data, length) > 0 && ack.next >= furthest) {
        furthest = ack.next;
        earliest.assign(data, data + length);
      }
    }
    if (phase == 0 || kind != FT_DATA_BLOCK || !toB) return false;
    tagFtDataBlock block;
    if (FtPacket::Decode(block, data, length) <= 0) return false;
    if (phase == 1 && block.index >= 20) {
      pair.relay.Inject(false, earliest);
      phase = 2;
    }
    return phase == 1 && block.index == 5;  // lost until the late acknowledgement came
  });
  tagTransferResult first = Transfer(pair.sender, pair.receiver, pair.out, "earlier.bin", 1 << 20, 51);
  EXPECT_EQ(first.receiverFinal, FT_STATUS_RECEIVED);
  {
    std::lock_guard<std::mutex> lock(mutex);
    ASSERT_GT(furthest, 300u);
    phase = 1;
  }
  tagTransferResult r = Transfer(pair.sender, pair.receiver, pair.out, "next.bin", 256 * 1024 + 7, 52);
  EXPECT_EQ(phase.load(), 2);
  EXPECT_EQ(r.senderFinal, FT_STATUS_SENT);
  EXPECT_EQ(r.receiverFinal, FT_STATUS_RECEIVED);
  EXPECT_TRUE(r.identical);
  EXPECT_FALSE(r.resumeFileLeft);
}

TEST(TransferSecondChannel, DataBlocksAlternateBetweenBothSockets) {
  tagPair pair;
  ASSERT_TRUE(pair.Open());
  Connect(pair.sender, pair.receiver);
  ASSERT_TRUE(pair.sender->OpenSecondChannel(0));
  ASSERT_TRUE(pair.receiver->OpenSecondChannel(0));
  unsigned short senderSecond = 0, receiverSecond = 0;
  ASSERT_TRUE(pair.sender->GetSecondLocalPort(&senderSecond));
  ASSERT_TRUE(pair.receiver->GetSecondLocalPort(&receiverSecond));
  // The second path runs through a relay that counts what takes it.
  CFtRelay relay(tagImpairment(), 1);
  ASSERT_TRUE(relay.Start(senderSecond, receiverSecond));
  ASSERT_TRUE(pair.sender->SetSecondPeer("127.0.0.1", relay.PortForA()));
  ASSERT_TRUE(pair.receiver->SetSecondPeer("127.0.0.1", relay.PortForB()));
  ASSERT_TRUE(pair.sender->EnableSecondChannel());
  tagTransferResult r = Transfer(pair.sender, pair.receiver, pair.out, "two.bin", 256 * 1024 + 9, 41);
  EXPECT_GE(relay.Forwarded(FT_DATA_BLOCK), 100);  // about every other block of 256
  ExpectSingleCleanTransfer(r, pair.sender, pair.receiver);
}

TEST(TransferKeepAlive, ASecondSetPeerReplacesTheFirstKeepAlive) {
  CEndpoint e;
  ASSERT_TRUE(e.Open(true));
  IUdpSocket* first = PortlyCreateUdpSocket();
  IUdpSocket* second = PortlyCreateUdpSocket();
  ASSERT_TRUE(first->Create() && first->Bind("127.0.0.1", 0));
  ASSERT_TRUE(second->Create() && second->Bind("127.0.0.1", 0));
  ASSERT_TRUE(e->SetPeer("127.0.0.1", first->GetLocalPort(), 0));
  ASSERT_TRUE(e->SetPeer("127.0.0.1", second->GetLocalPort(), 0));
  // Counts keep-alives until one came or the polls (50 ms each) ran out.
  auto countKeepAlives = [](IUdpSocket* s, int polls) {
    uint8_t buffer[2048];
    int count = 0;
    for (int i = 0; i < polls && count == 0; ++i) {
      int length = sizeof(buffer), port = 0, flag = 0;
      if (s->ReceiveFrom(buffer, &length, nullptr, &port, &flag) && FtPacket::KindOf(buffer, length) == FT_KEEP_ALIVE)
        ++count;
    }
    return count;
  };
  EXPECT_GE(countKeepAlives(second, 200), 1);  // the first goes out about 0.9 s after SetPeer
  EXPECT_EQ(countKeepAlives(first, 1), 0);
  e->Close();
  first->Release();
  second->Release();
}

TEST(TransferResume, ContinuesAfterTheSenderCancelledAndNeverSplicesAnotherFile) {
  tagRelayedPair pair;
  ASSERT_TRUE(pair.Start());
  const size_t size = 600 * 1024 + 11;
  std::vector<uint8_t> bytes = RandomBytes(size, 5);
  const std::string source = pair.out + "doc.bin";
  ASSERT_TRUE(WriteBytes(source, bytes));
  // Let blocks 0 to 199 through (resends of them too), then nothing, so the
  // sender is cancelled mid-file. Counting datagrams instead left too few
  // blocks where a busy machine's receive buffer overflowed early and the
  // resends took their share.
  pair.relay.SetRule([&](int kind, const uint8_t* data, int length, bool toB) {
    uint32_t index = 0;
    const uint8_t* bytes = nullptr;
    return toB && kind == FT_DATA_BLOCK &&
           (FtPacket::DecodeDataBlockView(&index, &bytes, data, length) < 0 || index >= 200);
  });
  ASSERT_TRUE(pair.receiver->StartFile("doc.bin", static_cast<int>(size)));
  ASSERT_TRUE(pair.sender->StartFile(source.c_str(), static_cast<int>(size)));
  for (int i = 0; i < 1000 && pair.receiver.Core()->RecvSession()->NextBlock() < 150; ++i) SleepMs(10);
  ASSERT_GE(pair.receiver.Core()->RecvSession()->NextBlock(), 150);
  ASSERT_TRUE(pair.sender->Cancel());
  EXPECT_EQ(pair.receiver.log.WaitFinal(false, 10000), FT_STATUS_CANCELLED_BY_PEER);
  EXPECT_TRUE(Exists(pair.in + "doc.bin.if"));

  // Same file again: the question is asked, resume starts past block 0.
  pair.relay.SetRule(nullptr);
  pair.relay.ResetFirstBlock();
  ASSERT_TRUE(pair.receiver->StartFile("doc.bin", static_cast<int>(size)));
  EXPECT_EQ(pair.receiver.log.Count(FT_STATUS_FILE_EXISTS), 1);
  ASSERT_TRUE(pair.sender->StartFile(source.c_str(), static_cast<int>(size)));
  ASSERT_TRUE(pair.receiver.log.WaitFor(FT_STATUS_RECEIVED, 30000));
  ASSERT_TRUE(pair.sender.log.WaitFor(FT_STATUS_SENT, 30000));
  EXPECT_GE(pair.relay.FirstDataBlock(), 150);
  std::vector<uint8_t> got;
  ASSERT_TRUE(ReadBytes(pair.in + "doc.bin", &got));
  EXPECT_TRUE(got == bytes);
  EXPECT_FALSE(Exists(pair.in + "doc.bin.if"));
}

// A partial file whose first kilobyte is the same as the file now offered
// under its name and size (a log, archives with one header) but whose later
// bytes are another file's: the receive starts again at block 0 instead of
// splicing the new file onto the old prefix.
TEST(TransferResume, AFileSharingOnlyItsFirstKilobyteIsNeverSplicedOn) {
  tagRelayedPair pair;
  ASSERT_TRUE(pair.Start());
  const size_t size = 300 * 1024;
  const std::string source = pair.out + "same.bin";
  const std::vector<uint8_t> first = RandomBytes(size, 8);
  ASSERT_TRUE(WriteBytes(source, first));
  std::atomic<int> passed{0};
  pair.relay.SetRule([&](int kind, const uint8_t*, int, bool toB) {
    return toB && kind == FT_DATA_BLOCK && ++passed > 100;
  });
  ASSERT_TRUE(pair.receiver->StartFile("same.bin", static_cast<int>(size)));
  ASSERT_TRUE(pair.sender->StartFile(source.c_str(), static_cast<int>(size)));
  for (int i = 0; i < 1000 && pair.receiver.Core()->RecvSession()->NextBlock() < 50; ++i) SleepMs(10);
  ASSERT_GE(pair.receiver.Core()->RecvSession()->NextBlock(), 50);
  ASSERT_TRUE(pair.sender->Cancel());
  ASSERT_EQ(pair.receiver.log.WaitFinal(false, 10000), FT_STATUS_CANCELLED_BY_PEER);
  pair.relay.SetRule(nullptr);

  std::vector<uint8_t> second = RandomBytes(size, 9);
  std::copy(first.begin(), first.begin() + 1024, second.begin());
  ASSERT_TRUE(WriteBytes(source, second));
  pair.relay.ResetFirstBlock();
  ASSERT_TRUE(pair.receiver->StartFile("same.bin", static_cast<int>(size)));
  EXPECT_EQ(pair.receiver.log.Count(FT_STATUS_FILE_EXISTS), 1);
  ASSERT_TRUE(pair.sender->StartFile(source.c_str(), static_cast<int>(size)));
  ASSERT_TRUE(pair.receiver.log.WaitFor(FT_STATUS_RECEIVED, 30000))
      << ::testing::PrintToString(pair.receiver.log.Codes());
  ASSERT_TRUE(pair.sender.log.WaitFor(FT_STATUS_SENT, 30000));
  EXPECT_EQ(pair.relay.FirstDataBlock(), 0);
  std::vector<uint8_t> got;
  ASSERT_TRUE(ReadBytes(pair.in + "same.bin", &got));
  EXPECT_TRUE(got == second);
  EXPECT_FALSE(Exists(pair.in + "same.bin.if"));
}

// A partial file with an older two-number resume file beside it: continued
// where it says when the sender's file begins with the same block; another
// file's prefix is turned down by the sender and the receive starts again at
// block 0 (neither side is left waiting), and the same two objects go on
// with the next file.
TEST(TransferResume, AnOlderTwoNumberResumeFileContinuesOnlyTheSameFile) {
  tagRelayedPair pair;
  ASSERT_TRUE(pair.Start());
  const size_t size = 100 * 1024 + 3;
  const std::vector<uint8_t> bytes = RandomBytes(size, 50);
  const std::string source = pair.out + "old.bin";
  ASSERT_TRUE(WriteBytes(source, bytes));
  struct Case { const char* prefixOf; std::vector<uint8_t> prefix; int64_t firstBlockSent; };
  const Case cases[] = {{"another file", RandomBytes(40 * 1024, 51), 0},
                        {"the same file", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 40 * 1024), 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefixOf);
    ASSERT_TRUE(WriteBytes(pair.in + "old.bin", c.prefix));
    ASSERT_TRUE(WriteBytes(pair.in + "old.bin.if", {'1', '0', '2', '4', '0', '3', ' ', '4', '0'}));
    pair.relay.ResetFirstBlock();
    const int sent = pair.sender.log.Count(FT_STATUS_SENT), received = pair.receiver.log.Count(FT_STATUS_RECEIVED);
    ASSERT_TRUE(pair.receiver->StartFile("old.bin", static_cast<int>(size)));
    EXPECT_EQ(pair.receiver.Core()->RecvSession()->NextBlock(), 40);
    ASSERT_TRUE(pair.sender->StartFile(source.c_str(), static_cast<int>(size)));
    for (int i = 0; i < 3000 && (pair.receiver.log.Count(FT_STATUS_RECEIVED) == received ||
                                 pair.sender.log.Count(FT_STATUS_SENT) == sent); ++i)
      SleepMs(10);
    ASSERT_EQ(pair.receiver.log.Count(FT_STATUS_RECEIVED), received + 1)
        << ::testing::PrintToString(pair.receiver.log.Codes());
    ASSERT_EQ(pair.sender.log.Count(FT_STATUS_SENT), sent + 1);
    EXPECT_EQ(pair.relay.FirstDataBlock(), c.firstBlockSent);
    std::vector<uint8_t> got;
    ASSERT_TRUE(ReadBytes(pair.in + "old.bin", &got));
    EXPECT_TRUE(got == bytes);
    EXPECT_FALSE(Exists(pair.in + "old.bin.if"));
  }
  EXPECT_EQ(pair.receiver.log.FinalCount(false), 2);
}

// A sender whose file is not of the size the receiver asks for turns the
// resume down: the file ends on both sides at once (1260 here, the peer's
// cancel there) and the next file between the same two objects arrives.
TEST(TransferResume, AFileOfAnotherSizeEndsOnBothSidesAndTheNextOneArrives) {
  tagRelayedPair pair;
  ASSERT_TRUE(pair.Start());
  const size_t size = 100 * 1024 + 3;
  const std::string source = pair.out + "r.bin";
  ASSERT_TRUE(WriteBytes(source, RandomBytes(size, 60)));
  ASSERT_TRUE(pair.receiver->StartFile("sized.bin", static_cast<int>(size) - 1));
  ASSERT_TRUE(pair.sender->StartFile(source.c_str(), static_cast<int>(size)));
  EXPECT_EQ(pair.receiver.log.WaitFinal(false, 10000), FT_STATUS_PEER_SIZE_DIFFERS);
  EXPECT_EQ(pair.sender.log.WaitFinal(true, 10000), FT_STATUS_CANCELLED_BY_PEER);
  tagTransferResult r = Transfer(pair.sender, pair.receiver, pair.out, "next.bin", 30 * 1024 + 1, 62);
  EXPECT_EQ(r.senderFinal, FT_STATUS_SENT);
  EXPECT_EQ(r.receiverFinal, FT_STATUS_RECEIVED);
  EXPECT_TRUE(r.identical);
}

// Receiver-only: the name chosen for a file that is already there.
TEST(TransferNames, ClashNamesFollowTheFileState) {
  CEndpoint r;
  std::string in = MakeTempFolder("names");
  ASSERT_TRUE(r.Open(false, in.c_str()));
  auto startAndCancel = [&](const char* name, int size) {
    bool ok = r->StartFile(name, size);
    std::string saved = ok ? r.Core()->RecvSession()->FileName() : std::string();
    std::string reported = r.Core()->FileNameField();
    if (ok) r->Cancel();
    EXPECT_TRUE(!ok || reported == saved) << "reported " << reported << " saved " << saved;
    return saved;
  };
  // A finished file gets numbers behind its name, without a question.
  ASSERT_TRUE(WriteBytes(in + "a.txt", RandomBytes(10, 1)));
  EXPECT_EQ(startAndCancel("a.txt", 10), "a.txt(1)");
  ASSERT_TRUE(WriteBytes(in + "a.txt(2)", RandomBytes(10, 1)));
  EXPECT_EQ(startAndCancel("a.txt", 10), "a.txt(3)");  // (1) is unfinished now, (2) exists
  EXPECT_EQ(r.log.Count(FT_STATUS_FILE_EXISTS), 0);
  EXPECT_STREQ(r->GetFileName(), "a.txt(3)");

  // An unfinished file asks; 2130 puts the number in front.
  ASSERT_TRUE(WriteBytes(in + "b.txt", RandomBytes(10, 1)));
  ASSERT_TRUE(WriteBytes(in + "b.txt.if", {}));
  r.log.SetAnswer(FT_ANSWER_RENAME);
  EXPECT_EQ(startAndCancel("b.txt", 10), "(1)b.txt");
  EXPECT_EQ(r.log.Count(FT_STATUS_FILE_EXISTS), 1);
  EXPECT_EQ(r.log.NameOf(FT_STATUS_FILE_EXISTS), "b.txt");
  for (int n = 2; n <= 14; ++n) ASSERT_TRUE(WriteBytes(in + "(" + std::to_string(n) + ")b.txt", {}));
  EXPECT_EQ(startAndCancel("b.txt", 10), "");  // all fourteen taken
  r.log.SetAnswer(4242);
  EXPECT_EQ(startAndCancel("b.txt", 10), "");  // refused

  // 2120 with a resume file of another size starts again at block 0.
  r.log.SetAnswer(FT_ANSWER_RESUME);
  ASSERT_TRUE(WriteBytes(in + "c.bin", RandomBytes(4096, 2)));
  ASSERT_TRUE(WriteBytes(in + "c.bin.if", {'9', ' ', '2', ' ', '0', '0', '0', '0', '0', '0', '0', '0'}));
  ASSERT_TRUE(r->StartFile("c.bin", 5000));
  EXPECT_EQ(r.Core()->RecvSession()->NextBlock(), 0);
  r->Cancel();
  // An older two-number resume file of this size resumes where it says (the
  // first block on disk stands for the identity; see TransferResume).
  ASSERT_TRUE(WriteBytes(in + "c.bin", RandomBytes(4096, 2)));
  ASSERT_TRUE(WriteBytes(in + "c.bin.if", {'5', '0', '0', '0', ' ', '2'}));
  ASSERT_TRUE(r->StartFile("c.bin", 5000));
  EXPECT_EQ(r.Core()->RecvSession()->NextBlock(), 2);
  r->Cancel();
  // ...but not past what the file holds.
  ASSERT_TRUE(WriteBytes(in + "c.bin", RandomBytes(3000, 2)));
  ASSERT_TRUE(WriteBytes(in + "c.bin.if", {'5', '0', '0', '0', ' ', '3'}));
  ASSERT_TRUE(r->StartFile("c.bin", 5000));
  EXPECT_EQ(r.Core()->RecvSession()->NextBlock(), 0);
  r->Cancel();
  // A recorded point beyond what the file holds is not believed.
  ASSERT_TRUE(WriteBytes(in + "c.bin", RandomBytes(1024, 2)));
  ASSERT_TRUE(WriteBytes(in + "c.bin.if", {'5', '0', '0', '0', ' ', '3', ' ', '0', '0', '0', '0', '0', '0', '0', '0'}));
  ASSERT_TRUE(r->StartFile("c.bin", 5000));
  EXPECT_EQ(r.Core()->RecvSession()->NextBlock(), 0);
  r->Cancel();

  // A resume file left behind without its file is stale: it neither keeps
  // the name from being used nor stops the search for a numbered one.
  const int questions = r.log.Count(FT_STATUS_FILE_EXISTS);
  ASSERT_TRUE(WriteBytes(in + "d.txt.if", {'1', '0', ' ', '1'}));
  EXPECT_EQ(startAndCancel("d.txt", 10), "d.txt");
  ASSERT_TRUE(WriteBytes(in + "a.txt(4).if", {}));
  EXPECT_EQ(startAndCancel("a.txt", 10), "a.txt(4)");
  EXPECT_EQ(r.log.Count(FT_STATUS_FILE_EXISTS), questions);  // no question asked
  EXPECT_EQ(r.log.FinalCount(false), 0);  // own cancels report nothing
}

TEST(TransferLimits, SilentPeersEndFilesWhenTheClockPassesSixtySeconds) {
  // A sender whose receiver never asks, and a receiver whose sender never answers.
  CEndpoint sender, receiver, silent;
  std::string out = MakeTempFolder("limits"), in = MakeTempFolder("limits_in");
  ASSERT_TRUE(sender.Open(true));
  ASSERT_TRUE(receiver.Open(false, in.c_str()));
  ASSERT_TRUE(silent.Open(true));
  sender->SetPeer("127.0.0.1", silent.Port(), 0);
  receiver->SetPeer("127.0.0.1", silent.Port(), 0);
  ASSERT_TRUE(WriteBytes(out + "s.bin", RandomBytes(5000, 1)));
  ASSERT_TRUE(sender->StartFile((out + "s.bin").c_str(), 5000));
  ASSERT_TRUE(receiver->StartFile("r.bin", 5000));
  SleepMs(50);
  EXPECT_EQ(sender.log.FinalCount(true), 0);
  AdvanceClock(61000);
  EXPECT_EQ(sender.log.WaitFinal(true, 10000), FT_STATUS_SEND_FAILED);
  EXPECT_EQ(receiver.log.WaitFinal(false, 10000), FT_STATUS_RECEIVE_FAILED);
  EXPECT_TRUE(Exists(in + "r.bin.if"));
  SleepMs(300);
  EXPECT_EQ(sender.log.FinalCount(true), 1);
  EXPECT_EQ(receiver.log.FinalCount(false), 1);
  // The session takes the next file after a failure.
  ASSERT_TRUE(sender->StartFile((out + "s.bin").c_str(), 5000));
  EXPECT_EQ(sender->GetLastError(), 0);
}

// On a busy machine a thread can read the clock, lose the processor, and only
// then look at a moment another thread stored meanwhile (the last
// acknowledgement, the last block's arrival): that moment lies after its
// reading of the clock. It means no time has passed, never a silence of 49
// days that ends the file. Here the clock goes back a few milliseconds again
// and again while a file is sent.
// The silence limits count from when the peer was set and the file
// started: keep-alive and session threads that a busy machine runs late
// (here after the clock passed the limit) still end the files at once
// instead of a minute after they first ran.
TEST(TransferLimits, ThreadsThatStartLateStillEndFilesAtTheLimit) {
  CEndpoint sender, receiver, silent;
  std::string out = MakeTempFolder("late"), in = MakeTempFolder("late_in");
  ASSERT_TRUE(sender.Open(true));
  ASSERT_TRUE(receiver.Open(false, in.c_str()));
  ASSERT_TRUE(silent.Open(true));
  ASSERT_TRUE(WriteBytes(out + "s.bin", RandomBytes(5000, 2)));
  DelayThreadStarts(300);
  sender->SetPeer("127.0.0.1", silent.Port(), 0);
  receiver->SetPeer("127.0.0.1", silent.Port(), 0);
  const bool started = sender->StartFile((out + "s.bin").c_str(), 5000) && receiver->StartFile("r.bin", 5000);
  DelayThreadStarts(0);
  ASSERT_TRUE(started);
  AdvanceClock(61000);
  EXPECT_EQ(sender.log.WaitFinal(true, 10000), FT_STATUS_SEND_FAILED);
  EXPECT_EQ(receiver.log.WaitFinal(false, 10000), FT_STATUS_RECEIVE_FAILED);
}

TEST(TransferLimits, AMomentStoredAfterTheClockWasReadNeverEndsAFile) {
  tagPair pair;
  ASSERT_TRUE(pair.Open());
  Connect(pair.sender, pair.receiver);
  std::atomic<bool> done{false};
  std::thread steps([&] {
    for (int i = 0; i < 20000 && !done; ++i) {
      MoveClockBack(3);
      SleepMs(6);
    }
  });
  tagTransferResult r = Transfer(pair.sender, pair.receiver, pair.out, "late.bin", 4 << 20, 71);
  done = true;
  steps.join();
  ExpectSingleCleanTransfer(r, pair.sender, pair.receiver);
}

TEST(TransferLimits, AReceiverWaitingForItsLastBlockStillHasItsSilenceLimit) {
  tagRelayedPair pair;
  ASSERT_TRUE(pair.Start());
  std::atomic<int> lastBlocks{0};
  pair.relay.SetRule([&](int kind, const uint8_t*, int, bool) { return kind == FT_LAST_BLOCK && ++lastBlocks; });
  const size_t size = 40 * 1024 + 5;
  const std::string source = pair.out + "x.bin";
  ASSERT_TRUE(WriteBytes(source, RandomBytes(size, 4)));
  ASSERT_TRUE(pair.receiver->StartFile("x.bin", static_cast<int>(size)));
  ASSERT_TRUE(pair.sender->StartFile(source.c_str(), static_cast<int>(size)));
  // The sender repeats its last block only once every other block is
  // acknowledged, so no acknowledgement is on its way any more.
  for (int i = 0; i < 1000 && lastBlocks == 0; ++i) SleepMs(10);
  ASSERT_EQ(pair.receiver.Core()->RecvSession()->NextBlock(), 40);
  // A block the sender resent before the move (its acknowledgement was late)
  // and heard after it would hold the receiver's limit off.
  pair.WaitUntilNoneOnTheWay(FT_DATA_BLOCK);
  AdvanceClock(61000);
  EXPECT_EQ(pair.receiver.log.WaitFinal(false, 10000), FT_STATUS_RECEIVE_FAILED);
  // Until it gave up the receiver repeated its acknowledgement, and one heard
  // after the move makes the sender's own limit count from there: it runs out
  // once the receiver is silent for good and the clock has moved on again.
  pair.WaitUntilNoneOnTheWay(FT_BLOCK_ACK);
  AdvanceClock(61000);
  EXPECT_EQ(pair.sender.log.WaitFinal(true, 10000), FT_STATUS_SEND_FAILED);
  EXPECT_TRUE(Exists(pair.in + "x.bin.if"));
}

TEST(TransferLimits, ASenderNeverHearsWrittenForAFileThatWasNotCompleted) {
  tagRelayedPair pair;
  ASSERT_TRUE(pair.Start());
  // The receiver gives up on its own; its CancelRequest is lost on the way.
  std::atomic<bool> holdLast{true};
  std::atomic<int> held{0};
  pair.relay.SetRule([&](int kind, const uint8_t*, int, bool) {
    return kind == FT_CANCEL_REQUEST || (holdLast && kind == FT_LAST_BLOCK && ++held);
  });
  const size_t size = 40 * 1024 + 5;
  const std::string source = pair.out + "y.bin";
  ASSERT_TRUE(WriteBytes(source, RandomBytes(size, 4)));
  ASSERT_TRUE(pair.receiver->StartFile("y.bin", static_cast<int>(size)));
  ASSERT_TRUE(pair.sender->StartFile(source.c_str(), static_cast<int>(size)));
  for (int i = 0; i < 1000 && held == 0; ++i) SleepMs(10);
  ASSERT_TRUE(pair.receiver->Cancel());
  holdLast = false;
  SleepMs(400);  // several LastBlocks reach the receiver now
  EXPECT_GT(pair.relay.Forwarded(FT_LAST_BLOCK_ACK), 0);
  EXPECT_EQ(pair.sender.log.Count(FT_STATUS_SENT), 0);
  AdvanceClock(61000);
  EXPECT_EQ(pair.sender.log.WaitFinal(true, 10000), FT_STATUS_SEND_FAILED);
}

TEST(TransferHostile, GarbageFromAThirdSocketChangesNothing) {
  tagPair pair;
  ASSERT_TRUE(pair.Open());
  Connect(pair.sender, pair.receiver);
  std::atomic<bool> stop{false};
  const unsigned short targets[2] = {pair.sender.Port(), pair.receiver.Port()};
  std::thread intruder([&] {
    IUdpSocket* s = PortlyCreateUdpSocket();
    s->Create();
    s->Bind("127.0.0.1", 0);
    std::mt19937 random(11);
    uint8_t packet[FT_PACKET_BUFFER];
    for (int i = 0; i < 20000 && !stop; ++i) {
      int kind = static_cast<int>(random() % 13);
      int length = static_cast<int>(random() % 1100) + 1;
      for (int j = 0; j < length; ++j) packet[j] = static_cast<uint8_t>(random());
      packet[0] = static_cast<uint8_t>(kind);
      if (length > 1) packet[1] = 0;
      // Well-formed packets of the kinds that could end or corrupt a file.
      if (kind == FT_LAST_BLOCK_ACK) { tagFtLastBlockAck a = {0, static_cast<uint16_t>(random() % 3)}; length = FtPacket::Encode(a, packet, sizeof(packet)); }
      if (kind == FT_CANCEL_REQUEST) { tagFtCancel c = {-1}; length = FtPacket::EncodeCancel(FT_CANCEL_REQUEST, c, packet, sizeof(packet)); }
      if (kind == FT_RESUME_ANSWER) { tagFtResumeAnswer a = {-1, false, 0, 0}; length = FtPacket::Encode(a, packet, sizeof(packet)); }
      if (kind == FT_USER_DATA && length >= 6) packet[2] = packet[3] = packet[4] = packet[5] = 0xff;
      s->SendTo(packet, length, "127.0.0.1", targets[i & 1]);
      if (i % 64 == 0) SleepMs(1);
    }
    s->Release();
  });
  tagTransferResult r = Transfer(pair.sender, pair.receiver, pair.out, "g.bin", 1 << 20, 12);
  stop = true;
  intruder.join();
  ExpectSingleCleanTransfer(r, pair.sender, pair.receiver);
}

TEST(TransferDisk, AFullDiskEndsTheReceiveWithoutMovingTheResumePoint) {
  tagPair pair;
  ASSERT_TRUE(pair.Open());
  Connect(pair.sender, pair.receiver);
  const std::string marker = pair.in.substr(0, pair.in.size() - 1);
  FailWritesUnder(marker, 100 * 1024);
  const size_t size = 400 * 1024;
  const std::string source = pair.out + "full.bin";
  ASSERT_TRUE(WriteBytes(source, RandomBytes(size, 6)));
  ASSERT_TRUE(pair.receiver->StartFile("full.bin", static_cast<int>(size)));
  ASSERT_TRUE(pair.sender->StartFile(source.c_str(), static_cast<int>(size)));
  EXPECT_EQ(pair.receiver.log.WaitFinal(false, 20000), FT_STATUS_RECEIVE_FAILED);
  EXPECT_EQ(pair.receiver->GetLastError(), FT_ERROR_DISK_FULL);
  ClearFileFaults();
  std::vector<uint8_t> text;
  ASSERT_TRUE(ReadBytes(pair.in + "full.bin.if", &text));
  text.push_back(0);
  int recordedSize = 0, recordedNext = 0;
  ASSERT_EQ(sscanf(reinterpret_cast<const char*>(text.data()), "%d %d", &recordedSize, &recordedNext), 2);
  EXPECT_EQ(recordedSize, static_cast<int>(size));
  EXPECT_LE(recordedNext, 100);  // never past what was written
  SleepMs(200);  // acknowledgements sent before the failure have arrived
  AdvanceClock(61000);
  EXPECT_EQ(pair.sender.log.WaitFinal(true, 10000), FT_STATUS_SEND_FAILED);
}

}  // namespace
