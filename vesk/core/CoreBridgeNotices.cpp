// The controller's sinks whose reactions come with later subsystems (chat,
// search and requests, groups, pictures, settings): each notice is recorded
// and logged; the few services the login needs are real.
#include <windows.h>

#include "CCoreBridge.h"
#include "CDownLoadManager.h"
#include "CFindMainDlg.h"
#include "CTabPurview.h"
#include "MainWndEnv.h"

// A null record short-circuits the && to false without logging. Otherwise the result is Note's
// result.
bool CCoreBridge::OnTextChat(_STRU_TEXT_CHAT* r) { return r && Note("OnTextChat " + Num(r->i64UserId)); }
bool CCoreBridge::OnChatCommand(_STRU_CHAT_COMMAND_ID*) { return Note("OnChatCommand"); }
bool CCoreBridge::OnOwnFaceChanged(_STRU_FACE_CHANGE_RS*) { return Note("OnOwnFaceChanged"); }
// The find dialog is refreshed only when it is linked. The notice is logged either way, so the
// return value does not tell whether results were shown.
bool CCoreBridge::OnFindUsersResult(_STRU_FIND_USER_RS* r) {
  if (m_pFindMainDlg) {
    m_pFindMainDlg->m_oFindShow.OnFindUserResult(r);
    m_pFindMainDlg->RefreshResults();
  }
  return Note("OnFindUsersResult");
}
bool CCoreBridge::OnAddFriendRequest(_STRU_BASE*) { return Note("OnAddFriendRequest"); }
bool CCoreBridge::OnAddFriendAnswer(_STRU_BASE*) { return Note("OnAddFriendAnswer"); }
// This follows the same path as user results, but through the dialog's group-result view.
bool CCoreBridge::OnFindGroupsResult(_STRU_FIND_COMMUNITY_RS* r) {
  if (m_pFindMainDlg) {
    m_pFindMainDlg->m_oFindBevyShow.OnFindGroupResult(r);
    m_pFindMainDlg->RefreshResults();
  }
  return Note("OnFindGroupsResult");
}
bool CCoreBridge::OnAddedAsFriend(_STRU_BASE*) { return Note("OnAddedAsFriend"); }
// This is the one sink here that neither logs nor reports the notice as handled.
bool CCoreBridge::OnPersonalNotice(_STRU_BASE*) { return false; }
bool CCoreBridge::OnFileRequest(_STRU_FILE_FT_RQ*) { return Note("OnFileRequest"); }
bool CCoreBridge::OnOwnSignatureChanged(_STRU_SIGNATURE_RS*) { return Note("OnOwnSignatureChanged"); }
bool CCoreBridge::OnOwnSignature(_STRU_SIGNATURE_RS*) { return Note("OnOwnSignature"); }
bool CCoreBridge::OnFriendSignature(_STRU_SIGNATURE_RS*) { return Note("OnFriendSignature"); }

// A null name is replaced by an empty string, because adding a null char pointer to a std::string
// is undefined.
bool CCoreBridge::OnGroupList(int32_t id, const char* name) { return Note("OnGroupList " + Num(id) + " " + (name ? name : "")); }
bool CCoreBridge::OnGroupReply1261(_STRU_COMMUNITY_VALUE_RS*) { return Note("OnGroupReply1261"); }
bool CCoreBridge::OnGroupChat(_STRU_CMM_CHAT_CM*) { return Note("OnGroupChat"); }
bool CCoreBridge::OnGroupReply503(_STRU_BASE*) { return Note("OnGroupReply503"); }
bool CCoreBridge::OnJoinResult(_STRU_BASE*) { return Note("OnJoinResult"); }
bool CCoreBridge::OnJoinRequest(_STRU_COMMUNITY_JOIN_ASK_RQ*) { return Note("OnJoinRequest"); }
bool CCoreBridge::OnJoinAnswer(_STRU_COMMUNITY_JOIN_ANSWER_RQ*) { return Note("OnJoinAnswer"); }
bool CCoreBridge::OnGroupInvitation(_STRU_COMMUNITY_ANSWER_RQ*) { return Note("OnGroupInvitation"); }
bool CCoreBridge::OnInvitationAnswer(_STRU_COMMUNITY_INVITE_ANSWER_RQ*) { return Note("OnInvitationAnswer"); }
bool CCoreBridge::OnMemberJoined(_STRU_BASE*) { return Note("OnMemberJoined"); }
bool CCoreBridge::OnMemberRemoved(_STRU_BASE*) { return Note("OnMemberRemoved"); }
bool CCoreBridge::OnCardChanged(_STRU_BASE*) { return Note("OnCardChanged"); }
bool CCoreBridge::OnManagerChanged(_STRU_BASE*) { return Note("OnManagerChanged"); }
bool CCoreBridge::OnMemberDeleted(_STRU_BASE*) { return Note("OnMemberDeleted"); }
bool CCoreBridge::OnGroupQuit(_STRU_BASE*) { return Note("OnGroupQuit"); }
bool CCoreBridge::OnGroupCreated(_STRU_CREATE_COMMUNITY_RS*) { return Note("OnGroupCreated"); }
bool CCoreBridge::OnGroupData(int32_t id, const char* name) { return Note("OnGroupData " + Num(id) + " " + (name ? name : "")); }
bool CCoreBridge::OnGroupMember(int32_t id, int64_t member) { return Note("OnGroupMember " + Num(id) + " " + Num(member)); }
bool CCoreBridge::OnUserGroups(_STRU_FIND_USER_COMMUNITY_RS*) { return Note("OnUserGroups"); }
bool CCoreBridge::OnBaseInfoChanged(_STRU_BASE*) { return Note("OnBaseInfoChanged"); }
bool CCoreBridge::OnValidInfoChanged(_STRU_BASE*) { return Note("OnValidInfoChanged"); }
bool CCoreBridge::OnSubAdminChanged(_STRU_BASE*) { return Note("OnSubAdminChanged"); }
bool CCoreBridge::OnAttentionChanged(_STRU_BASE*) { return Note("OnAttentionChanged"); }
bool CCoreBridge::OnShowImages(_STRU_IMAGE_LIST_RS*) { return Note("OnShowImages"); }
bool CCoreBridge::OnCustomFaces(_STRU_IMAGE_LIST_RS*) { return Note("OnCustomFaces"); }

// The 64-bit id is split into its low and high 32-bit halves, which OnFriendInfoShown joins back
// into the same id. For example, 0x0000000100000002 gives a=2 and b=1. The info request goes out
// before the dialog opens, so the dialog can show fresher data once the reply arrives.
void CCoreBridge::ShowFriendInfo(int64_t userId) {
  OnFriendInfoShown(static_cast<int32_t>(userId), static_cast<int32_t>(userId >> 32));
  ShowFriendInfoDlg(userId);
}
void CCoreBridge::ShowGroupInfo(int32_t groupId) { ShowGroupInfoDlg(groupId); }
void CCoreBridge::OpenChat(int64_t userId) { Note("OpenChat " + Num(userId)); }
// Only the group id is logged; the two other values are ignored.
void CCoreBridge::SendGroupRequest(int32_t groupId, int32_t, int32_t) { Note("SendGroupRequest " + Num(groupId)); }
void CCoreBridge::AddAsFriend(int64_t userId) { Note("AddAsFriend " + Num(userId)); }
void CCoreBridge::ShowGroupCard(int32_t groupId) { ShowCommunityCard(groupId); }
void CCoreBridge::ShowVideoSetting() { ShowVideoSettingDlg(); }
void CCoreBridge::ShowAudioSetting() { ShowAudioSettingDlg(); }
// This only logs; no list item text changes.
bool CCoreBridge::SetGroupItemText(int32_t groupId, const char* text) {
  return Note("SetGroupItemText " + Num(groupId) + " " + (text ? text : ""));
}
void CCoreBridge::ShowUserOnMap(int64_t userId) { Note("ShowUserOnMap " + Num(userId)); }

// Nothing happens without the purview table, with zero domains, or without the download manager.
// Each domain's low and high bounds are decimal text parsed with strtoll; text that does not parse
// gives 0. The first domain whose inclusive range holds the id wins. For example, with low "1000",
// high "1999" and id 1500, one download is queued into the program's Images\Advert folder and the
// loop stops.
void CCoreBridge::DownloadAppraisal(int64_t userId) {
  if (!m_pTabPurview || m_pTabPurview->GetDomainCount() < 1 || !m_pDownloadManager) return;
  for (int i = 0; i < m_pTabPurview->GetDomainCount(); ++i) {
    const tagDomainInfo* domain = m_pTabPurview->GetDomainInfo(i);
    long long low = std::strtoll(domain->low.c_str(), nullptr, 10);
    long long high = std::strtoll(domain->high.c_str(), nullptr, 10);
    if (userId < low || userId > high) continue;
    std::string url = "http://" + CTabPurview::CompoundDomain(userId, domain->url);
    std::string folder = mainwnd::ProgramFolder() + "\\Images\\Advert\\";
    m_pDownloadManager->AddDownLoadMession(url.c_str(), folder.c_str(), userId, 8);
    return;
  }
}

// b is cast through uint32_t before the shift so that a negative half cannot sign-extend. For
// example, a=-1 and b=0 rebuild 0x00000000FFFFFFFF (4294967295), not -1.
void CCoreBridge::OnFriendInfoShown(int32_t a, int32_t b) {
  if (m_pSystemCfg)
    m_pSystemCfg->RequestUserInfo(static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(b)) << 32) |
                                                       static_cast<uint32_t>(a)));
}
void CCoreBridge::OnConfigSaved(int32_t a) { Note("OnConfigSaved " + Num(a)); }
void CCoreBridge::OnFaceSettingChanged() { Note("OnFaceSettingChanged"); }
void CCoreBridge::OnStyleChanged(uint32_t kind) { Note("OnStyleChanged " + Num(kind)); }
// A null text, or a facade that is not linked yet, drops the edit silently.
void CCoreBridge::OnSignatureEdited(const char* text) {
  if (m_pSystemMain && text) m_pSystemMain->SetSignature(text);
}
// This sends nothing. It returns 0 when a card is given and 4 when the card is null.
int8_t CCoreBridge::JoinGroup(_STRU_FIND_COMMUNITY_INFO* card) {
  Note("JoinGroup");
  return card ? 0 : 4;
}
// Only the group id is logged; the second value is ignored.
bool CCoreBridge::OnGroupInfoChanged(int32_t groupId, int32_t) { return Note("OnGroupInfoChanged " + Num(groupId)); }
