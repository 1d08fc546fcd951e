// Sender and receiver in two processes over loopback: every boundary size,
// the receiver learning its peer from the first keep-alive, and a sender
// killed mid-file whose successor resumes where the receiver stood.
#include "CFtRelay.h"
#include "FileRecvSession.h"
#include "FtPacket.h"
#include "FtPeerProcess.h"
#include "FtTestKit.h"

#include <gtest/gtest.h>

using namespace ftkit;

namespace {

// Sizes cover an empty file, one byte, one below, at and above a block, two blocks plus one, and a
// large multi-block file.
TEST(TwoProcesses, EveryBoundarySizeArrivesIntact) {
  CEndpoint receiver;
  const std::string out = MakeTempFolder("proc_out"), in = MakeTempFolder("proc_in");
  ASSERT_TRUE(receiver.Open(false, in.c_str()));
  // No SetPeer here: the peer is learned from the sender's first keep-alive.
  const size_t sizes[] = {0, 1, 1023, 1024, 1025, 2049, 512 * 1024 + 7, 8 << 20};
  // The peer process gets the receiver's port, the folder to send from, then one name:size entry
  // per file.
  std::vector<std::string> arguments = {std::to_string(receiver.Port()), out};
  std::vector<std::vector<uint8_t>> contents;
  for (size_t i = 0; i < sizeof(sizes) / sizeof(sizes[0]); ++i) {
    const std::string name = "p" + std::to_string(i) + ".bin";
    // The seed 100 + i gives each file different content.
    contents.push_back(RandomBytes(sizes[i], static_cast<uint32_t>(100 + i)));
    ASSERT_TRUE(WriteBytes(out + name, contents.back()));
    arguments.push_back(name + ":" + std::to_string(sizes[i]));
  }
  CPeerProcess peer;
  ASSERT_TRUE(peer.Start(arguments));
  // Files are taken in order; each StartFile waits up to 6000 × 10 ms for one more final status,
  // and that status must be RECEIVED rather than some other final code.
  for (size_t i = 0; i < contents.size(); ++i) {
    SCOPED_TRACE(sizes[i]);
    const std::string name = "p" + std::to_string(i) + ".bin";
    const int before = receiver.log.FinalCount(false);
    ASSERT_TRUE(receiver->StartFile(name.c_str(), static_cast<int>(sizes[i])));
    for (int k = 0; k < 6000 && receiver.log.FinalCount(false) == before; ++k) SleepMs(10);
    ASSERT_EQ(receiver.log.Codes().back(), FT_STATUS_RECEIVED);
    std::vector<uint8_t> got;
    ASSERT_TRUE(ReadBytes(in + name, &got));
    EXPECT_TRUE(got == contents[i]);
    // After completion the .if resume file must be gone.
    EXPECT_FALSE(Exists(in + name + ".if"));
  }
  EXPECT_EQ(peer.Wait(30000), 0);
  receiver->Close();
  // Exactly one final status per file, none repeated.
  EXPECT_EQ(receiver.log.FinalCount(false), static_cast<int>(contents.size()));
}

TEST(TwoProcesses, AKilledSenderIsResumedByTheNextOne) {
  CEndpoint receiver;
  const std::string out = MakeTempFolder("kill_out"), in = MakeTempFolder("kill_in");
  ASSERT_TRUE(receiver.Open(false, in.c_str()));
  // An unimpaired relay whose A side learns the sender's port from its first datagram.
  CFtRelay relay(tagImpairment(), 3);
  ASSERT_TRUE(relay.Start(0, receiver.Port()));  // the sender's port is learned
  receiver->SetPeer("127.0.0.1", relay.PortForB(), 0);
  // 2 MiB + 3 is 2048 full blocks and a 3-byte last block.
  const size_t size = (2 << 20) + 3;
  std::vector<uint8_t> bytes = RandomBytes(size, 21);
  ASSERT_TRUE(WriteBytes(out + "k.bin", bytes));
  const std::vector<std::string> arguments = {std::to_string(relay.PortForA()), out,
                                              "k.bin:" + std::to_string(size)};
  std::atomic<int> passed{0};
  // Only data blocks heading to the receiver are counted, and those after the 400th are dropped,
  // so the first sender can never finish while the receiver still gets past block 300.
  relay.SetRule([&](int kind, const uint8_t*, int, bool toB) {
    return toB && kind == FT_DATA_BLOCK && ++passed > 400;
  });
  {
    CPeerProcess first;
    ASSERT_TRUE(first.Start(arguments));
    ASSERT_TRUE(receiver->StartFile("k.bin", static_cast<int>(size)));
    // Waits up to 30 s for the receiver to reach block 300; the kill happens inside the scope so
    // the process object is gone before the receiver is reopened.
    for (int i = 0; i < 3000 && receiver.Core()->RecvSession()->NextBlock() < 300; ++i) SleepMs(10);
    ASSERT_GE(receiver.Core()->RecvSession()->NextBlock(), 300);
    first.Kill();
  }
  // Cancelling leaves k.bin.if holding the progress the next sender resumes from.
  ASSERT_TRUE(receiver->Cancel());
  ASSERT_TRUE(Exists(in + "k.bin.if"));
  // The new sender counts its files from one again, so the receiver opens anew
  // too (on the same port, which the relay knows).
  const unsigned short port = receiver.Port();
  // Reopened on the same port so the relay's B side still reaches it; the save folder and peer
  // must be set again after Open.
  receiver->Close();
  ASSERT_TRUE(receiver->Open("127.0.0.1", port, false));
  ASSERT_EQ(receiver.Port(), port);
  ASSERT_TRUE(receiver->SetSaveFolder(in.c_str()));
  receiver->SetPeer("127.0.0.1", relay.PortForB(), 0);

  // The drop rule is cleared, ForgetA lets the relay learn the new sender's port, and
  // ResetFirstBlock makes FirstDataBlock record the second run's first block.
  relay.SetRule(nullptr);
  ASSERT_TRUE(relay.ForgetA());
  relay.ResetFirstBlock();
  CPeerProcess second;
  ASSERT_TRUE(second.Start(arguments));
  ASSERT_TRUE(receiver->StartFile("k.bin", static_cast<int>(size)));
  // The partial file is reported once; CStatusLog's default answer is to resume it.
  EXPECT_EQ(receiver.log.Count(FT_STATUS_FILE_EXISTS), 1);
  ASSERT_TRUE(receiver.log.WaitFor(FT_STATUS_RECEIVED, 60000))
      << "receiver's codes: " << ::testing::PrintToString(receiver.log.Codes())
      << ", next block " << receiver.Core()->RecvSession()->NextBlock() << ", first block relayed "
      << relay.FirstDataBlock();
  EXPECT_EQ(second.Wait(30000), 0);
  // A first relayed block of 300 or more shows the second sender resumed instead of starting over.
  EXPECT_GE(relay.FirstDataBlock(), 300);
  std::vector<uint8_t> got;
  ASSERT_TRUE(ReadBytes(in + "k.bin", &got));
  EXPECT_TRUE(got == bytes);
  EXPECT_FALSE(Exists(in + "k.bin.if"));
}

}  // namespace
