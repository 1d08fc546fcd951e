#include "Sha256.h"

#include <cstring>

namespace {
const uint32_t K[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

uint32_t Rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

void Block(uint32_t h[8], const uint8_t* p) {
  uint32_t w[64];
  for (int i = 0; i < 16; ++i)
    w[i] = uint32_t(p[4 * i]) << 24 | uint32_t(p[4 * i + 1]) << 16 | uint32_t(p[4 * i + 2]) << 8 | p[4 * i + 3];
  for (int i = 16; i < 64; ++i) {
    uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
    uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], hh = h[7];
  for (int i = 0; i < 64; ++i) {
    uint32_t t1 = hh + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + K[i] + w[i];
    uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
    hh = g; g = f; f = e; e = d + t1; d = c; c = b; b = a; a = t1 + t2;
  }
  h[0] += a; h[1] += b; h[2] += c; h[3] += d; h[4] += e; h[5] += f; h[6] += g; h[7] += hh;
}

const char kHexDigits[] = "0123456789abcdef";

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

CSha256::CSha256()
    : m_state{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19} {}

void CSha256::Update(const void* data, size_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  m_total += size;
  while (size > 0) {
    size_t take = sizeof m_block - m_used;
    if (take > size) take = size;
    memcpy(m_block + m_used, p, take);
    m_used += take;
    p += take;
    size -= take;
    if (m_used == sizeof m_block) {
      Block(m_state, m_block);
      m_used = 0;
    }
  }
}

Sha256Digest CSha256::Final() {
  uint64_t bits = m_total * 8;
  m_block[m_used++] = 0x80;
  if (m_used > 56) {
    memset(m_block + m_used, 0, sizeof m_block - m_used);
    Block(m_state, m_block);
    m_used = 0;
  }
  memset(m_block + m_used, 0, 56 - m_used);
  for (int i = 0; i < 8; ++i) m_block[56 + i] = uint8_t(bits >> (56 - 8 * i));
  Block(m_state, m_block);
  m_used = 0;
  Sha256Digest out;
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 4; ++j) out[4 * i + j] = uint8_t(m_state[i] >> (24 - 8 * j));
  return out;
}

Sha256Digest Sha256(const void* data, size_t size) {
  CSha256 h;
  h.Update(data, size);
  return h.Final();
}

std::string Sha256Hex(const std::string& text) { return HexOf(Sha256(text)); }

namespace {

// The HMAC states after the padded key, made once per key.
struct HmacKey {
  CSha256 inner, outer;
  HmacKey(const void* key, size_t keySize) {
    uint8_t block[64] = {};
    if (keySize > sizeof block) {
      Sha256Digest k = Sha256(key, keySize);
      memcpy(block, k.data(), k.size());
    } else if (keySize > 0) {
      memcpy(block, key, keySize);
    }
    uint8_t pad[64];
    for (int i = 0; i < 64; ++i) pad[i] = block[i] ^ 0x36;
    inner.Update(pad, sizeof pad);
    for (int i = 0; i < 64; ++i) pad[i] = block[i] ^ 0x5c;
    outer.Update(pad, sizeof pad);
  }
  Sha256Digest Mac(const void* data, size_t size) const {
    CSha256 h1 = inner;
    h1.Update(data, size);
    Sha256Digest first = h1.Final();
    CSha256 h2 = outer;
    h2.Update(first.data(), first.size());
    return h2.Final();
  }
};

}  // namespace

Sha256Digest HmacSha256(const void* key, size_t keySize, const void* data, size_t size) {
  return HmacKey(key, keySize).Mac(data, size);
}

Sha256Digest Pbkdf2Sha256(const void* password, size_t passwordSize, const void* salt, size_t saltSize,
                          uint32_t iterations) {
  HmacKey key(password, passwordSize);
  std::string first(static_cast<const char*>(salt), saltSize);
  first.append("\0\0\0\1", 4);  // block number 1
  Sha256Digest u = key.Mac(first.data(), first.size());
  Sha256Digest out = u;
  for (uint32_t i = 1; i < iterations; ++i) {
    u = key.Mac(u.data(), u.size());
    for (size_t j = 0; j < out.size(); ++j) out[j] ^= u[j];
  }
  return out;
}

std::string HexOf(const void* data, size_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  std::string out(size * 2, '0');
  for (size_t i = 0; i < size; ++i) {
    out[2 * i] = kHexDigits[p[i] >> 4];
    out[2 * i + 1] = kHexDigits[p[i] & 15];
  }
  return out;
}

bool BytesFromHex(const std::string& text, void* out, size_t size) {
  if (text.size() != size * 2) return false;
  uint8_t* p = static_cast<uint8_t*>(out);
  for (size_t i = 0; i < size; ++i) {
    int hi = HexDigit(text[2 * i]), lo = HexDigit(text[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    p[i] = uint8_t(hi * 16 + lo);
  }
  return true;
}

bool SameBytes(const void* a, const void* b, size_t size) {
  const uint8_t* x = static_cast<const uint8_t*>(a);
  const uint8_t* y = static_cast<const uint8_t*>(b);
  unsigned diff = 0;
  for (size_t i = 0; i < size; ++i) diff |= unsigned(x[i] ^ y[i]);
  return diff == 0;
}
