// The side panel of a real chat window under Xvfb: the friend's profile
// block and appraisal tags from a fixture appraisal file, the appraisal
// dialog, and the history page paging through 200 stored messages with its
// buttons and typed page numbers. Screenshots of both faces.
#include <gtest/gtest.h>

#include <AfxLayoutProbe.h>
#include <AfxTestHooks.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "CChatSideDlg.h"
#include "CFriendWordsDlg.h"
#include "CMsgRecordDlg.h"
#include "ChatTestFixture.h"
#include "TestOutput.h"
#include "WindowDriver.h"

namespace chattest {
namespace {

using hestel::tagHtmlViewItem;

std::vector<tagHtmlViewItem> ItemsOf(CHtmlCtrlWnd* view, tagHtmlViewItem::Kind kind) {
  std::vector<tagHtmlViewItem> items;
  for (const tagHtmlViewItem& item : view->GetHtmlCtrl()->GetContent())
    if (item.kind == kind) items.push_back(item);
  return items;
}

std::string AppraisalFile(int64_t peer) {
  return testsupport::ProgramFolder() + "\\Images\\Advert\\" + std::to_string(peer) + ".XML";
}

// 25 appraisals, the last one written to break out of its tag.
void WriteAppraisals(int64_t peer, long time) {
  std::ofstream out(AppraisalFile(peer), std::ios::binary);
  out << "<FrdAppraise time=\"" << time << "\">\r\n";
  for (int i = 0; i < 24; ++i) out << "<Appraise words=\"w" << i << "\" class=\"\" author=\"a" << i << "\"/>\r\n";
  out << "<Appraise words=\"&lt;b&gt;\xC8\xC8\xD0\xC4\xB3\xA6\xB5\xC4\xC8\xCB\" class=\"x&quot; onclick=&quot;y\" "
         "author=\"\xD0\xA1\xCE\xAC\"/>\r\n";  // <b>热心肠的人, 小维
  out << "</FrdAppraise>\r\n";
}

class SidePanelTest : public ChatWindowTest {
 protected:
  void SetUp() override {
    ChatWindowTest::SetUp();
    AfxTestHooksEnable(true);
    AfxTestHooksReset();
  }
  void TearDown() override {
    ::DeleteFileA(AppraisalFile(kQing).c_str());
    AfxTestHooksReset();
    AfxTestHooksEnable(false);
    ChatWindowTest::TearDown();
  }
};

TEST_F(SidePanelTest, TheProfileAndTheAppraisalTagsOfTheFriend) {
  CFriendUser* qing = m_user.GetUser(kQing)->GetFriendUser();
  tagUserDetails& d = qing->GetDetails();
  d.bySex = 1;
  d.nBirthday = 32874;        // 1990-01-01
  d.nInterests = 0x3;         // 生活休闲, 购物
  d.nOnlineMinutes = 5400;    // 90 hours: level 3
  qing->GetUserPrimaryInfo()->SetAppraiseTime(1700000000);
  WriteAppraisals(kQing, 1700000000);

  CIMChatDlg* dlg = Open(kQing);
  ASSERT_NE(dlg, nullptr);
  CHtmlCtrlWnd* info = dlg->GetSidePanel()->GetInfoView();
  ASSERT_TRUE(testsupport::PumpUntil([&] { return !ItemsOf(info, tagHtmlViewItem::APPRAISAL).empty(); }, 5000));
  std::vector<tagHtmlViewItem> profile = ItemsOf(info, tagHtmlViewItem::PROFILE);
  ASSERT_EQ(1u, profile.size());
  EXPECT_EQ("qing(10003)", profile[0].name);
  const std::string& text = profile[0].text;
  EXPECT_NE(std::string::npos, text.find("等级 3")) << text;
  EXPECT_NE(std::string::npos, text.find("性别 男")) << text;
  EXPECT_NE(std::string::npos, text.find("爱好 生活休闲   购物")) << text;
  EXPECT_EQ(4u, profile[0].pictures.size()) << "three stars and the level picture";

  std::vector<tagHtmlViewItem> tags = ItemsOf(info, tagHtmlViewItem::APPRAISAL);
  ASSERT_EQ(20u, tags.size());
  // The file's last appraisal first, its words cut and escaped, the title whole.
  EXPECT_EQ("小维 这样描述到：<b>热心肠的人", tags[0].name);
  EXPECT_EQ("<b>热...", tags[0].text);
  EXPECT_EQ(std::count(m_show.calls.begin(), m_show.calls.end(), "DownloadAppraisal 10003"), 0)
      << "an appraisal file of the profile's time needs no download";
  testsupport::PumpUntilHandled();
  testsupport::SaveScreenshot(dlg->GetSafeHwnd(), "chat_side_panel_profile");

  // "查看" on the page opens the appraisal dialog once.
  CStringArray look;
  look.Add("查看");
  dlg->GetSidePanel()->JsFuncCall(look);
  CFriendWordsDlg* words = dlg->GetSidePanel()->GetAppraisalDlg();
  ASSERT_NE(nullptr, words);
  EXPECT_TRUE(words->IsWindowVisible());
  std::string address = words->GetAddress();
  EXPECT_EQ(0u, address.find("https://")) << address;
  EXPECT_NE(std::string::npos, address.find("/sel.aspx?g=10003&s=10001&a=")) << address;
  EXPECT_EQ(std::string::npos, address.find("key=")) << address;
  testsupport::SaveScreenshot(words->GetSafeHwnd(), "chat_appraisal_dialog");
  words->SendMessage(WM_COMMAND, IDCANCEL);
  EXPECT_FALSE(words->IsWindowVisible());
  dlg->GetSidePanel()->JsFuncCall(look);
  EXPECT_EQ(words, dlg->GetSidePanel()->GetAppraisalDlg());
  EXPECT_EQ(address, words->GetAddress());
}

// The appraisal tags a view draws, as its page tells the layout check, in
// the page's client coordinates; the page's client width in width.
std::vector<RECT> DrawnTags(CHtmlCtrlWnd* view, int& width) {
  struct tagFound {
    std::vector<tagAfxDrawnPart> parts;
    HWND page = nullptr;
  } found;
  auto ask = [](HWND h, LPARAM p) WINAPI -> BOOL {
    auto* f = reinterpret_cast<tagFound*>(p);
    std::vector<tagAfxDrawnPart> parts;
    if (::SendMessageA(h, AfxLayoutPartsMessage(), reinterpret_cast<WPARAM>(&parts), 0) != 1) return TRUE;
    f->parts = parts;
    f->page = h;
    return FALSE;
  };
  if (ask(view->GetSafeHwnd(), reinterpret_cast<LPARAM>(&found)))
    ::EnumChildWindows(view->GetSafeHwnd(), ask, reinterpret_cast<LPARAM>(&found));
  RECT client = {};
  if (found.page) ::GetClientRect(found.page, &client);
  width = client.right;
  std::vector<RECT> tags;
  for (const tagAfxDrawnPart& p : found.parts) tags.push_back(p.rc);
  return tags;
}

// Twenty tags at the places the panel draws for them: each lies within the
// page, none runs past its right edge, and any two keep a few pixels apart,
// so that each reads as a tag of its own.
TEST_F(SidePanelTest, TheAppraisalTagsLieWithinThePageAndApart) {
  const int kGap = 4;
  CFriendUser* qing = m_user.GetUser(kQing)->GetFriendUser();
  qing->GetUserPrimaryInfo()->SetAppraiseTime(1700000000);
  WriteAppraisals(kQing, 1700000000);
  CIMChatDlg* dlg = Open(kQing);
  ASSERT_NE(dlg, nullptr);
  CHtmlCtrlWnd* info = dlg->GetSidePanel()->GetInfoView();
  int width = 0;
  std::vector<RECT> tags;
  ASSERT_TRUE(testsupport::PumpUntil([&] { return !(tags = DrawnTags(info, width)).empty(); }, 5000));
  testsupport::SaveScreenshot(dlg->GetSafeHwnd(), "chat_side_panel_tags");
  for (size_t i = 0; i < tags.size(); ++i) {
    const RECT& a = tags[i];
    EXPECT_TRUE(a.left >= 0 && a.right <= width) << "tag " << i << " at " << a.left << ".." << a.right
                                                 << " is cut by the page (" << width << " wide)";
    for (size_t k = i + 1; k < tags.size(); ++k) {
      const RECT& b = tags[k];
      const bool apart = a.right + kGap <= b.left || b.right + kGap <= a.left || a.bottom + kGap <= b.top ||
                         b.bottom + kGap <= a.top;
      EXPECT_TRUE(apart) << "tags " << i << " (" << a.left << "," << a.top << "-" << a.right << "," << a.bottom << ") and "
                         << k << " (" << b.left << "," << b.top << "-" << b.right << "," << b.bottom << ") are crowded";
    }
  }
}

// Runs every message already posted (and what they post in turn): the
// panel asks for a download by a posted message, right when it reads.
void RunPosted() {
  testsupport::PumpUntil([] { return true; }, 0);
}

TEST_F(SidePanelTest, AMissingOrStaleFileAsksForOneDownload) {
  CIMChatDlg* dlg = Open(kQing);
  ASSERT_NE(dlg, nullptr);
  auto requests = [&] { return std::count(m_show.calls.begin(), m_show.calls.end(), "DownloadAppraisal 10003"); };
  ASSERT_TRUE(testsupport::PumpUntil([&] { return requests() >= 1; }, 5000)) << "asked once its page loaded";
  RunPosted();
  EXPECT_EQ(1, requests());
  // The download arrived but gave no readable file: no second request.
  dlg->UpdateUserInfo();
  RunPosted();
  EXPECT_EQ(1, requests());
  // It arrived with a file of another time: read and shown, still no request.
  WriteAppraisals(kQing, 5);
  dlg->UpdateUserInfo();
  RunPosted();
  EXPECT_EQ(1, requests());
  EXPECT_EQ(20u, ItemsOf(dlg->GetSidePanel()->GetInfoView(), tagHtmlViewItem::APPRAISAL).size());
}

std::vector<std::string> Shown(CMsgRecordDlg* page) {
  std::vector<std::string> texts;
  for (const tagHtmlViewItem& item : ItemsOf(page->GetView(), tagHtmlViewItem::MESSAGE))
    texts.push_back(std::string(item.own ? "own:" : "peer:") + item.text);
  return texts;
}

TEST_F(SidePanelTest, TheHistoryPagePagesThroughTheStoredConversation) {
  for (int i = 0; i < 200; ++i) {
    _STRU_TEXT_CHAT record;
    record.i64UserId = i % 2 ? kEcho : kOwn;
    record.strNickName = i % 2 ? "echo" : "me";
    record.strText = ("m" + std::to_string(i)).c_str();
    record.nTime = 1700000000 + i;
    ASSERT_TRUE(CHistoryMsger::WriteChatHistoryMsg(kOwn, kEcho, &record));
  }
  CIMChatDlg* dlg = Open(kEcho);
  ASSERT_NE(dlg, nullptr);
  CChatSideDlg* side = dlg->GetSidePanel();
  EXPECT_EQ(int(CChatSideDlg::kWidthWithoutPage), side->GetPanelWidth());
  HWND history = ::GetDlgItem(dlg->GetToolBar().GetSafeHwnd(), IDC_TOOL_HISTORY);
  testsupport::Click(history);
  ASSERT_TRUE(side->HasMsgRecordPage());
  EXPECT_EQ(int(CMsgRecordDlg::kWidth), side->GetPanelWidth());
  CMsgRecordDlg* page = side->GetHistoryPage();
  EXPECT_EQ(7, page->GetPageCount());
  EXPECT_EQ(7, page->GetCurrentPage());
  HWND box = ::GetDlgItem(page->GetSafeHwnd(), IDC_HISTORY_PAGE_BOX);
  EXPECT_EQ("7", testsupport::GetText(box));
  EXPECT_EQ("页/共7页", testsupport::GetText(::GetDlgItem(page->GetSafeHwnd(), IDC_HISTORY_PAGE_LABEL)));
  std::vector<std::string> shown = Shown(page);
  ASSERT_EQ(20u, shown.size());
  EXPECT_EQ("own:m180", shown.front());
  EXPECT_EQ("peer:m199", shown.back());
  testsupport::PumpUntilHandled();
  testsupport::SaveScreenshot(dlg->GetSafeHwnd(), "chat_history_page");

  struct {
    int button, page;
    const char* first;
  } steps[] = {{IDC_HISTORY_FIRST, 1, "own:m0"},       {IDC_HISTORY_PREVIOUS, 1, "own:m0"},
               {IDC_HISTORY_NEXT, 2, "own:m30"},       {IDC_HISTORY_LAST, 7, "own:m180"},
               {IDC_HISTORY_NEXT, 7, "own:m180"},      {IDC_HISTORY_PREVIOUS, 6, "own:m150"}};
  for (const auto& s : steps) {
    testsupport::Click(::GetDlgItem(page->GetSafeHwnd(), s.button));
    EXPECT_EQ(s.page, page->GetCurrentPage()) << s.button;
    EXPECT_EQ(std::to_string(s.page), testsupport::GetText(box));
    ASSERT_FALSE(Shown(page).empty());
    EXPECT_EQ(s.first, Shown(page).front()) << s.button;
  }

  // Typed pages: Enter in the box; a wrong one is told and selected.
  struct {
    const char* typed;
    int page;
    bool refused;
  } typed[] = {{"02", 2, false}, {"0", 2, true}, {"ab", 2, true}, {"", 2, true}, {"8", 2, true}, {"3", 3, false}};
  for (const auto& t : typed) {
    AfxTestHooksReset();
    testsupport::SetText(box, t.typed);
    page->GoToPage();
    EXPECT_EQ(t.page, page->GetCurrentPage()) << t.typed;
    EXPECT_EQ(t.typed, testsupport::GetText(box)) << "the box keeps what was typed";
    std::vector<tagAfxBoxRecord> boxes = AfxTestGetBoxes();
    EXPECT_EQ(t.refused ? 1u : 0u, boxes.size()) << t.typed;
    if (t.refused && !boxes.empty()) {
      EXPECT_EQ(CString("请输入正确的页码!"), boxes[0].text);
      EXPECT_EQ(UINT(MB_ICONHAND), boxes[0].type & MB_ICONMASK);
    }
  }
  testsupport::SetText(box, "");
  for (char c : std::string("123456")) ::SendMessageA(box, WM_CHAR, c, 1);
  EXPECT_EQ("12345", testsupport::GetText(box)) << "five characters at most";

  // A message sent or received while the page is open reaches it, on its
  // last page, without the window being moved.
  TypeAndEnter(dlg, "newest");
  EXPECT_TRUE(testsupport::PumpUntil([&] { return page->GetLoadedCount() == 201; }, 5000)) << page->GetLoadedCount();
  EXPECT_EQ(7, page->GetCurrentPage());
  EXPECT_EQ(201, page->GetLoadedCount());
  EXPECT_EQ("own:newest", Shown(page).back());
  _STRU_TEXT_CHAT answer;
  Incoming(answer, kEcho, "answer");
  EXPECT_TRUE(m_pManager->OnResvChatMsg(&answer));
  EXPECT_TRUE(testsupport::PumpUntil([&] { return page->GetLoadedCount() == 202; }, 5000)) << page->GetLoadedCount();
  ASSERT_FALSE(Shown(page).empty());
  EXPECT_EQ("peer:answer", Shown(page).back());
  // And one stored while the page was away reaches it on the next move.
  _STRU_TEXT_CHAT stored;
  stored.i64UserId = kEcho;
  stored.strNickName = "echo";
  stored.strText = "stored";
  stored.nTime = 1700001000;
  ASSERT_TRUE(CHistoryMsger::WriteChatHistoryMsg(kOwn, kEcho, &stored));
  CRect rc;
  dlg->GetWindowRect(&rc);
  dlg->SetWindowPos(nullptr, rc.left + 5, rc.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  EXPECT_TRUE(testsupport::PumpUntil([&] { return page->GetLoadedCount() == 203; }, 5000)) << page->GetLoadedCount();

  testsupport::Click(history);
  EXPECT_FALSE(side->HasMsgRecordPage());
  ASSERT_TRUE(testsupport::PumpUntilHandled()) << "the page closes by a posted message";
  EXPECT_EQ(int(CChatSideDlg::kWidthWithoutPage), side->GetPanelWidth());
}

TEST_F(SidePanelTest, AnEmptyHistoryDisablesPaging) {
  CIMChatDlg* dlg = Open(kEcho);
  ASSERT_NE(dlg, nullptr);
  testsupport::Click(::GetDlgItem(dlg->GetToolBar().GetSafeHwnd(), IDC_TOOL_HISTORY));
  CMsgRecordDlg* page = dlg->GetSidePanel()->GetHistoryPage();
  EXPECT_EQ(0, page->GetPageCount());
  EXPECT_EQ("0", testsupport::GetText(::GetDlgItem(page->GetSafeHwnd(), IDC_HISTORY_PAGE_BOX)));
  EXPECT_EQ("页/共0页", testsupport::GetText(::GetDlgItem(page->GetSafeHwnd(), IDC_HISTORY_PAGE_LABEL)));
  for (int id : {IDC_HISTORY_FIRST, IDC_HISTORY_PREVIOUS, IDC_HISTORY_NEXT, IDC_HISTORY_LAST, IDC_HISTORY_PAGE_BOX})
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page->GetSafeHwnd(), id))) << id;
}

}  // namespace
}  // namespace chattest
