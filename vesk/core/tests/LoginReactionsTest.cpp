// The controller's contact notices: friends added, deleted and renamed
// (1322, a refused move going back), friend groups made, deleted and renamed
// (1309, a refusal undoing what the tree shows), a friend's new data (1319)
// and presence byte (656), the on-line and off-line notices with their own
// settings, and logging off (the panel's position kept on the screen, the
// off-line presence sent).
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include <AfxTestHooks.h>

#include "CChatReactions.h"
#include "CLoginReactions.h"
#include "CPictureReactions.h"
#include "CShowOtherDlgReactions.h"
#include "CSystemFacade.h"
#include "ControllerFakes.h"
#include "CoreGlobals.h"
#include "CoreTestDoubles.h"
#include "Dunmark.h"

namespace {

const int64_t kOwn = 10001, kAmin = 20001, kLao = 20002;

class LoginReactions : public ::testing::Test {
 protected:
  void SetUp() override {
    user.reset(new CCurrentUser);
    CUserPrimaryInfo* own = user->GetUserInfo()->GetUserPrimaryInfo();
    own->SetUserId(kOwn);
    own->SetNickName("me");
    own->SetStatus(2);
    user->AddGroup(new CGroup(DUNMARK_GROUP_FRIENDS, GROUP_KIND_FRIENDS));
    user->AddGroup(new CGroup("同事", GROUP_KIND_OTHER));
    auto* amin = new CFriendUser(kAmin, "阿明", 3);
    amin->GetUserPrimaryInfo()->SetStatus(2);
    user->AddUser(amin, DUNMARK_GROUP_FRIENDS);
    user->AddUser(new CFriendUser(kLao, "老王", 5), "同事");
    SetCurrentUser(user.get());
    facade.SetMsgtoIM(&core);
    links.pMainPanel = &panel;
    links.pChatManager = &manager;
    links.pWindows = &windows;
    links.pSystemMain = &facade;
    links.pSystemCfg = &facade;
    AfxTestHooksEnable(true);
    AfxTestHooksReset();
  }
  void TearDown() override {
    SetCurrentUser(nullptr);
    AfxTestHooksEnable(false);
  }
  std::vector<std::string> Take(CFakeCalls& fake) {
    std::vector<std::string> calls;
    calls.swap(fake.calls);
    return calls;
  }
  std::vector<std::string> Sent() {
    std::vector<std::string> sent;
    sent.swap(core.sent);
    return sent;
  }

  std::unique_ptr<CCurrentUser> user;
  FakeCore core;
  CSystemFacade facade;
  CFakeMainPanel panel;
  CFakeChatManager manager;
  CFakeWindows windows;
  tagCoreLinks links;
  CChatReactions chat{links};
  CShowOtherDlgReactions show{links, chat};
  CPictureReactions pictures{links, chat};
  CLoginReactions login{links, show, pictures};
};

TEST_F(LoginReactions, FriendChangesReachTheTreeTheChatWindowsAndTheServer) {
  // 4: a friend added to a group: his data and presence asked for, his item
  // made without remark or signature.
  _STRU_FRIEND_CHANGE_RS added;
  added.byResult = 1;
  added.byOperation = 4;
  added.i64UserId = kLao;
  added.strText = "同事";
  EXPECT_TRUE(login.OnFriendChanged(&added));
  EXPECT_EQ(Take(panel), (std::vector<std::string>{"AddFriendItem 同事 20002 老王 face=5 status=0",
                                                   "SetFriendStatus 20002 0"}));
  EXPECT_EQ(Take(manager), std::vector<std::string>{"OnUpdataUserInfo 20002"});
  EXPECT_EQ(Sent(), (std::vector<std::string>{"1210 id=20002 flag=0", "655 id=20002"}));
  // 15: a remark name.
  user->GetUser(kAmin)->GetFriendUser()->GetUserPrimaryInfo()->SetLocalName("明哥");
  _STRU_FRIEND_CHANGE_RS remark;
  remark.byResult = 1;
  remark.byOperation = 15;
  remark.i64UserId = kAmin;
  EXPECT_TRUE(login.OnFriendChanged(&remark));
  EXPECT_EQ(Take(panel), std::vector<std::string>{"SetFriendItemText 20001 明哥"});
  EXPECT_EQ(Take(manager), std::vector<std::string>{"ModifyUserName 20001"});
  // 5: deleted, his chat window closed.
  _STRU_FRIEND_CHANGE_RS deleted;
  deleted.byResult = 1;
  deleted.byOperation = 5;
  deleted.i64UserId = kAmin;
  EXPECT_TRUE(login.OnFriendChanged(&deleted));
  EXPECT_EQ(Take(panel), std::vector<std::string>{"DeleteFriendItem 20001"});
  EXPECT_EQ(Take(manager), std::vector<std::string>{"ExitChatDlg 20001"});
  // A user the data model does not hold changes nothing.
  deleted.i64UserId = 777;
  EXPECT_FALSE(login.OnFriendChanged(&deleted));
  EXPECT_TRUE(Take(panel).empty());
}

TEST_F(LoginReactions, AFriendsNewDataAndPresenceByte) {
  // 1319: the settings, the chat windows and the tree show the new data.
  EXPECT_TRUE(login.OnFriendInfoChanged(kAmin));
  EXPECT_EQ(Take(panel), std::vector<std::string>{"UpdateFriendItem 20001"});
  EXPECT_EQ(Take(manager), (std::vector<std::string>{"OnUpdataUserInfo 20001", "UpdateCommentMemberNotity 20001",
                                                     "UpdateUserInfo 20001"}));
  EXPECT_TRUE(login.OnFriendInfoChanged(kOwn));  // the own data: nothing here
  EXPECT_FALSE(login.OnFriendInfoChanged(777));
  EXPECT_TRUE(Take(panel).empty());
  EXPECT_TRUE(Take(manager).empty());
  // 656: the presence byte, into the data model, the tree, the chat window
  // and the group windows.
  _STRU_USER_STATUS_RS status;
  status.i64UserId = kAmin;
  status.byStatus = 4;
  EXPECT_TRUE(login.OnFriendStatusByte(&status));
  EXPECT_EQ(4, user->GetUser(kAmin)->GetFriendUser()->GetUserPrimaryInfo()->GetStatus());
  EXPECT_EQ(Take(panel), std::vector<std::string>{"SetFriendStatus 20001 4"});
  EXPECT_EQ(Take(manager), (std::vector<std::string>{"OnUpdataUserInfo 20001", "UpdateCommentMemberNotity 20001"}));
  status.i64UserId = 777;
  EXPECT_FALSE(login.OnFriendStatusByte(&status));
  EXPECT_TRUE(Take(panel).empty());
}

TEST_F(LoginReactions, FriendGroupChangesAndTheirRefusals) {
  auto change = [&](uint8_t result, uint8_t op, const char* name) {
    _STRU_FRIEND_GROUP_CHANGE_RS record;
    record.byResult = result;
    record.byOperation = op;
    record.strName = name;
    EXPECT_TRUE(login.OnFriendGroupChanged(&record));
    return Take(panel);
  };
  // A new group refused: the node the user made goes; an existing group stays.
  EXPECT_EQ(change(2, 1, "新组"), std::vector<std::string>{"DeleteFriendGroup 新组"});
  EXPECT_TRUE(change(2, 1, "同事").empty());
  // A rename: the service answers with the new name; the data model and the
  // tree take it. Refused: the tree takes back the old name.
  panel.pendingName = "伙伴";
  panel.pendingOldName = "同事";
  EXPECT_EQ(change(2, 7, "伙伴"), std::vector<std::string>{"RenameFriendGroup 伙伴 同事"});
  EXPECT_NE(nullptr, user->GetGroupByName("同事"));
  EXPECT_EQ(change(1, 7, "伙伴"), std::vector<std::string>{"RenameFriendGroup 同事 伙伴"});
  EXPECT_EQ(nullptr, user->GetGroupByName("同事"));
  ASSERT_NE(nullptr, user->GetGroupByName("伙伴"));
  EXPECT_EQ("伙伴", user->GetUser(kLao)->GetGroupPtr()->GetGroupInfo()->get_mstrName());
  // A record naming the present name does the same.
  panel.pendingName = "搭档";
  panel.pendingOldName = "";
  EXPECT_EQ(change(1, 7, "伙伴"), std::vector<std::string>{"RenameFriendGroup 伙伴 搭档"});
  // A deleted group leaves the tree and the data model; refused, nothing.
  EXPECT_TRUE(change(2, 2, "搭档").empty());
  EXPECT_NE(nullptr, user->GetGroupByName("搭档"));
  EXPECT_EQ(change(1, 2, "搭档"), std::vector<std::string>{"DeleteFriendGroup 搭档"});
  EXPECT_EQ(nullptr, user->GetGroupByName("搭档"));
}

TEST_F(LoginReactions, OnAndOffLineNoticesFollowTheirOwnSettings) {
  CNotifyConfig* notify = user->GetConfig()->get_moNotifyCfg();
  CUserPrimaryInfo* amin = user->GetUser(kAmin)->GetFriendUser()->GetUserPrimaryInfo();
  auto notices = [&](uint8_t from, uint8_t to) {
    amin->SetStatus(to);
    login.OnFriendStatus(from, kAmin);
    std::vector<std::string> out;
    for (const std::string& call : Take(panel))
      if (call.rfind("AddSystemNotice", 0) == 0 || call.rfind("PlayNoticeSound", 0) == 0) out.push_back(call);
    return out;
  };
  // The off-line notice follows mbOnline, the on-line notice mbOffline.
  notify->set_mbOnline(1);
  notify->set_mbOffline(0);
  notify->set_mbEnablePlaySound(0);
  EXPECT_EQ(notices(2, 0), std::vector<std::string>{"AddSystemNotice 0 20001 好友(阿明) 下线"});
  EXPECT_TRUE(notices(0, 2).empty());
  notify->set_mbOnline(0);
  notify->set_mbOffline(1);
  notify->set_mbEnablePlaySound(1);
  EXPECT_EQ(notices(3, 1), std::vector<std::string>{"PlayNoticeSound 2"});
  EXPECT_EQ(notices(1, 4), (std::vector<std::string>{"AddSystemNotice 2 20001 好友(阿明)上线", "PlayNoticeSound 1"}));
  // A change between on-line states is no notice.
  EXPECT_TRUE(notices(4, 3).empty());
}

// Every way a friend's presence changes (his presence in the friends' list,
// the presence byte 656, everyone off line at a lost connection) reaches the
// friend list, his chat window and the group windows alike, with the one
// presence the data model holds, and ends his "has just written" state.
TEST_F(LoginReactions, EveryPresenceChangeReachesTheListAndTheWindowsAlike) {
  CUserPrimaryInfo* amin = user->GetUser(kAmin)->GetFriendUser()->GetUserPrimaryInfo();
  auto reached = [&](uint8_t status) {
    std::vector<std::string> list, windows;
    for (const std::string& call : Take(panel))
      if (call.rfind("SetFriendStatus 20001", 0) == 0) list.push_back(call);
    for (const std::string& call : Take(manager))
      if (call.find(" 20001") != std::string::npos) windows.push_back(call);
    EXPECT_EQ(list, std::vector<std::string>{"SetFriendStatus 20001 " + std::to_string(status)});
    EXPECT_EQ(windows, (std::vector<std::string>{"OnUpdataUserInfo 20001", "UpdateCommentMemberNotity 20001"}));
    EXPECT_EQ(amin->GetStatus(), status);
  };
  Take(panel);
  Take(manager);
  amin->SetStatus(3);
  login.OnFriendStatus(2, kAmin);
  reached(3);
  for (uint8_t status : {0, 1, 2, 3, 4}) {
    user->GetTmpState()->InsertTmpStateUser(kAmin, amin->GetStatus(), true);
    _STRU_USER_STATUS_RS record;
    record.i64UserId = kAmin;
    record.byStatus = status;
    EXPECT_TRUE(login.OnFriendStatusByte(&record));
    reached(status);
    EXPECT_FALSE(user->GetTmpState()->GetActiveState(kAmin)) << int(status);
  }
  // A lost connection after a login: everyone off line, everywhere.
  ASSERT_TRUE(login.OnLoginResult(3, ""));
  Take(panel);
  Take(manager);
  user->GetTmpState()->InsertTmpStateUser(kAmin, 4, true);
  login.OnStatusCode(1400);
  reached(0);
  EXPECT_FALSE(user->GetTmpState()->GetActiveState(kAmin));
}

// A window standing in for the main panel's, for the log-off position.
class CPanelWithWindow : public CFakeMainPanel {
 public:
  CPanelWithWindow() { wnd.CreateEx(0, AfxRegisterWndClass(0), "panel", WS_POPUP, CRect(0, 0, 250, 600), nullptr, 0); }
  ~CPanelWithWindow() override { wnd.DestroyWindow(); }
  CWnd* GetPanelWnd() override { return &wnd; }
  CWnd wnd;
};

TEST_F(LoginReactions, LogOffKeepsThePanelOnTheScreenAndSendsOffLine) {
  CPanelWithWindow window;
  links.pMainPanel = &window;
  CStyleConfig* style = user->GetConfig()->get_moStyleCfg();
  int screenW = ::GetSystemMetrics(SM_CXFULLSCREEN), screenH = ::GetSystemMetrics(SM_CYFULLSCREEN);
  struct Case {
    int x, y, left, top;
  } cases[] = {{screenW + 40, screenH + 40, screenW - 250, screenH - 600},
               {-300, -50, 0, 0},
               {120, 80, 120, 80}};
  for (const Case& c : cases) {
    user->GetUserInfo()->GetUserPrimaryInfo()->SetStatus(3);
    window.wnd.SetWindowPos(nullptr, c.x, c.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    login.LogOff();
    EXPECT_EQ(c.left, style->get_mlMainFormLeft()) << c.x;
    EXPECT_EQ(c.top, style->get_mlMainFormTop()) << c.y;
    // The server hears the user go off-line (the presence he had).
    EXPECT_EQ(Sent(), std::vector<std::string>{"1202 id=10001 second=3 status=0 value=255"}) << c.x;
    // The login dialog the reactions make hears of it: no automatic login.
    const ILoginDlgHost& dialogHost = login;
    EXPECT_TRUE(dialogHost.IsLoggedOff());
    EXPECT_EQ(dialogHost.GetMainPanelWindow(), window.wnd.GetSafeHwnd());
  }
  links.pMainPanel = &panel;
}

}  // namespace
