// The friend tip card, the map window and the news pop-ups on the test
// display, with a screenshot of each.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "AfxTestHooks.h"
#include "CBombWndDlg.h"
#include "CHtmlCtrl.h"
#include "CHtmlCtrlWnd.h"
#include "CMainPanelDlg.h"
#include "CPalvorEx.h"
#include "CUserTipBar.h"
#include "CWebJScript.h"
#include "PanelTestHost.h"
#include "WindowDriver.h"
#include "res/PanelResource.h"

namespace {

using testsupport::PumpUntil;
using testsupport::PumpUntilHandled;
using testsupport::SaveScreenshot;

class InfoWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    AfxTestHooksEnable(true);
    AfxTestHooksReset();
    CPanelTestHost::InstallMedia();
    host.AddFriend(20001, "阿<b>明", "我的好友", 2, 1, "签名&\"x\"");
    host.user.SetLoginKey(4321);
    ASSERT_TRUE(panel.Create(IDD_MAIN_PANEL, nullptr));
    panel.SetWindowPos(nullptr, 300, 40, 260, 620, SWP_NOZORDER);
    host.TakeCalls();
  }
  void TearDown() override {
    panel.DestroyWindow();
    CPanelTestHost::RemoveMedia();
    AfxTestHooksReset();
    AfxTestHooksEnable(false);
  }
  CPanelTestHost host;
  CMainPanelDlg panel{&host};
};

CStringArray Args(std::initializer_list<const char*> items) {
  CStringArray args;
  for (const char* item : items) args.Add(item);
  return args;
}

TEST_F(InfoWindows, TheTipCardShowsAFriendEscapedAndHidesWhenLeft) {
  CUserTipBar tip{&host};
  ASSERT_TRUE(tip.Create(CUserTipBar::IDD, nullptr));
  tip.SetWindowPos(nullptr, 40, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  EXPECT_FALSE(tip.ShowUser(999));  // neither the own user nor a friend
  host.user.GetUser(20001)->GetFriendUser()->GetDetails().nOnlineMinutes = 5400;  // level 3
  ASSERT_TRUE(tip.ShowUser(20001));
  EXPECT_TRUE(tip.IsWindowVisible());
  const CStringArray& card = tip.GetCard();
  ASSERT_EQ(6, card.GetSize());
  // Name and signature join the page's markup escaped, and the view shows
  // them as the text they are.
  EXPECT_STREQ("阿&lt;b&gt;明(20001)", card[1]);
  EXPECT_STREQ("签名&amp;&quot;x&quot;", card[2]);
  std::vector<hestel::tagHtmlViewItem> shown = tip.GetView()->GetHtmlCtrl()->GetContent();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ("阿<b>明(20001)", shown[0].name);
  EXPECT_EQ(0u, shown[0].text.find("签名&\"x\"\n")) << shown[0].text;
  std::string level = static_cast<const char*>(card[3]);
  EXPECT_NE(std::string::npos, level.find("107.gif"));
  EXPECT_STREQ("<span>还没有好友评价</span>", card[4]);
  EXPECT_STREQ("0", card[5]);
  PumpUntilHandled();
  SaveScreenshot(tip.m_hWnd, "friend_tip_card");
  // The links: 资料 and 地图 reach the controller.
  CStringArray info = Args({"资料"});
  tip.JsFuncCall(info);
  CStringArray map = Args({"地图"});
  tip.JsFuncCall(map);
  EXPECT_EQ((std::vector<std::string>{"ShowFriendInfoDlg 20001", "ShowUserOnMap 20001"}), host.TakeCalls());
  // Leaving: hidden at the first tick with the cursor outside.
  ::SetCursorPos(1200, 1000);
  tip.StartHideTimer();
  EXPECT_TRUE(PumpUntil([&] { return !tip.IsWindowVisible(); }, 3000));
  tip.DestroyWindow();
}

TEST_F(InfoWindows, TheMapWindowLoadsItsPageAndAnswersThePagesCommands) {
  CPalvorEx map{&host};
  ASSERT_TRUE(map.Create(CPalvorEx::IDD, nullptr));
  EXPECT_EQ(1, map.IsFixed());
  map.LoadMap();
  std::string first = map.GetAddress();
  EXPECT_NE(std::string::npos, first.find("/map.aspx?uin=70001&key=4321&r=")) << first;
  map.LoadMap();
  EXPECT_NE(first, map.GetAddress());  // seeded once: two loads differ
  map.SetWindowPos(nullptr, 560, 40, 420, 400, SWP_NOZORDER | SWP_SHOWWINDOW);
  PumpUntilHandled();
  SaveScreenshot(map.m_hWnd, "map_window");
  // Chat with the own number: the personal settings instead.
  CStringArray own = Args({"0", "70001"});
  map.JsFuncCall(own);
  EXPECT_EQ(std::vector<std::string>{"ShowSetPersonalInfoDlg"}, host.TakeCalls());
  // A stranger: asked, then the add-friend dialog on yes.
  AfxTestPushBoxAnswer(IDYES);
  CStringArray stranger = Args({"0", "555"});
  map.JsFuncCall(stranger);
  EXPECT_EQ(std::vector<std::string>{"ShowAddFriendDlg 555  0 0"}, host.TakeCalls());
  ASSERT_EQ(1u, AfxTestGetBoxes().size());
  EXPECT_NE(-1, AfxTestGetBoxes()[0].text.Find("555"));
  // Wrong counts and ids are refused with a message.
  AfxTestHooksReset();
  CStringArray few = Args({"1"});
  map.JsFuncCall(few);
  CStringArray bad = Args({"1", "-3", "x"});
  map.JsFuncCall(bad);
  EXPECT_EQ(2u, AfxTestGetBoxes().size());
  EXPECT_TRUE(host.TakeCalls().empty());
  // Only numbers move the map.
  CStringArray centre = Args({"5", "12.5", "30"});
  map.JsFuncCall(centre);
  EXPECT_NE(std::string::npos, map.GetAddress().find("&x=12.5&y=30"));
  CStringArray evil = Args({"5", "1&uin=9", "2"});
  map.JsFuncCall(evil);
  EXPECT_EQ(std::string::npos, map.GetAddress().find("uin=9"));

  // 3: a profile with the nickname and the flag the page gives.
  CStringArray profile = Args({"3", "555", "路人", "1"});
  map.JsFuncCall(profile);
  CStringArray profileNoFlag = Args({"3", "556", "路过", "0"});
  map.JsFuncCall(profileNoFlag);
  EXPECT_EQ((std::vector<std::string>{"ShowUserInfoDlg 555 路人 1", "ShowUserInfoDlg 556 路过 0"}), host.TakeCalls());
  // 2: a friend's state goes to the page's callback; a user the data model
  // does not hold is unknown; no user, no answer.
  std::vector<std::string> scripts;
  CWebJScript::SetCallHook([&](const std::string& function, const std::vector<std::string>& items) {
    std::string line = function;
    for (const std::string& item : items) line += "|" + item;
    scripts.push_back(line);
  });
  for (auto state : {Args({"2", "onState", "20001"}), Args({"2", "onState", "999"}), Args({"2", "onState", "0"})})
    map.JsFuncCall(state);
  EXPECT_EQ((std::vector<std::string>{"onState|20001|在线|好友", "onState|999|未知|非好友"}), scripts);
  // 4: once the page is ready after ShowUser, it moves to the user, once;
  // ShowUser(0) reloads without moving.
  scripts.clear();
  CStringArray ready = Args({"4", "x"});
  map.ShowUser(20001);
  map.JsFuncCall(ready);
  map.JsFuncCall(ready);
  map.ShowUser(0);
  map.JsFuncCall(ready);
  EXPECT_EQ(std::vector<std::string>{"JsCallBackMoveToUser|20001"}, scripts);
  CWebJScript::SetCallHook(nullptr);
  map.DestroyWindow();
}

TEST_F(InfoWindows, NewsPopUpsOpenCloseThroughThePanelAndCheckTheirAddress) {
  ASSERT_TRUE(panel.ShowBombWnd(0, 150, 250, "系统维护通知"));
  ASSERT_TRUE(panel.ShowBombWnd(1, 200, 300, "javascript:alert(1)"));
  ASSERT_TRUE(panel.ShowBombWnd(1, 200, 300, "http://news.example/today"));
  ASSERT_EQ(3u, panel.GetBombWnds().size());
  CBombWndDlg* system = panel.GetBombWnds()[0];
  EXPECT_NE(std::string::npos, system->GetAddress().find("/CSS/BombWnd.html"));
  EXPECT_EQ("about:blank", panel.GetBombWnds()[1]->GetAddress());
  EXPECT_EQ("http://news.example/today", panel.GetBombWnds()[2]->GetAddress());
  EXPECT_TRUE(system->IsWindowVisible());
  PumpUntilHandled();
  SaveScreenshot(system->m_hWnd, "news_popup_system");
  // Closing one deletes only that one.
  CBombWndDlg* news = panel.GetBombWnds()[2];
  news->SendMessage(WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(PumpUntil([&] { return panel.GetBombWnds().size() == 2; }, 3000));
  EXPECT_EQ(system, panel.GetBombWnds()[0]);
  // A pointer the panel does not know is ignored.
  panel.SendMessage(WM_BOMBWND_CLOSED, 12345, 0);
  EXPECT_EQ(2u, panel.GetBombWnds().size());
}

}  // namespace
