// The encrypted link between protocol cores and the service: what crosses
// the socket, a service that shows another key than the pinned one, peers
// that speak no TLS, and the service's key file.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "CoreClient.h"
#include "ImLoginResults.h"
#include "RunningService.h"
#include "Scrivel.h"
#include "ServiceFixture.h"
#include "TestOutput.h"
#include "TestServiceKey.h"
#include "TlsSession.h"

using namespace corvan;
using namespace corvan::test;

namespace {

typedef std::chrono::steady_clock Clock;

// Relays one connection at a time to the service and keeps a copy of every
// byte that crosses it, both ways.
class CCapturingRelay {
 public:
  explicit CCapturingRelay(uint16_t target) : m_target(target) {
    std::string error;
    m_listener.Listen("127.0.0.1", 0, error);
    m_thread = std::thread([this] { Run(); });
  }
  ~CCapturingRelay() {
    m_stop = true;
    m_thread.join();
  }
  uint16_t Port() const { return m_listener.LocalPort(); }
  std::string Captured() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_captured;
  }

 private:
  void Run() {
    while (!m_stop) {
      if (!m_listener.WaitReady(false, 100, &m_stop)) continue;
      CTcpSocket client = m_listener.Accept();
      CTcpSocket upstream;
      std::string error;
      if (!client.IsValid() || !upstream.Connect("127.0.0.1", m_target, 2000, error)) continue;
      Pump(client, upstream);
    }
  }
  void Pump(CTcpSocket& a, CTcpSocket& b) {
    char buffer[16384];
    while (!m_stop) {
      std::vector<tagPollItem> items(2);
      items[0].handle = a.Handle();
      items[1].handle = b.Handle();
      if (PollSockets(items, 100) <= 0) continue;
      CTcpSocket* from[2] = {&a, &b};
      for (int i = 0; i < 2; ++i) {
        if (!items[i].readable) continue;
        int n = from[i]->Receive(buffer, sizeof buffer);
        if (n < 0) return;
        {
          std::lock_guard<std::mutex> guard(m_lock);
          m_captured.append(buffer, size_t(n));
        }
        if (n > 0 && !from[1 - i]->SendAll(buffer, size_t(n), 2000)) return;
      }
    }
  }

  uint16_t m_target;
  CTcpSocket m_listener;
  std::atomic<bool> m_stop{false};
  std::mutex m_lock;
  std::string m_captured;
  std::thread m_thread;
};

// Two cores chat, one of them through a relay that records the socket's
// bytes: the chat crossed, and the relay saw TLS records, no clear text.
TEST(ServiceTls, WhatCrossesTheSocketIsNotTheClearText) {
  CRunningService service;
  ASSERT_TRUE(service.Start(FreshDatabase("tls_capture.db")));
  CCapturingRelay relay(service.Port());
  CNetworkClient one(relay.Port()), two(service.Port());
  ASSERT_TRUE(one.LogIn("1"));
  ASSERT_TRUE(two.LogIn("2"));
  const std::string out = "a line for two, 4711 times secret";
  const std::string back = "and the answer, 0815 times secret";
  ASSERT_EQ(one.Chat(2, out.c_str()), 1);
  ASSERT_NE(two.sink.WaitForText(out), nullptr);
  ASSERT_EQ(two.Chat(1, back.c_str()), 1);
  ASSERT_NE(one.sink.WaitForText(back), nullptr);
  std::string captured = relay.Captured();
  ASSERT_GT(captured.size(), 500u);
  EXPECT_EQ(captured.substr(0, 2), std::string("\x16\x03", 2)) << "a TLS handshake record opens the link";
  for (const std::string& clear : {out, back, std::string("secret"), std::string("client-nonce"), std::string("two's remark"),
                                   std::string("sig one")})
    EXPECT_EQ(captured.find(clear), std::string::npos) << clear;
  // What the login's frames would look like in clear: a hello naming account 1.
  std::string hello;
  CWireWriter w;
  w.Text("1");
  AppendFrame(hello, FRAME_HELLO, w.Out());
  EXPECT_EQ(captured.find(hello), std::string::npos);
}

// A service showing another key than the pinned one hears nothing of the
// login; without a pinned key no link is made at all. The log names the
// cause, never the password.
TEST(ServiceTls, AServiceWithAnotherKeyIsRefusedBeforeTheLogin) {
  const std::string log = testoutput::Path("corvan_tls_login.log");
  std::remove(log.c_str());
  ASSERT_TRUE(InitLogAt(log.c_str()));
  CRunningService service;
  ASSERT_TRUE(service.Start(FreshDatabase("tls_wrong_key.db")));
  CTlsServiceKey other;
  std::string error;
  ASSERT_TRUE(other.Make(error)) << error;
  ASSERT_NE(other.Pin(), TestServiceKey().Pin());
  struct Case {
    const char* what;
    std::string pin;
    int result;
  } cases[] = {
      {"another key pinned", other.Pin(), LOGIN_RESULT_WRONG_SERVICE_KEY},
      {"no key pinned", "", LOGIN_RESULT_NO_SERVICE_KEY},
      {"no pin at all", "sha256:0123", LOGIN_RESULT_NO_SERVICE_KEY},
  };
  for (const Case& c : cases) {
    CNetworkClient client(service.Port(), c.pin);
    client.SendLogin("1", "secret-password-1");
    auto* rs = client.sink.WaitFor<_STRU_LOGIN_RS>(1300);
    ASSERT_NE(rs, nullptr) << c.what;
    EXPECT_EQ(rs->nResult, c.result) << c.what;
  }
  UnInitLog();
  uint16_t port = service.Port();
  service.Stop();
  EXPECT_EQ(service.Counters().frames, 0u) << "nothing of a login reached the service";
  const std::string text = FileText(log);
  EXPECT_NE(text.find("is not the pinned key " + other.Pin()), std::string::npos) << text;
  EXPECT_NE(text.find("no key is pinned for the service 127.0.0.1:" + std::to_string(port)),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("secret-password"), std::string::npos);
}

// A client speaking the wire in clear is closed unanswered; a "service"
// answering in clear fails the login as a service that cannot be reached.
TEST(ServiceTls, APeerThatSpeaksNoTlsIsRefused) {
  CRunningService service;
  ASSERT_TRUE(service.Start(FreshDatabase("tls_plain.db")));
  CTcpSocket plain;
  std::string error;
  ASSERT_TRUE(plain.Connect("127.0.0.1", service.Port(), 2000, error));
  std::string hello;
  CWireWriter w;
  w.Text("1").Text("client-nonce-0123456789").U8(0);
  AppendFrame(hello, FRAME_HELLO, w.Out());
  ASSERT_TRUE(plain.SendAll(hello.data(), hello.size(), 2000));
  std::string answer;
  char buffer[4096];
  auto end = Clock::now() + std::chrono::seconds(10);
  bool closed = false;
  while (!closed && Clock::now() < end) {
    if (!plain.WaitReady(false, 200)) continue;
    int n = plain.Receive(buffer, sizeof buffer);
    if (n < 0) closed = true;
    else answer.append(buffer, size_t(n));
  }
  EXPECT_TRUE(closed);
  CFrameReader reader;
  reader.Append(answer.data(), answer.size());
  tagFrame frame;
  EXPECT_NE(reader.Next(frame), CFrameReader::FRAME) << "no challenge in clear";
  service.Stop();
  EXPECT_EQ(service.Counters().closedForTls, 1u);
  EXPECT_EQ(service.Counters().frames, 0u);

  // A listener that answers the client's first bytes with a challenge in clear.
  CTcpSocket fake;
  ASSERT_TRUE(fake.Listen("127.0.0.1", 0, error));
  std::thread server([&] {
    if (!fake.WaitReady(false, 10000)) return;
    CTcpSocket link = fake.Accept();
    char first[1024];
    if (!link.IsValid() || !link.WaitReady(false, 10000) || link.Receive(first, sizeof first) <= 0) return;
    CWireWriter c;
    c.Text("s1").U32(16).Text("server-nonce-0123456789");
    std::string challenge;
    AppendFrame(challenge, FRAME_CHALLENGE, c.Out());
    link.SendAll(challenge.data(), challenge.size(), 2000);
    link.WaitReady(false, 2000);
  });
  CNetworkClient client(fake.LocalPort());
  client.SendLogin("1");
  auto* rs = client.sink.WaitFor<_STRU_LOGIN_RS>(1300, 0, 20000);
  server.join();
  ASSERT_NE(rs, nullptr);
  EXPECT_EQ(rs->nResult, -1);
}

// The service's key: made once, then the same at every start, in a file its
// user alone may read (sealed for him on Windows); a damaged file is refused.
TEST(ServiceTls, TheServiceKeepsItsKeyForItselfAlone) {
  const std::string path = testoutput::Path("tls_service.key");
  std::remove(path.c_str());
  std::string error;
  CTlsServiceKey first, again;
  ASSERT_TRUE(first.LoadOrMake(path, error)) << error;
  ASSERT_TRUE(IsKeyPin(first.Pin()));
  ASSERT_TRUE(again.LoadOrMake(path, error)) << error;
  EXPECT_EQ(again.Pin(), first.Pin());
  std::string stored = FileText(path);
  ASSERT_FALSE(stored.empty());
#ifdef _WIN32
  EXPECT_EQ(stored.find("PRIVATE KEY"), std::string::npos) << "the key lies sealed";
#else
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u) << "others may not read the key";
  chmod(path.c_str(), 0644);
  CTlsServiceKey widened;
  ASSERT_TRUE(widened.LoadOrMake(path, error)) << error;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u) << "a key file others could read is narrowed";
#endif
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fputs("no key in here", f);
    std::fclose(f);
  }
  CTlsServiceKey damaged;
  EXPECT_FALSE(damaged.LoadOrMake(path, error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
