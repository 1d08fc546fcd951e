#include "CLocalService.h"

#include <cstdio>

#include "ImIdText.h"
#include "RecordCodec.h"
#include "Scrivel.h"
#include "ServiceSettings.h"
#include "WireCodec.h"

namespace corvan {

CLocalService::CLocalService() = default;
CLocalService::~CLocalService() = default;

namespace {

// A file that is not a database of ours goes aside under a new name; false
// when it cannot.
bool SetAside(const std::string& path) {
  for (int i = 1; i < 100; ++i) {
    std::string aside = path + ".damaged-" + std::to_string(i);
    if (FILE* taken = fopen(aside.c_str(), "rb")) {
      fclose(taken);
      continue;
    }
    if (std::rename(path.c_str(), aside.c_str()) != 0) return false;
    std::remove((path + "-wal").c_str());
    std::remove((path + "-shm").c_str());
    return true;
  }
  return false;
}

}  // namespace

bool CLocalService::Load(const std::string& text, std::string& error) {
  return Load(text, std::string(), error) && Open();
}

bool CLocalService::Load(const std::string& text, const std::string& storePath, std::string& error) {
  tagServiceSeed seed;
  if (!ParseServiceSettings(text, seed, error)) return false;
  m_logic.reset();
  m_directoryStore.reset();
  m_store.reset();
  m_seed = std::move(seed);
  m_storePath = storePath;
  m_note.clear();
  return true;
}

bool CLocalService::Open() {
  if (m_logic) return true;
  std::unique_ptr<CServiceStore> store(new CServiceStore);
  std::unique_ptr<CDirectoryStore> directory;
  std::string why;
  if (!m_storePath.empty()) {
    bool opened = store->Open(SqlitePath(m_storePath), why);
    // Another client of this folder holds the file: this one keeps its data
    // for the run only.
    if (!opened && why.find("locked") == std::string::npos) {
      store.reset(new CServiceStore);
      if (SetAside(m_storePath)) {
        m_note = "set aside " + m_storePath + " (" + why + ")";
        opened = store->Open(SqlitePath(m_storePath), why);
      }
    }
    if (opened) {
      // The service answers on the client's thread: commits are not made to
      // wait for the disk (the journal keeps them whole should the program
      // end), so the windows never freeze on a slow disk.
      directory.reset(new CDirectoryStore(store->Database()));
      opened = store->Database().Execute("PRAGMA synchronous=NORMAL", why) && directory->Open(why);
    }
    if (!opened) {
      m_note += (m_note.empty() ? "" : "; ") + ("kept in memory for this run: " + why);
      store.reset(new CServiceStore);
      directory.reset();
    }
  }
  if (!m_note.empty()) VESK_LOG(LOG_ERROR, "corvan", "built-in service store: %s", m_note.c_str());
  if ((!directory && !store->Open(":memory:", why)) || !store->ImportSeed(m_seed, why)) {
    VESK_LOG(LOG_ERROR, "corvan", "built-in service: %s", why.c_str());
    return false;
  }
  m_store = std::move(store);
  m_directoryStore = std::move(directory);
  m_logic.reset(new CServiceLogic(*m_store, *this));
  m_logic->SetSystemMessages(m_seed.systemMessages);
  RestoreDirectory();
  return true;
}

bool CLocalService::UseAreaFiles(const std::string& provinces, const std::string& cities,
                                 const std::string& districts) {
  if (!m_directory.LoadAreaFiles(provinces, cities, districts)) return false;
  if (m_logic) RestoreDirectory();  // else when the store opens
  return true;
}

void CLocalService::RestoreDirectory() {
  CServiceDirectory::tagState kept;
  if (m_directoryStore && m_directoryStore->Load(kept)) m_directory.Restore(kept);
  m_kept = m_directory.State();
}

void CLocalService::KeepDirectory() {
  if (!m_directoryStore) return;
  CServiceDirectory::tagState now = m_directory.State();
  if (now != m_kept && m_directoryStore->Save(now)) m_kept = std::move(now);
}

int64_t CLocalService::LoggedInAccount() const { return m_logic ? m_logic->AccountOf(kLocalSession) : 0; }

bool CLocalService::IsDemoAccount(int64_t id) const {
  const tagAccountRow* a = m_store ? m_store->Account(id) : nullptr;
  return a && !a->canLogIn;
}

bool CLocalService::AnswersMessages(int64_t id) const {
  const tagAccountRow* a = m_store ? m_store->Account(id) : nullptr;
  return a && !a->canLogIn && !a->answer.empty();
}

void CLocalService::HandleRequest(int command, const void* record, NoticeList& out) {
  // The client's records are checked before they are read.
  if (command == _STRU_SERVER_INFO_RQ::COMMAND || !RecordMatches(command, static_cast<const _STRU_BASE*>(record)))
    return;
  Open();
  m_out = &out;
  if (command == 1200) {
    const auto& rq = *static_cast<const _STRU_LOGIN_RQ*>(record);
    int64_t id = ImIdFromText(rq.strAccount.c_str());
    int result = m_logic ? m_logic->CheckPassword(id, rq.strPassword) : CServiceLogic::LOGIN_UNKNOWN;
    if (result == CServiceLogic::LOGIN_OK) {
      size_t before = out.size();
      m_logic->OpenSession(kLocalSession, id, rq.byStatus);
      m_directory.OnLogin();
      AddDirectoryFriends(out, before);
    } else {
      auto* reply = new _STRU_LOGIN_RS;
      reply->nResult = result;
      out.emplace_back(reply, 0);
    }
  } else if (m_logic && !AskDirectory(command, static_cast<const _STRU_BASE*>(record), out)) {
    size_t before = out.size();
    m_logic->HandleRequest(kLocalSession, command, static_cast<const _STRU_BASE*>(record));
    if (command == _STRU_USER_COMMUNITY_RQ::COMMAND) AddDirectoryGroups(out, before);
    if (command == _STRU_COMMUNITY_LIST_RQ::COMMAND) AddJoinedGroups(out, before);
  }
  KeepDirectory();
  m_out = nullptr;
}

// A user's groups: the directory's groups join those of the store, and a
// user of the directory is known although the store has no account of his.
void CLocalService::AddDirectoryGroups(NoticeList& out, size_t from) {
  for (size_t i = from; i < out.size(); ++i) {
    auto* rs = dynamic_cast<_STRU_FIND_USER_COMMUNITY_RS*>(out[i].first);
    if (!rs) continue;
    if (m_directory.AddUserGroups(rs->i64UserId, LoggedInAccount(), *rs)) rs->byResult = 1;
  }
}

// The user's own group list: the directory's groups he joined (kept over a
// restart) with those of the store.
void CLocalService::AddJoinedGroups(NoticeList& out, size_t from) {
  for (size_t i = from; i < out.size(); ++i)
    if (auto* rs = dynamic_cast<_STRU_COMMUNITY_LIST_RS*>(out[i].first))
      m_directory.AddMemberGroups(LoggedInAccount(), *rs);
}

// The login's friend and presence lists: the directory's users the user
// made friends are his friends at every login, not only in the session he
// added them (the store has no account of theirs).
void CLocalService::AddDirectoryFriends(NoticeList& out, size_t from) {
  _STRU_FRIEND_LIST_RS* friends = nullptr;
  _STRU_STATUS_LIST_RS* presence = nullptr;
  for (size_t i = from; i < out.size(); ++i) {
    if (!friends) friends = dynamic_cast<_STRU_FRIEND_LIST_RS*>(out[i].first);
    if (!presence) presence = dynamic_cast<_STRU_STATUS_LIST_RS*>(out[i].first);
  }
  if (friends && presence) m_directory.AddOwnFriends(LoggedInAccount(), *friends, *presence);
}

// Requests about the directory's users and groups are its own.
bool CLocalService::AskDirectory(int command, const _STRU_BASE* record, NoticeList& out) {
  int64_t id = LoggedInAccount();
  const tagAccountRow* own = id ? m_store->Account(id) : nullptr;
  if (!own) return false;
  CServiceDirectory::tagOwner owner;
  owner.id = id;
  owner.nickName = own->nickName;
  owner.face = uint16_t(own->face);
  for (const tagFriendRow& f : m_store->Friends(id))
    if (const tagAccountRow* a = m_store->Account(f.id)) owner.friends.push_back({a->id, a->nickName});
  // A friend invited into a group of the directory is seen there as the
  // service shows him everywhere else.
  owner.account = [this](int64_t account, CServiceDirectory::tagUser& seen) {
    const tagAccountRow* a = m_store->Account(account);
    if (!a) return false;
    seen.id = a->id;
    seen.nickName = a->nickName;
    seen.face = uint16_t(a->face);
    seen.status = m_logic->PresenceOf(a->id);
    return true;
  };
  return m_directory.HandleRequest(command, record, owner, out);
}

// The one client reads everything it is handed.
bool CLocalService::Deliver(SessionId, _STRU_BASE* record, int delayMs) {
  if (m_out) m_out->emplace_back(record, delayMs);
  else delete record;
  return true;
}

// The one client is in this process: what is handed over has arrived (an
// unreadable notice never will).
bool CLocalService::DeliverStored(SessionId to, int64_t, const std::string& wire) {
  if (_STRU_BASE* record = DecodeRecord(wire.data(), wire.size())) Deliver(to, record, 0);
  return true;
}

}  // namespace corvan
