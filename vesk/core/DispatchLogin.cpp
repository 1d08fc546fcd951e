// Handlers of the login, the friend list and the friends' data.
#include <cstdlib>
#include <exception>
#include <string>

#include "CMsgDispatcher.h"
#include "CSystemFacade.h"
#include "CoreGlobals.h"
#include "CoreTexts.h"
#include "DayNumber.h"
#include "ImLoginResults.h"
#include "Dunmark.h"
#include "ImIdText.h"
#include "Scrivel.h"

namespace {
const char* const kChannel = "system";
// The text is passed as an argument to a format, so a '%' inside it is written literally.
void Log(const char* format, const char* text) { WriteLog(LOG_INFO, kChannel, format, text); }

// Province, city and area arrive as decimal texts n and are kept as n - 1.
std::string AreaText(const std::string& text) {
  // atol reads the leading digits and gives 0 when there are none, and every value of 1 or less
  // becomes "0". Examples: "12" gives "11", "1" gives "0", "x" gives "0".
  long n = atol(text.c_str());
  return n - 1 > 0 ? std::to_string(n - 1) : std::string("0");
}

// Copies the fields that the own details and a friend's details share. Nickname and face live in
// the primary info, so the callers set those themselves.
void CopyDetails(tagUserDetails& d, const _STRU_USER_DETAIL_RS& rs) {
  d.bySex = rs.bySex;
  // An impossible date, such as month 0 or day 32, is stored as day number 0.
  d.nBirthday = DayNumberFromDate(rs.wYear, rs.byMonth, rs.byDay);
  d.byBlood = rs.byBlood;
  d.nInterests = rs.nInterests;
  d.nOnlineMinutes = rs.nOnlineMinutes;
  d.strProvince = AreaText(rs.strProvince);
  d.strCity = AreaText(rs.strCity);
  d.strArea = AreaText(rs.strArea);
  d.strRealName = rs.strRealName;
  d.strSchool = rs.strSchool;
  d.strJob = rs.strJob;
  d.strEmail = rs.strEmail;
  d.strPhone = rs.strPhone;
  d.strHomePage = rs.strHomePage;
  d.strIntroduction = rs.strIntroduction;
  d.strSignature = rs.strSignature;
}
}  // namespace

// A null record means unpacking failed: the sink gets code 2 and the handler answers -1. A server
// refusal gives code 2 with a reason and answers 0. On success the own data are stored and then
// code 1 is sent.
int CMsgDispatcher::OnLoginReply(_STRU_LOGIN_RS* rs) {
  Log("%s", TXT_LOGIN_REPLY);
  if (!rs) {
    if (m_pUserSink) m_pUserSink->OnLoginResult(2, TXT_UNPACK_FAILED);
    return -1;
  }
  if (rs->nResult != 0) {
    // Results 1 and 2 both mean a wrong password. Any result not listed falls to the general error
    // text.
    const char* reason = rs->nResult == -1                                 ? TXT_LOGIN_FAILED
                         : (rs->nResult == 1 || rs->nResult == 2)            ? TXT_WRONG_PASSWORD
                         : rs->nResult == _STRU_LOGIN_RS::RESULT_UNREACHABLE ? TXT_SERVER_UNREACHABLE
                         : rs->nResult == LOGIN_RESULT_NO_SERVICE_KEY ? TXT_NO_SERVICE_KEY
                         : rs->nResult == LOGIN_RESULT_WRONG_SERVICE_KEY ? TXT_WRONG_SERVICE_KEY
                                                                             : TXT_OTHER_ERROR;
    Log("%s", reason);
    if (m_pUserSink) m_pUserSink->OnLoginResult(2, reason);
    return 0;
  }
  Log("%s", TXT_VERIFIED);
  WriteLog(LOG_INFO, kChannel, TXT_LOGIN_LINE, ImIdText(rs->i64UserId).c_str(), long(rs->nLoginTime),
           int(rs->wMaxFriends));
  CCurrentUser* user = GetCurrentUser();
  CUserPrimaryInfo* own = OwnPrimary();
  // These checks come after the success is logged. A missing data model therefore leaves the sink
  // without any result and answers -1.
  if (!user || !own || !user->GetIMUserLevel()) return -1;
  own->SetUserId(rs->i64UserId);  // the id and its text, in the one format
  user->SetMaxFriends(rs->wMaxFriends);
  user->GetIMUserLevel()->SetUserLevel(rs->i64UserLevel);
  user->SetLoginTime(rs->nLoginTime);
  user->SetCurUserLevel(rs->wCurLevel);
  user->SetLoginKey(rs->nLoginKey);
  // Code 1 reports only the verified login; OnLoggedIn later sends code 3 once the login notice
  // arrives.
  if (m_pUserSink) m_pUserSink->OnLoginResult(1, "");
  return 0;
}

int CMsgDispatcher::OnFriendGroups(_STRU_GROUP_LIST_RS* rs) {
  Log("%s", TXT_GROUP_LIST);
  CCurrentUser* user = GetCurrentUser();
  if (!user) return -1;
  for (const _STRU_GROUP_ITEM* item : rs->lstGroups) {
    WriteLog(LOG_INFO, kChannel, TXT_GROUP_LIST_ITEM, item->strName.c_str(), int(item->byType));
    // The alias text is stored under the friends' group name, so both spellings refer to one
    // group.
    std::string name = item->strName == TXT_GROUP_FRIEND_ALIAS ? DUNMARK_GROUP_FRIENDS : item->strName.str();
    // A name that is already known is skipped, and the sink hears nothing of it.
    if (user->GetGroupByName(name.c_str())) continue;
    user->AddGroup(new CGroup(name, item->byType));
    if (m_pUserSink) m_pUserSink->OnFriendGroupList(name.c_str());
  }
  return 0;
}

int CMsgDispatcher::OnFriendList(_STRU_FRIEND_LIST_RS* rs) {
  Log("%s", TXT_FRIEND_LIST);
  _STRU_FRIEND_DETAILS_RQ details;
  CCurrentUser* user = GetCurrentUser();
  CUserPrimaryInfo* own = OwnPrimary();
  // Without a data model the list is dropped but answered 0, where other handlers answer -1.
  if (!user || !own) return 0;
  bool sawSelf = false;
  std::string ownLast;
  for (const _STRU_FRIEND_ITEM* item : rs->lstFriends) {
    std::string idText = ImIdText(item->i64UserId);
    if (idText == own->GetUserIdText()) {
      // The own entry names the face in use too: the panel and the face and
      // profile dialogs show it from the first login on.
      own->SetNickName(item->strNickName);
      own->SetFace(item->wFace);
      own->SetCustomFace(item->byCustomFace);
      // The own last text is kept aside and stored after the loop, so the last own entry in the
      // list decides it.
      ownLast = item->strLast;
      sawSelf = true;
      continue;
    }
    // A friend who is already known is neither replaced nor asked for again.
    if (user->GetFriendFromAll(idText.c_str())) continue;
    auto* entry = new CFriendUser(item->i64UserId, item->strNickName, item->wFace);
    CUserPrimaryInfo* p = entry->GetUserPrimaryInfo();
    p->SetLocalName(item->strRemark);
    // Status 0 stays until a presence list reaches this friend through StorePresence.
    p->SetStatus(0);
    p->SetCustomFace(item->byCustomFace);
    p->SetShowPicture(item->byShowPicture);
    p->SetValue(item->nValue2);
    p->SetExtraText(item->strLast);
    entry->SetFriendValue(item->nValue1);
    entry->SetCamera(0);
    WriteLog(LOG_DETAIL, kChannel, TXT_FRIEND_LIST_NAME, item->strNickName.c_str());
    WriteLog(LOG_DETAIL, kChannel, TXT_FRIEND_LIST_ID, idText.c_str());
    WriteLog(LOG_DETAIL, kChannel, TXT_FRIEND_LIST_GROUP, item->strGroup.c_str());
    WriteLog(LOG_DETAIL, kChannel, TXT_FRIEND_LIST_REMARK, item->strRemark.c_str());
    std::string group = item->strGroup;
    // An empty or unknown group name puts the friend into the friends' group. The groups from
    // OnFriendGroups must therefore already be known, or every friend lands there.
    if (group.empty() || !user->GetGroupByName(group.c_str())) group = DUNMARK_GROUP_FRIENDS;
    if (user->AddUser(entry, group.c_str()) && m_pUserSink) m_pUserSink->OnFriendList(idText.c_str());
    // The id is collected even when AddUser fails. All collected ids go out in one details request
    // after the loop, and none is sent when the list held no new friend.
    details.lstUsers.Add(item->i64UserId);
  }
  if (sawSelf) own->SetExtraText(ownLast);
  if (!details.lstUsers.empty() && m_pFacade) m_pFacade->RequestFriendDetails(&details);
  return 0;
}

int CMsgDispatcher::OnLoggedIn(_STRU_LOGIN_OK_RS* rs) {
  Log("%s", TXT_LOGIN_NOTICE);
  CCurrentUser* user = GetCurrentUser();
  CUserPrimaryInfo* own = OwnPrimary();
  if (!user || !own) return 0;
  // A nonzero error ends the login at this point, before the mutex is created or any presence is
  // sent.
  if (rs->nError != 0) {
    Log("%s", TXT_USER_INFO_FAILED);
    if (m_pUserSink) m_pUserSink->OnLoginResult(2, TXT_USER_INFO_FAILED);
    return -1;
  }
  // The mutex name is "IM$" followed by the own id text, which makes it one mutex per account.
  if (m_pHost) m_pHost->CreateAccountMutex(("IM$" + own->GetUserIdText()).c_str());
  Log("%s", TXT_LOGGED_IN);
  // Presence 1 is used for an invisible login and 2 otherwise. It is sent to the server before the
  // own status is stored.
  uint8_t presence = user->GetInvisibleLogin() ? 1 : 2;
  if (m_pFacade) m_pFacade->SetStatus(presence, 0);
  own->SetStatus(presence);
  // The follow-up requests run in a fixed order after code 3. An exception stops the ones still to
  // come, but 0 is answered all the same.
  try {
    if (m_pUserSink) m_pUserSink->OnLoginResult(3, "");
    if (m_pFacade) m_pFacade->RequestSignatures(own->GetUserId());
    if (m_pHost) {
      m_pHost->RequestDomainXml();
      m_pHost->RequestVersionXml();
    }
    if (m_pFacade) {
      m_pFacade->RequestChangedCustomFaces();
      m_pFacade->RequestOwnCustomFace();
      m_pFacade->RequestChangedImages();
    }
    if (m_pHost) m_pHost->RequestAdvertXml();
  } catch (const std::exception& e) {
    // A failing follow-up must not undo the login.
    WriteLog(LOG_ERROR, kChannel, "login: the follow-up requests stopped: %s", e.what());
  } catch (...) {
    WriteLog(LOG_ERROR, kChannel, "login: the follow-up requests stopped: not a standard exception");
  }
  return 0;
}

// The friends' list calls this with reportOld true, so every stored user is reported. A group's
// list calls it with false, so only a changed presence of a user in the friend tree is reported.
// skipId leaves one user out.
void CMsgDispatcher::StorePresence(_STRU_STATUS_LIST_RS* rs, bool reportOld, int64_t skipId) {
  CCurrentUser* user = GetCurrentUser();
  if (!user) return;
  for (const _STRU_STATUS_ITEM* item : rs->lstStatus) {
    if (item->i64UserId == skipId) continue;
    CUser* u = user->GetUserFromAll(ImIdText(item->i64UserId).c_str());
    // Blacklisted users, and users without a friend entry, keep their data untouched.
    if (!u || u->IsInBlackList()) continue;
    CFriendUser* entry = u->GetFriendUser();
    if (!entry) continue;
    CUserPrimaryInfo* p = entry->GetUserPrimaryInfo();
    // The old status is read before the new one is stored, because the sink receives the old one.
    uint8_t old = p->GetStatus();
    p->SetStatus(item->byStatus);
    p->SetStatusValue(item->nValue);
    p->SetCameraOption(item->byCamera);
    entry->SetCamera(item->byCamera != 0);
    bool changed = old != item->byStatus;
    // A presence newer than his last message decides how he is shown: he
    // no longer counts as one who has just written.
    if (changed) user->GetTmpState()->InsertTmpStateUser(item->i64UserId, item->byStatus, false);
    // The data model holds the one presence every window shows: a change
    // that a group's list brings about a user of the friend tree reaches
    // the tree and the windows as the friends' own list does.
    bool shownInTree = u->GetGroupPtr() != nullptr;
    // Example: with reportOld false, a change from 0 to 2 is reported for a friend in the tree but
    // not for a user known only from a group.
    if ((reportOld || (changed && shownInTree)) && m_pUserSink) m_pUserSink->OnFriendStatus(old, item->i64UserId);
  }
}

int CMsgDispatcher::OnFriendsPresence(_STRU_STATUS_LIST_RS* rs) {
  Log("%s", TXT_STATUS_LIST);
  // Every presence in the friends' own list is reported to the sink, whether it changed or not.
  StorePresence(rs, true, INT64_MIN);
  return 0;
}

int CMsgDispatcher::OnUserDetails(_STRU_USER_DETAIL_RS* rs) {
  Log("%s", TXT_DETAILS);
  // Only result 1 counts as success here, whereas the other handlers treat 2 as the failure.
  if (rs->nResult != 1) return -1;
  CCurrentUser* user = GetCurrentUser();
  CUserInfo* ownInfo = OwnInfo();
  if (!user || !ownInfo) return -1;
  // The own details go into the own user info. A reply about a user who is not a friend stores
  // nothing, yet it still reaches the sink.
  if (rs->i64UserId == ownInfo->GetUserPrimaryInfo()->GetUserId()) {
    CopyDetails(ownInfo->GetDetails(), *rs);
    // The user's own details carry his nickname and face as they are now.
    CUserPrimaryInfo* p = ownInfo->GetUserPrimaryInfo();
    p->SetNickName(rs->strNickName);
    p->SetFace(rs->wFace);
    p->SetCustomFace(rs->byCustomFace);
  } else {
    CFriendUser* entry = user->GetFriendFromAll(ImIdText(rs->i64UserId).c_str());
    if (entry) {
      // Marks that details have been received for this friend, before they are copied.
      entry->SetDetails(true);
      CopyDetails(entry->GetDetails(), *rs);
      CUserPrimaryInfo* p = entry->GetUserPrimaryInfo();
      p->SetNickName(rs->strNickName);
      p->SetFace(rs->wFace);
      p->SetCustomFace(rs->byCustomFace);
      p->SetValue(rs->nValue);
      p->SetShowPicture(rs->byShowPicture);
    }
  }
  // The sink hears of every successful reply, own or not, even when no friend entry matched.
  if (m_pUserSink) m_pUserSink->OnFriendInfoChanged(rs->i64UserId);
  return 0;
}

int CMsgDispatcher::OnFriendChanged(_STRU_FRIEND_CHANGE_RS* rs) {
  // Result 2 is a refusal: the sink is told, and the data model stays as it was.
  if (rs->byResult == 2) {
    if (m_pUserSink) m_pUserSink->OnFriendChanged(rs);
    return 0;
  }
  CCurrentUser* user = GetCurrentUser();
  if (!user) return -1;
  std::string idText = ImIdText(rs->i64UserId);
  std::string text = rs->strText;
  CUser* u = user->GetUserFromAll(idText.c_str());
  CFriendUser* entry = u ? u->GetFriendUser() : nullptr;
  // A user in no group has no group info, and oldGroup is then empty.
  CGroupInfo* groupInfo = u && u->GetGroupPtr() ? u->GetGroupPtr()->GetGroupInfo() : nullptr;
  std::string oldGroup = groupInfo ? groupInfo->get_mstrName() : std::string();
  // Moves the friend into the group the reply names, or into the black list when it names none. It
  // then clears his status and emotion.
  auto intoBlackList = [&]() {
    user->ChgFriendtoGroup(oldGroup.c_str(), entry, text.empty() ? DUNMARK_GROUP_BLACKLIST : text.c_str());
    entry->GetUserPrimaryInfo()->SetStatus(0);
    entry->GetUserPrimaryInfo()->SetEmotion("");
  };
  switch (rs->byOperation) {
    case 3:
    case 4:
    case 21:
      // Operations 3, 4 and 21 add or move a user. An unknown user is created with his id text as
      // nickname and face 0. A user in no group, or a stranger, is moved over from the temporary
      // list. A grouped friend changes group.
      if (!u) {
        user->AddUser(new CFriendUser(rs->i64UserId, idText, 0),
                      text.empty() ? DUNMARK_GROUP_FRIENDS : text.c_str());
      } else if (!groupInfo || u->IsInStranger()) {
        user->ChgTempToGroup(idText.c_str(), text.c_str());
      } else {
        user->ChgFriendtoGroup(oldGroup.c_str(), entry, text.c_str());
      }
      break;
    case 5:
      // Only a friend who is held in a group is deleted.
      if (entry && groupInfo) user->DelUser(oldGroup.c_str(), idText.c_str(), true);
      break;
    case 9:
      if (entry && groupInfo) user->ChgFriendtoGroup(oldGroup.c_str(), entry, text.c_str());
      break;
    case 10:
      if (!u) {
        // For an unknown user, operation 10 is sent back to the server with all other fields
        // empty.
        if (m_pFacade) m_pFacade->SendFriendGroupRq(rs->i64UserId, 10, "", "", 0, "", 0);
      } else if (groupInfo) {
        intoBlackList();
      }
      break;
    case 11:
      if (entry && groupInfo) intoBlackList();
      break;
    case 15:
      // The remark becomes his local name and also his remark in every group whose members include
      // him.
      if (entry) {
        entry->GetUserPrimaryInfo()->SetLocalName(text);
        for (int i = 0; i < user->GetCommunityCount(); ++i) {
          CCommunityMemberInfo* m = user->GetCommunityByIndex(i)->GetMemberInfo(rs->i64UserId);
          if (m) m->SetRemark(text);
        }
      }
      break;
    default:
      break;
  }
  // Every accepted operation, including one not handled above, reaches the sink after the data
  // model has changed.
  if (m_pUserSink) m_pUserSink->OnFriendChanged(rs);
  return 0;
}

int CMsgDispatcher::OnFriendGroupChanged(_STRU_FRIEND_GROUP_CHANGE_RS* rs) {
  CCurrentUser* user = GetCurrentUser();
  // Operation 1 adds a group of the other kind unless the name already exists. A refusal or any
  // other operation only reaches the sink.
  if (rs->byResult != 2 && rs->byOperation == 1 && user &&
      !user->GetGroupByName(rs->strName.c_str()))
    user->AddGroup(new CGroup(rs->strName, GROUP_KIND_OTHER));
  if (m_pUserSink) m_pUserSink->OnFriendGroupChanged(rs);
  return 0;
}

int CMsgDispatcher::OnStatusCode(_STRU_STATUS_CODE_RS* rs) {
  if (!m_pUserSink) return 0;
  // Codes 1400 to 1403 go to the sink unchanged, and 1404 means a forced log-off. Every other code
  // is ignored, and without a sink nothing happens at all.
  if (rs->nCode >= 1400 && rs->nCode <= 1403) m_pUserSink->OnStatusCode(uint32_t(rs->nCode));
  else if (rs->nCode == 1404) m_pUserSink->OnForcedLogOff();
  return 0;
}

int CMsgDispatcher::OnFriendValues(_STRU_FRIEND_VALUE_RS* rs) {
  CCurrentUser* user = GetCurrentUser();
  if (!user) return -1;
  for (const _STRU_FRIEND_VALUE_ITEM* item : rs->lstValues) {
    CUser* u = user->GetUserFromAll(ImIdText(item->i64UserId).c_str());
    // Values for unknown ids are skipped.
    if (!u) continue;
    if (!u->GetFriendUser()) break;
    u->GetFriendUser()->SetFriendValue(item->nValue);
  }
  return 0;
}
