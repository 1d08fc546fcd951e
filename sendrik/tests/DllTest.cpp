// Sendrik.dll as its callers see it: the plain C export CreateSendrik, the
// operation table's slot positions, and two objects of the DLL moving a file
// intact through loss, duplication, reordering and garbage from a third socket.
#include "CFtRelay.h"
#include "FtExpect.h"
#include "FtPacket.h"
#include "IUdpSocket.h"
#include "ProcAddress.h"

#include <gtest/gtest.h>

#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>
#include <windows.h>

using namespace ftkit;

namespace {

typedef bool (*CreateSendrikFn)(const char*, IUdpFileTransfer**);

class SendrikDll : public ::testing::Test {
 protected:
  void SetUp() override {
    m_module = LoadLibraryA("Sendrik.dll");
    ASSERT_NE(m_module, nullptr);
    m_create = ProcAddress<CreateSendrikFn>(m_module, "CreateSendrik");
    ASSERT_NE(m_create, nullptr) << "CreateSendrik is not exported under its plain name";
  }
  void TearDown() override {
    if (m_module) FreeLibrary(m_module);
  }
  HMODULE m_module = nullptr;
  CreateSendrikFn m_create = nullptr;
};

// Calls slot n of the object's operation table as an outside caller compiled
// elsewhere would: through the raw table, with the object first. The
// argument types are the operation's own.
template <class R, class... A>
R Slot(IUdpFileTransfer* object, int slot, A... arguments) {
  void** table = *reinterpret_cast<void***>(object);
  typedef R(__thiscall * Fn)(void*, A...);
  return reinterpret_cast<Fn>(table[slot])(object, arguments...);
}

bool OpenThroughSlot(IUdpFileTransfer* object, bool sender) {
  return Slot<bool, const char*, unsigned short, bool>(object, 2, "127.0.0.1", 0, sender);
}

unsigned short LocalPortThroughSlot(IUdpFileTransfer* object) {
  unsigned short port = 0;
  return Slot<bool, unsigned short*>(object, 13, &port) ? port : 0;
}

struct tagUserDataSeen {
  std::mutex mutex;
  std::vector<std::pair<std::string, unsigned short>> seen;  // payload, sender's port
  static void Callback(void* user, int, const void* data, int len, const char*, unsigned short port, int) {
    tagUserDataSeen* self = static_cast<tagUserDataSeen*>(user);
    std::lock_guard<std::mutex> lock(self->mutex);
    self->seen.emplace_back(std::string(static_cast<const char*>(data), static_cast<size_t>(len)), port);
  }
  unsigned short PortOf(const std::string& payload) {
    std::lock_guard<std::mutex> lock(mutex);
    for (auto& s : seen)
      if (s.first == payload) return s.second;
    return 0;
  }
};

TEST_F(SendrikDll, TheFactoryChecksItsTag) {
  IUdpFileTransfer* object = reinterpret_cast<IUdpFileTransfer*>(0x77);
  EXPECT_FALSE(m_create("FT_INIX", &object));
  EXPECT_EQ(object, reinterpret_cast<IUdpFileTransfer*>(0x77));
  ASSERT_TRUE(m_create("FT_INIT", &object));
  ASSERT_NE(object, nullptr);
  Slot<void>(object, 1);
}

// Every one of the 27 slots is reached only through the raw table and shows
// an effect that only its own operation has, so a slot that moved fails.
TEST_F(SendrikDll, EverySlotIsTheOperationOfItsPosition) {
  IUdpFileTransfer* s = nullptr;  // sender
  IUdpFileTransfer* r = nullptr;  // receiver
  IUdpFileTransfer* p = nullptr;  // one with a proxy
  ASSERT_TRUE(m_create("FT_INIT", &s) && m_create("FT_INIT", &r) && m_create("FT_INIT", &p));
  const std::string out = MakeTempFolder("slots_out"), in = MakeTempFolder("slots_in");
  const std::string gone = MakeTempFolder("slots_gone");

  // 0 Init, 19 GetId.
  const int id = Slot<int>(s, 0);
  ASSERT_NE(id, 0);
  EXPECT_EQ(Slot<int>(s, 0), id);
  EXPECT_EQ(Slot<int>(s, 19), id);
  ASSERT_NE(Slot<int>(r, 0), 0);
  ASSERT_NE(Slot<int>(p, 0), 0);
  // On closed objects: 11 IsOpen, 21 GetSocket and 5 Cancel say so.
  EXPECT_FALSE(Slot<bool>(s, 11));
  EXPECT_EQ(Slot<IUdpSocket*>(s, 21), nullptr);
  EXPECT_FALSE(Slot<bool>(s, 5));
  // 10 SetProxy is taken while closed; 2 Open then fails (this socket layer has no proxy).
  typedef const char* Text;
  EXPECT_TRUE((Slot<bool, unsigned char, Text, unsigned short, Text, Text>(p, 10, 5, "127.0.0.1", 1080, "u", "pw")));
  EXPECT_FALSE(OpenThroughSlot(p, true));
  // 6 SetCallback and 7 SetUserDataCallback: their callbacks hear the events below.
  CStatusLog sent, received;
  tagUserDataSeen userData;
  Slot<void, TransferStatusCallback, void*>(s, 6, &CStatusLog::Callback, &sent);
  Slot<void, TransferStatusCallback, void*>(r, 6, &CStatusLog::Callback, &received);
  Slot<void, UserDataCallback, void*>(r, 7, &tagUserDataSeen::Callback, &userData);

  // 2 Open, 11 IsOpen, 13 GetLocalPort, 21 GetSocket (its slot 29 names the same port).
  ASSERT_TRUE(OpenThroughSlot(s, true));
  ASSERT_TRUE(OpenThroughSlot(r, false));
  EXPECT_TRUE(Slot<bool>(s, 11));
  const unsigned short sendPort = LocalPortThroughSlot(s), receivePort = LocalPortThroughSlot(r);
  ASSERT_NE(sendPort, 0);
  ASSERT_NE(receivePort, 0);
  IUdpSocket* socket = Slot<IUdpSocket*>(s, 21);
  ASSERT_NE(socket, nullptr);
  EXPECT_EQ(socket->GetLocalPort(), sendPort);
  // 14 GetProxyPort without a proxy: false, nothing written; 10 on an open object: false.
  unsigned short proxyPort = 7;
  EXPECT_FALSE((Slot<bool, unsigned short*>(s, 14, &proxyPort)));
  EXPECT_EQ(proxyPort, 7);
  EXPECT_FALSE((Slot<bool, unsigned char, Text, unsigned short, Text, Text>(s, 10, 5, "127.0.0.1", 1080, "u", "pw")));
  // 15 Reserved15 changes nothing; 9 GetProgress without a file: false, outputs
  // untouched; 5 Cancel without a file: true.
  Slot<void, int, int>(s, 15, 1, 2);
  EXPECT_TRUE(Slot<bool>(s, 11));
  float speed = -1, fraction = -1;
  int left = -1;
  EXPECT_FALSE((Slot<bool, float*, float*, int*>(s, 9, &speed, &fraction, &left)));
  EXPECT_TRUE(speed == -1 && fraction == -1 && left == -1);
  EXPECT_TRUE(Slot<bool>(s, 5));
  // 16 SetSaveFolder, 17 GetSaveFolder.
  EXPECT_TRUE((Slot<bool, Text>(r, 16, in.substr(0, in.size() - 1).c_str())));
  EXPECT_EQ(std::string(Slot<Text>(r, 17)), in);

  // 22 OpenSecondChannel, 26 GetSecondLocalPort.
  ASSERT_TRUE((Slot<bool, unsigned short>(s, 22, 0)));
  ASSERT_TRUE((Slot<bool, unsigned short>(r, 22, 0)));
  unsigned short sendSecond = 0, receiveSecond = 0;
  ASSERT_TRUE((Slot<bool, unsigned short*>(s, 26, &sendSecond)));
  ASSERT_TRUE((Slot<bool, unsigned short*>(r, 26, &receiveSecond)));
  EXPECT_TRUE(sendSecond >= 6200 && sendSecond <= 6699) << sendSecond;
  // 18 SendUserData and 23 SendUserDataSecond reach the receiver's callback
  // from the sender's main and second sockets.
  EXPECT_TRUE((Slot<bool, const void*, int, Text, unsigned short, int>(s, 18, "main", 4, "127.0.0.1", receivePort, 0)));
  EXPECT_TRUE((Slot<bool, const void*, int, Text, unsigned short>(s, 23, "second", 6, "127.0.0.1", receiveSecond)));
  for (int i = 0; i < 500 && (!userData.PortOf("main") || !userData.PortOf("second")); ++i) SleepMs(10);
  EXPECT_EQ(userData.PortOf("main"), sendPort);
  EXPECT_EQ(userData.PortOf("second"), sendSecond);

  // 24 SetSecondPeer and 25 EnableSecondChannel: every other data block
  // takes the second path, through a relay that counts them. 12 SetPeer,
  // 4 StartFile, 20 GetFileName (null while the file is received), 9
  // GetProgress while it runs.
  CFtRelay relay(tagImpairment(), 9);
  ASSERT_TRUE(relay.Start(sendSecond, receiveSecond));
  EXPECT_TRUE((Slot<bool, Text, unsigned short>(s, 24, "127.0.0.1", relay.PortForA())));
  EXPECT_TRUE((Slot<bool, Text, unsigned short>(r, 24, "127.0.0.1", relay.PortForB())));
  EXPECT_TRUE(Slot<bool>(s, 25));
  EXPECT_TRUE((Slot<bool, Text, unsigned short, int>(s, 12, "127.0.0.1", receivePort, 0)));
  EXPECT_TRUE((Slot<bool, Text, unsigned short, int>(r, 12, "127.0.0.1", sendPort, 0)));
  const int size = 4 << 20;
  const std::vector<uint8_t> bytes = RandomBytes(size, 27);
  ASSERT_TRUE(WriteBytes(out + "slots.bin", bytes));
  ASSERT_TRUE((Slot<bool, Text, int>(r, 4, "slots.bin", size)));
  ASSERT_TRUE((Slot<bool, Text, int>(s, 4, (out + "slots.bin").c_str(), size)));
  EXPECT_EQ(Slot<Text>(r, 20), nullptr);
  bool progress = false;
  for (int i = 0; i < 60000 && sent.FinalCount(true) == 0; ++i) {
    progress = progress || (Slot<bool, float*, float*, int*>(s, 9, &speed, &fraction, &left) && fraction > 0);
    SleepMs(1);
  }
  EXPECT_TRUE(progress);
  EXPECT_EQ(sent.WaitFinal(true, 60000), FT_STATUS_SENT);
  EXPECT_EQ(received.WaitFinal(false, 60000), FT_STATUS_RECEIVED);
  EXPECT_GE(relay.Forwarded(FT_DATA_BLOCK), 1000);
  EXPECT_STREQ(Slot<Text>(r, 20), "slots.bin");
  std::vector<uint8_t> got;
  EXPECT_TRUE(ReadBytes(in + "slots.bin", &got) && got == bytes);

  // 5 Cancel with a file waiting for its receiver: the sender is free for the next one.
  const std::string again = out + "slots.bin";
  ASSERT_TRUE((Slot<bool, Text, int>(s, 4, again.c_str(), size)));
  EXPECT_FALSE((Slot<bool, Text, int>(s, 4, again.c_str(), size)));
  EXPECT_TRUE(Slot<bool>(s, 5));
  EXPECT_TRUE((Slot<bool, Text, int>(s, 4, again.c_str(), size)));
  EXPECT_TRUE(Slot<bool>(s, 5));

  // 8 GetLastError, the plain code callers compare: the receiver's folder
  // went away, so its file cannot be made; the file to send is not there.
  ASSERT_TRUE((Slot<bool, Text>(r, 16, gone.c_str())));
  ASSERT_TRUE(RemoveFolder(gone));
  EXPECT_FALSE((Slot<bool, Text, int>(r, 4, "x.bin", 10)));
  EXPECT_EQ(Slot<int>(r, 8), FT_ERROR_CANNOT_CREATE_TARGET);
  EXPECT_EQ(Slot<int>(s, 8), 0);
  EXPECT_FALSE((Slot<bool, Text, int>(s, 4, (out + "missing.bin").c_str(), 10)));
  EXPECT_EQ(Slot<int>(s, 8), FT_ERROR_CANNOT_READ_SOURCE);

  // 3 Close: closed, still usable. 1 Release of an open object closes it: its port is free.
  Slot<void>(s, 3);
  EXPECT_FALSE(Slot<bool>(s, 11));
  EXPECT_EQ(Slot<IUdpSocket*>(s, 21), nullptr);
  Slot<void>(r, 1);
  IUdpSocket* probe = PortlyCreateUdpSocket();
  EXPECT_TRUE(probe->Create() && probe->Bind("127.0.0.1", receivePort));
  probe->Release();
  Slot<void>(s, 1);
  Slot<void>(p, 1);
}

TEST_F(SendrikDll, TwoObjectsMoveAFileThroughLossReorderingAndGarbage) {
  IUdpFileTransfer* a = nullptr;
  IUdpFileTransfer* b = nullptr;
  ASSERT_TRUE(m_create("FT_INIT", &a));
  ASSERT_TRUE(m_create("FT_INIT", &b));
  CEndpoint sender(a), receiver(b);
  const std::string out = MakeTempFolder("dll_out"), in = MakeTempFolder("dll_in");
  ASSERT_TRUE(sender.Open(true));
  ASSERT_TRUE(receiver.Open(false, in.c_str()));
  tagImpairment impairment;
  impairment.drop = 0.05;
  impairment.duplicate = 0.05;
  impairment.reorder = 0.1;
  CFtRelay relay(impairment, 5);
  ASSERT_TRUE(ConnectThroughRelay(sender, receiver, relay));

  std::atomic<bool> stop{false};
  const unsigned short targets[2] = {sender.Port(), receiver.Port()};
  std::thread intruder([&] {
    IUdpSocket* s = PortlyCreateUdpSocket();
    s->Create();
    s->Bind("127.0.0.1", 0);
    std::mt19937 random(3);
    uint8_t packet[1100];
    for (int i = 0; i < 5000 && !stop; ++i) {
      int length = static_cast<int>(random() % sizeof(packet)) + 1;
      for (int j = 0; j < length; ++j) packet[j] = static_cast<uint8_t>(random());
      packet[0] = static_cast<uint8_t>(random() % 12);
      if (length > 1) packet[1] = 0;
      s->SendTo(packet, length, "127.0.0.1", targets[i & 1]);
      if (i % 32 == 0) Sleep(1);
    }
    s->Release();
  });
  tagTransferResult r = Transfer(sender, receiver, out, "dll.bin", 1 << 20, 31);
  stop = true;
  intruder.join();
  ExpectSingleCleanTransfer(r, sender, receiver);
}

}  // namespace
