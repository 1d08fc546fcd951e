/*
 * Turns the controller's system calls into protocol records and hands each to the protocol core
 * under a command number through Send, which returns the core's result, or 0 when there is no core
 * or no record. The own id comes from the current user's data model, so most requests do nothing
 * until own data exists. Friend and friend-group edits share two record builders that differ only
 * in the operation number. Image and custom-face refreshes gather flagged users from the friend
 * list and clear the flags as they go.
 */
#include "CSystemFacade.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "CoreGlobals.h"
#include "CoreTexts.h"
#include "Dunmark.h"
#include "ImIdText.h"
#include "Scrivel.h"

namespace {
const int kLogLevel = 2;
const char* const kChannel = "system";

CUserPrimaryInfo* OwnPrimary() {
  CCurrentUser* user = GetCurrentUser();
  CUserInfo* info = user ? user->GetUserInfo() : nullptr;
  return info ? info->GetUserPrimaryInfo() : nullptr;
}
}  // namespace

int CSystemFacade::Send(int command, _STRU_BASE* record) {
  if (!m_pCore || !record) return 0;
  return m_pCore->SendCommand(command, record);
}

bool CSystemFacade::OwnId(int64_t& id, bool fromText) const {
  CUserPrimaryInfo* own = OwnPrimary();
  if (!own) return false;
  // The id text is parsed when fromText is set, otherwise the stored numeric id is used; on false,
  // id keeps its old value.
  id = fromText ? ImIdFromText(own->GetUserIdText().c_str()) : own->GetUserId();
  return true;
}

int CSystemFacade::RequestFriendDetails(_STRU_FRIEND_DETAILS_RQ* record) { return Send(650, record); }

// ---- ISystemMain ----------------------------------------------------------

void CSystemFacade::Login(const char* account, const char* password, uint8_t status) {
  if (!m_pCore) return;
  // The account alone is logged, never the password.
  WriteLog(kLogLevel, kChannel, "%s", TXT_SEND_LOGIN);
  WriteLog(kLogLevel, kChannel, "%s", account ? account : "");
  _STRU_LOGIN_RQ rq;
  rq.strAccount = account;
  rq.strPassword = password;
  rq.byStatus = status;
  Send(1200, &rq);
}

void CSystemFacade::SetStatus(uint8_t status, uint8_t second) {
  _STRU_USER_STATUS_RQ rq;
  // The status record carries the id parsed from the own id text.
  if (!OwnId(rq.i64UserId, true)) return;
  rq.nSecond = second;
  rq.nStatus = status;
  Send(1202, &rq);
}

int CSystemFacade::SendServerInfo(_STRU_SERVER_INFO_RQ* record) {
  // The settings record has no base; the core reads it by its number.
  return Send(_STRU_SERVER_INFO_RQ::COMMAND, reinterpret_cast<_STRU_BASE*>(record));
}

void CSystemFacade::SendFriendGroupRq(int64_t userId, uint8_t operation, const char* text,
                                      const char* group, uint8_t kind, const char* curGroup,
                                      uint8_t curKind) {
  _STRU_FRIEND_GROUP_RQ rq;
  rq.i64UserId = userId;
  rq.byOperation = operation;
  rq.strText = text;
  rq.strGroup = group;
  rq.byGroupKind = kind;
  rq.strCurGroup = curGroup;
  rq.byCurGroupKind = curKind;
  Send(1209, &rq);
}

void CSystemFacade::SetRemarkName(int64_t userId, const char* name) {
  // A remark name is operation 15, with the name as the text and no groups.
  SendFriendGroupRq(userId, 15, name, "", 0, "", 0);
}

void CSystemFacade::MoveFriend(int64_t userId, const char* group, uint8_t kind, const char* curGroup,
                               uint8_t curKind) {
  std::string target = group ? group : "", current = curGroup ? curGroup : "";
  uint8_t operation = 9;
  // A move is operation 9, except into the black list: 10 from the strangers and 11 from anywhere
  // else. Null group names are sent as empty text.
  if (target == DUNMARK_GROUP_BLACKLIST) operation = current == DUNMARK_GROUP_STRANGERS ? 10 : 11;
  SendFriendGroupRq(userId, operation, "", target.c_str(), kind, current.c_str(), curKind);
}

void CSystemFacade::DeleteFriend(int64_t userId) { SendFriendGroupRq(userId, 5, "", "", 0, "", 0); }

void CSystemFacade::SendFriendGroupOp(uint8_t operation, const char* name, const char* oldName,
                                      uint8_t kind) {
  _STRU_FRIEND_GROUP_OP_RQ rq;
  rq.byOperation = operation;
  rq.strName = name;
  rq.strOldName = oldName;
  rq.byKind = kind;
  Send(1206, &rq);
}

// Deleting passes the name as both new and old name with kind 2; adding does the same with kind 3.
void CSystemFacade::DeleteFriendGroup(const char* name) { SendFriendGroupOp(2, name, name, 2); }

void CSystemFacade::RenameFriendGroup(const char* newName, const char* oldName) {
  // Null counts as empty, so the same name twice, or two nulls, sends nothing.
  if (std::string(newName ? newName : "") == (oldName ? oldName : "")) return;
  SendFriendGroupOp(7, newName, oldName, 2);
}

void CSystemFacade::AddFriendGroup(const char* name) { SendFriendGroupOp(1, name, name, 3); }

void CSystemFacade::SetSignature(const char* text) {
  _STRU_SIGNATURE_RQ rq;
  rq.strSignature = text;
  Send(600, &rq);
}

void CSystemFacade::RequestSignatures(int64_t userId) {
  _STRU_SIGNATURE_LIST_RQ rq;
  rq.i64UserId = userId;
  Send(602, &rq);
}

int CSystemFacade::RequestSystemMessage(_STRU_SYSTEM_MSG_RQ* record) {
  int64_t own = 0;
  // The caller's record is filled with the own id and a zero value; with no own data or an own id
  // of 0, nothing is sent and 0 is returned.
  if (!record || !OwnId(own, false) || own == 0) return 0;
  record->i64UserId = own;
  record->nValue = 0;
  return Send(658, record);
}

// ---- ISystemChat / ISystemCfg --------------------------------------------

void CSystemFacade::RequestUserInfo(int64_t userId) {
  _STRU_USER_INFO_RQ rq;
  rq.i64UserId = userId;
  Send(1210, &rq);
}

void CSystemFacade::SendCommunityList() {
  CCurrentUser* user = GetCurrentUser();
  if (!user) return;
  _STRU_COMMUNITY_CONFIG_RQ rq;
  // One item per group in the own group list, carrying its settings and introduction; with no
  // groups the empty list is still sent.
  for (int i = 0; i < user->GetCommunityCount(); ++i) {
    CCommunity* c = user->GetCommunityByIndex(i);
    auto* item = new _STRU_COMMUNITY_CONFIG_ITEM;
    item->nCommunityId = c->GetCommunityId();
    item->byType = c->GetMessageSetting();
    item->strName = c->GetName();
    item->wRecvMode = c->GetRecvMode();
    item->strText = c->GetBriefIntroduction();
    item->byValue = c->GetType();
    rq.lstCommunities.Add(item);
  }
  Send(522, &rq);
}

void CSystemFacade::RequestUserStatus(int64_t userId) {
  _STRU_USER_QUERY_RQ rq;
  rq.i64UserId = userId;
  Send(655, &rq);
}

// ---- ISystemFriend --------------------------------------------------------

void CSystemFacade::AddFriendToGroup(int64_t userId, std::string group, uint8_t value, uint8_t kind) {
  // Kind 0 adds under operation 4 and kind 1 under 21; any other kind sends nothing.
  if (kind > 1) return;
  SendFriendGroupRq(userId, kind == 0 ? 4 : 21, "", group.c_str(), value, "", 0);
}

// ---- ISystemCommunity -----------------------------------------------------

void CSystemFacade::RequestCommunityList() {
  _STRU_COMMUNITY_LIST_RQ rq;
  if (!OwnId(rq.i64UserId, false)) return;
  Send(1250, &rq);
}

void CSystemFacade::RequestCommunityData(int32_t communityId) {
  _STRU_COMMUNITY_DATA_RQ rq;
  if (!OwnId(rq.i64UserId, false)) return;
  rq.nCommunityId = communityId;
  Send(1252, &rq);
}

void CSystemFacade::RequestCommunityMembers(int32_t communityId) {
  _STRU_COMMUNITY_MEMBERS_RQ rq;
  rq.nCommunityId = communityId;
  Send(1254, &rq);
}

void CSystemFacade::RequestCommunityState(int32_t communityId) {
  _STRU_COMMUNITY_STATE_RQ rq;
  rq.nCommunityId = communityId;
  Send(1256, &rq);
}

void CSystemFacade::SetCommunityValue(int32_t communityId, int32_t value1, int32_t value2,
                                      uint8_t value3) {
  _STRU_COMMUNITY_VALUE_RQ rq;
  rq.nCommunityId = communityId;
  rq.nValue1 = value1;
  rq.nValue2 = value2;
  rq.byValue = value3;
  Send(1260, &rq);
}

void CSystemFacade::RequestUserCommunities(int64_t userId) {
  _STRU_USER_COMMUNITY_RQ rq;
  rq.i64UserId = userId;
  Send(523, &rq);
}

void CSystemFacade::NotifyCommunityMembers(int32_t communityId) {
  CCurrentUser* user = GetCurrentUser();
  int64_t own = 0;
  if (!user || !OwnId(own, false)) return;
  CCommunity* community = user->GetCommunityByID(communityId);
  // Nothing goes out for a group that is not in the own list or has at most one member, or when
  // the own member entry is missing.
  if (!community || community->GetMemberCounts() <= 1) return;
  CCommunityMemberInfo* self = community->GetMemberInfo(own);
  if (!self) return;
  _STRU_COMMUNITY_NOTIFY_RQ rq;
  rq.i64UserId = own;
  rq.nCommunityId = communityId;
  // The five card fields of the own member entry go into every notice.
  for (int i = 0; i < 5; ++i) rq.strCard[i] = self->Card(i);
  for (int i = 0; i < community->GetMemberCounts(); ++i) {
    int64_t memberId = community->GetMemberInfoByIndex(i)->GetMemberId();
    if (memberId == own) continue;
    CUser* member = user->GetUserFromAll(ImIdText(memberId).c_str());
    if (!member) continue;
    if (!member->GetFriendUser()) return;
    // Members missing from the user list or with status 0 are skipped; each remaining member gets
    // its own send carrying its id.
    if (member->GetFriendUser()->GetUserPrimaryInfo()->GetStatus() == 0) continue;
    rq.i64MemberId = memberId;
    Send(537, &rq);
    // The 10 ms pause runs on the calling thread between sends, so a group with 50 on-line members
    // holds that thread for at least half a second.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// ---- ISystemDownload ------------------------------------------------------

bool CSystemFacade::CollectFlagged(CImIdList& ids, bool customFace) {
  CCurrentUser* user = GetCurrentUser();
  CUserPrimaryInfo* own = OwnPrimary();
  if (!user || !own) return false;
  // Each flagged user's id is added and its flag cleared, so the next refresh only picks up users
  // flagged since then.
  auto take = [&](CUserPrimaryInfo* p) {
    bool flagged = customFace ? p->GetCustomFace() != 0 : p->GetShowPicture() != 0;
    if (!flagged) return;
    ids.Add(ImIdFromText(p->GetUserIdText().c_str()));
    if (customFace) p->SetCustomFace(0);
    else p->SetShowPicture(0);
  };
  for (int i = 0; i < user->GetUserCount(); ++i) {
    CUser* u = user->GetUserByIndex(i);
    if (!u || !u->GetFriendUser()) return false;
    take(u->GetFriendUser()->GetUserPrimaryInfo());
  }
  // The own entry is checked after all friends; false when nothing was collected, in which case
  // the callers send nothing.
  take(own);
  return !ids.empty();
}

void CSystemFacade::RequestChangedImages() {
  _STRU_USER_LIST_RQ rq;
  if (!OwnId(rq.i64UserId, false) || !CollectFlagged(rq.lstUsers, false)) return;
  Send(610, &rq);
}

void CSystemFacade::RequestImage(int64_t userId) {
  _STRU_USER_LIST_RQ rq;
  if (!OwnId(rq.i64UserId, false)) return;
  rq.lstUsers.Add(userId);
  Send(610, &rq);
}

void CSystemFacade::RequestChangedCustomFaces() {
  _STRU_USER_LIST_FLAG_RQ rq;
  if (!OwnId(rq.i64UserId, false) || !CollectFlagged(rq.lstUsers, true)) return;
  // Changed custom faces go out with flag 1, while the own custom face request below uses flag 0.
  rq.byFlag = 1;
  Send(615, &rq);
}

void CSystemFacade::RequestOwnCustomFace() {
  _STRU_USER_LIST_FLAG_RQ rq;
  if (!OwnId(rq.i64UserId, false)) return;
  // The own id is both the requester and the only user listed.
  rq.lstUsers.Add(rq.i64UserId);
  rq.byFlag = 0;
  Send(615, &rq);
}

void CSystemFacade::RequestCustomFace(int64_t userId) {
  _STRU_USER_LIST_FLAG_RQ rq;
  if (!OwnId(rq.i64UserId, false)) return;
  rq.lstUsers.Add(userId);
  rq.byFlag = 1;
  Send(615, &rq);
}
