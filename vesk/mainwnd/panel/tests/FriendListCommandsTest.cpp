// The friend list page's menus and commands: check marks, the move-friend
// entries, the receive mode, and what each command sends or asks for.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "AfxTestHooks.h"
#include "CLocalData.h"
#include "CMainPanelDlg.h"
#include "CUserListDlg.h"
#include "GbkText.h"
#include "PanelTestHost.h"
#include "WindowDriver.h"
#include "res/PanelResource.h"

namespace {

using testsupport::PumpFor;

// In the requests these tests read, 黑名单 is sent as kind 1 and 同事 as kind 3; the other two names
// are the list's fixed groups.
const char kMyFriends[] = "我的好友";
const char kStrangers[] = "陌生人";
const char kBlackList[] = "黑名单";
const char kColleagues[] = "同事";

// True when any request contains the part, whatever its position or the order of the requests.
bool Contains(const std::vector<std::string>& sent, const std::string& part) {
  for (const auto& s : sent)
    if (s.find(part) != std::string::npos) return true;
  return false;
}

// The move-friend entries as "id caption".
std::vector<std::string> MoveEntries(CUserListDlg* list) {
  // Reads the popup's submenu at position 6, so the caller must run PrepareMenu for a friend
  // before reading it.
  HMENU move = ::GetSubMenu(list->GetPopup(CUserListDlg::kUserItem)->m_hMenu, 6);
  std::vector<std::string> entries;
  for (int i = 0; i < ::GetMenuItemCount(move); ++i) {
    char text[64] = {0};
    ::GetMenuStringA(move, i, text, sizeof text, MF_BYPOSITION);
    // The id is kept next to the caption so a test checks both the command a click sends and the
    // group it names.
    entries.push_back(std::to_string(::GetMenuItemID(move, i)) + " " + text);
  }
  return entries;
}

// Looked up by command id, so the item's position in the menu does not matter.
bool Checked(HMENU menu, UINT id) { return (::GetMenuState(menu, id, MF_BYCOMMAND) & MF_CHECKED) != 0; }

// Each test starts with four friends, one in each of four groups, and two groups: 900001 with 3
// members and 900002 with 1, both owned by 70001.
class FriendListCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    AfxTestHooksEnable(true);
    AfxTestHooksReset();
    host.AddFriend(20001, "阿明", kMyFriends, 2, 1, "");
    host.AddFriend(20003, "老王", kColleagues, 4, 5, "");
    host.AddFriend(20004, "路人", kStrangers, 0, 6, "");
    host.AddFriend(20005, "坏人", kBlackList, 0, 9, "");
    CCommunity* big = new CCommunity(900001, "大群", 0);
    big->SetOwnerIdText("70001");
    big->SetMemberTotal(3);
    big->SetClass(11003);
    host.user.AddCommunity(big);
    CCommunity* mine = new CCommunity(900002, "小群", 0);
    mine->SetOwnerIdText("70001");
    mine->SetMemberTotal(1);
    host.user.AddCommunity(mine);
    ASSERT_TRUE(panel.Create(IDD_MAIN_PANEL, nullptr));
    panel.SetWindowPos(nullptr, 40, 40, 260, 620, SWP_NOZORDER);
    panel.LoadLocalContacts(CPanelTestHost::kOwnId);
    panel.ShowLoginView(0, nullptr);
    // The groups are inserted first; each friend is then added under its group's name, using the
    // face, nickname and status from the host's data model.
    for (const char* g : {kMyFriends, kColleagues, kStrangers, kBlackList}) panel.InsertGroup(g);
    for (int64_t id : {20001, 20003, 20004, 20005}) {
      CUser* u = host.user.GetUser(id);
      CUserPrimaryInfo* p = u->GetFriendUser()->GetUserPrimaryInfo();
      panel.AddFriendItem(u->GetGroupPtr()->GetGroupInfo()->get_mstrName().c_str(), id, false, p->GetFace(), "",
                          p->GetNickName().c_str(), "", "", p->GetStatus(), false, false, 0);
    }
    panel.AddCommunityItem(900001, "大群", false);
    panel.AddCommunityItem(900002, "小群", false);
    list = panel.GetUserList();
    // The setup's own traffic is drained, so each test sees only the requests and calls its
    // commands cause.
    host.TakeSent();
    host.TakeCalls();
  }
  void TearDown() override {
    panel.DestroyWindow();
    AfxTestHooksReset();
    AfxTestHooksEnable(false);
  }
  // An ASSERT in a void helper returns only from the helper, so the test goes on even after a
  // failed selection.
  void SelectFriend(int64_t id) { ASSERT_TRUE(list->GetFriendTree()->SelectItem(id)); }

  CPanelTestHost host;
  // Declared after host, so host is built first and its address handed to the panel.
  CMainPanelDlg panel{&host};
  CUserListDlg* list = nullptr;
};

TEST_F(FriendListCommands, TheMoveSubmenuListsEveryGroupButStrangersAndTheOwn) {
  ASSERT_TRUE(list->PrepareMenu(CUserListDlg::kUserItem, 20004));  // a stranger
  // For a stranger, 我的好友 is entry 32982 (0x80D6, the command used below) and 同事 is 41998. For a
  // friend already in 我的好友, 同事 becomes 41999; 黑名单 is 42000 in both menus.
  EXPECT_EQ((std::vector<std::string>{"32982 我的好友", "41998 同事", "42000 黑名单"}), MoveEntries(list));
  ASSERT_TRUE(list->PrepareMenu(CUserListDlg::kUserItem, 20001));  // in 我的好友
  EXPECT_EQ((std::vector<std::string>{"41999 同事", "42000 黑名单"}), MoveEntries(list));
  // Preparing the menu again rebuilds it rather than appending: after 100 more rounds it still
  // holds two entries.
  for (int i = 0; i < 100; ++i) list->PrepareMenu(CUserListDlg::kUserItem, 20001);
  EXPECT_EQ((std::vector<std::string>{"41999 同事", "42000 黑名单"}), MoveEntries(list));
  EXPECT_EQ(2, list->GetMoveMenuCount());
}

// Each command id leads to exactly one controller call carrying the selected friend's or group's
// id. TakeCalls drains the record, so each case sees only its own call.
TEST_F(FriendListCommands, EachCommandSendsOrAsksWhatItShould) {
  SelectFriend(20003);
  struct Case {
    UINT id;
    const char* call;
  } cases[] = {{0x80B9, "OpenFileTransfer 20003"}, {0x8098, "StartAudioChat 20003"},
               {0x8099, "StartVideoChat 20003"},   {0x80A0, "ShowMsgManagerForUser 20003"},
               {0x80A1, "ShowFriendInfoDlg 20003"}, {0x80BA, "ShowFindGroupPage"},
               {0x80BB, "ShowCreateGroupDlg"}};
  for (const auto& c : cases) {
    list->SendMessage(WM_COMMAND, c.id, 0);
    EXPECT_EQ(std::vector<std::string>{c.call}, host.TakeCalls()) << std::hex << c.id;
  }
  list->SendMessage(WM_COMMAND, ID_USER_CHAT, 0);
  EXPECT_EQ(std::vector<int64_t>{20003}, host.chats);
  // The group commands act on the group tree's selection, not on the friend selected above.
  list->GetGroupTree()->SelectItem(900001);
  list->SendMessage(WM_COMMAND, 0x808C, 0);
  list->SendMessage(WM_COMMAND, 0x808B, 0);
  list->SendMessage(WM_COMMAND, ID_GROUP_INVITE, 0);
  EXPECT_EQ((std::vector<std::string>{"ShowGroupInfoDlg 900001", "ShowMsgManagerForGroup 900001",
                                      "ShowRequestMemberDlg 900001"}),
            host.TakeCalls());
  list->SendMessage(WM_COMMAND, 0x8088, 0);
  EXPECT_EQ(std::vector<int64_t>{900001}, host.groupChats);
}

TEST_F(FriendListCommands, MovingDeletingAndBlackListingAFriend) {
  // To another group from the submenu: sent and moved at once.
  SelectFriend(20001);
  list->PrepareMenu(CUserListDlg::kUserItem, 20001);
  // In this friend's move menu 41999 is 同事, which is why PrepareMenu runs first; the request's
  // op=9 marks a move.
  list->SendMessage(WM_COMMAND, 41999, 0);
  EXPECT_TRUE(Contains(host.TakeSent(), "1209 id=20001 op=9"));
  EXPECT_EQ(kColleagues, list->GetFriendTree()->Model().FindItem(20001)->group);
  // Into the black list: asked first; no leaves it.
  SelectFriend(20003);
  AfxTestPushBoxAnswer(IDNO);
  list->SendMessage(WM_COMMAND, 42000, 0);
  EXPECT_TRUE(host.TakeSent().empty());
  AfxTestPushBoxAnswer(IDYES);
  list->SendMessage(WM_COMMAND, 42000, 0);
  std::vector<std::string> sent = host.TakeSent();
  ASSERT_EQ(1u, sent.size());
  // The request names both the target group with its kind and the group the friend is leaving with
  // its kind.
  EXPECT_NE(std::string::npos, sent[0].find("group=黑名单 kind=1 curgroup=同事 curkind=3")) << sent[0];
  EXPECT_EQ(kBlackList, list->GetFriendTree()->Model().FindItem(20003)->group);
  // A stranger to 我的好友: the add-friend dialog, nothing sent, not moved.
  SelectFriend(20004);
  // The dialog call carries the stranger's id and name, followed by the two numbers the setup
  // passed to AddFriend, in the reverse order.
  list->SendMessage(WM_COMMAND, 0x80D6, 0);
  EXPECT_TRUE(host.TakeSent().empty());
  EXPECT_EQ(std::vector<std::string>{"ShowAddFriendDlg 20004 路人 6 0"}, host.TakeCalls());
  EXPECT_EQ(kStrangers, list->GetFriendTree()->Model().FindItem(20004)->group);
  // Dragging a stranger onto a group does the same; onto 陌生人 nothing.
  list->OnItemMoved(20004, kColleagues, kStrangers);
  EXPECT_EQ(std::vector<std::string>{"ShowAddFriendDlg 20004 路人 6 0"}, host.TakeCalls());
  list->OnItemMoved(20001, kStrangers, kColleagues);
  EXPECT_TRUE(host.TakeSent().empty());
  EXPECT_TRUE(host.TakeCalls().empty());
  // Deleting asks; yes sends and forgets the cached record.
  SelectFriend(20001);
  AfxTestPushBoxAnswer(IDNO);
  list->SendMessage(WM_COMMAND, 0x809F, 0);
  EXPECT_TRUE(host.TakeSent().empty());
  AfxTestPushBoxAnswer(IDYES);
  list->SendMessage(WM_COMMAND, 0x809F, 0);
  // op=5 marks the delete, as op=9 marked the move above.
  EXPECT_TRUE(Contains(host.TakeSent(), "1209 id=20001 op=5"));
}

TEST_F(FriendListCommands, ViewMenusCarryTheirCheckMarksAndTheOnlineCaption) {
  CConfig* config = host.user.GetConfig();
  config->get_moStyleCfg()->set_mbOnlyOnlineUser(false);
  config->get_moStyleCfg()->set_mbLargeImage(false);
  // With only-online off, 0x80BC carries the show-online caption. After one toggle it carries the
  // show-all caption, and 0x806D is checked while large pictures are off.
  ASSERT_TRUE(list->PrepareMenu(CUserListDlg::kTabFriend, 0, true));
  HMENU tab = list->GetPopup(CUserListDlg::kTabFriend)->m_hMenu;
  char caption[64] = {0};
  ::GetMenuStringA(tab, 0x80BC, caption, sizeof caption, MF_BYCOMMAND);
  EXPECT_STREQ("显示在线联系人", caption);
  EXPECT_TRUE(Checked(tab, 0x806D));
  EXPECT_FALSE(Checked(tab, 0x806C));
  list->SendMessage(WM_COMMAND, 0x80BC, 0);
  EXPECT_TRUE(config->get_moStyleCfg()->get_mbOnlyOnlineUser());
  list->PrepareMenu(CUserListDlg::kTabFriend, 0, true);
  ::GetMenuStringA(tab, 0x80BC, caption, sizeof caption, MF_BYCOMMAND);
  EXPECT_STREQ("显示全部联系人", caption);
  list->SendMessage(WM_COMMAND, 0x80BC, 0);
  EXPECT_FALSE(config->get_moStyleCfg()->get_mbOnlyOnlineUser());
  // Big pictures from the menu: style and byte 0; the group-node menu shows it.
  list->SendMessage(WM_COMMAND, 0x806C, 0);
  EXPECT_TRUE(config->get_moStyleCfg()->get_mbLargeImage());
  EXPECT_EQ(1, config->get_moMenuCfg()->GetByte(0));
  list->PrepareMenu(CUserListDlg::kGroupItem, 0);
  HMENU node = list->GetPopup(CUserListDlg::kGroupItem)->m_hMenu;
  EXPECT_TRUE(Checked(node, 0x808E));
  EXPECT_FALSE(Checked(node, 0x808F));
  // Recent order radio.
  list->SendMessage(WM_COMMAND, 0x8083, 0);
  // 0x8083 stores 2 in menu byte 5, and the last-friend tab's popup then checks it and leaves
  // 0x8081 unchecked.
  EXPECT_EQ(2, config->get_moMenuCfg()->GetByte(5));
  list->PrepareMenu(CUserListDlg::kTabLastFriend, 0, true);
  EXPECT_TRUE(Checked(list->GetPopup(CUserListDlg::kTabLastFriend)->m_hMenu, 0x8083));
  EXPECT_FALSE(Checked(list->GetPopup(CUserListDlg::kTabLastFriend)->m_hMenu, 0x8081));
}

TEST_F(FriendListCommands, ReceiveModeAndQuittingAGroup) {
  list->GetGroupTree()->SelectItem(900001);
  list->SendMessage(WM_COMMAND, 0x80B3, 0);  // 不提示消息只显示数目
  EXPECT_TRUE(Contains(host.TakeSent(), "531"));
  EXPECT_EQ(2, host.user.GetCommunityByID(900001)->GetRecvMode());
  list->SendMessage(WM_COMMAND, 0x80B2, 0);  // 接受不提示消息
  EXPECT_EQ(3, host.user.GetCommunityByID(900001)->GetRecvMode());
  // After 0x80B3 (a request with 531, mode 2) and then 0x80B2 (mode 3), submenu 3 of the group
  // item's popup checks only the last mode chosen.
  ASSERT_TRUE(list->PrepareMenu(CUserListDlg::kCommentItem, 900001));
  HMENU receive = ::GetSubMenu(list->GetPopup(CUserListDlg::kCommentItem)->m_hMenu, 3);
  EXPECT_TRUE(Checked(receive, 0x80B2));
  EXPECT_FALSE(Checked(receive, 0x80B3));
  // The owner of a group with other members cannot quit it.
  host.TakeSent();
  list->SendMessage(WM_COMMAND, 0x808D, 0);
  EXPECT_TRUE(host.TakeSent().empty());
  ASSERT_EQ(1u, AfxTestGetBoxes().size());
  // The owner of a one-member group can: the last-member flag is 1.
  list->GetGroupTree()->SelectItem(900002);
  list->SendMessage(WM_COMMAND, 0x808D, 0);
  std::vector<std::string> sent = host.TakeSent();
  ASSERT_EQ(1u, sent.size());
  // For the one-member group, exactly one request is sent and it begins with 518.
  EXPECT_EQ(0u, sent[0].find("518")) << sent[0];
}

TEST_F(FriendListCommands, RemovingAndClearingRecentContactsKeepsTheCache) {
  CLocalData cache(CPanelTestHost::Folder());
  _tagLocalUserData chatted = {};
  chatted.i64UserId = 20001;
  chatted.nLastTime = 1700000100;
  // A cached record with a last-contact time for 20001; the recent tab then lists all four cached
  // friends.
  cache.WriteLocalUserData(CPanelTestHost::kOwnId, chatted, true);
  const CUserTreeModel& recent = list->GetRecentTree()->Model();
  list->SelectTab(IDC_TAB_RECENT);
  EXPECT_EQ(4u, recent.Items().size());  // every cached friend
  // 从最近联系人中移除: gone, also when the list is made again.
  list->GetRecentTree()->SelectItem(20003);
  list->SendMessage(WM_COMMAND, 0x80DC, 0);
  EXPECT_EQ(nullptr, recent.FindItem(20003));
  // Switching away and back rebuilds the recent list, so the removal has to be stored and not only
  // hidden in the tree.
  list->SelectTab(IDC_TAB_FRIENDS);
  list->SelectTab(IDC_TAB_RECENT);
  EXPECT_EQ(nullptr, recent.FindItem(20003));
  EXPECT_EQ(3u, recent.Items().size());
  // 清空最近联系人列表 asks first.
  AfxTestPushBoxAnswer(IDNO);
  list->SendMessage(WM_COMMAND, 0x80DA, 0);
  EXPECT_EQ(3u, recent.Items().size());
  AfxTestPushBoxAnswer(IDYES);
  list->SendMessage(WM_COMMAND, 0x80DA, 0);
  EXPECT_TRUE(recent.Items().empty());
  list->SelectTab(IDC_TAB_FRIENDS);
  list->SelectTab(IDC_TAB_RECENT);
  EXPECT_TRUE(recent.Items().empty());
  // The friends' cached records stay for the next login's friend tree.
  CLocalData reader(CPanelTestHost::Folder());
  int count = 0;
  _tagLocalUserData d;
  while (count < 100 && reader.EnumLocalUserData(CPanelTestHost::kOwnId, d)) ++count;
  EXPECT_EQ(4, count);
  // A new contact brings the friend back.
  chatted.nLastTime = 1700000200;
  // A later time stamp for 20001 makes it the only recent item after the clear.
  cache.WriteLocalUserData(CPanelTestHost::kOwnId, chatted, true);
  list->SelectTab(IDC_TAB_FRIENDS);
  list->SelectTab(IDC_TAB_RECENT);
  ASSERT_EQ(1u, recent.Items().size());
  EXPECT_EQ(20001, recent.Items()[0].id);
}

TEST_F(FriendListCommands, PictureQueryAnswersForFriendsOnly) {
  CUserListDlg::tagPictureAnswer answer = {};
  int64_t id = 20003;
  // wParam points at a 64-bit id and lParam at the answer. The message returns 0 when it handles
  // an id, including an unknown one that leaves the path untouched, and 1 when wParam is null.
  EXPECT_EQ(0, list->SendMessage(0x5584, reinterpret_cast<WPARAM>(&id), reinterpret_cast<LPARAM>(&answer)));
  EXPECT_NE(nullptr, strstr(answer.szPath, "\\Images\\Show\\default_av_boy.gif"));
  EXPECT_EQ(1, list->SendMessage(0x5584, 0, reinterpret_cast<LPARAM>(&answer)));
  // A show picture name with a path in it is never used.
  host.user.GetUser(20003)->GetFriendUser()->GetUserPrimaryInfo()->SetShowPicture(1);
  host.user.GetUser(20003)->GetFriendUser()->GetUserPrimaryInfo()->SetShowPictureName("..\\..\\x.gif");
  list->SendMessage(0x5584, reinterpret_cast<WPARAM>(&id), reinterpret_cast<LPARAM>(&answer));
  EXPECT_EQ(nullptr, strstr(answer.szPath, "x.gif"));
  // A bare file name is joined under \Images\Show\.
  host.user.GetUser(20003)->GetFriendUser()->GetUserPrimaryInfo()->SetShowPictureName("me.gif");
  list->SendMessage(0x5584, reinterpret_cast<WPARAM>(&id), reinterpret_cast<LPARAM>(&answer));
  EXPECT_NE(nullptr, strstr(answer.szPath, "\\Images\\Show\\me.gif"));
  int64_t unknown = 555;
  answer.szPath[0] = 0;
  EXPECT_EQ(0, list->SendMessage(0x5584, reinterpret_cast<WPARAM>(&unknown), reinterpret_cast<LPARAM>(&answer)));
  EXPECT_EQ(0, answer.szPath[0]);
}

}  // namespace
