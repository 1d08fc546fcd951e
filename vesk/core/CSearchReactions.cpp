/*
 * Turns search results and friend and group notices into the user's reactions. Find results go to
 * the result pages of the find dialog when it exists. Friend requests, friend answers and group
 * notices become system notices on the main panel, each tagged with a number such as 1211, 505 or
 * 521. A successful group join or creation first adds the group to the model when it is missing,
 * then requests its data. When a group accepts the user, a join request is sent at once instead of
 * a notice.
 */
#include "CSearchReactions.h"

#include <cstdio>
#include <string>

#include "CFindMainDlg.h"
#include "CoreGlobals.h"
#include "Dunmark.h"
#include "GbkText.h"
#include "IMainPanel.h"
#include "ISystemFacade.h"
#include "ImIdText.h"

namespace {

void Queue(tagCoreLinks& links, uint16_t type, const tagSystemNotice& notice) {
  // Without a main panel, the notice is dropped.
  if (links.pMainPanel) links.pMainPanel->AddSystemNotice(type, notice);
}

// A notice text of at most 259 bytes, cut between characters.
std::string NoticeText(const std::string& text) { return gbk::Truncate(text, 259); }

}  // namespace

// The record is passed on even when it is null, and the result is always true.
bool CSearchReactions::OnFindUsersResult(_STRU_FIND_USER_RS* record) {
  if (m_links.pFindMainDlg) m_links.pFindMainDlg->GetUserResultPage().OnFindUserResult(record);
  return true;
}

bool CSearchReactions::OnFindGroupsResult(_STRU_FIND_COMMUNITY_RS* record) {
  if (m_links.pFindMainDlg) m_links.pFindMainDlg->GetGroupResultPage().OnFindGroupResult(record);
  return true;
}

bool CSearchReactions::OnAddFriendRequest(_STRU_BASE* record) {
  // dynamic_cast makes a record of any other type return false with no notice.
  auto* rq = dynamic_cast<_STRU_ADD_FRIEND_RQ*>(record);
  if (!rq) return false;
  tagSystemNotice n;
  n.userId = rq->i64UserId;
  n.name = rq->strNickName;
  n.extra = static_cast<int16_t>(rq->wFace);
  n.text = rq->strText;
  Queue(m_links, 1211, n);
  return true;
}

bool CSearchReactions::OnAddFriendAnswer(_STRU_BASE* record) {
  auto* answer = dynamic_cast<_STRU_ADD_FRIEND_ANSWER_RQ*>(record);
  if (!answer) return false;
  tagSystemNotice n;
  n.userId = answer->i64UserId;
  n.name = answer->strNickName;
  n.extra = static_cast<int16_t>(answer->wFace);
  // byAnswer 2 gives text "1" with the answer's text in name2. Any other nonzero value gives "0",
  // and 0 gives an empty text.
  if (answer->byAnswer == 2) {
    n.name2 = answer->strText;
    n.text = "1";
  } else {
    n.text = answer->byAnswer != 0 ? "0" : "";
  }
  Queue(m_links, 1212, n);
  return true;
}

bool CSearchReactions::OnAddedAsFriend(_STRU_BASE* record) {
  auto* added = dynamic_cast<_STRU_ADDED_FRIEND_RS*>(record);
  if (!added) return false;
  tagSystemNotice n;
  n.name = added->strNickName;
  n.userId = added->i64UserId;
  n.extra = static_cast<int16_t>(added->wFace);
  // Dispatch number 1318 is queued under 1213, the number the panel's notice uses.
  Queue(m_links, 1213, n);
  return true;
}

void CSearchReactions::EnsureGroup(int32_t groupId, const std::string& name) {
  CCurrentUser* user = GetCurrentUser();
  // Nothing is added when there is no current user or the group is already known. The name is
  // passed both to the constructor and to SetName.
  if (!user || user->GetCommunityByID(groupId)) return;
  auto* group = new CCommunity(groupId, name, 0);
  group->SetName(name);
  user->AddCommunity(group);
}

void CSearchReactions::RequestGroupData(int32_t groupId) {
  if (m_links.pSystemCommunity) m_links.pSystemCommunity->RequestCommunityData(groupId);
}

bool CSearchReactions::OnJoinResult(_STRU_BASE* record) {
  auto* rs = dynamic_cast<_STRU_COMMUNITY_JOIN_RS*>(record);
  // Only byResult 1 produces anything. With result 1, a group id of 0 still gives the failure
  // notice.
  if (!rs || rs->byResult != 1) return true;
  tagSystemNotice n;
  n.groupId = rs->nCommunityId;
  if (rs->nCommunityId == 0) {
    n.text = "加入群失败";
    Queue(m_links, 505, n);
    return true;
  }
  EnsureGroup(rs->nCommunityId, rs->strCommunityName);
  n.text = "加入群成功";
  Queue(m_links, 505, n);
  // The group data is requested after the group is in the model, so the reply finds the group
  // there.
  RequestGroupData(rs->nCommunityId);
  return true;
}

bool CSearchReactions::OnJoinRequest(_STRU_COMMUNITY_JOIN_ASK_RQ* rq) {
  if (!rq) return false;
  // The opened notice rebuilds the request from these fields.
  tagSystemNotice n;
  n.userId = rq->i64UserId;
  n.name = rq->strNickName;
  n.extra = static_cast<int16_t>(rq->wFace);
  n.groupId = rq->nCommunityId;
  n.name2 = rq->strCommunityName;
  n.param1 = rq->nNumber;
  // The 64-bit admin id is split in two, low half in param2 and high half in param3. For example,
  // 0x0000000500000007 gives param2 7 and param3 5.
  n.param2 = static_cast<int32_t>(rq->i64AdminId & 0xFFFFFFFF);
  n.param3 = static_cast<int32_t>(rq->i64AdminId >> 32);
  n.text = rq->strRequest;
  Queue(m_links, 506, n);
  return true;
}

bool CSearchReactions::OnJoinAnswer(_STRU_COMMUNITY_JOIN_ANSWER_RQ* answer) {
  if (!answer) return false;
  // A refusal shows the group name followed by the refusal text, cut to 259 bytes.
  if (answer->byRefused) {
    tagSystemNotice n;
    n.groupId = answer->nCommunityId;
    n.name = answer->strAnswer;
    n.text = NoticeText(answer->strCommunityName.str() + "拒绝了你的加入请求");
    Queue(m_links, 507, n);
    return true;
  }
  // Accepted: join at once.
  CUserPrimaryInfo* own = GetOwnPrimaryInfo();
  // Without the community facade or own data, neither a request nor a notice is made.
  if (!m_links.pSystemCommunity || !own) return true;
  _STRU_COMMUNITY_JOIN_RQ join;
  join.nCommunityId = answer->nCommunityId;
  join.strCommunityName = answer->strCommunityName;
  join.strCommunityName2 = answer->strCommunityName;
  join.strNickName = own->GetNickName();
  m_links.pSystemCommunity->JoinCommunity(&join);
  return true;
}

bool CSearchReactions::OnGroupInvitation(_STRU_COMMUNITY_ANSWER_RQ* invitation) {
  if (!invitation) return false;
  tagSystemNotice n;
  n.name = invitation->strNickName;
  CCurrentUser* user = GetCurrentUser();
  // The user is looked up by the text form of his id. A known friend's nickname from the model
  // replaces the nickname in the invitation.
  if (CUser* known = user ? user->GetAUser(ImIdText(invitation->i64UserId).c_str()) : nullptr) {
    CFriendUser* entry = known->GetFriendUser();
    CUserPrimaryInfo* info = entry ? entry->GetUserPrimaryInfo() : nullptr;
    if (!info) return true;  // known without data: no notice
    n.name = info->GetNickName();
  }
  // The opened notice rebuilds the invitation from these fields.
  n.userId = invitation->i64UserId;
  n.groupId = invitation->nCommunityId;
  n.name2 = invitation->strCommunityName;
  n.param1 = invitation->nNumber;
  // param1 and param2 both carry nNumber. param3 keeps only the low 32 bits of i64Value, and extra
  // keeps the low 16 bits of wValue.
  n.param2 = invitation->nNumber;
  n.param3 = static_cast<int32_t>(invitation->i64Value);
  n.extra = static_cast<int16_t>(invitation->wValue);
  n.text = invitation->strText;
  Queue(m_links, 508, n);
  return true;
}

bool CSearchReactions::OnInvitationAnswer(_STRU_COMMUNITY_INVITE_ANSWER_RQ* answer) {
  if (!answer) return false;
  tagSystemNotice n;
  n.userId = answer->i64UserId;
  n.name = answer->strNickName;
  n.groupId = answer->nCommunityId;
  n.name2 = answer->strCommunityName;
  const std::string who = answer->strNickName.str(), group = answer->strCommunityName.str();
  // byRefused 0 means accepted. The user is added as a member only when the group is known locally
  // and he is not already in it.
  if (answer->byRefused == 0) {
    n.text = NoticeText(who + "同意加入" + group + "群");
    CCurrentUser* user = GetCurrentUser();
    if (CCommunity* c = user ? user->GetCommunityByID(answer->nCommunityId) : nullptr) {
      if (!c->IsInCommunity(answer->i64UserId)) {
        auto* member = new CCommunityMemberInfo(answer->nCommunityId, answer->i64UserId);
        member->SetNickName(who);
        member->SetCommunityName(group);
        c->AddMember(member);
      }
    }
  } else {
    n.text = NoticeText(who + "拒绝加入" + group + "群");
  }
  Queue(m_links, 509, n);
  return true;
}

bool CSearchReactions::OnGroupCreated(_STRU_CREATE_COMMUNITY_RS* rs) {
  if (!rs) return false;
  tagSystemNotice n;
  n.groupId = rs->nCommunityId;
  n.name2 = rs->strCommunityName;
  // A result other than 1 gives the failure notice. Result 1 with group id 0 gives no notice at
  // all.
  if (rs->byResult != 1) {
    n.text = "创建群失败";
    Queue(m_links, 521, n);
    return true;
  }
  if (rs->nCommunityId == 0) return true;
  EnsureGroup(rs->nCommunityId, rs->strCommunityName);
  n.text = "创建群成功";
  Queue(m_links, 521, n);
  RequestGroupData(rs->nCommunityId);
  return true;
}
