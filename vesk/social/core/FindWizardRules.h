// The find wizard's step rules: what the step button, Previous, a change of
// tab page and the group result page's "创建群" do to the wizard's pages,
// buttons and create-group step, and how a found user is added or a found
// group joined. The window applies the moves these functions give.
// Portable.
#pragma once

#include <cstdint>
#include <string>

namespace social {

// The wizard's pages.
enum EWizardPage {
  PAGE_NONE = 0,
  PAGE_MODE,          // user search mode page (tab 0)
  PAGE_GROUP_SEARCH,  // group search page (tab 1)
  PAGE_USER_RESULT,
  PAGE_CATEGORY,      // create group: category
  PAGE_SETTINGS,      // create group: settings
  PAGE_GROUP_RESULT,
};

enum { TAB_USERS = 0, TAB_GROUPS = 1 };

// What the window must do besides changing pages and buttons.
enum EWizardAction {
  ACTION_NONE = 0,
  ACTION_FIND_USERS,   // clear the user results, FindUser; the move applies only when it was sent
  ACTION_FIND_GROUPS,  // clear the group results, FindGroup; the move applies only when it was sent
  ACTION_ADD_FRIEND,   // add the selected user (DecideAddFriend)
  ACTION_CREATE_GROUP, // OnCreateGroup
  ACTION_JOIN_GROUP,   // join the selected group (DecideJoin)
};

extern const char kStepFind[];       // "查找"
extern const char kStepAddFriend[];  // "加为好友"
extern const char kStepJoin[];       // "加入群"
extern const char kStepNext[];       // "下一步"
extern const char kStepOk[];         // "确定"
extern const char kTitleUsers[];     // "查找联系人"
extern const char kTitleGroups[];    // "查找群"
extern const char kTitleCreate[];    // "创建群"

// What the wizard shows.
struct tagWizardState {
  int tab = TAB_USERS;
  EWizardPage pages[2] = {PAGE_MODE, PAGE_GROUP_SEARCH};  // the page each tab shows
  std::string titles[2] = {kTitleUsers, kTitleGroups};
  bool previousVisible = false;
  std::string stepText = kStepFind;
  uint8_t createStep = 0;  // 0 none, 1 category page, 2 settings page
};

// One change, applied in field order: select a tab, rename the current tab,
// show a page in the current tab under a name, then the buttons and step.
struct tagWizardMove {
  EWizardAction action = ACTION_NONE;
  int selectTab = -1;
  const char* renameTab = nullptr;
  EWizardPage showPage = PAGE_NONE;
  const char* pageName = nullptr;
  int previous = -1;  // -1 unchanged, 0 hidden, 1 shown
  const char* stepText = nullptr;
  int createStep = -1;  // -1 unchanged
};

tagWizardMove NextStepMove(const tagWizardState& s);
tagWizardMove PreviousStepMove(const tagWizardState& s);
// The tab control now shows page (the user chose another tab).
tagWizardMove TabPageChangedMove(EWizardPage page);
tagWizardMove StartCreateGroupMove();
tagWizardMove ShowGroupPageMove();
// The state after a move (what the window shows once it applied it).
void ApplyMove(tagWizardState& s, const tagWizardMove& m);

// Adding a found user as a friend.
enum EAddFriendDecision {
  ADD_NOTHING = 0,      // unknown policy
  ADD_SELF,             // "不能添加自己为好友!    "
  ADD_ALREADY_FRIEND,   // "他(她)已经是你的好友!    "
  ADD_PICK_GROUP,       // anyone may add: the pick-a-group dialog
  ADD_ASK_TEXT,         // verification: the add-friend dialog
  ADD_REFUSED,          // "该用户不允许任何人添加!    "
};
EAddFriendDecision DecideAddFriend(int64_t ownId, int64_t userId, bool alreadyFriend, uint8_t addPolicy);

// Joining a found group.
enum EJoinDecision {
  JOIN_NOTHING = 0,   // unknown policy
  JOIN_ALREADY,       // "你已经在该群里面了"
  JOIN_DIRECT,        // anyone may join: request 504
  JOIN_ASK,           // verification: the join dialog
  JOIN_REFUSED,       // "该群不允许任何人添加!    "
};
EJoinDecision DecideJoin(bool alreadyMember, uint8_t joinPolicy);

}  // namespace social
