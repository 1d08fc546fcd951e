// Portly's UDP socket over loopback: binding, datagrams both ways with the
// sender's address, the bounded receive wait, options and the refused proxy.
#include "IUdpSocket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "Scrivel.h"

#ifdef _WIN32
#include <windows.h>

#include "ProcAddress.h"
#endif

namespace {

// Releases the socket instead of deleting it, because the interface has no public destructor.
struct SocketDeleter {
  void operator()(IUdpSocket* s) const { if (s) s->Release(); }
};
using SocketPtr = std::unique_ptr<IUdpSocket, SocketDeleter>;

// Binds to loopback port 0 so the OS picks a free port. Non-fatal EXPECTs are used because gtest's
// fatal ASSERTs need a function returning void.
SocketPtr BoundSocket() {
  SocketPtr s(PortlyCreateUdpSocket());
  EXPECT_TRUE(s && s->Create());
  EXPECT_TRUE(s->Bind("127.0.0.1", 0));
  return s;
}

TEST(UdpSocket, DatagramsCarryTheSendersAddressAndPort) {
  SocketPtr a = BoundSocket(), b = BoundSocket();
  ASSERT_NE(a->GetLocalPort(), 0);
  ASSERT_NE(b->GetLocalPort(), 0);
  const char payload[] = "hello";
  ASSERT_TRUE(a->SendTo(payload, 5, "127.0.0.1", b->GetLocalPort()));
  char buffer[2048];
  char from[30];
  int length = sizeof(buffer), port = 0, flag = -1;
  bool got = false;
  // Up to 40 receives, each bounded by the default 50 ms wait, give loopback delivery about two
  // seconds. A failed receive leaves length unchanged for the next try.
  for (int i = 0; i < 40 && !got; ++i) got = b->ReceiveFrom(buffer, &length, from, &port, &flag);
  ASSERT_TRUE(got);
  EXPECT_EQ(length, 5);
  EXPECT_EQ(0, memcmp(buffer, payload, 5));
  EXPECT_STREQ(from, "127.0.0.1");
  EXPECT_EQ(port, a->GetLocalPort());
  EXPECT_EQ(flag, 0);
}

TEST(UdpSocket, ReceiveReturnsWithinItsTimeoutWhenNothingArrives) {
  SocketPtr a = BoundSocket();
  // 20 ms, so the failing receive below should come back almost at once.
  ASSERT_TRUE(a->SetReceiveTimeout(20));
  char buffer[64];
  int length = sizeof(buffer), port = 0, flag = 0;
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(a->ReceiveFrom(buffer, &length, nullptr, &port, &flag));
  // Bounded, not timed: the call came back at all.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(UdpSocket, RefusesBadUseAndUnsupportedProxy) {
  SocketPtr s(PortlyCreateUdpSocket());
  ASSERT_TRUE(s);
  EXPECT_EQ(s->GetKind(), 1);
  // Each call is refused before Create because no OS socket exists yet.
  EXPECT_FALSE(s->Bind(nullptr, 0));  // not created yet
  EXPECT_FALSE(s->SendTo("x", 1, "127.0.0.1", 9));
  ASSERT_TRUE(s->Create());
  EXPECT_FALSE(s->Bind("not an address", 0));
  // A null address binds to any local address on a port the OS chooses.
  EXPECT_TRUE(s->Bind(nullptr, 0));
  // A null destination and port 0 are both refused, even on a created and bound socket.
  EXPECT_FALSE(s->SendTo("x", 1, nullptr, 9));
  EXPECT_FALSE(s->SendTo("x", 1, "127.0.0.1", 0));
  EXPECT_FALSE(s->SetProxyServer("127.0.0.1", 1080, "u", "p"));
  EXPECT_FALSE(s->SendToViaProxy("x", 1, "127.0.0.1", 9));
  EXPECT_EQ(s->GetProxyPort(), 0);
  int value = 131072;
  // 131072 bytes maps to SO_RCVBUF; 0x4242 has no mapping and is refused.
  EXPECT_TRUE(s->SetOption(PORTLY_SOL_SOCKET, PORTLY_SO_RCVBUF, &value, sizeof(value)));
  EXPECT_FALSE(s->SetOption(PORTLY_SOL_SOCKET, 0x4242, &value, sizeof(value)));
  s->Shutdown();
  // After CloseSocket the object reports no socket and port 0.
  s->CloseSocket();
  EXPECT_FALSE(s->IsCreated());
  EXPECT_EQ(s->GetLocalPort(), 0);
}

// A bind that fails says why in the log: the address it could not take and
// the system's error, or the text that is not an address.
TEST(UdpSocket, AFailedBindLeavesALogLineWithItsReason) {
  // A log file in the working folder, removed before the test so old lines cannot match, and
  // removed again at the end.
  const std::string path = "portly_test.log";
  remove(path.c_str());
  ASSERT_TRUE(InitLogAt(path.c_str()));
  SocketPtr taken = BoundSocket();
  SocketPtr s(PortlyCreateUdpSocket());
  ASSERT_TRUE(s && s->Create());
  const int port = taken->GetLocalPort();
  // A second socket asking for the port the first already holds must fail, which leaves a nonzero
  // OS error.
  EXPECT_FALSE(s->Bind("127.0.0.1", static_cast<unsigned short>(port)));
  EXPECT_NE(s->GetLastSocketError(), 0);
  EXPECT_FALSE(s->Bind("not an address", 0));
  // The log is closed before its file is read.
  UnInitLog();
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // The bind message followed by the source-file location the test expects the logger to add.
  std::string expected = "bind to 127.0.0.1:" + std::to_string(port) +
                         " failed (error " + std::to_string(s->GetLastSocketError()) + ") (CUdpSocket.cpp:";
  EXPECT_NE(text.str().find(expected), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("bind: \"not an address\" is not an address"), std::string::npos) << text.str();
  remove(path.c_str());
}

#ifdef _WIN32
// The DLL hands out the same object through its entry point.
TEST(UdpSocket, PortlyDllCreatesUdpObjectsOnly) {
  // Windows only: loads the built DLL and reaches the socket through its exported CreateObject.
  HMODULE module = LoadLibraryA("Portly.dll");
  ASSERT_NE(module, nullptr);
  typedef void* (*CreateObjectFn)(const char*, void**);
  CreateObjectFn create = ProcAddress<CreateObjectFn>(module, "CreateObject");
  ASSERT_NE(create, nullptr);
  void* object = nullptr;
  // Any type name other than "UDP" yields null.
  EXPECT_EQ(create("TCP", &object), nullptr);
  ASSERT_NE(create("UDP", &object), nullptr);
  IUdpSocket* s = static_cast<IUdpSocket*>(object);
  EXPECT_EQ(s->GetKind(), 1);
  EXPECT_TRUE(s->Create());
  EXPECT_TRUE(s->Bind("127.0.0.1", 0));
  EXPECT_NE(s->GetLocalPort(), 0);
  s->Release();
  FreeLibrary(module);
}
#endif

}  // namespace
