/*
 * Receives datagrams on two sockets, each read by its own thread loop, and routes each packet kind
 * to a member handler through a table. The handlers decode the packet, pass it to the file's send
 * or receive session, and send any answer to the peer. User data goes to a callback, with the
 * sender's address, under the lock. The main loop takes its peer from the first valid keep-alive;
 * after that, and always on the second loop, datagrams from any other address are dropped. Stop,
 * which the destructor also runs, ends both loops before the lock is deleted.
 */
#include "FtNetWorker.h"

#include "FileRecvSession.h"
#include "FileSendSession.h"
#include "FtPacket.h"
#include "IUdpSocket.h"
#include "UdpFileTransfer.h"

namespace {

// A length that is not positive sends nothing.
void SendAnswer(UdpFileTransfer* owner, const void* packet, int length) {
  if (length > 0) owner->SendToPeer(packet, length);
}

}  // namespace

FtNetWorker::FtNetWorker(UdpFileTransfer* owner)
    : m_second(owner->System()), m_owner(owner), m_lock(owner->System()->CreateLock()),
      m_main(owner->System()) {
  m_handlers[FT_USER_DATA] = nullptr;  // handled apart: it needs the sender's address
  m_handlers[FT_KEEP_ALIVE] = &FtNetWorker::OnKeepAlive;
  m_handlers[FT_KEEP_ALIVE_ECHO] = &FtNetWorker::OnKeepAliveEcho;
  m_handlers[FT_RESUME_REQUEST] = &FtNetWorker::OnResumeRequest;
  m_handlers[FT_RESUME_ANSWER] = &FtNetWorker::OnResumeAnswer;
  m_handlers[FT_DATA_BLOCK] = &FtNetWorker::OnDataBlock;
  m_handlers[FT_BLOCK_ACK] = &FtNetWorker::OnBlockAck;
  m_handlers[FT_LAST_BLOCK] = &FtNetWorker::OnLastBlock;
  m_handlers[FT_LAST_BLOCK_ACK] = &FtNetWorker::OnLastBlockAck;
  m_handlers[FT_CANCEL_REQUEST] = &FtNetWorker::OnCancelRequest;
  m_handlers[FT_CANCEL_ACK] = &FtNetWorker::OnCancelAck;
  // Both loops share this worker and its handler table; only the second flag tells them apart in
  // Dispatch.
  m_main.worker = m_second.worker = this;
  m_second.second = true;
}

FtNetWorker::~FtNetWorker() {
  Stop();
  delete m_lock;
}

bool FtNetWorker::StartMain(IUdpSocket* socket) { return StartLoop(&m_main, socket); }
bool FtNetWorker::StartSecond(IUdpSocket* socket) { return StartLoop(&m_second, socket); }

bool FtNetWorker::StartLoop(Loop* loop, IUdpSocket* socket) {
  if (!socket) return false;
  loop->socket = socket;
  // Clearing stop lets a loop that was stopped be started again.
  loop->stop = false;
  return loop->thread.Start(&FtNetWorker::LoopEntry, loop);
}

// A receive waits at most the socket's short timeout, so the loop ends well
// within the thread's bounded wait.
void FtNetWorker::StopLoop(Loop* loop) {
  loop->stop = true;
  loop->thread.Join();
}

void FtNetWorker::Stop() {
  StopLoop(&m_main);
  StopLoop(&m_second);
}

void FtNetWorker::SetUserDataCallback(UserDataCallback callback, void* user) {
  // Under the lock the callback and its user argument change together, and this waits for a
  // callback that OnUserData is running to return.
  CFtLockGuard guard(m_lock);
  m_userDataCallback = callback;
  m_userDataUser = user;
}

void FtNetWorker::LoopEntry(void* loop) {
  Loop* l = static_cast<Loop*>(loop);
  l->worker->ReceiveLoop(l);
}

void FtNetWorker::ReceiveLoop(Loop* loop) {
  uint8_t buffer[FT_RECEIVE_BUFFER];
  char from[30];
  while (!loop->stop.load()) {
    int length = sizeof(buffer), port = 0, flag = 0;
    from[0] = '\0';
    // A receive that fails or times out just goes back to check stop, which is how StopLoop's flag
    // is noticed.
    if (!loop->socket->ReceiveFrom(buffer, &length, from, &port, &flag)) continue;
    // A datagram that arrives while the loop is stopping is not dispatched.
    if (loop->stop.load()) break;
    Dispatch(buffer, length, from, port, flag, loop->second);
  }
}

void FtNetWorker::Dispatch(const uint8_t* datagram, int length, const char* fromAddress,
                           int fromPort, int flag, bool onSecond) {
  const int kind = FtPacket::KindOf(datagram, length);
  // A negative kind is not a packet this worker knows, and it is dropped.
  if (kind < 0) return;
  if (kind == FT_USER_DATA) {
    OnUserData(datagram, length, fromAddress, fromPort, flag);
    return;
  }
  if (onSecond) {
    // The second socket never learns a peer: it hears only the peer already set as the second one.
    if (!m_owner->IsSecondPeer(fromAddress, fromPort)) return;
    (this->*m_handlers[kind])(datagram, length);
    return;
  }
  if (!m_owner->HasPeer()) {
    // Until a peer is set, only a keep-alive is heard: its sender becomes the peer.
    if (kind != FT_KEEP_ALIVE) return;
    tagFtKeepAlive probe;
    // The keep-alive must decode before its sender is taken as the peer, so a malformed datagram
    // sets no peer.
    if (FtPacket::Decode(probe, datagram, length) < 0) return;
    OnKeepAlive(datagram, length);
    m_owner->LearnPeer(fromAddress, fromPort, flag);
    return;
  }
  if (!m_owner->IsPeer(fromAddress, fromPort)) return;
  (this->*m_handlers[kind])(datagram, length);
}

void FtNetWorker::OnUserData(const uint8_t* datagram, int length, const char* fromAddress,
                             int fromPort, int flag) {
  tagFtUserData data;
  if (FtPacket::Decode(data, datagram, length) < 0) return;
  // The callback runs under the lock, so it must not call SetUserDataCallback on this worker.
  CFtLockGuard guard(m_lock);
  if (m_userDataCallback)
    m_userDataCallback(m_userDataUser, m_owner->GetId(), data.data, static_cast<int>(data.length),
                       fromAddress, static_cast<unsigned short>(fromPort), flag);
}

void FtNetWorker::OnKeepAlive(const uint8_t* datagram, int length) {
  tagFtKeepAlive alive;
  if (FtPacket::Decode(alive, datagram, length) < 0) return;
  // The echo carries back the peer's own clock, so the peer measures the round trip against its
  // own clock.
  tagFtKeepAliveEcho echo = {alive.clock};
  uint8_t packet[FT_PACKET_BUFFER];
  SendAnswer(m_owner, packet, FtPacket::Encode(echo, packet, sizeof(packet)));
}

void FtNetWorker::OnKeepAliveEcho(const uint8_t* datagram, int length) {
  tagFtKeepAliveEcho echo;
  if (FtPacket::Decode(echo, datagram, length) < 0) return;
  m_owner->MarkPeerAnswered();
  // The sample is now minus the clock this side put in its keep-alive. A sender feeds it to the
  // window figures, a receiver to its acknowledgement interval.
  const uint32_t sample = FtElapsedMs(echo.clock, m_owner->System()->NowMs());
  if (m_owner->IsSender()) {
    if (FileSendSession* send = m_owner->SendSession()) send->UpdateRtt(sample);
  } else if (FileRecvSession* receive = m_owner->RecvSession()) {
    receive->UpdateAckInterval(sample);
  }
}

void FtNetWorker::OnResumeRequest(const uint8_t* datagram, int length) {
  m_owner->MarkPeerAnswered();
  tagFtResumeRequest request;
  // The answer starts as FT_RESUME_BAD, so a request that does not decode, or that arrives where
  // no send session exists, still gets an answer.
  tagFtResumeAnswer answer = {FT_RESUME_BAD, false, 0, 0};
  FileSendSession* send = m_owner->IsSender() ? m_owner->SendSession() : nullptr;
  if (FtPacket::Decode(request, datagram, length) > 0 && send) answer = send->OnResumeRequest(request);
  uint8_t packet[FT_PACKET_BUFFER];
  SendAnswer(m_owner, packet, FtPacket::Encode(answer, packet, sizeof(packet)));
}

void FtNetWorker::OnResumeAnswer(const uint8_t* datagram, int length) {
  m_owner->MarkPeerAnswered();
  tagFtResumeAnswer answer;
  if (FtPacket::Decode(answer, datagram, length) < 0) return;
  // Only a receiving side acts on a resume answer.
  FileRecvSession* receive = m_owner->IsSender() ? nullptr : m_owner->RecvSession();
  if (receive) receive->OnResumeAnswer(answer);
}

void FtNetWorker::OnDataBlock(const uint8_t* datagram, int length) {
  FileRecvSession* receive = m_owner->IsSender() ? nullptr : m_owner->RecvSession();
  if (!receive) return;
  uint32_t index = 0;
  const uint8_t* data = nullptr;
  if (FtPacket::DecodeDataBlockView(&index, &data, datagram, length) > 0) receive->OnBlock(index, data);
}

void FtNetWorker::OnBlockAck(const uint8_t* datagram, int length) {
  FileSendSession* send = m_owner->IsSender() ? m_owner->SendSession() : nullptr;
  tagFtBlockAck ack;
  if (send && FtPacket::Decode(ack, datagram, length) > 0) send->OnAck(ack);
}

void FtNetWorker::OnLastBlock(const uint8_t* datagram, int length) {
  tagFtLastBlock last;
  if (FtPacket::Decode(last, datagram, length) < 0) return;
  FileRecvSession* receive = m_owner->IsSender() ? nullptr : m_owner->RecvSession();
  if (receive) {
    receive->OnLastBlock(last);
    return;
  }
  // Nothing was received here, so nothing is said to be written.
  tagFtLastBlockAck ack = {-1, last.counter};
  uint8_t packet[FT_PACKET_BUFFER];
  SendAnswer(m_owner, packet, FtPacket::Encode(ack, packet, sizeof(packet)));
}

void FtNetWorker::OnLastBlockAck(const uint8_t* datagram, int length) {
  FileSendSession* send = m_owner->IsSender() ? m_owner->SendSession() : nullptr;
  tagFtLastBlockAck ack;
  if (send && FtPacket::Decode(ack, datagram, length) > 0) send->OnLastBlockAck(ack);
}

void FtNetWorker::OnCancelRequest(const uint8_t* datagram, int length) {
  tagFtCancel cancel;
  if (FtPacket::DecodeCancel(cancel, datagram, length) < 0) return;
  bool report = false;
  if (m_owner->IsSender()) {
    FileSendSession* send = m_owner->SendSession();
    // ClaimFinish lets only one path report the file's end. If the session has already finished,
    // nothing is reported, but the cancel is still acknowledged.
    if (send && send->HasOpenFile() && send->ClaimFinish()) {
      send->Stop(true);
      report = true;
    }
  } else if (FileRecvSession* receive = m_owner->RecvSession()) {
    if (receive->HasOpenFile() && receive->ClaimFinish()) {
      receive->Stop(true);
      report = true;
    }
  }
  tagFtCancel ack = {0};
  uint8_t packet[FT_PACKET_BUFFER];
  SendAnswer(m_owner, packet, FtPacket::EncodeCancel(FT_CANCEL_ACK, ack, packet, sizeof(packet)));
  // The report comes after the session's thread has been stopped and the acknowledgement sent.
  if (report) m_owner->Report(FT_STATUS_CANCELLED_BY_PEER);
}

// Dispatch calls the table entry without a check, so every kind but user data needs a handler,
// even one that does nothing.
void FtNetWorker::OnCancelAck(const uint8_t*, int) {}
