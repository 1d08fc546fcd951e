/*
 * Turns the service settings text into a seed. Each line is trimmed, and blank lines and lines
 * starting with '#' or ';' are skipped; a "[...]" head opens an account, community or system
 * message section, and each key=value line after it fills whichever section is open, with unknown
 * keys ignored. The file also reads a settings file into memory, builds an account's login keys
 * from its verifiers or from an older password hash, and writes the settings lines for a new
 * password.
 */
#include "ServiceSettings.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "ImIdText.h"
#include "SecureRandom.h"

namespace corvan {
namespace {

// Spaces, tabs and CRs are cut from both ends, so files with CRLF line ends parse too; a string
// made only of these becomes empty.
std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r");
  size_t b = s.find_last_not_of(" \t\r");
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(s);
  while (std::getline(in, part, sep)) parts.push_back(Trim(part));
  // getline drops a final empty field, so it is added back here: "a,b," gives "a","b","", and
  // "a,,b" gives "a","","b"; an empty string gives no parts.
  if (!s.empty() && s.back() == sep) parts.push_back("");
  return parts;
}

// Empty entries are skipped, so "1, ,2" yields two ids.
std::vector<int64_t> Ids(const std::string& s) {
  std::vector<int64_t> ids;
  for (const std::string& p : Split(s, ','))
    if (!p.empty()) ids.push_back(ImIdFromText(p.c_str()));
  return ids;
}

}  // namespace

bool ParseServiceSettings(const std::string& text, tagServiceSeed& seed, std::string& error) {
  std::istringstream in(text);
  std::string line;
  tagSeedAccount* account = nullptr;
  tagSeedCommunity* community = nullptr;
  tagSystemMessage* message = nullptr;
  // Counts every line, skipped ones too, so error messages name the file's own line number.
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    line = Trim(line);
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    std::string where = "line " + std::to_string(number) + ": ";
    if (line[0] == '[') {
      // The head is the text between '[' and the first ']', or the rest of the line if there is no
      // ']'. Splitting on single spaces means "[account  5]" has three parts and fails as an
      // unknown section.
      std::vector<std::string> head = Split(line.substr(1, line.find(']') - 1), ' ');
      // Each head closes the previous section, including a bad head that then fails.
      account = nullptr;
      community = nullptr;
      message = nullptr;
      if (head.size() == 3 && head[0] == "system" && head[1] == "message") {
        // atol gives 0 for text that is not a number, so such text fails the check below.
        int32_t id = int32_t(atol(head[2].c_str()));
        if (id <= 0) {
          error = where + "a system message needs a number from 1";
          return false;
        }
        // Only system message numbers are checked for duplicates; accounts and communities may
        // repeat.
        for (const tagSystemMessage& m : seed.systemMessages)
          if (m.number == id) {
            error = where + "system message " + head[2] + " given twice";
            return false;
          }
        seed.systemMessages.emplace_back();
        message = &seed.systemMessages.back();
        message->number = id;
      } else if (head.size() == 2 && head[0] == "account") {
        seed.accounts.emplace_back();
        account = &seed.accounts.back();
        account->id = ImIdFromText(head[1].c_str());
      } else if (head.size() == 2 && head[0] == "community") {
        seed.communities.emplace_back();
        community = &seed.communities.back();
        community->id = int32_t(atol(head[1].c_str()));
      } else {
        error = where + "unknown section";
        return false;
      }
      continue;
    }
    size_t eq = line.find('=');
    // A key=value line before any section has opened is an error.
    if (eq == std::string::npos || (!account && !community && !message)) {
      error = where + "expected key=value inside a section";
      return false;
    }
    // Only the first '=' splits the line, so values may contain '='.
    std::string key = Trim(line.substr(0, eq)), value = Trim(line.substr(eq + 1));
    if (account) {
      if (key == "nickname") account->nickName = value;
      else if (key == "face") account->face = atoi(value.c_str());
      else if (key == "signature") account->signature = value;
      else if (key == "status") account->status = uint8_t(atoi(value.c_str()));
      else if (key == "answer") account->answer = value;
      else if (key == "password.salt") account->salt = value;
      else if (key == "password.sha256") account->hash = value;
      else if (key == "password.storedkey") account->storedKey = value;
      else if (key == "password.serverkey") account->serverKey = value;
      else if (key == "password.iterations") account->iterations = uint32_t(strtoul(value.c_str(), nullptr, 10));
      else if (key == "groups") account->groups = Split(value, ',');
      else if (key == "friend") {
        std::vector<std::string> f = Split(value, ',');
        // A friend entry with an empty id is skipped and the parser moves on to the next line.
        if (f.empty() || f[0].empty()) continue;
        tagSeedFriend item;
        item.id = ImIdFromText(f[0].c_str());
        item.group = f.size() > 1 ? f[1] : "";
        item.remark = f.size() > 2 ? f[2] : "";
        account->friends.push_back(item);
      }
    } else if (message) {
      std::vector<std::string> pair = Split(value, ',');
      // Missing fields count as 0, so "years=1980" sets yearLow to 1980 and yearHigh to 0.
      auto part = [&pair](size_t i) { return uint16_t(i < pair.size() ? atoi(pair[i].c_str()) : 0); };
      if (key == "kind") message->kind = uint8_t(atoi(value.c_str()));
      else if (key == "text") message->text = value;
      else if (key == "provinces") message->provinces = value;
      else if (key == "cities") message->cities = value;
      else if (key == "target") message->target = uint8_t(atoi(value.c_str()));
      else if (key == "years") {
        message->yearLow = part(0);
        message->yearHigh = part(1);
      } else if (key == "popup") {
        message->popupHeight = part(0);
        message->popupWidth = part(1);
      }
    } else {
      if (key == "name") community->name = value;
      else if (key == "intro") community->intro = value;
      else if (key == "bulletin") community->bulletin = value;
      else if (key == "members") community->members = Ids(value);
      else if (key == "managers") community->managers = Ids(value);
    }
  }
  return true;
}

bool ReadSettingsFile(const std::string& path, std::string& text) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return false;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0 && text.size() < (8u << 20)) text.append(buf, n);
  fclose(f);
  return true;
}

bool SeedLoginKeys(const tagSeedAccount& a, tagLoginKeys& keys, std::string& error) {
  error.clear();
  uint32_t count = a.iterations ? a.iterations : uint32_t(kDefaultLoginIterations);
  std::string account = "account " + std::to_string(a.id) + ": ";
  // Either verifier alone takes this branch, and both must then parse; a password.sha256 entry is
  // ignored.
  if (!a.storedKey.empty() || !a.serverKey.empty()) {
    keys.salt = a.salt;
    keys.iterations = count;
    if (!BytesFromHex(a.storedKey, keys.storedKey.data(), keys.storedKey.size()) ||
        !BytesFromHex(a.serverKey, keys.serverKey.data(), keys.serverKey.size()))
      error = account + "password.storedkey and password.serverkey must both be SHA-256 digests";
    return error.empty();
  }
  // With no verifiers and no hash, the result is false with error left empty (cleared above).
  if (a.hash.empty()) return false;
  Sha256Digest salted;
  if (!SaltedPasswordFromHash(a.salt, a.hash, count, salted)) {
    error = account + "password.sha256 is not a SHA-256 digest";
    return false;
  }
  keys = KeysFromSalted(a.salt, count, salted);
  return true;
}

std::string PasswordSettingLines(const std::string& password) {
  std::string salt = SecureRandomHex(8);
  // With no random salt, the caller gets an empty string and no lines.
  if (salt.empty()) return std::string();
  tagLoginKeys keys = KeysFromSalted(salt, kDefaultLoginIterations,
                                     SaltedPassword(salt, password, kDefaultLoginIterations));
  // Only the salt, count and the two keys are written; neither the password nor its hash is.
  return "password.salt=" + salt + "\npassword.iterations=" + std::to_string(keys.iterations) +
         "\npassword.storedkey=" + HexOf(keys.storedKey) + "\npassword.serverkey=" + HexOf(keys.serverKey) + "\n";
}

}  // namespace corvan
