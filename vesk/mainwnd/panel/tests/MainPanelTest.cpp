// The main panel with its friend list page and tray notifier, driven as the
// controller drives them after a login, under Wine on the test display.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "AfxTestHooks.h"
#include "CLocalData.h"
#include "CMainPanelDlg.h"
#include "CModifyToolDlg.h"
#include "CTrayNotifier.h"
#include "CoreGlobals.h"
#include "CUserListDlg.h"
#include "GbkText.h"
#include "PanelTestHost.h"
#include "ScreenPixels.h"
#include "WindowDriver.h"
#include "res/PanelResource.h"

namespace {

using testsupport::GetText;
using testsupport::PumpUntil;
using testsupport::PumpUntilHandled;
using testsupport::SaveScreenshot;

const char kMyFriends[] = "我的好友";
const char kStrangers[] = "陌生人";
const char kBlackList[] = "黑名单";
const char kColleagues[] = "同事";

bool Contains(const std::vector<std::string>& sent, const std::string& part) {
  for (const auto& s : sent)
    if (s.find(part) != std::string::npos) return true;
  return false;
}

std::vector<std::string> GroupNames(CUserTreeCtrl* tree) {
  std::vector<std::string> names;
  for (const auto& g : tree->Model().Groups()) names.push_back(g.name);
  return names;
}

class MainPanel : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { CPanelTestHost::InstallMedia(); }
  static void TearDownTestSuite() { CPanelTestHost::RemoveMedia(); }
  void SetUp() override {
    AfxTestHooksEnable(true);
    AfxTestHooksReset();
    host.AddFriend(20001, "阿明", kMyFriends, 2, 1, "今天很好");
    host.AddFriend(20002, "小红", kMyFriends, 0, 3, "");
    host.AddFriend(20003, "老王", kColleagues, 4, 5, "开会中");
    host.AddFriend(20004, "路人", kStrangers, 0, 99, "");
    host.AddFriend(20005, "坏人", kBlackList, 0, 9, "");
    ASSERT_TRUE(panel.Create(IDD_MAIN_PANEL, nullptr));
    list = panel.GetUserList();
    tray = panel.GetTrayNotifier();
    ASSERT_NE(nullptr, list);
    ASSERT_NE(nullptr, tray);
    panel.SetWindowPos(nullptr, 40, 40, 260, 620, SWP_NOZORDER);
  }
  void TearDown() override {
    panel.DestroyWindow();
    AfxTestHooksReset();
    AfxTestHooksEnable(false);
  }

  // What the controller does when the server says "logged in".
  void LoggedIn() {
    panel.LoadLocalContacts(CPanelTestHost::kOwnId);  // the password was accepted
    panel.ShowLoginView(0, nullptr);
    for (const char* g : {kMyFriends, kColleagues, kStrangers, kBlackList}) panel.InsertGroup(g);
    CCurrentUser& user = host.user;
    for (int i = 0; i < user.GetUserCount(); ++i) {
      CUser* u = user.GetUserByIndex(i);
      CUserPrimaryInfo* p = u->GetFriendUser()->GetUserPrimaryInfo();
      panel.AddFriendItem(u->GetGroupPtr()->GetGroupInfo()->get_mstrName().c_str(), p->GetUserId(),
                          p->GetCustomFace() != 0, p->GetFace(), p->GetCustomFaceFile().c_str(),
                          p->GetNickName().c_str(), p->GetLocalName().c_str(), p->GetEmotion().c_str(),
                          p->GetStatus(), false, false, 0);
    }
    host.user.GetUserInfo()->GetUserPrimaryInfo()->SetStatus(2);
    host.user.GetUserInfo()->GetUserPrimaryInfo()->SetEmotion("努力工作");
    panel.UpdateOwnInfo();
    PumpUntilHandled();
  }

  CPanelTestHost host;
  CMainPanelDlg panel{&host};
  CUserListDlg* list = nullptr;
  CTrayNotifier* tray = nullptr;
};

TEST_F(MainPanel, LoginViewThenTheFriendTreeInOrderWithCounts) {
  panel.ShowLoginView(SW_SHOW, nullptr);
  PumpUntilHandled();
  EXPECT_TRUE(panel.IsLoginView());
  EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(panel.m_hWnd, IDC_LOGIN_ANIMATION)));
  EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(panel.m_hWnd, IDC_STATUS_BUTTON)));
  EXPECT_FALSE(list->IsWindowVisible());
  EXPECT_TRUE(tray->IsConnecting());
  // The login animation draws a ring of dots and turns: not an empty square.
  RECT animation;
  ::GetWindowRect(::GetDlgItem(panel.m_hWnd, IDC_LOGIN_ANIMATION), &animation);
  const COLORREF highlight = ::GetSysColor(COLOR_HIGHLIGHT);
  const uint32_t lit = (GetRValue(highlight) << 16) | (GetGValue(highlight) << 8) | GetBValue(highlight);
  std::vector<uint32_t> first;
  EXPECT_TRUE(PumpUntil([&] {
    first = testsupport::ReadScreen(animation);
    return std::count(first.begin(), first.end(), lit) > 0;
  }, 5000)) << "the login animation shows no lit dot";
  EXPECT_TRUE(PumpUntil([&] { return testsupport::ReadScreen(animation) != first; }, 5000))
      << "the login animation does not turn";
  SaveScreenshot(panel.m_hWnd, "main_panel_login_view");

  LoggedIn();
  EXPECT_FALSE(tray->IsConnecting());
  EXPECT_TRUE(list->IsWindowVisible());
  CUserTreeCtrl* tree = list->GetFriendTree();
  EXPECT_EQ((std::vector<std::string>{kMyFriends, kColleagues, kStrangers, kBlackList}), GroupNames(tree));
  struct Count {
    const char* group;
    int online, total;
  } counts[] = {{kMyFriends, 1, 2}, {kColleagues, 1, 1}, {kStrangers, 0, 1}, {kBlackList, 0, 1}};
  for (const auto& c : counts) {
    int online = 0, total = 0;
    tree->Model().CountGroup(tree->Model().FindGroup(c.group), online, total);
    EXPECT_EQ(c.online, online) << c.group;
    EXPECT_EQ(c.total, total) << c.group;
  }
  EXPECT_EQ("小维", GetText(::GetDlgItem(panel.m_hWnd, IDC_NICKNAME)));
  EXPECT_EQ("在线", GetText(::GetDlgItem(panel.m_hWnd, IDC_STATUS_BUTTON)));
  EXPECT_EQ("努力工作", GetText(::GetDlgItem(panel.m_hWnd, IDC_SIGNATURE_BUTTON)));
  EXPECT_EQ(7, panel.GetFaceCtrl()->GetFaceIndex());
  EXPECT_EQ(2, tray->GetStatusIcon());
  PumpUntilHandled();
  SaveScreenshot(panel.m_hWnd, "main_panel_normal_view");
}

TEST_F(MainPanel, PresenceChangesMoveFriendsAndGoingOffLineShowsOffLine) {
  LoggedIn();
  CUserTreeCtrl* tree = list->GetFriendTree();
  auto firstOfMyFriends = [&] {
    for (const auto& row : tree->Model().BuildRows())
      if (row.item >= 0 && tree->Model().Items()[row.item].group == kMyFriends) return tree->Model().Items()[row.item].id;
    return int64_t(0);
  };
  EXPECT_EQ(20001, firstOfMyFriends());
  panel.SetFriendStatus(20002, 2);  // 1304: 小红 comes on-line
  panel.SetFriendStatus(20001, 0);  // and 阿明 goes off-line
  EXPECT_EQ(20002, firstOfMyFriends());
  // 1400 after the login: everyone and the user go off-line.
  for (int64_t id : {20001, 20002, 20003}) panel.SetFriendStatus(id, 0);
  panel.SetStatus(0);
  EXPECT_TRUE(panel.IsOffline());
  EXPECT_EQ("离线", GetText(::GetDlgItem(panel.m_hWnd, IDC_STATUS_BUTTON)));
  EXPECT_EQ(0, tray->GetStatusIcon());
  panel.SetStatus(9);  // unknown code: empty text, flag kept
  EXPECT_EQ("", GetText(::GetDlgItem(panel.m_hWnd, IDC_STATUS_BUTTON)));
  EXPECT_TRUE(panel.IsOffline());
}

TEST_F(MainPanel, StatusMenuSendsThePresenceAndAPendingOneOnlyOnce) {
  LoggedIn();
  host.TakeSent();
  panel.SendMessage(WM_COMMAND, ID_STATUS_BUSY, 0);
  EXPECT_TRUE(Contains(host.TakeSent(), "1202 id=70001 second=2 status=4"));
  EXPECT_EQ("忙碌", GetText(::GetDlgItem(panel.m_hWnd, IDC_STATUS_BUTTON)));

  panel.SetStatus(0);  // off-line now: choosing away logs in first
  panel.SendMessage(WM_COMMAND, ID_STATUS_AWAY, 0);
  EXPECT_EQ((std::vector<uint8_t>{1}), host.logins);
  EXPECT_TRUE(host.TakeSent().empty());
  EXPECT_TRUE(panel.IsLoginFromStatusMenu());
  panel.UpdateOwnInfo();  // after the login
  EXPECT_TRUE(Contains(host.TakeSent(), "1202 id=70001 second=4 status=3"));
  panel.UpdateOwnInfo();  // a later refresh sends nothing again
  EXPECT_FALSE(Contains(host.TakeSent(), "1202"));
  panel.SendMessage(WM_COMMAND, ID_STATUS_OFFLINE, 0);
  EXPECT_EQ(1, host.logOffs);
}

TEST_F(MainPanel, SignatureIsSentWhenChangedAndNeverThePlaceholder) {
  LoggedIn();
  host.TakeSent();
  HWND edit = ::GetDlgItem(panel.m_hWnd, IDC_SIGNATURE_EDIT);
  struct Case {
    const char* typed;
    const char* sent;  // null: nothing is sent
  } cases[] = {{"新的签名", "600 text=新的签名"}, {"新的签名", nullptr}, {"编辑个性签名", nullptr}, {"", "600 text="}};
  for (const auto& c : cases) {
    panel.OnEditSignature();
    EXPECT_TRUE(::IsWindowVisible(edit));
    ::SetWindowTextA(edit, c.typed);
    panel.OnSignatureKillFocus();
    EXPECT_FALSE(::IsWindowVisible(edit));
    std::vector<std::string> sent = host.TakeSent();
    if (c.sent)
      EXPECT_EQ((std::vector<std::string>{c.sent}), sent) << c.typed;
    else
      EXPECT_TRUE(sent.empty()) << c.typed;
  }
  EXPECT_EQ("编辑个性签名", GetText(::GetDlgItem(panel.m_hWnd, IDC_SIGNATURE_BUTTON)));
}

TEST_F(MainPanel, AnOfflineMessageFlashesQueuesAndOpensOnce) {
  LoggedIn();
  std::string face = CPanelTestHost::Folder() + "\\Images\\UserFace\\3.bmp";
  int plays = tray->GetSounds().GetPlayCount();
  panel.NotifyChatMessage(20002, "小红", 0, face.c_str());
  panel.NotifyChatMessage(20002, "小红", 0, face.c_str());  // a second message: one notice
  EXPECT_TRUE(list->GetFriendTree()->Model().FindItem(20002)->flashing);
  EXPECT_EQ(1u, tray->GetNoticeCount());
  EXPECT_TRUE(tray->IsBlinking());
  EXPECT_EQ(plays + 1, tray->GetSounds().GetPlayCount());
  CSysTipDlg& popup = tray->GetPopup();
  EXPECT_EQ("您有好友小红(20002)的消息", std::string(popup.GetNoticeText()));
  // It slides in to rest 28 pixels below its full height over the work
  // area's bottom, but within the screen (the display's reported work area
  // reaches below the screen here).
  RECT rcPopup, client;
  popup.GetClientRect(&client);
  popup.GetWindowRect(&rcPopup);
  const LONG height = rcPopup.bottom - rcPopup.top;
  const LONG rest = std::min<LONG>(::GetSystemMetrics(SM_CYFULLSCREEN) - client.bottom + 28,
                                   ::GetSystemMetrics(SM_CYSCREEN) - height);
  EXPECT_TRUE(PumpUntil([&] {
    popup.GetWindowRect(&rcPopup);
    return rcPopup.top == rest;
  }, 5000)) << rcPopup.top;
  EXPECT_LE(rcPopup.right, ::GetSystemMetrics(SM_CXSCREEN));
  SaveScreenshot(popup.m_hWnd, "notice_popup");

  // A double click on the tray icon opens it: the chat, then the notice goes.
  tray->SendMessage(WM_TRAYNOTIFY, 104, WM_LBUTTONDBLCLK);
  EXPECT_EQ((std::vector<int64_t>{20002}), host.chats);
  EXPECT_EQ(0u, tray->GetNoticeCount());
  EXPECT_FALSE(tray->IsBlinking());
  EXPECT_FALSE(list->GetFriendTree()->Model().FindItem(20002)->flashing);
  // Opening the friend from the list goes the same way, and the tip card
  // the pointer brought up over him goes.
  RECT item = {10, 10, 200, 40};
  list->OnItemHover(20001, &item, list->GetFriendTree());
  ASSERT_EQ((std::vector<int64_t>{20001}), host.tips);
  list->OnItemOpen(20001, list->GetFriendTree());
  EXPECT_EQ((std::vector<int64_t>{20002, 20001}), host.chats);
  EXPECT_EQ((std::vector<int64_t>{20001, 0}), host.tips) << "the tip card stays over the chat window";
}

TEST_F(MainPanel, OpenedNoticesActByTypeAndLeaveTheQueue) {
  LoggedIn();
  struct Case {
    uint16_t type;
    int64_t user;
    int32_t group;
    const char* name;
    const char* name2;
    const char* text;
    const char* window;  // what the controller is asked to show; null: nothing
    bool staysQueued;
  } cases[] = {
      {505, 0, -9, "", "", "已加入", "tip -9 0 已加入", false},
      {510, 20001, 9, "", "", "", nullptr, true},
      {511, 20001, 9, "", "", "", "tip 9 0 你已经被管理员踢出(9)群", false},
      {521, 0, 9, "", "", "建好了", "tip 9 1 建好了", false},
      {1211, 20003, 0, "老王", "", "加我", "request 20003 老王 5 加我", false},
      {1212, 20003, 0, "老王", "", "0", "pickgroup 20003 1", false},
      {1212, 20003, 0, "老王", "", "2", "pickgroup 20003 0", false},
      {1212, 20003, 0, "老王", "太忙", "1", "tip 20003 0 (20003)拒绝了你的添加好友请求, 拒绝理由：太忙", false},
      {1213, 20003, 0, "老王", "", "", "tip 20003 2 老王(20003)已经加您为好友", false},
  };
  for (const auto& c : cases) {
    NoticeInfo n;
    n.UserId = c.user;
    n.GroupId = c.group;
    n.Name = c.name;
    n.Name2 = c.name2;
    n.Text = c.text;
    n.Extra = 5;
    panel.AddSystemNotice(c.type, &n);
    ASSERT_EQ(1u, tray->GetNoticeCount()) << c.type;
    host.windows.clear();
    tray->SendMessage(WM_TRAYNOTIFY, 104, WM_LBUTTONDBLCLK);
    if (c.window)
      EXPECT_EQ((std::vector<std::string>{c.window}), host.windows) << c.type;
    else
      EXPECT_TRUE(host.windows.empty()) << c.type;
    EXPECT_EQ(c.staysQueued ? 1u : 0u, tray->GetNoticeCount()) << c.type;
    if (c.staysQueued) panel.RemoveNotice(c.type, c.user);
  }
}

TEST_F(MainPanel, SoundSwitchAndNoticesDuringTheConnectingAnimation) {
  panel.ShowLoginView(SW_SHOW, nullptr);
  int plays = tray->GetSounds().GetPlayCount();
  tray->SendMessage(WM_COMMAND, ID_TRAY_SOUND, 0);  // 关闭提示声音
  EXPECT_FALSE(tray->IsSoundOn());
  panel.NotifyChatMessage(20001, "阿明", 0, "");
  EXPECT_EQ(plays, tray->GetSounds().GetPlayCount());
  EXPECT_FALSE(tray->IsBlinking());  // the animation runs
  LoggedIn();
  EXPECT_TRUE(tray->IsBlinking());  // and the queued notice blinks once it stops
  NoticeInfo text;
  text.Text = "好友(阿明)上线";
  panel.AddSystemNotice(2, &text);  // shown at once, never queued
  EXPECT_EQ(1u, tray->GetNoticeCount());
  EXPECT_EQ("好友(阿明)上线", std::string(tray->GetPopup().GetNoticeText()));
}

// The notice pop-up's top, and where it comes to rest: 28 pixels below the
// work area's bottom less its height, but on the screen.
LONG PopupTop(CSysTipDlg& popup) {
  RECT rc;
  popup.GetWindowRect(&rc);
  return rc.top;
}
LONG PopupRest(CSysTipDlg& popup) {
  RECT rc, client;
  popup.GetClientRect(&client);
  popup.GetWindowRect(&rc);
  return std::min<LONG>(::GetSystemMetrics(SM_CYFULLSCREEN) - client.bottom + 28,
                        ::GetSystemMetrics(SM_CYSCREEN) - (rc.bottom - rc.top));
}

// A notice that comes while the last one slides out slides in and rests.
TEST_F(MainPanel, ANoticeComingWhileTheLastSlidesOutComesToRest) {
  LoggedIn();
  CSysTipDlg& popup = tray->GetPopup();
  auto top = [&] { return PopupTop(popup); };
  ::SetCursorPos(0, 0);
  NoticeInfo first;
  first.Text = "好友(阿明)上线";
  panel.AddSystemNotice(2, &first);
  const LONG rest = PopupRest(popup);
  ASSERT_TRUE(PumpUntil([&] { return top() == rest; }, 5000));
  // Its time up, it slides out; a second notice comes on its way down.
  ASSERT_TRUE(PumpUntil([&] { return top() > rest; }, 8000));
  NoticeInfo second;
  second.Text = "创建群成功";
  panel.AddSystemNotice(2, &second);
  EXPECT_TRUE(PumpUntil([&] { return top() == rest && ::IsWindowVisible(popup.m_hWnd); }, 3000)) << top() << " " << rest;
  EXPECT_EQ("创建群成功", std::string(popup.GetNoticeText()));
}

// On a machine too busy to step the slide-in within the notice's five
// seconds it still comes to rest, is seen for its time, then slides out.
TEST_F(MainPanel, ANoticeSlowToSlideInRestsThenSlidesOut) {
  LoggedIn();
  CSysTipDlg& popup = tray->GetPopup();
  auto top = [&] { return PopupTop(popup); };
  ::SetCursorPos(0, 0);
  NoticeInfo info;
  info.Text = "创建群成功";
  panel.AddSystemNotice(2, &info);
  const LONG rest = PopupRest(popup);
  // The program is held up for longer than the notice's time before its
  // first slide-in step.
  ::Sleep(5500);
  EXPECT_TRUE(PumpUntil([&] { return top() == rest && ::IsWindowVisible(popup.m_hWnd); }, 5000)) << top() << " " << rest;
  EXPECT_EQ("创建群成功", std::string(popup.GetNoticeText()));
  EXPECT_TRUE(PumpUntil([&] { return !::IsWindowVisible(popup.m_hWnd); }, 10000)) << "it stays at " << top();
}

TEST_F(MainPanel, ANoticeQueuedWithoutAConfigurationStillCountsAsAdded) {
  LoggedIn();
  SetCurrentUser(nullptr);  // no settings to say whether it also pops up
  NoticeInfo info;
  info.UserId = 20001;
  info.Name = "阿明";
  EXPECT_TRUE(tray->AddNotice(1310, info, ""));
  SetCurrentUser(&host.user);
  EXPECT_EQ(1u, tray->GetNoticeCount());
  EXPECT_TRUE(tray->IsBlinking());
}

TEST_F(MainPanel, AFriendsNewDataReachTheCachedRecord) {
  LoggedIn();
  // Added before his data arrive: cached under his number.
  panel.AddFriendItem("我的好友", 800001, false, 3, "", "800001", "", "", 2, false, false, 0);
  tagFriendItem item;
  item.userId = 800001;
  item.face = 7;
  item.nickName = "小明";
  item.remark = "明";
  item.status = 2;
  panel.UpdateFriendItem(item);
  CLocalData cache(CPanelTestHost::Folder());
  _tagLocalUserData d;
  int found = 0;
  while (cache.EnumLocalUserData(CPanelTestHost::kOwnId, d)) {
    if (d.i64UserId != 800001) continue;
    ++found;
    EXPECT_STREQ("小明", d.szNickName);
    EXPECT_STREQ("明", d.szRemarkName);
    EXPECT_STREQ("我的好友", d.szGroupName);
    EXPECT_EQ(7, d.nFace);
  }
  EXPECT_EQ(1, found);
}

TEST_F(MainPanel, ASignatureOrFaceNoticeChangesOnlyThatOfTheFriendsItem) {
  LoggedIn();
  CUserTreeCtrl* tree = list->GetFriendTree();
  tree->SetFlash(20001, true);
  // Data the tree has not been told of yet stay out of the item.
  host.user.GetUser(20001)->GetFriendUser()->GetUserPrimaryInfo()->SetNickName("新名字");
  EXPECT_TRUE(panel.UpdataItemEmotion(20001, "出差"));
  EXPECT_TRUE(panel.UpdataItemFace(20001, "20001.bmp"));
  const tagUserTreeItem* item = tree->Model().FindItem(20001);
  ASSERT_NE(nullptr, item);
  EXPECT_EQ("出差", item->signature);
  EXPECT_TRUE(item->customFace);
  EXPECT_EQ("20001.bmp", item->customFaceFile);
  EXPECT_EQ("阿明", item->nickName);
  EXPECT_EQ(2, item->status);
  EXPECT_TRUE(item->flashing);
  EXPECT_EQ("开会中", tree->Model().FindItem(20003)->signature);
  EXPECT_FALSE(panel.UpdataItemEmotion(777, "x"));  // no such friend
}

TEST_F(MainPanel, TheAdvertLineTakesTheTextAdvertsOfItsPlaceOnceEach) {
  const CToolTipStaticCtrl& line = panel.GetAdvertLine();
  auto texts = [&] {
    std::vector<std::string> out;
    for (int i = 0; i < line.GetCount(); ++i) out.push_back(line.GetText(i));
    return out;
  };
  const std::vector<std::string> builtIn{CMainPanelDlg::kBuiltInAdvert};
  CAdvertDownloadInfo* adverts = host.user.GetAdvertDownloadInfo();
  auto advert = [&](int place, const char* text, bool picture) {
    tagAdvertDownload a;
    a.nKind = place;
    a.strText = text;
    a.bPicture = picture;
    adverts->Add(a);
  };
  advert(5, "elsewhere", false);
  panel.LoadAdvertLine();
  EXPECT_EQ(builtIn, texts());  // nothing for this line: the built-in text stays
  advert(3, "first", false);
  advert(3, "a picture", true);
  advert(3, "second", false);
  panel.LoadAdvertLine();
  const std::vector<std::string> two{"first", "second"};
  EXPECT_EQ(two, texts());
  panel.LoadAdvertLine();  // the list again: the same line, not twice the adverts
  EXPECT_EQ(two, texts());
  adverts->Clear();
  panel.LoadAdvertLine();
  EXPECT_EQ(builtIn, texts());
}

TEST_F(MainPanel, CachedContactsAppearAtTheNextLoginBeforeTheServerAnswers) {
  LoggedIn();  // writes the cache
  _tagLocalCommData group = {};
  group.i64CommId = 300;
  gbk::CopyBounded(group.szName, sizeof group.szName, "项目群");
  group.nLastTime = 1700000000;
  CLocalData(CPanelTestHost::Folder()).WriteLocalCommData(CPanelTestHost::kOwnId, group, false);
  // One friend was chatted with; his record is written again at the next
  // login and keeps the time.
  _tagLocalUserData chatted = {};
  chatted.i64UserId = 20001;
  chatted.nLastTime = 1700000100;
  CLocalData(CPanelTestHost::Folder()).WriteLocalUserData(CPanelTestHost::kOwnId, chatted, true);
  panel.AddFriendItem(kMyFriends, 20001, false, 1, "", "阿明", "", "", 2, false, false, 0);
  CFriendUser* amin = host.user.GetUser(20001)->GetFriendUser();
  amin->SetCamera(1);
  amin->GetUserPrimaryInfo()->SetExtraText("x");

  CMainPanelDlg next{&host};
  ASSERT_TRUE(next.Create(IDD_MAIN_PANEL, nullptr));
  next.ShowLoginView(SW_SHOW, nullptr);
  next.LoadLocalContacts(CPanelTestHost::kOwnId);
  CUserTreeCtrl* tree = next.GetUserList()->GetFriendTree();
  EXPECT_EQ(5u, tree->Model().Items().size());
  ASSERT_NE(nullptr, tree->Model().FindItem(20003));
  EXPECT_EQ(kColleagues, tree->Model().FindItem(20003)->group);
  EXPECT_EQ(0, tree->Model().FindItem(20003)->status);  // off-line until the server says
  EXPECT_EQ((std::vector<std::string>{kMyFriends, kColleagues, kStrangers, kBlackList}), GroupNames(tree));
  // The group is not in the data model yet: it waits for the server.
  EXPECT_TRUE(next.GetUserList()->GetGroupTree()->Model().Items().empty());
  // The recent contacts: every cached user, the one chatted with first; a
  // friend the data model knows with his data and flags. Choosing the
  // recent tab twice adds no rows.
  CUserListDlg* nextList = next.GetUserList();
  nextList->SelectTab(IDC_TAB_RECENT);
  const CUserTreeModel& recent = nextList->GetRecentTree()->Model();
  size_t rows = recent.Items().size();
  nextList->SelectTab(IDC_TAB_FRIENDS);
  nextList->SelectTab(IDC_TAB_RECENT);
  EXPECT_EQ(5u, rows);
  EXPECT_EQ(rows, recent.Items().size());
  std::vector<tagUserTreeRow> order = recent.BuildRows();
  ASSERT_FALSE(order.empty());
  ASSERT_GE(order[0].item, 0);
  EXPECT_EQ(20001, recent.Items()[order[0].item].id);
  const tagUserTreeItem* first = recent.FindItem(20001);
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(1700000100u, first->time);
  EXPECT_EQ(2, first->status);
  EXPECT_TRUE(first->flagA);   // the camera
  EXPECT_FALSE(first->flagB);  // a text of the friend record
  ASSERT_NE(nullptr, recent.FindItem(20003));
  EXPECT_FALSE(recent.FindItem(20003)->flagA);
  EXPECT_TRUE(recent.FindItem(20003)->flagB);
  next.DestroyWindow();
}

TEST_F(MainPanel, TheOneLineEditDialogRenamesAFriendGroup) {
  LoggedIn();
  host.TakeSent();
  std::string caption;
  AfxTestSetModalResponder([&](CDialog* dlg) {
    caption = GetText(dlg->m_hWnd);
    ::SetDlgItemTextA(dlg->m_hWnd, IDC_MODIFY_EDIT, "朋友");
    dlg->PostMessage(WM_COMMAND, IDOK, 0);
  });
  ASSERT_TRUE(list->GetFriendTree()->SelectGroupItem(kColleagues));
  list->SendMessage(WM_COMMAND, ID_GROUP_RENAME, 0);
  EXPECT_EQ("分组重命名", caption);
  EXPECT_EQ((std::vector<std::string>{"1206 op=7 name=朋友 oldname=同事 kind=2"}), host.TakeSent());
  EXPECT_GE(list->GetFriendTree()->Model().FindGroup("朋友"), 0);
  EXPECT_EQ("朋友", list->GetLastGroupName());
}

TEST_F(MainPanel, FixedGroupNamesAreRefusedOnEveryPath) {
  LoggedIn();
  host.TakeSent();
  // The menu's rename of a fixed group only warns.
  ASSERT_TRUE(list->GetFriendTree()->SelectGroupItem(kStrangers));
  list->SendMessage(WM_COMMAND, ID_GROUP_RENAME, 0);
  ASSERT_EQ(1u, AfxTestGetBoxes().size());
  EXPECT_EQ("警告", std::string(AfxTestGetBoxes()[0].caption));
  // The dialog does not accept a fixed name or blanks for a new group.
  int rounds = 0;
  AfxTestSetModalResponder([&](CDialog* dlg) {
    if (dlg->GetTemplateID() != IDD_MODIFY_TOOL) return;
    ++rounds;
    ::SetDlgItemTextA(dlg->m_hWnd, IDC_MODIFY_EDIT, rounds == 1 ? kBlackList : "   ");
    dlg->PostMessage(WM_COMMAND, IDOK, 0);
    if (rounds == 1) dlg->PostMessage(WM_COMMAND, IDCANCEL, 0);
  });
  list->SendMessage(WM_COMMAND, ID_GROUP_NEW, 0);
  list->SendMessage(WM_COMMAND, ID_GROUP_NEW, 0);
  EXPECT_EQ(2, rounds);
  EXPECT_TRUE(host.TakeSent().empty());
  // In-place: a node renamed to a fixed name or emptied goes back.
  CUserTreeCtrl* tree = list->GetFriendTree();
  tree->DeleteGroup(kBlackList);
  ASSERT_TRUE(tree->UpdataGroupName(kColleagues, kBlackList));  // as the tree's own editor does
  list->OnItemRenamed(2, kBlackList, kColleagues, 0);
  EXPECT_GE(tree->Model().FindGroup(kColleagues), 0);
  EXPECT_TRUE(host.TakeSent().empty());
  tree->InsertGroupItem("我的好友 ", false);  // not fixed: the blank makes it another name
  list->OnItemRenamed(1, "我的好友 ", "", 0);
  EXPECT_EQ((std::vector<std::string>{"1206 op=1 name=我的好友%20 oldname=我的好友%20 kind=3"}), host.TakeSent());
}

// With auto-hide on, a panel pushed to the top of the screen slides up once
// the mouse is elsewhere, until a 3-pixel strip is left; the mouse over the
// strip brings it back down to the top, where it stays while the mouse is
// over it; off again, it slides up again.
TEST_F(MainPanel, AutoHideSlidesUpAndComesBackUnderTheMouse) {
  LoggedIn();
  CStyleConfig* style = host.user.GetConfig()->get_moStyleCfg();
  ASSERT_NE(style, nullptr);
  style->set_mbFormAutoHide(true);
  panel.SetWindowPos(nullptr, 300, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  panel.ShowWindow(SW_SHOW);
  panel.ApplyStyleConfig();
  auto place = [&] {
    CRect rc;
    panel.GetWindowRect(&rc);
    return rc;
  };
  const int height = place().Height();
  ::SetCursorPos(900, 700);
  ASSERT_TRUE(PumpUntil([&] { return place().bottom == 3; }, 5000)) << "the panel stays at " << place().top;
  EXPECT_EQ(place().Height(), height);

  // The mouse comes over the strip the panel left.
  ::SetCursorPos(place().left + 100, 1);
  panel.SendMessage(WM_NCMOUSEMOVE, HTCAPTION, MAKELPARAM(place().left + 100, 1));
  ASSERT_TRUE(PumpUntil([&] { return place().top == 0; }, 5000)) << "the panel stays at " << place().top;
  // Twice the watch looks at the mouse over the panel, and leaves it.
  ::SetCursorPos(place().left + 100, 200);
  const int checks = panel.GetTopWatchChecks();
  ASSERT_TRUE(PumpUntil([&] { return panel.GetTopWatchChecks() >= checks + 2; }, 10000));
  PumpUntilHandled();
  EXPECT_EQ(place().top, 0) << "the panel left while the mouse was over it";

  ::SetCursorPos(900, 700);
  EXPECT_TRUE(PumpUntil([&] { return place().bottom == 3; }, 5000)) << "the panel stays at " << place().top;
  style->set_mbFormAutoHide(false);
  panel.ApplyStyleConfig();
}

// A 24-bit BMP of one colour.
void WriteBmp(const std::string& path, int size, COLORREF colour) {
  int row = (size * 3 + 3) / 4 * 4;
  std::vector<unsigned char> bytes(54 + row * size, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<unsigned char>(v >> (8 * i));
  };
  bytes[0] = 'B';
  bytes[1] = 'M';
  put32(2, static_cast<uint32_t>(bytes.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(size));
  put32(22, static_cast<uint32_t>(size));
  bytes[26] = 1;
  bytes[28] = 24;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      unsigned char* p = &bytes[54 + y * row + x * 3];
      p[0] = GetBValue(colour);
      p[1] = GetGValue(colour);
      p[2] = GetRValue(colour);
    }
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_NE(nullptr, f);
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

TEST_F(MainPanel, FacesFromTheNetworkAreBoundedAndFallBack) {
  LoggedIn();
  // The custom face names a file outside the face folder (one is there),
  // and the face number is no shipped face.
  const std::string evil = CPanelTestHost::Folder() + "\\evil.bmp";
  WriteBmp(evil, 22, RGB(255, 0, 0));
  std::string longName(40, 'n');
  const char* longGroup = "一个非常非常非常非常长的分组名字啊啊";
  panel.AddFriendItem(longGroup, 20010, true, 999, "..\\..\\evil.bmp", longName.c_str(), "", "", 2, false, false, 0);
  const tagUserTreeItem* item = list->GetFriendTree()->Model().FindItem(20010);
  ASSERT_NE(nullptr, item);
  EXPECT_EQ(31u, item->nickName.size());
  EXPECT_LE(item->group.size(), 31u);
  EXPECT_EQ(0u, item->group.size() % 2);  // cut between characters
  CLocalData cache(CPanelTestHost::Folder());
  _tagLocalUserData d;
  bool found = false;
  while (cache.EnumLocalUserData(CPanelTestHost::kOwnId, d))
    if (d.i64UserId == 20010) {
      found = true;
      EXPECT_EQ(30u, strlen(d.szGroupName));
    }
  EXPECT_TRUE(found);
  // The row draws face 4 in place of both: the same picture as a friend of
  // face 4 beside it.
  panel.AddFriendItem(longGroup, 20011, false, 4, "", "对照", "", "", 2, false, false, 0);
  CUserTreeCtrl* tree = list->GetFriendTree();
  ::SetCursorPos(1200, 1000);
  tree->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  RECT bad = tree->GetItemScreenRect(20010), good = tree->GetItemScreenRect(20011);
  ASSERT_LT(bad.top, bad.bottom);
  ASSERT_EQ(bad.bottom - bad.top, good.bottom - good.top);
  RECT badFace = {bad.left, bad.top, bad.left + 40, bad.bottom}, goodFace = {good.left, good.top, good.left + 40, good.bottom};
  // Until the screen shows both rows drawn alike (what is checked below).
  PumpUntil([&] {
    std::vector<uint32_t> a = testsupport::ReadScreen(badFace), b = testsupport::ReadScreen(goodFace);
    return !b.empty() && a == b;
  }, 5000);
  std::vector<uint32_t> drawn = testsupport::ReadScreen(badFace), expected = testsupport::ReadScreen(goodFace);
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(expected, drawn);
  size_t red = 0;
  for (uint32_t pixel : drawn) red += (pixel & 0xFFFFFF) == 0xFF0000;
  EXPECT_EQ(0u, red);
  ::DeleteFileA(evil.c_str());
}

TEST_F(MainPanel, WebTabsFollowTheirRightsWithTheirOwnPicturesScrollAndHide) {
  LoggedIn();
  host.user.GetIMUserLevel()->SetUserLevel(3);
  std::string advert = CPanelTestHost::Folder() + "\\Images\\Advert\\";
  ::CreateDirectoryA(advert.c_str(), nullptr);
  FILE* picture = fopen((advert + "game.png").c_str(), "wb");
  ASSERT_NE(nullptr, picture);
  fclose(picture);
  // New rights (a "TAB.XML" read again): the column gets their tabs at once.
  ASSERT_TRUE(host.tabs.ParseTabXML(
      "<xml><tab level=\"0\" caption=\"游戏\" url=\"h/game\" own=\"1\" image=\"h/pic/game.png\"/>"
      "<tab level=\"0\" caption=\"新闻\" url=\"h/news\" own=\"0\" image=\"h/pic/news.png\"/>"
      "<tab level=\"0\" caption=\"音乐\" url=\"h/music\" own=\"1\" image=\"h/pic/missing.png\"/>"
      "<tab level=\"9\" caption=\"高级\" url=\"h/vip\" own=\"0\" image=\"\"/>"
      "<tab level=\"0\" caption=\"五\" url=\"h/5\" own=\"0\" image=\"\"/>"
      "<tab level=\"0\" caption=\"六\" url=\"h/6\" own=\"0\" image=\"\"/></xml>"));
  panel.RecalcLayout();
  const std::vector<CTabBtn*>& tabs = panel.GetWebTabs();
  ASSERT_EQ(6u, tabs.size());
  EXPECT_EQ(advert + "game.png", tabs[0]->GetImgPath());       // its own picture
  EXPECT_EQ(advert + "mainpage.png", tabs[1]->GetImgPath());   // not its own: the default
  EXPECT_EQ(advert + "mainpage.png", tabs[2]->GetImgPath());   // its own is missing
  EXPECT_EQ("新闻", GetText(tabs[1]->m_hWnd));
  EXPECT_TRUE(tabs[0]->IsWindowVisible());
  EXPECT_FALSE(tabs[3]->IsWindowVisible());  // above the user's level
  HWND friendTab = ::GetDlgItem(panel.m_hWnd, IDC_FRIEND_TAB);
  EXPECT_TRUE(::IsWindowVisible(friendTab));
  panel.RecalcLayout();  // the same rights again: the same buttons
  EXPECT_EQ(tabs[0], panel.GetWebTabs()[0]);

  // Scrolling: down as far as the count less five, the friend tab hidden
  // while scrolled, the offset kept in the style configuration.
  auto press = [&](int id) { ::SendMessageA(panel.m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); };
  CStyleConfig* style = host.user.GetConfig()->get_moStyleCfg();
  press(IDC_TAB_DOWN);
  press(IDC_TAB_DOWN);
  EXPECT_EQ(1, panel.GetTabOffset());
  EXPECT_EQ(1, style->GetInt("HideBtnTop", -1));
  EXPECT_FALSE(::IsWindowVisible(friendTab));
  press(IDC_TAB_UP);
  press(IDC_TAB_UP);
  EXPECT_EQ(0, panel.GetTabOffset());
  EXPECT_EQ(0, style->GetInt("HideBtnTop", -1));
  EXPECT_TRUE(::IsWindowVisible(friendTab));

  // Hide-left: the column goes, the page moves to x = 5 and widens by 30;
  // the setting is stored; again brings it back.
  auto pageRect = [&] {
    CRect rc;
    list->GetWindowRect(&rc);
    panel.ScreenToClient(&rc);
    return rc;
  };
  CRect before = pageRect();
  EXPECT_EQ(35, before.left);
  ::SendMessageA(::GetDlgItem(panel.m_hWnd, IDC_HIDE_LEFT), BM_CLICK, 0, 0);
  EXPECT_TRUE(panel.IsLeftHidden());
  EXPECT_TRUE(style->Get_HideLeft());
  CRect hidden = pageRect();
  EXPECT_EQ(5, hidden.left);
  EXPECT_EQ(before.Width() + 30, hidden.Width());
  EXPECT_FALSE(::IsWindowVisible(friendTab));
  EXPECT_FALSE(tabs[0]->IsWindowVisible());
  SaveScreenshot(panel.m_hWnd, "main_panel_left_hidden");
  ::SendMessageA(::GetDlgItem(panel.m_hWnd, IDC_HIDE_LEFT), BM_CLICK, 0, 0);
  EXPECT_FALSE(panel.IsLeftHidden());
  EXPECT_FALSE(style->Get_HideLeft());
  EXPECT_EQ(before, pageRect());
  EXPECT_TRUE(tabs[0]->IsWindowVisible());
  SaveScreenshot(panel.m_hWnd, "main_panel_web_tabs");
  ::DeleteFileA((advert + "game.png").c_str());
}

// The tray menu's presence items and 打开主面板, the status menu's and the
// face menu's window items.
TEST_F(MainPanel, TrayAndMenuCommandsSetThePresenceAndOpenWindows) {
  LoggedIn();
  host.TakeSent();
  host.TakeCalls();
  auto tray = [&](UINT id) { panel.GetTrayNotifier()->SendMessage(WM_COMMAND, id, 0); };
  struct Case {
    UINT id;
    const char* sent;
    const char* shown;
  } cases[] = {{ID_TRAY_AWAY, "1202 id=70001 second=2 status=3", "离开"},
               {ID_TRAY_BUSY, "1202 id=70001 second=3 status=4", "忙碌"},
               {ID_TRAY_INVISIBLE, "1202 id=70001 second=4 status=1", "隐身"},
               {ID_TRAY_ONLINE, "1202 id=70001 second=1 status=2", "在线"}};
  // The presence shown carries the check mark in the tray menu and the
  // status menu, and no other presence item does.
  auto checked = [](CMenu* popup, UINT first) {
    std::vector<UINT> on;
    for (UINT id = first; popup && id < first + 5; ++id)
      if (::GetMenuState(popup->m_hMenu, id, MF_BYCOMMAND) & MF_CHECKED) on.push_back(id);
    return on;
  };
  for (const Case& c : cases) {
    tray(c.id);
    EXPECT_TRUE(Contains(host.TakeSent(), c.sent)) << c.sent;
    EXPECT_EQ(c.shown, GetText(::GetDlgItem(panel.m_hWnd, IDC_STATUS_BUTTON)));
    EXPECT_EQ(std::vector<UINT>{c.id}, checked(panel.GetTrayNotifier()->GetMenuPopup(), ID_TRAY_ONLINE)) << c.shown;
    const UINT statusItem = c.id - ID_TRAY_ONLINE + ID_STATUS_ONLINE;
    EXPECT_EQ(std::vector<UINT>{statusItem}, checked(panel.GetStatusPopup(), ID_STATUS_ONLINE)) << c.shown;
  }
  panel.SetStatus(0);
  EXPECT_EQ(std::vector<UINT>{ID_TRAY_OFFLINE}, checked(panel.GetTrayNotifier()->GetMenuPopup(), ID_TRAY_ONLINE));
  EXPECT_EQ(std::vector<UINT>{ID_STATUS_OFFLINE}, checked(panel.GetStatusPopup(), ID_STATUS_ONLINE));
  panel.SetStatus(2);
  // 打开主面板 brings the panel back from the tray.
  panel.ShowWindow(SW_HIDE);
  tray(ID_TRAY_SHOWPANEL);
  EXPECT_TRUE(panel.IsWindowVisible());
  // The status menu's and the face menu's windows.
  for (UINT id : {ID_STATUS_SYSSET, ID_STATUS_MYINFO, ID_FACE_MYINFO, ID_FACE_CHANGE, ID_FACE_SYSSET})
    panel.SendMessage(WM_COMMAND, id, 0);
  EXPECT_EQ((std::vector<std::string>{"ShowSetSysInfoDlg", "ShowSetPersonalInfoDlg", "ShowSetPersonalInfoDlg",
                                      "ShowSetPerFace", "ShowSetSysInfoDlg"}),
            host.TakeCalls());
  EXPECT_TRUE(host.TakeSent().empty());
}

// The taskbar created again (the shell restarted, as when the program that
// ran it quits): the icons it showed are gone, and the panel, told by the
// message broadcast to every top-level window, puts its icon back.
TEST_F(MainPanel, TheTrayIconComesBackWhenTheTaskbarIsCreatedAgain) {
  LoggedIn();
  NOTIFYICONDATAA data = tray->GetTrayData();
  ASSERT_TRUE(::Shell_NotifyIconA(NIM_MODIFY, &data)) << "the icon is in the tray";
  ASSERT_TRUE(::Shell_NotifyIconA(NIM_DELETE, &data));  // the shell lost it
  ASSERT_FALSE(::Shell_NotifyIconA(NIM_MODIFY, &data)) << "no icon left to change";
  panel.SendMessage(::RegisterWindowMessageA("TaskbarCreated"), 0, 0);
  EXPECT_TRUE(::Shell_NotifyIconA(NIM_MODIFY, &data)) << "the icon is back";
  // Once more while the shell still has it: nothing breaks, it stays.
  panel.SendMessage(::RegisterWindowMessageA("TaskbarCreated"), 0, 0);
  EXPECT_TRUE(::Shell_NotifyIconA(NIM_MODIFY, &data));
}

// WM_USER+255: a friend off line or invisible shown as on line (1), or as the
// data model holds him (0), in the tree and his chat window; the data model
// keeps its value.
TEST_F(MainPanel, AFriendsPresenceCanBeShownOnLineForAWhile) {
  LoggedIn();
  host.TakeCalls();
  CUserTreeCtrl* tree = list->GetFriendTree();
  host.chatManager = true;
  panel.SendMessage(WM_USER + 255, 20002, 1);
  EXPECT_EQ(2, tree->Model().FindItem(20002)->status);
  EXPECT_EQ(0, host.user.GetUser(20002)->GetFriendUser()->GetUserPrimaryInfo()->GetStatus());
  panel.SendMessage(WM_USER + 255, 20002, 0);
  EXPECT_EQ(0, tree->Model().FindItem(20002)->status);
  EXPECT_EQ((std::vector<std::string>{"UpdateChatPeer 20002", "UpdateChatPeer 20002"}), host.TakeCalls());
  // Not for a friend on line, another mode, an unknown user, or without a
  // chat manager.
  panel.SendMessage(WM_USER + 255, 20001, 1);
  panel.SendMessage(WM_USER + 255, 20002, 2);
  panel.SendMessage(WM_USER + 255, 999, 1);
  host.chatManager = false;
  panel.SendMessage(WM_USER + 255, 20002, 1);
  EXPECT_EQ(0, tree->Model().FindItem(20002)->status);
  EXPECT_TRUE(host.TakeCalls().empty());
}

}  // namespace
