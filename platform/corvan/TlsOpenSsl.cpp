// The service's key and its side of the link over OpenSSL (memory BIOs: the
// caller moves the bytes), and, where the system has no TLS of its own, the
// client's side too.
#include "TlsSession.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <mutex>
#include <vector>

// The system's headers first: OpenSSL's take back the names wincrypt.h
// defines as macros (X509_NAME among them).
#ifdef _WIN32
#include <windows.h>
#include <wincrypt.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>


namespace corvan {

struct CTlsServiceKey::tagImpl {
  EVP_PKEY* key = nullptr;
  SSL_CTX* context = nullptr;
  ~tagImpl() {
    SSL_CTX_free(context);
    EVP_PKEY_free(key);
  }
};

namespace {

const size_t kMaxKeyFile = 64 * 1024;

std::string LastOpenSslError() {
  unsigned long e = ERR_get_error();
  ERR_clear_error();
  if (!e) return "no reason given";
  char text[256];
  ERR_error_string_n(e, text, sizeof text);
  return text;
}

// The key file: the PEM text, on Windows protected for the user who runs the
// service (the data protection API), elsewhere in a file only its owner may
// read or write.
#ifdef _WIN32
bool Protect(const std::string& plain, std::string& out) {
  DATA_BLOB in{DWORD(plain.size()), reinterpret_cast<BYTE*>(const_cast<char*>(plain.data()))}, sealed{0, nullptr};
  if (!CryptProtectData(&in, L"CorvanService key", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &sealed))
    return false;
  out.assign(reinterpret_cast<const char*>(sealed.pbData), sealed.cbData);
  LocalFree(sealed.pbData);
  return true;
}

bool Unprotect(const std::string& stored, std::string& plain) {
  DATA_BLOB in{DWORD(stored.size()), reinterpret_cast<BYTE*>(const_cast<char*>(stored.data()))}, open{0, nullptr};
  if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &open)) return false;
  plain.assign(reinterpret_cast<const char*>(open.pbData), open.cbData);
  SecureZeroMemory(open.pbData, open.cbData);
  LocalFree(open.pbData);
  return true;
}
#endif

void Wipe(std::string& secret) {
  OPENSSL_cleanse(&secret[0], secret.size());
  secret.clear();
}

// 1: read; 0: no such file; -1: unreadable (error set).
int ReadKeyFile(const std::string& path, std::string& pem, std::string& error) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return 0;
#ifndef _WIN32
  // A key file others may read is narrowed to its owner.
  struct stat st;
  if (fstat(fileno(f), &st) == 0 && (st.st_mode & 077)) fchmod(fileno(f), st.st_mode & 0700);
#endif
  std::string stored;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, f)) > 0 && stored.size() <= kMaxKeyFile) stored.append(buffer, n);
  fclose(f);
  OPENSSL_cleanse(buffer, sizeof buffer);
  if (stored.empty() || stored.size() > kMaxKeyFile) {
    error = "the key file " + path + " is empty or too large";
    return -1;
  }
#ifdef _WIN32
  bool ok = Unprotect(stored, pem);
  if (!ok) error = "the key file " + path + " cannot be opened by this user";
  return ok ? 1 : -1;
#else
  pem.swap(stored);
  return 1;
#endif
}

bool WriteKeyFile(const std::string& path, const std::string& pem, std::string& error) {
  std::string stored;
#ifdef _WIN32
  if (!Protect(pem, stored)) {
    error = "the key cannot be protected for this user";
    return false;
  }
  FILE* f = fopen(path.c_str(), "wb");  // the user's own data folder; the content is sealed
#else
  stored = pem;
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  FILE* f = fd >= 0 ? fdopen(fd, "wb") : nullptr;
  if (fd >= 0 && !f) close(fd);
#endif
  bool ok = f && fwrite(stored.data(), 1, stored.size(), f) == stored.size();
  if (f && fclose(f) != 0) ok = false;
  Wipe(stored);
  if (!ok) {
    error = "cannot write the key file " + path;
    remove(path.c_str());
  }
  return ok;
}

// A certificate for this start: self-signed, its key the service's own. The
// clients pin the key, so a new certificate changes nothing for them.
X509* MakeCertificate(EVP_PKEY* key) {
  X509* cert = X509_new();
  if (!cert) return nullptr;
  unsigned char serial[16];
  BIGNUM* number = nullptr;
  X509_NAME* name = X509_NAME_new();
  bool ok = RAND_bytes(serial, sizeof serial) == 1 && (serial[0] &= 0x7f, true) &&
            (number = BN_bin2bn(serial, sizeof serial, nullptr)) != nullptr &&
            BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert)) != nullptr && X509_set_version(cert, 2) == 1 &&
            X509_time_adj_ex(X509_getm_notBefore(cert), -1, 0, nullptr) != nullptr &&
            X509_time_adj_ex(X509_getm_notAfter(cert), 3650, 0, nullptr) != nullptr && name &&
            X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                       reinterpret_cast<const unsigned char*>("CorvanService"), -1, -1, 0) == 1 &&
            X509_set_subject_name(cert, name) == 1 && X509_set_issuer_name(cert, name) == 1 &&
            X509_set_pubkey(cert, key) == 1 && X509_sign(cert, key, EVP_sha256()) > 0;
  BN_free(number);
  X509_NAME_free(name);
  if (!ok) {
    X509_free(cert);
    return nullptr;
  }
  return cert;
}

std::string PinOfKey(EVP_PKEY* key) {
  unsigned char* der = nullptr;
  int size = i2d_PUBKEY(key, &der);
  if (size <= 0) return std::string();
  std::string pin = KeyPinOf(der, size_t(size));
  OPENSSL_free(der);
  return pin;
}


// One side of one link over memory BIOs.
class COpenSslSession : public CTlsSession {
 public:
  COpenSslSession(SSL_CTX* context, bool server, const std::string& pin) : m_server(server), m_pin(CanonicalKeyPin(pin)) {
    m_ssl = SSL_new(context);
    BIO* in = BIO_new(BIO_s_mem());
    BIO* out = BIO_new(BIO_s_mem());
    if (!m_ssl || !in || !out) {
      BIO_free(in);
      BIO_free(out);
      Fail(BROKEN, "no TLS session: " + LastOpenSslError());
      return;
    }
    BIO_set_mem_eof_return(in, -1);  // an empty input means "wait", not "closed"
    SSL_set_bio(m_ssl, in, out);
    m_in = in;
    m_outBio = out;
    if (server) {
      SSL_set_accept_state(m_ssl);
    } else {
      SSL_set_connect_state(m_ssl);
      Pump();  // the client speaks first
    }
  }
  ~COpenSslSession() override { SSL_free(m_ssl); }

  bool Received(const void* data, size_t size) override {
    if (m_state == FAILED) return false;
    if (size && BIO_write(m_in, data, int(size)) != int(size)) return Fail(BROKEN, "cannot buffer what arrived");
    bool ok = Pump();
    m_received += size;
    return ok;
  }

  bool Send(const void* data, size_t size) override {
    if (m_state == FAILED) return false;
    m_pending.append(static_cast<const char*>(data), size);
    return m_state == OPEN ? Pump() : true;
  }

 private:
  bool Pump() {
    if (m_state == HANDSHAKE) {
      ERR_clear_error();
      int r = SSL_do_handshake(m_ssl);
      if (r == 1) {
        if (!m_server && !CheckPeer()) {
          TakeOutgoing();
          return false;
        }
        m_state = OPEN;
      } else if (SSL_get_error(m_ssl, r) != SSL_ERROR_WANT_READ) {
        TakeOutgoing();  // an alert tells the peer why
        // What fails at the peer's first bytes was no TLS at all.
        return Fail(m_received ? BROKEN : NOT_TLS, "the TLS handshake failed: " + LastOpenSslError());
      }
    }
    if (m_state == OPEN) {
      char buffer[16384];
      size_t used = 0;  // what the reads left in the buffer: wiped after them
      for (;;) {
        ERR_clear_error();
        int n = SSL_read(m_ssl, buffer, sizeof buffer);
        if (n > 0) {
          m_plain.append(buffer, size_t(n));
          used = std::max(used, size_t(n));
          continue;
        }
        int e = SSL_get_error(m_ssl, n);
        if (e == SSL_ERROR_WANT_READ) break;
        TakeOutgoing();
        if (e == SSL_ERROR_ZERO_RETURN) return Fail(PEER_CLOSED, "the peer closed the link");
        return Fail(BROKEN, "the TLS link failed: " + LastOpenSslError());
      }
      OPENSSL_cleanse(buffer, used);
      if (!m_pending.empty()) {
        ERR_clear_error();
        int n = SSL_write(m_ssl, m_pending.data(), int(m_pending.size()));
        if (n <= 0) return Fail(BROKEN, "cannot encrypt: " + LastOpenSslError());
        m_pending.erase(0, size_t(n));
      }
    }
    TakeOutgoing();
    return true;
  }

  // The service must show the pinned key.
  bool CheckPeer() {
    X509* cert = SSL_get1_peer_certificate(m_ssl);
    EVP_PKEY* key = cert ? X509_get0_pubkey(cert) : nullptr;
    m_peerPin = key ? PinOfKey(key) : std::string();
    X509_free(cert);
    if (m_peerPin.empty()) return Fail(WRONG_KEY, "the service showed no key");
    if (m_peerPin != m_pin) return Fail(WRONG_KEY, "the service's key " + m_peerPin + " is not the pinned key " + m_pin);
    return true;
  }

  void TakeOutgoing() {
    char buffer[16384];
    int n;
    while ((n = BIO_read(m_outBio, buffer, sizeof buffer)) > 0) m_out.append(buffer, size_t(n));
  }

  SSL* m_ssl = nullptr;
  BIO* m_in = nullptr;
  BIO* m_outBio = nullptr;
  bool m_server;
  size_t m_received = 0;  // bytes from the peer before the current ones
  std::string m_pin;
};

// TLS 1.2 at least; no session tickets (a link lives long, and a client on
// SChannel would have to take them as renegotiations).
bool Configure(SSL_CTX* context) {
  SSL_CTX_set_mode(context, SSL_MODE_RELEASE_BUFFERS);
  return SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION) == 1;
}

}  // namespace

CTlsServiceKey::CTlsServiceKey() = default;
CTlsServiceKey::~CTlsServiceKey() = default;

bool CTlsServiceKey::Make(std::string& error) {
  m_impl.reset(new tagImpl);
  m_impl->key = EVP_EC_gen("P-256");
  if (!m_impl->key) {
    error = "cannot make a key: " + LastOpenSslError();
    return false;
  }
  return Use(error);
}

bool CTlsServiceKey::LoadOrMake(const std::string& path, std::string& error) {
  std::string pem;
  int read = ReadKeyFile(path, pem, error);
  if (read < 0) return false;
  if (read == 0) {
    if (!Make(error)) return false;
    BIO* out = BIO_new(BIO_s_secmem());
    char* text = nullptr;
    long size = 0;
    bool ok = out && PEM_write_bio_PrivateKey(out, m_impl->key, nullptr, nullptr, 0, nullptr, nullptr) == 1 &&
              (size = BIO_get_mem_data(out, &text)) > 0;
    if (ok) pem.assign(text, size_t(size));
    BIO_free(out);
    if (!ok) {
      error = "cannot write the key: " + LastOpenSslError();
      return false;
    }
    ok = WriteKeyFile(path, pem, error);
    Wipe(pem);
    return ok;
  }
  BIO* in = BIO_new_mem_buf(pem.data(), int(pem.size()));
  m_impl.reset(new tagImpl);
  m_impl->key = in ? PEM_read_bio_PrivateKey(in, nullptr, nullptr, nullptr) : nullptr;
  BIO_free(in);
  Wipe(pem);
  if (!m_impl->key) {
    ERR_clear_error();
    error = "the key file " + path + " holds no key";
    return false;
  }
  return Use(error);
}

bool CTlsServiceKey::Use(std::string& error) {
  X509* cert = MakeCertificate(m_impl->key);
  m_impl->context = SSL_CTX_new(TLS_server_method());
  bool ok = cert && m_impl->context && Configure(m_impl->context) && SSL_CTX_set_num_tickets(m_impl->context, 0) == 1 &&
            SSL_CTX_use_certificate(m_impl->context, cert) == 1 &&
            SSL_CTX_use_PrivateKey(m_impl->context, m_impl->key) == 1 &&
            SSL_CTX_check_private_key(m_impl->context) == 1;
  X509_free(cert);
  m_pin = ok ? PinOfKey(m_impl->key) : std::string();
  if (!ok || m_pin.empty()) {
    error = "cannot set up TLS with the key: " + LastOpenSslError();
    return false;
  }
  return true;
}

std::unique_ptr<CTlsSession> NewTlsServerSession(const CTlsServiceKey& key) {
  SSL_CTX* context = key.Impl() ? key.Impl()->context : nullptr;
  if (!context) return nullptr;
  return std::unique_ptr<CTlsSession>(new COpenSslSession(context, true, std::string()));
}

#ifndef _WIN32
std::unique_ptr<CTlsSession> NewTlsClientSession(const std::string& pin) {
  // The service's certificate is its own: the pin, not a chain, says who it is.
  static SSL_CTX* context = [] {
    SSL_CTX* c = SSL_CTX_new(TLS_client_method());
    if (c && !Configure(c)) {
      SSL_CTX_free(c);
      c = nullptr;
    }
    if (c) SSL_CTX_set_verify(c, SSL_VERIFY_NONE, nullptr);
    return c;
  }();
  if (!context) return nullptr;
  return std::unique_ptr<CTlsSession>(new COpenSslSession(context, false, pin));
}
#endif

}  // namespace corvan
