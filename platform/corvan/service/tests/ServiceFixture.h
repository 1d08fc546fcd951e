// What the service's tests share: demo settings, a store in memory or in a
// file, and an outbox that records what each session received.
#pragma once

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "CServiceLogic.h"
#include "CServiceServer.h"
#include "CServiceStore.h"
#include "CoreThread.h"
#include "RecordCodec.h"
#include "WireCodec.h"
#include "ServiceSettings.h"
#include "Sha256.h"
#include "TestServiceKey.h"

namespace corvan {
namespace test {

// "我的好友", "同事", "黑名单"
#define T_FRIENDS "\xCE\xD2\xB5\xC4\xBA\xC3\xD3\xD1"
#define T_COLLEAGUES "\xCD\xAC\xCA\xC2"
#define T_BLACKLIST "\xBA\xDA\xC3\xFB\xB5\xA5"

// The settings lines that let an account log in with "pw".
inline std::string PasswordLines(const std::string& salt) {
  return "password.salt=" + salt + "\npassword.sha256=" + Sha256Hex(salt + "pw") + "\npassword.iterations=16\n";
}

// An account that logs in with "pw", named after its number, with friends.
inline std::string AccountLines(int64_t id, const std::vector<int64_t>& friends = std::vector<int64_t>()) {
  std::string text = "[account " + std::to_string(id) + "]\n" + PasswordLines("s" + std::to_string(id)) +
                     "nickname=u" + std::to_string(id) + "\n";
  for (int64_t f : friends) text += "friend=" + std::to_string(f) + ",,\n";
  return text;
}

// Accounts 1, 2 and 3 log in with "pw"; 9 is a demo account that answers;
// group 50 holds 1, 2 and 9 (1 owns it).
inline std::string Settings() {
  auto keyed = [](const char* salt) { return PasswordLines(salt); };
  return "[account 1]\n" + keyed("s1") + "nickname=one\nsignature=sig one\ngroups=" T_FRIENDS "," T_COLLEAGUES "\n"
         "friend=2," T_FRIENDS ",two's remark\nfriend=9," T_COLLEAGUES ",\n"
         "[account 2]\n" + keyed("s2") + "nickname=two\nface=4\nfriend=1," T_FRIENDS ",\n"
         "[account 3]\n" + keyed("s3") + "nickname=three\nfriend=1,,\n"
         "[account 9]\nnickname=echo\nstatus=2\nanswer=re:\n"
         "[community 50]\nname=g\nmembers=1,2,9\nmanagers=1\n";
}

// extra: settings beyond the usual ones (more accounts, groups).
inline bool OpenSeeded(CServiceStore& store, const std::string& path = ":memory:", bool shared = false,
                       const std::string& extra = std::string()) {
  tagServiceSeed seed;
  std::string error;
  return ParseServiceSettings(Settings() + extra, seed, error) && store.Open(path, error, shared) &&
         store.ImportSeed(seed, error);
}

// The threads of the protocol core running once a service started after
// before were counted has started its serving threads too (counted from the
// moment its Run starts them; at most 5 s): what the cores' own threads
// are counted against.
inline int ThreadsWithService(int before, size_t servingThreads = tagServiceLimits().servingThreads) {
  for (int i = 0; i < 500 && CCoreThread::Running() < before + int(servingThreads) - 1; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return CCoreThread::Running();
}

// The service program's server on 127.0.0.1 over the seeded store, run on a
// thread of its own until it goes.
class CLoopbackService {
 public:
  ~CLoopbackService() { Stop(); }
  bool Start(std::string& error) {
    if (!OpenSeeded(store)) {
      error = "cannot seed the store";
      return false;
    }
    server.reset(new CServiceServer(store, TestServiceKey()));
    if (!server->Listen("127.0.0.1", 0, error)) return false;
    m_thread = std::thread([this] { server->Run(m_stop); });
    return true;
  }
  void Stop() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
  }
  uint16_t Port() const { return server->Port(); }

  CServiceStore store;
  std::unique_ptr<CServiceServer> server;

 private:
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

struct tagDelivered {
  SessionId session;
  int command;
  std::string fields;  // DescribeRecord
  int delayMs;
  int64_t stored;      // number of a stored notice, else 0
  std::shared_ptr<_STRU_BASE> record;
};

class CRecordingOutbox : public IServiceOutbox {
 public:
  bool Deliver(SessionId to, _STRU_BASE* record, int delayMs) override {
    Add(to, record, delayMs, 0);
    return true;
  }
  bool DeliverStored(SessionId to, int64_t number, const std::string& wire) override {
    if (_STRU_BASE* record = DecodeRecord(wire.data(), wire.size())) Add(to, record, 0, number);
    return ackAtOnce;
  }
  void Receipt(SessionId to, uint64_t request, uint32_t code, uint32_t) override {
    receipts.push_back({to, request, code});
  }
  void EndSession(SessionId session) override { ended.insert(session); }

  // Commands a session received, in order; Take also forgets them.
  std::vector<int> Commands(SessionId s) const {
    std::vector<int> c;
    for (const auto& d : delivered)
      if (d.session == s) c.push_back(d.command);
    return c;
  }
  std::vector<tagDelivered> Take(SessionId s) {
    std::vector<tagDelivered> mine, rest;
    for (auto& d : delivered) (d.session == s ? mine : rest).push_back(d);
    delivered.swap(rest);
    return mine;
  }
  template <class T>
  T* Last(SessionId s, int command) const {
    for (auto it = delivered.rbegin(); it != delivered.rend(); ++it)
      if (it->session == s && it->command == command) return dynamic_cast<T*>(it->record.get());
    return nullptr;
  }
  void Clear() { delivered.clear(); }

  std::vector<tagDelivered> delivered;
  struct tagReceipt {
    SessionId session;
    uint64_t request;
    uint32_t code;
  };
  std::vector<tagReceipt> receipts;
  std::set<SessionId> ended;
  bool ackAtOnce = true;

 private:
  // Like the service's links, the outbox frees what it is handed at once:
  // what the tests read later is a copy, so a record the logic still reads
  // after handing it over shows up under the sanitizers.
  void Add(SessionId to, _STRU_BASE* record, int delayMs, int64_t stored) {
    std::unique_ptr<_STRU_BASE> handed(record);
    int command = record->nCommand;
    delivered.push_back({to, command, DescribeRecord(command, record), delayMs, stored,
                         std::shared_ptr<_STRU_BASE>(CloneRecord(command, record))});
  }
};

}  // namespace test
}  // namespace corvan
