/*
 * Supplies the test program's application object and startup, the recording facade and the shared
 * fixture. Each facade override turns the request it receives into one text line of a fixed
 * leading number and key=value fields, appended to sent, so tests compare whole lines in order.
 * SetUp makes the data model's current user and fills it before creating the bridge and wiring the
 * one facade into its find, friend and community slots; TearDown undoes this in reverse, deleting
 * the bridge while the user is still current. Boxes, WaitFor and Shot read the hooks' message
 * boxes, run the message loop and save window pictures.
 */
#include "SocialTestEnv.h"

#include "AfxTestHooks.h"
#include "CAddFrdManageWnd.h"
#include "CoreGlobals.h"
#include "WindowDriver.h"

namespace {

// MFC needs exactly one CWinApp object; it is defined before startUp, so within this file it is
// constructed first.
CWinApp theApp("VeskSocialTest");

struct CStartUp {
  // Runs AfxWinInit during static initialisation, before any test, using this module's handle and
  // an empty command line.
  CStartUp() { AfxWinInit(::GetModuleHandleA(nullptr), nullptr, const_cast<LPTSTR>(""), SW_SHOWNORMAL); }
} startUp;

// Every integer field goes through this long long overload, so byte fields print as numbers rather
// than as characters.
std::string N(long long v) { return std::to_string(v); }

}  // namespace

// Like every override here, it records the request and returns 0 without any other effect.
int CRecordingFacade::FindUsers(_STRU_FIND_USER_RQ* r) {
  sent.push_back("1208 kind=" + N(r->byKind) + " count=" + N(r->nCount) + " last=" + N(r->i64LastId) +
                 " id=" + N(r->i64UserId) + " nick=" + r->strNickName.str() + " camera=" + N(r->byCamera) +
                 " chat=" + N(r->byChat) + " area=" + r->strProvince.str() + "/" + r->strCity.str() + "/" +
                 r->strDistrict.str() + " sex=" + N(r->nSex) + " birth=" + r->strBirthFrom.str() + "/" +
                 r->strBirthTo.str());
  return 0;
}

int CRecordingFacade::FindCommunities(_STRU_FIND_COMMUNITY_RQ* r) {
  sent.push_back("500 position=" + N(r->wPosition) + " flags=" + N(r->byFlags) + " id=" + N(r->nCommunityId) +
                 " category=" + N(r->wCategory) + " keyword=" + r->strKeyword.str());
  return 0;
}

int CRecordingFacade::SendAddFriendRequest(_STRU_ADD_FRIEND_RQ* r) {
  sent.push_back("1211 to=" + N(r->i64UserId) + " text=" + r->strText.str() + " own=" + N(r->i64OwnId) + " " +
                 r->strNickName.str() + " face=" + N(r->wFace));
  return 0;
}

int CRecordingFacade::SendAddFriendAnswer(_STRU_ADD_FRIEND_ANSWER_RQ* r) {
  sent.push_back("1212 answer=" + N(r->byAnswer) + " to=" + N(r->i64UserId) + " own=" + N(r->i64OwnId) + " " +
                 r->strNickName.str() + " text=" + r->strText.str());
  return 0;
}

// Records the four arguments; this override has no result.
void CRecordingFacade::AddFriendToGroup(int64_t userId, std::string group, uint8_t value, uint8_t kind) {
  sent.push_back("1209 user=" + N(userId) + " group=" + group + " value=" + N(value) + " kind=" + N(kind));
}

int CRecordingFacade::JoinCommunity(_STRU_COMMUNITY_JOIN_RQ* r) {
  sent.push_back("504 number=" + N(r->nNumber) + " id=" + N(r->nCommunityId) + " name=" + r->strCommunityName.str() +
                 "/" + r->strCommunityName2.str() + " nick=" + r->strNickName.str());
  return 0;
}

int CRecordingFacade::AskJoinCommunity(_STRU_COMMUNITY_JOIN_ASK_RQ* r) {
  sent.push_back("506 id=" + N(r->nCommunityId) + " name=" + r->strCommunityName.str() + " admin=" + N(r->i64AdminId) +
                 " user=" + N(r->i64UserId) + " " + r->strNickName.str() + " text=" + r->strRequest.str());
  return 0;
}

int CRecordingFacade::AnswerJoinRequest(_STRU_COMMUNITY_JOIN_ANSWER_RQ* r) {
  sent.push_back("507 number=" + N(r->nNumber) + " id=" + N(r->nCommunityId) + " user=" + N(r->i64UserId) +
                 " admin=" + N(r->i64AdminId) + " refused=" + N(r->byRefused) + " text=" + r->strAnswer.str());
  return 0;
}

int CRecordingFacade::AnswerInvitation(_STRU_COMMUNITY_INVITE_ANSWER_RQ* r) {
  sent.push_back("509 refused=" + N(r->byRefused) + " number=" + N(r->nNumber) + " id=" + N(r->nCommunityId) +
                 " own=" + N(r->i64UserId) + " inviter=" + N(r->i64InviterId));
  return 0;
}

int CRecordingFacade::CreateCommunity(_STRU_CREATE_COMMUNITY_RQ* r) {
  sent.push_back("520 category=" + N(r->wCategory) + " policy=" + N(r->byJoinPolicy) + " hidden=" + N(r->byHidden) +
                 " name=" + r->strName.str() + " unique=" + r->strUniqueName.str() + " intro=" +
                 r->strIntroduction.str() + " password=" + r->strPassword.str() + " nick=" + r->strNickName.str());
  return 0;
}

// The user is set as current and filled before the bridge is created, and the box hooks are
// enabled and reset before any dialog can show a box.
void SocialTest::SetUp() {
  SetCurrentUser(&m_user);
  CUserPrimaryInfo* own = m_user.GetUserInfo()->GetUserPrimaryInfo();
  own->SetUserId(10001);
  own->SetNickName("我");
  own->SetFace(3);
  m_user.GetIMUserLevel()->SetUserLevel((2 << 16) | 1);  // may create two groups
  // Group values 2 and 3 and friend 10002 in "我的好友" and 10003 in "同事" are what the dialog tests
  // look up.
  m_user.AddGroup(new CGroup(DUNMARK_GROUP_FRIENDS, 2));
  m_user.AddGroup(new CGroup("同事", 3));
  m_user.AddUser(new CFriendUser(10002, "青青", 5), DUNMARK_GROUP_FRIENDS);
  m_user.AddUser(new CFriendUser(10003, "老周", 7), "同事");
  // 20001 is the group the join requests in the tests name.
  m_user.AddCommunity(new CCommunity(20001, "维斯演示群", 0));
  AfxTestHooksEnable(true);
  AfxTestHooksReset();
  m_nBoxesSeen = 0;
  // One facade fills all three slots, so every request from any window lands in the same list in
  // call order.
  m_pBridge = new CCoreBridge;
  m_pBridge->SetSystemFind(&m_facade);
  m_pBridge->SetSystemFriend(&m_facade);
  m_pBridge->SetSystemCommunity(&m_facade);
  // Gives the request manager a real 1×1 popup window with no parent before any test shows a
  // dialog.
  m_pBridge->GetRequestManager()->CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, CRect(0, 0, 1, 1), nullptr, 0);
}

// Reverse order of SetUp: the bridge and its windows go first, then the hooks, and the current
// user last.
void SocialTest::TearDown() {
  delete m_pBridge;
  m_pBridge = nullptr;
  AfxTestHooksReset();
  AfxTestHooksEnable(false);
  SetCurrentUser(nullptr);
}

// Returns only boxes recorded since the previous call; with three recorded and one seen it returns
// entries 1 and 2 and then marks three seen, so an immediate second call returns an empty list.
std::vector<std::string> SocialTest::Boxes() {
  std::vector<std::string> out;
  std::vector<tagAfxBoxRecord> boxes = AfxTestGetBoxes();
  for (size_t i = m_nBoxesSeen; i < boxes.size(); ++i)
    out.push_back(std::string(boxes[i].caption) + "|" + static_cast<const char*>(boxes[i].text));
  m_nBoxesSeen = boxes.size();
  return out;
}

// Gives up after 5000 ms and returns false.
bool SocialTest::WaitFor(const std::function<bool()>& cond) { return testsupport::PumpUntil(cond, 5000); }

// Forces the window and its children to repaint at once, waits for the picture to stop changing,
// then saves it under name.
void SocialTest::Shot(HWND window, const std::string& name) {
  ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  testsupport::WaitUntilPictureSettles(window, 200, 3000);
  testsupport::SaveScreenshot(window, name);
}

// Face and sex are derived from the id: 50001 gives face 1 and sex 1, 50000 gives face 0 and sex
// 0; status defaults to 2 and the province is always "2".
_STRU_FIND_USER_INFO FoundUser(int64_t id, const char* nick, uint8_t policy, uint8_t status) {
  _STRU_FIND_USER_INFO u;
  u.i64UserId = id;
  u.strNickName = nick;
  u.wFace = static_cast<uint16_t>(id % 20);
  u.bySex = static_cast<uint8_t>(id % 2);
  u.byStatus = status;
  u.strProvince = "2";
  u.byAddPolicy = policy;
  return u;
}

// Creator and admin are the same id with nick "群主", and the member count is always 12.
_STRU_FIND_COMMUNITY_INFO FoundGroup(int32_t id, const char* name, uint8_t policy, int64_t admin) {
  _STRU_FIND_COMMUNITY_INFO g;
  g.nCommunityId = id;
  g.strName = name;
  g.wMembers = 12;
  g.i64CreatorId = admin;
  g.strCreatorNick = "群主";
  g.i64AdminId = admin;
  g.strAdminNick = "群主";
  g.byJoinPolicy = policy;
  g.wTrailing = 7;  // not kept by the result page
  return g;
}
