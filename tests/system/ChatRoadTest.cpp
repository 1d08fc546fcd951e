// The user's road through a one-to-one chat in the real Vesk.exe under Wine:
// log in as 10001/demo, double-click 回声, write with a chosen font and press
// Enter; 回声's answer comes after a typing notice and both are kept in the
// history. The side panel, the history page (from the tool bar and from the
// status menu), a screenshot and a formula go
// the same road. A message that arrives while the window is closed waits in the
// store and comes when the window opens again. Against the built-in
// service, and against a script whose capture shows the message sent; and,
// for each kind of message that did not go (each refusal of the service, no
// receipt before the link was lost), a script that tells so: the window says
// why and the text goes again.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ControlIds.h"
#include "CHistoryMsger.h"
#include "ImChatRecords.h"
#include "MoveWatch.h"
#include "NotSentRoad.h"
#include "VeskRoad.h"
#include "WindowDriver.h"
#include "mainwnd_resource.h"
#include "res/PanelResource.h"
#include "tolvan_resource.h"

namespace {

const int64_t kOwn = 10001, kEcho = 10002;
#define TXT_ECHO "\xBB\xD8\xC9\xF9"                          // 回声
#define TXT_CHAT_WITH_ECHO TXT_ECHO " \xC1\xC4\xCC\xEC\xD6\xD0"  // 回声 聊天中

// A script's login of 10001 with 回声 on line in 我的好友.
const char kEchoScript[] =
    "on 1200 1300 result=0 id=10001 maxfriends=100\n"
    "on 1200 1302\n"
    "+friends id=10002 nick=" TXT_ECHO " group=\xCE\xD2\xB5\xC4\xBA\xC3\xD3\xD1\n"
    "on 1200 1303\n"
    "once 602 1304\n"
    "+status id=10002 status=2\n";

using vesktest::CVeskRoad;
using vesktest::WaitUntil;

// One shake of a chat window: six turns of a 4-pixel square, a move a step.
const LONG kShakeMoves = 24;
#define TXT_SHAKE_NOTICE "\xB6\xD4\xB7\xBD\xB8\xF8\xC4\xE3\xB7\xA2\xC1\xCB\xD2\xBB\xB8\xF6\xD5\xF0\xB6\xAF"  // 对方给你发了一个震动

std::vector<std::string> History() {
  std::vector<std::string> texts;
  CHistoryMsger store;
  _STRU_TEXT_CHAT record;
  while (store.EnumChatHistoryMsg(kOwn, kEcho, &record)) texts.push_back(record.strNickName.str() + "|" + record.strText.str());
  return texts;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The real program logged in as 10001/demo with default settings; 回声's
// conversation starts empty.
class ChatRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    m_vesk.ForgetSettings("10001");
    CHistoryMsger::SetBaseFolder(m_vesk.Folder().c_str());
    CHistoryMsger::DeleteChatHistoryMsg(kOwn, kEcho);
    _STRU_TEXT_CHAT drain;
    while (CHistoryMsger::PopChatTempMsg(kOwn, kEcho, &drain)) {
    }
    CHistoryMsger::CloseAll();
  }
  void TearDown() override {
    m_vesk.End();
    m_vesk.ForgetScript();
    CHistoryMsger::CloseAll();
  }

  // The program's core runs kEchoScript and then the lines given.
  void UseScript(const std::string& name, const std::string& lines) {
    m_capture = m_vesk.UseScript(name, kEchoScript + lines);
  }

  void StartAndLogIn() {
    ASSERT_TRUE(m_vesk.Start());
    ASSERT_NE(m_vesk.LogIn("10001", "demo"), nullptr);
  }

  HWND EchoChat() const { return m_vesk.WaitForTitle(TXT_CHAT_WITH_ECHO); }
  // 回声 leads the friend list: on-line first.
  HWND OpenEchoFromTheList() const { return m_vesk.OpenChatWithFirstFriend(TXT_CHAT_WITH_ECHO); }

  CVeskRoad m_vesk;
  std::string m_capture;  // what the program asked of the script
};

TEST_F(ChatRoad, ChatWithEchoAgainstTheBuiltInService) {
  m_vesk.ForgetScript();
  ASSERT_NO_FATAL_FAILURE(StartAndLogIn());
  HWND chat = OpenEchoFromTheList();
  ASSERT_NE(chat, nullptr);
  // The peer panel fills right after the window appears.
  EXPECT_TRUE(WaitUntil([&] { return testsupport::GetText(::GetDlgItem(chat, IDC_CHAT_NAME)) == TXT_ECHO; }, 5000));
  EXPECT_TRUE(WaitUntil([&] { return testsupport::GetText(::GetDlgItem(chat, IDC_CHAT_STATUS)) == "\xD4\xDA\xCF\xDF"; },
                        5000))
      << testsupport::GetText(::GetDlgItem(chat, IDC_CHAT_STATUS));

  // A chosen font: bold, from the font bar the tool bar opens.
  HWND tools = CVeskRoad::BarControl(chat, IDC_TOOL_HISTORY, IDC_TOOL_FONT);
  ASSERT_NE(tools, nullptr);
  testsupport::Click(tools);
  HWND bold = CVeskRoad::BarControl(chat, IDC_FONT_FACE, IDC_FONT_BOLD);
  ASSERT_NE(bold, nullptr);
  EXPECT_TRUE(WaitUntil([&] { return ::IsWindowVisible(bold) != FALSE; }, 5000));
  testsupport::Click(bold);

  // Enter sends; 回声 is seen typing, then answers; both are kept.
  ASSERT_TRUE(CVeskRoad::Send(chat, "\xC4\xE3\xBA\xC3\xA3\xAC" TXT_ECHO));  // 你好，回声
  HWND typing = ::GetDlgItem(chat, IDC_CHAT_TYPING);
  EXPECT_TRUE(WaitUntil([&] { return ::IsWindowVisible(typing) != FALSE; }, 10000)) << "the typing notice";
  ASSERT_TRUE(WaitUntil([] { return CHistoryMsger::CountChatHistoryMsg(kOwn, kEcho) >= 2; }, 15000));
  std::vector<std::string> history = History();
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(history[0], "\xD0\xA1\xCE\xAC|\xC4\xE3\xBA\xC3\xA3\xAC" TXT_ECHO);  // 小维|你好，回声
  EXPECT_EQ(history[1], TXT_ECHO "|" TXT_ECHO "\xA3\xBA\xC4\xE3\xBA\xC3\xA3\xAC" TXT_ECHO);  // 回声：你好，回声
  testsupport::WaitUntilPictureSettles(chat, 500, 5000);
  testsupport::SaveScreenshot(chat, "chat_road_conversation");

  // Shakes both ways: ours goes out, 回声 shakes back and the window says
  // so. On a busy machine the answer may come while ours still runs: it
  // follows ours then. Either way the window makes both shakes' moves and
  // comes to rest where it stood.
  HWND shake = CVeskRoad::BarControl(chat, IDC_TOOL_HISTORY, IDC_TOOL_SHAKE);
  ASSERT_NE(shake, nullptr);
  RECT home;
  ::GetWindowRect(chat, &home);
  testsupport::CMoveWatch moves(chat);
  ASSERT_TRUE(moves.IsOn());
  testsupport::Click(shake);
  EXPECT_TRUE(WaitUntil([&] { return moves.Moves() > 0; }, 10000)) << "ours moves the window";
  EXPECT_TRUE(WaitUntil([&] { return CVeskRoad::ConversationText(chat).find(TXT_SHAKE_NOTICE) != std::string::npos; },
                        15000))
      << "the answer";
  EXPECT_TRUE(WaitUntil([&] { return moves.Moves() >= 2 * kShakeMoves; }, 30000))
      << "ours and the answer's, each whole: " << moves.Moves() << " moves";
  RECT now;
  ::GetWindowRect(chat, &now);
  EXPECT_TRUE(::EqualRect(&now, &home)) << "at rest at " << now.left << "," << now.top << ", its place "
                                        << home.left << "," << home.top;
  EXPECT_EQ(moves.Moves(), 2 * kShakeMoves);

  // Close the window right after sending: the answer comes to a closed
  // window, waits in the store and is announced.
  ASSERT_TRUE(CVeskRoad::Send(chat, "\xBB\xB9\xD4\xDA\xC2\xF0"));  // 还在吗
  ::PostMessageA(chat, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(chat) || !::IsWindowVisible(chat); }, 10000));
  ASSERT_TRUE(WaitUntil([] { return CHistoryMsger::FindChatTempMsg(kOwn, kEcho); }, 15000))
      << "the answer waits for the window";
  EXPECT_EQ(CHistoryMsger::CountChatHistoryMsg(kOwn, kEcho), 3);

  // Opening the tray notice opens the chat again with what waited, in
  // order, and keeps it.
  m_vesk.OpenTrayNotice();
  HWND again = EchoChat();
  ASSERT_NE(again, nullptr);
  ASSERT_TRUE(WaitUntil([] { return !CHistoryMsger::FindChatTempMsg(kOwn, kEcho); }, 10000));
  history = History();
  ASSERT_EQ(history.size(), 4u);
  EXPECT_EQ(history[3], TXT_ECHO "|" TXT_ECHO "\xA3\xBA\xBB\xB9\xD4\xDA\xC2\xF0");
  testsupport::WaitUntilPictureSettles(again, 500, 5000);
  testsupport::SaveScreenshot(again, "chat_road_reopened");
}

// A message that came while the user was away waits in the store; at login
// its sender's tray notice is queued, and opening it shows the message.
TEST_F(ChatRoad, AMessageKeptWhileAwayIsAnnouncedAtLogin) {
  m_vesk.ForgetScript();
  _STRU_TEXT_CHAT waiting;
  waiting.i64UserId = kEcho;
  waiting.strNickName = TXT_ECHO;
  waiting.nStatus = 2;
  waiting.nTime = 1700000000;
  waiting.strText = "\xC4\xE3\xD4\xDA\xC2\xF0";  // 你在吗
  ASSERT_TRUE(CHistoryMsger::WriteChatTempMsg(kOwn, &waiting));
  CHistoryMsger::CloseAll();
  ASSERT_NO_FATAL_FAILURE(StartAndLogIn());
  m_vesk.OpenTrayNotice();
  HWND chat = EchoChat();
  ASSERT_NE(chat, nullptr) << "the tray notice opens the chat";
  ASSERT_TRUE(WaitUntil([] { return !CHistoryMsger::FindChatTempMsg(kOwn, kEcho); }, 10000));
  std::vector<std::string> history = History();
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0], TXT_ECHO "|\xC4\xE3\xD4\xDA\xC2\xF0");
}

// The pictures of the messages kept with 回声, in order.
std::vector<size_t> PicturesKept() {
  std::vector<size_t> counts;
  CHistoryMsger store;
  _STRU_TEXT_CHAT record;
  while (store.EnumChatHistoryMsg(kOwn, kEcho, &record))
    if (record.i64UserId == kOwn) counts.push_back(record.lstPictures.size());
  return counts;
}

// The tool bar's actions in the real program: 回声's side panel with his
// profile, the history page, a screenshot and a formula, each sent and kept
// with its picture, and a picture file chosen in the open dialog.
TEST_F(ChatRoad, TheSidePanelHistoryAndPicturesOfTheToolBar) {
  m_vesk.ForgetScript();
  ASSERT_NO_FATAL_FAILURE(StartAndLogIn());
  HWND chat = OpenEchoFromTheList();
  ASSERT_NE(chat, nullptr);
  EXPECT_TRUE(WaitUntil([&] { return testsupport::GetText(::GetDlgItem(chat, IDC_CHAT_NAME)) == TXT_ECHO; }, 5000));
  HWND info = testsupport::FindDescendantById(chat, IDC_SIDE_INFO);
  ASSERT_NE(info, nullptr);
  EXPECT_TRUE(::IsWindowVisible(info));
  testsupport::WaitUntilPictureSettles(chat, 800, 8000);
  testsupport::SaveScreenshot(chat, "chat_road_side_panel");

  // The history page opens on the last page of what was said.
  ASSERT_TRUE(CVeskRoad::Send(chat, "\xC4\xE3\xBA\xC3"));  // 你好
  ASSERT_TRUE(WaitUntil([] { return CHistoryMsger::CountChatHistoryMsg(kOwn, kEcho) >= 2; }, 15000));
  HWND historyButton = CVeskRoad::BarControl(chat, IDC_TOOL_HISTORY, IDC_TOOL_HISTORY);
  ASSERT_NE(historyButton, nullptr);
  testsupport::Click(historyButton);
  HWND label = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    label = testsupport::FindDescendantById(chat, IDC_HISTORY_PAGE_LABEL);
    return label && ::IsWindowVisible(label);
  }, 5000));
  EXPECT_EQ("\xD2\xB3/\xB9\xB2" "1\xD2\xB3", testsupport::GetText(label));  // 页/共1页
  EXPECT_FALSE(::IsWindowVisible(info)) << "the page face replaces the information face";
  testsupport::WaitUntilPictureSettles(chat, 500, 5000);
  testsupport::SaveScreenshot(chat, "chat_road_history_page");
  testsupport::Click(historyButton);
  EXPECT_TRUE(WaitUntil([&] { return ::IsWindowVisible(info) != FALSE; }, 5000));

  // 聊天记录 of the status menu shows the page, and chosen again keeps it
  // (the side panel hidden and shown once the menu's command has run).
  HWND status = ::GetDlgItem(chat, IDC_CHAT_STATUS);
  for (int choice = 1; choice <= 2; ++choice) {
    SCOPED_TRACE(choice);
    ::PostMessageA(status, BM_CLICK, 0, 0);
    HWND menu = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (menu = ::FindWindowA("#32768", nullptr)) && ::IsWindowVisible(menu); }, 5000));
    ::PostMessageA(menu, WM_KEYDOWN, VK_DOWN, 0);  // the first item, 聊天记录
    ::PostMessageA(menu, WM_KEYDOWN, VK_RETURN, 0);
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(menu) || !::IsWindowVisible(menu); }, 5000));
    HWND toggle = ::GetDlgItem(chat, IDC_CHAT_SIDE_TOGGLE);
    for (bool hidden : {true, false}) {
      ::PostMessageA(chat, WM_COMMAND, MAKEWPARAM(IDC_CHAT_SIDE_TOGGLE, BN_CLICKED), reinterpret_cast<LPARAM>(toggle));
      ASSERT_TRUE(WaitUntil([&] { return testsupport::IsChecked(toggle) == hidden; }, 5000));
    }
    EXPECT_TRUE(::IsWindowVisible(label)) << "the history page is shown";
    EXPECT_FALSE(::IsWindowVisible(info));
  }
  testsupport::Click(historyButton);
  EXPECT_TRUE(WaitUntil([&] { return ::IsWindowVisible(info) != FALSE; }, 5000));

  // A screenshot: a rectangle dragged on the frozen screen, a double click.
  testsupport::Click(CVeskRoad::BarControl(chat, IDC_TOOL_HISTORY, IDC_TOOL_CAPTURE));
  HWND capture = m_vesk.WaitForTitle("\xBD\xD8\xCD\xBC\xCD\xBC\xCF\xF3\xB4\xB0\xBF\xDA");  // 截图图象窗口
  ASSERT_NE(capture, nullptr);
  ::SendMessageA(capture, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 100));
  ::SendMessageA(capture, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(260, 230));
  ::SendMessageA(capture, WM_LBUTTONUP, 0, MAKELPARAM(260, 230));
  ::SendMessageA(capture, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(150, 150));
  EXPECT_TRUE(WaitUntil([&] { return !::IsWindowVisible(capture); }, 5000));
  // The picture is pasted into the input (where it counts as one character).
  HWND input = CVeskRoad::InputEditor(chat);
  EXPECT_TRUE(WaitUntil([&] { return ::SendMessageW(input, WM_GETTEXTLENGTH, 0, 0) > 0; }, 5000));
  ASSERT_TRUE(CVeskRoad::PressEnter(chat));  // the picture alone
  ASSERT_TRUE(WaitUntil([] { return PicturesKept().size() >= 2; }, 10000));
  EXPECT_EQ(1u, PicturesKept().back()) << "the screenshot went with the message";

  // A picture file from the open dialog.
  ::PostMessageA(CVeskRoad::BarControl(chat, IDC_TOOL_HISTORY, IDC_TOOL_PICTURE), BM_CLICK, 0, 0);
  HWND open = m_vesk.WaitForTitle("\xB4\xF2\xBF\xAA\xCD\xBC\xC6\xAC");  // 打开图片
  ASSERT_NE(open, nullptr);
  // The file name box of the open dialog (edt1), else its first edit box.
  HWND name = testsupport::FindDescendantById(open, testids::kFileDialogNameEdit);
  if (!name) name = testsupport::FindDescendant(open, "Edit", nullptr);
  ASSERT_NE(name, nullptr);
  std::string picture = m_vesk.Folder() + "\\Images\\UserFace\\3.bmp";
  DWORD_PTR ignored = 0;
  ::SendMessageTimeoutA(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(picture.c_str()), SMTO_NORMAL, 5000, &ignored);
  ::PostMessageA(open, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(open) || !::IsWindowVisible(open); }, 10000));
  ASSERT_TRUE(CVeskRoad::PressEnter(chat));  // the picture alone
  ASSERT_TRUE(WaitUntil([] { return PicturesKept().size() >= 3; }, 10000));
  EXPECT_EQ(1u, PicturesKept().back()) << "the picture file went with the message";

  // A formula typed in the formula editor.
  // Posted: a click sent across processes would wait for the modal editor.
  ::PostMessageA(CVeskRoad::BarControl(chat, IDC_TOOL_HISTORY, IDC_TOOL_FORMULA), BM_CLICK, 0, 0);
  HWND formula = m_vesk.WaitForTitle("\xB9\xAB\xCA\xBD\xB1\xE0\xBC\xAD\xC6\xF7");  // 公式编辑器
  ASSERT_NE(formula, nullptr);
  ::SendMessageA(::GetDlgItem(formula, testids::kFormulaText), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("(a+b)^2/sqrt(\\pi)"));
  testsupport::WaitUntilPictureSettles(formula, 300, 3000);
  testsupport::SaveScreenshot(formula, "chat_road_formula");
  ::PostMessageA(formula, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(formula); }, 5000));
  ASSERT_TRUE(CVeskRoad::PressEnter(chat));  // the picture alone
  ASSERT_TRUE(WaitUntil([] { return PicturesKept().size() >= 4; }, 10000));
  EXPECT_EQ(1u, PicturesKept().back()) << "the formula went with the message";
  testsupport::WaitUntilPictureSettles(chat, 500, 5000);
  testsupport::SaveScreenshot(chat, "chat_road_pictures");
}

TEST_F(ChatRoad, TheMessageSentIsCapturedFieldByField) {
  UseScript("chat_road", "on 1207 1310 id=10002 status=2 nick=" TXT_ECHO " face=3 text=ok\n");
  ASSERT_NO_FATAL_FAILURE(StartAndLogIn());
  HWND chat = OpenEchoFromTheList();
  ASSERT_NE(chat, nullptr);
  ASSERT_TRUE(CVeskRoad::Send(chat, "hello %s {x}"));
  ASSERT_TRUE(WaitUntil([] { return CHistoryMsger::CountChatHistoryMsg(kOwn, kEcho) >= 2; }, 15000));
  std::string sent;
  std::istringstream lines(ReadAll(m_capture));
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("1207 ", 0) == 0) sent = line;
  ASSERT_FALSE(sent.empty()) << ReadAll(m_capture);
  // Every field of the record: the peer, the own presence, nickname and face,
  // the text as the input encodes it, the font, no pictures, the time, not
  // an automatic answer.
  EXPECT_NE(sent.find("reserved=0 id=10002 status=2 nick="), std::string::npos) << sent;
  EXPECT_NE(sent.find("text=hello"), std::string::npos) << sent;
  EXPECT_NE(sent.find("font={"), std::string::npos) << sent;
  EXPECT_NE(sent.find("pictures=[]"), std::string::npos) << sent;
  EXPECT_NE(sent.find("autoreply=0"), std::string::npos) << sent;
  EXPECT_EQ(sent.find("time=0 "), std::string::npos) << sent;
}

// Each kind of message that did not go, as the protocol core tells it
// (notice 1311: the service's refusal, or no receipt before the link was
// lost), and the reason its chat window gives.
struct tagNotSentKind {
  const char* name;
  int reason;
  const char* why;  // GBK
};

const tagNotSentKind kNotSentKinds[] = {
    // Over the rate, also after the core's own tries again.
    {"TooFast", _STRU_SEND_REFUSED::REASON_TOO_FAST, "\xB7\xA2\xCB\xCD\xCC\xAB\xC6\xB5\xB7\xB1"},  // 发送太频繁
    {"InboxFull", _STRU_SEND_REFUSED::REASON_INBOX_FULL,
     "\xB6\xD4\xB7\xBD\xB5\xC4\xC0\xEB\xCF\xDF\xCF\xFB\xCF\xA2\xD2\xD1\xC2\xFA"},  // 对方的离线消息已满
    {"ShareFull", _STRU_SEND_REFUSED::REASON_SHARE_FULL,
     "\xC4\xE3\xB8\xF8\xB6\xD4\xB7\xBD\xB5\xC4\xC0\xEB\xCF\xDF\xCF\xFB\xCF\xA2\xCC\xAB\xB6\xE0"},  // 你给对方的离线消息太多
    {"Refused", _STRU_SEND_REFUSED::REASON_REFUSED,
     "\xB7\xFE\xCE\xF1\xC6\xF7\xB2\xBB\xBD\xD3\xCA\xDC\xD5\xE2\xCC\xF5\xCF\xFB\xCF\xA2"},  // 服务器不接受这条消息
    {"NotStored", _STRU_SEND_REFUSED::REASON_NOT_STORED,
     "\xB7\xFE\xCE\xF1\xC6\xF7\xCE\xB4\xC4\xDC\xB1\xA3\xB4\xE6\xD5\xE2\xCC\xF5\xCF\xFB\xCF\xA2"},  // 服务器未能保存这条消息
    // 与服务器的连接已断开, 对方可能没有收到
    {"NoReceiptBeforeTheLinkWasLost", _STRU_SEND_REFUSED::REASON_NO_RECEIPT,
     "\xD3\xEB\xB7\xFE\xCE\xF1\xC6\xF7\xB5\xC4\xC1\xAC\xBD\xD3\xD2\xD1\xB6\xCF\xBF\xAA, "
     "\xB6\xD4\xB7\xBD\xBF\xC9\xC4\xDC\xC3\xBB\xD3\xD0\xCA\xD5\xB5\xBD"},
};

// A failure names the kind.
void PrintTo(const tagNotSentKind& kind, std::ostream* out) { *out << kind.name; }

class ChatRoadNotSent : public ChatRoad, public ::testing::WithParamInterface<tagNotSentKind> {};

// A message that did not go (the script's core tells so of the first one),
// typed and sent from the keyboard: the window says why, the text is back in
// the input, and Enter sends it again as it was. (A message to somebody who
// black-listed the sender is taken, and nothing is told: the service's
// receipt says TAKEN, so the core has nothing to tell.)
TEST_P(ChatRoadNotSent, IsToldWithItsReasonAndPutBackForSendingAgain) {
  const tagNotSentKind& kind = GetParam();
  UseScript(std::string("chat_not_sent_") + kind.name, "once 1207 1311 peer=10002 reason=" +
                                                          std::to_string(kind.reason) +
                                                          " text=bonjour%20" TXT_ECHO "\n");
  ASSERT_NO_FATAL_FAILURE(StartAndLogIn());
  HWND chat = OpenEchoFromTheList();
  ASSERT_NE(chat, nullptr);
  vesktest::WalkMessageNotSent(chat, L"bonjour \x56DE\x58F0", "bonjour " TXT_ECHO, kind.why, m_capture,
                               _STRU_TEXT_CHAT::SEND_COMMAND, std::string("chat_road_not_sent_") + kind.name);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, ChatRoadNotSent, ::testing::ValuesIn(kNotSentKinds),
                         [](const ::testing::TestParamInfo<tagNotSentKind>& info) { return info.param.name; });

}  // namespace
