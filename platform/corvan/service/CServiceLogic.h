// The service's logic, shared by the built-in service of the protocol core
// and the service program: sessions of logged-in accounts, and the answer to
// every request, as notices to one or several sessions. Every request acts
// as the session's own account only: ids in a record that name the sender
// are set from the session, and group operations check the sender's role.
//
// Requests are dispatched through a table (command -> handler) that each
// concern fills from its own file: ServiceLogin.cpp (sessions, login,
// presence), ServiceContacts.cpp (details, signatures, friend groups and
// friends, friend requests, the user directory), ServiceChat.cpp (messages,
// commands, the demo accounts' answers), ServiceFiles.cpp (file offers and
// answers relayed between clients); groups are CCommunityService's, calls
// CCallService's and the pictures of chat messages CPictureService's. Kept
// notices travel to their clients through CKeptDelivery. Single-threaded: the caller serialises the calls. Portable.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "CCallService.h"
#include "CCommunityService.h"
#include "CKeptDelivery.h"
#include "CPictureService.h"
#include "CServiceStore.h"
#include "IServiceOutbox.h"
#include "ServiceSession.h"

namespace corvan {

class CServiceLogic {
 public:
  // LOGIN_TOO_MANY_FAILURES: the address guessed too much; it may try later.
  enum ELoginResult { LOGIN_OK = 0, LOGIN_UNKNOWN = 1, LOGIN_WRONG_PASSWORD = 2, LOGIN_TOO_MANY_FAILURES = 3 };

  CServiceLogic(CServiceStore& store, IServiceOutbox& outbox, const tagQueueLimits& limits = tagQueueLimits());

  // The check of the built-in service, which is handed the password.
  ELoginResult CheckPassword(int64_t account, const std::string& password);
  // After the login was proven: the login notices, the stored notices and
  // the presence to others. An older session of the account ends (notice
  // 1400 with code 1404); reusing a session id replaces it quietly.
  void OpenSession(SessionId session, int64_t account, uint8_t loginStatus);
  // The session's connection is gone: its presence goes off-line.
  void CloseSession(SessionId session);
  // False when the command is not a request the service takes (or the
  // session is not logged in): nothing happened. A request with a number
  // that is a message (1207, 1262) hears a receipt (IServiceOutbox::Receipt):
  // taken once what it kept is committed, else at once with the refusal;
  // any other request with a number hears one only when it was refused
  // (in part: a group's member had no room for it).
  bool HandleRequest(SessionId session, int command, const _STRU_BASE* record, uint64_t request = 0);
  // Every stored notice up to number has reached the session's client; the
  // next ones waiting follow.
  void AckStored(SessionId session, int64_t upToNumber);
  // Hands over what the queue committed since the last call to receivers
  // who were behind, and tells senders their messages were taken. Each call
  // of this class does it for a queue without a writer thread; the service
  // program calls it when its writer has committed.
  void DeliverCommitted();
  CMessageQueue& Queue() { return m_delivery.Queue(); }

  // The system messages of the settings: the latest number reaches every
  // login (657), and each message is answered by number (658 -> 659).
  void SetSystemMessages(const std::vector<tagSystemMessage>& messages);

  int64_t AccountOf(SessionId session) const;
  bool IsOnline(int64_t account) const { return m_byAccount.count(account) != 0; }
  // The presence others see of the account (see ShownPresence).
  uint8_t PresenceOf(int64_t account) const { return ShownPresence(account); }
  CServiceStore& Store() { return m_store; }

 private:
  friend class CCallService;
  friend class CCommunityService;
  friend class CPictureService;
  typedef tagServiceSession tagSession;
  typedef std::function<void(tagSession&, const _STRU_BASE&)> Handler;
  typedef void (CServiceLogic::*Method)(tagSession&, const _STRU_BASE&);

  // The handler table, filled per concern.
  void AddHandler(int command, Handler handler) { m_handlers[command] = std::move(handler); }
  void AddHandler(int command, Method method) {
    m_handlers[command] = [this, method](tagSession& s, const _STRU_BASE& record) { (this->*method)(s, record); };
  }
  void RegisterLoginHandlers();
  void RegisterContactHandlers();
  void RegisterChatHandlers();
  void RegisterFileHandlers();
  void RegisterProfileHandlers();

  // ServiceLogin.cpp
  void SendLoginNotices(tagSession& s, uint8_t loginStatus);
  void OnSetStatus(tagSession& s, const _STRU_BASE& record);
  void OnSystemMessage(tagSession& s, const _STRU_BASE& record);
  // Presence others see: an invisible user looks off-line; an account
  // without a session shows off-line, a demo account its stored state.
  uint8_t ShownPresence(int64_t account) const;
  // The presence viewer may see of account: off-line to whom he black-listed.
  uint8_t PresenceFor(int64_t viewer, int64_t account);
  void AnnouncePresence(tagSession& s);

  // ServiceContacts.cpp
  _STRU_USER_DETAIL_RS* Details(int64_t id);
  void OnFriendDetails(tagSession& s, const _STRU_BASE& record);
  void OnUserInfo(tagSession& s, const _STRU_BASE& record);
  void OnUserStatus(tagSession& s, const _STRU_BASE& record);
  void OnSignatures(tagSession& s, const _STRU_BASE& record);
  void OnSetSignature(tagSession& s, const _STRU_BASE& record);
  void OnAnnounceSignature(tagSession& s, const _STRU_BASE& record);
  void OnFriendGroup(tagSession& s, const _STRU_BASE& record);
  void OnFriendChange(tagSession& s, const _STRU_BASE& record);
  void OnAddFriend(tagSession& s, const _STRU_BASE& record);
  void OnAddFriendAnswer(tagSession& s, const _STRU_BASE& record);
  void OnFindUsers(tagSession& s, const _STRU_BASE& record);
  bool IsBlackListed(int64_t owner, int64_t other);

  // ServiceProfile.cpp
  void OnSetProfile(tagSession& s, const _STRU_BASE& record);
  // The stored profile over the details of its account (none: unchanged).
  void AddProfile(_STRU_USER_DETAIL_RS& rs);

  // ServiceChat.cpp
  void OnTextChat(tagSession& s, const _STRU_BASE& record);
  void OnChatCommand(tagSession& s, const _STRU_BASE& record);
  void AnswerAsDemo(tagSession& s, const tagAccountRow& demo, const _STRU_TEXT_CHAT& chat);

  // ServiceFiles.cpp
  void OnFileSignal(tagSession& s, const _STRU_BASE& record);

  // Delivery: with store set, kept until the account's client acknowledges
  // it (handed over at once when he is on line and not behind); else to
  // the account's session when it has one. A delayed notice (a demo's
  // answer) goes straight to a session, and is kept only for who is off
  // line. False when the notice went nowhere.
  bool SendToAccount(int64_t account, int command, _STRU_BASE* record, bool store, int delayMs = 0);
  // Keeps a notice in its wire form for account; sender 0 is the service.
  // paid: the sender's budget was taken for it already.
  bool Keep(int64_t account, int command, std::string wire, int64_t sender, bool paid = false);
  // Keeps a post in the group's history for its other members, as Keep
  // (with a delay for those on line: CKeptDelivery::KeepPost).
  bool KeepPost(int32_t community, int command, std::string wire, int64_t sender, bool paid = false,
                int delayMs = 0);
  // The result of keeping: true when queued, else the request refuses why.
  bool Kept(CMessageQueue::EResult result);
  // Whether a notice kept for account takes a friend's share (a friend's
  // or a fellow member's) or a stranger's.
  bool IsFriendly(int64_t account, int64_t sender, int command);
  // The end of each call from outside: what was kept goes to the store.
  void Finish() { m_delivery.Finish(); }
  // The request being handled refuses what it was asked (the first reason counts).
  void Refuse(uint32_t code, uint32_t retryMs = 0);
  // The store did not keep what the request asked (what: for the log): the
  // request hears so, and the log says why with SQLite's code and text.
  void NotStored(const std::string& what);
  // Logs the store's last failure when one came since the count given
  // (CSqlDatabase::Failures) that the call did not log itself (NotStored):
  // where an answer cannot tell a failure from a refusal, the log does.
  // during: the call from outside, with the request's command when not 0.
  void LogStoreFailure(int64_t account, const char* during, int command, uint64_t since);
  uint64_t StoreFailures() { return m_store.Database().Failures(); }
  // To a session; a notice for another account that his link has no room
  // for is dropped, and the request hears so.
  void Send(const tagSession& s, _STRU_BASE* record, int delayMs = 0);
  tagSession* SessionOfAccount(int64_t account);

  CServiceStore& m_store;
  IServiceOutbox& m_outbox;
  CKeptDelivery m_delivery;
  // The request being handled: its session, number and account, how many
  // notices it kept and why it refused.
  struct tagRequest {
    SessionId session = 0;
    uint64_t number = 0;
    int64_t account = 0;
    size_t kept = 0;
    uint32_t refusal = 0;
    uint32_t retryMs = 0;
    uint64_t storeFailures = 0;  // the store's failures noted before it, or when it last logged one
  } m_request;
  std::map<int, Handler> m_handlers;
  std::map<int32_t, tagSystemMessage> m_systemMessages;  // by number
  std::unordered_map<SessionId, tagSession> m_sessions;
  std::unordered_map<int64_t, SessionId> m_byAccount;
  CCallService m_calls;
  CCommunityService m_community;
  CPictureService m_pictures;
};

// Who may change what in a group, by roles (0 for a non-member): base
// information and join policy the owner and managers; managers and the
// owner himself only the owner, never about himself.
enum ECommunityChange {
  CHANGE_BASE_INFO,
  CHANGE_JOIN_POLICY,
  CHANGE_MAKE_MANAGER,
  CHANGE_UNMAKE_MANAGER,
  CHANGE_OWNER,
};
bool MayChangeCommunity(ECommunityChange change, int actorRole, int targetRole, bool targetIsActor);

// A presence notice for one user: 1304 to a friend, 1257 (with the group)
// to a group member.
_STRU_STATUS_LIST_RS* PresenceNotice(int64_t id, uint8_t status, int32_t community = 0);

// The fixed friend groups, compared byte for byte (GBK).
extern const char kFriendsGroupName[];    // "我的好友"
extern const char kStrangersGroupName[];  // "陌生人"
extern const char kBlackListGroupName[];  // "黑名单"

}  // namespace corvan
