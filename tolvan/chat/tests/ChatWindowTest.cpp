// The one-to-one chat window and its manager under Xvfb: the window shows
// once both views loaded; sending with its checks and the failure of a send;
// receiving with the store of waiting messages; automatic answers; typing
// notices and shakes both ways; the layout at 600 x 490 with the side panel
// hidden and shown, and the window kept on the screen as it widens; the font
// bar and effects; the emoticon picker; closing. Screenshots of the window
// empty, with a conversation with pictures, and with the font bar.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "ControlIds.h"
#include "CChatSideDlg.h"
#include "CExpressionShow.h"
#include "CMsgRecordDlg.h"
#include <AfxTestHooks.h>
#include "ChatLayout.h"
#include "ChatMessages.h"
#include "ChatRules.h"
#include "ChatTestFixture.h"
#include "TestOutput.h"
#include "WindowDriver.h"

namespace chattest {
namespace {

#define TXT_ECHO "\xBB\xD8\xC9\xF9"  // 回声

HWND Child(CIMChatDlg* dlg, int id) { return ::GetDlgItem(dlg->GetSafeHwnd(), id); }

TEST_F(ChatWindowTest, AWindowShowsOnceBothViewsLoadedAndIsOpenedOnce) {
  CIMChatDlg* dlg = m_pManager->OnShowChatDlg(kEcho);
  ASSERT_NE(dlg, nullptr);
  EXPECT_FALSE(dlg->IsWindowVisible()) << "hidden until its pages have loaded";
  ASSERT_TRUE(testsupport::PumpUntil([&] { return dlg->IsWindowVisible() != FALSE; }, 5000));
  EXPECT_EQ(dlg->GetLoadedViewCount(), 2);
  EXPECT_EQ(testsupport::GetText(dlg->GetSafeHwnd()), TXT_ECHO " \xC1\xC4\xCC\xEC\xD6\xD0");  // 回声 聊天中
  CRect window;
  dlg->GetWindowRect(&window);
  EXPECT_EQ(window.Width(), 600);
  EXPECT_EQ(window.Height(), 490);
  EXPECT_TRUE(dlg->GetExStyle() & WS_EX_APPWINDOW);
  // The peer panel: name, mood, presence; the safety tip first in the view.
  EXPECT_EQ(testsupport::GetText(Child(dlg, IDC_CHAT_NAME)), TXT_ECHO);
  EXPECT_EQ(testsupport::GetText(Child(dlg, IDC_CHAT_MOOD)), "\xD3\xD0\xCE\xCA\xB1\xD8\xB4\xF0");
  EXPECT_EQ(testsupport::GetText(Child(dlg, IDC_CHAT_STATUS)), "\xD4\xDA\xCF\xDF");  // 在线
  ASSERT_FALSE(Lines(dlg).empty());
  EXPECT_EQ(Lines(dlg)[0].rfind("tip|1|", 0), 0u);
  testsupport::SaveScreenshot(dlg->GetSafeHwnd(), "chat_window_empty");

  EXPECT_EQ(m_pManager->OnShowChatDlg(kEcho), dlg) << "one window per peer";
  EXPECT_EQ(m_pManager->GetChatDlgCount(), 1u);
  EXPECT_EQ(m_pManager->OnShowChatDlg(777), nullptr) << "not in the data model: no window";
  // A friend without details is asked for them; a stranger is not.
  EXPECT_EQ(m_chat.infoRequests, std::vector<int64_t>{kEcho});
  Open(kStranger);
  EXPECT_EQ(m_chat.infoRequests, std::vector<int64_t>{kEcho});

  // The remark is shown for a friend who has one; invisible shows off-line.
  Friend(kQing)->SetStatus(1);
  CIMChatDlg* qing = Open(kQing);
  EXPECT_EQ(testsupport::GetText(Child(qing, IDC_CHAT_NAME)), "Q");
  EXPECT_EQ(testsupport::GetText(Child(qing, IDC_CHAT_STATUS)), "\xC0\xEB\xCF\xDF");  // 离线
  EXPECT_EQ(testsupport::GetText(Child(qing, IDC_CHAT_MOOD)), "...");
  // Each window opened stands a step away from those already open.
  CRect echoAt, strangerAt, qingAt;
  dlg->GetWindowRect(&echoAt);
  m_pManager->FindIMChatDlg(kStranger)->GetWindowRect(&strangerAt);
  qing->GetWindowRect(&qingAt);
  EXPECT_EQ(strangerAt.TopLeft(), echoAt.TopLeft() + CPoint(24, 24));
  EXPECT_EQ(qingAt.TopLeft(), echoAt.TopLeft() + CPoint(48, 48));
}

TEST_F(ChatWindowTest, ClosingTellsTheManagerWhichDeletesTheWindow) {
  CIMChatDlg* dlg = Open(kEcho);
  ASSERT_NE(dlg, nullptr);
  HWND hWnd = dlg->GetSafeHwnd();
  ::SendMessageA(hWnd, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return m_pManager->GetChatDlgCount() == 0; }, 5000));
  EXPECT_FALSE(::IsWindow(hWnd));
  // A close message for a window that is gone changes nothing.
  ::SendMessageA(m_pManager->GetSafeHwnd(), WM_CHAT_CLOSED, reinterpret_cast<WPARAM>(dlg), 0);
  // From outside: the manager closes the peer's window.
  Open(kEcho);
  m_pManager->ExitChatDlg(kEcho);
  EXPECT_TRUE(testsupport::PumpUntil([&] { return m_pManager->GetChatDlgCount() == 0; }, 5000));
}

TEST_F(ChatWindowTest, EnterSendsShowsAndKeepsTheMessage) {
  CIMChatDlg* dlg = Open(kEcho);
  ASSERT_NE(dlg, nullptr);
  TypeAndEnter(dlg, "\xC4\xE3\xBA\xC3 hello");  // 你好 hello
  ASSERT_EQ(m_chat.texts.size(), 1u);
  const tagSentText& sent = m_chat.texts[0];
  EXPECT_EQ(sent.peer, kEcho);
  EXPECT_EQ(sent.nick, "me");
  EXPECT_EQ(sent.status, 2);
  EXPECT_EQ(sent.autoReply, 0);
  EXPECT_EQ(sent.text, "\xC4\xE3\xBA\xC3 hello");
  EXPECT_TRUE(sent.font);
  EXPECT_EQ(LastLine(dlg), "own|me|\xC4\xE3\xBA\xC3 hello");
  EXPECT_EQ(History(kEcho), std::vector<std::string>{"me|\xC4\xE3\xBA\xC3 hello"});
  EXPECT_TRUE(Input(dlg)->GetContent().empty() || Input(dlg)->GetContent()[0].text.empty()) << "the input is emptied";

  // Ctrl+Enter only, once chosen in the send button's menu.
  ::SendMessageA(dlg->GetSafeHwnd(), WM_COMMAND, ID_SENDKEY_CTRL_ENTER, 0);
  EXPECT_EQ(m_user.GetConfig()->get_moChatCfg()->get_mbyTCSendShotCutStyle(), 2);
  TypeAndEnter(dlg, "line");
  EXPECT_EQ(m_chat.texts.size(), 1u) << "Enter alone makes a new line";
  ::SendMessageA(dlg->GetSafeHwnd(), WM_COMMAND, ID_SENDKEY_ENTER, 0);
  EXPECT_EQ(m_user.GetConfig()->get_moChatCfg()->get_mbyTCSendShotCutStyle(), 1);
}

TEST_F(ChatWindowTest, RefusalsAndAFailedSendAreShownAndNothingIsKeptAsSent) {
  CIMChatDlg* dlg = Open(kEcho);
  ASSERT_NE(dlg, nullptr);
  // The core does not take the message: the user is told, the text stays.
  m_chat.result = 0;
  TypeAndEnter(dlg, "lost?");
  EXPECT_EQ(LastLine(dlg), "tip|2|\xCC\xE1\xCA\xBE \xB7\xA2\xCB\xCD\xCA\xA7\xB0\xDC");  // 提示 发送失败
  EXPECT_TRUE(History(kEcho).empty());
  ASSERT_FALSE(Input(dlg)->GetContent().empty());
  EXPECT_EQ(Input(dlg)->GetContent()[0].text, "lost?");
  m_chat.result = 1;
  Input(dlg)->ResetHtml();

  struct Case {
    const char* name;
    std::string text;
    uint8_t ownStatus;
    const char* tip;
  } cases[] = {
      {"off-line", "hi", 0, "\xCC\xE1\xCA\xBE \xC4\xFA\xD2\xD1\xC0\xEB\xCF\xDF"},                     // 提示 您已离线
      {"too long", std::string(701, 'x'), 2, "\xCC\xE1\xCA\xBE \xD7\xD6\xB7\xFB\xC4\xDA\xC8\xDD"},   // 提示 字符内容
      {"a refused word", "\xB4\xFA\xBF\xAA\xB7\xA2\xC6\xB1", 2, "\xCC\xE1\xCA\xBE \xB2\xBB\xC4\xDC"},  // 代开发票 / 提示 不能
  };
  HWND length = ::GetDlgItem(dlg->GetSafeHwnd(), IDC_CHAT_LENGTH);
  ASSERT_NE(length, nullptr);
  for (const Case& c : cases) {
    Own()->SetStatus(c.ownStatus);
    TypeAndEnter(dlg, c.text.c_str());
    EXPECT_EQ(LastLine(dlg).rfind(std::string("tip|1|") + c.tip, 0), 0u) << c.name << ": " << LastLine(dlg);
    // The refused text stays for the user to change; its length shows.
    ASSERT_FALSE(Input(dlg)->GetContent().empty()) << c.name;
    EXPECT_EQ(Input(dlg)->GetContent()[0].text, c.text) << c.name;
    std::string shown = std::to_string(c.text.size()) + "/700";
    EXPECT_TRUE(testsupport::PumpUntil([&] { return testsupport::GetText(length) == shown; }, 3000))
        << c.name << ": " << testsupport::GetText(length);
    Input(dlg)->ResetHtml();
  }
  EXPECT_TRUE(testsupport::PumpUntil([&] { return testsupport::GetText(length) == "0/700"; }, 3000));
  Own()->SetStatus(2);
  // Blanks only: nothing is sent and nothing is said.
  size_t lines = Lines(dlg).size(), sent = m_chat.texts.size();
  TypeAndEnter(dlg, "    ");
  EXPECT_EQ(Lines(dlg).size(), lines);
  EXPECT_EQ(m_chat.texts.size(), sent);
  EXPECT_TRUE(History(kEcho).empty());
}

// A message the service refused after the window sent it: its window
// (opened for it when closed) says why and the text is back in the input,
// sent again with Enter; a group message's refusal reaches no one-to-one window.
TEST_F(ChatWindowTest, AMessageThatDidNotGoIsToldAndPutBackForSendingAgain) {
  CIMChatDlg* dlg = Open(kEcho);
  ASSERT_NE(dlg, nullptr);
  TypeAndEnter(dlg, "kept?");
  ASSERT_EQ(m_chat.texts.size(), 1u);
  ASSERT_TRUE(Input(dlg)->GetContent().empty() || Input(dlg)->GetContent()[0].text.empty());
  _STRU_SEND_REFUSED refused;
  refused.i64PeerId = kEcho;
  refused.nReason = _STRU_SEND_REFUSED::REASON_INBOX_FULL;
  refused.strText = m_chat.texts[0].text;
  m_pManager->OnSendRefused(&refused);
  EXPECT_EQ(LastLine(dlg), "tip|1|" + chat::NotSentTip(_STRU_SEND_REFUSED::REASON_INBOX_FULL));
  ASSERT_FALSE(Input(dlg)->GetContent().empty());
  EXPECT_EQ(Input(dlg)->GetContent()[0].text, "kept?");
  PressKey(dlg, WM_KEYDOWN, VK_RETURN);
  ASSERT_EQ(m_chat.texts.size(), 2u);
  EXPECT_EQ(m_chat.texts[1].text, "kept?") << "sent again as it was";

  // The window was closed meanwhile: it opens to tell.
  dlg->OnCancel();
  ASSERT_TRUE(testsupport::PumpUntil([&] { return m_pManager->GetChatDlgCount() == 0; }, 5000));
  refused.nReason = _STRU_SEND_REFUSED::REASON_NO_RECEIPT;
  m_pManager->OnSendRefused(&refused);
  dlg = m_pManager->FindIMChatDlg(kEcho);
  ASSERT_NE(dlg, nullptr);
  EXPECT_TRUE(testsupport::PumpUntil([&] { return !Lines(dlg).empty(); }, 5000));
  EXPECT_EQ(LastLine(dlg), "tip|1|" + chat::NotSentTip(_STRU_SEND_REFUSED::REASON_NO_RECEIPT));
  refused.byGroup = 1;
  const size_t lines = Lines(dlg).size();
  m_pManager->OnSendRefused(&refused);
  EXPECT_EQ(Lines(dlg).size(), lines);
}

TEST_F(ChatWindowTest, AQuickReplyIsRememberedAndSentAtOnce) {
  CIMChatDlg* dlg = Open(kEcho);
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(m_user.GetConfig()->get_moRevertCfg()->GetRevertID(), ID_REPLY_KNOW) << "the manager's default";
  ::SendMessageA(dlg->GetSafeHwnd(), WM_COMMAND, ID_REPLY_OK, 0);
  EXPECT_EQ(m_user.GetConfig()->get_moRevertCfg()->GetRevertID(), ID_REPLY_OK);
  ASSERT_EQ(m_chat.texts.size(), 1u);
  EXPECT_EQ(m_chat.texts[0].text, "OK!");
}

TEST_F(ChatWindowTest, MessagesForAClosedWindowWaitAndComeInOrder) {
  _STRU_TEXT_CHAT first, second;
  Incoming(first, kEcho, "one");
  Incoming(second, kEcho, "two");
  EXPECT_FALSE(m_pManager->OnResvChatMsg(&first)) << "stored, not shown: the controller announces it";
  EXPECT_FALSE(m_pManager->OnResvChatMsg(&second));
  EXPECT_EQ(m_pManager->GetChatDlgCount(), 0u);
  EXPECT_TRUE(CHistoryMsger::FindChatTempMsg(kOwn, kEcho));
  EXPECT_TRUE(m_user.GetTmpState()->GetActiveState(kEcho));
  CIMChatDlg* dlg = Open(kEcho);
  ASSERT_NE(dlg, nullptr);
  std::vector<std::string> lines = Lines(dlg);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "peer|sender-nick|one");
  EXPECT_EQ(lines.back(), "peer|sender-nick|two");
  EXPECT_FALSE(CHistoryMsger::FindChatTempMsg(kOwn, kEcho));
  EXPECT_EQ(History(kEcho), (std::vector<std::string>{"sender-nick|one", "sender-nick|two"}));

  // With the window open a message is shown at once, under the remark when
  // the friend has one.
  CIMChatDlg* qing = Open(kQing);
  _STRU_TEXT_CHAT third;
  Incoming(third, kQing, "three");
  EXPECT_TRUE(m_pManager->OnResvChatMsg(&third));
  EXPECT_EQ(LastLine(qing), "peer|Q|three");

  // Automatic pop-up: the window opens for a message.
  m_user.GetConfig()->get_moChatCfg()->set_mbEnableAutoPopWnd(true);
  _STRU_TEXT_CHAT fourth;
  Incoming(fourth, kStranger, "four");
  EXPECT_TRUE(m_pManager->OnResvChatMsg(&fourth));
  ASSERT_NE(m_pManager->FindIMChatDlg(kStranger), nullptr);
}

TEST_F(ChatWindowTest, AwayOrBusyAnswersAutomaticallyButNeverAnAutomaticAnswer) {
  Own()->SetStatus(3);
  _STRU_TEXT_CHAT message;
  Incoming(message, kEcho, "there?");
  m_pManager->OnResvChatMsg(&message);
  ASSERT_EQ(m_chat.texts.size(), 1u);
  EXPECT_EQ(m_chat.texts[0].autoReply, 1);
  EXPECT_EQ(m_chat.texts[0].peer, kEcho);
  EXPECT_EQ(m_chat.texts[0].text.rfind("[\xD7\xD4\xB6\xAF\xBB\xD8\xB8\xB4]", 0), 0u);  // [自动回复]
  EXPECT_TRUE(m_chat.texts[0].font);
  message.byAutoReply = 1;
  m_pManager->OnResvChatMsg(&message);
  EXPECT_EQ(m_chat.texts.size(), 1u) << "an automatic answer is not answered";
  m_user.GetConfig()->get_moChatCfg()->set_FastResponse(false);
  message.byAutoReply = 0;
  m_pManager->OnResvChatMsg(&message);
  EXPECT_EQ(m_chat.texts.size(), 1u) << "quick answers off";
}

TEST_F(ChatWindowTest, TypingNoticesAndShakesBothWays) {
  CIMChatDlg* dlg = Open(kEcho);
  ASSERT_NE(dlg, nullptr);
  PressKey(dlg, WM_KEYDOWN, 'A');
  PressKey(dlg, WM_KEYDOWN, 'B');
  ASSERT_EQ(m_chat.commands.size(), 1u) << "one typing notice every 5 seconds";
  EXPECT_EQ(m_chat.commands[0].flags, _STRU_CHAT_COMMAND_ID::FLAG_TYPING);
  EXPECT_EQ(m_chat.commands[0].sender, kOwn);
  EXPECT_EQ(m_chat.commands[0].receiver, kEcho);

  // The peer types: the presence gives way to "对方正在输入".
  _STRU_CHAT_COMMAND_ID typing;
  typing.i64SenderId = kEcho;
  typing.byFlags = _STRU_CHAT_COMMAND_ID::FLAG_TYPING;
  m_pManager->OnRecvCommand(&typing);
  EXPECT_TRUE(::IsWindowVisible(Child(dlg, IDC_CHAT_TYPING)));
  EXPECT_FALSE(::IsWindowVisible(Child(dlg, IDC_CHAT_STATUS)));

  // A shake: sent, the window shakes and ends where it began; a second one
  // within 5 seconds is refused.
  CRect before;
  dlg->GetWindowRect(&before);
  dlg->GetToolBar().SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TOOL_SHAKE, BN_CLICKED),
                                reinterpret_cast<LPARAM>(::GetDlgItem(dlg->GetToolBar().GetSafeHwnd(), IDC_TOOL_SHAKE)));
  ASSERT_EQ(m_chat.commands.size(), 2u);
  EXPECT_EQ(m_chat.commands[1].flags, _STRU_CHAT_COMMAND_ID::FLAG_SHAKE);
  EXPECT_TRUE(dlg->IsShaking());
  EXPECT_TRUE(testsupport::PumpUntil([&] { return !dlg->IsShaking(); }, 5000)) << "the shake comes to rest";
  CRect after;
  dlg->GetWindowRect(&after);
  EXPECT_EQ(after, before);
  dlg->OnShakeWndBtnChecked();
  EXPECT_EQ(m_chat.commands.size(), 2u);
  EXPECT_EQ(LastLine(dlg).rfind("tip|2|", 0), 0u);

  // The peer shakes a closed window: it opens and says so.
  _STRU_CHAT_COMMAND_ID shake;
  shake.i64SenderId = kQing;
  shake.byFlags = _STRU_CHAT_COMMAND_ID::FLAG_SHAKE;
  m_pManager->OnRecvCommand(&shake);
  CIMChatDlg* qing = m_pManager->FindIMChatDlg(kQing);
  ASSERT_NE(qing, nullptr);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return qing->IsWindowVisible() != FALSE; }, 5000));
  EXPECT_NE(Lines(qing).back().find("\xB6\xD4\xB7\xBD\xB8\xF8\xC4\xE3\xB7\xA2\xC1\xCB\xD2\xBB\xB8\xF6\xD5\xF0\xB6\xAF"),
            std::string::npos);  // 对方给你发了一个震动
  // An off-line friend cannot be shaken.
  CIMChatDlg* zhou = Open(kOffline);
  zhou->OnShakeWndBtnChecked();
  EXPECT_EQ(m_chat.commands.size(), 2u);
}

// The header follows the peer: his message ends his typing notice at once
// (not 5 seconds after the last notice), and each presence the data model
// takes is shown as soon as the window hears of it, a typing notice giving
// way to it; one who has just written shows on line only until a presence
// newer than his message says otherwise (the controller ends that state).
TEST_F(ChatWindowTest, TheHeaderFollowsEveryTypingAndPresenceChange) {
  CIMChatDlg* dlg = Open(kEcho);
  ASSERT_NE(dlg, nullptr);
  HWND status = Child(dlg, IDC_CHAT_STATUS), typing = Child(dlg, IDC_CHAT_TYPING);
  _STRU_CHAT_COMMAND_ID notice;
  notice.i64SenderId = kEcho;
  notice.byFlags = _STRU_CHAT_COMMAND_ID::FLAG_TYPING;
  m_pManager->OnRecvCommand(&notice);
  ASSERT_TRUE(::IsWindowVisible(typing));
  _STRU_TEXT_CHAT answer;
  Incoming(answer, kEcho, "answer");
  m_pManager->OnResvChatMsg(&answer);
  EXPECT_FALSE(::IsWindowVisible(typing)) << "his message came: he is no longer typing";
  EXPECT_TRUE(::IsWindowVisible(status));

  struct Case {
    uint8_t presence;
    const char* shown;
  } cases[] = {{0, "\xC0\xEB\xCF\xDF"}, {3, "\xC0\xEB\xBF\xAA"}, {1, "\xC0\xEB\xCF\xDF"},
               {2, "\xD4\xDA\xCF\xDF"}, {0, "\xC0\xEB\xCF\xDF"}};  // 离线 离开 离线 在线 离线
  for (const Case& c : cases) {
    m_pManager->OnRecvCommand(&notice);  // typing when the change comes
    Friend(kEcho)->SetStatus(c.presence);
    m_user.GetTmpState()->InsertTmpStateUser(kEcho, c.presence, false);
    m_pManager->OnUpdataUserInfo(kEcho);
    EXPECT_TRUE(testsupport::PumpUntil([&] { return testsupport::GetText(status) == c.shown; }, 5000))
        << int(c.presence) << ": " << testsupport::GetText(status);
    EXPECT_TRUE(::IsWindowVisible(status)) << int(c.presence);
    EXPECT_FALSE(::IsWindowVisible(typing)) << int(c.presence);
  }
}

// A shake received while the window still shakes (the peer's answer to ours
// on a busy machine), after any step of the square: the running shake ends,
// the new one follows it whole, and the window comes to rest where it stood.
TEST_F(ChatWindowTest, AShakeReceivedWhileShakingEndsWhereTheWindowStood) {
  CIMChatDlg* dlg = Open(kEcho);
  ASSERT_NE(dlg, nullptr);
  CRect home;
  _STRU_CHAT_COMMAND_ID shake;
  shake.i64SenderId = kEcho;
  shake.byFlags = _STRU_CHAT_COMMAND_ID::FLAG_SHAKE;
  // Runs the window's messages one at a time until it moved most times or
  // rests; each step moves it within one message.
  auto movesUpTo = [&](int most) {
    int moved = 0;
    CRect last;
    dlg->GetWindowRect(&last);
    DWORD start = ::GetTickCount();
    MSG msg;
    while (moved < most && dlg->IsShaking() && ::GetTickCount() - start < 5000) {
      if (!::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        continue;
      }
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
      CRect now;
      dlg->GetWindowRect(&now);
      if (now != last) ++moved;
      last = now;
    }
    return moved;
  };
  for (int first : {1, 2, 3, 4, 22}) {
    SCOPED_TRACE(first);
    dlg->GetWindowRect(&home);
    m_pManager->OnRecvCommand(&shake);
    ASSERT_EQ(movesUpTo(first), first);
    m_pManager->OnRecvCommand(&shake);
    EXPECT_EQ(movesUpTo(100), 2 * 24 - first) << "the rest of the first, then the second whole";
    EXPECT_FALSE(dlg->IsShaking());
    CRect now;
    dlg->GetWindowRect(&now);
    EXPECT_EQ(now.TopLeft(), home.TopLeft()) << "at rest at " << now.left << "," << now.top << ", its place "
                                             << home.left << "," << home.top;
  }
}

// What the call and file pages report becomes notice lines; codes without
// a line show nothing.
TEST_F(ChatWindowTest, CallAndFileEventsBecomeNoticeLines) {
  CIMChatDlg* dlg = Open(kEcho);
  ASSERT_NE(dlg, nullptr);
  enum { FILE_EVENT, AUDIO_EVENT, VIDEO_EVENT };
  const struct {
    int kind;
    uint8_t code;
    const char* text;
    std::vector<std::string> lines;
  } cases[] = {
      // Each line with its kind: 0 a plain notice, 1 a step under way, 2 a
      // failure or an end the peer caused.
      {AUDIO_EVENT, 2, "", {"tip|1|提示 你同意了语音会话", "tip|1|提示 语音正在连接中"}},
      {AUDIO_EVENT, 5, "", {"tip|1|提示 对方同意你的语音会话请求", "tip|1|提示 语音正在连接中"}},
      {VIDEO_EVENT, 5, "", {"tip|0|提示 对方同意你的视频会话请求!", "tip|1|提示 视频正在连接中"}},
      {AUDIO_EVENT, 1, "", {"tip|0|提示 你中断了语音会话"}},
      {VIDEO_EVENT, 4, "", {"tip|2|提示 对方中断视频会话!"}},
      {VIDEO_EVENT, 10, "", {"tip|0|提示 视频连接成功"}},
      {VIDEO_EVENT, 9, "", {"tip|2|提示 对方正在和别人视频聊天!"}},
      {AUDIO_EVENT, 8, "\xD7\xD4\xB6\xA8\xD2\xE5", {"tip|2|\xD7\xD4\xB6\xA8\xD2\xE5"}},  // the text given
      {FILE_EVENT, 10, "C:\\\xCF\xC2\xD4\xD8\\\xB1\xA8\xB8\xE6.doc",
       {"tip|0|\xCC\xE1\xCA\xBE \xB1\xA8\xB8\xE6.doc\xCE\xC4\xBC\xFE\xB7\xA2\xCB\xCD\xB3\xC9\xB9\xA6"}},  // 报告.doc文件发送成功
      {FILE_EVENT, 2, "C:\\a.txt", {}},
      {VIDEO_EVENT, 0, "", {}},
      {AUDIO_EVENT, 200, "", {}},
  };
  for (const auto& c : cases) {
    size_t before = Lines(dlg).size();
    if (c.kind == FILE_EVENT) dlg->OnFileTransEvent(c.code, c.text);
    else if (c.kind == AUDIO_EVENT) dlg->OnAudioEvent(c.code, c.text);
    else dlg->OnVideoEvent(c.code, c.text);
    std::vector<std::string> lines = Lines(dlg);
    std::vector<std::string> added(lines.begin() + static_cast<long>(before), lines.end());
    EXPECT_EQ(added, c.lines) << "kind " << c.kind << " code " << int(c.code);
  }
}

TEST_F(ChatWindowTest, LayoutAt600By490WithTheSidePanelHiddenAndShown) {
  CIMChatDlg* dlg = Open(kEcho);
  ASSERT_NE(dlg, nullptr);
  CRect client;
  dlg->GetClientRect(&client);
  chat::tagChatLayoutInput in;
  in.width = client.Width();
  in.height = client.Height();
  in.sideWidth = dlg->GetSidePanel()->GetPanelWidth();
  chat::tagChatLayout expected = chat::LayOutChatWindow(in);
  HWND hWnd = dlg->GetSafeHwnd();
  RECT send = ChildRect(Child(dlg, IDC_CHAT_SEND), hWnd);
  EXPECT_EQ(send.left, expected.send.x);
  EXPECT_EQ(send.top, expected.send.y);
  RECT input = ChildRect(dlg->GetInputView()->GetSafeHwnd(), hWnd);
  EXPECT_EQ(input.top, expected.input.y);
  EXPECT_EQ(input.right - input.left, expected.input.w);
  RECT messages = ChildRect(dlg->GetMessageView()->GetSafeHwnd(), hWnd);
  EXPECT_EQ(messages.top, 73);
  EXPECT_EQ(messages.bottom - messages.top, client.Height() - 229);
  RECT side = ChildRect(dlg->GetSidePanel()->GetSafeHwnd(), hWnd);
  EXPECT_EQ(side.left, client.Width() - 168 - 5);
  // The buttons at the bottom are not covered by anything else shown.
  for (int id : {IDCANCEL, IDC_CHAT_SEND}) {
    RECT button = ChildRect(Child(dlg, id), hWnd);
    for (HWND other = ::GetWindow(hWnd, GW_CHILD); other; other = ::GetWindow(other, GW_HWNDNEXT)) {
      RECT r = ChildRect(other, hWnd), both;
      if (other == Child(dlg, id) || !::IsWindowVisible(other)) continue;
      EXPECT_FALSE(::IntersectRect(&both, &button, &r))
          << id << " covered by " << ::GetDlgCtrlID(other) << " " << testsupport::GetClassNameOf(other) << " at "
          << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
  }
  MINMAXINFO limits = {};
  ::SendMessageA(hWnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  EXPECT_EQ(limits.ptMinTrackSize.x, 600);
  EXPECT_EQ(limits.ptMinTrackSize.y, 490);

  // Hiding the side panel narrows the window; the chat area keeps its width.
  int chatWidth = messages.right - messages.left;
  ::SendMessageA(hWnd, WM_COMMAND, MAKEWPARAM(IDC_CHAT_SIDE_TOGGLE, BN_CLICKED),
                 reinterpret_cast<LPARAM>(Child(dlg, IDC_CHAT_SIDE_TOGGLE)));
  EXPECT_TRUE(dlg->IsSideHidden());
  RECT narrower = ChildRect(dlg->GetMessageView()->GetSafeHwnd(), hWnd);
  EXPECT_EQ(narrower.right - narrower.left, chatWidth);
  dlg->GetClientRect(&client);
  EXPECT_EQ(client.Width(), chatWidth + 10);
  ::SendMessageA(hWnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  EXPECT_EQ(limits.ptMinTrackSize.x, 427);
  testsupport::SaveScreenshot(hWnd, "chat_window_side_hidden");
  ::SendMessageA(hWnd, WM_COMMAND, MAKEWPARAM(IDC_CHAT_SIDE_TOGGLE, BN_CLICKED),
                 reinterpret_cast<LPARAM>(Child(dlg, IDC_CHAT_SIDE_TOGGLE)));
  EXPECT_FALSE(dlg->IsSideHidden());
  dlg->GetClientRect(&client);
  EXPECT_EQ(client.Width(), chatWidth + 168 + 15);
}

// A window standing at the right edge of the screen's work area moves left
// as it widens for its side panel or a wider side page, so its right edge
// (and its close box) stays on the screen; one with room to widen stays.
TEST_F(ChatWindowTest, AWindowThatWidensForASidePageStaysOnTheScreen) {
  CIMChatDlg* dlg = Open(kEcho);
  ASSERT_NE(dlg, nullptr);
  HWND hWnd = dlg->GetSafeHwnd();
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof monitor;
  ASSERT_TRUE(::GetMonitorInfoA(::MonitorFromWindow(hWnd, MONITOR_DEFAULTTONEAREST), &monitor));
  const RECT area = monitor.rcWork;
  auto windowRect = [&] {
    RECT r;
    ::GetWindowRect(hWnd, &r);
    return r;
  };
  auto standAt = [&](int x) {
    ::SetWindowPos(hWnd, nullptr, x, area.top + 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  };
  auto toggleSide = [&] {
    ::SendMessageA(hWnd, WM_COMMAND, MAKEWPARAM(IDC_CHAT_SIDE_TOGGLE, BN_CLICKED),
                   reinterpret_cast<LPARAM>(Child(dlg, IDC_CHAT_SIDE_TOGGLE)));
    testsupport::PumpUntilHandled();
  };
  auto expectAtTheEdge = [&](const RECT& before, const char* what) {
    RECT r = windowRect();
    EXPECT_GT(r.right - r.left, before.right - before.left) << what << ": the window did not widen";
    EXPECT_EQ(r.right, area.right) << what;
    EXPECT_EQ(r.top, before.top) << what;
  };

  toggleSide();
  ASSERT_TRUE(dlg->IsSideHidden());
  standAt(area.right - (windowRect().right - windowRect().left));
  RECT before = windowRect();
  toggleSide();
  expectAtTheEdge(before, "the side panel opened");

  standAt(area.right - (windowRect().right - windowRect().left));
  before = windowRect();
  ::SendMessageA(hWnd, WM_COMMAND, ID_STATUS_HISTORY, 0);
  testsupport::PumpUntilHandled();
  ASSERT_TRUE(dlg->GetSidePanel()->HasMsgRecordPage());
  expectAtTheEdge(before, "the history page opened");
  testsupport::SaveScreenshot(hWnd, "chat_window_widened_at_the_edge");

  // With room to its right it widens where it stands.
  ::SendMessageA(hWnd, WM_COMMAND, ID_STATUS_HISTORY, 0);
  testsupport::PumpUntilHandled();
  toggleSide();
  standAt(area.left + 10);
  toggleSide();
  EXPECT_EQ(windowRect().left, area.left + 10);
}

// The advert picture sits at the top right at its own size: the built-in
// picture without adverts, a fetched one of another size when the list
// names one for the chat window; hidden for users without adverts.
TEST_F(ChatWindowTest, TheAdvertPictureIsLaidOutAtItsOwnSize) {
  struct Case {
    const char* name;
    bool fetched;
    int64_t level;
    int width, height;
  } cases[] = {
      {"no adverts: the built-in picture", false, 0, 120, 30},
      {"a fetched picture", true, 0, 328, 63},
      {"a user without adverts", true, 0x100, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_user.GetAdvertDownloadInfo()->Clear();
    if (c.fetched) {
      tagAdvertDownload advert;
      advert.nKind = 3;
      advert.strName = "login.gif";  // 328 x 63, beside the built-in one
      advert.strLink = "https://example.com/";
      advert.bPicture = true;
      advert.bDownloaded = true;
      m_user.GetAdvertDownloadInfo()->Add(advert);
    }
    m_user.GetIMUserLevel()->SetUserLevel(c.level);
    CIMChatDlg* dlg = Open(kEcho);
    ASSERT_NE(dlg, nullptr);
    HWND advert = Child(dlg, IDC_CHAT_ADVERT);
    ASSERT_NE(advert, nullptr);
    if (c.width < 0) {
      EXPECT_FALSE(::IsWindowVisible(advert));
    } else {
      EXPECT_TRUE(::IsWindowVisible(advert));
      CRect client;
      dlg->GetClientRect(&client);
      RECT rc = ChildRect(advert, dlg->GetSafeHwnd());
      EXPECT_EQ(rc.right - rc.left, c.width);
      EXPECT_EQ(rc.bottom - rc.top, c.height);
      EXPECT_EQ(rc.left, client.Width() - c.width - 10);
      EXPECT_EQ(rc.top, 38);
    }
    ::SendMessageA(dlg->GetSafeHwnd(), WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return m_pManager->GetChatDlgCount() == 0; }, 5000));
  }
}

// The status menu: 聊天记录 shows the history page (a second time too, and
// with the side panel hidden it opens the panel); 查看资料 the profile.
TEST_F(ChatWindowTest, TheStatusMenuShowsTheHistoryPageAndTheProfile) {
  CIMChatDlg* dlg = Open(kEcho);
  ASSERT_NE(dlg, nullptr);
  HWND hWnd = dlg->GetSafeHwnd();
  CChatSideDlg* side = dlg->GetSidePanel();
  for (int press = 1; press <= 2; ++press) {
    ::SendMessageA(hWnd, WM_COMMAND, ID_STATUS_HISTORY, 0);
    EXPECT_TRUE(side->HasMsgRecordPage()) << "press " << press;
  }
  ::SendMessageA(hWnd, WM_COMMAND, MAKEWPARAM(IDC_CHAT_SIDE_TOGGLE, BN_CLICKED),
                 reinterpret_cast<LPARAM>(Child(dlg, IDC_CHAT_SIDE_TOGGLE)));
  ASSERT_TRUE(dlg->IsSideHidden());
  ::SendMessageA(hWnd, WM_COMMAND, ID_STATUS_HISTORY, 0);
  EXPECT_FALSE(dlg->IsSideHidden());
  EXPECT_TRUE(side->HasMsgRecordPage());
  EXPECT_TRUE(side->GetHistoryPage()->IsWindowVisible());

  ::SendMessageA(hWnd, WM_COMMAND, ID_STATUS_PROFILE, 0);
  EXPECT_TRUE(testsupport::PumpUntil(
      [&] { return !m_show.calls.empty() && m_show.calls.back() == "ShowFriendInfo 10002"; }, 3000));
}

// The notice panel: hidden at start; shown, it lies under the peer panel;
// a click on its close mark hides it (the window is told), a click beside
// the mark does nothing.
TEST_F(ChatWindowTest, TheNoticePanelHidesWhenItsCloseMarkIsClicked) {
  CIMChatDlg* dlg = Open(kEcho);
  ASSERT_NE(dlg, nullptr);
  HWND hWnd = dlg->GetSafeHwnd();
  CNotifyStatic& notice = dlg->GetNoticePanel();
  ASSERT_EQ(notice.GetSafeHwnd(), Child(dlg, IDC_CHAT_NOTICE));
  EXPECT_FALSE(notice.IsWindowVisible());
  notice.SetWindowText("\xCC\xE1\xCA\xBE");  // 提示
  notice.ShowWindow(SW_SHOW);
  CRect client;
  dlg->GetClientRect(&client);
  ::SendMessageA(hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.Width(), client.Height()));
  RECT placed = ChildRect(notice.GetSafeHwnd(), hWnd);
  EXPECT_EQ(placed.left, 2);
  EXPECT_EQ(placed.top, 75);
  EXPECT_EQ(placed.right - placed.left, client.Width() - dlg->GetSidePanel()->GetPanelWidth() - 12);
  EXPECT_EQ(placed.bottom - placed.top, 40);
  testsupport::SaveScreenshot(hWnd, "chat_window_notice_panel");

  auto click = [&](CPoint at) {
    ::SendMessageA(notice.GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    ::SendMessageA(notice.GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
  };
  click(CPoint(10, 10));
  MSG waiting;
  EXPECT_FALSE(::PeekMessageA(&waiting, hWnd, WM_NOTICE_CLOSED, WM_NOTICE_CLOSED, PM_NOREMOVE));
  EXPECT_TRUE(notice.IsWindowVisible());
  click(notice.GetCloseRect().CenterPoint());
  EXPECT_TRUE(testsupport::PumpUntil([&] { return !notice.IsWindowVisible(); }, 3000));
}

TEST_F(ChatWindowTest, TheFontBarAndEffectsSetTheInputAndAreSaved) {
  CIMChatDlg* dlg = Open(kEcho);
  ASSERT_NE(dlg, nullptr);
  CFontBarDlg& bar = dlg->GetFontBar();
  EXPECT_FALSE(bar.IsWindowVisible());
  HWND fontButton = ::GetDlgItem(dlg->GetToolBar().GetSafeHwnd(), IDC_TOOL_FONT);
  testsupport::Click(fontButton);
  EXPECT_TRUE(bar.IsWindowVisible());
  RECT messages = ChildRect(dlg->GetMessageView()->GetSafeHwnd(), dlg->GetSafeHwnd());
  CRect client;
  dlg->GetClientRect(&client);
  EXPECT_EQ(messages.bottom - messages.top, client.Height() - 253) << "the message view makes room";

  testsupport::Click(::GetDlgItem(bar.GetSafeHwnd(), IDC_FONT_BOLD));
  testsupport::Click(::GetDlgItem(bar.GetSafeHwnd(), IDC_FONT_ITALIC));
  HWND sizes = ::GetDlgItem(bar.GetSafeHwnd(), IDC_FONT_SIZE);
  ::SendMessageA(sizes, CB_SETCURSEL, 6, 0);  // "16"
  ::SendMessageA(bar.GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(IDC_FONT_SIZE, CBN_SELCHANGE), reinterpret_cast<LPARAM>(sizes));
  testsupport::PumpUntilHandled();  // the bar tells the window by a posted message
  std::string face;
  uint8_t size = 0;
  bool bold = false, italic = false, underline = true;
  uint32_t colour = 1;
  m_user.GetConfig()->get_moChatCfg()->get_TextChatFont(face, size, bold, italic, underline, colour);
  EXPECT_TRUE(bold);
  EXPECT_TRUE(italic);
  EXPECT_FALSE(underline);
  EXPECT_EQ(size, 16);

  // The 特效 menu checks the effect in use: none at first, then the chosen one.
  auto checkedEffects = [](CChatWindowBase* window) {
    std::vector<UINT> on;
    CMenu* popup = window->GetEffectPopup();
    for (UINT id : {ID_EFFECT_NONE, ID_EFFECT_SHADOW, ID_EFFECT_WATERCOLOUR, ID_EFFECT_EMBOSS})
      if (popup && (::GetMenuState(popup->m_hMenu, id, MF_BYCOMMAND) & MF_CHECKED)) on.push_back(id);
    return on;
  };
  EXPECT_EQ(std::vector<UINT>{ID_EFFECT_NONE}, checkedEffects(dlg));
  ::SendMessageA(dlg->GetSafeHwnd(), WM_COMMAND, ID_EFFECT_WATERCOLOUR, 0);
  EXPECT_EQ(testsupport::GetText(::GetDlgItem(dlg->GetToolBar().GetSafeHwnd(), IDC_TOOL_EFFECT)),
            "\xCB\xAE\xB2\xCA\xB5\xD7\xCE\xC6");  // 水彩底纹
  EXPECT_EQ(std::vector<UINT>{ID_EFFECT_WATERCOLOUR}, checkedEffects(dlg));
  EXPECT_EQ(m_user.GetConfig()->get_moChatCfg()->get_TextSpecific(), 2);
  TypeAndEnter(dlg, "styled");
  ASSERT_EQ(m_chat.texts.size(), 1u);
  testsupport::PumpUntilHandled();
  testsupport::SaveScreenshot(dlg->GetSafeHwnd(), "chat_window_font_bar");

  // A window opened later applies the saved font and effect.
  ::SendMessageA(dlg->GetSafeHwnd(), WM_COMMAND, IDCANCEL, 0);
  testsupport::PumpUntil([&] { return m_pManager->GetChatDlgCount() == 0; }, 5000);
  CIMChatDlg* again = Open(kEcho);
  EXPECT_TRUE(again->GetFontBar().m_bBold);
  EXPECT_EQ(again->GetFontBar().m_nSize, 16);
  EXPECT_EQ(testsupport::GetText(::GetDlgItem(again->GetToolBar().GetSafeHwnd(), IDC_TOOL_EFFECT)),
            "\xCB\xAE\xB2\xCA\xB5\xD7\xCE\xC6");
  EXPECT_EQ(std::vector<UINT>{ID_EFFECT_WATERCOLOUR}, checkedEffects(again));
}

TEST_F(ChatWindowTest, AConversationWithPictures) {
  CIMChatDlg* dlg = Open(kEcho);
  ASSERT_NE(dlg, nullptr);
  std::string bin = testsupport::ProgramFolder();
  Input(dlg)->InsertString("\xBF\xB4\xD5\xE2\xB8\xF6 ");  // 看这个
  Input(dlg)->InsertImage((bin + "\\Images\\UserFace\\3.bmp").c_str());
  Input(dlg)->InsertString(" \xBA\xCD ");  // 和
  Input(dlg)->InsertImage((bin + "\\Images\\UserFace\\7.bmp").c_str());
  PressKey(dlg, WM_KEYDOWN, VK_RETURN);
  ASSERT_EQ(m_chat.texts.size(), 1u);
  EXPECT_EQ(m_chat.texts[0].pictures, 2u);
  ASSERT_FALSE(Messages(dlg)->GetContent().empty());
  EXPECT_EQ(Messages(dlg)->GetContent().back().pictures.size(), 2u);
  _STRU_TEXT_CHAT reply;
  Incoming(reply, kEcho, "\xBB\xD8\xC9\xF9\xA3\xBA\xCA\xD5\xB5\xBD");  // 回声：收到
  m_pManager->OnResvChatMsg(&reply);
  testsupport::PumpUntilHandled();
  testsupport::SaveScreenshot(dlg->GetSafeHwnd(), "chat_window_conversation");
}

// The tool bar's emoticon button opens the emoticon library's picker just
// above the tool bar; a face picked there lands in the input and is sent as a
// picture, and the picker goes away.
TEST_F(ChatWindowTest, AnEmoticonPickedGoesIntoTheInputAndIsSent) {
  CIMChatDlg* dlg = Open(kEcho);
  ASSERT_NE(dlg, nullptr);
  testsupport::Click(::GetDlgItem(dlg->GetToolBar().GetSafeHwnd(), IDC_TOOL_EMOTICON));
  auto* picker = static_cast<CExpressionShow*>(dlg->GetPicker());
  ASSERT_NE(picker, nullptr);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return picker->IsWindowVisible() != FALSE; }, 3000));
  CRect box, tools;
  picker->GetWindowRect(&box);
  dlg->GetToolBar().GetWindowRect(&tools);
  EXPECT_EQ(box.bottom, tools.top) << "the picker sits on the tool bar";
  ASSERT_GE(picker->GetGridCount(), 1);
  HWND grid = picker->GetGrid(0)->GetSafeHwnd();
  testsupport::PumpUntil([&] { return ::IsWindowVisible(grid) != FALSE; }, 2000);
  testsupport::SaveScreenshot(::GetDesktopWindow(), "chat_window_emoticon_picker");

  const int cell = 5;  // the sixth face of the first row
  const int x = 2 + 29 * cell + 14, y = 2 + 14;
  ::SendMessageA(grid, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  ::SendMessageA(grid, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  EXPECT_TRUE(testsupport::PumpUntil([&] { return !picker->IsWindowVisible(); }, 3000));
  PressKey(dlg, WM_KEYDOWN, VK_RETURN);
  ASSERT_EQ(m_chat.texts.size(), 1u);
  EXPECT_EQ(m_chat.texts[0].pictures, 1u);
  ASSERT_FALSE(Messages(dlg)->GetContent().empty());
  ASSERT_EQ(Messages(dlg)->GetContent().back().pictures.size(), 1u);
  testsupport::PumpUntilHandled();
  testsupport::SaveScreenshot(dlg->GetSafeHwnd(), "chat_window_emoticon_sent");
}

// Steps that drive a modal dialog: a timer of the test's thread, dispatched
// by the dialog's own loop, runs one step per tick on the dialog it finds.
struct tagModalScript {
  const char* caption;
  std::vector<std::function<void(HWND)>> steps;
  size_t next = 0;
};
tagModalScript* g_pModal = nullptr;

void CALLBACK ModalTick(HWND, UINT, UINT_PTR, DWORD) {
  if (!g_pModal) return;
  HWND dlg = ::FindWindowA("#32770", g_pModal->caption);
  if (dlg && g_pModal->next < g_pModal->steps.size()) g_pModal->steps[g_pModal->next++](dlg);
}

// Runs action (which opens the modal dialog) while the script drives it.
void DriveModal(tagModalScript& script, const std::function<void()>& action) {
  g_pModal = &script;
  UINT_PTR timer = ::SetTimer(nullptr, 0, 150, ModalTick);
  action();
  ::KillTimer(nullptr, timer);
  g_pModal = nullptr;
}

// The picture button's open dialog: a chosen picture goes into the input
// and is sent; a cancelled dialog inserts nothing.
TEST_F(ChatWindowTest, APictureFileChosenGoesIntoTheInputAndIsSent) {
  CIMChatDlg* dlg = Open(kEcho);
  ASSERT_NE(dlg, nullptr);
  AfxTestHooksEnable(true);
  AfxTestHooksReset();
  std::string picture = testsupport::ProgramFolder() + "\\Images\\UserFace\\7.bmp";
  HWND button = ::GetDlgItem(dlg->GetToolBar().GetSafeHwnd(), IDC_TOOL_PICTURE);
  testsupport::Click(button);  // no scripted result: cancelled
  AfxTestPushFileResult(true, picture.c_str());
  testsupport::Click(button);
  std::vector<tagAfxDialogRecord> dialogs = AfxTestGetDialogs();
  AfxTestHooksReset();
  AfxTestHooksEnable(false);
  ASSERT_EQ(2u, dialogs.size());
  EXPECT_EQ(tagAfxDialogRecord::OpenFile, dialogs[1].kind);
  EXPECT_EQ(CString("打开图片"), dialogs[1].title);
  CStringArray pictures;
  Input(dlg)->GetCustomImageArray(pictures);
  ASSERT_EQ(1, pictures.GetSize());
  PressKey(dlg, WM_KEYDOWN, VK_RETURN);
  ASSERT_EQ(m_chat.texts.size(), 1u);
  EXPECT_EQ(m_chat.texts[0].pictures, 1u);
}

// The formula button runs the formula editor; the picture it makes lies in
// the own picture folder (made first), goes into the input and is sent as a
// picture. A cancelled editor inserts nothing.
TEST_F(ChatWindowTest, AFormulaPictureGoesIntoTheInputAndIsSent) {
  CIMChatDlg* dlg = Open(kEcho);
  ASSERT_NE(dlg, nullptr);
  HWND button = ::GetDlgItem(dlg->GetToolBar().GetSafeHwnd(), IDC_TOOL_FORMULA);

  tagModalScript cancel{"公式编辑器", {[](HWND d) { testsupport::Click(::GetDlgItem(d, IDCANCEL)); }}};
  DriveModal(cancel, [&] { testsupport::Click(button); });
  EXPECT_EQ(1u, cancel.next);
  EXPECT_TRUE(Input(dlg)->GetContent().empty() || Input(dlg)->GetContent().back().pictures.empty());

  tagModalScript make{"公式编辑器",
                      {[](HWND d) { testsupport::SetText(::GetDlgItem(d, testids::kFormulaText), "x^2 + y^2 = r^2"); },
                       [](HWND d) { testsupport::Click(::GetDlgItem(d, IDOK)); }}};
  DriveModal(make, [&] { testsupport::Click(button); });
  ASSERT_EQ(2u, make.next);
  CStringArray pictures;
  ASSERT_TRUE(Input(dlg)->GetCustomImageArray(pictures));
  ASSERT_EQ(1, pictures.GetSize());
  std::string path = static_cast<const char*>(pictures[0]);
  EXPECT_NE(std::string::npos, path.find("\\Users\\10001\\Images\\Formula")) << path;
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(path.c_str()));
  PressKey(dlg, WM_KEYDOWN, VK_RETURN);
  ASSERT_EQ(m_chat.texts.size(), 1u);
  EXPECT_EQ(m_chat.texts[0].pictures, 1u);
  testsupport::PumpUntilHandled();
  testsupport::SaveScreenshot(dlg->GetSafeHwnd(), "chat_window_formula_sent");
}

}  // namespace
}  // namespace chattest
