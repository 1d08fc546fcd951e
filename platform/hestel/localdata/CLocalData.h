// Hestel's local cache of friends and groups, per own account: one file of
// fixed-size records for each kind under "<folder>/Users/<own id>/". Records
// read back are made safe (every text field zero-terminated) before use; a
// damaged tail shorter than one record is ignored. Enumeration walks the
// records of one account in stored order, each once, then answers false.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "HestelApi.h"
#include "LocalDataRecords.h"

class HESTEL_API CLocalData {
 public:
  // The cache under the program folder.
  CLocalData();
  explicit CLocalData(const std::string& folder);
  ~CLocalData();
  CLocalData(const CLocalData&) = delete;
  CLocalData& operator=(const CLocalData&) = delete;

  // Inserts or replaces the record of that user (or group); a record without
  // a last contact time keeps the stored one (clearing it is a time-only
  // write of 0). With bTimeOnly the stored record only takes the new last
  // contact time and, when not empty, the signature; a record not yet stored
  // is then added whole.
  bool WriteLocalUserData(int64_t ownId, const _tagLocalUserData& data, bool bTimeOnly);
  bool WriteLocalCommData(int64_t ownId, const _tagLocalCommData& data, bool bTimeOnly);
  // The next stored record of the account; false at the end.
  bool EnumLocalUserData(int64_t ownId, _tagLocalUserData& out);
  bool EnumLocalCommData(int64_t ownId, _tagLocalCommData& out);
  // The stored record of that group, whatever an enumeration has reached.
  bool FindLocalCommData(int64_t ownId, int64_t commId, _tagLocalCommData& out) const;
  bool DeleteLocalUser(int64_t ownId, int64_t userId);
  bool DeleteLocalCommData(int64_t ownId, int64_t commId);
  // Friends' signatures of the account (at most kMaxEmote bytes, cut between
  // characters): the cached one of that friend (false when there is none),
  // and a new one in place of the old.
  bool GetUserEmote(int64_t ownId, int64_t userId, std::string& text) const;
  bool WriteUserEmote(int64_t ownId, int64_t userId, const std::string& text);

  // Most records one file may hold; more are not read.
  static const size_t kMaxRecords = 100000;
  static const size_t kMaxEmote = 100;

 private:
  std::string FilePath(int64_t ownId, const char* name, bool create) const;
  std::vector<char> ReadAll(const std::string& path, size_t recordSize) const;
  bool WriteAll(const std::string& path, const std::vector<char>& bytes) const;

  struct tagCursor {
    int64_t owner;
    size_t index;
  };
  template <typename T>
  bool Write(int64_t ownId, const char* file, const T& data, bool bTimeOnly);
  template <typename T>
  bool Next(int64_t ownId, const char* file, tagCursor& cursor, T& out);
  template <typename T>
  bool Delete(int64_t ownId, const char* file, tagCursor& cursor, int64_t key);

  std::string m_folder;
  tagCursor m_userCursor{0, 0};
  tagCursor m_commCursor{0, 0};
};
