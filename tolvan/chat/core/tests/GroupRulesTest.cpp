// The group chat's rules: routing of incoming group messages, the send
// checks with the repeat guard, member roles and names, member menus and
// the texts cut for the window.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "CommentUserItem.h"
#include "GroupRules.h"

namespace {

using namespace chat;

// Every message setting × receive mode × window open or closed: where the
// message goes (what the manager then answers the controller is tested with
// the manager itself).
TEST(GroupRouting, SettingsModesAndWindow) {
  struct Case {
    uint8_t setting;
    uint16_t mode;
    bool open;
    EGroupRoute route;
  } cases[] = {
      // receive (0): the window shows it; without window the receive mode decides
      {0, 0, true, GROUP_SHOW},          {0, 1, true, GROUP_SHOW},
      {0, 2, true, GROUP_SHOW},          {0, 3, true, GROUP_SHOW},
      {0, 0, false, GROUP_OPEN},         {0, 1, false, GROUP_STORE_NOTICE},
      {0, 2, false, GROUP_STORE_COUNT},  {0, 3, false, GROUP_STORE_SILENT},
      {0, 7, false, GROUP_DROP},
      // receive filtered (1) without filter flags: as receive
      {1, 0, true, GROUP_SHOW},          {1, 1, true, GROUP_SHOW},
      {1, 2, true, GROUP_SHOW},          {1, 3, true, GROUP_SHOW},
      {1, 0, false, GROUP_OPEN},         {1, 1, false, GROUP_STORE_NOTICE},
      {1, 2, false, GROUP_STORE_COUNT},  {1, 3, false, GROUP_STORE_SILENT},
      // block (2): never shown nor stored
      {2, 0, true, GROUP_DROP},          {2, 1, true, GROUP_DROP},
      {2, 2, true, GROUP_DROP},          {2, 3, true, GROUP_DROP},
      {2, 0, false, GROUP_DROP},         {2, 1, false, GROUP_DROP},
      {2, 2, false, GROUP_DROP},         {2, 3, false, GROUP_DROP},
      // any other setting: shown in an open window, dropped otherwise
      {5, 1, true, GROUP_SHOW},          {5, 1, false, GROUP_DROP},
  };
  for (const Case& c : cases) {
    tagGroupRouteFacts f;
    f.groupKnown = true;
    f.setting = c.setting;
    f.recvMode = c.mode;
    f.windowOpen = c.open;
    f.haveOwnData = true;
    EGroupRoute route = RouteGroupMessage(f);
    EXPECT_EQ(route, c.route) << "setting " << int(c.setting) << " mode " << c.mode << " open " << c.open;
  }
}

TEST(GroupRouting, UnknownGroupAndMissingOwnData) {
  tagGroupRouteFacts f;
  EXPECT_EQ(RouteGroupMessage(f), GROUP_DROP);
  f.groupKnown = true;
  f.recvMode = 1;
  EXPECT_EQ(RouteGroupMessage(f), GROUP_LOST);
}

TEST(GroupRouting, FilteredSettingAdmitsFollowedMembersAndManagers) {
  struct Case {
    uint8_t flags;
    bool followed, manager, open;
    EGroupRoute route;
  } cases[] = {
      {kFilterFollowed, true, false, true, GROUP_SHOW},
      {kFilterFollowed, false, true, true, GROUP_DROP},
      {kFilterManagers, false, true, false, GROUP_STORE_NOTICE},
      {kFilterManagers, true, false, false, GROUP_DROP},
      {kFilterFollowed | kFilterManagers, false, true, false, GROUP_STORE_NOTICE},
      {kFilterFollowed | kFilterManagers, false, false, true, GROUP_DROP},
  };
  for (const Case& c : cases) {
    tagGroupRouteFacts f;
    f.groupKnown = f.haveOwnData = true;
    f.setting = 1;
    f.recvMode = 1;
    f.filterFlags = c.flags;
    f.senderFollowed = c.followed;
    f.senderManager = c.manager;
    f.windowOpen = c.open;
    EXPECT_EQ(RouteGroupMessage(f), c.route) << int(c.flags) << c.followed << c.manager << c.open;
  }
}

TEST(GroupRouting, ItemTextShowsTheUnreadCount) {
  const std::string name = "\xCE\xAC\xCB\xB9\xD1\xDD\xCA\xBE\xC8\xBA";  // 维斯演示群
  EXPECT_EQ(GroupItemText(name, 3), name + "(3)");
  EXPECT_EQ(GroupItemText(name, 0), name);
}

// The checks in their order, with a fake clock for the 3000 ms repeat guard.
TEST(GroupSend, ChecksInOrderWithTheRepeatGuard) {
  tagLastSend last;
  last.text = "hello";
  last.tick = 100000;
  struct Case {
    const char* name;
    uint8_t status;
    size_t pictures;
    std::string text;
    uint32_t now;
    bool filter;
    EGroupSendCheck check;
  } cases[] = {
      {"off-line first", 0, 11, "", 100001, false, GSEND_OFFLINE},
      {"11 pictures", 2, 11, "a", 200000, true, GSEND_TOO_MANY_PICTURES},
      {"10 pictures go", 2, 10, "a", 200000, true, GSEND_OK},
      {"repeat at once", 2, 0, "hello", 100001, true, GSEND_REPEATED},
      {"repeat with blanks moved", 2, 0, " hel lo ", 102999, true, GSEND_REPEATED},
      {"repeat after 3000 ms goes", 2, 0, "hello", 103000, true, GSEND_OK},
      {"another text at once goes", 2, 0, "hello!", 100001, true, GSEND_OK},
      {"only blanks", 2, 0, "   ", 200000, true, GSEND_EMPTY},
      {"700 bytes go", 2, 0, std::string(700, 'a') + "  ", 200000, true, GSEND_OK},
      {"701 bytes refused", 2, 0, std::string(701, 'a'), 200000, true, GSEND_TOO_LONG},
      {"word filter", 2, 0, "bad", 200000, false, GSEND_FORBIDDEN},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CheckGroupSend(c.status, c.pictures, c.text, last, c.now, c.filter), c.check) << c.name;
}

TEST(GroupSend, RepeatGuardAcrossTheTickCountWrap) {
  tagLastSend last;
  last.text = "hi";
  last.tick = 0xFFFFFF00u;
  EXPECT_EQ(CheckGroupSend(2, 0, "hi", last, 0x00000100u, true), GSEND_REPEATED);  // 512 ms later
  EXPECT_EQ(CheckGroupSend(2, 0, "hi", last, 0x00001000u, true), GSEND_OK);
}

TEST(GroupSend, RefusalTips) {
  EXPECT_STREQ(GroupSendRefusalTip(GSEND_REPEATED),
               "\xCC\xE1\xCA\xBE \xB6\xCC\xCA\xB1\xBC\xE4\xC4\xDA\xB7\xA2\xCB\xCD\xCF\xE0\xCD\xAC\xC4\xDA\xC8\xDD!");
  EXPECT_STREQ(GroupSendRefusalTip(GSEND_EMPTY), "\xCC\xE1\xCA\xBE \xB2\xBB\xC4\xDC\xB7\xA2\xCB\xCD\xBF\xD5\xC4\xDA\xC8\xDD!");
  EXPECT_EQ(GroupSendRefusalTip(GSEND_OK), nullptr);
  EXPECT_EQ(GroupSendRefusalKind(GSEND_OFFLINE), 2);
  EXPECT_EQ(GroupSendRefusalKind(GSEND_REPEATED), 1);
}

TEST(GroupMembers, Roles) {
  const std::vector<int64_t> managers = {10001, 10003, 5000000000LL};
  struct Case { int64_t member; const char* owner; uint8_t role; } cases[] = {
      {10001, "10001", 1},                 // the owner, also a manager: owner
      {10003, "10001", 2},
      {10002, "10001", 0},
      {5000000000LL, "5000000000", 1},     // an owner id beyond 32 bits keeps its role
      {705032704LL, "5000000000", 0},      // ... and its low 32 bits are somebody else
      {10002, "", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(MemberRole(c.member, c.owner, managers), c.role) << c.member;
}

TEST(GroupMembers, DisplayNames) {
  struct Case { const char* card; bool remarks; const char* remark; const char* nick; const char* name; } cases[] = {
      {"card", true, "remark", "nick", "card"},
      {"", true, "remark", "nick", "remark"},
      {"", false, "remark", "nick", "nick"},
      {"", true, "", "nick", "nick"},
  };
  for (const Case& c : cases) EXPECT_EQ(MemberDisplayName(c.card, c.remarks, c.remark, c.nick), c.name);
  EXPECT_EQ(GroupSenderName("", "sent-name", 10003), "sent-name(10003)");
  EXPECT_EQ(GroupSenderName("card", "sent-name", 10003), "card(10003)");
  EXPECT_EQ(GroupSenderName("", "big", 5000000000LL), "big(5000000000)");
}

TEST(GroupMembers, MenuChoiceAndAddFriend) {
  struct Case { int64_t member, own; const char* owner; EMemberMenu menu; } cases[] = {
      {10001, 10001, "10001", MENU_SELF},
      {10002, 10001, "10001", MENU_COMMUNITY},  // the owner on another member
      {10001, 10002, "10001", MENU_OTHER},      // a member on the owner
      {10003, 10002, "10001", MENU_OTHER},
      {10003, 10002, "", MENU_OTHER},
  };
  for (const Case& c : cases) EXPECT_EQ(MemberMenuFor(c.member, c.own, c.owner), c.menu) << c.member << c.own;
  EXPECT_TRUE(AddFriendGrayed(false, false));   // unknown to the data model
  EXPECT_TRUE(AddFriendGrayed(true, true));     // a friend already
  EXPECT_FALSE(AddFriendGrayed(true, false));   // a known stranger
}

TEST(GroupTexts, CutsKeepWholeCharacters) {
  // 47 ASCII bytes and a two-byte character: the character does not fit.
  std::string intro = std::string(47, 'a') + "\xD6\xD0" + "tail";
  EXPECT_EQ(IntroductionLine(intro), std::string(47, 'a'));
  EXPECT_EQ(IntroductionLine(std::string(60, 'b')), std::string(48, 'b'));
  EXPECT_EQ(IntroductionLine("short"), "short");
  EXPECT_EQ(MemberCaption(35, 12), "\xC8\xBA\xB3\xC9\xD4\xB1(35/12)");
}

TEST(GroupTexts, IdsReadAsSixtyFourBits) {
  EXPECT_EQ(IdFromText("5000000000"), 5000000000LL);
  EXPECT_EQ(IdFromText("  -12x"), -12);
  EXPECT_EQ(IdFromText(""), 0);
  EXPECT_EQ(IdFromText("abc"), 0);
}

TEST(GroupMembers, RowLayout) {
  _tagCommentUserItem item;
  memset(&item, 0, sizeof item);
  EXPECT_EQ(sizeof item, 224u);
  EXPECT_EQ(offsetof(_tagCommentUserItem, byStatus), 217u);
}

}  // namespace
