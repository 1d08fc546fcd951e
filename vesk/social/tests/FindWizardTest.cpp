// The find wizard in process: its pages, refusals, searches with paging and
// continuations, adding a found user by his policy, joining a found group,
// creating a group, and a new window after Cancel; a picture of every page.
#include <windows.h>

#include <commctrl.h>

#include "ControlIds.h"
#include "CAddFrdManageWnd.h"
#include "CFindMainDlg.h"
#include "FriendRequestDlgs.h"
#include "GroupRequestDlgs.h"
#include "SocialTestEnv.h"
#include "WindowDriver.h"

namespace {

// The fixture opens the find wizard through the bridge before every test and keeps it in w. The
// helpers below drive it with the same WM_COMMAND and WM_NOTIFY messages a click would send, so
// the wizard's handlers run in process without any simulated input.
class FindWizardTest : public SocialTest {
 protected:
  void SetUp() override {
    SocialTest::SetUp();
    m_pBridge->ShowFindMainDlg();
    w = m_pBridge->GetFindMainDlg();
    // An ASSERT that fails in SetUp stops the test before its body, so no test runs against a
    // window that was never created.
    ASSERT_TRUE(w && w->GetSafeHwnd());
  }
  // Most controls live on child pages such as the basic, advanced or result page, not on the
  // wizard itself, so the id is resolved inside whichever page is passed.
  HWND Item(CWnd* page, int id) { return ::GetDlgItem(page->GetSafeHwnd(), id); }
  // The step button's caption tells which action the next press performs: "查找" searches, "加为好友"
  // adds, "加入群" joins, and "下一步" or "确定" move through group creation.
  std::string Step() { return testsupport::GetText(Item(w, IDC_FIND_STEP)); }
  bool PreviousShown() { return ::IsWindowVisible(Item(w, IDC_FIND_PREVIOUS)) != FALSE; }
  // Unlike Press, the click is sent with a zero lParam, so the handler receives no control handle.
  void Next() { ::SendMessageA(w->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(IDC_FIND_STEP, BN_CLICKED), 0); }
  void Previous() { ::SendMessageA(w->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(IDC_FIND_PREVIOUS, BN_CLICKED), 0); }
  // The button's own handle goes in lParam, as in a real BN_CLICKED notification.
  void Press(CWnd* page, int id) {
    ::SendMessageA(page->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(Item(page, id)));
  }
  // CB_SETCURSEL raises no notification by itself, so CBN_SELCHANGE is sent after it; without it
  // the page would not react, for example by refilling the city list after a province is chosen.
  void SelectCombo(CWnd* page, int id, int index) {
    ::SendMessageA(Item(page, id), CB_SETCURSEL, index, 0);
    ::SendMessageA(page->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(Item(page, id)));
  }
  // The user picks a tab.
  void PickTab(int tab) {
    HWND hTab = w->GetTab().GetSafeHwnd();
    ::SendMessageA(hTab, TCM_SETCURSEL, tab, 0);
    // TCM_SETCURSEL does not notify the parent, so TCN_SELCHANGE is built by hand. The local NMHDR
    // stays valid because SendMessage returns only after the wizard has handled it.
    NMHDR n = {hTab, static_cast<UINT_PTR>(IDC_FIND_TAB), static_cast<UINT>(TCN_SELCHANGE)};
    ::SendMessageA(w->GetSafeHwnd(), WM_NOTIFY, IDC_FIND_TAB, reinterpret_cast<LPARAM>(&n));
  }
  void SelectRow(CImageListCtrl& list, int row) {
    // Selected and focused are both set so the row counts as the current choice when Next acts on
    // it.
    ListView_SetItemState(list.GetSafeHwnd(), row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  }
  // Builds an answer of count users with ids counting up from 40000 + first; UserAnswer(10, 7)
  // yields 40010 to 40016. nCount is set to match the list, and the policy defaults to 1.
  void UserAnswer(int first, int count, uint8_t policy = 1) {
    _STRU_FIND_USER_RS rs;
    for (int i = 0; i < count; ++i) rs.lstUsers.Add(new _STRU_FIND_USER_INFO(FoundUser(40000 + first + i, "路人", policy)));
    rs.nCount = count;
    m_pBridge->GetFindEventSink()->OnFindUsersResult(&rs);
  }
  // Group ids are 30000 + position * 10 + i, so GroupAnswer(2, 25, 10, 9) yields 30020 to 30029.
  // Position, total and flags are copied into the answer as given.
  void GroupAnswer(uint16_t position, uint8_t total, int count, uint8_t flags, uint8_t policy = 0) {
    _STRU_FIND_COMMUNITY_RS rs;
    rs.wPosition = position;
    rs.byTotal = total;
    rs.byFlags = flags;
    for (int i = 0; i < count; ++i) rs.lstCommunities.Add(new _STRU_FIND_COMMUNITY_INFO(FoundGroup(30000 + position * 10 + i, "书友会", policy)));
    m_pBridge->GetFindEventSink()->OnFindGroupsResult(&rs);
  }

  // w is the bridge's wizard and is not owned here; tests keep using it after Cancel and a reopen.
  CFindMainDlg* w = nullptr;
};

TEST_F(FindWizardTest, TheUserTabRefusesEmptyInputsAndSearchesWithTheChosenMode) {
  EXPECT_EQ(w->GetTab().GetActivePage(), &w->GetModePage());
  EXPECT_EQ(Step(), "查找");
  EXPECT_FALSE(PreviousShown());
  CRect rc;
  w->GetWindowRect(&rc);
  EXPECT_EQ(rc.left, m_pBridge->GetDialogX());
  Shot(w->GetSafeHwnd(), "find_wizard_basic_search");

  CPerBaseFindDlg& basic = w->GetModePage().GetBasePage();
  Press(&basic, IDC_BASE_BY_ID);
  EXPECT_TRUE(::IsWindowEnabled(Item(&basic, IDC_BASE_ID)));
  EXPECT_FALSE(::IsWindowEnabled(Item(&basic, IDC_BASE_NICK)));
  // With "by ID" chosen and the ID field empty, Next shows a prompt, sends nothing and leaves the
  // step caption as it was.
  Next();
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"提示|请输入ID"}));
  EXPECT_EQ(Step(), "查找");
  EXPECT_TRUE(m_facade.sent.empty());
  // Enter in the edit presses nothing.
  testsupport::SetText(Item(&basic, IDC_BASE_ID), "10002");
  MSG enter = {Item(&basic, IDC_BASE_ID), WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
  // PreTranslateMessage returning true means the Enter key was consumed; the empty sent list
  // proves it started no search.
  EXPECT_TRUE(w->PreTranslateMessage(&enter));
  EXPECT_TRUE(m_facade.sent.empty());
  Next();
  // The request records the ID and carries defaults for every field the basic mode leaves
  // untouched.
  EXPECT_EQ(m_facade.Last(), "1208 kind=1 count=0 last=0 id=10002 nick= camera=0 chat=255 area=// sex=-1 birth=/");
  EXPECT_EQ(w->GetTab().GetActivePage(), &w->GetUserResultPage());
  EXPECT_EQ(Step(), "加为好友");
  EXPECT_TRUE(PreviousShown());
  Previous();
  EXPECT_EQ(Step(), "查找");
  Press(&basic, IDC_BASE_BY_NICK);
  Next();
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"提示|请输入昵称"}));

  // Advanced: nothing chosen is refused; province, city and district cascade.
  Press(&w->GetModePage(), IDC_MODE_ADVANCED);
  CHighFindDlg& high = w->GetModePage().GetHighPage();
  ASSERT_TRUE(::IsWindowVisible(high.GetSafeHwnd()));
  Next();
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"提示|至少选择一项"}));
  // The province list holds 35 entries, including the "不限" entry at index 0 that is chosen again
  // at the end of this test.
  EXPECT_EQ(::SendMessageA(Item(&high, IDC_HIGH_PROVINCE), CB_GETCOUNT, 0, 0), 35);
  SelectCombo(&high, IDC_HIGH_PROVINCE, 3);  // 河北省
  EXPECT_EQ(::SendMessageA(Item(&high, IDC_HIGH_CITY), CB_GETCOUNT, 0, 0), 12);
  SelectCombo(&high, IDC_HIGH_CITY, 2);  // 唐山市
  EXPECT_EQ(::SendMessageA(Item(&high, IDC_HIGH_DISTRICT), CB_GETCOUNT, 0, 0), 15);
  SelectCombo(&high, IDC_HIGH_DISTRICT, 1);
  SelectCombo(&high, IDC_HIGH_SEX, 2);
  SelectCombo(&high, IDC_HIGH_AGE, 5);
  Shot(w->GetSafeHwnd(), "find_wizard_advanced_search");
  Next();
  // Two requests so far: the basic search by ID and this advanced one; the refused attempts added
  // none.
  ASSERT_EQ(m_facade.sent.size(), 2u);
  // Only the prefix is compared, and the area and the end are checked separately, because the
  // birth part depends on the chosen age.
  EXPECT_EQ(m_facade.Last().substr(0, 58), "1208 kind=2 count=0 last=0 id=0 nick= camera=0 chat=0 area");
  EXPECT_NE(m_facade.Last().find("area=3/2/1 sex=0 birth="), std::string::npos);
  EXPECT_EQ(m_facade.Last().back(), '/');  // over 40: only the first bound
  // Province "不限" again empties the city and district lists.
  Previous();
  // Index 0 is "不限", which the following checks show empties both dependent lists.
  SelectCombo(&high, IDC_HIGH_PROVINCE, 0);
  EXPECT_EQ(::SendMessageA(Item(&high, IDC_HIGH_CITY), CB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(::SendMessageA(Item(&high, IDC_HIGH_DISTRICT), CB_GETCOUNT, 0, 0), 0);
}

TEST_F(FindWizardTest, UserResultsPageThroughMemoryAndAskForMoreWithTheSameCriteria) {
  Press(&w->GetModePage(), IDC_MODE_ADVANCED);
  SelectCombo(&w->GetModePage().GetHighPage(), IDC_HIGH_SEX, 1);
  Next();
  CFindShowDlg& page = w->GetUserResultPage();
  UserAnswer(0, 10);
  ASSERT_EQ(page.GetList().GetItemCount(), 10);
  EXPECT_EQ(std::string(page.GetList().GetItemText(0, 1)), "40000");
  EXPECT_EQ(std::string(page.GetList().GetItemText(0, 3)), "在线");
  EXPECT_EQ(std::string(page.GetList().GetItemText(0, 5)), "天津市");  // area "2": the second province
  Shot(w->GetSafeHwnd(), "find_wizard_user_results");
  HWND next = Item(&page, IDC_RESULT_NEXT);
  ::SendMessageA(page.GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(IDC_RESULT_NEXT, STN_CLICKED), reinterpret_cast<LPARAM>(next));
  // The follow-up request repeats the criteria with count=10 and last=40009, the id of the last
  // user received, so the next page continues after it.
  EXPECT_EQ(m_facade.Last(), "1208 kind=2 count=10 last=40009 id=0 nick= camera=0 chat=0 area=// sex=1 birth=/");
  EXPECT_EQ(page.GetPage(), 2);
  UserAnswer(10, 7);
  EXPECT_EQ(page.GetList().GetItemCount(), 7);
  size_t sent = m_facade.sent.size();
  ::SendMessageA(page.GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(IDC_RESULT_NEXT, STN_CLICKED), reinterpret_cast<LPARAM>(next));
  // The second page held 7 users, fewer than 10, so asking for more sends no request.
  EXPECT_EQ(m_facade.sent.size(), sent);  // a short page was the last
  ::SendMessageA(page.GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(IDC_RESULT_PREV, STN_CLICKED), 0);
  // Going back shows the first page again from the users kept in memory, without a new request.
  EXPECT_EQ(page.GetList().GetItemCount(), 10);
  EXPECT_EQ(page.GetPage(), 1);
  // Answers with result 2 change nothing.
  _STRU_FIND_USER_RS none;
  none.byResult = 2;
  m_pBridge->GetFindEventSink()->OnFindUsersResult(&none);
  // 17 is the 10 users of the first answer plus the 7 of the second; the answer with result 2
  // added none.
  EXPECT_EQ(page.GetUsers().size(), 17u);
}

// The province column names the area number of each found user (from 1) as
// the data model's area list does; unreadable or small numbers name the first.
TEST_F(FindWizardTest, FoundUsersShowTheDataModelsNameOfTheirProvince) {
  EXPECT_EQ("天津市", m_user.GetUserArea(1));  // the wizard's area list reached the model
  m_user.SetUserAreas({"甲省", "乙省"});
  Next();  // who is on line
  CFindShowDlg& page = w->GetUserResultPage();
  struct Case {
    const char* area;
    const char* shown;
  } cases[] = {{"2", "乙省"}, {"1", "甲省"}, {"0", "甲省"}, {"abc", "甲省"}, {"-4", "甲省"}, {"3", ""}};
  _STRU_FIND_USER_RS rs;
  for (const auto& c : cases) {
    // Ids run from 60000 in the order of the cases, so row i of the list matches cases[i].
    auto* user = new _STRU_FIND_USER_INFO(FoundUser(60000 + rs.nCount, "路人", 0));
    user->strProvince = c.area;
    rs.lstUsers.Add(user);
    ++rs.nCount;
  }
  m_pBridge->GetFindEventSink()->OnFindUsersResult(&rs);
  ASSERT_EQ(page.GetList().GetItemCount(), 6);
  for (int row = 0; row < 6; ++row) {
    EXPECT_EQ(std::string(page.GetList().GetItemText(row, 5)), cases[row].shown) << cases[row].area;
    EXPECT_EQ(page.GetUsers()[row].strProvince.str(), cases[row].shown) << cases[row].area;
  }
}

TEST_F(FindWizardTest, AFoundUserIsAddedByHisPolicy) {
  Next();  // who is on line
  CFindShowDlg& page = w->GetUserResultPage();
  _STRU_FIND_USER_RS rs;
  // 10001 is the test's own account and 10002 an existing friend; the three others cover policies
  // 0, 1 and 2.
  rs.lstUsers.Add(new _STRU_FIND_USER_INFO(FoundUser(10001, "我", 0)));
  rs.lstUsers.Add(new _STRU_FIND_USER_INFO(FoundUser(10002, "青青", 0)));
  rs.lstUsers.Add(new _STRU_FIND_USER_INFO(FoundUser(50000, "随意", 0)));
  rs.lstUsers.Add(new _STRU_FIND_USER_INFO(FoundUser(50001, "验证", 1)));
  rs.lstUsers.Add(new _STRU_FIND_USER_INFO(FoundUser(50002, "谢绝", 2)));
  rs.nCount = 5;
  m_pBridge->GetFindEventSink()->OnFindUsersResult(&rs);
  // With no row selected, Next neither shows a box nor opens a dialog.
  Next();  // nothing selected: nothing happens
  EXPECT_TRUE(Boxes().empty());
  CAddFrdManageWnd* requests = m_pBridge->GetRequestManager();
  SelectRow(page.GetList(), 0);
  Next();
  SelectRow(page.GetList(), 1);
  Next();
  SelectRow(page.GetList(), 4);
  Next();
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"用户添加|不能添加自己为好友!    ", "用户添加|他(她)已经是你的好友!    ",
                                               "用户添加|该用户不允许任何人添加!    "}));
  // Policy 0 opens the dialog for choosing a friend group instead of sending a request.
  SelectRow(page.GetList(), 2);
  Next();
  CGroupFrdDlg* pick = requests->FindGroupFrdDlg(50000);
  ASSERT_NE(pick, nullptr);
  EXPECT_EQ(testsupport::GetText(::GetDlgItem(pick->GetSafeHwnd(), IDC_GROUPFRD_TEXT)), "请为随意(50000)选择好友分组");
  SelectRow(page.GetList(), 3);
  Next();
  ASSERT_NE(requests->FindAddFrdDlg(50001), nullptr);
  // Adding works only through dialogs, so the search remains the one request sent.
  EXPECT_TRUE(m_facade.sent.size() == 1u);  // only the search
}

TEST_F(FindWizardTest, GroupSearchChecksTheNumberPagesAndJoinsByPolicy) {
  PickTab(1);
  CBevyFindDlg& search = w->GetGroupSearchPage();
  EXPECT_EQ(w->GetTab().GetActivePage(), &search);
  EXPECT_FALSE(::IsWindowEnabled(Item(&search, 1090)));  // categories only by condition
  Next();
  // An empty group number is refused before anything is sent.
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"提示|请输入正确的群号码"}));
  EXPECT_EQ(Step(), "查找");
  testsupport::SetText(Item(&search, IDC_BEVY_NUMBER), "20001");
  Shot(w->GetSafeHwnd(), "find_wizard_group_search");
  Next();
  EXPECT_EQ(m_facade.Last(), "500 position=0 flags=2 id=20001 category=0 keyword=");
  EXPECT_EQ(Step(), "加入群");
  Previous();
  Press(&search, IDC_BEVY_CONDITION);
  Press(&search, testids::kCategoryTechnology);
  testsupport::SetText(Item(&search, IDC_BEVY_KEYWORD), "Go");
  Next();
  EXPECT_EQ(m_facade.Last(), "500 position=0 flags=1 id=0 category=11012 keyword=Go");
  CFindBevyShowDlg& results = w->GetGroupResultPage();
  // A total of 25 groups at 10 per page gives 3 pages; on the first page only "next" is enabled.
  GroupAnswer(1, 25, 10, 9);
  EXPECT_EQ(results.GetPageCount(), 3);
  EXPECT_FALSE(::IsWindowEnabled(Item(&results, IDC_RESULT_PREV)));
  EXPECT_TRUE(::IsWindowEnabled(Item(&results, IDC_RESULT_NEXT)));
  Shot(w->GetSafeHwnd(), "find_wizard_group_results");
  ::SendMessageA(results.GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(IDC_RESULT_NEXT, STN_CLICKED), 0);
  // The follow-up request takes position 1 and flags 9 from the answer, with id, category and
  // keyword cleared.
  EXPECT_EQ(m_facade.Last(), "500 position=1 flags=9 id=0 category=0 keyword=");
  EXPECT_EQ(results.GetPage(), 2);
  EXPECT_TRUE(::IsWindowEnabled(Item(&results, IDC_RESULT_PREV)));
  GroupAnswer(2, 25, 10, 9);
  // Join: already a member, anyone may join, verification, nobody.
  _STRU_FIND_COMMUNITY_RS rs;
  rs.byTotal = 4;
  rs.lstCommunities.Add(new _STRU_FIND_COMMUNITY_INFO(FoundGroup(20001, "维斯演示群", 0)));
  rs.lstCommunities.Add(new _STRU_FIND_COMMUNITY_INFO(FoundGroup(31000, "开放群", 0)));
  rs.lstCommunities.Add(new _STRU_FIND_COMMUNITY_INFO(FoundGroup(31001, "验证群", 1)));
  rs.lstCommunities.Add(new _STRU_FIND_COMMUNITY_INFO(FoundGroup(31002, "封闭群", 2)));
  // Clearing first keeps the page state of the earlier answers out, so these four groups form a
  // single page.
  results.ClearResult();
  m_pBridge->GetFindEventSink()->OnFindGroupsResult(&rs);
  EXPECT_FALSE(::IsWindowEnabled(Item(&results, IDC_RESULT_PREV)));  // one page: both off
  EXPECT_FALSE(::IsWindowEnabled(Item(&results, IDC_RESULT_NEXT)));
  // Rows are picked in the order member, closed, open, verification. The first two only show
  // boxes; the open group sends a join request; the last opens the application dialog.
  for (int row : {0, 3, 1, 2}) {
    SelectRow(results.GetList(), row);
    Next();
  }
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"提示|你已经在该群里面了", "用户添加|该群不允许任何人添加!    "}));
  EXPECT_EQ(m_facade.Last(), "504 number=0 id=31000 name=开放群/开放群 nick=我");
  CAddBevyDlg* ask = m_pBridge->GetRequestManager()->FindAddBevyDlg(31001);
  ASSERT_NE(ask, nullptr);
  EXPECT_EQ(testsupport::GetText(::GetDlgItem(ask->GetSafeHwnd(), IDC_ADDBEVY_GROUP)), "您将申请加入 验证群(31001)");
}

TEST_F(FindWizardTest, CreatingAGroupChecksQuotaNameAndPasswordAndSendsTheRequest) {
  PickTab(1);
  Press(&w->GetGroupSearchPage(), IDC_BEVY_CREATE);  // the controller's create-group window
  EXPECT_EQ(w->GetTab().GetActivePage(), &w->GetCategoryPage());
  // Pressing create renames the second tab and moves it to the category page.
  EXPECT_EQ(w->GetTab().GetTabTitle(1), "创建群");
  EXPECT_EQ(Step(), "下一步");
  Press(&w->GetCategoryPage(), testids::kCategoryProfession);
  Shot(w->GetSafeHwnd(), "find_wizard_create_category");
  Next();
  CSetBevyfDlg& settings = w->GetSettingsPage();
  EXPECT_EQ(w->GetTab().GetActivePage(), &settings);
  EXPECT_EQ(Step(), "确定");
  // The password stays disabled until the verification policy is chosen.
  EXPECT_FALSE(::IsWindowEnabled(Item(&settings, IDC_SET_PASSWORD)));
  Next();
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"提示|请输入群的名字"}));
  testsupport::SetText(Item(&settings, IDC_SET_NAME), "维斯演示群");
  testsupport::SetText(Item(&settings, IDC_SET_INTRO), "简介");
  Press(&settings, IDC_SET_VERIFY);
  testsupport::SetText(Item(&settings, IDC_SET_PASSWORD), "abc");
  testsupport::SetText(Item(&settings, IDC_SET_CONFIRM), "abd");
  Next();
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"警告|你的密码为空或密码与确认密码不一致"}));
  Shot(w->GetSafeHwnd(), "find_wizard_create_settings");
  // Another policy clears what was typed: no password leaves the machine.
  Press(&settings, IDC_SET_NOBODY);
  EXPECT_EQ(testsupport::GetText(Item(&settings, IDC_SET_PASSWORD)), "");
  Press(&settings, IDC_SET_HIDDEN);
  // Previous returns to the category page. The first Next then shows the settings again, and the
  // second sends with the settings that were kept.
  Previous();
  EXPECT_EQ(w->GetTab().GetActivePage(), &w->GetCategoryPage());
  Next();
  Next();
  // The password is empty because choosing another policy cleared what was typed.
  EXPECT_EQ(m_facade.Last(),
            "520 category=11011 policy=2 hidden=1 name=维斯演示群 unique=维斯演示群0 intro=简介 password= nick=我");
  EXPECT_FALSE(w->IsOpen());
  EXPECT_FALSE(::IsWindowVisible(w->GetSafeHwnd()));
}

TEST_F(FindWizardTest, AUserAtTheQuotaCannotCreateAnotherGroup) {
  // Two groups owned by the test's own account are enough here to reach the limit.
  for (int32_t id : {20002, 20003}) {
    auto* own = new CCommunity(id, "mine", 0);
    own->SetOwnerIdText("10001");
    m_user.AddCommunity(own);
  }
  m_pBridge->ShowCreateGroupDlg();
  Next();
  // The quota refusal comes first, before the group name, which is still empty, is checked.
  Next();
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"提示|你不能再创建群"}));
}

TEST_F(FindWizardTest, CancelAndReopenMakeANewWindowOnTheUserTab) {
  Next();
  UserAnswer(0, 3);
  PickTab(1);
  HWND first = w->GetSafeHwnd();
  ::SendMessageA(first, WM_COMMAND, IDCANCEL, 0);
  EXPECT_FALSE(w->IsOpen());
  // Reopening uses the same w object, which starts again on the user tab with an empty result
  // list.
  m_pBridge->ShowFindMainDlg();
  EXPECT_TRUE(w->IsOpen());
  EXPECT_EQ(w->GetTab().GetCurSel(), 0);
  EXPECT_EQ(w->GetTab().GetActivePage(), &w->GetModePage());
  EXPECT_EQ(w->GetUserResultPage().GetList().GetItemCount(), 0);
  EXPECT_EQ(w->GetUserResultPage().GetUsers().size(), 3u);  // records stay until the next search
  // Opening straight at group search selects that page and sets its caption to "查找".
  m_pBridge->ShowFindGroupPage();
  EXPECT_EQ(w->GetTab().GetActivePage(), &w->GetGroupSearchPage());
  EXPECT_EQ(Step(), "查找");
}

}  // namespace
