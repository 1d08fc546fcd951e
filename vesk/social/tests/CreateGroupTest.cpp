// The create-group window of the service's web site: shown by the
// controller when a web site is set (the find wizard's pages otherwise), its
// page address with the account and the web-login key, and the page's report
// of a created group taking the same road as the service's create-group
// result.
#include <windows.h>

#include "CCreateGroup.h"
#include "CFindMainDlg.h"
#include "CHtmlCtrlWnd.h"
#include "CMsgDispatcher.h"
#include "CUrlMsger.h"
#include "CoreGlobals.h"
#include "SocialTestEnv.h"
#include "WindowDriver.h"

namespace {

class CreateGroupTest : public SocialTest {
 protected:
  void SetUp() override {
    SocialTest::SetUp();
    m_user.SetLoginKey(4321);
  }
  void TearDown() override {
    SetSite(nullptr);
    SocialTest::TearDown();
  }
  static void SetSite(const char* site) {
    ::WritePrivateProfileStringA("Web", "Site", site, CUrlMsger::GetSettingsPath().c_str());
  }
  static CStringArray Items(std::initializer_list<const char*> items) {
    CStringArray args;
    for (const char* item : items) args.Add(item);
    return args;
  }
  // What a created group left behind: the data model's name of the group
  // and the requests sent since the last look.
  std::string Seen(int32_t id) {
    CCommunity* group = m_user.GetCommunityByID(id);
    std::string seen = group ? group->GetName() : "-";
    for (const std::string& request : m_facade.sent) seen += " | " + request;
    m_facade.sent.clear();
    return seen;
  }
};

TEST_F(CreateGroupTest, WithoutAWebSiteTheFindWizardCreatesGroups) {
  EXPECT_TRUE(m_pBridge->ShowCreateGroupDlg());
  EXPECT_EQ(m_pBridge->GetCreateGroupDlg(), nullptr);
  ASSERT_NE(m_pBridge->GetFindMainDlg(), nullptr);
  EXPECT_TRUE(m_pBridge->GetFindMainDlg()->IsOpen());
}

TEST_F(CreateGroupTest, TheSitesPageReportsAGroupThatTakesTheServicesRoad) {
  SetSite("http://groups.example/");
  ASSERT_TRUE(m_pBridge->ShowCreateGroupDlg());
  CCreateGroup* dialog = m_pBridge->GetCreateGroupDlg();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(testsupport::GetText(dialog->GetSafeHwnd()), "Vesk创建群");
  EXPECT_TRUE(dialog->IsWindowVisible());
  EXPECT_EQ(dialog->GetAddress(),
            "http://groups.example/autologin.aspx?uin=10001&key=4321&url=/IM_Group/creategroups.aspx");
  EXPECT_FALSE(m_pBridge->GetFindMainDlg()->IsOpen());
  // The view fills the window but for its margins.
  CRect client, view;
  dialog->GetClientRect(&client);
  dialog->GetView()->GetWindowRect(&view);
  dialog->ScreenToClient(&view);
  EXPECT_EQ(view, CRect(4, 4, client.Width(), client.Height() - 4));
  Shot(dialog->GetSafeHwnd(), "create_group_window");

  // Two or four items, and items that name no real group, change nothing.
  for (auto items : {Items({"20077", "新群"}), Items({"20077", "新群", "5", "x"}), Items({"0", "新群", "5"}),
                     Items({"-4", "新群", "5"}), Items({"20077x", "新群", "5"}), Items({"20077", "", "5"})}) {
    EXPECT_EQ(dialog->JsFuncCall(items), 1);
    EXPECT_EQ(Seen(20077), "-") << static_cast<const char*>(items[0]);
  }
  // Three items: the group joins the data model and its data are asked for,
  // exactly as when the service reports a created group.
  CStringArray created = Items({"20077", "新群", "5"});
  EXPECT_EQ(dialog->JsFuncCall(created), 1);
  const std::string fromPage = Seen(20077);
  EXPECT_EQ(fromPage, "新群 | 1252 id=20077");
  CMsgDispatcher dispatcher;
  dispatcher.SetCommunityEventSink(m_pBridge->GetCommunityEventSink());
  _STRU_CREATE_COMMUNITY_RS fromService;
  fromService.byResult = 1;
  fromService.nCommunityId = 20078;
  fromService.strCommunityName = "新群";
  dispatcher.Dispatch(521, &fromService);
  EXPECT_EQ(Seen(20078), "新群 | 1252 id=20078");

  // Shown again: the same window with its page loaded afresh.
  dialog->ShowWindow(SW_HIDE);
  m_user.SetLoginKey(99);
  ASSERT_TRUE(m_pBridge->ShowCreateGroupDlg());
  EXPECT_EQ(m_pBridge->GetCreateGroupDlg(), dialog);
  EXPECT_NE(dialog->GetAddress().find("key=99&"), std::string::npos) << dialog->GetAddress();
}

}  // namespace
