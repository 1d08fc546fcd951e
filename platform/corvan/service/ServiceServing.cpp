// The serving threads of the service program's network side: each owns a
// share of the links and does their sockets, TLS and framing without the
// lock; once a round it takes the lock to hand over what its links brought
// and to take the frames made for them (see CServiceServer.h).
#include <string>

#include "CServiceServer.h"
#include "CoreThread.h"
#include "Scrivel.h"

namespace corvan {
namespace {

const size_t kReadChunk = 16 * 1024;
const size_t kMaxReadPerRound = 256 * 1024;  // one busy link cannot starve the others
const size_t kMaxReadBeforeLogin = 4 * 1024;  // a login's frames are small
const int kRoundMs = 100;                     // stop is seen at least this often

}  // namespace

void CServiceServer::Run(const std::atomic<bool>& stop) {
  std::vector<std::unique_ptr<CCoreThread>> threads;
  for (size_t i = 1; i < m_servings.size(); ++i) {
    tagServing* s = m_servings[i].get();
    std::unique_ptr<CCoreThread> thread(new CCoreThread("serving thread"));
    bool started = thread->Start([this, s, &stop] {
      std::string name = "serving " + std::to_string(s->index);
      CCoreThread::NameCurrent(name.c_str());
      Serve(*s, stop);
    });
    if (!started) break;  // the links go to those that run
    threads.push_back(std::move(thread));
  }
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_servingsRunning = 1 + threads.size();
  }
  Serve(*m_servings[0], stop);
  for (auto& thread : threads) thread->Join();
  std::lock_guard<std::mutex> hold(m_lock);
  StoreProvenLogins();  // what the last second proved
}

void CServiceServer::Serve(tagServing& s, const std::atomic<bool>& stop) {
  int waitMs = 0;
  while (!stop.load()) waitMs = ServeRound(s, waitMs);
}

int CServiceServer::ServeRound(tagServing& s, int waitMs) {
  s.poller.Wait(s.events, waitMs);
  // Outside the lock: what the sockets bring, and what they take.
  bool listenerReady = false;
  for (const CSocketPoller::tagEvent& e : s.events) {
    if (e.key == kWakeKey) {
      s.wake.Drain();
      continue;
    }
    if (e.key == kListenerKey) {
      listenerReady = listenerReady || e.readable;
      continue;
    }
    auto it = s.links.find(e.key);
    if (it == s.links.end()) continue;
    tagLink& link = *it->second;
    if (e.writable && link.end == END_NONE) FlushOut(s, link);
    if (e.readable && link.end == END_NONE) ReadIn(s, link);
  }
  // Under the lock: the frames go to the logic, in each link's order, and
  // the frames the logic made for this thread's links come back.
  std::vector<tagLink*> toSeal;
  std::vector<std::unique_ptr<tagLink>> dying;
  int nextWaitMs = kRoundMs;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_holder = &s;
    for (tagLink* link : s.released) {
      link->released = false;
      m_fromOthers -= link->others.Sent(link->plainSent);
    }
    s.released.clear();
    for (tagLink* link : s.heard) HandleHeard(*link);
    s.heard.clear();
    TakeEnded(s);
    if (s.index == 0) FirstThreadDuties(listenerReady);
    Adopt(s);
    Bury(s, dying);
    TakeToSeal(s, toSeal);
    if (s.index == 0) nextWaitMs = MsToNextTimer(kRoundMs);
    m_holder = nullptr;
  }
  // Outside again: the threads given frames wake, the dead links' sockets
  // close, the living ones' frames are encrypted and sent.
  for (tagServing* other : s.toWake) other->wake.Signal();
  s.toWake.clear();
  for (auto& link : dying) {
    s.poller.Remove(link->socket.Handle());
    link->socket.Close();
    s.links.erase(link->id);
  }
  dying.clear();
  for (tagLink* link : toSeal) SealOut(s, *link);
  return s.ending.empty() ? nextWaitMs : 0;  // links that ended are closed at once
}

void CServiceServer::ReadIn(tagServing& s, tagLink& link) {
  char buffer[kReadChunk];
  size_t chunk = link.framesOutside ? sizeof buffer : kMaxReadBeforeLogin;
  size_t total = 0;
  while (total < (link.framesOutside ? kMaxReadPerRound : kMaxReadBeforeLogin)) {
    int n = link.socket.Receive(buffer, chunk);
    if (n < 0) {
      Ended(s, link, END_GONE);
      break;
    }
    if (n == 0) break;
    total += size_t(n);
    // A peer that speaks no TLS, or breaks it, is closed (after the alert that says why).
    bool sound = link.tls->Received(buffer, size_t(n));
    TakeTlsOutput(link);
    if (!sound) {
      FlushOut(s, link);
      Ended(s, link, END_TLS);
      break;
    }
    if (link.tls->HasPlain()) {
      std::string plain;
      link.tls->TakePlain(plain);
      link.reader.Append(plain.data(), plain.size());
    }
    if (link.out.size() > link.outStart) FlushOut(s, link);
    if (link.end != END_NONE) break;
    // Before the login each frame may change the next one's limit: they
    // are split under the lock, as they are handled.
    tagFrame frame;
    CFrameReader::EResult r = CFrameReader::NEED_MORE;
    while (link.framesOutside && (r = link.reader.Next(frame)) == CFrameReader::FRAME) link.frames.push_back(std::move(frame));
    if (r == CFrameReader::TOO_LARGE) {  // the stream cannot be followed
      Ended(s, link, END_TOO_LARGE);
      break;
    }
    if (size_t(n) < chunk) break;  // drained: the poller tells when more comes
  }
  if (total && !link.heard) {
    link.heard = true;
    s.heard.push_back(&link);
  }
}

void CServiceServer::SealOut(tagServing& s, tagLink& link) {
  if (link.end != END_NONE) return;
  if (!link.sealing.empty()) {
    bool sealed = link.tls->Send(link.sealing.data(), link.sealing.size());
    link.plainSealed += link.sealing.size();
    link.sealing.clear();
    if (link.sealing.capacity() > 16 * 1024) std::string().swap(link.sealing);  // ten thousand idle links keep little
    if (!sealed) {
      Ended(s, link, END_TLS);
      return;
    }
    TakeTlsOutput(link);
    link.sealMarks.emplace_back(link.outTotal, link.plainSealed);
  }
  FlushOut(s, link);
}

void CServiceServer::TakeTlsOutput(tagLink& link) {
  std::string& encrypted = link.tls->Outgoing();
  if (encrypted.empty()) return;
  link.outTotal += encrypted.size();
  if (link.out.empty()) link.out.swap(encrypted);
  else link.out += encrypted;
  encrypted.clear();
}

void CServiceServer::FlushOut(tagServing& s, tagLink& link) {
  while (link.out.size() > link.outStart) {
    int n = link.socket.Send(link.out.data() + link.outStart, link.out.size() - link.outStart);
    if (n < 0) {
      Ended(s, link, END_GONE);
      return;
    }
    if (n == 0) break;
    link.outStart += size_t(n);
    link.outSent += uint64_t(n);
  }
  // What the socket took releases the frames it carried (their senders' shares).
  bool released = false;
  while (!link.sealMarks.empty() && link.sealMarks.front().first <= link.outSent) {
    link.plainSent = link.sealMarks.front().second;
    link.sealMarks.pop_front();
    released = true;
  }
  if (released && !link.released) {
    link.released = true;
    s.released.push_back(&link);
  }
  bool pending = link.outStart < link.out.size();
  if (!pending) {
    link.out.clear();
    link.outStart = 0;
    if (link.closeWhenSent) Ended(s, link, END_SENT);
  } else if (link.outStart > 64 * 1024) {
    link.out.erase(0, link.outStart);
    link.outStart = 0;
  }
  link.unsent.store(link.out.size() - link.outStart, std::memory_order_relaxed);
  if (link.end == END_NONE && pending != link.watchingWrite) {
    link.watchingWrite = pending;
    s.poller.SetWantWrite(link.socket.Handle(), link.id, pending);
  }
}

void CServiceServer::Ended(tagServing& s, tagLink& link, EEnd end) {
  if (link.end != END_NONE) return;
  link.end = end;
  s.ending.push_back(&link);
}

void CServiceServer::Adopt(tagServing& s) {
  for (tagLink* link : s.arrivals) {
    s.links[link->id] = link;
    if (link->state == CLOSING || s.poller.Add(link->socket.Handle(), link->id, false)) continue;
    WriteLog(LOG_ERROR, "service", "link %llu from %s closed: serving thread %lu cannot watch its socket",
             static_cast<unsigned long long>(link->id), link->peer.c_str(), static_cast<unsigned long>(s.index));
    Close(*link);
  }
  s.arrivals.clear();
}

void CServiceServer::HandleHeard(tagLink& link) {
  link.heard = false;
  for (const tagFrame& frame : link.frames) {
    if (link.state == CLOSING) break;
    HandleFrame(link, frame);
  }
  link.frames.clear();
  // Frames not split yet (before the login, or left when it ended).
  tagFrame frame;
  while (link.state != CLOSING && link.end != END_TOO_LARGE) {
    CFrameReader::EResult r = link.reader.Next(frame);
    if (r == CFrameReader::NEED_MORE) break;
    if (r == CFrameReader::TOO_LARGE) {
      link.end = END_TOO_LARGE;
      ++m_counters.oversized;
      ++m_counters.closedForGarbage;
      Close(link);
      break;
    }
    HandleFrame(link, frame);
  }
}

void CServiceServer::TakeEnded(tagServing& s) {
  for (tagLink* link : s.ending) {
    if (link->state == CLOSING) continue;
    if (link->end == END_TLS) ++m_counters.closedForTls;
    if (link->end == END_TOO_LARGE) {
      ++m_counters.oversized;
      ++m_counters.closedForGarbage;
    }
    Close(*link);
  }
  s.ending.clear();
}

void CServiceServer::Bury(tagServing& s, std::vector<std::unique_ptr<tagLink>>& dying) {
  // A link leaving the logic may close others of this thread: until none is left.
  while (!s.closed.empty()) {
    std::vector<SessionId> closed;
    closed.swap(s.closed);
    for (SessionId id : closed) {
      auto it = m_links.find(id);
      if (it == m_links.end()) continue;
      bool open = it->second->sessionOpen;
      dying.push_back(std::move(it->second));
      m_links.erase(it);
      if (open) m_logic.CloseSession(id);
    }
  }
}

void CServiceServer::TakeToSeal(tagServing& s, std::vector<tagLink*>& toSeal) {
  for (SessionId id : s.toSeal) {
    tagLink* link = Find(id);
    if (!link) continue;
    link->sealQueued = false;
    if (link->state == CLOSING) continue;
    if (!link->plain.empty()) {
      link->plainTaken += link->plain.size();
      link->others.Sealed(link->plainTaken);
      if (link->sealing.empty()) link->sealing.swap(link->plain);
      else link->sealing += link->plain;
      link->plain.clear();
    }
    link->closeWhenSent = link->closeWhenFlushed;
    toSeal.push_back(link);
  }
  s.toSeal.clear();
  s.woken = false;
}

}  // namespace corvan
