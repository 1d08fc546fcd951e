// The client's side of the link over the system's TLS (SChannel): the
// service's certificate is not checked against a chain but its key against
// the pin, once the handshake is over and before anything is sent.
#define SECURITY_WIN32
#define SCHANNEL_USE_BLACKLISTS  // SCH_CREDENTIALS
#include "TlsSession.h"

#include <windows.h>
#include <wincrypt.h>
#include <subauth.h>
#include <schannel.h>
#include <security.h>

#include <algorithm>
#include <cctype>

namespace corvan {
namespace {

// ALLOCATE_MEMORY makes SChannel allocate the output tokens that Handshake frees.
// MANUAL_CRED_VALIDATION leaves the certificate unchecked by the system, and CheckPeer checks the
// pin instead.
const ULONG kContextFlags = ISC_REQ_SEQUENCE_DETECT | ISC_REQ_REPLAY_DETECT | ISC_REQ_CONFIDENTIALITY |
                            ISC_REQ_ALLOCATE_MEMORY | ISC_REQ_STREAM | ISC_REQ_MANUAL_CRED_VALIDATION;
// Received fails once more than 1 MiB waits in m_in without being consumed.
const size_t kMaxBuffered = 1 << 20;  // a record is at most about 16 KiB

// A negative status prints as its unsigned 32-bit pattern.
std::string Hex(SECURITY_STATUS status) {
  char text[16];
  snprintf(text, sizeof text, "0x%08lx", static_cast<unsigned long>(status));
  return text;
}

// Credentials for every link: TLS 1.2 or newer, no client certificate, the
// service's certificate checked by the caller.
bool AcquireCredentials(CredHandle& credentials, std::string& error) {
  TimeStamp expiry;
  TLS_PARAMETERS parameters{};
  // Every protocol bit except TLS 1.2 and 1.3 on the client side is disabled.
  parameters.grbitDisabledProtocols = ~DWORD(SP_PROT_TLS1_2_CLIENT | SP_PROT_TLS1_3_CLIENT);
  SCH_CREDENTIALS modern{};
  modern.dwVersion = SCH_CREDENTIALS_VERSION;
  modern.dwFlags = SCH_CRED_MANUAL_CRED_VALIDATION | SCH_CRED_NO_DEFAULT_CREDS | SCH_USE_STRONG_CRYPTO;
  modern.cTlsParameters = 1;
  modern.pTlsParameters = &parameters;
  SECURITY_STATUS s = AcquireCredentialsHandleW(nullptr, const_cast<SEC_WCHAR*>(UNISP_NAME_W), SECPKG_CRED_OUTBOUND,
                                                nullptr, &modern, nullptr, nullptr, &credentials, &expiry);
  if (s == SEC_E_OK) return true;
  // Systems older than SCH_CREDENTIALS take the older form.
  SCHANNEL_CRED older{};
  older.dwVersion = SCHANNEL_CRED_VERSION;
  older.dwFlags = SCH_CRED_MANUAL_CRED_VALIDATION | SCH_CRED_NO_DEFAULT_CREDS;
  // The older form names the enabled protocols rather than the disabled ones.
  older.grbitEnabledProtocols = SP_PROT_TLS1_2_CLIENT | SP_PROT_TLS1_3_CLIENT;
  s = AcquireCredentialsHandleW(nullptr, const_cast<SEC_WCHAR*>(UNISP_NAME_W), SECPKG_CRED_OUTBOUND, nullptr, &older,
                                nullptr, nullptr, &credentials, &expiry);
  if (s == SEC_E_OK) return true;
  error = "the system's TLS gives no credentials (" + Hex(s) + ")";
  return false;
}


class CSchannelSession : public CTlsSession {
 public:
  // If this constructor fails, the session is left FAILED, so the first Received or Send returns
  // false. On success, the opening handshake token waits in m_out.
  explicit CSchannelSession(const std::string& pin) : m_pin(CanonicalKeyPin(pin)) {
    std::string error;
    if (!AcquireCredentials(m_credentials, error)) {
      Fail(BROKEN, error);
      return;
    }
    m_haveCredentials = true;
    Handshake(false);  // the client speaks first
  }
  ~CSchannelSession() override {
    if (m_haveContext) DeleteSecurityContext(&m_context);
    if (m_haveCredentials) FreeCredentialsHandle(&m_credentials);
    // Also runs when m_in is empty, since a size of 0 wipes nothing.
    SecureZeroMemory(&m_in[0], m_in.size());
  }

  bool Received(const void* data, size_t size) override {
    if (m_state == FAILED) return false;
    m_in.append(static_cast<const char*>(data), size);
    // The size check runs after the append, so m_in can pass the limit by one chunk before the
    // session fails.
    if (m_in.size() > kMaxBuffered) return Fail(BROKEN, "the service sent a record too large");
    bool ok = m_state == HANDSHAKE ? Handshake(true) : Decrypt();
    // The count is added only after processing, so it stays 0 while the service's first bytes are
    // handled. That lets Handshake report NOT_TLS for them.
    m_received += size;
    return ok;
  }

  bool Send(const void* data, size_t size) override {
    if (m_state == FAILED) return false;
    m_pending.append(static_cast<const char*>(data), size);
    // Data sent before the handshake waits in m_pending; Established encrypts it only after the
    // pin check.
    return m_state == OPEN ? Encrypt() : true;
  }

 private:
  // One step of the handshake for each token the service sent whole.
  bool Handshake(bool withInput) {
    for (;;) {
      // The second buffer comes back as SECBUFFER_EXTRA when m_in holds bytes past the token that
      // was consumed.
      SecBuffer in[2] = {{ULONG(m_in.size()), SECBUFFER_TOKEN, &m_in[0]}, {0, SECBUFFER_EMPTY, nullptr}};
      SecBufferDesc inDesc{SECBUFFER_VERSION, 2, in};
      SecBuffer out[1] = {{0, SECBUFFER_TOKEN, nullptr}};
      SecBufferDesc outDesc{SECBUFFER_VERSION, 1, out};
      ULONG attributes = 0;
      TimeStamp expiry;
      // The first call passes no context and receives one in m_context; later calls continue that
      // context.
      SECURITY_STATUS s = InitializeSecurityContextW(
          &m_credentials, m_haveContext ? &m_context : nullptr, const_cast<SEC_WCHAR*>(L"CorvanService"),
          kContextFlags, 0, 0, withInput ? &inDesc : nullptr, 0, m_haveContext ? nullptr : &m_context, &outDesc,
          &attributes, &expiry);
      // m_in is kept as it is until more bytes arrive.
      if (s == SEC_E_INCOMPLETE_MESSAGE) return true;  // the rest of the token is on its way
      // Once a context exists, later calls must continue it and the destructor must delete it.
      if (!m_haveContext && (s == SEC_E_OK || s == SEC_I_CONTINUE_NEEDED || out[0].pvBuffer)) m_haveContext = true;
      if (out[0].pvBuffer) {
        // The output is taken before the status is checked, so an alert token on failure still
        // reaches the service.
        m_out.append(static_cast<const char*>(out[0].pvBuffer), out[0].cbBuffer);
        FreeContextBuffer(out[0].pvBuffer);
      }
      if (s != SEC_E_OK && s != SEC_I_CONTINUE_NEEDED) {
        return Fail(m_received || !withInput ? BROKEN : NOT_TLS, "the TLS handshake failed (" + Hex(s) + ")");
      }
      if (withInput) {
        // Only the unconsumed tail is kept; for example, with 500 bytes and 120 extra, the first
        // 380 bytes are erased.
        if (in[1].BufferType == SECBUFFER_EXTRA) m_in.erase(0, m_in.size() - in[1].cbBuffer);
        else m_in.clear();
      }
      if (s == SEC_E_OK) return Established();
      // Remaining bytes may already hold the next token, so the loop runs again.
      if (!withInput || m_in.empty()) return true;
    }
  }

  bool Established() {
    SecPkgContext_ConnectionInfo info{};
    if (QueryContextAttributesW(&m_context, SECPKG_ATTR_CONNECTION_INFO, &info) != SEC_E_OK ||
        !(info.dwProtocol & (SP_PROT_TLS1_2_CLIENT | SP_PROT_TLS1_3_CLIENT)))
      return Fail(BROKEN, "the service spoke a TLS older than 1.2");
    // These sizes set the header, data and trailer layout that Encrypt uses.
    if (QueryContextAttributesW(&m_context, SECPKG_ATTR_STREAM_SIZES, &m_sizes) != SEC_E_OK)
      return Fail(BROKEN, "the system's TLS gives no record sizes");
    if (!CheckPeer()) return false;
    m_state = OPEN;
    // Records that came with the last handshake token are decrypted first, then any pending data
    // is sent.
    return Decrypt() && Encrypt();
  }

  // The key of the service's certificate must be the pinned one.
  bool CheckPeer() {
    PCCERT_CONTEXT cert = nullptr;
    if (QueryContextAttributesW(&m_context, SECPKG_ATTR_REMOTE_CERT_CONTEXT, &cert) != SEC_E_OK || !cert)
      return Fail(WRONG_KEY, "the service showed no key");
    BYTE* der = nullptr;
    DWORD size = 0;
    // Encodes the SubjectPublicKeyInfo, the same DER that i2d_PUBKEY gives on the OpenSSL side, so
    // both sides hash the same bytes.
    if (CryptEncodeObjectEx(X509_ASN_ENCODING, X509_PUBLIC_KEY_INFO, &cert->pCertInfo->SubjectPublicKeyInfo,
                            CRYPT_ENCODE_ALLOC_FLAG, nullptr, &der, &size)) {
      m_peerPin = KeyPinOf(der, size);
      LocalFree(der);
    }
    CertFreeCertificateContext(cert);
    if (m_peerPin.empty()) return Fail(WRONG_KEY, "the service's key cannot be read");
    if (m_peerPin != m_pin) return Fail(WRONG_KEY, "the service's key " + m_peerPin + " is not the pinned key " + m_pin);
    return true;
  }

  bool Decrypt() {
    while (!m_in.empty()) {
      // Decryption happens in place. The plaintext comes back in a DATA buffer, and the bytes of a
      // following record come back in an EXTRA buffer.
      SecBuffer b[4] = {{ULONG(m_in.size()), SECBUFFER_DATA, &m_in[0]},
                        {0, SECBUFFER_EMPTY, nullptr},
                        {0, SECBUFFER_EMPTY, nullptr},
                        {0, SECBUFFER_EMPTY, nullptr}};
      SecBufferDesc desc{SECBUFFER_VERSION, 4, b};
      SECURITY_STATUS s = DecryptMessage(&m_context, &desc, 0, nullptr);
      if (s == SEC_E_INCOMPLETE_MESSAGE) return true;
      if (s != SEC_E_OK && s != SEC_I_RENEGOTIATE && s != SEC_I_CONTEXT_EXPIRED)
        return Fail(BROKEN, "cannot decrypt what the service sent (" + Hex(s) + ")");
      // The EXTRA bytes point into m_in, so they are copied out before m_in is wiped and replaced.
      std::string extra;
      for (const SecBuffer& x : b) {
        if (x.BufferType == SECBUFFER_DATA && x.pvBuffer) m_plain.append(static_cast<const char*>(x.pvBuffer), x.cbBuffer);
        if (x.BufferType == SECBUFFER_EXTRA && x.pvBuffer) extra.assign(static_cast<const char*>(x.pvBuffer), x.cbBuffer);
      }
      SecureZeroMemory(&m_in[0], m_in.size());
      m_in.swap(extra);
      // Plaintext that arrived before the close has already been added to m_plain.
      if (s == SEC_I_CONTEXT_EXPIRED) return Fail(PEER_CLOSED, "the service closed the link");
      if (s == SEC_I_RENEGOTIATE) {
        // A message of the handshake after it (TLS 1.3): the context takes it.
        m_state = HANDSHAKE;
        if (!Handshake(true)) return false;
        // While the handshake is still running, the remaining bytes wait in m_in for the next
        // Received.
        if (m_state != OPEN) return true;
      }
    }
    return true;
  }

  bool Encrypt() {
    while (!m_pending.empty()) {
      // Each record holds at most cbMaximumMessage bytes; for example, 40000 pending bytes with a
      // maximum of 16384 become records of 16384, 16384 and 7232 bytes.
      size_t take = std::min<size_t>(m_pending.size(), m_sizes.cbMaximumMessage);
      std::string record(m_sizes.cbHeader + take + m_sizes.cbTrailer, '\0');
      memcpy(&record[m_sizes.cbHeader], m_pending.data(), take);
      SecBuffer b[4] = {{m_sizes.cbHeader, SECBUFFER_STREAM_HEADER, &record[0]},
                        {ULONG(take), SECBUFFER_DATA, &record[m_sizes.cbHeader]},
                        {m_sizes.cbTrailer, SECBUFFER_STREAM_TRAILER, &record[m_sizes.cbHeader + take]},
                        {0, SECBUFFER_EMPTY, nullptr}};
      SecBufferDesc desc{SECBUFFER_VERSION, 4, b};
      SECURITY_STATUS s = EncryptMessage(&m_context, 0, &desc, 0);
      if (s != SEC_E_OK) return Fail(BROKEN, "cannot encrypt (" + Hex(s) + ")");
      // EncryptMessage may shorten the trailer, so the actual buffer sizes are summed instead of
      // using the record's full length.
      m_out.append(record.data(), b[0].cbBuffer + b[1].cbBuffer + b[2].cbBuffer);
      SecureZeroMemory(&m_pending[0], take);
      m_pending.erase(0, take);
    }
    return true;
  }

  std::string m_pin;
  CredHandle m_credentials{};
  CtxtHandle m_context{};
  bool m_haveCredentials = false;
  bool m_haveContext = false;
  // These sizes are filled in only by Established.
  SecPkgContext_StreamSizes m_sizes{};
  std::string m_in;  // what came and is not taken yet
  size_t m_received = 0;
};

}  // namespace

std::unique_ptr<CTlsSession> NewTlsClientSession(const std::string& pin) {
  // The session is returned even if its credentials failed; in that case it is already FAILED.
  return std::unique_ptr<CTlsSession>(new CSchannelSession(pin));
}

}  // namespace corvan
