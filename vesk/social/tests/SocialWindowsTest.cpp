// The controller's search, request and message windows at this stage.
#include <windows.h>

#include <gtest/gtest.h>

#include <VeskAfx.h>

#include "CAddFrdManageWnd.h"
#include "CCoreBridge.h"
#include "IShowOtherDlg.h"
#include "CFindMainDlg.h"
#include "CMSGManagerDlg.h"
#include "CSettingManager.h"
#include "CDownLoadManager.h"
#include "CoreGlobals.h"
#include "IMainPanel.h"
#include "Dunmark.h"
#include "WindowDriver.h"

namespace {

// The application object and AfxWinInit startup, constructed in declaration order as in the shared
// test environment.
CWinApp theApp("VeskSocialTest");

struct CStartUp {
  CStartUp() { AfxWinInit(::GetModuleHandleA(nullptr), nullptr, const_cast<LPTSTR>(""), SW_SHOWNORMAL); }
} startUp;

// The wizard object exists before its window, which is created on first show at the bridge's
// dialog position and reused by a second show; it is created again after Cancel closes it.
TEST(SocialWindows, FindWizardOpensOnceAtTheDialogPositionAndListsAnswers) {
  CCoreBridge bridge;
  CFindMainDlg* wizard = bridge.GetFindMainDlg();
  ASSERT_NE(wizard, nullptr);
  EXPECT_EQ(wizard->GetSafeHwnd(), nullptr);  // made on first use
  bridge.ShowFindMainDlg();
  HWND first = wizard->GetSafeHwnd();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(wizard->m_byOpen, 1);
  CRect rect;
  ::GetWindowRect(first, &rect);
  EXPECT_EQ(rect.left, bridge.GetDialogX());
  EXPECT_EQ(rect.top, bridge.GetDialogY());
  bridge.ShowFindMainDlg();
  EXPECT_EQ(wizard->GetSafeHwnd(), first);

  _STRU_FIND_USER_RS users;
  auto* bob = new _STRU_FIND_USER_INFO;
  bob->i64UserId = 10002;
  bob->strNickName = "Bob";
  users.lstUsers.Add(bob);
  // One user answer fills one list row formatted as id and nick.
  bridge.GetFindEventSink()->OnFindUsersResult(&users);
  EXPECT_EQ(wizard->m_oFindShow.GetRows(), (std::vector<std::string>{"10002 Bob"}));
  EXPECT_EQ(::SendMessageA(::GetDlgItem(first, IDC_SOCIAL_LIST), LB_GETCOUNT, 0, 0), 1);
  // An answer with result 2 and no users leaves the earlier row in place.
  _STRU_FIND_USER_RS nothing;
  nothing.byResult = 2;
  bridge.GetFindEventSink()->OnFindUsersResult(&nothing);
  EXPECT_EQ(wizard->m_oFindShow.GetRows().size(), 1u);

  _STRU_FIND_COMMUNITY_RS groups;
  // A group answer reporting 21 in total yields three result pages.
  groups.byTotal = 21;
  bridge.GetFindEventSink()->OnFindGroupsResult(&groups);
  EXPECT_EQ(wizard->m_oFindBevyShow.GetPageCount(), 3);
  // Switching to the group page sets page 1 and the next button reads "下一步".
  bridge.ShowFindGroupPage();
  EXPECT_EQ(wizard->m_nPage, 1);
  EXPECT_EQ(testsupport::GetText(::GetDlgItem(first, IDC_FIND_NEXT)), "下一步");

  ::SendMessageA(first, WM_COMMAND, IDCANCEL, 0);
  EXPECT_EQ(wizard->m_byOpen, 0);
  bridge.ShowFindMainDlg();  // made again after closing
  EXPECT_NE(wizard->GetSafeHwnd(), nullptr);
  EXPECT_EQ(wizard->m_byOpen, 1);
}

// With a bare bridge, a second add-friend show reuses the dialog for the same user while tips are
// never reused, and Cancel drops the add-friend dialog from the list without the message loop
// being run.
TEST(SocialWindows, RequestDialogsAreReusedPerUserOrGroupAndForgottenWhenClosed) {
  CCoreBridge bridge;
  CAddFrdManageWnd* requests = bridge.GetRequestManager();
  ASSERT_NE(requests, nullptr);
  _STRU_FIND_USER_INFO user;
  user.i64UserId = 77;
  user.strNickName = "Ann";
  bridge.ShowAddFriendDlg(&user);
  bridge.ShowAddFriendDlg(&user);
  ASSERT_EQ(requests->GetDialogs(CAddFrdManageWnd::ADD_FRIEND).size(), 1u);
  CRequestNoticeDlg* dlg = requests->GetDialogs(CAddFrdManageWnd::ADD_FRIEND)[0];
  CRect rect;
  dlg->GetWindowRect(&rect);
  EXPECT_EQ(rect.TopLeft(), requests->GetDialogPosition());
  // The dialog text is the user id and nick separated by a space.
  EXPECT_EQ(dlg->GetText(), "77 Ann");

  bridge.ShowFindMsgTipDlg(77, "x", 0);
  bridge.ShowFindMsgTipDlg(77, "y", 0);
  EXPECT_EQ(requests->GetDialogs(CAddFrdManageWnd::FIND_MSG_TIP).size(), 2u);

  ::SendMessageA(dlg->GetSafeHwnd(), WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(requests->GetDialogs(CAddFrdManageWnd::ADD_FRIEND).empty());
}

// A friend placed in the data model lets the message manager open visible with that friend
// selected at list index 0; a later call switches the selection to a group.
TEST(SocialWindows, MessageManagerSelectsTheFriendsHistory) {
  CCurrentUser user;
  SetCurrentUser(&user);
  user.AddUser(new CFriendUser(10002, "Bob", 1), DUNMARK_GROUP_FRIENDS);
  {
    CCoreBridge bridge;
    bridge.ShowMsgManagerForUser(10002);
    CMSGManagerDlg* manager = bridge.GetMsgManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(::IsWindowVisible(manager->GetSafeHwnd()));
    EXPECT_EQ(manager->GetSelection(), "friend 10002");
    HWND list = ::GetDlgItem(manager->GetSafeHwnd(), IDC_SOCIAL_LIST);
    EXPECT_EQ(::SendMessageA(list, LB_GETCURSEL, 0, 0), 0);
    bridge.ShowMsgManagerForGroup(5);
    EXPECT_EQ(manager->GetSelection(), "group 5");
  }
  SetCurrentUser(nullptr);
}

}  // namespace

namespace {

// Same creation checks as the controller test in the request dialog tests, except that here
// creating the chat manager is expected to fail.
TEST(ControllerWindows, CreationStepsRunOnceAndHostTheManagersUnderThePanel) {
  CCurrentUser user;
  SetCurrentUser(&user);
  {
    CCoreBridge bridge;
    EXPECT_FALSE(bridge.CreateSettingManager());  // no main panel yet
    EXPECT_EQ(bridge.GetSettingManager(), nullptr);
    ASSERT_TRUE(bridge.CreateMainWindows());
    IMainPanel* panel = bridge.GetMainPanel();
    ASSERT_TRUE(bridge.CreateMainWindows());
    EXPECT_EQ(bridge.GetMainPanel(), panel);
    ASSERT_TRUE(bridge.CreateSettingManager());
    ASSERT_TRUE(bridge.CreateRequestManager());
    ASSERT_TRUE(bridge.CreateDownloadManager());
    EXPECT_FALSE(bridge.CreateChatManager());  // the chat library is not loaded here
    HWND panelWnd = panel->GetPanelWnd()->GetSafeHwnd();
    // Without a protocol core the settings manager has no audio and video object.
    EXPECT_EQ(bridge.GetSettingManager()->GetAudioVideo(), nullptr);
    EXPECT_EQ(bridge.GetSettingManager()->GetEventSink(), bridge.GetSettingEventSink());
    for (HWND child : {bridge.GetSettingManager()->GetSafeHwnd(), bridge.GetDownloadManager()->GetSafeHwnd()}) {
      EXPECT_EQ(::GetParent(child), panelWnd);
      EXPECT_EQ(::GetDlgCtrlID(child), 218);
      EXPECT_FALSE(::IsWindowEnabled(child));
    }
    EXPECT_EQ(::GetDlgCtrlID(bridge.GetRequestManager()->GetSafeHwnd()), 221);
    bridge.GetShowOtherDlg()->ShowFriendInfo(10002);
    bridge.UpdateOwnFace();
    EXPECT_EQ(bridge.GetSettingManager()->GetRequests(),
              (std::vector<std::string>{"ShowFriendInfoDlg 10002", "UpdatePerInfoFace 0"}));
  }
  SetCurrentUser(nullptr);
}

}  // namespace
