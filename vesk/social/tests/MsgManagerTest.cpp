// The message manager in process over a history store and a contact cache of
// the test's own: the contact tree and list, pages of 30 with the newest page
// first, typed page numbers, searches by keyword, range and time, deleting
// after the question, and backups exported and imported (another owner's
// file, a damaged file, a second import that adds nothing).
#include <windows.h>
#include <shlobj.h>

#include <commctrl.h>

#include <cstdio>
#include <ctime>

#include "AfxTestHooks.h"
#include "CHistoryMsger.h"
#include "CHtmlCtrlWnd.h"
#include "CLocalData.h"
#include "CoreGlobals.h"
#include "OrnalSkin.h"
#include "ScreenPixels.h"
#include "CMSGManagerDlg.h"
#include "SocialCommon.h"
#include "SocialTestEnv.h"
#include "TestOutput.h"
#include "WindowDriver.h"

namespace {

class MsgManagerTest : public SocialTest {
 protected:
  void SetUp() override {
    SocialTest::SetUp();
    m_strBase = testoutput::Path("msgmgr");
    ::CreateDirectoryA(m_strBase.c_str(), nullptr);
    CHistoryMsger::SetBaseFolder(m_strBase.c_str());
    CHistoryMsger::DeleteChatHistoryMsg(10001, 10002);
    CHistoryMsger::DeleteChatHistoryMsg(10001, 10003);
    CHistoryMsger::DeleteCommHistoryMsg(10001);
    // Only this test's contacts: other tests of the folder cache theirs.
    ::DeleteFileA(ProgramFile("\\Users\\10001\\LocalUsers.dat").c_str());
    ::DeleteFileA(ProgramFile("\\Users\\10001\\LocalComms.dat").c_str());
    CLocalData cache(ProgramFile(""));
    AddContact(cache, "我的好友", 10002, "青青", "");
    AddContact(cache, "同事", 10003, "老周", "周经理");
    AddContact(cache, "我的好友", 10004, "无记录", "");
    _tagLocalCommData group = {};
    group.i64CommId = 20001;
    strcpy(group.szName, "维斯演示群");
    group.nLastTime = 1700000000;
    cache.WriteLocalCommData(10001, group, false);
  }
  void TearDown() override {
    if (m_pDlg) {
      delete m_pDlg;
      m_pDlg = nullptr;
    }
    ClearContacts();
    CHistoryMsger::CloseAll();
    SocialTest::TearDown();
  }
  // The folder the manager reads its contact cache from.
  static std::string ProgramFile(const char* relative) { return social::ProgramFile(relative); }
  static void ClearContacts() {
    CLocalData cache(ProgramFile(""));
    for (int64_t id : {10002, 10003, 10004, 70001}) cache.DeleteLocalUser(10001, id);
    cache.DeleteLocalCommData(10001, 20001);
  }
  static void AddContact(CLocalData& cache, const char* group, int64_t id, const char* nick, const char* remark) {
    _tagLocalUserData u = {};
    strcpy(u.szGroupName, group);
    u.i64UserId = id;
    strcpy(u.szNickName, nick);
    strcpy(u.szRemarkName, remark);
    u.nFace = 3;
    strcpy(u.szCustomFace, "..\\..\\secret.bmp");  // not a bare name: the numbered face is used
    u.byCustomFace = 1;
    u.nLastTime = id == 10004 ? 0 : 1700000000;
    cache.WriteLocalUserData(10001, u, false);
  }
  static void Write(int64_t peer, int64_t sender, const std::string& text, int32_t when) {
    _STRU_TEXT_CHAT r;
    r.i64UserId = sender;
    r.strText = text;
    r.nTime = when;
    ASSERT_TRUE(CHistoryMsger::WriteChatHistoryMsg(10001, peer, &r));
  }
  void Open() {
    m_pDlg = new CMSGManagerDlg(m_pBridge->GetSocialLinks());
    ASSERT_TRUE(m_pDlg->Create(CMSGManagerDlg::IDD, CWnd::GetDesktopWindow()));
    ASSERT_TRUE(m_pDlg->IsReady());
    m_pDlg->ShowWindow(SW_SHOWNOACTIVATE);
  }
  void Press(int id) { ::SendMessageA(m_pDlg->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
  std::string PageText() { return testsupport::GetText(::GetDlgItem(m_pDlg->GetSafeHwnd(), IDC_MSG_PAGES)); }
  std::string Item(HTREEITEM item) { return static_cast<const char*>(m_pDlg->GetTree().GetItemText(item)); }
  void Pick(const char* range, const char* time, const char* keyword) {
    HWND d = m_pDlg->GetSafeHwnd();
    ::SendDlgItemMessageA(d, IDC_MSG_RANGE, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(range));
    ::SendDlgItemMessageA(d, IDC_MSG_TIME, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(time));
    testsupport::SetText(::GetDlgItem(d, IDC_MSG_KEYWORD), keyword);
  }

  std::string m_strBase;
  CMSGManagerDlg* m_pDlg = nullptr;
};

TEST_F(MsgManagerTest, TheTreeAndTheListShowTheCachedContacts) {
  Open();
  CHistoryTreeCtrl& tree = m_pDlg->GetTree();
  EXPECT_EQ(Item(tree.GetAllRoot()), "所有分组");
  EXPECT_EQ(Item(tree.GetGroupRoot()), "群(1)");
  ASSERT_EQ(tree.GetFriendGroups().count("同事"), 1u);
  EXPECT_EQ(Item(tree.GetFriendGroups().at("我的好友").item), "我的好友(2)");
  EXPECT_EQ(Item(tree.GetFriendGroups().at("同事").item), "同事(1)");
  EXPECT_EQ(Item(tree.GetFriendGroups().at("陌生人").item), "陌生人(0)");
  // The remark is shown; the same account twice is one node.
  EXPECT_EQ(Item(tree.FindUser(10003)->item), "周经理(10003)");
  CHistoryTreeCtrl::tagUser again;
  again.id = 10003;
  again.groupName = "同事";
  EXPECT_FALSE(tree.AddUser(again));
  EXPECT_EQ(Item(tree.GetFriendGroups().at("同事").item), "同事(1)");
  // A tampered custom face name is not followed.
  EXPECT_EQ(tree.FindUser(10003)->picture.find("secret"), std::string::npos);
  // The root is selected: every friend in the list, without the time of 10004.
  CMsgViewListCtrl& list = m_pDlg->GetList();
  ASSERT_EQ(list.GetItemCount(), 3);
  EXPECT_TRUE(::IsWindowVisible(list.GetSafeHwnd()));
  EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(m_pDlg->GetSafeHwnd(), IDC_MSG_PAGE)));
  for (int row = 0; row < 3; ++row) {
    std::string id = static_cast<const char*>(list.GetItemText(row, 2));
    std::string when = static_cast<const char*>(list.GetItemText(row, 3));
    EXPECT_EQ(when.empty(), id == "10004") << id;
  }
  Shot(m_pDlg->GetSafeHwnd(), "msgmgr_contacts");
  // The group root lists the groups with the same columns.
  tree.SelectItem(tree.GetGroupRoot());
  ASSERT_EQ(list.GetItemCount(), 1);
  EXPECT_EQ(std::string(static_cast<const char*>(list.GetItemText(0, 2))), "20001");
  // A double click on a row opens that contact's history.
  ListView_SetItemState(list.GetSafeHwnd(), 0, LVIS_SELECTED, LVIS_SELECTED);
  ::SendMessageA(m_pDlg->GetSafeHwnd(), WM_MSG_LIST_OPEN, 0, 0);
  EXPECT_EQ(tree.FindNode(tree.GetSelectedItem())->id, 20001);
}

TEST_F(MsgManagerTest, HistoriesShowTheNewestPageFirstAndPageByThirty) {
  for (int i = 1; i <= 31; ++i) Write(10002, i % 2 ? 10002 : 10001, "消息" + std::to_string(i), 1700000000 + i);
  Open();
  m_pDlg->SelectFriend(10002);
  EXPECT_EQ(m_pDlg->GetPageCount(), 2);
  EXPECT_EQ(m_pDlg->GetPage(), 2);
  EXPECT_EQ(PageText(), "页/共2页");
  ASSERT_EQ(m_pDlg->GetShown().size(), 1u);
  EXPECT_EQ(m_pDlg->GetShown()[0], "10002|消息31");
  EXPECT_TRUE(::IsWindowVisible(m_pDlg->GetView()->GetSafeHwnd()));
  EXPECT_FALSE(::IsWindowVisible(m_pDlg->GetList().GetSafeHwnd()));
  EXPECT_EQ(m_pDlg->GetView()->GetHtmlCtrl()->GetContent().empty(), false);
  Press(IDC_MSG_NEXT);  // on the last page: stays
  EXPECT_EQ(m_pDlg->GetPage(), 2);
  Press(IDC_MSG_FIRST);
  ASSERT_EQ(m_pDlg->GetShown().size(), 30u);
  EXPECT_EQ(m_pDlg->GetShown()[0], "10002|消息1");
  EXPECT_EQ(m_pDlg->GetShown()[1], "10001|消息2");
  Shot(m_pDlg->GetSafeHwnd(), "msgmgr_history");
  // Typed page numbers: out of range is refused, a good one shown.
  HWND edit = ::GetDlgItem(m_pDlg->GetSafeHwnd(), IDC_MSG_PAGE);
  for (const char* bad : {"0", "3", ""}) {
    testsupport::SetText(edit, bad);
    MSG enter = {edit, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
    EXPECT_TRUE(m_pDlg->PreTranslateMessage(&enter));
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"|请输入正确的页码!"})) << bad;
  }
  testsupport::SetText(edit, "2");
  MSG enter = {edit, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
  m_pDlg->PreTranslateMessage(&enter);
  EXPECT_EQ(m_pDlg->GetShown().size(), 1u);
  // A friend without history: no pages, buttons off.
  m_pDlg->SelectFriend(10004);
  EXPECT_EQ(PageText(), "页/共0页");
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(m_pDlg->GetSafeHwnd(), IDC_MSG_NEXT)));
  EXPECT_EQ(m_pDlg->GetHeldCount(), 0u);
}

TEST_F(MsgManagerTest, SearchesMatchKeywordRangeAndTimeAndShowMarkupAsText) {
  int32_t now = static_cast<int32_t>(time(nullptr));
  Write(10002, 10002, "明天<b>开会</b>", now - 3600);
  Write(10002, 10001, "开会地点", now - 400 * 86400);  // older than a year
  Write(10003, 10003, "周五开会", now - 10 * 86400);
  Open();
  Press(IDC_MSG_SEARCH);
  Pick("所有分组", "最近一周", "");
  Press(IDC_MSG_SEARCH);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"|请输入查找的关键字！", "|请输入查找的关键字！"}));
  struct Case {
    const char* range;
    const char* time;
    size_t found;
  } cases[] = {{"所有分组", "最近一周", 1}, {"所有分组", "最近三个月", 2}, {"所有分组", "全部", 3},
               {"同事", "全部", 1},       {"系统消息", "全部", 0},      {"群", "全部", 0}};
  for (const Case& c : cases) {
    Pick(c.range, c.time, "开会");
    Press(IDC_MSG_SEARCH);
    EXPECT_EQ(m_pDlg->GetShown().size(), c.found) << c.range << " " << c.time;
    // A search that finds nothing says so in the pane.
    bool saysNone = false;
    for (const auto& item : m_pDlg->GetView()->GetHtmlCtrl()->GetContent())
      saysNone = saysNone || item.text.find("没有找到包含\"开会\"的消息记录") != std::string::npos;
    EXPECT_EQ(saysNone, c.found == 0) << c.range << " " << c.time;
  }
  Pick("所有分组", "最近一周", "开会");
  Press(IDC_MSG_SEARCH);
  ASSERT_EQ(m_pDlg->GetShown().size(), 1u);
  // The stored text's markup is shown as its text, never interpreted.
  std::vector<hestel::tagHtmlViewItem> content = m_pDlg->GetView()->GetHtmlCtrl()->GetContent();
  bool markupAsText = false;
  for (const auto& item : content) markupAsText = markupAsText || item.text.find("<b>") != std::string::npos;
  EXPECT_TRUE(markupAsText);
  EXPECT_TRUE(Boxes().empty());
  Shot(m_pDlg->GetSafeHwnd(), "msgmgr_search");
}

TEST_F(MsgManagerTest, DeletingAsksFirstAndKeepsTheTree) {
  Write(10002, 10002, "a", 1700000001);
  Write(10003, 10003, "b", 1700000002);
  Open();
  m_pDlg->SelectFriend(10002);
  AfxTestPushBoxAnswer(IDNO);
  Press(IDC_MSG_DELETE);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"|确定要删除与青青的聊天历史记录吗?"}));
  EXPECT_EQ(CHistoryMsger::CountChatHistoryMsg(10001, 10002), 1);
  AfxTestPushBoxAnswer(IDYES);
  Press(IDC_MSG_DELETE);
  Boxes();
  EXPECT_EQ(CHistoryMsger::CountChatHistoryMsg(10001, 10002), 0);
  EXPECT_EQ(CHistoryMsger::CountChatHistoryMsg(10001, 10003), 1);
  EXPECT_EQ(PageText(), "页/共0页");
  EXPECT_NE(m_pDlg->GetTree().FindUser(10002), nullptr);
  EXPECT_EQ(m_pDlg->GetTree().FindUser(10002)->lastTime, 0);
  // A friend group: every friend of it.
  CHistoryTreeCtrl& tree = m_pDlg->GetTree();
  tree.SelectItem(tree.GetFriendGroups().at("同事").item);
  AfxTestPushBoxAnswer(IDYES);
  Press(IDC_MSG_DELETE);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"|确定要删除与同事组好友的聊天历史记录吗?"}));
  EXPECT_EQ(CHistoryMsger::CountChatHistoryMsg(10001, 10003), 0);
}

TEST_F(MsgManagerTest, BackupsRoundTripIntoAFreshAccountAndReportFailures) {
  for (int i = 1; i <= 3; ++i) Write(10002, 10002, "备份" + std::to_string(i), 1700000000 + i);
  Open();
  m_pDlg->SelectFriend(10002);
  std::string chosen = m_strBase + "\\qingqing.IMBF";  // the extension in another case is kept
  ::DeleteFileA(chosen.c_str());
  AfxTestPushFileResult(true, chosen.c_str());
  size_t dialogs = AfxTestGetDialogs().size();
  m_pDlg->ExportHistory();
  // The save dialog starts in the user's documents with the contact's name;
  // a written backup is confirmed with its path.
  ASSERT_EQ(AfxTestGetDialogs().size(), dialogs + 1);
  char documents[MAX_PATH] = "";
  ASSERT_TRUE(SUCCEEDED(::SHGetFolderPathA(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, documents)));
  EXPECT_EQ(std::string(AfxTestGetDialogs().back().initial.GetString()), std::string(documents) + "\\青青");
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"消息管理器|聊天记录已导出到:\n" + chosen}));
  ASSERT_NE(::GetFileAttributesA(chosen.c_str()), INVALID_FILE_ATTRIBUTES);
  // Exporting again over it asks first; "no" asks for another name.
  AfxTestPushFileResult(true, chosen.c_str());
  AfxTestPushBoxAnswer(IDNO);
  AfxTestPushFileResult(false, "");
  m_pDlg->ExportHistory();
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"|" + chosen + "\n已存在,要替换它吗？"}));
  // Exporting to a name without the extension adds it.
  std::string plain = m_strBase + "\\plain";
  ::DeleteFileA((plain + ".imbf").c_str());
  AfxTestPushFileResult(true, plain.c_str());
  m_pDlg->ExportHistory();
  EXPECT_NE(::GetFileAttributesA((plain + ".imbf").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"消息管理器|聊天记录已导出到:\n" + plain + ".imbf"}));

  // A damaged file and a file of another owner are refused.
  std::string damaged = m_strBase + "\\damaged.imbf";
  if (FILE* f = fopen(damaged.c_str(), "wb")) {
    fputs("<VeskHistory owner=", f);
    fclose(f);
  }
  AfxTestPushFileResult(true, damaged.c_str());
  m_pDlg->ImportHistory();
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"|无法打开备份文件,请检查备份文件是否已被破坏!"}));

  // A fresh account folder: the same messages after the import.
  delete m_pDlg;
  m_pDlg = nullptr;
  std::string fresh = m_strBase + "\\fresh";
  ::CreateDirectoryA(fresh.c_str(), nullptr);
  CHistoryMsger::SetBaseFolder(fresh.c_str());
  CHistoryMsger::DeleteChatHistoryMsg(10001, 10002);
  ClearContacts();  // the fresh account knows nobody yet
  Open();
  EXPECT_EQ(m_pDlg->GetTree().FindUser(10002), nullptr);
  AfxTestPushFileResult(true, chosen.c_str());
  m_pDlg->ImportHistory();
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"消息管理器|导入了3条消息记录（0条已经存在）"}));
  EXPECT_EQ(CHistoryMsger::CountChatHistoryMsg(10001, 10002), 3);
  ASSERT_NE(m_pDlg->GetTree().FindUser(10002), nullptr);
  Pick("所有分组", "全部", "备份");
  Press(IDC_MSG_SEARCH);
  EXPECT_EQ(m_pDlg->GetShown().size(), 3u);
  // Importing twice adds nothing.
  AfxTestPushFileResult(true, chosen.c_str());
  m_pDlg->ImportHistory();
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"消息管理器|导入了0条消息记录（3条已经存在）"}));
  EXPECT_EQ(CHistoryMsger::CountChatHistoryMsg(10001, 10002), 3);
  Shot(m_pDlg->GetSafeHwnd(), "msgmgr_imported");

  // Another owner's backup.
  m_user.GetUserInfo()->GetUserPrimaryInfo()->SetUserId(10009);
  delete m_pDlg;
  m_pDlg = nullptr;
  Open();
  AfxTestPushFileResult(true, chosen.c_str());
  m_pDlg->ImportHistory();
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"|此文件不属于您的聊天备份文件,请导入您自己的备份文件!"}));
  EXPECT_EQ(CHistoryMsger::CountChatHistoryMsg(10009, 10002), 0);
}

TEST_F(MsgManagerTest, WithoutOwnDataTheWindowIsNotReadyAndTheControllerMakesItAgain) {
  m_user.GetUserInfo()->GetUserPrimaryInfo()->SetUserId(0);
  SetCurrentUser(nullptr);
  EXPECT_FALSE(m_pBridge->ShowMsgManagerDlg());
  EXPECT_EQ(m_pBridge->GetMsgManager(), nullptr);
  SetCurrentUser(&m_user);
  m_user.GetUserInfo()->GetUserPrimaryInfo()->SetUserId(10001);
  EXPECT_TRUE(m_pBridge->ShowMsgManagerDlg());
  ASSERT_NE(m_pBridge->GetMsgManager(), nullptr);
  EXPECT_TRUE(m_pBridge->GetMsgManager()->IsReady());
  m_pBridge->ShowMsgManagerForUser(10003);
  CHistoryTreeCtrl& tree = m_pBridge->GetMsgManager()->GetTree();
  EXPECT_EQ(tree.FindNode(tree.GetSelectedItem())->id, 10003);
}

// The contact tree paints itself: a picture before each node, the selected
// node's text on its blue, and separator lines only when asked for.
TEST_F(MsgManagerTest, TheTreePaintsPicturesTheSelectionAndItsLines) {
  Open();
  m_pDlg->SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  CHistoryTreeCtrl& tree = m_pDlg->GetTree();
  // How many pixels of a colour the screen shows in a node's row (between
  // rows x0 and x1 of the tree's client area; y0, y1 inside the label).
  auto count = [&](HTREEITEM item, int x0, int x1, int y0, int y1, COLORREF colour) {
    tree.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    testsupport::WaitUntilScreenShows(tree.GetSafeHwnd());
    CRect label;
    EXPECT_TRUE(tree.GetItemRect(item, &label, TRUE));
    RECT area = {x0, label.top + y0, x1, label.top + y1};
    tree.ClientToScreen(&area);
    int n = 0;
    uint32_t wanted = (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
    for (uint32_t pixel : testsupport::ReadScreen(area)) n += (pixel & 0xFFFFFF) == wanted;
    return n;
  };
  CRect client;
  tree.GetClientRect(&client);
  HTREEITEM all = tree.GetAllRoot(), friends = tree.GetFriendGroups().at("我的好友").item;
  CRect label;
  ASSERT_TRUE(tree.GetItemRect(all, &label, TRUE));
  const int h = label.Height();
  // The folder picture (its middle is amber) in the 20 pixels at the label's left.
  EXPECT_GT(count(all, label.left, label.left + 20, 0, h, RGB(240, 200, 80)), 100);
  // The selected root's text lies on the selection blue; the other rows not.
  EXPECT_GT(count(all, label.left + 24, client.right, 0, h, RGB(11, 111, 222)), 40);
  EXPECT_EQ(count(friends, 0, client.right, 0, h, RGB(11, 111, 222)), 0);
  // No separator lines by default; asked for, one under each row, across.
  const COLORREF line = RGB(235, 235, 235);
  EXPECT_EQ(count(friends, 0, client.right, h - 1, h, line), 0);
  tree.SetShowLines(true);
  EXPECT_EQ(count(friends, 0, client.right, h - 1, h, line), client.Width());
  EXPECT_EQ(count(all, 0, client.right, h - 1, h, line), client.Width());
  Shot(m_pDlg->GetSafeHwnd(), "msgmgr_tree_lines");
  tree.SetShowLines(false);
}

// Switching between the friends' and the groups' lists changes only the
// column titles: the columns are made once; the page buttons keep their own
// look.
TEST_F(MsgManagerTest, TheListsColumnsAreMadeOnceAndThePageButtonsUnskinned) {
  Open();
  CHistoryTreeCtrl& tree = m_pDlg->GetTree();
  CMsgViewListCtrl& list = m_pDlg->GetList();
  HWND header = ListView_GetHeader(list.GetSafeHwnd());
  auto title = [&](int column) {
    char text[64] = "";
    LVCOLUMNA c = {};
    c.mask = LVCF_TEXT;
    c.pszText = text;
    c.cchTextMax = sizeof text;
    list.SendMessage(LVM_GETCOLUMNA, column, reinterpret_cast<LPARAM>(&c));
    return std::string(text);
  };
  for (HTREEITEM root : {tree.GetGroupRoot(), tree.GetAllRoot(), tree.GetGroupRoot()}) {
    tree.SelectItem(root);
    EXPECT_EQ(4, Header_GetItemCount(header));
    EXPECT_EQ(0, list.GetColumnWidth(0));
    EXPECT_EQ(200, list.GetColumnWidth(1));
    EXPECT_EQ(100, list.GetColumnWidth(2));
    EXPECT_EQ("联系人", title(1));
    EXPECT_EQ("帐号", title(2));
    EXPECT_EQ("最后会话时间", title(3));
  }
  int kind = 0;
  for (int id : {IDC_MSG_PREV, IDC_MSG_NEXT, IDC_MSG_FIRST, IDC_MSG_LAST})
    EXPECT_FALSE(dsSkinGetWindowSkin(::GetDlgItem(m_pDlg->GetSafeHwnd(), id), &kind, nullptr, 0)) << id;
  char skin[32] = "";
  ASSERT_TRUE(dsSkinGetWindowSkin(m_pDlg->GetSafeHwnd(), &kind, skin, sizeof skin));
  EXPECT_STREQ("systeminfodialog", skin);
}

}  // namespace
