// The service's initial data as the settings file "CorvanService.ini" gives
// it: accounts with their friend groups and friends, and groups with their
// members. The built-in service reads it at every start; the service program
// imports it into its database at its first start. Portable.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace corvan {

struct tagSeedFriend {
  int64_t id = 0;
  std::string group, remark;
};

struct tagSeedAccount {
  int64_t id = 0;
  std::string nickName, signature, answer;
  std::string salt, hash;  // hex of SHA-256(salt + password); empty: cannot log in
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

struct tagServiceSeed {
  std::vector<tagSeedAccount> accounts;
  std::vector<tagSeedCommunity> communities;
};

// Reads the settings (GBK text); false with a message naming the line.
bool ParseServiceSettings(const std::string& text, tagServiceSeed& seed, std::string& error);
// The bytes of a settings or script file (at most 8 MiB); false when it
// cannot be opened.
bool ReadSettingsFile(const std::string& path, std::string& text);

}  // namespace corvan
