/*
 * Owns the core's transfer objects and the offers that peers sent. Create hands out a transfer
 * under a fresh id. Release takes the transfer off the map and ends it outside the lock; if its
 * receive start cannot be joined yet, it parks the transfer in m_released, and ReapReleased later
 * drops those whose start has ended. OnSignal keeps an incoming offer until a transfer takes it
 * through TakeOffer, routes other signals to the matching transfer while m_lock is held, and posts
 * client notices only after unlocking.
 */
#include "CFileTransferHub.h"

#include <chrono>
#include <vector>

#include "CFileTransfer.h"
#include "ImChatRecords.h"
#include "SecureRandom.h"

namespace corvan {
namespace {

const size_t kMaxOffers = 256;  // offers nobody answered are dropped oldest first
const size_t kMaxOfferName = 255;

// Example: r = 3 gives (3 << 20) + 1 = 3145729.
int64_t FirstId() {
  uint32_t r = 0;
  if (!FillSecureRandom(&r, sizeof r))
    r = uint32_t(std::chrono::steady_clock::now().time_since_epoch().count());
  // Ids of one run are apart from those of the last one; never 0 or negative.
  return (int64_t(r & 0x3FFFFFFF) << 20) + 1;
}

}  // namespace

CFileTransferHub::CFileTransferHub(IFileSignalPort& port) : m_port(port), m_nextId(FirstId()) {
  // Shifting back recovers the 30 kept bits; the cast keeps the low 16 bits and | 1 makes the
  // first tag odd and nonzero, so r = 3 gives 3.
  m_nextTag = uint16_t(m_nextId >> 20) | 1;
}

CFileTransferHub::~CFileTransferHub() { CloseAll(); }

void CFileTransferHub::SetEngineFactory(PFN_CREATE_SENDRIK factory) {
  std::lock_guard<std::mutex> guard(m_configLock);
  m_factory = factory;
}

std::string CFileTransferHub::LocalAddress() {
  std::lock_guard<std::mutex> guard(m_configLock);
  return m_localAddress;
}

// Reaps first, so each Create also frees released transfers whose start is over. With no factory
// it returns null before an id is used. The pointer lives as long as the map's shared_ptr does,
// which is until Release or CloseAll.
IFileTransfer* CFileTransferHub::Create() {
  ReapReleased();
  {
    std::lock_guard<std::mutex> config(m_configLock);
    if (!m_factory) return nullptr;
  }
  std::lock_guard<std::mutex> guard(m_lock);
  int64_t id = m_nextId++;
  std::shared_ptr<CFileTransfer> t = std::make_shared<CFileTransfer>(*this, id);
  m_transfers[id] = t;
  return t.get();
}

void CFileTransferHub::Release(int64_t id) {
  std::shared_ptr<CFileTransfer> gone;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_transfers.find(id);
    if (it == m_transfers.end()) return;
    gone = std::move(it->second);
    m_transfers.erase(it);
  }
  // Its engine's threads end outside the lock, so a signal meanwhile waits
  // for nothing of ours.
  if (!gone->End()) {
    // End returned false, so the start still runs; the transfer stays alive in m_released until it
    // has ended.
    std::lock_guard<std::mutex> guard(m_lock);
    m_released.push_back(std::move(gone));
  }
  // Null when the transfer was parked. Otherwise this is the last owner, and the transfer's
  // destructor runs here, outside m_lock.
  gone.reset();
  ReapReleased();
}

void CFileTransferHub::ReapReleased() {
  std::vector<std::shared_ptr<CFileTransfer>> ended;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    for (auto it = m_released.begin(); it != m_released.end();) {
      // Transfers still starting stay for a later Create, Release or StartThreads.
      if ((*it)->StartEnded()) {
        ended.push_back(std::move(*it));
        it = m_released.erase(it);
      } else {
        ++it;
      }
    }
  }
  ended.clear();  // each joins its thread, which is past its work
}

size_t CFileTransferHub::StartThreads() {
  ReapReleased();
  std::lock_guard<std::mutex> guard(m_lock);
  // Every parked entry counts; the reap just above has already dropped the ended ones.
  size_t running = m_released.size();
  for (auto& t : m_transfers)
    if (!t.second->StartEnded()) ++running;
  return running;
}

void CFileTransferHub::CloseAll() {
  std::map<int64_t, std::shared_ptr<CFileTransfer>> all;
  std::vector<std::shared_ptr<CFileTransfer>> released;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    // Swapping under the lock empties the hub at once and drops the kept offers. All transfers are
    // closed first and joined afterwards, with m_lock not held.
    all.swap(m_transfers);
    released.swap(m_released);
    m_offers.clear();
  }
  for (auto& t : all) t.second->Close();
  // The core ends after the client's windows, so no question is still
  // waiting for the thread that ends it: each start is waited for.
  for (auto& t : all) t.second->JoinStart();
  for (auto& t : released) t->JoinStart();
  all.clear();
}

IUdpFileTransfer* CFileTransferHub::NewEngine() {
  PFN_CREATE_SENDRIK factory;
  {
    std::lock_guard<std::mutex> guard(m_configLock);
    factory = m_factory;
  }
  IUdpFileTransfer* engine = nullptr;
  // The factory runs outside m_configLock; the result is null when there is no factory or when it
  // returns false.
  if (!factory || !factory("FT_INIT", &engine)) return nullptr;
  return engine;
}

// Erasing the offer means it can be taken only once; a second call with the same ids finds
// nothing.
bool CFileTransferHub::TakeOffer(int64_t peer, int64_t transferId, tagOffer& out) {
  std::lock_guard<std::mutex> guard(m_lock);
  auto it = m_offers.find(std::make_pair(peer, transferId));
  if (it == m_offers.end()) return false;
  out = it->second;
  m_offers.erase(it);
  return true;
}

uint16_t CFileTransferHub::NewTag() {
  std::lock_guard<std::mutex> guard(m_configLock);
  // Each call multiplies and adds modulo 65536: a tag of 1 becomes 149, and 149 becomes 11249. A 0
  // result is returned as 1 but stored as 0.
  m_nextTag = uint16_t(m_nextTag * 75 + 74);  // any value but 0 will do
  return m_nextTag ? m_nextTag : 1;
}

// Linear search, called with m_lock held. A receiving transfer's id is 0 until AnswerOffer, so it
// matches only after that call.
CFileTransfer* CFileTransferHub::FindLocked(int64_t peer, int64_t transferId, bool sender) {
  for (auto& t : m_transfers) {
    CFileTransfer* x = t.second.get();
    if (x->IsSender() == sender && x->Peer() == peer && x->TransferId() == transferId) return x;
  }
  return nullptr;
}

bool CFileTransferHub::OnSignal(const _STRU_FILE_SIGNAL& signal) {
  const int64_t peer = signal.i64FromId;
  std::unique_lock<std::mutex> guard(m_lock);
  switch (signal.byKind) {
    case _STRU_FILE_SIGNAL::OFFER: {
      // These offers are ignored, yet the signal still counts as handled.
      if (signal.strFileName.empty() || signal.strFileName.size() > kMaxOfferName || signal.dwFileSize == 0 ||
          signal.wPort == 0)
        return true;  // nothing a row could take
      // Erases the map's first entry, the lowest (peer, transfer id) pair, so that at most
      // kMaxOffers are kept.
      if (m_offers.size() >= kMaxOffers) m_offers.erase(m_offers.begin());
      // A repeated offer with the same peer and id overwrites the kept one.
      tagOffer& offer = m_offers[std::make_pair(peer, signal.i64TransferId)];
      offer.name = signal.strFileName.str();
      offer.size = signal.dwFileSize;
      offer.tag = signal.wTag;
      offer.address = signal.strAddress.str();
      offer.port = signal.wPort;
      // m_lock is released before the port is called; the posted record belongs to the port from
      // then on.
      guard.unlock();
      auto* rq = new _STRU_FILE_FT_RQ;
      rq->i64SenderId = peer;
      rq->strFileName = signal.strFileName;
      rq->dwFileSize = signal.dwFileSize;
      rq->i64TransferId = signal.i64TransferId;
      rq->wExtra = signal.wTag;
      m_port.PostToClient(rq);
      return true;
    }
    case _STRU_FILE_SIGNAL::ACCEPT:
    case _STRU_FILE_SIGNAL::REFUSE:
    case _STRU_FILE_SIGNAL::UNREACHABLE:
      // For a file this client offers.
      if (CFileTransfer* t = FindLocked(peer, signal.i64TransferId, true)) t->OnSignal(signal);
      return true;
    case _STRU_FILE_SIGNAL::CANCEL: {
      // Either side may cancel: the sender withdraws an offer or stops, the
      // receiver stops.
      if (CFileTransfer* t = FindLocked(peer, signal.i64TransferId, true)) {
        t->OnSignal(signal);
        return true;
      }
      if (CFileTransfer* t = FindLocked(peer, signal.i64TransferId, false)) {
        t->OnSignal(signal);
        return true;
      }
      // No transfer matched and no offer was kept, so the signal is dropped.
      if (!m_offers.erase(std::make_pair(peer, signal.i64TransferId))) return true;
      guard.unlock();
      // An offer nobody answered yet: the client ends its row.
      auto* rq = new _STRU_FILE_FT_RQ;
      rq->i64SenderId = peer;
      rq->strFileName = signal.strFileName;
      // A size of 0 marks this notice as a withdrawn offer.
      rq->dwFileSize = 0;
      rq->i64TransferId = signal.i64TransferId;
      rq->wExtra = signal.wTag;
      m_port.PostToClient(rq);
      return true;
    }
    default:
      return true;
  }
}

}  // namespace corvan
