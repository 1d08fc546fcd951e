/*
 * Serves the chat windows' requests to open dialogs and the settings dialogs' change reports. Most
 * calls forward to the window links, the main panel or the system facades held in the shared
 * links, and do nothing where that link is null. Requests to the server are built from the current
 * user's data model: group requests and joins from its group list, and the saved own profile from
 * its user info. A 64-bit id arrives here either whole or as two 32-bit halves, which JoinHalves
 * puts back together.
 */
#include "CShowOtherDlgReactions.h"

#include <windows.h>

#include <cstdlib>
#include <string>

#include "CChatReactions.h"
#include "CDownLoadManager.h"
#include "CTabPurview.h"
#include "CoreGlobals.h"
#include "Dunmark.h"
#include "IChatManager.h"
#include "ICoreWindows.h"
#include "IMainPanel.h"
#include "ISystemFacade.h"
#include "ImFindRecords.h"
#include "ImIdText.h"
#include "MainWndEnv.h"
#include "OrnalSkin.h"

namespace {

#define TXT_NOBODY_MAY_ADD "该用户不允许任何人添加!    "
#define TXT_ADD_USER_CAPTION "用户添加"

// The low half is taken as unsigned so its sign cannot spill into the high half: low -1 with high
// 0 gives 4294967295, and low 5 with high 1 gives 4294967301.
int64_t JoinHalves(int32_t low, int32_t high) {
  return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32) |
                              static_cast<uint32_t>(low));
}

}  // namespace

void CShowOtherDlgReactions::ShowFriendInfo(int64_t userId) {
  // The id is split into its low and high halves for the sink call, which joins them again, so the
  // info request and the dialog use the same 64-bit id.
  OnFriendInfoShown(static_cast<int32_t>(userId), static_cast<int32_t>(userId >> 32));
  if (m_links.pWindows) m_links.pWindows->ShowFriendInfoDlg(userId);
}

void CShowOtherDlgReactions::ShowGroupInfo(int32_t groupId) {
  if (m_links.pWindows) m_links.pWindows->ShowGroupInfoDlg(groupId);
}

void CShowOtherDlgReactions::OpenChat(int64_t userId) { m_chat.OpenChatWithUser(userId); }

void CShowOtherDlgReactions::SendGroupRequest(int32_t groupId, int32_t a, int32_t b) {
  CCurrentUser* user = GetCurrentUser();
  CCommunity* group = user ? user->GetCommunityByID(groupId) : nullptr;
  // Only groups already in the own group list can be asked about; the class and name sent come
  // from the data model, not from the caller.
  if (!group || !m_links.pSystemCommunity) return;
  _STRU_COMMUNITY_REQUEST_RQ rq;
  rq.nValue1 = groupId;
  rq.nValue2 = a;
  rq.nValue3 = b;
  rq.wValue = group->GetClass();
  rq.strCommunityName = group->GetName();
  m_links.pSystemCommunity->SendCommunityRequest(&rq);
}

void CShowOtherDlgReactions::AddAsFriend(int64_t userId) {
  CCurrentUser* user = GetCurrentUser();
  if (!user || !m_links.pWindows) return;
  _STRU_FIND_USER_INFO info;
  info.i64UserId = userId;
  CUser* entry = user->GetUserFromAll(ImIdText(userId).c_str());
  // A user unknown to the data model gets a card holding the id, its text as nickname and fixed
  // face and status values, and goes straight to the group-friend dialog.
  if (!entry) {
    info.strNickName = ImIdText(userId);
    info.wFace = 10000;
    info.byStatus = 2;
    m_links.pWindows->ShowGroupFriendDlg(&info, 1);
    return;
  }
  CFriendUser* f = entry->GetFriendUser();
  CUserPrimaryInfo* p = f ? f->GetUserPrimaryInfo() : nullptr;
  // A known user without primary info gets no dialog at all.
  if (!p) return;
  info.strNickName = p->GetNickName();
  info.wFace = static_cast<uint16_t>(p->GetFace());
  info.byStatus = p->GetStatus();
  info.byAddPolicy = p->GetAddPolicy();
  // Bit 1 is tested before bit 2: policy 3 opens the add dialog, policy 2 only shows the message
  // box, and policy 0 falls through to the group-friend dialog.
  if (p->GetAddPolicy() & 1) {
    m_links.pWindows->ShowAddFriendDlg(&info);
  } else if (p->GetAddPolicy() & 2) {
    dsSkinMessageBox(MainPanelWindow(m_links), TXT_NOBODY_MAY_ADD, TXT_ADD_USER_CAPTION, MB_OK);
  } else {
    m_links.pWindows->ShowGroupFriendDlg(&info, 1);
  }
}

void CShowOtherDlgReactions::ShowGroupCard(int32_t groupId) {
  if (m_links.pWindows) m_links.pWindows->ShowCommunityCard(groupId);
}

void CShowOtherDlgReactions::ShowVideoSetting() {
  if (m_links.pWindows) m_links.pWindows->ShowVideoSettingDlg();
}

void CShowOtherDlgReactions::ShowAudioSetting() {
  if (m_links.pWindows) m_links.pWindows->ShowAudioSettingDlg();
}

bool CShowOtherDlgReactions::SetGroupItemText(int32_t groupId, const char* text) {
  return m_links.pMainPanel && m_links.pMainPanel->SetGroupItemText(groupId, text ? text : "");
}

void CShowOtherDlgReactions::DownloadAppraisal(int64_t userId) {
  CTabPurview* tabs = m_links.pTabPurview;
  if (!tabs || tabs->GetDomainCount() < 1 || !m_links.pDownloadManager) return;
  for (int i = 0; i < tabs->GetDomainCount(); ++i) {
    const tagDomainInfo* domain = tabs->GetDomainInfo(i);
    // Each domain's bounds are decimal text, and text that does not parse gives 0. The range is
    // inclusive and the first domain that contains the id wins: bounds "1000" and "1999" take ids
    // 1500 and 1999 but not 2000. With no matching domain, nothing is downloaded.
    long long low = std::strtoll(domain->low.c_str(), nullptr, 10);
    long long high = std::strtoll(domain->high.c_str(), nullptr, 10);
    if (userId < low || userId > high) continue;
    std::string url = "http://" + CTabPurview::CompoundDomain(userId, domain->url);
    // The page is queued under the user's id with kind 8, into the Images\Advert folder below the
    // program folder.
    std::string folder = mainwnd::ProgramFolder() + "\\Images\\Advert\\";
    m_links.pDownloadManager->AddDownLoadMession(url.c_str(), folder.c_str(), userId, 8);
    return;
  }
}

// The map window is not made yet: toggling finds none and nothing shows.
void CShowOtherDlgReactions::ShowUserOnMap(int64_t userId) {
  if (!m_links.pWindows) return;
  m_links.pWindows->ToggleMapWnd();
  m_links.pWindows->MapShowUser(userId);
}

void CShowOtherDlgReactions::OnFriendInfoShown(int32_t a, int32_t b) {
  if (m_links.pSystemCfg) m_links.pSystemCfg->RequestUserInfo(JoinHalves(a, b));
}

void CShowOtherDlgReactions::OnConfigSaved(int32_t kind) {
  CCurrentUser* user = GetCurrentUser();
  CUserInfo* own = user ? user->GetUserInfo() : nullptr;
  // Without own data nothing is sent and the panel is not refreshed either.
  if (!own) return;
  // The own data the dialogs stored in the data model goes to the server.
  if (m_links.pSystemCfg) {
    CUserPrimaryInfo* p = own->GetUserPrimaryInfo();
    const tagUserDetails& d = own->GetDetails();
    _STRU_USER_CONFIG_RQ rq;
    rq.nKind = kind;
    rq.i64UserId = p->GetUserId();
    rq.strNickName = p->GetNickName();
    rq.wFace = static_cast<uint16_t>(p->GetFace());
    rq.byCustomFace = p->GetCustomFace();
    rq.strCustomFace = p->GetCustomFaceFile();
    rq.bySex = d.bySex;
    rq.nBirthday = d.nBirthday;
    rq.nInterests = d.nInterests;
    rq.strProvince = d.strProvince;
    rq.strCity = d.strCity;
    rq.strArea = d.strArea;
    m_links.pSystemCfg->SendConfig(&rq);
  }
  // The panel shows the new nickname and face at once.
  if (m_links.pMainPanel) m_links.pMainPanel->UpdateOwnInfo();
}

void CShowOtherDlgReactions::OnFaceSettingChanged() {
  if (m_links.pWindows) m_links.pWindows->UpdateOwnFace();
}

void CShowOtherDlgReactions::OnStyleChanged(uint32_t kind) {
  CCurrentUser* user = GetCurrentUser();
  IMainPanel* panel = m_links.pMainPanel;
  if (!user || !panel) return;
  // The single changed style is applied to the friend tree first, then the panel re-reads its
  // whole style config.
  ApplyFriendTreeStyle(*panel, *user->GetConfig()->get_moStyleCfg(), kind);
  panel->ApplyStyleConfig();
}

void ApplyFriendTreeStyle(IMainPanel& panel, CStyleConfig& style, uint32_t kind) {
  switch (kind) {
    case 3:
      panel.ShowOnlineFriendsOnly(style.get_mbOnlyOnlineUser());
      break;
    case 4:
      panel.SetFriendIconType(style.get_mbLargeImage() ? 1 : 0);
      break;
    case 5:
      panel.SetFriendGroupVisible(DUNMARK_GROUP_STRANGERS, !style.Get_StrangGroupHide());
      break;
    case 6:
      panel.SetFriendGroupVisible(DUNMARK_GROUP_BLACKLIST, !style.Get_BlackGroupHide());
      break;
    default:
      break;
  }
}

void CShowOtherDlgReactions::OnSignatureEdited(const char* text) {
  if (m_links.pSystemMain && text) m_links.pSystemMain->SetSignature(text);
}

int8_t CShowOtherDlgReactions::JoinGroup(_STRU_FIND_COMMUNITY_INFO* card) {
  // Return codes: 4 for no card, 3 when the group is already in the own list, 0 when a join was
  // sent (also when no group system is linked), 1 when the join dialog is shown, and otherwise the
  // card's join policy as it stands.
  if (!card) return 4;
  CCurrentUser* user = GetCurrentUser();
  if (user && user->GetCommunityByID(card->nCommunityId)) return 3;
  switch (card->byJoinPolicy) {
    // Policy 0 joins at once, with the card's name in both name fields and the own nickname added
    // when a current user exists.
    case 0: {
      if (!m_links.pSystemCommunity) return 0;
      _STRU_COMMUNITY_JOIN_RQ rq;
      rq.nCommunityId = card->nCommunityId;
      rq.strCommunityName = card->strName.str();
      rq.strCommunityName2 = card->strName.str();
      rq.wValue2 = card->wValue;
      if (user) rq.strNickName = user->GetUserInfo()->GetUserPrimaryInfo()->GetNickName();
      m_links.pSystemCommunity->JoinCommunity(&rq);
      return 0;
    }
    case 1:
      if (m_links.pWindows) m_links.pWindows->ShowAddBevyDlg(card);
      return 1;
    default:
      return static_cast<int8_t>(card->byJoinPolicy);
  }
}

bool CShowOtherDlgReactions::OnGroupInfoChanged(int32_t groupId, int32_t high) {
  // The chat windows hear of the change even when the group is not in the own list.
  if (m_links.pChatManager) m_links.pChatManager->UpdateCommentInfo(groupId);
  CCurrentUser* user = GetCurrentUser();
  CCommunity* group = user ? user->GetCommunityByID(groupId) : nullptr;
  if (!group || !m_links.pMainPanel) return false;
  // The panel item is addressed by the group id and the high half joined into one 64-bit key; the
  // result is false when the group or the panel is missing.
  return m_links.pMainPanel->SetGroupItemText(JoinHalves(groupId, high), group->GetName().c_str());
}
