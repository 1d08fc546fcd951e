// What the network tests of the service share: the service program's
// server on its own thread over a database file (with the writer thread the
// program uses), fresh database files in the test output, and a client that
// speaks the wire by hand.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "CServiceServer.h"
#include "LoginProof.h"
#include "ServiceFixture.h"
#include "TestOutput.h"
#include "TestServiceKey.h"
#include "TlsSession.h"

namespace corvan {
namespace test {

// The service on its own thread, over a database file.
class CRunningService {
 public:
  explicit CRunningService(const tagServiceLimits& limits = tagServiceLimits()) : m_limits(limits) {}
  ~CRunningService() { Stop(); }
  bool Start(const std::string& path, uint16_t port = 0) {
    std::string error;
    m_store.reset(new CServiceStore);
    if (!OpenSeeded(*m_store, path, true, extraSettings)) return false;
    m_server.reset(new CServiceServer(*m_store, TestServiceKey(), m_limits));
    if (loginClock) m_server->SetLoginClock(loginClock);
    // As the service program does: stored notices committed by a thread of their own.
    if (!m_server->UseWriterThread(error)) return false;
    for (int i = 0; i < 50 && !m_server->Listen("127.0.0.1", port, error); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the old port may linger briefly
    if (!m_server->Port()) return false;
    m_port = m_server->Port();
    m_stop = false;
    m_thread = std::thread([this] { m_server->Run(m_stop); });
    return true;
  }
  // Ends the service the hard way: every link drops at once.
  void Stop() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    if (m_server) m_counters = m_server->Counters();
    m_server.reset();
    m_store.reset();
  }
  uint16_t Port() const { return m_port; }
  const tagServiceCounters& Counters() const { return m_counters; }  // after Stop
  CServiceStore& Store() { return *m_store; }  // while stopped: reopen to read

  std::string extraSettings;  // beyond the usual accounts (ServiceFixture.h)
  std::function<std::chrono::steady_clock::time_point()> loginClock;  // of the login's budgets

 private:
  tagServiceLimits m_limits;
  std::unique_ptr<CServiceStore> m_store;
  std::unique_ptr<CServiceServer> m_server;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
  uint16_t m_port = 0;
  tagServiceCounters m_counters;
};

inline std::string FileText(const std::string& path) {
  std::string text;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    std::fclose(f);
  }
  return text;
}

inline std::string FreshDatabase(const char* name) {
  std::string path = testoutput::Path(name);
  for (const char* extra : {"", "-wal", "-shm"}) remove((path + extra).c_str());
  return path;
}

// A client speaking the wire by hand, inside TLS as clients do.
class CRawClient {
 public:
  // From source (a loopback address such as 127.0.0.2) when given; the
  // service must show the key pin.
  bool Connect(uint16_t port, const std::string& source = std::string(),
               const std::string& pin = TestServiceKey().Pin()) {
    std::string error;
    if (!m_socket.Connect("127.0.0.1", port, 2000, error, nullptr, source)) return false;
    m_tls = NewTlsClientSession(pin);
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(readTimeoutMs);
    char buffer[4096];
    for (;;) {
      if (!SendOutgoing()) return false;
      if (m_tls->State() != CTlsSession::HANDSHAKE) return m_tls->State() == CTlsSession::OPEN;
      int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
      if (left <= 0 || !m_socket.WaitReady(false, left)) return false;
      int n = m_socket.Receive(buffer, sizeof buffer);
      if (n < 0) return false;
      m_tls->Received(buffer, size_t(n));
    }
  }
  bool SendFrame(uint8_t kind, const std::string& payload) {
    std::string out;
    AppendFrame(out, kind, payload);
    return SendBytes(out);
  }
  bool SendBytes(const std::string& bytes) { return m_tls->Send(bytes.data(), bytes.size()) && SendOutgoing(); }
  bool SendOutgoing() {
    std::string& out = m_tls->Outgoing();
    bool sent = out.empty() || m_socket.SendAll(out.data(), out.size(), sendTimeoutMs);
    out.clear();
    return sent;
  }
  // The next frame within the time (by default readTimeoutMs); false when
  // none came or the link closed.
  bool Read(tagFrame& frame, int timeoutMs = -1) {
    if (timeoutMs < 0) timeoutMs = readTimeoutMs;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    char buffer[4096];
    for (;;) {
      if (m_reader.Next(frame) == CFrameReader::FRAME) return true;
      int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
      if (left <= 0 || !m_socket.WaitReady(false, left)) return false;
      int n = m_socket.Receive(buffer, sizeof buffer);
      if (n < 0 || !m_tls->Received(buffer, size_t(n))) {
        m_closed = true;
        return false;
      }
      std::string plain;
      m_tls->TakePlain(plain);
      m_reader.Append(plain.data(), plain.size());
    }
  }
  // Whether a read found the link closed.
  bool IsClosed() const { return m_closed; }
  // Whether the service closed the link within the time.
  bool Closed(int timeoutMs = 3000) {
    tagFrame f;
    while (Read(f, timeoutMs)) {
    }
    char c;
    return m_closed || m_socket.Receive(&c, 1) < 0;
  }
  // Hello and challenge: the challenge's salt, count and nonce.
  bool Hello(const std::string& account, const std::string& nonce, std::string& salt, uint32_t& iterations,
             std::string& serverNonce) {
    CWireWriter w;
    w.Text(account).Text(nonce).U8(0);
    tagFrame f;
    if (!SendFrame(FRAME_HELLO, w.Out()) || !Read(f) || f.kind != FRAME_CHALLENGE) return false;
    CWireReader r(f.payload);
    return r.Text(salt) && r.U32(iterations) && r.Text(serverNonce) && r.AtEnd();
  }
  // The code of a refused login (FRAME_REFUSED), or -1 for any other answer.
  static int RefusedCode(const tagFrame& f) {
    CWireReader r(f.payload);
    uint32_t code = 0;
    return f.kind == FRAME_REFUSED && r.U32(code) && r.AtEnd() ? int(code) : -1;
  }
  // The frame that answered a hello (a challenge, or a refusal).
  tagFrame HelloAnswer(const std::string& account) {
    CWireWriter w;
    w.Text(account).Text("client-nonce-0123456789").U8(0);
    tagFrame f;
    if (SendFrame(FRAME_HELLO, w.Out())) Read(f);
    return f;
  }
  // A whole login; the frame that answered the proof.
  tagFrame LogIn(const std::string& account, const std::string& password, Sha256Digest* proofOut = nullptr,
                 std::string* messageOut = nullptr) {
    std::string salt, serverNonce, nonce = "client-nonce-0123456789";
    uint32_t iterations = 0;
    tagFrame answer;
    if (!Hello(account, nonce, salt, iterations, serverNonce)) return answer;
    std::string message = LoginAuthMessage(account, nonce, serverNonce, salt, iterations);
    Sha256Digest proof = LoginClientProof(SaltedPassword(salt, password, iterations), message);
    if (proofOut) *proofOut = proof;
    if (messageOut) *messageOut = message;
    SendFrame(FRAME_PROOF, std::string(reinterpret_cast<const char*>(proof.data()), proof.size()));
    Read(answer);
    return answer;
  }
  CTcpSocket m_socket;
  std::unique_ptr<CTlsSession> m_tls;
  CFrameReader m_reader;
  bool m_closed = false;
  int readTimeoutMs = 3000;
  int sendTimeoutMs = 2000;
};

}  // namespace test
}  // namespace corvan
