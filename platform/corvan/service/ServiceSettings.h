// The service's initial data as the settings file "CorvanService.ini" gives
// it: accounts with their friend groups and friends, groups with their
// members, and system messages. The built-in service reads it at every
// start; the service program imports accounts and groups into its database
// at its first start and takes the system messages from it at every start.
// Portable.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "LoginProof.h"

namespace corvan {

struct tagSeedFriend {
  int64_t id = 0;
  std::string group, remark;
};

struct tagSeedAccount {
  int64_t id = 0;
  std::string nickName, signature, answer;
  // The login's verifiers (hex), which cannot log in themselves; without
  // them the account cannot log in. An older file may give instead the hex
  // of SHA-256(salt + password), which logs in as the password does.
  std::string salt, storedKey, serverKey, hash;
  uint32_t iterations = 0;  // 0: the default count
  int face = 1;
  uint8_t status = 0;  // presence others see while the account has no session
  std::vector<std::string> groups;
  std::vector<tagSeedFriend> friends;
};

struct tagSeedCommunity {
  int32_t id = 0;
  std::string name, intro, bulletin;
  std::vector<int64_t> members, managers;
};

// A system message ("[system message N]"): the client shows it to the users
// that its filters leave: year bounds of the birth date, a target byte (a
// sex plus 1 that does not see it), province and city lists.
struct tagSystemMessage {
  int32_t number = 0;  // from 1; the highest is the latest
  uint8_t kind = 0;    // 0 a text in the local page, else the text is a news address
  std::string text, provinces, cities;
  uint8_t target = 0;
  uint16_t yearLow = 0, yearHigh = 0;  // yearHigh 0: no bounds
  uint16_t popupHeight = 0, popupWidth = 0;
};

struct tagServiceSeed {
  std::vector<tagSeedAccount> accounts;
  std::vector<tagSeedCommunity> communities;
  std::vector<tagSystemMessage> systemMessages;
};

// Reads the settings (GBK text); false with a message naming the line.
bool ParseServiceSettings(const std::string& text, tagServiceSeed& seed, std::string& error);
// The bytes of a settings or script file (at most 8 MiB); false when it
// cannot be opened.
bool ReadSettingsFile(const std::string& path, std::string& text);
// An account's login keys: from its verifiers, or derived from an older
// file's password hash. False when it has none (it cannot log in); a
// malformed entry also sets error.
bool SeedLoginKeys(const tagSeedAccount& account, tagLoginKeys& keys, std::string& error);
// The settings lines of a password (a new salt each time): the verifiers
// only. Empty when no random salt could be made.
std::string PasswordSettingLines(const std::string& password);

}  // namespace corvan
