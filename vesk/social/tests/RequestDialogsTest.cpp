// The request manager and its seven dialog kinds in process: one dialog per
// person or group and kind (a group's requests per asking user), the common
// position, what each dialog sends from OK and nothing from Cancel, the tips,
// and deletion once the closing message arrives; a picture of each dialog.
#include "CAddFrdManageWnd.h"
#include "CDownLoadManager.h"
#include "CSettingManager.h"
#include "CoreGlobals.h"
#include "FriendRequestDlgs.h"
#include "GroupRequestDlgs.h"
#include "IChatManager.h"
#include "IMainPanel.h"
#include "IShowOtherDlg.h"
#include "SocialTestEnv.h"
#include "WindowDriver.h"

namespace {

// Fixture for the request dialog tests; it adds only the cached request manager and small helpers
// for driving dialogs by control id on top of the shared logged-in setup.
class RequestDialogsTest : public SocialTest {
 protected:
  // The base SetUp must run first because it is what creates m_pBridge; before that call the
  // pointer is null, so the manager can only be fetched afterwards.
  void SetUp() override {
    SocialTest::SetUp();
    m = m_pBridge->GetRequestManager();
  }
  // Returns the child control with that id, or a null handle when the dialog has no such control,
  // which the face-control check relies on.
  HWND Item(CWnd* dlg, int id) { return ::GetDlgItem(dlg->GetSafeHwnd(), id); }
  // Sends the same WM_COMMAND a button click would produce, synchronously, so the dialog's handler
  // has finished when Press returns and the window need not be visible or focused.
  void Press(CWnd* dlg, int id) { ::SendMessageA(dlg->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
  // Closed dialogs leave the manager's list only after a later message, so the count is polled
  // while the message loop runs; left defaults to 0 (all of that kind closed), and the result is
  // false if WaitFor gives up.
  bool Gone(CAddFrdManageWnd::EKind kind, size_t left = 0) {
    return WaitFor([&] { return m->GetDialogs(kind).size() == left; });
  }
  // Fills a join request for group 20001, which SetUp puts in the data model, with the own id
  // 10001 as admin and number 77, the values the expected answer lines repeat; asker 60001 gets
  // nick "甲" and every other asker "乙", so two dialogs show different text.
  void JoinRequest(int64_t asker, _STRU_COMMUNITY_JOIN_ASK_RQ& rq) {
    rq.nNumber = 77;
    rq.nCommunityId = 20001;
    rq.strCommunityName = "维斯演示群";
    rq.i64AdminId = 10001;
    rq.i64UserId = asker;
    rq.strNickName = asker == 60001 ? "甲" : "乙";
    rq.strRequest = "让我进去";
  }

  CAddFrdManageWnd* m = nullptr;
};

// Showing the dialog twice for one user keeps one window; 51 single-byte characters are refused
// with a box and nothing sent, while 50 go out and close the dialog.
TEST_F(RequestDialogsTest, AskingForAVerifiedFriendshipChecksTheTextLength) {
  _STRU_FIND_USER_INFO user = FoundUser(50001, "验证", 1);
  m_pBridge->ShowAddFriendDlg(&user);
  // The second call must find the open dialog for 50001 instead of making another, which the size
  // check below proves.
  m_pBridge->ShowAddFriendDlg(&user);
  ASSERT_EQ(m->GetDialogs(CAddFrdManageWnd::ADD_FRIEND).size(), 1u);
  CAddFrdDlg* dlg = m->FindAddFrdDlg(50001);
  CRect rc;
  dlg->GetWindowRect(&rc);
  // Every request dialog is placed at the manager's common origin.
  EXPECT_EQ(rc.TopLeft(), m->GetOrigin());
  EXPECT_EQ(testsupport::GetText(Item(dlg, IDC_ADDFRD_NICK)), "验证");
  EXPECT_EQ(testsupport::GetText(Item(dlg, IDC_ADDFRD_ID)), "50001");
  EXPECT_NE(Item(dlg, IDC_REQ_FACE), nullptr);
  testsupport::SetText(Item(dlg, IDC_REQ_TEXT), std::string(51, 'x'));
  Shot(dlg->GetSafeHwnd(), "request_add_friend");
  Press(dlg, IDOK);
  // The caption part before the bar is empty for this box.
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"|验证消息不能超过25字"}));
  EXPECT_TRUE(m_facade.sent.empty());
  testsupport::SetText(Item(dlg, IDC_REQ_TEXT), std::string(50, 'x'));
  Press(dlg, IDOK);
  // The own id, nick and face in the line come from the user SetUp builds (10001, "我", 3).
  EXPECT_EQ(m_facade.Last(), "1211 to=50001 text=" + std::string(50, 'x') + " own=10001 我 face=3");
  EXPECT_TRUE(Gone(CAddFrdManageWnd::ADD_FRIEND));
}

// Runs the pick-a-group dialog twice, with flag 1 and OK, then with flag 0 and Cancel; the flag
// changes only the text, and the final check shows only the OK pass sent anything.
TEST_F(RequestDialogsTest, PickingAFriendGroupListsTheUsersOwnGroups) {
  _STRU_FIND_USER_INFO user = FoundUser(50000, "随意", 0);
  for (uint8_t flag : {1, 0}) {
    m_pBridge->ShowGroupFriendDlg(&user, flag);
    CGroupFrdDlg* dlg = m->FindGroupFrdDlg(50000);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(testsupport::GetText(Item(dlg, IDC_GROUPFRD_TEXT)),
              flag ? "随意(50000)接受了您的添加请求" : "随意(50000)接受了您的添加请求并添加您为好友");
    EXPECT_EQ(::SendMessageA(Item(dlg, IDC_GROUPFRD_GROUPS), CB_GETCOUNT, 0, 0), 2);  // not 黑名单 or 陌生人
    if (flag) Shot(dlg->GetSafeHwnd(), "request_pick_group");
    ::SendMessageA(Item(dlg, IDC_GROUPFRD_GROUPS), CB_SETCURSEL, 1, 0);
    Press(dlg, flag ? IDOK : IDCANCEL);
    EXPECT_TRUE(Gone(CAddFrdManageWnd::GROUP_FRIEND));
  }
  EXPECT_EQ(m_facade.sent, (std::vector<std::string>{"1209 user=50000 group=同事 value=3 kind=0"}));
}

// Each case opens an answer dialog for a new asker, picks one radio (or cancels) and lists exactly
// what must be sent; agreeing-and-adding yields two lines, agreeing or refusing one, cancelling
// none.
TEST_F(RequestDialogsTest, AnsweringAFriendRequestSendsEachAnswerOnce) {
  struct Case {
    int64_t asker;
    int radio;
    const char* refusal;
    std::vector<std::string> sent;
  } cases[] = {
      {60001, IDC_REQFRD_AGREE_ADD, "", {"1212 answer=0 to=60001 own=10001 我 text=", "1209 user=60001 group=我的好友 value=3 kind=1"}},
      {60002, IDC_REQFRD_AGREE, "", {"1212 answer=1 to=60002 own=10001 我 text="}},
      {60003, IDC_REQFRD_REFUSE, "不认识", {"1212 answer=2 to=60003 own=10001 我 text=不认识"}},
      {60004, IDCANCEL, "", {}},
  };
  for (const Case& c : cases) {
    // Cleared per case so each comparison sees only that case's lines.
    m_facade.sent.clear();
    _STRU_FIND_USER_INFO asker = FoundUser(c.asker, "路人", 1);
    m_pBridge->ShowRequestAddFrdDlg(&asker, "加个好友");
    m_pBridge->ShowRequestAddFrdDlg(&asker, "第二次");  // the open dialog keeps the first text
    CRequestAddFrdDlg* dlg = m->FindRequestAddFrdDlg(c.asker);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(testsupport::GetText(Item(dlg, IDC_REQFRD_MESSAGE)), "加个好友");
    EXPECT_EQ(testsupport::GetText(Item(dlg, IDC_REQFRD_WHO)), "路人(" + std::to_string(c.asker) + ")");
    if (c.asker == 60001) Shot(dlg->GetSafeHwnd(), "request_answer_friend");
    // The radio is pressed before the refusal text is typed and OK pressed; the cancel case never
    // touches the radios.
    if (c.radio != IDCANCEL) {
      Press(dlg, c.radio);
      testsupport::SetText(Item(dlg, IDC_REQ_TEXT), c.refusal);
      Press(dlg, IDOK);
    } else {
      Press(dlg, IDCANCEL);
    }
    // Streaming the asker id labels which case failed.
    EXPECT_EQ(m_facade.sent, c.sent) << c.asker;
    EXPECT_TRUE(Gone(CAddFrdManageWnd::REQUEST_ADD_FRIEND));
  }
  // A friend who asks again can only be agreed to or refused.
  _STRU_FIND_USER_INFO known = FoundUser(10002, "青青", 1);
  // 10002 is already a friend in SetUp's data model, so the dialog opens with agree-and-add
  // disabled and plain agree selected.
  m_pBridge->ShowRequestAddFrdDlg(&known, "hi");
  CRequestAddFrdDlg* dlg = m->FindRequestAddFrdDlg(10002);
  EXPECT_FALSE(::IsWindowEnabled(Item(dlg, IDC_REQFRD_AGREE_ADD)));
  EXPECT_TRUE(testsupport::IsChecked(Item(dlg, IDC_REQFRD_AGREE)));
  // Without a way to send, the request stays open and says so.
  m_pBridge->SetSystemFriend(nullptr);
  Press(dlg, IDOK);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"提示|回复没有发出，请登录后再试"}));
  EXPECT_EQ(m->FindRequestAddFrdDlg(10002), dlg);
}

// Join requests are keyed by group and asking user: the third call repeats the first asker and
// reuses his dialog, so two remain for two askers.
TEST_F(RequestDialogsTest, TwoUsersAskingToJoinOneGroupGetTwoDialogs) {
  _STRU_COMMUNITY_JOIN_ASK_RQ first, second;
  JoinRequest(60001, first);
  JoinRequest(60002, second);
  m_pBridge->ShowAddBevyRSDlg(&first);
  m_pBridge->ShowAddBevyRSDlg(&second);
  m_pBridge->ShowAddBevyRSDlg(&first);
  ASSERT_EQ(m->GetDialogs(CAddFrdManageWnd::ADD_BEVY_RS).size(), 2u);
  CAddBevyRSDlg* a = m->FindAddBevyRSDlg(20001, 60001);
  CAddBevyRSDlg* b = m->FindAddBevyRSDlg(20001, 60002);
  ASSERT_TRUE(a && b && a != b);
  EXPECT_EQ(testsupport::GetText(Item(a, IDC_BEVYRS_WHO)), "甲(60001)");
  // The group line is built from the group name, the literal "群" and the text "，附加信息：", with the
  // request text shown in its own control.
  EXPECT_EQ(testsupport::GetText(Item(a, IDC_BEVYRS_GROUP)), "请求加入维斯演示群群，附加信息：");
  EXPECT_EQ(testsupport::GetText(Item(a, IDC_REQ_TEXT)), "让我进去");
  Shot(a->GetSafeHwnd(), "request_join_answer");
  testsupport::SetText(Item(a, IDC_BEVYRS_ANSWER), "欢迎");
  Press(a, IDOK);
  // Choosing refuse before OK makes the answer carry refused=1; dialog a sent refused=0 without
  // touching the radio.
  Press(b, IDC_BEVYRS_REFUSE);
  testsupport::SetText(Item(b, IDC_BEVYRS_ANSWER), "满了");
  Press(b, IDOK);
  EXPECT_EQ(m_facade.sent, (std::vector<std::string>{"507 number=77 id=20001 user=60001 admin=10001 refused=0 text=欢迎",
                                                     "507 number=77 id=20001 user=60002 admin=10001 refused=1 text=满了"}));
  EXPECT_TRUE(Gone(CAddFrdManageWnd::ADD_BEVY_RS));
}

// Asks to join a found group, then answers two invitations to one group that differ only in who
// invites.
TEST_F(RequestDialogsTest, AskingToJoinAndAnsweringInvitations) {
  _STRU_FIND_COMMUNITY_INFO group = FoundGroup(31001, "验证群", 1);
  m_pBridge->ShowAddBevyDlg(&group);
  CAddBevyDlg* ask = m->FindAddBevyDlg(31001);
  ASSERT_NE(ask, nullptr);
  // FoundGroup makes creator and admin the same user 30001 with nick "群主", which is what this line
  // shows.
  EXPECT_EQ(testsupport::GetText(Item(ask, IDC_ADDBEVY_CREATOR)), "创建者 群主(30001)");
  testsupport::SetText(Item(ask, IDC_REQ_TEXT), "我是书友");
  Shot(ask->GetSafeHwnd(), "request_join_group");
  Press(ask, IDOK);
  EXPECT_EQ(m_facade.Last(), "506 id=31001 name=验证群 admin=30001 user=10001 我 text=我是书友");

  // Two invitations with the same group and number but different inviters must give two dialogs,
  // keyed by group and inviter.
  _STRU_COMMUNITY_ANSWER_RQ invite;
  invite.nNumber = 5;
  invite.nCommunityId = 32000;
  invite.strCommunityName = "老乡会";
  invite.i64UserId = 10002;  // a friend
  m_pBridge->ShowFrdInviteDlg(&invite);
  invite.i64UserId = 70000;  // not known
  m_pBridge->ShowFrdInviteDlg(&invite);
  ASSERT_EQ(m->GetDialogs(CAddFrdManageWnd::FRIEND_INVITE).size(), 2u);
  CFrdInviteDlg* fromFriend = m->FindFrdInviteDlg(32000, 10002);
  CFrdInviteDlg* fromStranger = m->FindFrdInviteDlg(32000, 70000);
  EXPECT_EQ(testsupport::GetText(Item(fromFriend, IDC_INVITE_TEXT)), "你的好友青青(10002)\n邀请你加入老乡会(32000)");
  // The stranger 70000 is not in the data model, and his dialog's text stays empty.
  EXPECT_EQ(testsupport::GetText(Item(fromStranger, IDC_INVITE_TEXT)), "");
  Shot(fromFriend->GetSafeHwnd(), "request_invitation");
  // Cleared so the earlier join request line does not appear in the comparison.
  m_facade.sent.clear();
  Press(fromFriend, IDOK);
  Press(fromStranger, IDC_INVITE_REFUSE);
  Press(fromStranger, IDOK);
  // Accepting a friend's invitation sends the answer and then a join request naming the group
  // twice with the own nick; refusing sends only the answer with refused=1.
  EXPECT_EQ(m_facade.sent, (std::vector<std::string>{"509 refused=0 number=5 id=32000 own=10001 inviter=10002",
                                                     "504 number=5 id=32000 name=老乡会/老乡会 nick=我",
                                                     "509 refused=1 number=5 id=32000 own=10001 inviter=70000"}));
  EXPECT_TRUE(Gone(CAddFrdManageWnd::FRIEND_INVITE));
}

// Tips are never reused: five calls, two of them identical, give five dialogs; each closes by OK
// or Cancel, and a ticked box on the add tip opens the pick-a-group dialog.
TEST_F(RequestDialogsTest, TipsAreNewEveryTimeAndCloseEitherWay) {
  m_pBridge->ShowFindMsgTipDlg(20005, "创建群成功", 1);
  m_pBridge->ShowFindMsgTipDlg(20005, "创建群成功", 1);
  m_pBridge->ShowFindMsgTipDlg(10002, "青青(10002)已经加您为好友", 2);  // a friend: no box
  m_pBridge->ShowFindMsgTipDlg(80000, "陌生(80000)已经加您为好友", 2);
  m_pBridge->ShowFindMsgTipDlg(1, "other text", 1);
  const std::vector<CRequestDlg*>& tips = m->GetDialogs(CAddFrdManageWnd::FIND_MSG_TIP);
  ASSERT_EQ(tips.size(), 5u);
  // Expected box visibility by index: shown for both group-created tips and the stranger's add
  // tip, hidden for the friend's add tip and the last tip.
  bool box[] = {true, true, false, true, false};
  for (size_t i = 0; i < tips.size(); ++i)
    EXPECT_EQ(::IsWindowVisible(Item(tips[i], IDC_TIP_CHECK)) != FALSE, box[i]) << i;
  EXPECT_EQ(testsupport::GetText(Item(tips[3], IDC_TIP_CHECK)), "添加对方为好友");
  Shot(tips[0]->GetSafeHwnd(), "request_tip_group_created");
  Shot(tips[3]->GetSafeHwnd(), "request_tip_added");
  // Ticked "添加对方为好友": the controller adds the user by his policy
  // (unknown to the data model: the pick-a-group dialog).
  Press(tips[3], IDC_TIP_CHECK);
  // Kept before OK because tips refers to the manager's own list, which loses this entry once the
  // tip is removed.
  CRequestDlg* added = tips[3];
  Press(added, IDOK);
  EXPECT_NE(m->FindGroupFrdDlg(80000), nullptr);
  ASSERT_TRUE(Gone(CAddFrdManageWnd::FIND_MSG_TIP, 4));
  // The close box and OK both close and free a tip.
  while (!tips.empty()) {
    size_t left = tips.size() - 1;
    Press(tips.back(), left % 2 ? IDCANCEL : IDOK);
    ASSERT_TRUE(Gone(CAddFrdManageWnd::FIND_MSG_TIP, left));
  }
}

}  // namespace

namespace {

// Creation steps in order: the settings manager fails until the main windows exist, repeated
// creation returns the same objects, the managers are disabled children of the panel with fixed
// control ids, and two forwarded calls reach the settings manager in order.
TEST(ControllerWindows, CreationStepsRunOnceAndHostTheManagersUnderThePanel) {
  CCurrentUser user;
  // The inner block destroys the bridge while this user is still current; only afterwards is the
  // current user cleared.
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
    ASSERT_TRUE(bridge.CreateChatManager());
    IChatManager* chat = bridge.GetChatManager();
    // A second creation call succeeds and keeps the first chat manager, as the next check
    // confirms.
    ASSERT_TRUE(bridge.CreateChatManager());  // made once
    EXPECT_EQ(bridge.GetChatManager(), chat);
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
    // Both calls arrive as recorded lines in call order; the face recorded is 0 for this user, who
    // was never given one.
    EXPECT_EQ(bridge.GetSettingManager()->GetRequests(),
              (std::vector<std::string>{"ShowFriendInfoDlg 10002", "UpdatePerInfoFace 0"}));
  }
  SetCurrentUser(nullptr);
}

}  // namespace
