/*
 * Keeps per-account lists of fixed-size records (users, communities and user emotes) in binary
 * files under "<folder>/Users/<own id>/", each record keyed by a 64-bit id. Every operation reads
 * the whole file into a byte image, changes or searches it in memory, and writes it back whole
 * through a temporary file, so nothing is cached between calls. Enumeration walks one record per
 * call through a cursor kept per file kind, which restarts when another account is asked and is
 * shifted back by deletes so a walk that deletes as it goes misses nothing.
 */
#include "CLocalData.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "GbkText.h"

#ifdef _WIN32
#include <direct.h>
#define VESK_MKDIR(p) _mkdir(p)
#else
#include <sys/stat.h>
#define VESK_MKDIR(p) mkdir(p, 0755)
#endif

namespace {

const char kUserFile[] = "LocalUsers.dat";
const char kCommFile[] = "LocalComms.dat";
const char kEmoteFile[] = "LocalEmotes.dat";

bool MakeFolder(const std::string& path) {
  // A folder that already exists counts as made, so every write after the first still succeeds.
  return VESK_MKDIR(path.c_str()) == 0 || errno == EEXIST;
}

// Forces the last byte of a text field to NUL, so a record whose text fills its field, or one read
// from a damaged file, still ends its strings.
template <size_t N>
void Terminate(char (&field)[N]) { field[N - 1] = '\0'; }

void MakeSafe(_tagLocalUserData& d) {
  Terminate(d.szGroupName);
  Terminate(d.szNickName);
  Terminate(d.szRemarkName);
  Terminate(d.szCustomFace);
  Terminate(d.szSignature);
}

void MakeSafe(_tagLocalCommData& d) { Terminate(d.szName); }
void MakeSafe(_tagLocalEmoteData& d) { Terminate(d.szEmote); }

int64_t KeyOf(const _tagLocalUserData& d) { return d.i64UserId; }
int64_t KeyOf(const _tagLocalCommData& d) { return d.i64CommId; }
int64_t KeyOf(const _tagLocalEmoteData& d) { return d.i64UserId; }

// A time-only write of a user copies the contact time, and the signature only when the incoming
// one is non-empty, so an update without a signature keeps the stored one. Community records take
// only the time; emote records are replaced whole.
void MergeTime(_tagLocalUserData& stored, const _tagLocalUserData& in) {
  stored.nLastTime = in.nLastTime;
  if (in.szSignature[0] != '\0') memcpy(stored.szSignature, in.szSignature, sizeof stored.szSignature);
  MakeSafe(stored);
}

void MergeTime(_tagLocalCommData& stored, const _tagLocalCommData& in) { stored.nLastTime = in.nLastTime; }
void MergeTime(_tagLocalEmoteData& stored, const _tagLocalEmoteData& in) { stored = in; }

// A record written whole without a contact time keeps the stored one.
template <typename T>
void KeepTime(T& now, const T& before) {
  // For example a stored time of 500 and an incoming 0 leave 500. The emote overload does nothing
  // because emote records carry no contact time.
  if (now.nLastTime == 0) now.nLastTime = before.nLastTime;
}
void KeepTime(_tagLocalEmoteData&, const _tagLocalEmoteData&) {}

// Inserts or replaces rec (by key) in the byte image of a record file.
template <typename T>
void Upsert(std::vector<char>& bytes, const T& rec, bool timeOnly) {
  // Steps whole records; only the first record with the key is updated in place, so the file keeps
  // its order.
  for (size_t off = 0; off + sizeof(T) <= bytes.size(); off += sizeof(T)) {
    T stored;
    memcpy(&stored, &bytes[off], sizeof(T));
    if (KeyOf(stored) != KeyOf(rec)) continue;
    if (timeOnly) {
      MergeTime(stored, rec);
    } else {
      // The friend and group lists of every login write their records whole
      // and without a contact time: the recent contacts stay.
      const T before = stored;
      stored = rec;
      KeepTime(stored, before);
      MakeSafe(stored);
    }
    memcpy(&bytes[off], &stored, sizeof(T));
    return;
  }
  // When the file already holds kMaxRecords records a new key is not added, while existing keys
  // can still be updated; the caller still writes the image and reports success.
  if (bytes.size() / sizeof(T) >= CLocalData::kMaxRecords) return;
  T copy = rec;
  MakeSafe(copy);
  const char* p = reinterpret_cast<const char*>(&copy);
  bytes.insert(bytes.end(), p, p + sizeof(T));
}

// Removes the record with that key; its index, or -1 when there was none.
template <typename T>
long Remove(std::vector<char>& bytes, int64_t key) {
  for (size_t off = 0; off + sizeof(T) <= bytes.size(); off += sizeof(T)) {
    T stored;
    memcpy(&stored, &bytes[off], sizeof(T));
    if (KeyOf(stored) == key) {
      // Erasing moves every later record one place forward; the returned index lets Delete correct
      // the cursor.
      bytes.erase(bytes.begin() + off, bytes.begin() + off + sizeof(T));
      return static_cast<long>(off / sizeof(T));
    }
  }
  return -1;
}


template <typename T>
bool ReadAt(const std::vector<char>& bytes, size_t index, T& out) {
  // Index past the last whole record gives false, which ends both enumeration and FindByKey; with
  // 2 records, index 2 fails.
  if ((index + 1) * sizeof(T) > bytes.size()) return false;
  memcpy(&out, &bytes[index * sizeof(T)], sizeof(T));
  MakeSafe(out);
  return true;
}

// The first record with that key.
template <typename T>
bool FindByKey(const std::vector<char>& bytes, int64_t key, T& out) {
  T d;
  for (size_t i = 0; ReadAt(bytes, i, d); ++i) {
    if (KeyOf(d) != key) continue;
    out = d;
    return true;
  }
  return false;
}

}  // namespace

CLocalData::CLocalData(const std::string& folder) : m_folder(folder) {}

CLocalData::~CLocalData() = default;

// Only writers pass create, which makes the three folder levels; readers never create folders, and
// an empty path (folders could not be made) makes Write fail.
std::string CLocalData::FilePath(int64_t ownId, const char* name, bool create) const {
  std::string users = m_folder + "/Users";
  char id[32];
  snprintf(id, sizeof id, "%lld", static_cast<long long>(ownId));
  std::string account = users + "/" + id;
  if (create && !(MakeFolder(m_folder) && MakeFolder(users) && MakeFolder(account))) return std::string();
  return account + "/" + name;
}

// A missing or unreadable file gives an empty image. Reading stops near kMaxRecords records and
// the image is cut to that many; a partial last record is dropped, e.g. 250 bytes with 100-byte
// records keeps 200 bytes, two records.
std::vector<char> CLocalData::ReadAll(const std::string& path, size_t recordSize) const {
  std::vector<char> bytes;
  std::ifstream in(path, std::ios::binary);
  if (!in) return bytes;
  char chunk[4096];
  while (in && bytes.size() < kMaxRecords * recordSize) {
    in.read(chunk, sizeof chunk);
    bytes.insert(bytes.end(), chunk, chunk + in.gcount());
  }
  if (bytes.size() > kMaxRecords * recordSize) bytes.resize(kMaxRecords * recordSize);
  bytes.resize(bytes.size() - bytes.size() % recordSize);  // a damaged tail is dropped
  return bytes;
}

// The new image is written and flushed to "<path>.new" before the old file is removed and the new
// one renamed into its place.
bool CLocalData::WriteAll(const std::string& path, const std::vector<char>& bytes) const {
  std::string temp = path + ".new";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) return false;
  }
  std::remove(path.c_str());
  return std::rename(temp.c_str(), path.c_str()) == 0;
}

bool CLocalData::WriteLocalUserData(int64_t ownId, const _tagLocalUserData& data, bool bTimeOnly) {
  return Write(ownId, kUserFile, data, bTimeOnly);
}

bool CLocalData::WriteLocalCommData(int64_t ownId, const _tagLocalCommData& data, bool bTimeOnly) {
  return Write(ownId, kCommFile, data, bTimeOnly);
}

bool CLocalData::EnumLocalUserData(int64_t ownId, _tagLocalUserData& out) {
  return Next(ownId, kUserFile, m_userCursor, out);
}

bool CLocalData::EnumLocalCommData(int64_t ownId, _tagLocalCommData& out) {
  return Next(ownId, kCommFile, m_commCursor, out);
}

bool CLocalData::FindLocalCommData(int64_t ownId, int64_t commId, _tagLocalCommData& out) const {
  return FindByKey(ReadAll(FilePath(ownId, kCommFile, false), sizeof out), commId, out);
}

bool CLocalData::DeleteLocalUser(int64_t ownId, int64_t userId) {
  return Delete<_tagLocalUserData>(ownId, kUserFile, m_userCursor, userId);
}

bool CLocalData::DeleteLocalCommData(int64_t ownId, int64_t commId) {
  return Delete<_tagLocalCommData>(ownId, kCommFile, m_commCursor, commId);
}

bool CLocalData::GetUserEmote(int64_t ownId, int64_t userId, std::string& text) const {
  _tagLocalEmoteData d;
  if (!FindByKey(ReadAll(FilePath(ownId, kEmoteFile, false), sizeof d), userId, d)) return false;
  // The stored text is cut to kMaxEmote by gbk::Truncate on the way out, as WriteUserEmote does on
  // the way in.
  text = gbk::Truncate(d.szEmote, kMaxEmote);
  return true;
}

bool CLocalData::WriteUserEmote(int64_t ownId, int64_t userId, const std::string& text) {
  _tagLocalEmoteData d;
  // Zeroing first makes the bytes after the text and any padding in the written record zero.
  memset(&d, 0, sizeof d);
  d.i64UserId = userId;
  gbk::CopyBounded(d.szEmote, sizeof d.szEmote, gbk::Truncate(text, kMaxEmote).c_str());
  return Write(ownId, kEmoteFile, d, false);
}

template <typename T>
bool CLocalData::Write(int64_t ownId, const char* file, const T& data, bool bTimeOnly) {
  std::string path = FilePath(ownId, file, true);
  if (path.empty()) return false;
  std::vector<char> bytes = ReadAll(path, sizeof data);
  Upsert(bytes, data, bTimeOnly);
  return WriteAll(path, bytes);
}

template <typename T>
bool CLocalData::Next(int64_t ownId, const char* file, tagCursor& cursor, T& out) {
  // Each call rereads the file, so records written between calls are seen by the next call.
  if (ownId != cursor.owner) cursor = tagCursor{ownId, 0};
  std::vector<char> bytes = ReadAll(FilePath(ownId, file, false), sizeof out);
  if (!ReadAt(bytes, cursor.index, out)) return false;
  ++cursor.index;
  return true;
}

template <typename T>
bool CLocalData::Delete(int64_t ownId, const char* file, tagCursor& cursor, int64_t key) {
  std::string path = FilePath(ownId, file, false);
  std::vector<char> bytes = ReadAll(path, sizeof(T));
  long removed = Remove<T>(bytes, key);
  if (removed < 0) return false;
  // Deleting while enumerating (clearing the recent list) keeps the cursor on
  // the record that moved into the freed place.
  if (cursor.owner == ownId && static_cast<size_t>(removed) < cursor.index) --cursor.index;
  return WriteAll(path, bytes);
}
