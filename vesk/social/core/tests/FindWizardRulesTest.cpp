// The find wizard's step and previous tables, followed through whole roads
// of presses, and the decisions on adding a user and joining a group.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FindWizardRules.h"

using namespace social;

namespace {

// A press of the wizard and what it shows afterwards.
enum EPress { NEXT, PREVIOUS, TAB_TO_USERS, TAB_TO_GROUPS, START_CREATE, SHOW_GROUP_PAGE };

// What ExpectShown compares after a road: the current tab, its page and title, whether Previous is
// visible, the step button's text and the create step.
struct tagShown {
  int tab;
  EWizardPage page;
  std::string title;
  bool previous;
  std::string step;
  int createStep;
};

// Builds the move a press produces from the state, as the dialog does from its controls, and
// applies it. For a tab press the tab is switched first, so TabPageChangedMove sees the page now
// on the selected tab. When action is given it receives the move's action.
void Press(tagWizardState& s, EPress p, EWizardAction* action = nullptr) {
  tagWizardMove m;
  switch (p) {
    case NEXT: m = NextStepMove(s); break;
    case PREVIOUS: m = PreviousStepMove(s); break;
    case TAB_TO_USERS:
    case TAB_TO_GROUPS:
      s.tab = p == TAB_TO_USERS ? TAB_USERS : TAB_GROUPS;  // the tab control switched
      m = TabPageChangedMove(s.pages[s.tab]);
      break;
    case START_CREATE: m = StartCreateGroupMove(); break;
    case SHOW_GROUP_PAGE: m = ShowGroupPageMove(); break;
  }
  if (action) *action = m.action;
  ApplyMove(s, m);
}

void ExpectShown(const tagWizardState& s, const tagShown& e, const std::string& road) {
  EXPECT_EQ(s.tab, e.tab) << road;
  EXPECT_EQ(s.pages[s.tab], e.page) << road;
  EXPECT_EQ(s.titles[s.tab], e.title) << road;
  EXPECT_EQ(s.previousVisible, e.previous) << road;
  EXPECT_EQ(s.stepText, e.step) << road;
  EXPECT_EQ(s.createStep, e.createStep) << road;
}

TEST(FindWizardRules, RoadsOfPressesShowTheRightPagesAndButtons) {
  struct Road {
    const char* name;
    std::vector<EPress> presses;
    EWizardAction lastAction;
    tagShown shown;
  };
  // Each road lists presses from a fresh state. lastAction is the action of the final press, or
  // ACTION_NONE when there is none. "settings then users" shows that a create step of 2 survives
  // leaving the create pages.
  const Road roads[] = {
      {"fresh", {}, ACTION_NONE, {0, PAGE_MODE, kTitleUsers, false, kStepFind, 0}},
      {"user search", {NEXT}, ACTION_FIND_USERS, {0, PAGE_USER_RESULT, kTitleUsers, true, kStepAddFriend, 0}},
      {"add friend", {NEXT, NEXT}, ACTION_ADD_FRIEND, {0, PAGE_USER_RESULT, kTitleUsers, true, kStepAddFriend, 0}},
      {"back from users", {NEXT, PREVIOUS}, ACTION_NONE, {0, PAGE_MODE, kTitleUsers, false, kStepFind, 0}},
      {"group search", {TAB_TO_GROUPS, NEXT}, ACTION_FIND_GROUPS,
       {1, PAGE_GROUP_RESULT, kTitleGroups, true, kStepJoin, 0}},
      {"join", {TAB_TO_GROUPS, NEXT, NEXT}, ACTION_JOIN_GROUP, {1, PAGE_GROUP_RESULT, kTitleGroups, true, kStepJoin, 0}},
      // A tab switched by hand shows "确定" on the group result page; it still joins.
      {"results by hand", {TAB_TO_GROUPS, NEXT, TAB_TO_USERS, TAB_TO_GROUPS}, ACTION_NONE,
       {1, PAGE_GROUP_RESULT, kTitleGroups, true, kStepOk, 0}},
      {"join by hand", {TAB_TO_GROUPS, NEXT, TAB_TO_USERS, TAB_TO_GROUPS, NEXT}, ACTION_JOIN_GROUP,
       {1, PAGE_GROUP_RESULT, kTitleGroups, true, kStepOk, 0}},
      {"start create", {TAB_TO_GROUPS, NEXT, START_CREATE}, ACTION_NONE,
       {1, PAGE_CATEGORY, kTitleCreate, true, kStepNext, 1}},
      {"to settings", {TAB_TO_GROUPS, NEXT, START_CREATE, NEXT}, ACTION_NONE,
       {1, PAGE_SETTINGS, kTitleCreate, true, kStepOk, 2}},
      {"create", {TAB_TO_GROUPS, NEXT, START_CREATE, NEXT, NEXT}, ACTION_CREATE_GROUP,
       {1, PAGE_SETTINGS, kTitleCreate, true, kStepOk, 2}},
      {"settings back", {TAB_TO_GROUPS, NEXT, START_CREATE, NEXT, PREVIOUS}, ACTION_NONE,
       {1, PAGE_CATEGORY, kTitleCreate, true, kStepNext, 1}},
      {"category back", {TAB_TO_GROUPS, NEXT, START_CREATE, PREVIOUS}, ACTION_NONE,
       {1, PAGE_GROUP_SEARCH, kTitleGroups, false, kStepFind, 0}},
      // From the settings page to the user tab by hand: Previous there goes to the mode page.
      {"settings then users", {TAB_TO_GROUPS, NEXT, START_CREATE, NEXT, TAB_TO_USERS, NEXT, PREVIOUS}, ACTION_NONE,
       {0, PAGE_MODE, kTitleUsers, false, kStepFind, 2}},
      {"group page", {NEXT, SHOW_GROUP_PAGE}, ACTION_NONE, {1, PAGE_GROUP_SEARCH, kTitleGroups, false, kStepFind, 0}},
      {"group page from create", {TAB_TO_GROUPS, NEXT, START_CREATE, TAB_TO_USERS, SHOW_GROUP_PAGE}, ACTION_NONE,
       {1, PAGE_GROUP_SEARCH, kTitleGroups, false, kStepFind, 0}},
      {"category by hand", {TAB_TO_GROUPS, NEXT, START_CREATE, TAB_TO_USERS, TAB_TO_GROUPS}, ACTION_NONE,
       {1, PAGE_CATEGORY, kTitleCreate, true, kStepNext, 1}},
  };
  for (const Road& r : roads) {
    // A fresh state per road keeps the roads independent of one another.
    tagWizardState s;
    EWizardAction action = ACTION_NONE;
    // Each Press overwrites action, so afterwards it holds only the last press's action.
    for (EPress p : r.presses) Press(s, p, &action);
    EXPECT_EQ(action, r.lastAction) << r.name;
    ExpectShown(s, r.shown, r.name);
  }
}

TEST(FindWizardRules, AddingAUserFollowsSelfFriendshipAndPolicy) {
  struct Case {
    int64_t user;
    bool isFriend;
    uint8_t policy;
    EAddFriendDecision expected;
  } cases[] = {
      {10001, false, 0, ADD_SELF},  {10001, true, 1, ADD_SELF},     {20002, true, 0, ADD_ALREADY_FRIEND},
      {20002, false, 0, ADD_PICK_GROUP}, {20002, false, 1, ADD_ASK_TEXT}, {20002, false, 2, ADD_REFUSED},
      {20002, false, 7, ADD_NOTHING},
  };
  // The own account is 10001. The self check wins over friendship and every policy, and friendship
  // is checked next. Then policy 0 picks a group, 1 asks for a text, 2 refuses, and an unknown 7
  // does nothing.
  for (const Case& c : cases)
    EXPECT_EQ(DecideAddFriend(10001, c.user, c.isFriend, c.policy), c.expected) << c.user << " " << int(c.policy);
}

TEST(FindWizardRules, MembershipIsCheckedBeforeTheJoinPolicy) {
  // Membership wins over every policy. For non-members, policy 0 joins directly, 1 asks, 2 refuses
  // and 3 does nothing.
  EXPECT_EQ(DecideJoin(true, 0), JOIN_ALREADY);
  EXPECT_EQ(DecideJoin(true, 2), JOIN_ALREADY);
  EXPECT_EQ(DecideJoin(false, 0), JOIN_DIRECT);
  EXPECT_EQ(DecideJoin(false, 1), JOIN_ASK);
  EXPECT_EQ(DecideJoin(false, 2), JOIN_REFUSED);
  EXPECT_EQ(DecideJoin(false, 3), JOIN_NOTHING);
}

}  // namespace
