/*
 * Runs the demo account's side of file transfers. Each transfer is a tagTransfer with its own
 * engine from the hub, started either by the user's offer (the demo receives) or by OfferDemoFile
 * (the demo sends a generated file). Signals to the user go out through the delivery thread.
 * Engine callbacks only mark a transfer done under m_lock, and Reap, which runs before each signal
 * or offer is handled, closes and releases the engines of done transfers outside the lock.
 */
#include "CDemoFilePeer.h"

#include <cstdio>

namespace corvan {
namespace {

// Caps the transfers held at once: beyond it, an offer from the user is ignored and OfferDemoFile
// returns false.
const size_t kMaxTransfers = 32;

// Status codes that mark a transfer done.
bool IsFinal(int code) {
  return code == FT_STATUS_SENT || code == FT_STATUS_SEND_FAILED || code == FT_STATUS_RECEIVED ||
         code == FT_STATUS_PEER_REFUSED || code == FT_STATUS_PEER_SIZE_DIFFERS || code == FT_STATUS_RECEIVE_FAILED ||
         code == FT_STATUS_CANCELLED_BY_PEER;
}

}  // namespace

const char CDemoFilePeer::kDemoFileName[] = "\xD1\xDD\xCA\xBE\xCE\xC4\xBC\xFE.txt";  // 演示文件.txt

CDemoFilePeer::CDemoFilePeer(CFileTransferHub& hub, CDeliveryThread& delivery) : m_hub(hub), m_delivery(delivery) {}

CDemoFilePeer::~CDemoFilePeer() { CloseAll(); }

void CDemoFilePeer::SetFolder(const std::string& folder) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_folder = folder;
}

// Runs on an engine thread with the transfer as user. An existing file is always overwritten, and
// a final code only sets done, leaving the engine for Reap.
int CDemoFilePeer::EngineStatus(void* user, int, int code, const char*) {
  auto* t = static_cast<tagTransfer*>(user);
  if (code == FT_STATUS_FILE_EXISTS) return FT_ANSWER_OVERWRITE;
  if (IsFinal(code)) {
    std::lock_guard<std::mutex> guard(t->owner->m_lock);
    t->done = true;
  }
  return 0;
}

CDemoFilePeer::tagTransfer* CDemoFilePeer::Find(int64_t user, int64_t transferId) {
  for (auto& t : m_transfers)
    if (t->user == user && t->transferId == transferId && !t->done) return t.get();
  return nullptr;
}

void CDemoFilePeer::Reap() {
  std::vector<std::unique_ptr<tagTransfer>> finished;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    for (auto it = m_transfers.begin(); it != m_transfers.end();) {
      if ((*it)->done) {
        // Done transfers are moved out under the lock and closed after it is released, because
        // EngineStatus, on engine threads, takes m_lock.
        finished.push_back(std::move(*it));
        it = m_transfers.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& t : finished)
    if (t->engine) {
      t->engine->Close();
      t->engine->Release();
    }
}

void CDemoFilePeer::CloseAll() {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    for (auto& t : m_transfers) t->done = true;
  }
  Reap();
}

void CDemoFilePeer::Post(uint8_t kind, const tagTransfer& t, uint16_t port) {
  auto* s = new _STRU_FILE_SIGNAL;
  s->byKind = kind;
  s->i64FromId = t.demo;
  s->i64ToId = t.user;
  s->i64TransferId = t.transferId;
  s->wTag = t.tag;
  if (t.sending) {
    // Only the last path part is sent as the file name, and either separator counts.
    size_t cut = t.path.find_last_of("\\/");
    s->strFileName = cut == std::string::npos ? t.path : t.path.substr(cut + 1);
    s->dwFileSize = uint32_t(t.size);
  }
  // A port of 0 means no address goes out, as for a refusal or a cancel.
  if (port) {
    s->strAddress = m_hub.LocalAddress();
    s->wPort = port;
  }
  m_delivery.Post(s, 0);
}

IUdpFileTransfer* CDemoFilePeer::OpenEngine(tagTransfer& t, bool sender) {
  IUdpFileTransfer* engine = m_hub.NewEngine();
  if (!engine) return nullptr;
  // Init returning 0 is treated as failure, and the engine is released.
  if (engine->Init() == 0) {
    engine->Release();
    return nullptr;
  }
  engine->SetCallback(&CDemoFilePeer::EngineStatus, &t);
  if (!engine->Open(m_hub.LocalAddress().c_str(), 0, sender)) {
    engine->Release();
    return nullptr;
  }
  return engine;
}

void CDemoFilePeer::OnUserSignal(int64_t user, int64_t demo, const _STRU_FILE_SIGNAL& signal) {
  // Reap runs first, so finished transfers neither count against the cap nor match Find.
  Reap();
  std::unique_lock<std::mutex> guard(m_lock);
  tagTransfer* t = Find(user, signal.i64TransferId);
  switch (signal.byKind) {
    case _STRU_FILE_SIGNAL::OFFER: {
      if (t || m_folder.empty() || m_transfers.size() >= kMaxTransfers) return;
      std::unique_ptr<tagTransfer> fresh(new tagTransfer);
      fresh->owner = this;
      fresh->demo = demo;
      fresh->user = user;
      fresh->transferId = signal.i64TransferId;
      fresh->tag = signal.wTag;
      std::string folder = m_folder;
      // The lock is released while the engine is opened and started, since its threads report
      // through EngineStatus, which takes m_lock.
      guard.unlock();
      // The demo account takes every file into its folder.
      IUdpFileTransfer* engine = OpenEngine(*fresh, false);
      unsigned short port = 0;
      bool ok = engine && engine->SetSaveFolder(folder.c_str()) &&
                engine->SetPeer(signal.strAddress.c_str(), signal.wPort, 0) &&
                engine->StartFile(signal.strFileName.c_str(), int(signal.dwFileSize)) && engine->GetLocalPort(&port);
      fresh->engine = engine;
      // The transfer is kept even when starting failed, marked done, so the next Reap releases
      // whatever engine was opened.
      fresh->done = !ok;
      Post(ok ? _STRU_FILE_SIGNAL::ACCEPT : _STRU_FILE_SIGNAL::REFUSE, *fresh, ok ? port : 0);
      std::lock_guard<std::mutex> again(m_lock);
      m_transfers.push_back(std::move(fresh));
      return;
    }
    case _STRU_FILE_SIGNAL::ACCEPT: {
      if (!t || !t->sending || signal.wTag != t->tag || !t->engine) return;
      // Engine calls without our lock: its threads take it to report.
      IUdpFileTransfer* engine = t->engine;
      std::string path = t->path;
      int size = t->size;
      guard.unlock();
      bool ok = engine->SetPeer(signal.strAddress.c_str(), signal.wPort, 0) && engine->StartFile(path.c_str(), size);
      if (!ok) {
        Post(_STRU_FILE_SIGNAL::CANCEL, *t, 0);  // the user's row ends at once
        std::lock_guard<std::mutex> again(m_lock);
        t->done = true;
      }
      return;
    }
    case _STRU_FILE_SIGNAL::REFUSE:
      if (t && t->sending) t->done = true;
      return;
    case _STRU_FILE_SIGNAL::CANCEL: {
      if (!t) return;
      IUdpFileTransfer* engine = t->engine;
      // done is set under the lock, and the engine's Cancel runs without it.
      t->done = true;
      guard.unlock();
      if (engine) engine->Cancel();
      return;
    }
    default:
      return;
  }
}

bool CDemoFilePeer::MakeDemoFile(std::string& path, int& size) {
  // The folder's own separator (the host build's tests use '/').
  const char* separator = m_folder.find('\\') == std::string::npos && m_folder.find('/') != std::string::npos ? "/" : "\\";
  path = m_folder + separator + kDemoFileName;
  std::string text;
  // %04d pads every number to four digits, so all 2000 lines have the same length.
  for (int i = 1; i <= 2000; ++i) {
    char line[80];
    snprintf(line, sizeof line, "Vesk demo file, line %04d: the built-in service sent it to you.\r\n", i);
    text += line;
  }
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = fwrite(text.data(), 1, text.size(), f) == text.size();
  ok = fclose(f) == 0 && ok;
  // size is set even when the write failed; ok alone decides the result.
  size = int(text.size());
  return ok;
}

bool CDemoFilePeer::OfferDemoFile(int64_t demo, int64_t user) {
  Reap();
  std::unique_ptr<tagTransfer> fresh(new tagTransfer);
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_folder.empty() || m_transfers.size() >= kMaxTransfers) return false;
    fresh->transferId = m_nextId++;
    // The id is multiplied, shifted right by 16 and cut to 16 bits, and the low bit is set, so the
    // tag is odd and never 0.
    fresh->tag = uint16_t((uint64_t(fresh->transferId) * 2654435761u) >> 16) | 1;
  }
  fresh->owner = this;
  fresh->demo = demo;
  fresh->user = user;
  fresh->sending = true;
  // On failure fresh is freed, and the id it took stays used.
  if (!MakeDemoFile(fresh->path, fresh->size)) return false;
  IUdpFileTransfer* engine = OpenEngine(*fresh, true);
  unsigned short port = 0;
  if (!engine || !engine->GetLocalPort(&port)) {
    if (engine) engine->Release();
    return false;
  }
  fresh->engine = engine;
  Post(_STRU_FILE_SIGNAL::OFFER, *fresh, port);
  std::lock_guard<std::mutex> guard(m_lock);
  m_transfers.push_back(std::move(fresh));
  return true;
}

}  // namespace corvan
