#include "CFileTransfer.h"

#include <algorithm>

#include "CFileTransferHub.h"
#include "GbkText.h"
#include "Scrivel.h"

namespace corvan {
namespace {

bool IsFinal(int code) {
  switch (code) {
    case FT_STATUS_SENT:
    case FT_STATUS_SEND_FAILED:
    case FT_STATUS_RECEIVED:
    case FT_STATUS_PEER_REFUSED:
    case FT_STATUS_PEER_SIZE_DIFFERS:
    case FT_STATUS_RECEIVE_FAILED:
    case FT_STATUS_CANCELLED_BY_PEER:
    case FT_CORE_PEER_REFUSED:
    case FT_CORE_PEER_CANCELLED:
      return true;
    default:
      return false;
  }
}

}  // namespace

CFileTransfer::CFileTransfer(CFileTransferHub& hub, int64_t id) : m_hub(hub), m_id(id) {}

// The hub lets a transfer go only after its receive start ended.
CFileTransfer::~CFileTransfer() {
  Close();
  m_starter.Join();
}

int64_t CFileTransfer::Open(int64_t peer, bool send) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_state != NEW || peer == 0) return 0;
  m_peer = peer;
  m_send = send;
  return m_id;
}

void CFileTransfer::SetFile(const char* pathOrName, int size) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_state == RUNNING || m_state == ENDED) return;
  m_file = pathOrName ? pathOrName : "";
  m_size = size;
}

void CFileTransfer::SetFolder(const char* folder) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_folder = folder ? folder : "";
}

void CFileTransfer::SetStatusCallback(TransferStatusCallback callback, void* user) {
  std::lock_guard<std::mutex> guard(m_callbackLock);
  m_callback = callback;
  m_user = user;
}

// The rows' second callback has nothing to hear from this core.
void CFileTransfer::SetSecondCallback(TransferSecondCallback, void*) {}

// The engine's code as it gave it (3110 to 3140 and beyond); the engine's
// own log line has the system's code beside it.
int CFileTransfer::GetLastError() {
  std::lock_guard<std::mutex> guard(m_callbackLock);
  return m_lastError;
}

std::string CFileTransfer::NameForSignal() const {
  if (!m_send) return m_file;
  // Either separator ('/' is never part of a GBK character).
  long cut = std::max(gbk::FindLast(m_file.c_str(), '\\'), long(m_file.rfind('/')));
  return cut < 0 ? m_file : m_file.substr(size_t(cut) + 1);
}

// The row is called without a lock held: for 1220 it asks its user on the
// GUI thread, which meanwhile may cancel or close this transfer (and take
// the lock). A call that began before Close may still reach the row.
int CFileTransfer::Report(int code, const char* text) {
  TransferStatusCallback callback;
  void* user;
  {
    std::lock_guard<std::mutex> guard(m_callbackLock);
    if (m_finished) return 0;
    if (IsFinal(code)) m_finished = true;
    callback = m_callback;
    user = m_user;
    m_asking = callback && code == FT_STATUS_FILE_EXISTS;
  }
  if (!callback) return code == FT_STATUS_FILE_EXISTS ? FT_ANSWER_RESUME : 0;
  const int answer = callback(user, int(m_id), code, text ? text : "");
  if (code == FT_STATUS_FILE_EXISTS) {
    std::lock_guard<std::mutex> guard(m_callbackLock);
    m_asking = false;
  }
  return answer;
}

int CFileTransfer::EngineStatus(void* user, int, int code, const char* fileName) {
  auto* self = static_cast<CFileTransfer*>(user);
  if (code == FT_STATUS_SEND_FAILED || code == FT_STATUS_RECEIVE_FAILED) {
    // The engine's reason, read while its thread (this one) keeps it alive.
    IUdpFileTransfer* engine = self->m_engineForErrors.load();
    std::lock_guard<std::mutex> guard(self->m_callbackLock);
    if (engine && !self->m_finished) {
      self->m_lastError = engine->GetLastError();
      VESK_LOG(LOG_ERROR, "files", "transfer %lld ended with %d: last error %d", (long long)self->m_id, code,
               self->m_lastError);
    }
  }
  return self->Report(code, fileName);
}

// With m_lock held.
bool CFileTransfer::OpenEngine(bool sender) {
  if (!m_engine) return false;
  if (m_engine->Init() == 0) return false;
  m_engineForErrors = m_engine;
  m_engine->SetCallback(&CFileTransfer::EngineStatus, this);
  // Any interface: a peer on another machine reaches it by the address the
  // service saw; the engine itself takes datagrams from its peer only.
  return m_engine->Open("0.0.0.0", 0, sender);
}

// With m_lock held.
void CFileTransfer::SendSignal(uint8_t kind) {
  _STRU_FILE_SIGNAL s;
  s.byKind = kind;
  s.i64ToId = m_peer;
  s.i64TransferId = TransferId();
  s.strFileName = NameForSignal();
  s.dwFileSize = uint32_t(m_size);
  s.wTag = m_tag;
  unsigned short port = 0;
  if ((kind == _STRU_FILE_SIGNAL::OFFER || kind == _STRU_FILE_SIGNAL::ACCEPT) && m_engine &&
      m_engine->GetLocalPort(&port)) {
    s.strAddress = m_hub.LocalAddress();
    s.wPort = port;
  }
  m_hub.Send(s);
}

void CFileTransfer::Fail(int code, int lastError) {
  {
    std::lock_guard<std::mutex> guard(m_callbackLock);
    m_lastError = lastError;
  }
  Report(code, NameForSignal().c_str());
}

void CFileTransfer::Start() {
  // The engine and the tag come from the hub before our lock is taken (the
  // hub calls into us with its lock held).
  IUdpFileTransfer* engine = m_hub.NewEngine();
  uint16_t tag = m_hub.NewTag();
  std::unique_lock<std::mutex> guard(m_lock);
  bool fresh = m_send ? m_state == NEW : m_state == ACCEPTED;
  if (!fresh || m_engine) {
    guard.unlock();
    if (engine) engine->Release();
    return;
  }
  m_engine = engine;
  if (m_send) {
    m_tag = tag;
    if (m_file.empty() || m_size <= 0 || !OpenEngine(true)) {
      m_state = ENDED;
      guard.unlock();
      Fail(FT_STATUS_SEND_FAILED, 0);
      return;
    }
    m_state = OFFERED;
    SendSignal(_STRU_FILE_SIGNAL::OFFER);
    guard.unlock();
    Report(FT_CORE_UNDER_WAY, NameForSignal().c_str());
    return;
  }
  // Receiving: the engine waits in the folder for the sender's data. A file
  // that exists beside its resume file is asked about (1220) inside
  // StartFile, and the row asks its user on the GUI thread; so StartFile
  // runs on a thread of its own, which the hub joins before this object
  // goes.
  bool ok = OpenEngine(false) && m_engine->SetSaveFolder(m_folder.c_str()) &&
            m_engine->SetPeer(m_peerAddress.c_str(), m_peerPort, 0);
  if (!ok) {
    m_state = ENDED;
    SendSignal(_STRU_FILE_SIGNAL::CANCEL);
    guard.unlock();
    Fail(FT_STATUS_RECEIVE_FAILED, FT_ERROR_CANNOT_CREATE_TARGET);
    return;
  }
  m_state = STARTING;
  m_startingFile = true;
  m_startRunning = true;
  if (m_starter.Start([this] {
        StartReceiving();
        m_startRunning = false;
      }))
    return;
  m_startRunning = false;
  m_startingFile = false;
  m_state = ENDED;
  SendSignal(_STRU_FILE_SIGNAL::CANCEL);
  guard.unlock();
  Fail(FT_STATUS_RECEIVE_FAILED, FT_ERROR_CANNOT_CREATE_TARGET);
}

void CFileTransfer::StartReceiving() {
  IUdpFileTransfer* engine;
  std::string name;
  int size;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    engine = m_engine;
    name = m_file;
    size = m_size;
  }
  bool ok = engine->StartFile(name.c_str(), size);
  int error = ok ? 0 : engine->GetLastError();
  std::unique_lock<std::mutex> guard(m_lock);
  m_startingFile = false;
  if (m_closed) {
    // Closed meanwhile: the engine is ours to end.
    guard.unlock();
    engine->Close();
    engine->Release();
    return;
  }
  if (m_state != STARTING) {
    // The peer cancelled meanwhile (reported already).
    if (ok) engine->Cancel();
    return;
  }
  if (!ok) {
    m_state = ENDED;
    SendSignal(_STRU_FILE_SIGNAL::CANCEL);
    guard.unlock();
    Fail(FT_STATUS_RECEIVE_FAILED, error ? error : FT_ERROR_CANNOT_CREATE_TARGET);
    return;
  }
  m_state = RUNNING;
  SendSignal(_STRU_FILE_SIGNAL::ACCEPT);
}

void CFileTransfer::AnswerOffer(uint8_t answer, int64_t requestId, uint16_t tag) {
  CFileTransferHub::tagOffer offer;
  bool known = m_hub.TakeOffer(m_peer, requestId, offer) && offer.tag == tag;
  std::unique_lock<std::mutex> guard(m_lock);
  if (m_send || m_state != NEW) return;
  m_requestId = requestId;
  m_tag = tag;
  if (answer == FT_ANSWER_ACCEPT_OFFER && known) {
    m_peerAddress = offer.address;
    m_peerPort = offer.port;
    m_state = ACCEPTED;
    return;
  }
  m_state = ENDED;
  if (answer != FT_ANSWER_ACCEPT_OFFER) {
    SendSignal(_STRU_FILE_SIGNAL::REFUSE);
    return;
  }
  // Accepted, but the offer is gone (withdrawn, or never came).
  guard.unlock();
  Report(FT_CORE_PEER_CANCELLED, offer.name.c_str());
}

void CFileTransfer::Cancel(int) {
  std::unique_lock<std::mutex> guard(m_lock);
  EState was = m_state;
  m_state = ENDED;
  if (was == OFFERED || was == ACCEPTED || was == STARTING || was == RUNNING) {
    if (was == RUNNING && m_engine) m_engine->Cancel();
    // The peer hears it through the service too, before the data flows.
    SendSignal(_STRU_FILE_SIGNAL::CANCEL);
  }
  guard.unlock();
  std::lock_guard<std::mutex> cb(m_callbackLock);
  m_finished = true;  // what the engine says about it now is not news
}

void CFileTransfer::OnSignal(const _STRU_FILE_SIGNAL& signal) {
  std::unique_lock<std::mutex> guard(m_lock);
  const std::string name = NameForSignal();
  switch (signal.byKind) {
    case _STRU_FILE_SIGNAL::ACCEPT:
      if (!m_send || m_state != OFFERED || signal.wTag != m_tag || signal.wPort == 0 || !m_engine) return;
      if (!m_engine->SetPeer(signal.strAddress.c_str(), signal.wPort, 0) ||
          !m_engine->StartFile(m_file.c_str(), m_size)) {
        int error = m_engine->GetLastError();
        m_state = ENDED;
        SendSignal(_STRU_FILE_SIGNAL::CANCEL);
        guard.unlock();
        Fail(FT_STATUS_SEND_FAILED, error ? error : FT_ERROR_CANNOT_READ_SOURCE);
        return;
      }
      m_state = RUNNING;
      return;
    case _STRU_FILE_SIGNAL::REFUSE:
      if (!m_send || m_state != OFFERED || signal.wTag != m_tag) return;
      m_state = ENDED;
      guard.unlock();
      Report(FT_CORE_PEER_REFUSED, name.c_str());
      return;
    case _STRU_FILE_SIGNAL::UNREACHABLE:
      if (!m_send || m_state != OFFERED) return;
      m_state = ENDED;
      guard.unlock();
      Fail(FT_STATUS_SEND_FAILED, 0);
      return;
    case _STRU_FILE_SIGNAL::CANCEL:
      if (m_state == NEW || m_state == ENDED) return;
      if (m_state == RUNNING && m_engine) m_engine->Cancel();  // while STARTING: once StartFile is back
      m_state = ENDED;
      guard.unlock();
      Report(FT_CORE_PEER_CANCELLED, name.c_str());
      return;
    default:
      return;
  }
}

bool CFileTransfer::GetProgress(float* speed, float* fraction, int* secondsLeft) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_state != RUNNING || !m_engine) return false;
  float s = 0, f = 0;
  int left = 0;
  if (!m_engine->GetProgress(&s, &f, &left)) return false;
  if (speed) *speed = s;
  if (fraction) *fraction = f;
  if (secondsLeft) *secondsLeft = left;
  return true;
}

void CFileTransfer::Close() {
  IUdpFileTransfer* engine;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_closed) return;
    m_closed = true;
    if (m_state == OFFERED || m_state == ACCEPTED || m_state == STARTING) SendSignal(_STRU_FILE_SIGNAL::CANCEL);
    // A StartFile under way keeps its engine (also after a cancel); its
    // thread ends it.
    engine = m_startingFile ? nullptr : m_engine;
    m_state = ENDED;
    m_engine = nullptr;
  }
  {
    std::lock_guard<std::mutex> guard(m_callbackLock);
    m_callback = nullptr;
    m_user = nullptr;
    m_finished = true;
  }
  // Its threads end here; a status they report meanwhile finds no callback.
  if (engine) {
    engine->Close();
    engine->Release();
  }
}

bool CFileTransfer::End() {
  Close();
  {
    // No question starts after Close: the callback is gone.
    std::lock_guard<std::mutex> guard(m_callbackLock);
    if (m_asking) return false;
  }
  if (m_starter.IsCurrent()) return false;
  m_starter.Join();
  return true;
}

}  // namespace corvan
