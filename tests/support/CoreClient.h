// A protocol core in network mode driven as the client drives it, and a sink
// that records what the core delivers: the service's server tests and the
// end-to-end test of real clients use it as a client of their own.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CCorvanCore.h"
#include "TestServiceKey.h"

namespace corvan {
namespace test {

// Records what a core delivers.
class CCoreSink : public IMsgQueueSink {
 public:
  int OnCoreMsg(int, _STRU_BASE* record) override {
    std::lock_guard<std::mutex> guard(m_lock);
    m_records.push_back(record);
    m_changed.notify_all();
    return 1;
  }
  // The first record at or after position from for which match holds,
  // waited for up to timeoutMs; null when none came.
  _STRU_BASE* Find(const std::function<bool(_STRU_BASE*)>& match, size_t from = 0, int timeoutMs = 10000) {
    std::unique_lock<std::mutex> lock(m_lock);
    _STRU_BASE* found = nullptr;
    m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
      for (size_t i = from; i < m_records.size() && !found; ++i)
        if (match(m_records[i])) found = m_records[i];
      return found != nullptr;
    });
    return found;
  }
  template <class T>
  T* WaitFor(int command, size_t from = 0, int timeoutMs = 10000) {
    return static_cast<T*>(Find([&](_STRU_BASE* r) { return r->nCommand == command && dynamic_cast<T*>(r); },
                                from, timeoutMs));
  }
  bool WaitForCode(int code, size_t from = 0, int timeoutMs = 10000) {
    return Find([&](_STRU_BASE* r) {
      auto* c = dynamic_cast<_STRU_STATUS_CODE_RS*>(r);
      return c && c->nCode == code;
    }, from, timeoutMs) != nullptr;
  }
  _STRU_TEXT_CHAT* WaitForText(const std::string& text, size_t from = 0, int timeoutMs = 10000) {
    return static_cast<_STRU_TEXT_CHAT*>(Find([&](_STRU_BASE* r) {
      auto* chat = dynamic_cast<_STRU_TEXT_CHAT*>(r);
      return chat && chat->strText == text;
    }, from, timeoutMs));
  }
  bool WaitForPresence(int64_t who, int status, size_t from = 0, int timeoutMs = 10000) {
    return Find([&](_STRU_BASE* r) {
      auto* list = r->nCommand == 1304 ? dynamic_cast<_STRU_STATUS_LIST_RS*>(r) : nullptr;
      if (!list) return false;
      for (auto* item : list->lstStatus)
        if (item->i64UserId == who && item->byStatus == status) return true;
      return false;
    }, from, timeoutMs) != nullptr;
  }
  size_t Count() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_records.size();
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<_STRU_BASE*> m_records;  // the core keeps them valid until Release
};

// A protocol core in network mode, as the client drives it.
struct CNetworkClient {
  CCoreSink sink;
  CCorvanCore* core = nullptr;
  uint16_t port = 0;
  // pin: the key of the service (by default the tests' own services').
  explicit CNetworkClient(uint16_t servicePort, const std::string& pin = TestServiceKey().Pin()) : port(servicePort) {
    core = new CCorvanCore(&sink);
    core->PinServiceKey("127.0.0.1", servicePort, pin);
    m_timings.connectTimeoutMs = 2000;
    m_timings.handshakeTimeoutMs = 5000;
    m_timings.probeFirstMs = 100;
    m_timings.probeMaxMs = 400;
    core->SetLinkTimings(m_timings);
  }
  ~CNetworkClient() { core->Release(); }
  // Pings often, so it notices a lost link (a killed service) even if no
  // close reaches it, and looks for the service again soon.
  void NoticeLossesQuickly() {
    m_timings.pingMs = 1000;
    m_timings.silenceMs = 5000;
    core->SetLinkTimings(m_timings);
  }
  // What the client's SendLogin sends; proxyType 1 HTTP, 2 SOCKS5.
  uint8_t proxyType = 0;
  uint16_t proxyPort = 0;
  std::string proxyUser, proxyPassword;

  void SendLogin(const char* account, const char* password = "pw") {
    _STRU_SERVER_INFO_RQ server;
    server.strServer = "127.0.0.1";
    server.wServerPort = port;
    if (proxyType) {
      server.byUseProxy = 1;
      server.byProxyType = proxyType;
      server.strProxyServer = "127.0.0.1";
      server.wProxyPort = proxyPort;
      server.strProxyUser = proxyUser;
      server.strProxyPassword = proxyPassword;
    }
    core->SendCommand(1900, reinterpret_cast<_STRU_BASE*>(&server));
    _STRU_LOGIN_RQ login;
    login.strAccount = account;
    login.strPassword = password;
    core->SendCommand(1200, &login);
  }
  bool LogIn(const char* account, const char* password = "pw") {
    size_t from = sink.Count();
    SendLogin(account, password);
    return sink.WaitFor<_STRU_LOGIN_OK_RS>(1303, from) != nullptr;
  }
  // A question answered by the service: everything sent before it was handled.
  // about names an account the service knows.
  bool RoundTrip(int64_t about = 1) {
    size_t from = sink.Count();
    _STRU_USER_QUERY_RQ rq;
    rq.i64UserId = about;
    return core->SendCommand(655, &rq) == 1 && sink.WaitFor<_STRU_USER_STATUS_RS>(656, from) != nullptr;
  }
  // Waits until the service confirmed keeping every message sent so far (it
  // confirms once they are committed, so it may be killed after that).
  bool AllTaken(int ms = 20000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (core->UnconfirmedMessages() != 0) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }
  int Chat(int64_t to, const char* text) {
    _STRU_TEXT_CHAT chat;
    chat.i64UserId = to;
    chat.strText = text;
    return core->SendCommand(1207, &chat);
  }

 private:
  // The link's timings as last set; a change of some keeps the others.
  CServiceLink::tagTimings m_timings;
};

}  // namespace test
}  // namespace corvan
