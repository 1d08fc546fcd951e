// Each way a transfer fails leaves the object's last error saying why (the
// step that failed, a plain code callers compare with the known ones) and a
// log line with the system's code of that failure beside the step (the 60 s
// limits through the clock, not by waiting).
#include "FtPacket.h"
#include "FtPairs.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

using namespace ftkit;

namespace {

#ifdef _WIN32
const uint32_t kDiskFull = 112;     // ERROR_DISK_FULL
#else
const uint32_t kDiskFull = 28;      // ENOSPC
const uint32_t kNotHereError = 99;  // EADDRNOTAVAIL
#endif
const uint32_t kNotFound = 2;  // ERROR_FILE_NOT_FOUND, ENOENT
const uint32_t kSharingViolation = 32;
const uint32_t kAccessDenied = 5;
const uint32_t kBadMedium = 23;  // a data error (CRC)
const uint32_t kAnyCode = 0xffffffff;  // a code the system chose, not 0

// Waits (bounded) until the relay has let nothing of a kind through for a
// while; a datagram heard after the clock moved would restart a limit.
void SettleAndPassTheLimit(tagRelayedPair& pair, int kind) {
  pair.WaitUntilNoneOnTheWay(kind);
  AdvanceClock(61000);
}

struct tagCase {
  const char* what;
  // Sets the failure up and makes it happen: failed is the object whose
  // last error tells, logged its endpoint when a final status reports the
  // failure (none: the call itself failed).
  std::function<void(IUdpFileTransfer*& failed, CEndpoint*& logged)> run;
  int finalCode;
  int step;
  uint32_t systemCode;  // kAnyCode: the system's own, not 0
};

TEST(TransferLastError, EachFailureSaysItsStepAndTheLogGivesTheSystemsCode) {
  const std::string out = MakeTempFolder("err_out"), in = MakeTempFolder("err_in");
  const std::string outMarker = out.substr(0, out.size() - 1), inMarker = in.substr(0, in.size() - 1);
  ASSERT_TRUE(WriteBytes(out + "f.bin", RandomBytes(200 * 1024, 9)));
  const int size = 200 * 1024;
  const std::string source = out + "f.bin";

  // Each case's objects live until its last error is read.
  std::unique_ptr<CEndpoint> a, b, c;
  std::unique_ptr<tagRelayedPair> pair;
  std::atomic<int> passed{0};  // data blocks the relay let through
  // The sender's StartFile on path, with opens under its folder failing with
  // fault (0: none).
  auto sourceRefused = [&](const std::string& path, uint32_t fault) {
    return [&, path, fault](IUdpFileTransfer*& failed, CEndpoint*&) {
      a.reset(new CEndpoint);
      ASSERT_TRUE(a->Open(true));
      if (fault) FailFilesUnder(outMarker, FAULT_OPENS, fault);
      EXPECT_FALSE((*a)->StartFile(path.c_str(), size));
      failed = a->operator->();
    };
  };
  const tagCase cases[] = {
#ifndef _WIN32  // Wine binds an address that is not the machine's
      {"an address that is not this machine's", [&](IUdpFileTransfer*& failed, CEndpoint*&) {
         a.reset(new CEndpoint);
         ASSERT_NE((*a)->Init(), 0);
         EXPECT_FALSE((*a)->Open("192.0.2.1", 4600, true));
         failed = a->operator->();
       }, 0, FT_ERROR_CANNOT_OPEN_SOCKET, kNotHereError},
#endif
      {"the file to send does not exist", sourceRefused(out + "missing.bin", 0), 0, FT_ERROR_CANNOT_READ_SOURCE,
       kNotFound},
      {"the file to send is held open", sourceRefused(source, kSharingViolation), 0, FT_ERROR_CANNOT_READ_SOURCE,
       kSharingViolation},
      {"the file to send may not be read", sourceRefused(source, kAccessDenied), 0, FT_ERROR_CANNOT_READ_SOURCE,
       kAccessDenied},
      {"the file cannot be created", [&](IUdpFileTransfer*& failed, CEndpoint*&) {
         a.reset(new CEndpoint);
         ASSERT_TRUE(a->Open(false, in.c_str()));
         FailFilesUnder(inMarker, FAULT_OPENS, kAccessDenied);
         EXPECT_FALSE((*a)->StartFile("new.bin", size));
         failed = a->operator->();
       }, 0, FT_ERROR_CANNOT_CREATE_TARGET, kAccessDenied},
      {"the receiver's disk is full", [&](IUdpFileTransfer*& failed, CEndpoint*& logged) {
         pair.reset(new tagRelayedPair);
         ASSERT_TRUE(pair->Start());
         FailWritesUnder(pair->in.substr(0, pair->in.size() - 1), 50 * 1024);
         ASSERT_TRUE(pair->receiver->StartFile("full.bin", size));
         ASSERT_TRUE(pair->sender->StartFile(source.c_str(), size));
         failed = pair->receiver.operator->();
         logged = &pair->receiver;
       }, FT_STATUS_RECEIVE_FAILED, FT_ERROR_DISK_FULL, kDiskFull},
      {"a block of the file to send cannot be read", [&](IUdpFileTransfer*& failed, CEndpoint*& logged) {
         pair.reset(new tagRelayedPair);
         ASSERT_TRUE(pair->Start());
         // Its first, middle and last blocks are read when it starts.
         FailFilesUnder(outMarker, FAULT_READS, kBadMedium, 3 * 1024);
         ASSERT_TRUE(pair->sender->StartFile(source.c_str(), size));
         ASSERT_TRUE(pair->receiver->StartFile("unread.bin", size));
         failed = pair->sender.operator->();
         logged = &pair->sender;
       }, FT_STATUS_SEND_FAILED, FT_ERROR_CANNOT_READ_BLOCK, kBadMedium},
      {"a block cannot be sent", [&](IUdpFileTransfer*& failed, CEndpoint*& logged) {
         pair.reset(new tagRelayedPair);
         ASSERT_TRUE(pair->Start());
         // Every other block goes on the second socket, to where nothing may be sent.
         ASSERT_TRUE(pair->sender->OpenSecondChannel(0));
         pair->sender->SetSecondPeer("255.255.255.255", 9);
         pair->sender->EnableSecondChannel();
         ASSERT_TRUE(pair->sender->StartFile(source.c_str(), size));
         ASSERT_TRUE(pair->receiver->StartFile("unsent.bin", size));
         failed = pair->sender.operator->();
         logged = &pair->sender;
       }, FT_STATUS_SEND_FAILED, FT_ERROR_CANNOT_SEND, kAnyCode},
      {"the receiver never asks for the file", [&](IUdpFileTransfer*& failed, CEndpoint*& logged) {
         a.reset(new CEndpoint);
         b.reset(new CEndpoint);
         ASSERT_TRUE(a->Open(true));
         ASSERT_TRUE(b->Open(false, in.c_str()));
         (*a)->SetPeer("127.0.0.1", b->Port(), 0);  // it answers the keep-alive, nothing more
         ASSERT_TRUE((*a)->StartFile(source.c_str(), size));
         for (int i = 0; i < 1000 && !a->Core()->PeerAnswered(); ++i) SleepMs(10);
         ASSERT_TRUE(a->Core()->PeerAnswered());
         AdvanceClock(61000);
         failed = a->operator->();
         logged = a.get();
       }, FT_STATUS_SEND_FAILED, FT_ERROR_NO_REQUEST, 0},
      {"the receiver goes silent", [&](IUdpFileTransfer*& failed, CEndpoint*& logged) {
         pair.reset(new tagRelayedPair);
         pair->relay.SetRule([](int kind, const uint8_t*, int, bool) { return kind == FT_BLOCK_ACK; });
         ASSERT_TRUE(pair->Start());
         ASSERT_TRUE(pair->receiver->StartFile("quiet.bin", size));
         ASSERT_TRUE(pair->sender->StartFile(source.c_str(), size));
         ASSERT_TRUE(pair->sender.log.WaitFor(FT_STATUS_SEND_STARTED, 10000));
         AdvanceClock(61000);
         failed = pair->sender.operator->();
         logged = &pair->sender;
       }, FT_STATUS_SEND_FAILED, FT_ERROR_RECEIVER_SILENT, 0},
      {"the sender goes silent (killed)", [&](IUdpFileTransfer*& failed, CEndpoint*& logged) {
         pair.reset(new tagRelayedPair);
         passed = 0;
         pair->relay.SetRule([&passed](int kind, const uint8_t*, int, bool) {
           return (kind == FT_DATA_BLOCK && ++passed > 20) || kind == FT_LAST_BLOCK;
         });
         ASSERT_TRUE(pair->Start());
         ASSERT_TRUE(pair->receiver->StartFile("cut.bin", size));
         ASSERT_TRUE(pair->sender->StartFile(source.c_str(), size));
         ASSERT_TRUE(pair->receiver.log.WaitFor(FT_STATUS_RECEIVE_STARTED, 10000));
         pair->sender->Close();  // from now on nothing comes
         SettleAndPassTheLimit(*pair, FT_DATA_BLOCK);
         failed = pair->receiver.operator->();
         logged = &pair->receiver;
       }, FT_STATUS_RECEIVE_FAILED, FT_ERROR_SENDER_SILENT, 0},
      {"the peer never answers the keep-alive", [&](IUdpFileTransfer*& failed, CEndpoint*& logged) {
         a.reset(new CEndpoint);
         c.reset(new CEndpoint);
         ASSERT_TRUE(a->Open(false, in.c_str()));
         ASSERT_TRUE(c->Open(true));
         const unsigned short nobody = c->Port();
         (*c)->Close();
         (*a)->SetPeer("127.0.0.1", nobody, 0);
         // The peer's silence counts from SetPeer, the file's from its start.
         AdvanceClock(30000);
         ASSERT_TRUE((*a)->StartFile("alone.bin", size));
         AdvanceClock(31000);
         failed = a->operator->();
         logged = a.get();
       }, FT_STATUS_RECEIVE_FAILED, FT_ERROR_PEER_NEVER_ANSWERED, 0},
  };
  for (const tagCase& k : cases) {
    SCOPED_TRACE(k.what);
    CLogCapture log;
    IUdpFileTransfer* failed = nullptr;
    CEndpoint* logged = nullptr;
    k.run(failed, logged);
    ASSERT_NE(failed, nullptr);
    if (logged) {
      EXPECT_EQ(logged->log.WaitFinal(logged->sender, 20000), k.finalCode);
    }
    EXPECT_EQ(failed->GetLastError(), k.step);
    const std::string result = "result " + std::to_string(k.step) + " (error ";
    if (k.systemCode == kAnyCode) {
      EXPECT_TRUE(log.Has("sendrik", {result})) << log.Lines();
      EXPECT_FALSE(log.Has("sendrik", {result + "0)"})) << log.Lines();
    } else {
      EXPECT_TRUE(log.Has("sendrik", {result + std::to_string(k.systemCode) + ")"})) << log.Lines();
    }
    ClearFileFaults();
    pair.reset();
    a.reset();
    b.reset();
    c.reset();
  }
}

}  // namespace
