/*
 * Implements the group dialogs and the tip. Each setter copies the fields it needs from its
 * incoming record, shows face 0 and fills the labels. Each OK handler builds the matching record
 * for the community system from those fields, and where needed from the own profile, then calls
 * Close. When the community system, or the own data where they are used, is missing, OK returns
 * and the dialog stays open. Accepting an invitation sends an answer and then a join record. The
 * tip shows its tick box only for a created group or a user who is not yet a friend, and its OK
 * acts only when the box was ticked.
 */
#include "GroupRequestDlgs.h"

#include <algorithm>
#include <cstdio>

#include "Dunmark.h"
#include "IShowOtherDlg.h"
#include "ImIdText.h"
#include "ISystemFacade.h"
#include "OrnalSkin.h"

using namespace social;

namespace {

// A formatted text cut at 259 characters.
template <class... Args>
std::string Text(const char* format, Args... args) {
  // The arguments reach snprintf unchecked, so callers cast each one to the type its conversion
  // names, such as long for %ld and long long for %lld.
  char text[260];
  snprintf(text, sizeof text, format, args...);
  return text;
}

}  // namespace

// ---- asking to join a group -------------------------------------------------

BOOL CAddBevyDlg::OnInitDialog() {
  CRequestDlg::OnInitDialog();
  dsSkinWindowEx(m_hWnd, SKIN_KIND_DIALOG, "nomaxdialog", 0);
  return TRUE;
}

void CAddBevyDlg::SetGroup(const _STRU_FIND_COMMUNITY_INFO& group) {
  m_group = group;
  // Face 0 is used, since the group record carries no face.
  MakeFace(0);
  SetItemText(this, IDC_ADDBEVY_GROUP, Text("您将申请加入 %s(%ld)", group.strName.c_str(), static_cast<long>(group.nCommunityId)));
  SetItemText(this, IDC_ADDBEVY_CREATOR,
              Text("创建者 %s(%lld)", group.strCreatorNick.c_str(), static_cast<long long>(group.i64CreatorId)));
}

void CAddBevyDlg::OnOK() {
  CUserPrimaryInfo* own = OwnInfo();
  ISystemCommunity* community = m_links.pSystemCommunity;
  // Without own data or a community system, nothing is sent and the dialog stays open.
  if (!own || !community) return;
  _STRU_COMMUNITY_JOIN_ASK_RQ rq;
  rq.nCommunityId = m_group.nCommunityId;
  rq.strCommunityName = m_group.strName;
  rq.i64AdminId = m_group.i64AdminId;
  rq.i64UserId = own->GetUserId();
  rq.strNickName = own->GetNickName();
  rq.wFace = static_cast<uint16_t>(own->GetFace());
  // The request text goes as typed, without the byte limit that the friend request applies.
  rq.strRequest = GetItemText(this, IDC_REQ_TEXT);
  community->AskJoinCommunity(&rq);
  Close();
}

// ---- answering a join request -----------------------------------------------

BEGIN_MESSAGE_MAP(CAddBevyRSDlg, CRequestDlg)
  ON_BN_CLICKED(IDC_BEVYRS_AGREE, OnAgree)
  ON_BN_CLICKED(IDC_BEVYRS_REFUSE, OnRefuse)
END_MESSAGE_MAP()

BOOL CAddBevyRSDlg::OnInitDialog() {
  CRequestDlg::OnInitDialog();
  dsSkinWindowEx(m_hWnd, SKIN_KIND_DIALOG, "nomaxdialog", 0);
  // Agreeing is checked by default, so an untouched dialog accepts.
  OnAgree();
  return TRUE;
}

// The two choices are kept exclusive by hand here and in OnRefuse.
void CAddBevyRSDlg::OnAgree() {
  CheckItem(this, IDC_BEVYRS_AGREE, true);
  CheckItem(this, IDC_BEVYRS_REFUSE, false);
}

void CAddBevyRSDlg::OnRefuse() {
  CheckItem(this, IDC_BEVYRS_AGREE, false);
  CheckItem(this, IDC_BEVYRS_REFUSE, true);
}

void CAddBevyRSDlg::SetRequest(const _STRU_COMMUNITY_JOIN_ASK_RQ& request) {
  // OnOK echoes the number, group id and name, asker and admin back in the answer; the nickname
  // and text fill the labels.
  m_nNumber = request.nNumber;
  m_nGroupId = request.nCommunityId;
  m_strGroupName = request.strCommunityName;
  m_i64AdminId = request.i64AdminId;
  m_i64UserId = request.i64UserId;
  m_strNickName = request.strNickName;
  m_wFace = request.wFace;
  m_strText = request.strRequest;
  SetItemText(this, IDC_REQ_TEXT, m_strText);
  SetItemText(this, IDC_BEVYRS_WHO, Text("%s(%lld)", m_strNickName.c_str(), static_cast<long long>(m_i64UserId)));
  SetItemText(this, IDC_BEVYRS_GROUP, Text("请求加入%s群，附加信息：", m_strGroupName.c_str()));
  MakeFace(0);
}

void CAddBevyRSDlg::OnOK() {
  ISystemCommunity* community = m_links.pSystemCommunity;
  // No own data is needed, because the answer is built only from the stored request.
  if (!community) return;
  _STRU_COMMUNITY_JOIN_ANSWER_RQ rq;
  rq.nNumber = m_nNumber;
  rq.nCommunityId = m_nGroupId;
  rq.strCommunityName = m_strGroupName;
  rq.i64UserId = m_i64UserId;
  rq.i64AdminId = m_i64AdminId;
  // Anything but a checked agree choice counts as a refusal, with byRefused set to 1.
  rq.byRefused = IsItemChecked(this, IDC_BEVYRS_AGREE) ? 0 : 1;
  rq.strAnswer = GetItemText(this, IDC_BEVYRS_ANSWER);
  community->AnswerJoinRequest(&rq);
  Close();
}

// ---- answering an invitation ------------------------------------------------

BEGIN_MESSAGE_MAP(CFrdInviteDlg, CRequestDlg)
  ON_BN_CLICKED(IDC_INVITE_AGREE, OnAgree)
  ON_BN_CLICKED(IDC_INVITE_REFUSE, OnRefuse)
END_MESSAGE_MAP()

BOOL CFrdInviteDlg::OnInitDialog() {
  CRequestDlg::OnInitDialog();
  dsSkinWindowEx(m_hWnd, SKIN_KIND_DIALOG, "nomaxdialog", 0);
  // Accepting is checked by default.
  OnAgree();
  return TRUE;
}

void CFrdInviteDlg::OnAgree() {
  CheckItem(this, IDC_INVITE_AGREE, true);
  CheckItem(this, IDC_INVITE_REFUSE, false);
}

void CFrdInviteDlg::OnRefuse() {
  CheckItem(this, IDC_INVITE_AGREE, false);
  CheckItem(this, IDC_INVITE_REFUSE, true);
}

void CFrdInviteDlg::SetInvite(const _STRU_COMMUNITY_ANSWER_RQ& invitation) {
  m_nNumber = invitation.nNumber;
  m_nGroupId = invitation.nCommunityId;
  m_strGroupName = invitation.strCommunityName;
  // The invitation's i64UserId is taken as the inviter.
  m_i64InviterId = invitation.i64UserId;
  MakeFace(0);
  CCurrentUser* user = User();
  // The inviter is looked up by the text form of the id, and any failed step leaves info null.
  CUser* inviter = user ? user->GetAUser(ImIdText(m_i64InviterId).c_str()) : nullptr;
  CFriendUser* entry = inviter ? inviter->GetFriendUser() : nullptr;
  CUserPrimaryInfo* info = entry ? entry->GetUserPrimaryInfo() : nullptr;
  if (!info) return;  // not a known friend: the text stays empty
  SetItemText(this, IDC_INVITE_TEXT,
              Text("你的好友%s(%lld)\n邀请你加入%s(%ld)", info->GetNickName().c_str(),
                   static_cast<long long>(m_i64InviterId), m_strGroupName.c_str(), static_cast<long>(m_nGroupId)));
}

void CFrdInviteDlg::OnOK() {
  CUserPrimaryInfo* own = OwnInfo();
  ISystemCommunity* community = m_links.pSystemCommunity;
  if (!own || !community) return;
  bool accepted = IsItemChecked(this, IDC_INVITE_AGREE);
  _STRU_COMMUNITY_INVITE_ANSWER_RQ answer;
  answer.byRefused = accepted ? 0 : 1;
  answer.nNumber = m_nNumber;
  answer.nCommunityId = m_nGroupId;
  answer.strCommunityName = m_strGroupName;
  // The own id is parsed from its text form here, unlike the numeric GetUserId used in the other
  // handlers.
  answer.i64UserId = ImIdFromText(own->GetUserIdText().c_str());
  answer.strNickName = own->GetNickName();
  answer.wFace = static_cast<uint16_t>(own->GetFace());
  answer.i64InviterId = m_i64InviterId;
  community->AnswerInvitation(&answer);
  // The join record goes only on acceptance and after the answer, with the group name in both name
  // fields; refusing sends the answer alone.
  if (accepted) {
    _STRU_COMMUNITY_JOIN_RQ join;
    join.nNumber = m_nNumber;
    join.nCommunityId = m_nGroupId;
    join.strCommunityName = m_strGroupName;
    join.strCommunityName2 = m_strGroupName;
    join.strNickName = own->GetNickName();
    community->JoinCommunity(&join);
  }
  Close();
}

// ---- tips -------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CFindMsgTipDlg, CRequestDlg)
  ON_BN_CLICKED(IDC_TIP_CHECK, OnTicked)
END_MESSAGE_MAP()

BOOL CFindMsgTipDlg::OnInitDialog() {
  CRequestDlg::OnInitDialog();
  // The tick box stays hidden until SetInfo decides it applies.
  dsSkinWindowEx(m_hWnd, SKIN_KIND_DIALOG, nullptr, 0);
  ::SetWindowTextA(m_hWnd, "消息提示");
  ShowItem(this, IDC_TIP_CHECK, false);
  return TRUE;
}

// The text in a rectangle halfWidth to each side of the client centre, from
// 8 above the middle to 7 below it; the middle of the room above the tick
// box while that shows, so that the box does not cover the text.
void CFindMsgTipDlg::PlaceText(int halfWidth) {
  // Example: a client of 200 by 100 with halfWidth 30 gives cx 100 and cy 50, so the text spans 70
  // to 130 across and 42 to 57 down. A visible box whose top is at 70 moves cy to min(50, 35) =
  // 35, and the text then starts at 27.
  CRect rc;
  GetClientRect(&rc);
  int cx = rc.Width() / 2, cy = rc.Height() / 2;
  HWND tick = ::GetDlgItem(m_hWnd, IDC_TIP_CHECK);
  // The WS_VISIBLE style is read, so a hidden box leaves the text centred.
  if (tick && (::GetWindowLongPtrA(tick, GWL_STYLE) & WS_VISIBLE)) {
    RECT box;
    ::GetWindowRect(tick, &box);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&box), 2);
    cy = std::min<int>(cy, box.top / 2);
  }
  ::SetWindowPos(::GetDlgItem(m_hWnd, IDC_TIP_TEXT), nullptr, cx - halfWidth, cy - 8, 2 * halfWidth, 15,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void CFindMsgTipDlg::SetInfo(const char* text, int64_t id, uint8_t kind) {
  // A null text is shown as empty.
  std::string message = text ? text : "";
  // Only this exact success text offers invitations. Any other kind-1 text shows no box, leaves
  // m_byKind 0 and keeps the text where the template placed it, so OnOK only closes.
  if (kind == 1 && message == "创建群成功") {
    SetItemText(this, IDC_TIP_CHECK, "邀请好友加入");
    ShowItem(this, IDC_TIP_CHECK, true);
    m_byKind = 1;
    PlaceText(30);
  } else if (kind == 2) {
    CCurrentUser* user = User();
    // For a friend, or with no user data, the box stays hidden while m_byKind is still 2, and OnOK
    // does nothing more because m_bTicked stays false.
    if (user && !user->IsFriend(ImIdText(id).c_str())) {
      SetItemText(this, IDC_TIP_CHECK, "添加对方为好友");
      ShowItem(this, IDC_TIP_CHECK, true);
    }
    m_byKind = 2;
    // PlaceText runs after ShowItem, so a box just shown moves the text above it.
    PlaceText(100);
  }
  m_i64Id = id;
  SetItemText(this, IDC_TIP_TEXT, message);
}

void CFindMsgTipDlg::OnOK() {
  // Both actions need the box ticked, and kind 1 passes the id narrowed to 32 bits.
  if (m_bTicked && m_byKind == 1 && m_links.pWindows) m_links.pWindows->ShowRequestMemberDlg(static_cast<int32_t>(m_i64Id));
  if (m_bTicked && m_byKind == 2 && m_links.pShowOther) m_links.pShowOther->AddAsFriend(m_i64Id);
  Close();
}
