// TLS for the link between clients and the service. A session works on the
// bytes its caller moves between it and a non-blocking socket: what came from
// the socket goes in (Received), what it gives out (Outgoing) goes to the
// socket, and the wire's frames travel inside it unchanged (Send, TakePlain).
//
// The service is known by its own key: clients pin the SHA-256 of the key's
// public part ("sha256:" and 64 hex digits), and a service that shows another
// key is refused before anything is sent to it. The service keeps its key in
// a file only its user may read (on Windows protected for that user).
//
// The client's side uses the system's TLS where there is one (SChannel on
// Windows); the service's side and the client's elsewhere use OpenSSL.
// Portable.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace corvan {

// Whether text is a key pin: "sha256:" and 64 hex digits.
bool IsKeyPin(const std::string& text);
// The pin as pins compare: in lower case.
std::string CanonicalKeyPin(std::string text);
// The pin of a public key given as DER SubjectPublicKeyInfo.
std::string KeyPinOf(const void* publicKeyInfo, size_t size);

class CTlsSession {
 public:
  enum EState { HANDSHAKE, OPEN, FAILED };
  enum EFailure { NO_FAILURE, NOT_TLS, WRONG_KEY, PEER_CLOSED, BROKEN };
  virtual ~CTlsSession() = default;
  // Bytes read from the socket; false once the link cannot go on.
  virtual bool Received(const void* data, size_t size) = 0;
  // Plain bytes for the peer; sent once the handshake is over.
  virtual bool Send(const void* data, size_t size) = 0;
  // What arrived, decrypted, is appended to out.
  void TakePlain(std::string& out) {
    out.append(m_plain);
    m_plain.clear();
  }
  bool HasPlain() const { return !m_plain.empty(); }
  // Bytes for the socket: the caller erases what it sent.
  std::string& Outgoing() { return m_out; }
  EState State() const { return m_state; }
  EFailure Failure() const { return m_failure; }
  // Why the link failed, for the log (never a secret).
  const std::string& Error() const { return m_error; }

 protected:
  bool Fail(EFailure failure, const std::string& error) {
    if (m_state != FAILED) {
      m_state = FAILED;
      m_failure = failure;
      m_error = error;
    }
    return false;
  }
  EState m_state = HANDSHAKE;
  EFailure m_failure = NO_FAILURE;
  std::string m_error;
  std::string m_out;
  std::string m_plain;
  std::string m_pending;  // plain bytes sent before the handshake ended
  std::string m_peerPin;
};

// The service's key, with a certificate made from it for each start.
class CTlsServiceKey {
 public:
  CTlsServiceKey();
  ~CTlsServiceKey();
  CTlsServiceKey(const CTlsServiceKey&) = delete;
  CTlsServiceKey& operator=(const CTlsServiceKey&) = delete;
  // Loads the key kept in the file, making it when the file is missing (the
  // file then readable by the user alone). False with a message.
  bool LoadOrMake(const std::string& path, std::string& error);
  // A fresh key kept in memory (the tests' services).
  bool Make(std::string& error);
  const std::string& Pin() const { return m_pin; }
  struct tagImpl;
  const tagImpl* Impl() const { return m_impl.get(); }

 private:
  bool Use(std::string& error);
  std::unique_ptr<tagImpl> m_impl;
  std::string m_pin;
};

// The service's side of a new link.
std::unique_ptr<CTlsSession> NewTlsServerSession(const CTlsServiceKey& key);
// The client's side; its first bytes wait in Outgoing(). A service whose key
// is not pin fails the handshake (WRONG_KEY).
std::unique_ptr<CTlsSession> NewTlsClientSession(const std::string& pin);

}  // namespace corvan
