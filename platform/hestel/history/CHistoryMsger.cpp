/*
 * Keeps one history database per account in a process-wide registry and serves the messenger's
 * calls against it: writes, pops of queued temporary messages, counts, deletes, backup, import and
 * a cursor-based enumeration. Each method that touches the registry takes its recursive lock,
 * directly or through the method it calls, so StoreOf and the helpers below assume it is held. A
 * store is opened lazily under <base>/Users/<own>/History.db, and a failed open stays in the
 * registry so its state text can be reported. The enumeration cursor belongs to each CHistoryMsger
 * object and restarts when the table, account or conversation changes or the rows run out.
 */
#include "CHistoryMsger.h"

#include <map>
#include <memory>
#include <mutex>

#include "CXmlHelper.h"
#include "ChatRecordText.h"
#include "HistoryBackup.h"
#include "HistoryBlob.h"
#include "HistoryDb.h"

#ifdef _WIN32
#include "ModuleFolder.h"
#endif

namespace hestel {

// The position of one enumeration: which conversation, the last seq given
// and a batch of rows read ahead.
class CHistoryCursor {
 public:
  // False before the first call of an enumeration and again after it ends; a cursor that is not
  // active is rebuilt from the call's arguments.
  bool active = false;
  HistoryTable table = TABLE_CHAT_HISTORY;
  int64_t own = 0;
  int64_t conversation = 0;
  // Seq of the last row handed to unpack, readable or damaged; the next batch is read after it.
  int64_t lastSeq = 0;
  // Rows read ahead but not yet given out; next indexes the first of them still to give.
  std::vector<tagStoredRow> batch;
  size_t next = 0;
};

namespace {

// Rows fetched per ReadAfter while enumerating.
const int kBatchRows = 512;

// Folder used when SetBaseFolder has given none: the module's folder on Windows, the working
// directory elsewhere.
std::string ProgramFolder() {
#ifdef _WIN32
  return gbk::ModuleFolder(nullptr);
#else
  return ".";
#endif
}

#ifdef _WIN32
const char kSep = '\\';
#else
const char kSep = '/';
#endif

// Every account's open database, one call at a time.
struct tagRegistry {
  // Held by each method that uses the registry; being recursive, re-entry from the same thread
  // does not deadlock.
  std::recursive_mutex lock;
  std::string baseFolder;
  // Keyed by account id. An entry may hold a store that failed to open, kept so GetLastWriteError
  // and GetStoreState can report why; clearing the map destroys every store.
  std::map<int64_t, std::unique_ptr<CHistoryDb>> stores;
  // Counts from the latest LoadChatHistoryMsg or LoadCommHistoryMsg, shared by all accounts.
  tagHistoryImportResult lastImport;
};

tagRegistry& Registry() {
  static tagRegistry* registry = new tagRegistry();  // lives to the end of the process
  return *registry;
}

// The open store of an account, opening it on first use; null when it
// cannot be opened.
CHistoryDb* StoreOf(int64_t own) {
  tagRegistry& r = Registry();
  auto it = r.stores.find(own);
  // An open store is reused; a missing entry, or one whose earlier open failed, is tried again and
  // replaced.
  if (it != r.stores.end() && it->second->IsOpen()) return it->second.get();
  // Example: base "D:\App" and own 42 give D:\App\Users\42\History.db, each folder level being
  // made in turn before the open.
  std::string base = r.baseFolder.empty() ? ProgramFolder() : r.baseFolder;
  std::string users = base + kSep + "Users";
  std::string folder = users + kSep + std::to_string(own);
  MakeFolder(base);
  MakeFolder(users);
  MakeFolder(folder);
  std::unique_ptr<CHistoryDb> db(new CHistoryDb());
  db->Open(folder + kSep + "History.db");
  // The entry is stored even when the open failed, so its state text stays readable.
  CHistoryDb* result = db->IsOpen() ? db.get() : nullptr;
  r.stores[own] = std::move(db);
  return result;
}

// Locks the registry mutex until the end of the enclosing scope.
#define HISTORY_LOCK std::lock_guard<std::recursive_mutex> guard(Registry().lock)

// A text record is filed under the given conversation, with its sender and time stored beside the
// packed blob.
bool WriteText(HistoryTable table, int64_t own, int64_t conversation, const _STRU_TEXT_CHAT& record) {
  CHistoryDb* db = StoreOf(own);
  return db && db->Append(table, conversation, record.i64UserId, record.nTime, PackTextChat(record));
}

// A group record is filed under its own nCommunityId, so no conversation argument is taken.
bool WriteComm(HistoryTable table, int64_t own, const _STRU_CMM_CHAT_CM& record) {
  CHistoryDb* db = StoreOf(own);
  return db && db->Append(table, record.nCommunityId, record.i64UserId, record.oChat.nTime,
                          PackCommChat(record));
}

// False when the store cannot open or the conversation's temp queue is empty.
bool PopInto(HistoryTable table, int64_t own, int64_t conversation, std::string* blob) {
  CHistoryDb* db = StoreOf(own);
  return db && db->PopOldest(table, conversation, blob);
}

// The next readable row of the cursor's conversation; damaged rows are
// skipped (they stay in the store).
template <typename Record, typename Unpack>
bool NextRow(CHistoryCursor& c, int last, HistoryTable table, int64_t own, int64_t conversation,
             Record* record, Unpack unpack) {
  CHistoryDb* db = StoreOf(own);
  if (!db) return false;
  // A call for another table, account or conversation than the cursor holds discards its
  // read-ahead and starts over.
  if (!c.active || c.table != table || c.own != own || c.conversation != conversation) {
    c = CHistoryCursor();
    c.active = true;
    c.table = table;
    c.own = own;
    c.conversation = conversation;
    // When last is positive, the starting seq is asked of SeqBeforeNewest instead of starting from
    // 0.
    if (last > 0) db->SeqBeforeNewest(table, conversation, last, &c.lastSeq);
  }
  for (;;) {
    if (c.next >= c.batch.size()) {
      // A read error and an empty batch both end the enumeration and reset the cursor, so the next
      // call begins a new pass.
      if (!db->ReadAfter(table, conversation, c.lastSeq, kBatchRows, &c.batch) || c.batch.empty()) {
        c = CHistoryCursor();  // the next call starts again
        return false;
      }
      c.next = 0;
    }
    tagStoredRow& row = c.batch[c.next++];
    // Advanced before unpacking, so a damaged row is never given to unpack again.
    c.lastSeq = row.seq;
    // On a damaged row the loop moves on, fetching further batches as needed.
    if (unpack(row.blob.data(), row.blob.size(), *record)) return true;
  }
}

}  // namespace

}  // namespace hestel

using namespace hestel;

// Each messenger owns its cursor, so two objects enumerate independently while sharing the stores.
CHistoryMsger::CHistoryMsger() : m_cursor(new CHistoryCursor()) {}

CHistoryMsger::~CHistoryMsger() { delete m_cursor; }

// Dropping every store makes the next call reopen under the new folder; a null folder returns to
// ProgramFolder.
void CHistoryMsger::SetBaseFolder(const char* pszFolder) {
  HISTORY_LOCK;
  Registry().stores.clear();
  Registry().baseFolder = pszFolder ? pszFolder : "";
}

void CHistoryMsger::CloseAll() {
  HISTORY_LOCK;
  Registry().stores.clear();
}

bool CHistoryMsger::WriteChatTempMsg(int64_t ownId, _STRU_TEXT_CHAT* pRecord) {
  HISTORY_LOCK;
  // The peer is the record's own i64UserId, unlike WriteChatHistoryMsg which is given it.
  return pRecord && WriteText(TABLE_CHAT_TEMP, ownId, pRecord->i64UserId, *pRecord);
}

bool CHistoryMsger::WriteCommTempMsg(int64_t ownId, _STRU_CMM_CHAT_CM* pRecord) {
  HISTORY_LOCK;
  return pRecord && WriteComm(TABLE_COMM_TEMP, ownId, *pRecord);
}

bool CHistoryMsger::PopChatTempMsg(int64_t ownId, int64_t peerId, _STRU_TEXT_CHAT* pRecord) {
  HISTORY_LOCK;
  if (!pRecord) return false;
  std::string blob;
  // A message that cannot be read is taken out all the same, so it cannot
  // block the ones behind it.
  while (PopInto(TABLE_CHAT_TEMP, ownId, peerId, &blob)) {
    if (UnpackTextChat(blob.data(), blob.size(), *pRecord)) return true;
  }
  // On failure the record is reset, so the caller never sees a half-filled one.
  ResetTextChat(*pRecord);
  return false;
}

bool CHistoryMsger::PopCommTempMsg(int64_t ownId, int64_t groupId, _STRU_CMM_CHAT_CM* pRecord) {
  HISTORY_LOCK;
  if (!pRecord) return false;
  std::string blob;
  while (PopInto(TABLE_COMM_TEMP, ownId, groupId, &blob)) {
    if (UnpackCommChat(blob.data(), blob.size(), *pRecord)) return true;
  }
  ResetCommChat(*pRecord);
  return false;
}

// Goes through the count, which takes the lock itself.
bool CHistoryMsger::FindChatTempMsg(int64_t ownId, int64_t peerId) { return CountChatTempMsg(ownId, peerId) > 0; }

bool CHistoryMsger::FindCommTempMsg(int64_t ownId, int64_t groupId) {
  return CountCommTempMsg(ownId, groupId) > 0;
}

int CHistoryMsger::CountChatTempMsg(int64_t ownId, int64_t peerId) {
  HISTORY_LOCK;
  CHistoryDb* db = StoreOf(ownId);
  return db ? db->Count(TABLE_CHAT_TEMP, peerId) : 0;
}

int CHistoryMsger::CountCommTempMsg(int64_t ownId, int64_t groupId) {
  HISTORY_LOCK;
  CHistoryDb* db = StoreOf(ownId);
  return db ? db->Count(TABLE_COMM_TEMP, groupId) : 0;
}

bool CHistoryMsger::WriteChatHistoryMsg(int64_t ownId, int64_t peerId, _STRU_TEXT_CHAT* pRecord) {
  HISTORY_LOCK;
  return pRecord && WriteText(TABLE_CHAT_HISTORY, ownId, peerId, *pRecord);
}

bool CHistoryMsger::WriteCommHistoryMsg(int64_t ownId, _STRU_CMM_CHAT_CM* pRecord) {
  HISTORY_LOCK;
  return pRecord && WriteComm(TABLE_COMM_HISTORY, ownId, *pRecord);
}

// Call repeatedly with the same account and peer to walk the history; false marks the end and
// resets pRecord.
bool CHistoryMsger::EnumChatHistoryMsg(int64_t ownId, int64_t peerId, _STRU_TEXT_CHAT* pRecord) {
  HISTORY_LOCK;
  if (!pRecord) return false;
  // m_enumLast is passed as the last argument of NextRow, which uses it only when the cursor
  // starts.
  bool ok = NextRow(*m_cursor, m_enumLast, TABLE_CHAT_HISTORY, ownId, peerId, pRecord,
                    [](const void* d, size_t n, _STRU_TEXT_CHAT& r) { return UnpackTextChat(d, n, r); });
  if (!ok) ResetTextChat(*pRecord);
  return ok;
}

bool CHistoryMsger::EnumCommHistoryMsg(int64_t ownId, int64_t groupId, _STRU_CMM_CHAT_CM* pRecord) {
  HISTORY_LOCK;
  if (!pRecord) return false;
  bool ok = NextRow(*m_cursor, m_enumLast, TABLE_COMM_HISTORY, ownId, groupId, pRecord,
                    [](const void* d, size_t n, _STRU_CMM_CHAT_CM& r) { return UnpackCommChat(d, n, r); });
  if (!ok) ResetCommChat(*pRecord);
  return ok;
}

int CHistoryMsger::CountChatHistoryMsg(int64_t ownId, int64_t peerId) {
  HISTORY_LOCK;
  CHistoryDb* db = StoreOf(ownId);
  return db ? db->Count(TABLE_CHAT_HISTORY, peerId) : 0;
}

int CHistoryMsger::CountCommHistoryMsg(int64_t ownId, int64_t groupId) {
  HISTORY_LOCK;
  CHistoryDb* db = StoreOf(ownId);
  return db ? db->Count(TABLE_COMM_HISTORY, groupId) : 0;
}

bool CHistoryMsger::DeleteChatHistoryMsg(int64_t ownId, int64_t peerId) {
  HISTORY_LOCK;
  CHistoryDb* db = StoreOf(ownId);
  return db && db->DeleteConversation(TABLE_CHAT_HISTORY, peerId);
}

// Removes the history of every group of the account.
bool CHistoryMsger::DeleteCommHistoryMsg(int64_t ownId) {
  HISTORY_LOCK;
  CHistoryDb* db = StoreOf(ownId);
  return db && db->DeleteAll(TABLE_COMM_HISTORY);
}

bool CHistoryMsger::DeleteCommHistoryMsgByCommunityID(int64_t ownId, int64_t groupId) {
  HISTORY_LOCK;
  CHistoryDb* db = StoreOf(ownId);
  return db && db->DeleteConversation(TABLE_COMM_HISTORY, groupId);
}

// Begins a new backup document in xml for the account; needs no lock since it does not touch the
// stores.
bool CHistoryMsger::CreatSaveFileXML(CXmlHelper& xml, int64_t ownId) {
  return StartBackup(xml.Markup(), ownId);
}

// Appends the peer's history to a document begun by CreatSaveFileXML.
bool CHistoryMsger::WriteSaveChatHistoryMsg(CXmlHelper& xml, int64_t ownId, int64_t peerId) {
  HISTORY_LOCK;
  CHistoryDb* db = StoreOf(ownId);
  return db && WriteBackupConversation(xml.Markup(), *db, false, peerId);
}

bool CHistoryMsger::WriteSaveCommHistoryMsg(CXmlHelper& xml, int64_t ownId, int64_t groupId) {
  HISTORY_LOCK;
  CHistoryDb* db = StoreOf(ownId);
  return db && WriteBackupConversation(xml.Markup(), *db, true, groupId);
}

// Loads a backup without decryption and reads its owner attribute; ownerId stays 0 on any failure.
bool CHistoryMsger::OpenSaveFile(const char* pszPath, CXmlHelper& xml, int64_t& ownerId) {
  ownerId = 0;
  if (!pszPath) return false;
  xml.SetEncrypt(false);
  if (!xml.Load(pszPath)) return false;
  return ReadBackupOwner(xml.Markup(), &ownerId);
}

bool CHistoryMsger::LoadChatHistoryMsg(CXmlHelper& xml, int64_t ownId) {
  HISTORY_LOCK;
  // The previous import's counts are cleared first, so GetLastImportResult reflects only this call
  // even when the store fails to open.
  tagHistoryImportResult& result = Registry().lastImport;
  result = tagHistoryImportResult();
  CHistoryDb* db = StoreOf(ownId);
  return db && ImportBackup(xml.Markup(), *db, false, &result);
}

bool CHistoryMsger::LoadCommHistoryMsg(CXmlHelper& xml, int64_t ownId) {
  HISTORY_LOCK;
  tagHistoryImportResult& result = Registry().lastImport;
  result = tagHistoryImportResult();
  CHistoryDb* db = StoreOf(ownId);
  return db && ImportBackup(xml.Markup(), *db, true, &result);
}

tagHistoryImportResult CHistoryMsger::GetLastImportResult() {
  HISTORY_LOCK;
  return Registry().lastImport;
}

std::string CHistoryMsger::GetLastWriteError(int64_t ownId) {
  HISTORY_LOCK;
  auto it = Registry().stores.find(ownId);
  // Empty for an account never opened; for one whose open failed, its state text is returned
  // instead of a write error.
  if (it == Registry().stores.end() || !it->second) return std::string();
  if (!it->second->IsOpen()) return "the message store did not open: " + it->second->GetStateText();
  return it->second->GetLastWriteError();
}

int CHistoryMsger::GetStoreState(int64_t ownId, std::string* pMessage) {
  HISTORY_LOCK;
  // Called to open or retry the store; the entry is then read directly so a failed open still
  // yields its state text.
  StoreOf(ownId);
  CHistoryDb* db = Registry().stores[ownId].get();
  if (pMessage) *pMessage = db ? db->GetStateText() : std::string();
  if (!db || !db->IsOpen()) return STORE_FAILED;
  // An open store reports STORE_RECOVERED when its state says so, otherwise STORE_OK.
  return db->GetState() == CHistoryDb::STATE_RECOVERED ? STORE_RECOVERED : STORE_OK;
}
