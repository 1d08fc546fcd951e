/*
 * Implements the three friend request dialogs on a shared holder of the found user's record. Each
 * setter stores the record, makes the face and fills the labels. Each OK handler builds a record
 * from the stored user and, where needed, the own profile, hands it to the friend system in the
 * links, and then calls Close. If either is missing, OK returns without closing: the answer dialog
 * warns first, the other two stay open without a word.
 */
#include "FriendRequestDlgs.h"

#include <cstdio>

#include "Dunmark.h"
#include "ImIdText.h"
#include "ISystemFacade.h"
#include "OrnalSkin.h"

using namespace social;

namespace {

// The cast is unchecked, and the result is null when the dialog has no control with this id, so
// callers test it.
CComboBox* Combo(CWnd* dialog, int id) { return static_cast<CComboBox*>(dialog->GetDlgItem(id)); }

std::string SelectedText(CWnd* dialog, int id) {
  CComboBox* list = Combo(dialog, id);
  // No list and no selection (GetCurSel gives -1) both give an empty string.
  int sel = list ? list->GetCurSel() : -1;
  if (sel < 0) return std::string();
  CString text;
  list->GetLBText(sel, text);
  return static_cast<const char*>(text);
}

// "%s(%I64d)" followed by more text, cut at 259 characters.
std::string WhoText(const char* format, const _STRU_FIND_USER_INFO& user) {
  char text[260];
  // The format must take a string and then a 64-bit integer, in that order.
  snprintf(text, sizeof text, format, user.strNickName.c_str(), static_cast<long long>(user.i64UserId));
  return text;
}

}  // namespace

// Groups without info are skipped. The first remaining group is selected, and with none left
// SetCurSel(0) selects nothing.
void FillFriendGroups(CWnd* dialog, int comboId) {
  CComboBox* list = Combo(dialog, comboId);
  CCurrentUser* user = User();
  if (!list || !user) return;
  list->ResetContent();
  for (int i = 0; i < user->GetGroupCounts(); ++i) {
    CGroup* group = user->GetGroupByIndex(i);
    CGroupInfo* info = group ? group->GetGroupInfo() : nullptr;
    if (!info) continue;
    const std::string& name = info->get_mstrName();
    // The excluded groups are matched by name against the Dunmark constants.
    if (name == DUNMARK_GROUP_BLACKLIST || name == DUNMARK_GROUP_STRANGERS) continue;
    list->AddString(name.c_str());
  }
  list->SetCurSel(0);
}

void CUserRequestDlg::TakeUser(const _STRU_FIND_USER_INFO& user) {
  // The copy serves OnOK and the face click later; the face picture is the user's own wFace.
  m_user = user;
  MakeFace(user.wFace);
}

void CUserRequestDlg::OnFaceClicked() {
  _STRU_FIND_USER_INFO copy = m_user;
  // Nothing opens when the links hold no window system.
  if (m_links.pWindows) m_links.pWindows->ShowUserInfoDlg(copy.i64UserId, copy);
}

// ---- asking a user for friendship ------------------------------------------

BOOL CAddFrdDlg::OnInitDialog() {
  CUserRequestDlg::OnInitDialog();
  dsSkinWindowEx(m_hWnd, SKIN_KIND_DIALOG, "nomaxdialog", 0);
  return TRUE;
}

void CAddFrdDlg::SetUser(const _STRU_FIND_USER_INFO& user) {
  TakeUser(user);
  SetItemText(this, IDC_ADDFRD_NICK, user.strNickName.str());
  SetItemText(this, IDC_ADDFRD_ID, ImIdText(user.i64UserId));
}

void CAddFrdDlg::OnOK() {
  std::string text = GetItemText(this, IDC_REQ_TEXT);
  // The limit counts bytes of the ANSI text, not characters. A text that is too long keeps the
  // dialog open behind the warning so it can be shortened.
  if (text.size() > kMaxTextBytes) {
    AfxShowMessageBox(m_hWnd, "验证消息不能超过25字", nullptr, MB_OK);
    return;
  }
  CUserPrimaryInfo* own = OwnInfo();
  ISystemFriend* friends = m_links.pSystemFriend;
  // Without own data or a friend system, nothing is sent and the dialog stays open.
  if (!own || !friends) return;
  _STRU_ADD_FRIEND_RQ rq;
  rq.i64UserId = m_user.i64UserId;
  rq.strText = text;
  rq.i64OwnId = own->GetUserId();
  rq.strNickName = own->GetNickName();
  rq.wFace = static_cast<uint16_t>(own->GetFace());
  friends->SendAddFriendRequest(&rq);
  Close();
}

// ---- choosing a friend group ------------------------------------------------

BOOL CGroupFrdDlg::OnInitDialog() {
  CUserRequestDlg::OnInitDialog();
  dsSkinWindowEx(m_hWnd, SKIN_KIND_DIALOG, "nomaxdialog", 0);
  FillFriendGroups(this, IDC_GROUPFRD_GROUPS);
  return TRUE;
}

// Flag 2 picks the "choose a group" text, flag 0 the "accepted and added you" text, and any other
// value the plain "accepted" text.
void CGroupFrdDlg::SetUser(const _STRU_FIND_USER_INFO& user, uint8_t accepted) {
  TakeUser(user);
  // Flag 2: the user adds somebody anyone may add; nobody answered anything.
  const char* format = accepted == 2 ? "请为%s(%lld)选择好友分组"
                       : accepted  ? "%s(%lld)接受了您的添加请求"
                                   : "%s(%lld)接受了您的添加请求并添加您为好友";
  SetItemText(this, IDC_GROUPFRD_TEXT, WhoText(format, user));
}

void CGroupFrdDlg::OnOK() {
  ISystemFriend* friends = m_links.pSystemFriend;
  if (!friends) return;
  // An empty group name goes out when nothing is selected. The last argument is 0 here and 1 in
  // PutIntoGroup of the answer dialog.
  friends->AddFriendToGroup(m_user.i64UserId, SelectedText(this, IDC_GROUPFRD_GROUPS), 3, 0);
  Close();
}

// ---- answering a request ----------------------------------------------------

BEGIN_MESSAGE_MAP(CRequestAddFrdDlg, CUserRequestDlg)
  ON_BN_CLICKED(IDC_REQFRD_AGREE_ADD, OnAgreeAndAdd)
  ON_BN_CLICKED(IDC_REQFRD_AGREE, OnAgree)
  ON_BN_CLICKED(IDC_REQFRD_REFUSE, OnRefuse)
END_MESSAGE_MAP()

BOOL CRequestAddFrdDlg::OnInitDialog() {
  // The groups are filled before Choose enables or disables their list. The request message is
  // read-only, and agreeing and adding back is the default, which SetRequest may switch to plain
  // agreeing for a user who is already a friend.
  CUserRequestDlg::OnInitDialog();
  FillFriendGroups(this, IDC_REQFRD_GROUPS);
  EnableItem(this, IDC_REQFRD_MESSAGE, false);
  OnAgreeAndAdd();
  dsSkinWindowEx(m_hWnd, SKIN_KIND_DIALOG, "nomaxdialog", 0);
  return TRUE;
}

// The three choices are kept exclusive by hand, and the group list is usable only while agreeing
// and adding back.
void CRequestAddFrdDlg::Choose(int radio) {
  CheckItem(this, IDC_REQFRD_AGREE_ADD, radio == IDC_REQFRD_AGREE_ADD);
  CheckItem(this, IDC_REQFRD_AGREE, radio == IDC_REQFRD_AGREE);
  CheckItem(this, IDC_REQFRD_REFUSE, radio == IDC_REQFRD_REFUSE);
  EnableItem(this, IDC_REQFRD_GROUPS, radio == IDC_REQFRD_AGREE_ADD);
}

void CRequestAddFrdDlg::OnAgreeAndAdd() { Choose(IDC_REQFRD_AGREE_ADD); }
void CRequestAddFrdDlg::OnAgree() { Choose(IDC_REQFRD_AGREE); }
void CRequestAddFrdDlg::OnRefuse() { Choose(IDC_REQFRD_REFUSE); }

void CRequestAddFrdDlg::SetRequest(const _STRU_FIND_USER_INFO& user, const std::string& text) {
  TakeUser(user);
  SetItemText(this, IDC_REQFRD_WHO, WhoText("%s(%lld)", user));
  SetItemText(this, IDC_REQFRD_MESSAGE, text);
  CCurrentUser* current = User();
  CUser* known = current ? current->GetUser(user.i64UserId) : nullptr;
  if (known && known->IsInFriend()) {
    // Already a friend: only agreeing or refusing is left.
    OnAgree();
    // OnAgree already turns the group list off; disabling the agree-and-add choice keeps it from
    // being picked again.
    EnableItem(this, IDC_REQFRD_AGREE_ADD, false);
    EnableItem(this, IDC_REQFRD_GROUPS, false);
  }
}

// Codes 0, 1 and 2 are the agree-and-add, agree and refuse answers chosen in OnOK; only a refusal
// carries text.
bool CRequestAddFrdDlg::SendAnswer(uint8_t code, const std::string& refusal) {
  CUserPrimaryInfo* own = OwnInfo();
  ISystemFriend* friends = m_links.pSystemFriend;
  if (!own || !friends) return false;
  _STRU_ADD_FRIEND_ANSWER_RQ rq;
  rq.byAnswer = code;
  rq.i64UserId = m_user.i64UserId;
  rq.i64OwnId = own->GetUserId();
  rq.strNickName = own->GetNickName();
  rq.wFace = static_cast<uint16_t>(own->GetFace());
  rq.strText = refusal;
  friends->SendAddFriendAnswer(&rq);
  return true;
}

bool CRequestAddFrdDlg::PutIntoGroup() {
  ISystemFriend* friends = m_links.pSystemFriend;
  if (!friends) return false;
  friends->AddFriendToGroup(m_user.i64UserId, SelectedText(this, IDC_REQFRD_GROUPS), 3, 1);
  return true;
}

void CRequestAddFrdDlg::OnOK() {
  bool sent;
  // With && the group step is skipped when the answer could not be sent. When no choice is
  // checked, the answer falls through to plain agreeing.
  if (IsItemChecked(this, IDC_REQFRD_AGREE_ADD))
    sent = SendAnswer(0) && PutIntoGroup();
  else if (IsItemChecked(this, IDC_REQFRD_REFUSE))
    sent = SendAnswer(2, GetItemText(this, IDC_REQ_TEXT));
  else
    sent = SendAnswer(1);
  if (!sent) {
    // The request stays open rather than seem answered.
    Box(this, "回复没有发出，请登录后再试", "提示");
    return;
  }
  Close();
}
