/*
 * Implements the transfer object, which moves one file at a time over UDP as sender or receiver.
 * Init makes the socket and the network worker and loads the libraries. Open binds the main
 * socket, keeps only the session of the chosen role and starts the main receive loop, and
 * StartFile, Cancel and GetProgress go to that session. SetPeer starts a keep-alive thread that
 * sends KeepAlives and fails the current file after 60 s of silence. Every send holds m_sendLock
 * so Close can close the socket with no send in progress; the peer addresses sit under m_peerLock
 * and the status callback under m_callbackLock.
 */
#include "UdpFileTransfer.h"

#include "FileRecvSession.h"
#include "FileSendSession.h"
#include "FtFileName.h"
#include "FtNetWorker.h"
#include "FtPacket.h"
#include "GbkText.h"
#include "IUdpSocket.h"
#include "Scrivel.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>


namespace {

// Counted from SetPeer: while m_peerAnswered stays false past this many milliseconds, the
// keep-alive thread fails the current file.
const uint32_t kPeerSilenceLimitMs = 60000;

// A negative or zero socket error is reported as 0, meaning none.
unsigned long SocketErrorOf(IUdpSocket* socket) {
  const int error = socket->GetLastSocketError();
  return error > 0 ? static_cast<unsigned long>(error) : 0;
}

// BindPorts makes this many attempts per strategy before asking the system for any port. Both
// sockets request 131072-byte send and receive buffers.
const int kBindTries = 50;
const int kSocketBuffer = 131072;

// Dotted IPv4 text ("127.0.0.1") to a number; false for anything else.
bool ParseDotted(const char* text, uint32_t* value) {
  uint32_t result = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0 && *text++ != '.') return false;
    int digits = 0;
    uint32_t octet = 0;
    while (*text >= '0' && *text <= '9' && digits < 3) {
      octet = octet * 10 + static_cast<uint32_t>(*text++ - '0');
      ++digits;
    }
    if (digits == 0 || octet > 255) return false;
    result = (result << 8) | octet;
  }
  *value = result;
  return *text == '\0';
}

// Addresses are compared by value when both parse, by text otherwise.
bool SameAddress(const char* a, const char* b) {
  if (!a || !b) return false;
  uint32_t x = 0, y = 0;
  if (ParseDotted(a, &x) && ParseDotted(b, &y)) return x == y;
  return strcmp(a, b) == 0;
}

}  // namespace

bool FtCreateTransfer(const char* tag, IFtSystem* system, IUdpFileTransfer** out) {
  static const char kTag[8] = {'F', 'T', '_', 'I', 'N', 'I', 'T', '\0'};
  // Byte by byte, stopping at the first difference, so a shorter text is
  // never read past its NUL.
  bool same = tag != nullptr;
  // All eight bytes are compared, the NUL included, so a longer text that starts with the tag also
  // fails.
  for (size_t i = 0; same && i < sizeof(kTag); ++i) same = tag[i] == kTag[i];
  // The system object is owned from this call on: it is deleted on every failure path, and a
  // created transfer deletes it in its destructor.
  if (!same || !out || !system) {
    delete system;
    return false;
  }
  UdpFileTransfer* transfer = new (std::nothrow) UdpFileTransfer(system);
  // *out is set to nullptr when allocation fails.
  if (!transfer) delete system;
  *out = transfer;
  return transfer != nullptr;
}

// Any lock may be null here when CreateLock fails, and Init refuses to go on in that case.
UdpFileTransfer::UdpFileTransfer(IFtSystem* system)
    : m_system(system),
      m_sendLock(system->CreateLock()),
      m_callbackLock(system->CreateLock()),
      m_peerLock(system->CreateLock()),
      m_keepAliveThread(system) {}

// The system is deleted last, after the sockets, libraries and locks it made.
UdpFileTransfer::~UdpFileTransfer() {
  delete m_sendSession;
  delete m_recvSession;
  delete m_worker;
  if (m_socket) m_socket->Release();
  if (m_secondSocket) m_secondSocket->Release();
  if (m_libraryLoaded || m_systemLibraryLoaded) m_system->UnloadLibraries();
  delete m_sendLock;
  delete m_callbackLock;
  delete m_peerLock;
  delete m_system;
}

// Returns 0, the value Init gives for failure, after logging the system's last error.
int UdpFileTransfer::InitFailed(const char* step) {
  VESK_LOG(LOG_ERROR, "sendrik", "init: %s (error %lu)", step, static_cast<unsigned long>(m_system->LastError()));
  return 0;
}

void UdpFileTransfer::SetLastErrorCode(int step, const char* what, const char* path) {
  SetLastErrorCode(step, what, path, m_system->LastError());
}

// The step becomes the value GetLastError returns, and a null or empty path is logged as the
// current file.
void UdpFileTransfer::SetLastErrorCode(int step, const char* what, const char* path, unsigned long systemCode) {
  m_lastError = step;
  WriteLog(LOG_ERROR, "sendrik", "transfer %d: %s failed for %s: result %d (error %lu)", m_id, what,
           path && *path ? path : "the current file", step, systemCode);
}


int UdpFileTransfer::Init() {
  // Finished steps are remembered (the socket, the worker and the library flags). Once Init has a
  // socket, it returns the same id without redoing anything.
  if (m_socket) return m_id;
  if (!m_sendLock || !m_callbackLock || !m_peerLock) return InitFailed("the locks could not be made");
  if (!m_keepAliveThread.IsReady()) return InitFailed("the keep-alive thread could not be prepared");
  if (!m_libraryLoaded) {
    if (!m_system->LoadSocketLibrary()) return InitFailed("the socket library could not be loaded");
    m_libraryLoaded = true;
  }
  m_socket = m_system->CreateSocket();
  if (!m_socket) return InitFailed("no socket could be made");
  if (!m_worker) {
    m_worker = new (std::nothrow) FtNetWorker(this);
    // A worker whose locks or thread slots could not be made is thrown away rather than kept
    // half-built.
    if (m_worker && !m_worker->IsReady()) {
      delete m_worker;
      m_worker = nullptr;
    }
    if (!m_worker) return InitFailed("the network worker could not be made");
  }
  if (!m_systemLibraryLoaded) {
    if (!m_system->LoadSystemLibrary()) return InitFailed("the system library could not be loaded");
    m_systemLibraryLoaded = true;
  }
  // The id tags log lines and status callbacks.
  m_id = static_cast<int>(m_system->NewObjectId());
  return m_id;
}

void UdpFileTransfer::Release() {
  // The file and the main loop end first, then the keep-alive thread and both receive loops, and
  // only then is the object deleted; the caller must not use it afterwards.
  if (m_open.load()) Close();
  StopKeepAlive();
  if (m_worker) m_worker->Stop();
  m_statusCallback = nullptr;
  delete this;
}

uint32_t UdpFileTransfer::NextRandom() {
  // A linear congruential step; bits 16 to 30 are kept, giving 0..32767.
  m_randomState = m_randomState * 1103515245u + 12345u;
  return (m_randomState >> 16) & 0x7fff;
}

bool UdpFileTransfer::PrepareSocket(IUdpSocket* socket) {
  // The proxy is set before Create and applies to every socket prepared here.
  if (m_proxySet) {
    socket->SetProxyType(m_proxyType);
    if (!socket->SetProxyServer(m_proxyHost, m_proxyPort, m_proxyUser, m_proxyPassword)) return false;
  }
  if (!socket->Create()) return false;
  int size = kSocketBuffer;
  // The buffer sizes are requested best effort, and failures are not checked; BufferBlocks reads
  // back what the system really gave.
  socket->SetOption(PORTLY_SOL_SOCKET, PORTLY_SO_SNDBUF, &size, sizeof(size));
  socket->SetOption(PORTLY_SOL_SOCKET, PORTLY_SO_RCVBUF, &size, sizeof(size));
  // Only the main socket sets the peer's window.
  if (socket == m_socket) m_peerBufferBlocks = BufferBlocks(socket);
  return true;
}

// Both ends set the same buffer sizes, so this end's receive buffer stands
// for the peer's. At least the window's floor, at most its ceiling.
int32_t UdpFileTransfer::BufferBlocks(IUdpSocket* socket) {
  int reported = 0, length = sizeof(reported);
  if (!socket->GetOption(PORTLY_SOL_SOCKET, PORTLY_SO_RCVBUF, &reported, &length) || reported <= 0)
    reported = kSocketBuffer;
  // With the default DatagramsHeld, a reported 131072 bytes gives 131072 / (1034 + 129) = 112
  // blocks, which lies within 10..300.
  return std::min(300, std::max(10, m_system->DatagramsHeld(reported, FT_DATA_BLOCK_SIZE)));
}

bool UdpFileTransfer::BindPorts(IUdpSocket* socket, const char* bindAddress, unsigned short port,
                                unsigned short randomBase) {
  if (port != 0) {
    // A fixed port tries port through port+49 and skips values above 65535, so port 65530 tries
    // only 65530..65535.
    for (int i = 0; i < kBindTries; ++i)
      if (port + i <= 0xffff && socket->Bind(bindAddress, static_cast<unsigned short>(port + i)))
        return true;
  } else {
    // The generator is seeded from the clock, and 50 random ports in randomBase..randomBase+499
    // are tried.
    m_randomState = m_system->NowMs();
    for (int i = 0; i < kBindTries; ++i)
      if (socket->Bind(bindAddress, static_cast<unsigned short>(randomBase + NextRandom() % 500)))
        return true;
  }
  // Port 0 is the last resort and lets the system pick any free port.
  return socket->Bind(bindAddress, 0);
}

bool UdpFileTransfer::Open(const char* bindAddress, unsigned short port, bool isSender) {
  if (!m_socket || !m_worker) return false;
  // A second Open keeps the first one's role and port, whatever isSender says.
  if (m_open.load()) return true;
  // The flag is set before the work so that Close on the failure paths below runs its full
  // shutdown.
  m_open = true;
  // Random ports for the main socket lie in 4500..4999. A failure is recorded as
  // FT_ERROR_CANNOT_OPEN_SOCKET together with the socket's error.
  if (!PrepareSocket(m_socket) || !BindPorts(m_socket, bindAddress, port, 4500)) {
    const std::string what = "opening the socket on port " + std::to_string(port);
    SetLastErrorCode(FT_ERROR_CANNOT_OPEN_SOCKET, what.c_str(), bindAddress ? bindAddress : "any address",
                     SocketErrorOf(m_socket));
    Close();
    return false;
  }
  m_sender = isSender;
  // A session of the other role from an earlier Open is let go here, when no
  // thread of this object can still use it.
  if (isSender) {
    delete m_recvSession;
    m_recvSession = nullptr;
    // A session of the same role from an earlier Open is reused.
    if (!m_sendSession) m_sendSession = new (std::nothrow) FileSendSession(this);
    if (m_sendSession && !m_sendSession->IsReady()) {
      delete m_sendSession;
      m_sendSession = nullptr;
    }
  } else {
    delete m_sendSession;
    m_sendSession = nullptr;
    if (!m_recvSession) m_recvSession = new (std::nothrow) FileRecvSession(this);
    if (m_recvSession && !m_recvSession->IsReady()) {
      delete m_recvSession;
      m_recvSession = nullptr;
    }
  }
  // A missing session or main loop leaves the object closed, just as a failed bind does.
  if ((isSender && !m_sendSession) || (!isSender && !m_recvSession) || !m_worker->StartMain(m_socket)) {
    Close();
    return false;
  }
  // File numbering starts over with each Open.
  m_fileCounter = 0;
  return true;
}

void UdpFileTransfer::Close() {
  // exchange lets only one caller run the shutdown; repeated calls just clear the peer again.
  if (m_open.exchange(false)) {
    StopKeepAlive();
    // The receive loop is stopped before its socket goes away.
    m_socket->Shutdown();
    m_worker->Stop();
    {
      // A session's thread may be sending meanwhile: its send ends before
      // the socket goes, and later ones find no socket (not another one
      // that took its number).
      CFtLockGuard guard(m_sendLock);
      m_socket->CloseSocket();
    }
    if (m_sendSession) {
      m_sendSession->ClaimFinish();
      m_sendSession->Stop(true);
    }
    if (m_recvSession) {
      m_recvSession->ClaimFinish();
      m_recvSession->Stop(true);
    }
  }
  // The peer is forgotten even when the object was not open. IsPeer and SendToPeer then refuse
  // until SetPeer or LearnPeer names a new peer.
  CFtLockGuard guard(m_peerLock);
  m_peerPort = 0;
}

void UdpFileTransfer::SetFileNameField(const char* name) {
  gbk::CopyBounded(m_fileName, sizeof(m_fileName), name);
}

bool UdpFileTransfer::StartFile(const char* path, int size) {
  if (!m_open.load() || !path) return false;
  m_lastError = 0;  // a new file starts without an old failure
  if (m_sender.load()) {
    // A sender names the file by its base name only, while a receiver keeps the whole path it was
    // given.
    const char* name = FtFileName::BaseName(path);
    // The name must be shorter than the field to leave room for the NUL, and a sender with a file
    // still open is refused.
    if (strlen(name) >= sizeof(m_fileName) || !m_sendSession || m_sendSession->HasOpenFile())
      return false;
    SetFileNameField(name);
    // The counter moves first so the thread's LastBlocks carry the new value.
    m_fileCounter++;
    if (!m_sendSession->OpenSource(path, size)) {
      // The counter is moved back so a failed open does not use up a number.
      m_fileCounter--;
      return false;
    }
    return true;
  }
  if (!m_recvSession || m_recvSession->HasOpenFile() || strlen(path) >= sizeof(m_fileName)) return false;
  SetFileNameField(path);
  m_fileCounter++;
  if (!m_recvSession->OpenTarget(path, size)) {
    m_fileCounter--;
    return false;
  }
  return true;
}

bool UdpFileTransfer::Cancel() {
  if (!m_open.load()) return false;
  if (m_sender.load()) {
    // With nothing to cancel, the call counts as success and sends nothing to the peer.
    if (!m_sendSession || !m_sendSession->HasOpenFile()) return true;
    m_sendSession->ClaimFinish();
    m_sendSession->Stop(true);
  } else {
    if (!m_recvSession || !m_recvSession->HasOpenFile()) return true;
    m_recvSession->ClaimFinish();
    m_recvSession->Stop(true);
  }
  // A single CancelRequest carrying -1 is sent, after the session has stopped.
  SendCancel();
  return true;
}

void UdpFileTransfer::SetCallback(TransferStatusCallback callback, void* user) {
  CFtLockGuard guard(m_callbackLock);
  m_statusCallback = callback;
  m_statusUser = user;
}

void UdpFileTransfer::SetUserDataCallback(UserDataCallback callback, void* user) {
  if (m_worker) m_worker->SetUserDataCallback(callback, user);
}

int UdpFileTransfer::GetLastError() { return m_lastError.load(); }

bool UdpFileTransfer::HasStatusCallback() {
  CFtLockGuard guard(m_callbackLock);
  return m_statusCallback != nullptr;
}

int UdpFileTransfer::Report(int code) {
  TransferStatusCallback callback;
  void* user;
  {
    // The callback is copied under the lock and called outside it, so it may call SetCallback
    // itself. With no callback, Report returns 0.
    CFtLockGuard guard(m_callbackLock);
    callback = m_statusCallback;
    user = m_statusUser;
  }
  return callback ? callback(user, m_id, code, m_fileName) : 0;
}

bool UdpFileTransfer::GetProgress(float* kilobytesPerSecond, float* fraction, int* secondsLeft) {
  if (!m_open.load() || !kilobytesPerSecond || !fraction || !secondsLeft) return false;
  int32_t left = 0;
  bool ok = false;
  if (m_sender.load()) {
    // Returns false while no file is open, and the outputs are left untouched.
    if (!m_sendSession || !m_sendSession->HasOpenFile()) return false;
    ok = m_sendSession->GetProgress(kilobytesPerSecond, fraction, &left);
  } else {
    if (!m_recvSession || !m_recvSession->HasOpenFile()) return false;
    ok = m_recvSession->GetProgress(kilobytesPerSecond, fraction, &left);
  }
  *secondsLeft = left;
  return ok;
}

bool UdpFileTransfer::SetProxy(unsigned char type, const char* host, unsigned short port,
                               const char* user, const char* password) {
  // Refused while open, because PrepareSocket applies the proxy only when Open prepares the
  // socket.
  if (m_open.load()) return false;
  m_proxyType = type;
  gbk::CopyBounded(m_proxyHost, sizeof(m_proxyHost), host);
  m_proxyPort = port;
  gbk::CopyBounded(m_proxyUser, sizeof(m_proxyUser), user);
  gbk::CopyBounded(m_proxyPassword, sizeof(m_proxyPassword), password);
  m_proxySet = true;
  return true;
}

bool UdpFileTransfer::SetPeer(const char* address, unsigned short port, int viaProxy) {
  // A second call replaces the first keep-alive thread instead of adding one.
  StopKeepAlive();
  {
    CFtLockGuard guard(m_peerLock);
    gbk::CopyBounded(m_peerAddress, sizeof(m_peerAddress), address);
    m_peerPort = port;
    m_peerViaProxy = viaProxy;
  }
  // The silence limit applies again to the new peer until it answers.
  m_peerAnswered = false;
  m_keepAliveStop = false;
  // The peer's silence counts from here, not from when the thread first
  // runs: on a busy machine that can be much later.
  m_peerSetTime = m_system->NowMs();
  // Returns false when the slot already holds a thread or no thread can be started.
  return m_keepAliveThread.Start(&UdpFileTransfer::KeepAliveEntry, this);
}

bool UdpFileTransfer::HasPeer() {
  CFtLockGuard guard(m_peerLock);
  return m_peerPort != 0;
}

bool UdpFileTransfer::IsPeer(const char* address, int port) {
  CFtLockGuard guard(m_peerLock);
  // Port 0 means no peer. The port must match exactly, and the address must match by value or by
  // text.
  return m_peerPort != 0 && port == m_peerPort && SameAddress(address, m_peerAddress);
}

bool UdpFileTransfer::IsSecondPeer(const char* address, int port) {
  CFtLockGuard guard(m_peerLock);
  return m_secondPeerPort != 0 && port == m_secondPeerPort && SameAddress(address, m_secondPeerAddress);
}

void UdpFileTransfer::LearnPeer(const char* address, int port, int viaProxy) {
  CFtLockGuard guard(m_peerLock);
  // A known peer is kept, so a peer is learned only while none is set. Ports outside 1..65535 are
  // ignored.
  if (m_peerPort != 0 || port <= 0 || port > 0xffff) return;
  gbk::CopyBounded(m_peerAddress, sizeof(m_peerAddress), address);
  m_peerPort = static_cast<unsigned short>(port);
  m_peerViaProxy = viaProxy;
}

bool UdpFileTransfer::GetLocalPort(unsigned short* out) {
  if (!m_open.load() || !out) return false;
  *out = m_socket->GetLocalPort();
  return true;
}

bool UdpFileTransfer::GetProxyPort(unsigned short* out) {
  if (!m_open.load() || !m_proxySet || !out) return false;
  *out = m_socket->GetProxyPort();
  return true;
}

bool UdpFileTransfer::SetSaveFolder(const char* folder) {
  if (!m_recvSession || !folder) return false;
  return m_recvSession->SetFolder(folder);
}

const char* UdpFileTransfer::GetSaveFolder() { return m_recvSession ? m_recvSession->Folder() : nullptr; }

const char* UdpFileTransfer::GetFileName() {
  // The name is given only between files, not while one is open.
  if (!m_recvSession || m_recvSession->HasOpenFile()) return nullptr;
  return m_recvSession->FileName();
}

IUdpSocket* UdpFileTransfer::GetSocket() { return m_open.load() ? m_socket : nullptr; }

int UdpFileTransfer::EncodeUserData(const void* data, int len, uint8_t* packet) {
  // Data may be 0..512 bytes and may be null only when the length is 0. The packet is 2 kind + 4
  // length + up to 512 bytes = 518, FT_USER_DATA_BUFFER.
  if (len < 0 || len > FT_MAX_USER_DATA || (len > 0 && !data)) return -1;
  tagFtUserData record;
  record.length = static_cast<uint32_t>(len);
  if (len > 0) memcpy(record.data, data, static_cast<size_t>(len));
  return FtPacket::Encode(record, packet, FT_USER_DATA_BUFFER);
}

bool UdpFileTransfer::SendUserData(const void* data, int len, const char* address,
                                   unsigned short port, int viaProxy) {
  uint8_t packet[FT_USER_DATA_BUFFER];
  // Any address may be sent to, not only the peer.
  if (!m_open.load() || port == 0 || !address) return false;
  int length = EncodeUserData(data, len, packet);
  if (length < 0) return false;
  CFtLockGuard guard(m_sendLock);
  return viaProxy ? m_socket->SendToViaProxy(packet, length, address, port)
                  : m_socket->SendTo(packet, length, address, port);
}

bool UdpFileTransfer::SendUserDataSecond(const void* data, int len, const char* address,
                                         unsigned short port) {
  uint8_t packet[FT_USER_DATA_BUFFER];
  if (!m_secondOpen.load() || port == 0 || !address) return false;
  int length = EncodeUserData(data, len, packet);
  if (length < 0) return false;
  CFtLockGuard guard(m_sendLock);
  return m_secondSocket->SendTo(packet, length, address, port);
}

bool UdpFileTransfer::SendToPeer(const void* packet, int length) {
  char address[20];
  unsigned short port;
  int viaProxy;
  {
    CFtLockGuard guard(m_peerLock);
    // The peer is copied under m_peerLock and sent to after the lock is released, so SendOn takes
    // m_sendLock without holding both locks.
    memcpy(address, m_peerAddress, sizeof(address));
    port = m_peerPort;
    viaProxy = m_peerViaProxy;
  }
  // Nothing is sent until a peer is known.
  if (port == 0) return false;
  return SendOn(m_socket, packet, length, address, port, viaProxy);
}

bool UdpFileTransfer::SendOn(IUdpSocket* socket, const void* packet, int length, const char* address,
                             unsigned short port, int viaProxy) {
  CFtLockGuard guard(m_sendLock);
  const bool sent = viaProxy ? socket->SendToViaProxy(packet, length, address, port)
                             : socket->SendTo(packet, length, address, port);
  // The failed send's socket error is kept in m_sendError.
  if (!sent) m_sendError = SocketErrorOf(socket);
  return sent;
}

bool UdpFileTransfer::SendToSecondPeer(const void* packet, int length) {
  char address[20];
  unsigned short port;
  {
    CFtLockGuard guard(m_peerLock);
    memcpy(address, m_secondPeerAddress, sizeof(address));
    port = m_secondPeerPort;
  }
  // Fails while no second peer or second socket exists; the second channel never uses the proxy.
  if (port == 0 || !m_secondSocket) return false;
  return SendOn(m_secondSocket, packet, length, address, port, 0);
}

bool UdpFileTransfer::SendDataBlock(const void* packet, int length) {
  // Without alternation, every block goes to the main peer.
  if (!m_alternate.load()) return SendToPeer(packet, length);
  const bool onSecond = m_nextOnSecond.load() == 1;
  const bool sent = onSecond ? SendToSecondPeer(packet, length) : SendToPeer(packet, length);
  // The side flips only after a successful send, so blocks go main, second, main, and after a
  // failed send the next block tries the same side again.
  if (sent) m_nextOnSecond = onSecond ? 0 : 1;
  return sent;
}

void UdpFileTransfer::SendCancel() {
  tagFtCancel cancel = {-1};
  uint8_t packet[FT_PACKET_BUFFER];
  int length = FtPacket::EncodeCancel(FT_CANCEL_REQUEST, cancel, packet, sizeof(packet));
  if (length > 0) SendToPeer(packet, length);
}

bool UdpFileTransfer::OpenSecondChannel(unsigned short port) {
  if (!m_secondSocket) {
    // The second socket needs the socket library that Init loaded.
    if (!m_libraryLoaded) return false;
    m_secondSocket = m_system->CreateSocket();
    if (!m_secondSocket) return false;
  }
  // Bound to any address; its random ports lie in 6200..6699.
  return OpenSecondSocket(nullptr, port);
}

bool UdpFileTransfer::OpenSecondSocket(const char* bindAddress, unsigned short port) {
  if (!m_secondSocket || !m_worker) return false;
  // The channel is opened once, and later calls return true at once.
  if (m_secondOpen.load()) return true;
  if (!PrepareSocket(m_secondSocket) || !BindPorts(m_secondSocket, bindAddress, port, 6200)) {
    WriteLog(LOG_ERROR, "sendrik", "transfer %d: opening the second socket on port %u failed (socket error %d)", m_id,
             static_cast<unsigned>(port), m_secondSocket->GetLastSocketError());
    return false;
  }
  if (!m_worker->StartSecond(m_secondSocket)) {
    WriteLog(LOG_ERROR, "sendrik", "transfer %d: the second socket's thread could not be started (error %lu)", m_id,
             static_cast<unsigned long>(m_system->LastError()));
    return false;
  }
  // Set only after the receive loop runs, so SendUserDataSecond refuses until then.
  m_secondOpen = true;
  return true;
}

bool UdpFileTransfer::SetSecondPeer(const char* address, unsigned short port) {
  CFtLockGuard guard(m_peerLock);
  // Zeroed first so no bytes of a longer earlier address remain.
  memset(m_secondPeerAddress, 0, sizeof(m_secondPeerAddress));
  gbk::CopyBounded(m_secondPeerAddress, sizeof(m_secondPeerAddress), address);
  m_secondPeerPort = port;
  return true;
}

bool UdpFileTransfer::EnableSecondChannel() {
  // From now on, SendDataBlock alternates between the two peers.
  m_alternate = true;
  return true;
}

bool UdpFileTransfer::GetSecondLocalPort(unsigned short* out) {
  if (!m_open.load() || !m_secondSocket || !out) return false;
  *out = m_secondSocket->GetLocalPort();
  return true;
}

void UdpFileTransfer::KeepAliveEntry(void* self) { static_cast<UdpFileTransfer*>(self)->KeepAliveThread(); }

void UdpFileTransfer::KeepAliveThread() {
  // The start time is read once. A later SetPeer stops this thread and starts another, which reads
  // its own start.
  const uint32_t start = m_peerSetTime.load();
  int16_t k = 0;
  while (m_open.load() && !m_keepAliveStop.load()) {
    // After 60 s with no answer from the peer, the file is failed and the thread ends.
    if (!m_peerAnswered.load() && FtElapsedMs(start, m_system->NowMs()) > kPeerSilenceLimitMs) {
      OnKeepAliveFailure();
      return;
    }
    // The loop runs in ticks of 100 ms, counted by k. A KeepAlive goes out every 10th tick (about
    // 1 s) during the first 20 ticks and every 50th tick (about 5 s) after that. Traced, sends
    // happen at k = 10, 20, 50, 100, 150 and so on, and no sleep follows a send.
    const int divisor = k > 20 ? 50 : 10;
    k = static_cast<int16_t>(k + 1);
    if (k % divisor != 0) {
      m_system->SleepMs(100);
      continue;
    }
    tagFtKeepAlive alive = {m_system->NowMs()};
    uint8_t packet[FT_PACKET_BUFFER];
    int length = FtPacket::Encode(alive, packet, sizeof(packet));
    if (length > 0) SendToPeer(packet, length);
  }
}

void UdpFileTransfer::OnKeepAliveFailure() {
  FileSendSession* send = nullptr;
  FileRecvSession* receive = nullptr;
  {
    // The file is claimed under the callback lock; the session is stopped
    // after it, since its thread may be reporting through that lock.
    CFtLockGuard guard(m_callbackLock);
    // Without a status callback nothing is failed, and the file goes on.
    if (!m_statusCallback) return;
    if (m_sender.load()) {
      // Only a session whose ClaimFinish succeeds is stopped and reported here.
      if (m_sendSession && m_sendSession->HasOpenFile() && m_sendSession->ClaimFinish()) send = m_sendSession;
    } else if (m_recvSession && m_recvSession->HasOpenFile() && m_recvSession->ClaimFinish()) {
      receive = m_recvSession;
    }
  }
  // The system code is 0 because silence carries no system error.
  if (send || receive) SetLastErrorCode(FT_ERROR_PEER_NEVER_ANSWERED, "hearing the peer's keep-alive", m_fileName, 0);
  if (send) {
    send->Stop(true);
    Report(FT_STATUS_SEND_FAILED);
  } else if (receive) {
    receive->Stop(true);
    Report(FT_STATUS_RECEIVE_FAILED);
  }
}

void UdpFileTransfer::StopKeepAlive() {
  // The flag is set before Join so that the loop ends within one 100 ms tick.
  m_keepAliveStop = true;
  m_keepAliveThread.Join();
}
