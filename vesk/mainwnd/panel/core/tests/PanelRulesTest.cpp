/*
 * Table-driven checks of the panel's pure rules and its layout arithmetic. They cover status
 * names, tray pictures and menu places; when an edited signature is sent; fixed and new friend
 * group names; the text of each notice type; the notice queue's order, merging and removal; and
 * the pixel boxes computed for the main panel and the friend list page. Each case prints its
 * status, type or control id on failure, and the expected numbers act as the contract the layout
 * functions must keep.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "NoticeQueue.h"
#include "PanelLayout.h"
#include "PanelRules.h"
#include "res/PanelResource.h"

namespace {

using namespace panel;

// Statuses 0 to 4 each get their own name and picture, while their menu places run in another
// order (status 2 takes place 0). The bytes 5 and 255 show that anything out of range gets an
// empty name, picture 0 and place -1.
TEST(PanelRules, PresenceNamesTrayPicturesAndMenuPlaces) {
  struct Case {
    int status;
    const char* name;  // GBK
    int picture, menuPlace;
  } cases[] = {
      {0, "\xC0\xEB\xCF\xDF", 0, 4}, {1, "\xD2\xFE\xC9\xED", 1, 3}, {2, "\xD4\xDA\xCF\xDF", 2, 0},
      {3, "\xC0\xEB\xBF\xAA", 3, 1}, {4, "\xC3\xA6\xC2\xB5", 4, 2}, {5, "", 0, -1}, {255, "", 0, -1},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(c.name, PresenceName(static_cast<uint8_t>(c.status))) << c.status;
    EXPECT_EQ(c.picture, TrayStatusPicture(static_cast<uint8_t>(c.status))) << c.status;
    EXPECT_EQ(c.menuPlace, PresenceMenuPlace(static_cast<uint8_t>(c.status))) << c.status;
  }
}

// A signature goes out only if the edit differs from the current one and is not the placeholder.
// The placeholder is refused even when no signature is set, yet an empty edit against "old" is
// sent, so clearing counts as a change.
TEST(PanelRules, SignatureIsSentOnlyWhenChangedAndNeverThePlaceholder) {
  struct Case {
    std::string edited, current;
    bool send;
  } cases[] = {
      {kSignaturePlaceholder, "", false}, {kSignaturePlaceholder, "old", false}, {"old", "old", false},
      {"new", "old", true},               {"", "old", true},                      {"new", "", true},
  };
  for (const auto& c : cases) EXPECT_EQ(c.send, ShouldSendSignature(c.edited, c.current)) << c.edited;
}

// The three fixed names map to kinds 2, 0 and 1 and every other name to 3. A name is refused for a
// new group if it is fixed or blank after normalizing, but " a " is accepted.
TEST(PanelRules, FriendGroupNames) {
  struct Case {
    std::string name;
    int kind;
    bool fixed, allowed;
  } cases[] = {
      {kMyFriends, 2, true, false}, {kStrangers, 0, true, false}, {kBlackList, 1, true, false},
      {"", 3, false, false},        {"   ", 3, false, false},     {"Work", 3, false, true},
      {" a ", 3, false, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.kind, FriendGroupKind(c.name)) << c.name;
    EXPECT_EQ(c.fixed, IsFixedGroupName(c.name)) << c.name;
    EXPECT_EQ(c.allowed, IsAllowedNewGroupName(c.name)) << c.name;
  }
  // Whitespace-only text collapses to empty, while padding around real text is kept; that is why "
  // a " passes the new-group check above.
  EXPECT_EQ("", NormalizeEditText("   "));
  EXPECT_EQ(" x ", NormalizeEditText(" x "));
}

// Types 0, 2, 505, 509 and 521 return the last argument unchanged. The others build their text
// from "N", "N2", the 64-bit id in brackets or the signed group id, and an unknown type such as
// 9999 gets the same text as 1262.
TEST(PanelRules, NoticeTexts) {
  struct Case {
    uint16_t type;
    std::string expected;
  } cases[] = {
      {0, "T"}, {2, "T"}, {505, "T"}, {509, "T"}, {521, "T"},
      {508, "\xC4\xE3\xB5\xC4\xBA\xC3\xD3\xD1" "N\xD1\xFB\xC7\xEB\xC4\xE3\xBC\xD3\xC8\xEB" "N2\xC8\xBA"},
      {511, "\xC4\xE3\xD2\xD1\xBE\xAD\xB1\xBB\xB9\xDC\xC0\xED\xD4\xB1\xCC\xDF\xB3\xF6(-3)\xC8\xBA"},
      {1211, "N(12345678901)\xC7\xEB\xC7\xF3\xC4\xFA\xCC\xED\xBC\xD3\xBA\xC3\xD3\xD1"},
      {1310, "\xC4\xFA\xD3\xD0\xBA\xC3\xD3\xD1" "N(12345678901)\xB5\xC4\xCF\xFB\xCF\xA2"},
      {1262, "\xCF\xFB\xCF\xA2\xCC\xE1\xCA\xBE"}, {9999, "\xCF\xFB\xCF\xA2\xCC\xE1\xCA\xBE"},
  };
  // 12345678901 does not fit in 32 bits, so seeing it whole proves the id is formatted as a 64-bit
  // value.
  for (const auto& c : cases) EXPECT_EQ(c.expected, NoticeText(c.type, 12345678901LL, -3, "N", "N2", "T")) << c.type;
}

// Queue payload: removal matches UserId or GroupId depending on the type, and tag only tells items
// apart in the checks.
struct Info {
  int64_t UserId = 0;
  int32_t GroupId = 0;
  int tag = 0;
};

// Add returns false for types 0 and 2 and for a repeat of the same type and user, and true for
// each new item. Items read newest first, so At(1) is the second newest.
TEST(NoticeQueue, OrderDuplicatesAndRemoval) {
  CNoticeQueue<Info> q;
  EXPECT_FALSE(q.Add(0, Info{5, 0, 1}));  // shown at once, never queued
  EXPECT_FALSE(q.Add(2, Info{5, 0, 1}));
  EXPECT_TRUE(q.Add(1310, Info{5, 0, 1}));
  EXPECT_FALSE(q.Add(1310, Info{5, 0, 2}));  // same friend again: one item
  EXPECT_TRUE(q.Add(1211, Info{5, 0, 3}));   // another type from the same user
  EXPECT_TRUE(q.Add(1262, Info{0, -7, 4}));
  ASSERT_EQ(3u, q.Size());
  EXPECT_EQ(4, q.Newest().info.tag);  // newest first
  EXPECT_EQ(3, q.At(1).info.tag);
  // For 1262 the id is compared with GroupId, for 1310 and 1211 with UserId; a wrong id returns
  // false and leaves the queue as it was.
  EXPECT_FALSE(q.Remove(1262, 7));
  EXPECT_TRUE(q.Remove(1262, -7));  // group id widened with its sign
  EXPECT_FALSE(q.Remove(1310, 6));
  EXPECT_TRUE(q.Remove(1310, 5));
  EXPECT_EQ(1211, q.Newest().type);
  EXPECT_TRUE(q.Remove(1211, 5));
  EXPECT_TRUE(q.Empty());
}

// Returns null when the layout produced no entry for the id, which the tab test uses to prove a
// slot stayed empty.
const tagPlace* Find(const std::vector<tagPlace>& places, int id) {
  for (const auto& p : places)
    if (p.id == id) return &p;
  return nullptr;
}

TEST(PanelLayout, MainPanelPlaces) {
  tagPanelLayoutIn in;
  in.width = 220;
  in.height = 560;
  in.ownSize[IDC_FIND_BUTTON] = {40, 20};
  in.ownSize[IDC_COLOR_BUTTON] = {16, 16};
  in.ownSize[IDC_LOGIN_ANIMATION] = {60, 60};
  in.ownSize[IDC_SIGNATURE_BUTTON] = {10, 18};
  in.nickRight = 150;
  in.nickTop = 26;
  auto places = LayoutMainPanel(in);
  // Worked from the 220 by 560 input. The caption buttons step left by 21 from 176 (19 wide), the
  // colour button sits at 220-16-5=199, and the find button at 220-40-10=170 across and
  // 560-20-25=515 down. The animation is centred at (220-60)/2=80, the status button takes
  // (nickRight, nickTop-1)=(150,25), and both views end at x 217.
  struct Case {
    int id, x, y, cx, cy;
  } cases[] = {
      {IDC_MAX_BUTTON, 176, 4, 19, 15},       {IDC_MIN_BUTTON, 155, 4, 19, 15},
      {IDC_MAIN_MENU, 134, 4, 19, 15},        {IDC_STATUS_BUTTON, 150, 25, 0, 0},
      {IDC_SIGNATURE_BUTTON, 75, 42, 125, 18}, {IDC_SEARCH_EDIT, 10, 100, 170, 19},
      {IDC_COLOR_BUTTON, 199, 66, 16, 16},    {IDC_FIND_BUTTON, 170, 515, 40, 20},
      {IDC_LOGIN_ANIMATION, 80, 190, 60, 60}, {IDC_ADVERT_LINE, 45, 538, 174, 15},
      {IDC_PANEL_FACE, 8, 23, 60, 60},        {kPlaceUserList, 35, 121, 182, 359},
      {IDC_VOIP_BUTTON, 0, 0, 0, 0},          {kPlaceHtmlView, 35, 120, 182, 360},
  };
  for (const auto& c : cases) {
    const tagPlace* p = Find(places, c.id);
    ASSERT_NE(nullptr, p) << c.id;
    EXPECT_EQ(c.x, p->x) << c.id;
    EXPECT_EQ(c.y, p->y) << c.id;
    EXPECT_EQ(c.cx, p->cx) << c.id;
    EXPECT_EQ(c.cy, p->cy) << c.id;
  }
  EXPECT_EQ(1, Find(places, IDC_FRIEND_TAB)->show);
  // With the left column hidden, both views start at x 5 and keep their right edge at 5+212=217,
  // and the friend tab's show flag drops from 1 to -1.
  in.leftHidden = true;
  places = LayoutMainPanel(in);
  EXPECT_EQ(5, Find(places, kPlaceUserList)->x);
  EXPECT_EQ(212, Find(places, kPlaceUserList)->cx);
  EXPECT_EQ(5, Find(places, kPlaceHtmlView)->x);
  EXPECT_EQ(212, Find(places, kPlaceHtmlView)->cx);
  EXPECT_EQ(-1, Find(places, IDC_FRIEND_TAB)->show);
}

TEST(PanelLayout, WebTabsLeaveSlotsAndScroll) {
  tagPanelLayoutIn in;
  in.width = 220;
  in.height = 560;
  in.haveTabRights = in.haveUserLevel = true;
  in.userLevel = 2;
  in.tabMinLevels = {0, 5, 1, -1, 2, 0, 0, 0, 0, 0};
  in.tabHeights.assign(10, 28);
  // Slots are 32 pixels apart and keep their place. Tab 0 sits at 152 and tab 2 at 152+2*32=216,
  // even though tab 1 (level 5, above the user's 2) is left out. Level -1 produces no entry, and
  // tab 9 at 152+9*32=440 is past 560-145=415, so it is hidden.
  auto places = LayoutMainPanel(in);
  EXPECT_EQ(152, Find(places, IDC_WEB_TAB_FIRST)->y);
  EXPECT_EQ(nullptr, Find(places, IDC_WEB_TAB_FIRST + 1));  // above the level: empty slot
  EXPECT_EQ(216, Find(places, IDC_WEB_TAB_FIRST + 2)->y);
  EXPECT_EQ(nullptr, Find(places, IDC_WEB_TAB_FIRST + 3));  // missing entry
  EXPECT_EQ(0, Find(places, IDC_WEB_TAB_FIRST + 9)->show);  // y = 440 is below H - 145
  // Scrolling by one slot hides the friend tab and moves tab 0 up by 32.
  in.tabOffset = 1;
  places = LayoutMainPanel(in);
  EXPECT_EQ(0, Find(places, IDC_FRIEND_TAB)->show);
  EXPECT_EQ(1, Find(places, IDC_WEB_TAB_FIRST)->show);  // scrolled up to y = 120
  // While the login animation shows, web tabs that would otherwise be visible are hidden too.
  in.loginAnimationVisible = true;
  places = LayoutMainPanel(in);
  EXPECT_EQ(0, Find(places, IDC_WEB_TAB_FIRST + 2)->show);
}

// In 181 pixels, the tabs split into thirds of 181/3=60 (rounded down), so groups start at 60 and
// recent at 120. The passed height 24 sets the tab height, the recent tree is 267 high in the 300,
// and the friend tree spans the full 181 width.
TEST(PanelLayout, UserListThirds) {
  auto places = LayoutUserList(181, 300, {{IDC_TAB_FRIENDS, 24}});
  EXPECT_EQ(60, Find(places, IDC_TAB_GROUPS)->x);
  EXPECT_EQ(120, Find(places, IDC_TAB_RECENT)->x);
  EXPECT_EQ(60, Find(places, IDC_TAB_RECENT)->cx);
  EXPECT_EQ(24, Find(places, IDC_TAB_FRIENDS)->cy);
  EXPECT_EQ(267, Find(places, IDC_RECENT_TREE)->cy);
  EXPECT_EQ(181, Find(places, IDC_FRIEND_TREE)->cx);
}

}  // namespace
