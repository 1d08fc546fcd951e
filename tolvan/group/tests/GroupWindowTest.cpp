// The group chat window and the chat manager's group parts under Xvfb: the
// window opens only for complete group data and shows the name, the cut
// introduction, the bulletin and the members (owner and managers marked,
// on-line first, "群成员(%d/%d)"); sending with the 3-second repeat guard on
// the test's clock and a refused send; incoming messages routed by message
// setting, receive mode and window; blocking a member; the member menus and
// their commands; members joining, changing and leaving; closing.
// Screenshots of the window with a conversation.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "CCommentSideDlg.h"
#include "CHistoryMsger.h"
#include "CIMCommentDlg.h"
#include "ChatMessages.h"
#include "ChatRules.h"
#include "ChatTestFixture.h"
#include "TestOutput.h"
#include "WindowDriver.h"

namespace chattest {
namespace {

// This id is the one every test opens. SetUp gives it class 11000 and owner text "10001", so the
// manager takes its data as complete.
const int32_t kGroup = 20001;
#define TXT_GROUP "\xCE\xAC\xCB\xB9\xD1\xDD\xCA\xBE\xC8\xBA"  // 维斯演示群
#define TXT_ECHO "\xBB\xD8\xC9\xF9"                          // 回声
// 48 bytes of introduction then more: the cut keeps whole characters.
#define TXT_INTRO_47 "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstu"
// 47 ASCII bytes followed by four non-ASCII bytes. A 48-byte cut would end inside them, so only
// the first 47 are expected at open, and the whole text after UpdateCommentInfo.
#define TXT_INTRO TXT_INTRO_47 "\xC8\xBA\xC8\xBA"  // ...群群

// One captured SendCommunityChat call, with the fields the tests compare.
struct tagSentGroupText {
  int32_t group;
  int64_t sender;
  std::string nick, text;
  uint8_t autoReply;
};

// Records each chat send and each data request. Every other group operation does nothing and
// reports 1.
class CFakeCommunity : public ISystemCommunity {
 public:
  // The value SendCommunityChat returns. Set to 0, it makes the window treat the send as not
  // taken, because it checks sent <= 0.
  int result = 1;
  std::vector<tagSentGroupText> texts;
  // The group ids for which OnShowCommentDlg asked for data because they were incomplete.
  std::vector<int32_t> dataRequests;
  void RequestCommunityList() override {}
  void RequestCommunityData(int32_t id) override { dataRequests.push_back(id); }
  void RequestCommunityMembers(int32_t) override {}
  void RequestCommunityState(int32_t) override {}
  void SetCommunityValue(int32_t, int32_t, int32_t, uint8_t) override {}
  int SendCommunityChat(_STRU_CMM_CHAT_CM* r) override {
    texts.push_back({r->nCommunityId, r->oChat.i64UserId, r->oChat.strNickName.str(), r->oChat.strText.str(),
                     r->oChat.byAutoReply});
    return result;
  }
  int SendCommunity502(_STRU_BASE*) override { return 1; }
  int JoinCommunity(_STRU_COMMUNITY_JOIN_RQ*) override { return 1; }
  int AskJoinCommunity(_STRU_COMMUNITY_JOIN_ASK_RQ*) override { return 1; }
  int AnswerJoinRequest(_STRU_COMMUNITY_JOIN_ANSWER_RQ*) override { return 1; }
  int SendCommunityAnswer(_STRU_COMMUNITY_ANSWER_RQ*) override { return 1; }
  int AnswerInvitation(_STRU_COMMUNITY_INVITE_ANSWER_RQ*) override { return 1; }
  int SendCommunity512(_STRU_BASE*) override { return 1; }
  int SendCommunity514(_STRU_BASE*) override { return 1; }
  int SendCommunityRequest(_STRU_COMMUNITY_REQUEST_RQ*) override { return 1; }
  int QuitCommunity(_STRU_COMMUNITY_QUIT_RQ*) override { return 1; }
  int CreateCommunity(_STRU_CREATE_COMMUNITY_RQ*) override { return 1; }
  void RequestUserCommunities(int64_t) override {}
  int SendCommunityConfig(_STRU_COMMUNITY_CONFIG_RQ*) override { return 1; }
  int SendCommunity525(_STRU_BASE*) override { return 1; }
  int SetCommunity(_STRU_COMMUNITY_SET_RQ*) override { return 1; }
  int SendCommunity534(_STRU_BASE*) override { return 1; }
  int SendCommunity532(_STRU_BASE*) override { return 1; }
  int SendCommunityClass(_STRU_COMMUNITY_CLASS_RQ*) override { return 1; }
  int SendCommunity527(_STRU_BASE*) override { return 1; }
  int SendCommunity529(_STRU_BASE*) override { return 1; }
  void NotifyCommunityMembers(int32_t) override {}
};

// Records the window-service calls as text lines, so a test can compare the whole sequence.
// SetGroupItemText always reports success.
class CGroupShowOther : public CFakeShowOther {
 public:
  void ShowGroupInfo(int32_t id) override { calls.push_back("ShowGroupInfo " + std::to_string(id)); }
  void OpenChat(int64_t id) override { calls.push_back("OpenChat " + std::to_string(id)); }
  void SendGroupRequest(int32_t g, int32_t a, int32_t b) override {
    calls.push_back("SendGroupRequest " + std::to_string(g) + " " + std::to_string(a) + " " + std::to_string(b));
  }
  void AddAsFriend(int64_t id) override { calls.push_back("AddAsFriend " + std::to_string(id)); }
  void ShowGroupCard(int32_t id) override { calls.push_back("ShowGroupCard " + std::to_string(id)); }
  bool SetGroupItemText(int32_t id, const char* text) override {
    calls.push_back("SetGroupItemText " + std::to_string(id) + " " + text);
    return true;
  }
};

// The test's clock. OpenGroup hands TestTick to the window, so the repeat guard reads this value
// and not the system tick count; SetUp resets it.
uint32_t g_tick = 100000;
uint32_t TestTick() { return g_tick; }

class GroupWindowTest : public ChatWindowTest {
 protected:
  // Builds a complete group with the user as owner (text "10001"), kEcho as manager, an
  // introduction, a bulletin and five members. Only kQing has a card.
  void SetUp() override {
    ChatWindowTest::SetUp();
    auto* group = new CCommunity(kGroup, TXT_GROUP, 0);
    group->SetClass(11000);
    group->SetOwnerIdText("10001");
    group->Managers().push_back(kEcho);
    group->SetBriefIntroduction(TXT_INTRO);
    group->SetCommunityBulletin("bulletin text");
    m_user.AddCommunity(group);
    for (int64_t id : {kOwn, kEcho, kQing, kOffline, kStranger}) {
      auto* m = new CCommunityMemberInfo(kGroup, id);
      if (id == kQing) m->Card(0) = "qcard";
      group->AddMember(m);
    }
    m_pManager->SetSystemChat(&m_chat, &m_community);
    m_pManager->SetShowOtherDlg(&m_groupShow);
    // Drains waiting messages and history left by earlier runs, so that counts start at zero.
    _STRU_CMM_CHAT_CM drain;
    while (CHistoryMsger::PopCommTempMsg(kOwn, kGroup, &drain)) {
    }
    CHistoryMsger::DeleteCommHistoryMsgByCommunityID(kOwn, kGroup);
    g_tick = 100000;
  }
  CCommunity* Group() { return m_user.GetCommunityByID(kGroup); }
  // Returns null when the manager refuses to open. Otherwise it sets the test clock, then pumps
  // until the window is shown and queued messages are handled.
  CIMCommentDlg* OpenGroup() {
    CIMCommentDlg* dlg = m_pManager->OnShowCommentDlg(kGroup);
    if (!dlg) return nullptr;
    dlg->SetTickSource(&TestTick);
    EXPECT_TRUE(testsupport::PumpUntil([&] { return dlg->IsWindowVisible() != FALSE; }, 5000));
    testsupport::PumpUntilHandled();
    return dlg;
  }
  static CHtmlCtrl* Input(CIMCommentDlg* dlg) { return dlg->GetInputView()->GetHtmlCtrl(); }
  // Flattens the message view into "tip|kind|text", "own|name|text" or "peer|name|text", for
  // example "own|boss(10001)|hello all". Other item kinds are skipped.
  static std::vector<std::string> Lines(CIMCommentDlg* dlg) {
    std::vector<std::string> lines;
    for (const hestel::tagHtmlViewItem& item : dlg->GetMessageView()->GetHtmlCtrl()->GetContent()) {
      if (item.kind == hestel::tagHtmlViewItem::TIP)
        lines.push_back("tip|" + std::to_string(item.tipKind) + "|" + item.text);
      else if (item.kind == hestel::tagHtmlViewItem::MESSAGE)
        lines.push_back(std::string(item.own ? "own|" : "peer|") + item.name + "|" + item.text);
    }
    return lines;
  }
  static std::string LastLine(CIMCommentDlg* dlg) {
    std::vector<std::string> lines = Lines(dlg);
    return lines.empty() ? std::string() : lines.back();
  }
  // Inserts the text, then delivers Enter to the editor window as a key press would.
  static void Send(CIMCommentDlg* dlg, const char* text) {
    Input(dlg)->InsertString(text);
    ::SendMessageA(Input(dlg)->GetEditorWindow(), WM_KEYDOWN, VK_RETURN, 1);
  }
  static std::vector<std::string> Rows(CIMCommentDlg* dlg) {
    std::vector<std::string> rows;
    CCommentUserList& list = dlg->GetSidePanel().GetUserList();
    for (int i = 0; i < list.GetMemberCount(); ++i) rows.push_back(list.GetRowText(i));
    return rows;
  }
  static std::string Caption(CIMCommentDlg* dlg) {
    return testsupport::GetText(::GetDlgItem(dlg->GetSidePanel().GetSafeHwnd(), IDC_COMMENT_MEMBERS_BUTTON));
  }
  // The texts kept in the group's history for the user, in the order the store enumerates them.
  static std::vector<std::string> GroupHistory() {
    std::vector<std::string> texts;
    CHistoryMsger store;
    _STRU_CMM_CHAT_CM record;
    while (store.EnumCommHistoryMsg(kOwn, kGroup, &record)) texts.push_back(record.oChat.strText.str());
    return texts;
  }
  // Fills a received message from the given sender. The nickname "sender-nick" differs from every
  // other name, so the lines show which name the window chose.
  static void Incoming(_STRU_CMM_CHAT_CM& record, int64_t sender, const char* text) {
    record.nCommunityId = kGroup;
    record.i64UserId = sender;
    record.oChat.i64UserId = sender;
    record.oChat.strNickName = "sender-nick";
    record.oChat.strText = text;
    record.oChat.nTime = 1700000000;
  }

  CFakeCommunity m_community;
  CGroupShowOther m_groupShow;
};

TEST_F(GroupWindowTest, OpensForCompleteDataWithNameIntroductionBulletinAndMembers) {
  // A class below 11000 counts as incomplete data: no window opens, and the group's data are
  // requested once.
  Group()->SetClass(10005);
  EXPECT_EQ(m_pManager->OnShowCommentDlg(kGroup), nullptr);
  EXPECT_EQ(m_community.dataRequests, std::vector<int32_t>{kGroup}) << "incomplete data are asked for";
  Group()->SetClass(11000);
  // An id not in the list returns null without any data request, which is why dataRequests still
  // holds only kGroup.
  EXPECT_EQ(m_pManager->OnShowCommentDlg(777), nullptr);

  CIMCommentDlg* dlg = OpenGroup();
  ASSERT_NE(dlg, nullptr);
  // A second open returns the same window and creates no new one.
  EXPECT_EQ(m_pManager->OnShowCommentDlg(kGroup), dlg) << "one window per group";
  EXPECT_EQ(m_pManager->GetCommentDlgCount(), 1u);
  HWND hwnd = dlg->GetSafeHwnd();
  EXPECT_EQ(testsupport::GetText(hwnd), TXT_GROUP);
  EXPECT_EQ(testsupport::GetText(::GetDlgItem(hwnd, IDC_COMMENT_NAME)), TXT_GROUP);
  EXPECT_EQ(testsupport::GetText(::GetDlgItem(hwnd, IDC_COMMENT_INTRO)), TXT_INTRO_47)
      << "cut at 48 bytes without splitting a character";
  EXPECT_EQ(testsupport::GetText(::GetDlgItem(dlg->GetSidePanel().GetSafeHwnd(), IDC_COMMENT_BULLETIN)),
            "bulletin text");
  // Five members, three on line (the user counts whatever his presence).
  EXPECT_EQ(Caption(dlg), "\xC8\xBA\xB3\xC9\xD4\xB1(5/3)");  // 群成员(5/3)
  // The order after the status sort: the user's row with the owner mark, kEcho with the manager
  // mark, the member on line, then kQing shown by its card "qcard" and the member off line, each
  // with a status suffix.
  EXPECT_EQ(Rows(dlg), (std::vector<std::string>{
                           "[\xC8\xBA\xD6\xF7]me",                   // [群主]me
                           "[\xB9\xDC\xC0\xED\xD4\xB1]" TXT_ECHO,    // [管理员]回声
                           "passer", "qcard(\xC0\xEB\xBF\xAA)",       // card, (离开)
                           "zhou(\xC0\xEB\xCF\xDF)"}));                // (离线)
  CRect window;
  dlg->GetWindowRect(&window);
  EXPECT_EQ(window.Width(), 600);
  EXPECT_EQ(window.Height(), 490);

  // The whole introduction after a data change, and the new bulletin.
  Group()->SetCommunityBulletin("");
  m_pManager->UpdateCommentInfo(kGroup);
  EXPECT_EQ(testsupport::GetText(::GetDlgItem(hwnd, IDC_COMMENT_INTRO)), TXT_INTRO);
  EXPECT_EQ(testsupport::GetText(::GetDlgItem(dlg->GetSidePanel().GetSafeHwnd(), IDC_COMMENT_BULLETIN)),
            "\xD4\xDD\xCE\xDE\xB9\xAB\xB8\xE6!!!");  // 暂无公告!!!
}

// The advert picture at its own size, at the top right: a fetched picture of
// the group window's place; the one-to-one window's place leaves the
// built-in picture.
TEST_F(GroupWindowTest, TheAdvertPictureIsLaidOutAtItsOwnSize) {
  const struct {
    int kind;
    int width, height;
  } cases[] = {{3, 120, 30}, {6, 328, 63}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    m_user.GetAdvertDownloadInfo()->Clear();
    tagAdvertDownload advert;
    advert.nKind = c.kind;
    advert.strName = "login.gif";  // 328 x 63, beside the built-in one
    advert.bPicture = true;
    advert.bDownloaded = true;
    m_user.GetAdvertDownloadInfo()->Add(advert);
    CIMCommentDlg* dlg = OpenGroup();
    ASSERT_NE(dlg, nullptr);
    HWND picture = ::GetDlgItem(dlg->GetSafeHwnd(), IDC_COMMENT_ADVERT);
    ASSERT_NE(picture, nullptr);
    CRect client, rc(ChildRect(picture, dlg->GetSafeHwnd()));
    dlg->GetClientRect(&client);
    EXPECT_EQ(rc.Width(), c.width);
    EXPECT_EQ(rc.Height(), c.height);
    // Laid out 10 px from the client area's right edge and 38 px from its top.
    EXPECT_EQ(rc.left, client.Width() - c.width - 10);
    EXPECT_EQ(rc.top, 38);
    // Closed after each case, so that the next case opens a fresh window that reads the new advert
    // data.
    m_pManager->ExitCommentDlg(kGroup);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return m_pManager->GetCommentDlgCount() == 0; }, 5000));
  }
}

// The icon's pixels, to tell two icons apart.
std::vector<uint32_t> IconPixels(HICON icon) {
  // Draws the icon's colour bitmap into a 32×32 top-down (negative height) 32-bit buffer. A null
  // icon, or a failed GetIconInfo, gives an empty vector. The two bitmaps GetIconInfo creates are
  // deleted.
  std::vector<uint32_t> pixels(32 * 32, 0);
  ICONINFO info = {};
  if (!icon || !::GetIconInfo(icon, &info)) return {};
  BITMAPINFO bits = {};
  bits.bmiHeader.biSize = sizeof bits.bmiHeader;
  bits.bmiHeader.biWidth = 32;
  bits.bmiHeader.biHeight = -32;
  bits.bmiHeader.biPlanes = 1;
  bits.bmiHeader.biBitCount = 32;
  bits.bmiHeader.biCompression = BI_RGB;
  HDC dc = ::GetDC(nullptr);
  ::GetDIBits(dc, info.hbmColor, 0, 32, pixels.data(), &bits, DIB_RGB_COLORS);
  ::ReleaseDC(nullptr, dc);
  ::DeleteObject(info.hbmColor);
  ::DeleteObject(info.hbmMask);
  return pixels;
}

// The group window carries the group icon, not the one-to-one window's.
TEST_F(GroupWindowTest, TheWindowCarriesTheGroupIcon) {
  CIMCommentDlg* dlg = OpenGroup();
  ASSERT_NE(dlg, nullptr);
  HMODULE tolvan = ::GetModuleHandleA("Tolvan.dll");
  ASSERT_NE(tolvan, nullptr);
  HICON group = static_cast<HICON>(::LoadImageA(tolvan, MAKEINTRESOURCEA(IDI_COMMENT), IMAGE_ICON, 0, 0, 0));
  HICON chat = static_cast<HICON>(::LoadImageA(tolvan, MAKEINTRESOURCEA(IDI_CHAT), IMAGE_ICON, 0, 0, 0));
  ASSERT_NE(group, nullptr);
  ASSERT_NE(chat, nullptr);
  std::vector<uint32_t> expected = IconPixels(group);
  // The two icons must differ, or the comparison below would prove nothing.
  EXPECT_NE(expected, IconPixels(chat));
  // Both icon sizes the window carries are checked.
  for (WPARAM kind : {WPARAM(ICON_BIG), WPARAM(ICON_SMALL)}) {
    HICON shown = reinterpret_cast<HICON>(::SendMessageA(dlg->GetSafeHwnd(), WM_GETICON, kind, 0));
    EXPECT_EQ(IconPixels(shown), expected) << "icon kind " << kind;
  }
  ::DestroyIcon(group);
  ::DestroyIcon(chat);
}

// The send button's drop-down: the button keeps its pressed look while the
// menu is open, and the menu marks the saved send key (neither item for any
// other value); afterwards the button looks as before.
TEST_F(GroupWindowTest, TheSendMenuMarksTheSendKeyAndHoldsTheButtonDown) {
  CIMCommentDlg* dlg = OpenGroup();
  ASSERT_NE(dlg, nullptr);
  HWND window = dlg->GetSafeHwnd();
  HWND send = ::GetDlgItem(window, IDC_COMMENT_SEND);
  const struct {
    uint8_t key;
    bool enter, ctrlEnter;
  } cases[] = {{1, true, false}, {2, false, true}, {0, false, false}, {7, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.key));
    m_user.GetConfig()->get_moChatCfg()->set_mbyTCSendShotCutStyle(c.key);
    // Another thread looks at the open menu and closes it.
    std::atomic<bool> seen{false}, pushed{false}, enter{false}, ctrlEnter{false};
    // The menu's modal loop runs on the test thread inside SendMessage, so a second thread
    // inspects it. It polls every 10 ms, up to 500 times, for a visible window of the system menu
    // class.
    std::thread watcher([&] {
      for (int i = 0; i < 500 && !seen; ++i) {
        HWND menu = ::FindWindowA("#32768", nullptr);
        if (menu && ::IsWindowVisible(menu)) {
          pushed = (::SendMessageA(send, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0;
          // The menu window gives its menu handle, so the check marks can be read by command id.
          HMENU items = reinterpret_cast<HMENU>(::SendMessageA(menu, MN_GETHMENU, 0, 0));
          enter = (::GetMenuState(items, ID_SENDKEY_ENTER, MF_BYCOMMAND) & MF_CHECKED) != 0;
          ctrlEnter = (::GetMenuState(items, ID_SENDKEY_CTRL_ENTER, MF_BYCOMMAND) & MF_CHECKED) != 0;
          seen = true;
        }
        if (!seen) ::Sleep(10);
      }
      // Closed as a user would, with Escape; the window's cancel as a last resort.
      for (int i = 0; i < 300; ++i) {
        HWND menu = ::FindWindowA("#32768", nullptr);
        if (!menu || !::IsWindowVisible(menu)) break;
        if (i % 100 == 0) ::PostMessageA(menu, WM_KEYDOWN, VK_ESCAPE, 0);
        if (i == 250) ::PostMessageA(window, WM_CANCELMODE, 0, 0);
        ::Sleep(10);
      }
    });
    ::SendMessageA(window, WM_SPLIT_DROPDOWN, reinterpret_cast<WPARAM>(send), 0);
    watcher.join();
    ASSERT_TRUE(seen) << "the menu opened";
    EXPECT_TRUE(pushed) << "the button is held down while the menu is open";
    EXPECT_EQ(enter, c.enter);
    EXPECT_EQ(ctrlEnter, c.ctrlEnter);
    EXPECT_EQ(::SendMessageA(send, BM_GETSTATE, 0, 0) & BST_PUSHED, 0) << "and let go after";
  }
}

TEST_F(GroupWindowTest, SendsWithTheRepeatGuardAndShowsTheOwnCard) {
  // With a card, the sent nickname and the shown name use it, followed by the id in brackets.
  Group()->GetMemberInfo(kOwn)->Card(0) = "boss";
  CIMCommentDlg* dlg = OpenGroup();
  ASSERT_NE(dlg, nullptr);
  Send(dlg, "hello all");
  ASSERT_EQ(m_community.texts.size(), 1u);
  EXPECT_EQ(m_community.texts[0].group, kGroup);
  EXPECT_EQ(m_community.texts[0].sender, kOwn);
  EXPECT_EQ(m_community.texts[0].nick, "boss");
  EXPECT_EQ(m_community.texts[0].autoReply, 1);
  EXPECT_EQ(LastLine(dlg), "own|boss(10001)|hello all");

  // The tip line for a text refused as a repeat.
  const std::string repeated = "tip|1|\xCC\xE1\xCA\xBE \xB6\xCC\xCA\xB1\xBC\xE4\xC4\xDA\xB7\xA2\xCB\xCD\xCF\xE0\xCD\xAC\xC4\xDA\xC8\xDD!";
  struct Step {
    uint32_t advance;
    const char* text;
    size_t sentAfter;
    std::string last;
  } steps[] = {
      {2999, "hello  all ", 1, repeated},  // blanks placed differently: the same text
      {1, "hello all", 2, "own|boss(10001)|hello all"},  // 3000 ms after the first send
      {0, "   ", 2, "tip|1|\xCC\xE1\xCA\xBE \xB2\xBB\xC4\xDC\xB7\xA2\xCB\xCD\xBF\xD5\xC4\xDA\xC8\xDD!"},  // 不能发送空内容!
      {0, "other", 3, "own|boss(10001)|other"},
  };
  for (const Step& s : steps) {
    g_tick += s.advance;
    // Emptying the input first leaves only this step's text in it.
    Input(dlg)->ResetHtml();
    Send(dlg, s.text);
    EXPECT_EQ(m_community.texts.size(), s.sentAfter) << s.text;
    EXPECT_EQ(LastLine(dlg), s.last) << s.text;
    // A refused text stays in the input.
    bool refused = s.last.rfind("tip|", 0) == 0;
    std::string kept = Input(dlg)->GetContent().empty() ? "" : Input(dlg)->GetContent()[0].text;
    EXPECT_EQ(kept, refused ? s.text : "") << s.text;
  }
  Input(dlg)->ResetHtml();
  // The repeat guard survives the wrap of the tick count.
  g_tick = 0xFFFFFF00u;
  Send(dlg, "wrap");
  g_tick += 0x200;  // 512 ms later, past the wrap
  Send(dlg, "wrap");
  Input(dlg)->ResetHtml();
  EXPECT_EQ(LastLine(dlg), repeated);
  // Only texts that were sent are kept, so the refused second "wrap" is missing.
  EXPECT_EQ(GroupHistory(), (std::vector<std::string>{"hello all", "hello all", "other", "wrap"}));

  // A send the core refuses is neither shown nor kept, and the text stays.
  m_community.result = 0;
  Send(dlg, "lost");
  EXPECT_EQ(LastLine(dlg), "tip|2|\xCC\xE1\xCA\xBE \xB7\xA2\xCB\xCD\xCA\xA7\xB0\xDC");  // 提示 发送失败
  EXPECT_EQ(GroupHistory().size(), 4u);
  testsupport::SaveScreenshot(dlg->GetSafeHwnd(), "group_window_conversation");
}

// A post the protocol core tells did not go: the open group window says why,
// the text is back in the input, and Enter sends it again at once (it went
// nowhere, so the 3 s guard against the same text twice does not hold it).
// A refusal of an earlier text leaves the guard on the last one sent.
TEST_F(GroupWindowTest, APostThatDidNotGoIsToldAndMayGoAgainAtOnce) {
  CIMCommentDlg* dlg = OpenGroup();
  ASSERT_NE(dlg, nullptr);
  Send(dlg, "hello all");
  ASSERT_EQ(m_community.texts.size(), 1u);
  _STRU_SEND_REFUSED refused;
  // The refusal names the group, with byGroup set, and the text that was just sent.
  refused.i64PeerId = kGroup;
  refused.byGroup = 1;
  refused.nReason = _STRU_SEND_REFUSED::REASON_SHARE_FULL;
  refused.strText = "hello all";
  m_pManager->OnSendRefused(&refused);
  EXPECT_EQ(LastLine(dlg), "tip|1|" + chat::NotSentTip(_STRU_SEND_REFUSED::REASON_SHARE_FULL));
  ASSERT_FALSE(Input(dlg)->GetContent().empty());
  EXPECT_EQ(Input(dlg)->GetContent()[0].text, "hello all");
  ::SendMessageA(Input(dlg)->GetEditorWindow(), WM_KEYDOWN, VK_RETURN, 1);
  ASSERT_EQ(m_community.texts.size(), 2u) << LastLine(dlg);
  EXPECT_EQ(m_community.texts[1].text, "hello all");

  Send(dlg, "other");
  ASSERT_EQ(m_community.texts.size(), 3u);
  // This refusal names "hello all" while the last text sent is "other", so the guard stays on
  // "other". The clock has not moved, so "other" is refused.
  m_pManager->OnSendRefused(&refused);  // "hello all" again, older than "other"
  Input(dlg)->ResetHtml();
  Send(dlg, "other");
  EXPECT_EQ(m_community.texts.size(), 3u) << "the same text as the last sent, at once";
}

// Incoming messages by the group's message setting, receive mode and window.
TEST_F(GroupWindowTest, IncomingMessagesAreRoutedBySettingModeAndWindow) {
  // One routing case: the message setting and receive mode to set, whether a window is open first,
  // what OnResvCmmMsg should return, and what follows.
  struct Case {
    const char* name;
    uint8_t setting;
    uint16_t mode;
    bool window;
    bool result;
    int stored;       // messages waiting after two messages
    bool shown;
    std::vector<std::string> calls;  // the window services'
  } cases[] = {
      {"blocked with window", 2, 0, true, true, 0, false, {}},
      {"blocked without window", 2, 1, false, true, 0, false, {}},
      {"window open", 0, 1, true, true, 0, true, {}},
      {"mode 0 opens the window", 0, 0, false, true, 0, true, {}},
      {"mode 1 stores and announces", 0, 1, false, false, 2, false, {}},
      {"mode 2 counts on the item", 0, 2, false, true, 2, false,
       {"SetGroupItemText 20001 " TXT_GROUP "(1)", "SetGroupItemText 20001 " TXT_GROUP "(2)"}},
      {"mode 3 stores silently", 0, 3, false, true, 2, false, {}},
      {"setting 1 without filter flags as setting 0", 1, 1, false, false, 2, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Group()->SetMessageSetting(c.setting);
    Group()->SetRecvMode(c.mode);
    // Reset each case, because stored messages raise the unread count.
    Group()->SetUnreadCount(0);
    if (c.window) {
      ASSERT_NE(OpenGroup(), nullptr);
    }
    m_groupShow.calls.clear();
    for (const char* text : {"one", "two"}) {
      _STRU_CMM_CHAT_CM record;
      Incoming(record, kEcho, text);
      EXPECT_EQ(m_pManager->OnResvCmmMsg(&record), c.result);
    }
    // StoreGroupMessage raises the unread count with each message it keeps, so both equal the
    // stored count.
    EXPECT_EQ(CHistoryMsger::CountCommTempMsg(kOwn, kGroup), c.stored);
    EXPECT_EQ(Group()->GetUnreadCount(), c.stored);
    EXPECT_EQ(m_groupShow.calls, c.calls);
    CIMCommentDlg* open = m_pManager->FindIMCommentDlg(kGroup);
    // A window exists when the case opened one, or when mode 0 opened one itself.
    EXPECT_EQ(open != nullptr, c.window || c.shown);
    if (open) {
      // A window the manager opened is only waited for here.
      if (!c.window) testsupport::PumpUntil([&] { return open->IsWindowVisible() != FALSE; }, 5000);
      const std::vector<std::string> lines = Lines(open);
      // When shown, each message appears exactly once, named by the sender's name and id;
      // otherwise it appears not at all.
      for (const char* line : {"peer|" TXT_ECHO "(10002)|one", "peer|" TXT_ECHO "(10002)|two"})
        EXPECT_EQ(std::count(lines.begin(), lines.end(), line), c.shown ? 1 : 0) << line;
      if (c.shown) {
        EXPECT_EQ(LastLine(open), "peer|" TXT_ECHO "(10002)|two");
      }
      m_pManager->ExitCommentDlg(kGroup);
      testsupport::PumpUntil([&] { return m_pManager->GetCommentDlgCount() == 0; }, 2000);
    }
    // What waited is shown when the window opens; the item text goes back.
    if (c.stored) {
      m_groupShow.calls.clear();
      CIMCommentDlg* later = OpenGroup();
      ASSERT_NE(later, nullptr);
      EXPECT_EQ(LastLine(later), "peer|" TXT_ECHO "(10002)|two");
      EXPECT_EQ(CHistoryMsger::CountCommTempMsg(kOwn, kGroup), 0);
      EXPECT_EQ(m_groupShow.calls, std::vector<std::string>{"SetGroupItemText 20001 " TXT_GROUP});
      EXPECT_EQ(Group()->GetUnreadCount(), 0);
      m_pManager->ExitCommentDlg(kGroup);
      testsupport::PumpUntil([&] { return m_pManager->GetCommentDlgCount() == 0; }, 2000);
    }
    // Cleared between cases, so that one case's kept messages do not reach the next.
    CHistoryMsger::DeleteCommHistoryMsgByCommunityID(kOwn, kGroup);
  }
}

// A message of a group not in the list yet (one the service kept while the
// user was away comes with the login, before the list) waits in the store,
// and shows when the group's window opens.
TEST_F(GroupWindowTest, AMessageOfAGroupNotListedYetWaitsForItsWindow) {
  // An id that is in no list yet.
  const int32_t kLater = 20009;
  _STRU_CMM_CHAT_CM drain;
  while (CHistoryMsger::PopCommTempMsg(kOwn, kLater, &drain)) {
  }
  _STRU_CMM_CHAT_CM record;
  Incoming(record, kEcho, "kept while away");
  record.nCommunityId = kLater;
  // With the group unknown, the message goes to the store and the call reports true, with no
  // window and no data request.
  EXPECT_TRUE(m_pManager->OnResvCmmMsg(&record));
  EXPECT_EQ(CHistoryMsger::CountCommTempMsg(kOwn, kLater), 1);
  EXPECT_EQ(m_pManager->FindIMCommentDlg(kLater), nullptr);

  auto* later = new CCommunity(kLater, TXT_GROUP, 0);
  later->SetClass(11000);
  later->SetOwnerIdText("10001");
  later->AddMember(new CCommunityMemberInfo(kLater, kOwn));
  later->AddMember(new CCommunityMemberInfo(kLater, kEcho));
  m_user.AddCommunity(later);
  // Added now with complete data, the group's window opens with the kept message. The message
  // leaves the store and enters the history.
  CIMCommentDlg* dlg = m_pManager->OnShowCommentDlg(kLater);
  ASSERT_NE(dlg, nullptr);
  EXPECT_TRUE(testsupport::PumpUntil([&] { return dlg->IsWindowVisible() != FALSE; }, 5000));
  EXPECT_EQ(LastLine(dlg), "peer|" TXT_ECHO "(10002)|kept while away");
  EXPECT_EQ(CHistoryMsger::CountCommTempMsg(kOwn, kLater), 0);
  EXPECT_EQ(CHistoryMsger::CountCommHistoryMsg(kOwn, kLater), 1);
  m_pManager->ExitCommentDlg(kLater);
  testsupport::PumpUntil([&] { return m_pManager->GetCommentDlgCount() == 0; }, 2000);
  CHistoryMsger::DeleteCommHistoryMsgByCommunityID(kOwn, kLater);
}

TEST_F(GroupWindowTest, ABlockedMembersMessagesAreNeitherShownNorKept) {
  CIMCommentDlg* dlg = OpenGroup();
  ASSERT_NE(dlg, nullptr);
  CCommentSideDlg& side = dlg->GetSidePanel();
  // Selecting the member, then the block command, marks him blocked and shows a tip naming him.
  side.SelectMember(kEcho);
  side.OnMemberCommand(ID_MEMBER_BLOCK);
  EXPECT_TRUE(side.IsMemberBlocked(kEcho));
  EXPECT_EQ(LastLine(dlg), "tip|1|\xC4\xFA\xC6\xC1\xB1\xCE\xC1\xCB " TXT_ECHO "(10002) \xB5\xC4\xB7\xA2\xD1\xD4");
  _STRU_CMM_CHAT_CM record;
  Incoming(record, kEcho, "hidden");
  // The route still reports true, but the window drops the message before showing or keeping it.
  EXPECT_TRUE(m_pManager->OnResvCmmMsg(&record));
  EXPECT_TRUE(GroupHistory().empty());
  // Listed again (a member refresh), he stays blocked.
  m_pManager->InsertCommentMemberNotify(kGroup, kEcho);
  EXPECT_TRUE(side.IsMemberBlocked(kEcho));
  EXPECT_EQ(dlg->GetSidePanel().GetUserList().GetMemberCount(), 5);

  // The same command again lifts the block, so the next message is both shown and kept.
  side.OnMemberCommand(ID_MEMBER_BLOCK);
  EXPECT_EQ(LastLine(dlg), "tip|1|\xC4\xFA\xBB\xD6\xB8\xB4\xC1\xCB " TXT_ECHO "(10002) \xB5\xC4\xB7\xA2\xD1\xD4");
  _STRU_CMM_CHAT_CM again;
  Incoming(again, kEcho, "seen");
  m_pManager->OnResvCmmMsg(&again);
  EXPECT_EQ(LastLine(dlg), "peer|" TXT_ECHO "(10002)|seen");
  EXPECT_EQ(GroupHistory(), std::vector<std::string>{"seen"});
}

TEST_F(GroupWindowTest, MemberMenusAndTheirCommands) {
  CIMCommentDlg* dlg = OpenGroup();
  ASSERT_NE(dlg, nullptr);
  CCommentSideDlg& side = dlg->GetSidePanel();
  struct Case {
    const char* owner;
    int64_t member;
    // The menu kind MenuFor returns for each owner and member, and whether it reports grayed.
    int menu;  // 0 COMMUNITY, 1 SELF, 2 OTHER
    bool grayed;
  } cases[] = {
      {"10001", kOwn, 1, true},       {"10001", kEcho, 0, true},      {"10001", kStranger, 0, false},
      {"10002", kEcho, 2, true},      {"10002", kStranger, 2, false}, {"10002", 99999, 2, true},
  };
  for (const Case& c : cases) {
    Group()->SetOwnerIdText(c.owner);
    bool grayed = false;
    EXPECT_EQ(side.MenuFor(c.member, grayed), c.menu) << c.owner << " " << c.member;
    EXPECT_EQ(grayed, c.grayed) << c.owner << " " << c.member;
  }
  // Activating a row opens the member's chat, never the user's own.
  side.OnUserItemActivated(kOwn);
  side.OnUserItemActivated(kEcho);
  // An id above 32 bits, 4294967298, shows that each command passes the full 64-bit id.
  const int64_t big = 0x100000002LL;
  side.SelectMember(big);
  for (UINT id : {ID_MEMBER_CHAT, ID_MEMBER_PROFILE, ID_MEMBER_ADD_FRIEND, ID_MEMBER_REMOVE, ID_MEMBER_OWN_CARD})
    ::SendMessageA(side.GetSafeHwnd(), WM_COMMAND, id, 0);
  // The remove command sends a group request with the values 2 and 1; the own-card command names
  // the group.
  EXPECT_EQ(m_groupShow.calls,
            (std::vector<std::string>{"OpenChat 10002", "OpenChat 4294967298", "ShowFriendInfo 4294967298",
                                      "AddAsFriend 4294967298", "SendGroupRequest 20001 2 1", "ShowGroupCard 20001"}));
}

TEST_F(GroupWindowTest, MembersJoiningChangingAndLeaving) {
  CIMCommentDlg* dlg = OpenGroup();
  ASSERT_NE(dlg, nullptr);
  const std::string caption = Caption(dlg);
  // A joining member gets a row; the caption stays.
  auto* newbie = new CFriendUser(10040, "newbie", 3);
  newbie->GetUserPrimaryInfo()->SetStatus(2);
  m_user.AddUser(newbie, new CCommunityMemberInfo(kGroup, 10040), true);
  m_pManager->InsertCommentMemberNotify(kGroup, 10040);
  EXPECT_EQ(dlg->GetSidePanel().GetUserList().GetMemberCount(), 6);
  EXPECT_EQ(Caption(dlg), caption);
  // A presence change refreshes the row and the caption with full counts.
  Friend(kOffline)->SetStatus(2);
  m_pManager->UpdateCommentMemberNotity(kOffline);
  EXPECT_EQ(Caption(dlg), "\xC8\xBA\xB3\xC9\xD4\xB1(6/5)");
  std::vector<std::string> rows = Rows(dlg);
  EXPECT_NE(std::find(rows.begin(), rows.end(), "zhou"), rows.end());
  // A leaving member's row goes; the caption stays.
  Group()->DeleteMemberInfo(kQing);
  m_pManager->DelCommentMemberNotify(kGroup, kQing);
  EXPECT_EQ(dlg->GetSidePanel().GetUserList().GetMemberCount(), 5);
  // Another group's notices leave this window alone.
  m_pManager->DelCommentMemberNotify(kGroup + 1, kEcho);
  EXPECT_EQ(dlg->GetSidePanel().GetUserList().GetMemberCount(), 5);

  // Closing: the manager deletes the window when it reports.
  m_pManager->ExitCommentDlg(kGroup);
  EXPECT_TRUE(testsupport::PumpUntil([&] { return m_pManager->GetCommentDlgCount() == 0; }, 2000));
}

TEST_F(GroupWindowTest, TheHistoryButtonShowsTheGroupsMessagesInTheSidePanel) {
  // 31 kept messages from the user and kEcho in turn, so the history page has enough for two
  // pages.
  for (int i = 0; i < 31; ++i) {
    _STRU_CMM_CHAT_CM record;
    Incoming(record, i % 2 ? kEcho : kOwn, ("stored " + std::to_string(i)).c_str());
    ASSERT_TRUE(CHistoryMsger::WriteCommHistoryMsg(kOwn, &record));
  }
  CIMCommentDlg* dlg = OpenGroup();
  ASSERT_NE(dlg, nullptr);
  CCommentSideDlg& side = dlg->GetSidePanel();
  HWND panel = side.GetSafeHwnd();
  CRect before;
  dlg->GetWindowRect(&before);
  EXPECT_EQ(side.GetPanelWidth(), 168);

  // Pressing the history button widens the panel from 168 to 350. It shows the tabs and the
  // history page, and hides the bulletin and the member list.
  dlg->OnMsgRecordBtnChecked();
  ASSERT_TRUE(testsupport::PumpUntilHandled()) << "the window takes the panel's new width by a posted message";
  EXPECT_TRUE(side.HasMsgRecordPage());
  EXPECT_EQ(side.GetPanelWidth(), 350);
  CMsgRecordDlg& history = side.GetHistoryPage();
  EXPECT_EQ(history.GetLoadedCount(), 31);
  EXPECT_EQ(history.GetPageCount(), 2);
  EXPECT_EQ(history.GetCurrentPage(), 2) << "it opens on the last page";
  EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(panel, IDC_COMMENT_TABS)));
  EXPECT_TRUE(history.IsWindowVisible());
  EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(panel, IDC_COMMENT_BULLETIN)));
  EXPECT_FALSE(side.GetUserList().IsWindowVisible());
  CRect wide;
  dlg->GetWindowRect(&wide);
  // The window grows by 182 px, exactly the panel's growth, so the chat area keeps its width.
  EXPECT_EQ(wide.Width() - before.Width(), 350 - 168) << "the chat area keeps its width";
  testsupport::SaveScreenshot(dlg->GetSafeHwnd(), "group_window_history");

  // Pressed again: the bulletin and members come back.
  dlg->OnMsgRecordBtnChecked();
  ASSERT_TRUE(testsupport::PumpUntilHandled());
  EXPECT_FALSE(side.HasMsgRecordPage());
  EXPECT_EQ(side.GetPanelWidth(), 168);
  EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(panel, IDC_COMMENT_TABS)));
  EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(panel, IDC_COMMENT_BULLETIN)));
  EXPECT_TRUE(side.GetUserList().IsWindowVisible());
  CRect after;
  dlg->GetWindowRect(&after);
  EXPECT_EQ(after.Width(), before.Width());
}

TEST_F(GroupWindowTest, ChangedDataRemarkTheMembersRoles) {
  CIMCommentDlg* dlg = OpenGroup();
  ASSERT_NE(dlg, nullptr);
  // kQing becomes the only manager and kEcho the owner. UpdateCommentInfo must re-mark every row.
  Group()->Managers().assign(1, kQing);
  Group()->SetOwnerIdText("10002");
  m_pManager->UpdateCommentInfo(kGroup);
  std::vector<std::string> rows = Rows(dlg);
  EXPECT_NE(std::find(rows.begin(), rows.end(), "[\xC8\xBA\xD6\xF7]" TXT_ECHO), rows.end());   // [群主]回声
  EXPECT_NE(std::find(rows.begin(), rows.end(), "[\xB9\xDC\xC0\xED\xD4\xB1]qcard(\xC0\xEB\xBF\xAA)"),
            rows.end());  // [管理员]qcard(离开)
  // The user's own row now carries no mark.
  EXPECT_NE(std::find(rows.begin(), rows.end(), "me"), rows.end());
  // Each row is drawn with the member's face beside its text.
  HWND list = dlg->GetSidePanel().GetUserList().GetSafeHwnd();
  // The list is owner-drawn with fixed rows of the list class's row height.
  EXPECT_TRUE(::GetWindowLongA(list, GWL_STYLE) & LBS_OWNERDRAWFIXED);
  EXPECT_EQ(::SendMessageA(list, LB_GETITEMHEIGHT, 0, 0), static_cast<int>(CCommentUserList::kRowHeight));
  testsupport::PumpUntilHandled();
  testsupport::SaveScreenshot(dlg->GetSafeHwnd(), "group_window_members");
}

}  // namespace
}  // namespace chattest
