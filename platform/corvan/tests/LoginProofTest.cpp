/*
 * Tests the hashing helpers against fixed expected outputs, then the login proof built on them. A
 * salted password taken from the settings' stored hash must equal the one taken from the plain
 * password, and a client proof must verify only for the same password, account and nonces.
 */
#include <gtest/gtest.h>

#include <string>

#include "LoginProof.h"
#include "SecureRandom.h"
#include "Sha256.h"

using namespace corvan;

namespace {

TEST(Crypto, KnownAnswers) {
  EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Sha256Hex(std::string(1000, 'a')).substr(0, 16), "41edece42d63e8d9");
  // RFC 4231, case 2.
  EXPECT_EQ(HexOf(HmacSha256("Jefe", 4, "what do ya want for nothing?", 28)),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
  // RFC 4231, case 6: a key longer than a block.
  std::string key(131, '\xaa'), text = "Test Using Larger Than Block-Size Key - Hash Key First";
  EXPECT_EQ(HexOf(HmacSha256(key.data(), key.size(), text.data(), text.size())),
            "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54");
  // PBKDF2-HMAC-SHA256 ("password", "salt").
  EXPECT_EQ(HexOf(Pbkdf2Sha256("password", 8, "salt", 4, 1)),
            "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b");
  // The same inputs with 4096 rounds instead of one must give another result, so the iteration
  // count is applied.
  EXPECT_EQ(HexOf(Pbkdf2Sha256("password", 8, "salt", 4, 4096)),
            "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a");
  Sha256Digest d{};
  EXPECT_FALSE(BytesFromHex("zz", d.data(), 1));
  // 63 hex digits are one short of the 64 that fill the 32-byte digest, so the conversion is
  // refused.
  EXPECT_FALSE(BytesFromHex(std::string(63, 'a'), d.data(), d.size()));
  EXPECT_TRUE(BytesFromHex(HexOf(d), d.data(), d.size()));
  // Two hex characters per byte: 16 random bytes give 32.
  EXPECT_EQ(SecureRandomHex(16).size(), 32u);
  EXPECT_NE(SecureRandomHex(16), SecureRandomHex(16));
}

TEST(LoginProof, OnlyTheRightPasswordForThisExchangeProves) {
  const std::string salt = "ada07407e54c685b";
  Sha256Digest fromHash;
  // The settings keep Sha256Hex(salt + password), and this turns that hash into the salted
  // password.
  ASSERT_TRUE(SaltedPasswordFromHash(salt, Sha256Hex(salt + "demo"), 64, fromHash));
  EXPECT_EQ(fromHash, SaltedPassword(salt, "demo", 64));  // the settings' hash and the password agree
  tagLoginKeys keys = KeysFromSalted(salt, 64, fromHash);
  EXPECT_TRUE(PasswordMatches(keys, "demo"));
  EXPECT_FALSE(PasswordMatches(keys, "Demo"));

  std::string message = LoginAuthMessage("10001", "cnonce", "snonce", salt, 64);
  Sha256Digest proof = LoginClientProof(SaltedPassword(salt, "demo", 64), message);
  EXPECT_TRUE(VerifyLoginProof(keys, message, proof));
  // A wrong password, a proof replayed against another challenge, another account.
  EXPECT_FALSE(VerifyLoginProof(keys, message, LoginClientProof(SaltedPassword(salt, "demo2", 64), message)));
  // Only the server nonce differs, so the authentication message differs and the old proof fails.
  EXPECT_FALSE(VerifyLoginProof(keys, LoginAuthMessage("10001", "cnonce", "snonce2", salt, 64), proof));
  EXPECT_FALSE(VerifyLoginProof(keys, LoginAuthMessage("10005", "cnonce", "snonce", salt, 64), proof));
  // What the service keeps proves nothing by itself.
  EXPECT_FALSE(VerifyLoginProof(keys, message, keys.storedKey));
  // The server's signature over the same message must not equal the client's proof.
  EXPECT_NE(LoginServerSignature(keys.serverKey, message), proof);
}

}  // namespace
