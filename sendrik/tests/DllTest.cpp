// Sendrik.dll as its callers see it: the plain C export CreateSendrik, the
// operation table's slot positions, and two objects of the DLL moving a file
// intact through loss, duplication, reordering and garbage from a third socket.
#include "CFtRelay.h"
#include "FtExpect.h"
#include "IUdpSocket.h"
#include "ProcAddress.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>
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

TEST_F(SendrikDll, FactoryAndSlotPositions) {
  IUdpFileTransfer* object = reinterpret_cast<IUdpFileTransfer*>(0x77);
  EXPECT_FALSE(m_create("FT_INIX", &object));
  EXPECT_EQ(object, reinterpret_cast<IUdpFileTransfer*>(0x77));
  ASSERT_TRUE(m_create("FT_INIT", &object));
  // Call through the raw table, as an outside caller compiled elsewhere would.
  void** table = *reinterpret_cast<void***>(object);
  typedef int(__thiscall * IntFn)(void*);
  typedef bool(__thiscall * BoolFn)(void*);
  typedef bool(__thiscall * OpenFn)(void*, const char*, unsigned short, bool);
  typedef bool(__thiscall * PortFn)(void*, unsigned short*);
  typedef void(__thiscall * VoidFn)(void*);
  const int id = reinterpret_cast<IntFn>(table[0])(object);
  ASSERT_NE(id, 0);
  EXPECT_EQ(reinterpret_cast<IntFn>(table[19])(object), id);
  EXPECT_FALSE(reinterpret_cast<BoolFn>(table[11])(object));
  ASSERT_TRUE(reinterpret_cast<OpenFn>(table[2])(object, "127.0.0.1", 0, true));
  EXPECT_TRUE(reinterpret_cast<BoolFn>(table[11])(object));
  unsigned short port = 0;
  EXPECT_TRUE(reinterpret_cast<PortFn>(table[13])(object, &port));
  EXPECT_NE(port, 0);
  IUdpSocket* socket = object->GetSocket();
  ASSERT_NE(socket, nullptr);
  EXPECT_EQ(socket->GetLocalPort(), port);  // Portly's slot 29
  reinterpret_cast<VoidFn>(table[3])(object);
  EXPECT_FALSE(object->IsOpen());
  reinterpret_cast<VoidFn>(table[1])(object);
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
