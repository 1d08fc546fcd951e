/*
 * Runs the find wizard dialog: a two-tab control holding the user and group search pages, their
 * result pages and the create-group pages, with Previous and step buttons below. Each button or
 * tab change reads the controls into a tagWizardState with CurrentState, asks the wizard rules for
 * a move and carries it out with Apply. A step carrying a search action sends the request first
 * and applies the move only when FindUser or FindGroup returns true. Adding a friend, joining and
 * creating act on the selection or inputs and leave the pages as they are.
 */
#include "CFindMainDlg.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Dunmark.h"
#include "ImIdText.h"
#include "ISystemFacade.h"
#include "OrnalSkin.h"

using namespace social;

namespace {

const char kCaptionAddUser[] = "用户添加";
const char kCaptionTip[] = "提示";

}  // namespace

BEGIN_MESSAGE_MAP(CFindMainDlg, CSocialDialog)
  ON_BN_CLICKED(IDC_FIND_STEP, OnNextStep)
  ON_BN_CLICKED(IDC_FIND_PREVIOUS, OnPrevStep)
END_MESSAGE_MAP()

CFindMainDlg::CFindMainDlg(const tagSocialLinks& links, CWnd* pParent)
    : CSocialDialog(IDD, pParent), m_links(links), m_bevyFind(links), m_findShow(links), m_findBevyShow(links) {}

BOOL CFindMainDlg::OnInitDialog() {
  CSocialDialog::OnInitDialog();
  m_tab.SubclassDlgItem(IDC_FIND_TAB, this);
  // All six pages are created as children of the tab control, but only the mode page and the group
  // search page are inserted as tabs. The others replace a tab's page later through ChangePage.
  m_modePage.Create(CPerFindModeDlg::IDD, &m_tab);
  m_bevyFind.Create(CBevyFindDlg::IDD, &m_tab);
  m_findShow.Create(CFindShowDlg::IDD, &m_tab);
  m_commentSel.Create(CCommentSelDlg::IDD, &m_tab);
  m_setBevy.Create(CSetBevyfDlg::IDD, &m_tab);
  m_findBevyShow.Create(CFindBevyShowDlg::IDD, &m_tab);
  // Gives the group result page this dialog as its create-group starter.
  m_findBevyShow.SetCreateGroupStarter(this);

  // Tabs of 200 by 27 pixels, narrower where two of them would not fit.
  CRect rc;
  m_tab.GetClientRect(&rc);
  // A client width of 300 gives tabs 146 wide; from 408 up they are 200.
  m_tab.SetTabItemSize(std::min(200, static_cast<int>(rc.Width()) / 2 - 4), 27);
  m_tab.SetTabCtrlEventSink(this);
  m_tab.InsertPage(&m_modePage, kTitleUsers);
  m_tab.InsertPage(&m_bevyFind, kTitleGroups);
  m_tab.SetCurSel(TAB_USERS);
  m_tab.SelectPageChanged();

  m_bCreated = true;
  // The create step starts at 0; afterwards only Apply changes it, from moves.
  m_byCreateStep = 0;
  dsSkinWindowEx(m_hWnd, SKIN_KIND_DIALOG, "nomaxdialog", 0);
  ModifyStyleEx(WS_EX_TOOLWINDOW, WS_EX_APPWINDOW);
  return TRUE;
}

void CFindMainDlg::OnCancel() {
  m_bCreated = false;
  EndDialog(IDCANCEL);
}

// Any other window, null included, gives PAGE_NONE.
EWizardPage CFindMainDlg::PageKind(CWnd* page) {
  if (page == &m_modePage) return PAGE_MODE;
  if (page == &m_bevyFind) return PAGE_GROUP_SEARCH;
  if (page == &m_findShow) return PAGE_USER_RESULT;
  if (page == &m_commentSel) return PAGE_CATEGORY;
  if (page == &m_setBevy) return PAGE_SETTINGS;
  if (page == &m_findBevyShow) return PAGE_GROUP_RESULT;
  return PAGE_NONE;
}

CWnd* CFindMainDlg::PageWindow(EWizardPage page) {
  switch (page) {
    case PAGE_MODE: return &m_modePage;
    case PAGE_GROUP_SEARCH: return &m_bevyFind;
    case PAGE_USER_RESULT: return &m_findShow;
    case PAGE_CATEGORY: return &m_commentSel;
    case PAGE_SETTINGS: return &m_setBevy;
    case PAGE_GROUP_RESULT: return &m_findBevyShow;
    default: return nullptr;
  }
}

tagWizardState CFindMainDlg::CurrentState() {
  tagWizardState s;
  // Any selection other than the group tab, none included, counts as the user tab.
  s.tab = m_tab.GetCurSel() == TAB_GROUPS ? TAB_GROUPS : TAB_USERS;
  // Both tabs are read, because either may show a result or create page in place of its search
  // page.
  for (int tab = 0; tab < 2; ++tab) {
    s.pages[tab] = PageKind(m_tab.GetPageOfTab(tab));
    s.titles[tab] = m_tab.GetTabTitle(tab);
  }
  // Visibility and the step text are read from the controls themselves, so the rules decide from
  // what is on screen.
  s.previousVisible = ::IsWindowVisible(::GetDlgItem(m_hWnd, IDC_FIND_PREVIOUS)) != FALSE;
  s.stepText = GetItemText(this, IDC_FIND_STEP);
  s.createStep = m_byCreateStep;
  return s;
}

// Fields of a move left at their no-change values (negative numbers, null texts, PAGE_NONE) leave
// the matching control as it is.
void CFindMainDlg::Apply(const tagWizardMove& m) {
  if (m.selectTab >= 0) {
    m_tab.SetCurSel(m.selectTab);
    m_tab.SelectPageChanged();
  }
  if (m.renameTab) m_tab.SetCurItemText(m.renameTab);
  if (m.showPage != PAGE_NONE) m_tab.ChangePage(PageWindow(m.showPage), m.pageName);
  if (m.previous >= 0) ShowItem(this, IDC_FIND_PREVIOUS, m.previous != 0);
  if (m.stepText) SetItemText(this, IDC_FIND_STEP, m.stepText);
  if (m.createStep >= 0) m_byCreateStep = static_cast<uint8_t>(m.createStep);
}

void CFindMainDlg::ShowGroupPage() { Apply(ShowGroupPageMove()); }

// Only the kind of page now active decides the move for a tab change.
void CFindMainDlg::OnTabPageChanged() { Apply(TabPageChangedMove(PageKind(m_tab.GetActivePage()))); }

void CFindMainDlg::StartCreateGroup() { Apply(StartCreateGroupMove()); }

void CFindMainDlg::OnPrevStep() { Apply(PreviousStepMove(CurrentState())); }

void CFindMainDlg::OnNextStep() {
  tagWizardMove m = NextStepMove(CurrentState());
  // Search actions clear the old results and move on only when the request is made. Add, create
  // and join never apply their move, so the wizard stays where it is. Every other action applies
  // the move at once.
  switch (m.action) {
    case ACTION_FIND_USERS:
      m_findShow.ClearResult();
      if (FindUser()) Apply(m);
      break;
    case ACTION_FIND_GROUPS:
      m_findBevyShow.ClearResult();
      if (FindGroup()) Apply(m);
      break;
    case ACTION_ADD_FRIEND:
      AddSelectedUser();
      break;
    case ACTION_CREATE_GROUP:
      OnCreateGroup();
      break;
    case ACTION_JOIN_GROUP:
      JoinSelectedGroup();
      break;
    default:
      Apply(m);
      break;
  }
}

bool CFindMainDlg::FindUser() {
  tagUserSearchInput in;
  m_modePage.Read(in);
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  tagDate today;
  today.year = now.wYear;
  today.month = now.wMonth;
  today.day = now.wDay;
  tagUserCriteria criteria;
  EUserSearchCheck check = MakeUserCriteria(in, today, criteria);
  if (check != USER_SEARCH_OK) {
    Box(this, UserSearchRefusal(check), kCaptionTip);
    return false;
  }
  ISystemFind* find = m_links.pSystemFind;
  // Without the find service no request is sent and the wizard stays on its page.
  if (!find) return false;
  _STRU_FIND_USER_RQ rq;
  FillUserRequest(criteria, 0, 0, rq);
  find->FindUsers(&rq);
  // The result page keeps the criteria so its continuation requests repeat them.
  m_findShow.SetCriteria(criteria);
  return true;
}

bool CFindMainDlg::FindGroup() {
  tagGroupSearchInput in;
  m_bevyFind.Read(in);
  _STRU_FIND_COMMUNITY_RQ rq;
  if (!MakeGroupSearch(in, rq)) {
    Box(this, kBadGroupNumber, kCaptionTip);
    return false;
  }
  // A missing find service still returns true here, so the wizard moves to the result page.
  if (ISystemFind* find = m_links.pSystemFind) find->FindCommunities(&rq);
  return true;
}

void CFindMainDlg::AddSelectedUser() {
  const _STRU_FIND_USER_INFO* user = m_findShow.GetSelUser();
  if (!user) return;
  CUserPrimaryInfo* own = OwnInfo();
  // Friendship is looked up by the account as text; with no current user it counts as not a
  // friend.
  bool isFriend = User() && User()->IsFriend(ImIdText(user->i64UserId).c_str());
  // The windows below receive a pointer to this local copy, not to the record the result page
  // holds.
  _STRU_FIND_USER_INFO copy = *user;
  // Without own info the own id is 0, so the self check compares against 0.
  switch (DecideAddFriend(own ? own->GetUserId() : 0, user->i64UserId, isFriend, user->byAddPolicy)) {
    case ADD_SELF:
      Box(this, "不能添加自己为好友!    ", kCaptionAddUser);
      break;
    case ADD_ALREADY_FRIEND:
      Box(this, "他(她)已经是你的好友!    ", kCaptionAddUser);
      break;
    case ADD_PICK_GROUP:
      if (m_links.pWindows) m_links.pWindows->ShowGroupFriendDlg(&copy, 2);  // no request was made: a neutral text
      break;
    case ADD_ASK_TEXT:
      if (m_links.pWindows) m_links.pWindows->ShowAddFriendDlg(&copy);
      break;
    case ADD_REFUSED:
      Box(this, "该用户不允许任何人添加!    ", kCaptionAddUser);
      break;
    default:
      break;
  }
}

void CFindMainDlg::JoinSelectedGroup() {
  const _STRU_FIND_COMMUNITY_INFO* group = m_findBevyShow.GetSelGroup();
  if (!group) return;
  // Membership means a group with this id is in the current user's list.
  bool member = User() && User()->GetCommunityByID(group->nCommunityId);
  switch (DecideJoin(member, group->byJoinPolicy)) {
    case JOIN_ALREADY:
      Box(this, "你已经在该群里面了", kCaptionTip);
      break;
    case JOIN_DIRECT:
      // A direct join is sent at once with the group's id and name, and with the own nickname,
      // which is empty without own info.
      if (ISystemCommunity* community = m_links.pSystemCommunity) {
        CUserPrimaryInfo* own = OwnInfo();
        _STRU_COMMUNITY_JOIN_RQ rq;
        rq.nNumber = group->wTrailing;
        rq.nCommunityId = group->nCommunityId;
        rq.strCommunityName = group->strName;
        rq.strCommunityName2 = group->strName;
        rq.strNickName = own ? own->GetNickName() : std::string();
        community->JoinCommunity(&rq);
      }
      break;
    case JOIN_ASK: {
      _STRU_FIND_COMMUNITY_INFO copy = *group;
      if (m_links.pWindows) m_links.pWindows->ShowAddBevyDlg(&copy);
      break;
    }
    case JOIN_REFUSED:
      Box(this, "该群不允许任何人添加!    ", kCaptionAddUser);
      break;
    default:
      break;
  }
}

void CFindMainDlg::OnCreateGroup() {
  CCurrentUser* user = User();
  CUserPrimaryInfo* own = OwnInfo();
  // Without a user, a level or own info, nothing happens and no message is shown.
  if (!user || !user->GetIMUserLevel() || !own) return;
  int created = 0;
  std::vector<std::string> names;
  // Collects every group name for the uniqueness check and counts the groups owned by this
  // account, compared as id texts. Null entries are skipped.
  for (CCommunity* c : *user->GetCommunityListPtr()) {
    if (!c) continue;
    names.push_back(c->GetName());
    if (c->GetOwnerIdText() == own->GetUserIdText()) ++created;
  }
  // The level's group count is the quota; creating is refused once it is reached.
  if (!CanCreateGroup(created, user->GetIMUserLevel()->GetLevelCommunity())) {
    Box(this, kGroupQuotaReached, kCaptionTip);
    return;
  }
  tagCreateGroupInput in;
  in.ownNickName = own->GetNickName();
  in.category = m_commentSel.GetCategory();
  m_setBevy.Read(in);
  _STRU_CREATE_COMMUNITY_RQ rq;
  ECreateGroupCheck check = MakeCreateGroup(in, names, rq);
  // A missing name gets a tip, and a bad password gets a warning with the stop icon.
  if (check == CREATE_NO_NAME) {
    Box(this, CreateGroupRefusal(check), kCaptionTip);
    return;
  }
  if (check == CREATE_BAD_PASSWORD) {
    Box(this, CreateGroupRefusal(check), "警告", MB_ICONSTOP);
    return;
  }
  ISystemCommunity* community = m_links.pSystemCommunity;
  if (!community) return;
  community->CreateCommunity(&rq);
  // After the create request is sent, the dialog closes through OnCancel, which also clears
  // m_bCreated.
  OnCancel();
}
