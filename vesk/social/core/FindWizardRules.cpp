/*
 * Step logic for the find wizard, without any window code. Each *Move function returns a
 * tagWizardMove that sets only the fields to change, and the rest keep their "unchanged" defaults.
 * ApplyMove writes those fields into a tagWizardState. The window calls a Move function on a
 * button or tab event, carries out the move's action and then applies the move. DecideAddFriend
 * and DecideJoin turn a found user's or group's policy into the dialog or message to show.
 */
#include "FindWizardRules.h"

namespace social {

const char kStepFind[] = "查找";
const char kStepAddFriend[] = "加为好友";
const char kStepJoin[] = "加入群";
const char kStepNext[] = "下一步";
const char kStepOk[] = "确定";
const char kTitleUsers[] = "查找联系人";
const char kTitleGroups[] = "查找群";
const char kTitleCreate[] = "创建群";

namespace {

// Back to the search page of a tab, Previous hidden, "查找".
tagWizardMove SearchPageOf(int tab) {
  tagWizardMove m;
  m.showPage = tab == TAB_USERS ? PAGE_MODE : PAGE_GROUP_SEARCH;
  m.pageName = tab == TAB_USERS ? kTitleUsers : kTitleGroups;
  m.previous = 0;
  m.stepText = kStepFind;
  return m;
}

}  // namespace

tagWizardMove NextStepMove(const tagWizardState& s) {
  tagWizardMove m;
  // The step text shows which step the button is on. "Find" runs the search of the current tab and
  // moves to its result page, with Previous shown.
  if (s.stepText == kStepFind) {
    bool users = s.tab == TAB_USERS;
    m.action = users ? ACTION_FIND_USERS : ACTION_FIND_GROUPS;
    m.showPage = users ? PAGE_USER_RESULT : PAGE_GROUP_RESULT;
    m.pageName = users ? kTitleUsers : kTitleGroups;
    m.previous = 1;
    m.stepText = users ? kStepAddFriend : kStepJoin;
    return m;
  }
  // On the user tab's later step the button only adds the selected user, and pages and buttons
  // stay as they are.
  if (s.tab == TAB_USERS) {
    m.action = ACTION_ADD_FRIEND;
    return m;
  }
  // On the group tab, createStep says where the button is. On the category page (1) it moves on to
  // settings, on the settings page (2) it creates the group, and on the result page (0) it joins
  // the selected group. Any other value returns an empty move.
  switch (s.createStep) {
    case 1:
      m.createStep = 2;
      m.stepText = kStepOk;
      m.showPage = PAGE_SETTINGS;
      m.pageName = kTitleCreate;
      break;
    case 2:
      m.action = ACTION_CREATE_GROUP;
      break;
    case 0:
      m.action = ACTION_JOIN_GROUP;
      break;
    default:
      break;
  }
  return m;
}

tagWizardMove PreviousStepMove(const tagWizardState& s) {
  // From the settings page, Previous goes back to the category page and stays in create mode.
  if (s.createStep == 2 && s.tab == TAB_GROUPS) {
    tagWizardMove m;
    m.showPage = PAGE_CATEGORY;
    m.pageName = kTitleCreate;
    m.createStep = 1;
    m.stepText = kStepNext;
    return m;
  }
  // This case returns the user search page and leaves createStep as it is.
  if (s.createStep == 2 && s.tab == TAB_USERS) return SearchPageOf(TAB_USERS);
  tagWizardMove m = SearchPageOf(s.tab);
  // Leaving the category page gives the group tab back the name that StartCreateGroupMove
  // replaced.
  if (s.createStep == 1) m.renameTab = kTitleGroups;
  m.createStep = 0;
  return m;
}

// A tab change shows no page and only sets the buttons. Only the category page sets createStep;
// every other page leaves it unchanged.
tagWizardMove TabPageChangedMove(EWizardPage page) {
  tagWizardMove m;
  switch (page) {
    case PAGE_MODE:
    case PAGE_GROUP_SEARCH:
      m.previous = 0;
      m.stepText = kStepFind;
      break;
    case PAGE_USER_RESULT:
      m.previous = 1;
      m.stepText = kStepAddFriend;
      break;
    case PAGE_GROUP_RESULT:
    case PAGE_SETTINGS:
      m.previous = 1;
      m.stepText = kStepOk;
      break;
    case PAGE_CATEGORY:
      m.previous = 1;
      m.stepText = kStepNext;
      m.createStep = 1;
      break;
    default:
      break;
  }
  return m;
}

tagWizardMove StartCreateGroupMove() {
  tagWizardMove m;
  m.renameTab = kTitleCreate;
  m.showPage = PAGE_CATEGORY;
  m.pageName = kTitleCreate;
  m.previous = 1;
  m.stepText = kStepNext;
  m.createStep = 1;
  return m;
}

tagWizardMove ShowGroupPageMove() {
  tagWizardMove m = SearchPageOf(TAB_GROUPS);
  m.selectTab = TAB_GROUPS;
  m.createStep = 0;
  return m;
}

void ApplyMove(tagWizardState& s, const tagWizardMove& m) {
  // Only the two real tab ids select a tab, so the default -1 keeps the current one.
  if (m.selectTab == TAB_USERS || m.selectTab == TAB_GROUPS) s.tab = m.selectTab;
  // renameTab and pageName both apply to the tab that is current after the selection, and pageName
  // overrides renameTab. For example, ShowGroupPageMove selects tab 1 and then shows
  // PAGE_GROUP_SEARCH there under kTitleGroups.
  if (m.renameTab) s.titles[s.tab] = m.renameTab;
  if (m.showPage != PAGE_NONE) {
    s.pages[s.tab] = m.showPage;
    if (m.pageName) s.titles[s.tab] = m.pageName;
  }
  if (m.previous >= 0) s.previousVisible = m.previous != 0;
  if (m.stepText) s.stepText = m.stepText;
  // -1 keeps the step; any other value is narrowed to uint8_t.
  if (m.createStep >= 0) s.createStep = static_cast<uint8_t>(m.createStep);
}

EAddFriendDecision DecideAddFriend(int64_t ownId, int64_t userId, bool alreadyFriend, uint8_t addPolicy) {
  // The own-id check comes first, so the own id gives ADD_SELF even when it is also marked as a
  // friend.
  if (userId == ownId) return ADD_SELF;
  if (alreadyFriend) return ADD_ALREADY_FRIEND;
  switch (addPolicy) {
    case 0: return ADD_PICK_GROUP;
    case 1: return ADD_ASK_TEXT;
    case 2: return ADD_REFUSED;
    default: return ADD_NOTHING;
  }
}

EJoinDecision DecideJoin(bool alreadyMember, uint8_t joinPolicy) {
  // Membership is checked before the policy, so a member of a closed group gets JOIN_ALREADY, not
  // JOIN_REFUSED.
  if (alreadyMember) return JOIN_ALREADY;
  switch (joinPolicy) {
    case 0: return JOIN_DIRECT;
    case 1: return JOIN_ASK;
    case 2: return JOIN_REFUSED;
    default: return JOIN_NOTHING;
  }
}

}  // namespace social
