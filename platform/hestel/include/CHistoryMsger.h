// Hestel's message store: the history of every conversation and the
// temporary messages that wait for a window, kept per own account in one
// SQLite database "<base folder>\Users\<own id>\History.db" (WAL journal, so
// a killed process loses nothing that was written).
//
// The operations without a cursor are static and may be called on an object
// as well; they share one connection per account in the process. Records come
// back whole (every field, the font and the pictures); a record that is filled
// is first emptied, its font and pictures freed (see ChatRecordText.h), so one
// record can be filled again and again. A one-to-one record's conversation is
// the peer given, or for temporary messages the record's user id (the sender).
// A group record's conversation is its community id.
//
// A database that is damaged or not this store's is never overwritten: it is
// set aside as "History.db.damaged-<n>" (another program's database as
// "History.db.foreign-<n>"), what can still be read of a damaged store is
// copied into a new one, and the state says so (GetStoreState).
#pragma once

#include <cstdint>
#include <string>

#include "HestelApi.h"
#include "ImChatRecords.h"

class CXmlHelper;

namespace hestel {
class CHistoryCursor;
}

struct tagHistoryImportResult {
  int nAdded = 0;       // messages added to the store
  int nDuplicates = 0;  // messages the store already held
  int nDamaged = 0;     // entries of the file that could not be read
};

class HESTEL_API CHistoryMsger {
 public:
  CHistoryMsger();
  ~CHistoryMsger();
  CHistoryMsger(const CHistoryMsger&) = delete;
  CHistoryMsger& operator=(const CHistoryMsger&) = delete;

  // The folder under which "Users\<id>" lies: the program folder unless set
  // (tests point it elsewhere). Closes the open databases.
  static void SetBaseFolder(const char* pszFolder);
  // Closes every open database (they open again on the next call).
  static void CloseAll();

  // ---- temporary messages: first in, first out per conversation ----
  static bool WriteChatTempMsg(int64_t ownId, _STRU_TEXT_CHAT* pRecord);
  static bool WriteCommTempMsg(int64_t ownId, _STRU_CMM_CHAT_CM* pRecord);
  // Takes the oldest waiting message of the conversation out of the store
  // into the record; false when none waits.
  static bool PopChatTempMsg(int64_t ownId, int64_t peerId, _STRU_TEXT_CHAT* pRecord);
  static bool PopCommTempMsg(int64_t ownId, int64_t groupId, _STRU_CMM_CHAT_CM* pRecord);
  // True when a message of the conversation waits.
  static bool FindChatTempMsg(int64_t ownId, int64_t peerId);
  static bool FindCommTempMsg(int64_t ownId, int64_t groupId);
  static int CountChatTempMsg(int64_t ownId, int64_t peerId);
  static int CountCommTempMsg(int64_t ownId, int64_t groupId);

  // ---- history ----
  static bool WriteChatHistoryMsg(int64_t ownId, int64_t peerId, _STRU_TEXT_CHAT* pRecord);
  static bool WriteCommHistoryMsg(int64_t ownId, _STRU_CMM_CHAT_CM* pRecord);
  // The next message of the conversation on each call of this object, oldest
  // first; false when none is left (the next call starts again).
  bool EnumChatHistoryMsg(int64_t ownId, int64_t peerId, _STRU_TEXT_CHAT* pRecord);
  bool EnumCommHistoryMsg(int64_t ownId, int64_t groupId, _STRU_CMM_CHAT_CM* pRecord);
  // Enumerations started after this call give only the newest nLast messages
  // of a conversation (still oldest first); 0 gives all.
  void SetEnumLast(int nLast) { m_enumLast = nLast < 0 ? 0 : nLast; }
  static int CountChatHistoryMsg(int64_t ownId, int64_t peerId);
  static int CountCommHistoryMsg(int64_t ownId, int64_t groupId);
  static bool DeleteChatHistoryMsg(int64_t ownId, int64_t peerId);
  // Every group's history.
  static bool DeleteCommHistoryMsg(int64_t ownId);
  static bool DeleteCommHistoryMsgByCommunityID(int64_t ownId, int64_t groupId);

  // ---- backup files (".imbf": an XML document naming its owner) ----
  // Starts a backup document of the account in xml (saved by the caller with
  // CXmlHelper::Save, which writes a temporary file and renames it).
  static bool CreatSaveFileXML(CXmlHelper& xml, int64_t ownId);
  // Appends a conversation's whole history; false when the store cannot be
  // read or xml holds no backup document.
  static bool WriteSaveChatHistoryMsg(CXmlHelper& xml, int64_t ownId, int64_t peerId);
  static bool WriteSaveCommHistoryMsg(CXmlHelper& xml, int64_t ownId, int64_t groupId);
  // Loads a backup file into xml and gives its owner; false when the file
  // cannot be read or is no backup.
  static bool OpenSaveFile(const char* pszPath, CXmlHelper& xml, int64_t& ownerId);
  // Adds the backup's one-to-one (group) messages to the account's history in
  // one transaction; messages the history already holds are not added again.
  // False when nothing could be stored (see GetLastImportResult).
  static bool LoadChatHistoryMsg(CXmlHelper& xml, int64_t ownId);
  static bool LoadCommHistoryMsg(CXmlHelper& xml, int64_t ownId);
  static tagHistoryImportResult GetLastImportResult();

  // ---- state of an account's store ----
  enum { STORE_OK = 0, STORE_RECOVERED = 1, STORE_FAILED = 2 };
  // STORE_RECOVERED: a damaged or foreign database was set aside (message
  // names the file). STORE_FAILED: no store could be opened. Opens the store.
  static int GetStoreState(int64_t ownId, std::string* pMessage = nullptr);
  // Why the account's last message write failed: SQLite's code and text
  // ("SQLite 13: database or disk is full"), or why the store did not open;
  // empty when the last write stored its message.
  static std::string GetLastWriteError(int64_t ownId);

 private:
  hestel::CHistoryCursor* m_cursor;
  int m_enumLast = 0;
};
