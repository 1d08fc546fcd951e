/*
 * Builds a chat world for each test, with its own user, three groups and four contacts, a history
 * store of its own, and a chat manager wired to the recording sinks. TearDown undoes SetUp in
 * reverse order. Open gets a chat window from the manager and pumps messages until it is shown and
 * has taken the saved font. The other helpers turn the message view or the stored history into
 * plain "name|text" strings that tests can compare.
 */
#include "ChatTestFixture.h"

#include "ChatRules.h"
#include "TestOutput.h"
#include "TolvanGlobals.h"
#include "WindowDriver.h"

namespace chattest {

namespace {

void AddFriend(CCurrentUser& user, int64_t id, const char* nick, uint8_t status, const char* group,
               const char* remark = "") {
  auto* f = new CFriendUser(id, nick, 3);
  f->GetUserPrimaryInfo()->SetStatus(status);
  f->GetUserPrimaryInfo()->SetLocalName(remark);
  f->GetUserPrimaryInfo()->SetEmotion(id == kEcho ? "\xD3\xD0\xCE\xCA\xB1\xD8\xB4\xF0" : "");  // 有问必答
  user.AddUser(f, group);
}

// The running test program's file name without its folder and extension.
std::string ProgramName() {
  char exe[MAX_PATH] = "";
  ::GetModuleFileNameA(nullptr, exe, MAX_PATH);
  std::string name = exe;
  // If the path has no separator, npos + 1 wraps to 0 and the whole name is kept; if it has no
  // dot, the substr keeps all of it. For example, "C:\t\bars_test.exe" gives "bars_test".
  name = name.substr(name.find_last_of("\\/") + 1);
  return name.substr(0, name.find_last_of('.'));
}

}  // namespace

void ChatWindowTest::SetUp() {
  CUserPrimaryInfo* own = Own();
  own->SetUserId(kOwn);
  own->SetNickName("me");
  own->SetStatus(2);
  own->SetFace(1);
  m_user.AddGroup(new CGroup(DUNMARK_GROUP_FRIENDS, GROUP_KIND_FRIENDS));
  m_user.AddGroup(new CGroup(DUNMARK_GROUP_STRANGERS, GROUP_KIND_STRANGERS));
  m_user.AddGroup(new CGroup(DUNMARK_GROUP_BLACKLIST, GROUP_KIND_BLACKLIST));
  AddFriend(m_user, kEcho, "\xBB\xD8\xC9\xF9", 2, DUNMARK_GROUP_FRIENDS);  // 回声
  AddFriend(m_user, kQing, "qing", 3, DUNMARK_GROUP_FRIENDS, "Q");
  AddFriend(m_user, kOffline, "zhou", 0, DUNMARK_GROUP_FRIENDS);
  AddFriend(m_user, kStranger, "passer", 2, DUNMARK_GROUP_STRANGERS);

  // A fresh store of this program's own: the test programs built on this
  // fixture run side by side and share the output folder, and one's set-up
  // would otherwise empty a conversation another has just written. (Process
  // ids alone may repeat: each test desktop has a wineserver of its own.)
  m_store = testoutput::Path("chat_store_" + ProgramName() + "_" + std::to_string(::GetCurrentProcessId()));
  testsupport::RemoveTree(m_store);
  ::CreateDirectoryA(m_store.c_str(), nullptr);
  CHistoryMsger::SetBaseFolder(m_store.c_str());

  // The throttle is global, so it is reset here. Each test then starts from the same throttle
  // state, not from whatever the test before it left.
  TolvanTypingThrottle().Touch(0);
  ASSERT_TRUE(m_host.CreateEx(0, AfxRegisterWndClass(0), "chat test host", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  m_pManager.reset(new CIMChatManager);
  // The manager's window takes the host as its parent, so the host must be created first.
  ASSERT_TRUE(m_pManager->CreateManagerWnd(m_host.GetSafeHwnd(), 1001));
  m_pManager->SetSystemChat(&m_chat, nullptr);
  m_pManager->SetCurrentUser(&m_user);
  m_pManager->SetMsgtoIM(&m_core);
  m_pManager->SetShowOtherDlg(&m_show);
}

void ChatWindowTest::TearDown() {
  // The manager goes before its parent host window. The history files are closed before their
  // folder is removed.
  m_pManager.reset();
  m_host.DestroyWindow();
  CHistoryMsger::CloseAll();
  testsupport::RemoveTree(m_store);
}

CIMChatDlg* ChatWindowTest::Open(int64_t peer) {
  CIMChatDlg* dlg = m_pManager->OnShowChatDlg(peer);
  // When the manager gives no window, nothing is pumped. A timeout below is only an EXPECT
  // failure, so the dialog is still returned.
  if (!dlg) return nullptr;
  EXPECT_TRUE(testsupport::PumpUntil([&] { return dlg->IsWindowVisible() != FALSE; }, 5000));
  EXPECT_TRUE(testsupport::PumpUntil([&] { return dlg->IsSavedFontApplied(); }, 5000));
  return dlg;
}

void ChatWindowTest::PressKey(CIMChatDlg* dlg, UINT message, WPARAM key, LPARAM lParam) {
  HWND editor = Input(dlg)->GetEditorWindow();
  ::SendMessageA(editor, message, key, lParam);
}

void ChatWindowTest::TypeAndEnter(CIMChatDlg* dlg, const char* text) {
  Input(dlg)->InsertString(text);
  PressKey(dlg, WM_KEYDOWN, VK_RETURN);
}

std::vector<std::string> ChatWindowTest::Lines(CIMChatDlg* dlg) {
  std::vector<std::string> lines;
  // Items of any kind other than TIP and MESSAGE are left out.
  for (const hestel::tagHtmlViewItem& item : Messages(dlg)->GetContent()) {
    if (item.kind == hestel::tagHtmlViewItem::TIP)
      lines.push_back("tip|" + std::to_string(item.tipKind) + "|" + item.text);
    else if (item.kind == hestel::tagHtmlViewItem::MESSAGE)
      lines.push_back(std::string(item.own ? "own|" : "peer|") + item.name + "|" + item.text);
  }
  return lines;
}

std::string ChatWindowTest::LastLine(CIMChatDlg* dlg) {
  std::vector<std::string> lines = Lines(dlg);
  return lines.empty() ? std::string() : lines.back();
}

RECT ChatWindowTest::ChildRect(HWND child, HWND parent) {
  RECT rc;
  ::GetWindowRect(child, &rc);
  ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rc), 2);
  return rc;
}

std::vector<std::string> ChatWindowTest::History(int64_t peer) {
  std::vector<std::string> texts;
  CHistoryMsger store;
  _STRU_TEXT_CHAT record;
  while (store.EnumChatHistoryMsg(kOwn, peer, &record)) texts.push_back(record.strNickName.str() + "|" + record.strText.str());
  return texts;
}

// Only fills in the record, with a fixed time. The caller decides how it reaches the chat window.
void ChatWindowTest::Incoming(_STRU_TEXT_CHAT& record, int64_t sender, const char* text) {
  record.i64UserId = sender;
  record.strNickName = "sender-nick";
  record.strText = text;
  record.nStatus = 2;
  record.nTime = 1700000000;
}

}  // namespace chattest
