// The file page of a real chat window under Xvfb, with transfer objects of
// the test's own: adding rows and their refusals, the status table driving
// rows to their end and the chat window's notices (the received-file block
// included), accept and refuse of an offer, the ten-row limit, the resume
// prompt's time-out, the prompt when its row goes (cancelled, its window
// closed, the program quitting) while the core's thread waits for the
// answer, the question on closing the window with files on the page (none
// from the call buttons), and the receive-folder dialog.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "AfxTestHooks.h"
#include "CHtmlCtrl.h"
#include "CChatSideDlg.h"
#include "CFileTipDlg.h"
#include "CFileTransItemDlg.h"
#include "CFileTransListDlg.h"
#include "CFileTransSetDlg.h"
#include "ChatTestFixture.h"
#include "FileMessages.h"
#include "IFileTransfer.h"
#include "TestOutput.h"
#include "WindowDriver.h"

namespace {

using namespace chattest;

// Records what a row asks of its transfer object.
class CFakeTransfer : public IFileTransfer {
 public:
  explicit CFakeTransfer(int64_t id) : m_i64Id(id) {}
  int64_t Open(int64_t peer, bool send) override {
    calls.push_back("Open " + std::to_string(peer) + (send ? " send" : " receive"));
    return m_i64Id;
  }
  void SetFile(const char* p, int size) override { calls.push_back(std::string("SetFile ") + p + " " + std::to_string(size)); }
  void Start() override { calls.push_back("Start"); }
  void Cancel(int nothingYet) override { calls.push_back("Cancel " + std::to_string(nothingYet)); }
  void SetStatusCallback(TransferStatusCallback cb, void* user) override {
    callback = cb;
    this->user = user;
  }
  void SetSecondCallback(TransferSecondCallback, void*) override {}
  int GetLastError() override { return lastError; }
  void AnswerOffer(uint8_t a, int64_t id, uint16_t tag) override {
    calls.push_back("Answer " + std::to_string(a) + " " + std::to_string(id) + " " + std::to_string(tag));
  }
  void SetFolder(const char* f) override { calls.push_back(std::string("SetFolder ") + f); }
  bool GetProgress(float* speed, float* fraction, int*) override {
    *speed = 1536;
    *fraction = 0.42f;
    return true;
  }
  void Close() override { calls.push_back("Close"); }
  // As the core reports a status (from any thread).
  int Report(int code, const char* text = "") { return callback ? callback(user, int(m_i64Id), code, text) : -1; }
  bool Called(const std::string& what) const {
    for (const auto& c : calls)
      if (c == what) return true;
    return false;
  }

  std::vector<std::string> calls;
  TransferStatusCallback callback = nullptr;
  void* user = nullptr;
  int lastError = 0;

 private:
  int64_t m_i64Id;
};

// 回声's offer of a file.
_STRU_FILE_FT_RQ* Offer(const char* name, uint32_t size, int64_t transferId) {
  auto* offer = new _STRU_FILE_FT_RQ;
  offer->i64SenderId = kEcho;
  offer->strFileName = name;
  offer->dwFileSize = size;
  offer->i64TransferId = transferId;
  return offer;
}

std::string MakeFile(const std::string& name, size_t size) {
  std::string path = testoutput::Path(name);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << std::string(size, 'x');
  return path;
}

class FilePage : public ChatWindowTest {
 protected:
  void SetUp() override {
    AfxTestHooksEnable(true);
    AfxTestHooksReset();
    ChatWindowTest::SetUp();
    for (int i = 0; i < 16; ++i) fakes.emplace_back(new CFakeTransfer(100 + i));
    for (auto& f : fakes) m_core.transfers.push_back(f.get());
    dlg = Open(kEcho);
    ASSERT_NE(dlg, nullptr);
    side = dlg->GetSidePanel();
    ASSERT_NE(side, nullptr);
  }
  void TearDown() override {
    ChatWindowTest::TearDown();
    AfxTestHooksReset();
    AfxTestHooksEnable(false);
  }
  // The texts of the boxes shown so far.
  static std::vector<std::string> Boxes() {
    std::vector<std::string> texts;
    for (const tagAfxBoxRecord& b : AfxTestGetBoxes()) texts.push_back(std::string(b.text));
    return texts;
  }
  // Until every message posted or sent to this thread so far was handled
  // (what the rows post on in turn included).
  static void Pump() { testsupport::PumpUntilHandled(); }
  std::vector<std::string> Tips() {
    std::vector<std::string> tips;
    for (const std::string& l : Lines(dlg))
      if (l.rfind("tip|", 0) == 0) tips.push_back(l);
    return tips;
  }
  bool HasTip(const std::string& text) {
    for (const std::string& t : Tips())
      if (t.find(text) != std::string::npos) return true;
    return false;
  }

  std::vector<std::unique_ptr<CFakeTransfer>> fakes;
  CIMChatDlg* dlg = nullptr;
  CChatSideDlg* side = nullptr;
};

TEST_F(FilePage, AddingRowsAndWhatIsRefused) {
  std::string a = MakeFile("page_a.txt", 1536), empty = MakeFile("page_empty.txt", 0);
  std::string otherFolderA = testoutput::Path("page_sub");
  ::CreateDirectoryA(otherFolderA.c_str(), nullptr);
  std::string otherFolderB = testoutput::Path("page_sub2");
  ::CreateDirectoryA(otherFolderB.c_str(), nullptr);
  // Names differing in case only are one file on Windows: another folder.
  std::string sameName = otherFolderA + "\\page_a.txt", upper = otherFolderB + "\\PAGE_A.txt";
  { std::ofstream(sameName) << "y"; }
  { std::ofstream(upper) << "0123456789"; }
  struct Case {
    const char* what;
    std::string path;
    int result;
  } cases[] = {
      {"a file", a, 0},
      {"the same name from another folder", sameName, 5},
      {"a name differing in case", upper, 0},
      {"an empty file", empty, 3},
      {"a missing file", testoutput::Path("page_missing.txt"), 4},
      {"a folder", otherFolderA, 4},
  };
  for (const Case& c : cases)
    EXPECT_EQ(side->AddFileTrans(&m_core, dlg, kEcho, c.path.c_str(), true, 0, 0, 0), c.result) << c.what;
  EXPECT_EQ(side->GetFileCount(), 2);
  EXPECT_TRUE(side->HasFilePage());
  // A send row to an on-line peer starts at once, with the file's size.
  EXPECT_TRUE(fakes[0]->Called("Open " + std::to_string(kEcho) + " send"));
  EXPECT_TRUE(fakes[0]->Called("SetFile " + a + " 1536"));
  EXPECT_TRUE(fakes[0]->Called("Start"));
  CFileTransItemDlg* row = side->GetFilePage()->Rows().front();
  EXPECT_EQ(testsupport::GetText(::GetDlgItem(row->GetSafeHwnd(), IDC_FILE_SIZE)), "大小 1.50KB");
  EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(row->GetSafeHwnd(), IDC_FILE_ACCEPT)));
  // The progress thread shows what the transfer says.
  EXPECT_TRUE(testsupport::PumpUntil([&] {
    return testsupport::GetText(::GetDlgItem(row->GetSafeHwnd(), IDC_FILE_SPEED)) == "速度 1.5MB/s";
  }, 5000));
  EXPECT_EQ(::SendDlgItemMessageA(row->GetSafeHwnd(), IDC_FILE_PROGRESS, PBM_GETPOS, 0, 0), 42);
  // The refusals were told: the duplicate, the empty file, the missing file, the folder.
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"不能重复传输相同的文件", "不能传输空文件", "文件不存在", "不能传输文件夹"}));
}

TEST_F(FilePage, StatusCodesEndRowsWithTheirNotices) {
  std::string sent = MakeFile("page_sent.txt", 100), failed = MakeFile("page_failed.txt", 100),
              refused = MakeFile("page_refused.txt", 100), stopped = MakeFile("page_stopped.txt", 100);
  for (const std::string& p : {sent, failed, refused, stopped})
    ASSERT_EQ(side->AddFileTrans(&m_core, dlg, kEcho, p.c_str(), true, 0, 0, 0), 0);
  fakes[1]->lastError = 3110;
  fakes[0]->Report(4110, "page_sent.txt");  // under way: nothing ends
  Pump();
  EXPECT_EQ(side->GetFileCount(), 4);
  fakes[0]->Report(1110, "page_sent.txt");
  fakes[1]->Report(1120, "page_failed.txt");
  fakes[2]->Report(4120, "page_refused.txt");
  fakes[3]->Report(1300, "page_stopped.txt");
  ASSERT_TRUE(testsupport::PumpUntil([&] { return side->GetFileCount() == 0; }, 5000));
  Pump();
  EXPECT_EQ(Boxes(), std::vector<std::string>{"page_failed.txt文件正在使用, 不能传输进行! "});
  EXPECT_TRUE(HasTip("tip|0|提示 page_sent.txt文件发送成功"));
  EXPECT_TRUE(HasTip("tip|0|提示 page_failed.txt文件传输错误"));
  EXPECT_TRUE(HasTip("tip|0|提示 对方拒绝page_refused.txt文件接受"));
  EXPECT_TRUE(HasTip("tip|0|提示 对方中断page_stopped.txt文件接受"));
  EXPECT_TRUE(fakes[1]->Called("Cancel 0"));
  EXPECT_FALSE(fakes[0]->Called("Cancel 0"));
  // Every object was closed and released; the page went away with its last row.
  EXPECT_EQ(m_core.released.size(), 4u);
  EXPECT_FALSE(side->HasFilePage());
}

// The last row's end asks for the page to go by a posted message; a file
// added before that message is handled keeps the page (it once hid the page
// with the new row on it).
TEST_F(FilePage, AFileAddedAsTheLastRowEndsKeepsThePage) {
  std::string first = MakeFile("page_first.txt", 100), next = MakeFile("page_next.txt", 100);
  ASSERT_EQ(side->AddFileTrans(&m_core, dlg, kEcho, first.c_str(), true, 0, 0, 0), 0);
  fakes[0]->Report(1110, "page_first.txt");
  // One message at a time, until the row is gone: the page's close request
  // is then still waiting.
  const DWORD start = ::GetTickCount();
  while (side->GetFileCount() != 0 && ::GetTickCount() - start < 5000) {
    MSG msg;
    if (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    } else {
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
  }
  ASSERT_EQ(side->GetFileCount(), 0);
  ASSERT_EQ(side->AddFileTrans(&m_core, dlg, kEcho, next.c_str(), true, 0, 0, 0), 0);
  Pump();
  EXPECT_EQ(side->GetFileCount(), 1);
  EXPECT_TRUE(side->HasFilePage()) << "the page went with a row on it";
  // Once that row ends too, the page goes.
  fakes[1]->Report(1110, "page_next.txt");
  EXPECT_TRUE(testsupport::PumpUntil([&] { return side->GetFileCount() == 0; }, 5000));
  Pump();
  EXPECT_FALSE(side->HasFilePage());
}

TEST_F(FilePage, AnAcceptedOfferArrivesAndShowsItsBlock) {
  _STRU_FILE_FT_RQ offer;
  offer.i64SenderId = kEcho;
  offer.strFileName = "page_offer&b.txt";
  offer.dwFileSize = 1536;
  offer.i64TransferId = 777;
  offer.wExtra = 42;
  ASSERT_TRUE(dlg->OnResvFileMsg(&offer));
  CFileTransItemDlg* row = side->GetFilePage()->Rows().front();
  HWND accept = ::GetDlgItem(row->GetSafeHwnd(), IDC_FILE_ACCEPT);
  EXPECT_TRUE(::IsWindowVisible(accept));
  EXPECT_EQ(testsupport::GetText(::GetDlgItem(row->GetSafeHwnd(), IDC_FILE_LABEL)), "接受文件请求：");
  testsupport::Click(accept);
  Pump();
  EXPECT_TRUE(fakes[0]->Called("Answer 1 777 42"));
  EXPECT_TRUE(fakes[0]->Called("Start"));
  EXPECT_FALSE(::IsWindowVisible(accept));
  // The file "arrives" where the row said it would.
  std::string path = row->GetPath();
  ASSERT_FALSE(path.empty());
  { std::ofstream(path, std::ios::binary) << std::string(1536, 'z'); }
  fakes[0]->Report(1210, "page_offer&b.txt");
  ASSERT_TRUE(testsupport::PumpUntil([&] { return side->GetFileCount() == 0; }, 5000));
  EXPECT_TRUE(HasTip("tip|0|文件接受成功"));
  // The block names the file escaped, with its size and both links.
  std::vector<hestel::tagHtmlViewItem> content = Messages(dlg)->GetContent();
  bool block = false, links = false;
  for (const auto& item : content) {
    if (item.kind != hestel::tagHtmlViewItem::PIECE) continue;
    if (item.text.find("page_offer&b.txt") != std::string::npos && item.text.find("1.50 KB") != std::string::npos)
      block = true;
    if (item.links.size() == 2) links = true;
  }
  EXPECT_TRUE(block);
  EXPECT_TRUE(links);
  testsupport::SaveScreenshot(dlg->GetSafeHwnd(), "file_page_received_block");
}

// Each row shows a sample of its transfer as soon as it takes it, not a
// period later (a receiver's row once showed 0.0 KB/s a second into a fast
// transfer): with a period far longer than the test, the sample taken when
// the row starts shows at once, on a receiving row as on a sending one.
TEST_F(FilePage, ARowShowsEachSampleAsSoonAsItIsTaken) {
  struct PeriodGuard {
    DWORD was = CFileTransItemDlg::GetProgressPeriod();
    ~PeriodGuard() { CFileTransItemDlg::SetProgressPeriod(was); }
  } guard;
  CFileTransItemDlg::SetProgressPeriod(10 * 60 * 1000);
  _STRU_FILE_FT_RQ offer;
  offer.i64SenderId = kEcho;
  offer.strFileName = "page_speed.txt";
  offer.dwFileSize = 40 << 20;
  offer.i64TransferId = 778;
  offer.wExtra = 43;
  ASSERT_TRUE(dlg->OnResvFileMsg(&offer));
  std::string sent = MakeFile("page_speed_sent.txt", 100);
  ASSERT_EQ(side->AddFileTrans(&m_core, dlg, kEcho, sent.c_str(), true, 0, 0, 0), 0);
  ASSERT_EQ(side->GetFilePage()->Rows().size(), 2u);
  for (CFileTransItemDlg* row : side->GetFilePage()->Rows()) {
    EXPECT_TRUE(testsupport::PumpUntil([&] {
      return testsupport::GetText(::GetDlgItem(row->GetSafeHwnd(), IDC_FILE_SPEED)) == "速度 1.5MB/s";
    }, 10000)) << (row->IsSendRow() ? "sending" : "receiving") << " row: "
               << testsupport::GetText(::GetDlgItem(row->GetSafeHwnd(), IDC_FILE_SPEED));
  }
}

TEST_F(FilePage, RefusingAndWithdrawnOffers) {
  _STRU_FILE_FT_RQ offer;
  offer.i64SenderId = kEcho;
  offer.strFileName = "page_refuse.txt";
  offer.dwFileSize = 10;
  offer.i64TransferId = 5;
  offer.wExtra = 6;
  ASSERT_TRUE(dlg->OnResvFileMsg(&offer));
  CFileTransItemDlg* row = side->GetFilePage()->Rows().front();
  testsupport::Click(::GetDlgItem(row->GetSafeHwnd(), IDC_FILE_CANCEL));
  ASSERT_TRUE(testsupport::PumpUntil([&] { return side->GetFileCount() == 0; }, 5000));
  EXPECT_TRUE(fakes[0]->Called("Answer 2 5 6"));
  // The notice names the offered file although no path was ever set.
  EXPECT_TRUE(HasTip("tip|0|提示 你拒绝page_refuse.txt文件接受"));

  offer.strFileName = "page_withdrawn.txt";
  offer.i64TransferId = 9;
  ASSERT_TRUE(dlg->OnResvFileMsg(&offer));
  offer.dwFileSize = 0;  // the sender withdrew it
  dlg->OnResvFileMsg(&offer);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return side->GetFileCount() == 0; }, 5000));
  EXPECT_TRUE(HasTip("tip|0|提示 对方中断page_withdrawn.txt文件发送"));
}

// A file sent to a peer who never takes it waits a bounded time: its row
// ends with the transfer-error notice once the answer limit has passed
// without the data starting (its offer withdrawn, its object released), and
// the same file can be sent again; a row whose data started keeps going. A
// row that waits for an off-line peer starts once he comes on line, and
// also ends at the limit when he never answers.
TEST_F(FilePage, AFileNobodyTakesEndsAfterTheAnswerLimit) {
  struct LimitGuard {
    ~LimitGuard() { CFileTransItemDlg::SetAnswerLimit(60000); }
  } guard;
  const DWORD limit = 1500;
  CFileTransItemDlg::SetAnswerLimit(limit);
  const std::string path = MakeFile("page_unanswered.txt", 100);
  auto rowsGone = [&](CChatSideDlg* s) {
    return testsupport::PumpUntil([&] { return s->GetFileCount() == 0; }, 10 * limit);
  };

  // To an on-line peer: started at once, under way, never answered.
  ASSERT_EQ(side->AddFileTrans(&m_core, dlg, kEcho, path.c_str(), true, 0, 0, 0), 0);
  EXPECT_TRUE(fakes[0]->Called("Start"));
  fakes[0]->Report(4110, "page_unanswered.txt");
  const DWORD added = ::GetTickCount();
  ASSERT_TRUE(rowsGone(side)) << "the row waits for good";
  EXPECT_GE(::GetTickCount() - added, limit - 100);
  Pump();
  EXPECT_TRUE(fakes[0]->Called("Cancel 0")) << "the offer was not withdrawn";
  EXPECT_TRUE(fakes[0]->Called("Close"));
  EXPECT_EQ(m_core.released.size(), 1u);
  EXPECT_TRUE(HasTip("tip|0|提示 page_unanswered.txt文件传输错误"));
  EXPECT_TRUE(Boxes().empty());

  // Sent again: a new row; the peer answers in time and it goes on past the
  // limit. A file sent after it that nobody takes shows when the limit has
  // passed for both: its row ends while the answered one stays.
  ASSERT_EQ(side->AddFileTrans(&m_core, dlg, kEcho, path.c_str(), true, 0, 0, 0), 0);
  fakes[1]->Report(4110, "page_unanswered.txt");
  fakes[1]->Report(1100, "page_unanswered.txt");
  Pump();
  const std::string later = MakeFile("page_unanswered_later.txt", 100);
  ASSERT_EQ(side->AddFileTrans(&m_core, dlg, kEcho, later.c_str(), true, 0, 0, 0), 0);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return fakes[2]->Called("Close"); }, 10 * limit))
      << "the later row waits for good";
  Pump();
  EXPECT_EQ(side->GetFileCount(), 1) << "a row whose data flows ended at the limit";
  fakes[1]->Report(1110, "page_unanswered.txt");
  ASSERT_TRUE(rowsGone(side));
  EXPECT_FALSE(fakes[1]->Called("Cancel 0"));

  // To an off-line peer: the row waits without starting, starts once he is
  // on line, and ends when he never answers.
  CIMChatDlg* offline = Open(kOffline);
  ASSERT_NE(offline, nullptr);
  CChatSideDlg* offlineSide = offline->GetSidePanel();
  ASSERT_EQ(offlineSide->AddFileTrans(&m_core, offline, kOffline, path.c_str(), true, 0, 0, 0), 0);
  Pump();
  EXPECT_FALSE(fakes[3]->Called("Start"));
  Friend(kOffline)->SetStatus(2);
  EXPECT_TRUE(testsupport::PumpUntil([&] { return fakes[3]->Called("Start"); }, 5000))
      << "the row did not start when the peer came on line";
  ASSERT_TRUE(rowsGone(offlineSide));
  EXPECT_TRUE(fakes[3]->Called("Cancel 1"));

  // ...and one whose peer stays off line ends too.
  Friend(kOffline)->SetStatus(0);
  ASSERT_EQ(offlineSide->AddFileTrans(&m_core, offline, kOffline, path.c_str(), true, 0, 0, 0), 0);
  ASSERT_TRUE(rowsGone(offlineSide));
  EXPECT_FALSE(fakes[4]->Called("Start"));
  Pump();
  EXPECT_EQ(m_core.released.size(), 5u);
}

// Closing the window asks whether a file may be lost ("文件未接受完…")
// whenever its file page is up: for the user's own file waiting for an
// off-line peer or going out as for the peer's offer. No keeps the window
// and every transfer; Yes ends them all with the window.
TEST_F(FilePage, ClosingAsksAboutEveryFileOnThePage) {
  const std::string own = MakeFile("page_close_own.txt", 100);
  CIMChatDlg* offline = Open(kOffline);
  ASSERT_NE(offline, nullptr);
  const struct {
    const char* what;
    CIMChatDlg* window;
    std::function<void()> add;
  } cases[] = {
      {"the user's own file waiting for an off-line peer", offline,
       [&] { ASSERT_EQ(offline->GetSidePanel()->AddFileTrans(&m_core, offline, kOffline, own.c_str(), true, 0, 0, 0), 0); }},
      {"the user's own file going out", dlg,
       [&] {
         ASSERT_EQ(side->AddFileTrans(&m_core, dlg, kEcho, own.c_str(), true, 0, 0, 0), 0);
         fakes[1]->Report(4110, "page_close_own.txt");
       }},
      {"the peer's offer", dlg,
       [&] { ASSERT_TRUE(dlg->OnResvFileMsg(std::unique_ptr<_STRU_FILE_FT_RQ>(Offer("page_close_offer.txt", 10, 61)).get())); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AfxTestHooksReset();
    c.add();
    CChatSideDlg* panel = c.window->GetSidePanel();
    ASSERT_TRUE(panel->HasFilePage());
    AfxTestPushBoxAnswer(IDNO);
    c.window->OnCancel();
    Pump();
    ASSERT_EQ(Boxes().size(), 1u) << "closed without a word";
    EXPECT_EQ(Boxes()[0].rfind("文件未接受完", 0), 0u) << Boxes()[0];
    EXPECT_EQ(panel->GetFileCount(), 1) << "No ended the transfer";
    EXPECT_TRUE(::IsWindowVisible(c.window->GetSafeHwnd()));
    panel->CancelAllFiles();
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !panel->HasFilePage(); }, 5000));
  }

  // Yes ends what the page holds and closes the window.
  ASSERT_EQ(side->AddFileTrans(&m_core, dlg, kEcho, own.c_str(), true, 0, 0, 0), 0);
  AfxTestHooksReset();
  AfxTestPushBoxAnswer(IDYES);
  dlg->OnCancel();
  EXPECT_EQ(Boxes().size(), 1u);
  EXPECT_TRUE(fakes[3]->Called("Cancel 1")) << "the file was not ended";
  EXPECT_FALSE(::IsWindowVisible(dlg->GetSafeHwnd()));
  dlg = nullptr;
  side = nullptr;
}

// The call buttons start their call beside the files on the page without a
// question about them; the files go on.
TEST_F(FilePage, TheCallButtonsAskNothingAboutFiles) {
  const std::string own = MakeFile("page_call_own.txt", 100);
  ASSERT_EQ(side->AddFileTrans(&m_core, dlg, kEcho, own.c_str(), true, 0, 0, 0), 0);
  ASSERT_TRUE(dlg->OnResvFileMsg(std::unique_ptr<_STRU_FILE_FT_RQ>(Offer("page_call_offer.txt", 10, 62)).get()));
  const struct {
    const char* what;
    int button;
    bool (CChatSideDlg::*shown)() const;
  } buttons[] = {{"voice", IDC_CHAT_AUDIO, &CChatSideDlg::HasAudioPage},
                 {"video", IDC_CHAT_VIDEO, &CChatSideDlg::HasVideoPage}};
  for (const auto& b : buttons) {
    SCOPED_TRACE(b.what);
    ::SendMessageA(dlg->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(b.button, BN_CLICKED),
                   LPARAM(::GetDlgItem(dlg->GetSafeHwnd(), b.button)));
    Pump();
    EXPECT_TRUE((side->*b.shown)()) << "the call did not start";
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
    EXPECT_EQ(side->GetFileCount(), 2);
    EXPECT_TRUE(side->HasFilePage());
    side->EndCalls();
    Pump();
  }
  // Neither the own file nor the offer was ended or answered.
  for (const auto& fake : {fakes[0].get(), fakes[1].get()})
    for (const std::string& call : fake->calls)
      EXPECT_TRUE(call.rfind("Cancel", 0) != 0 && call.rfind("Answer", 0) != 0 && call != "Close") << call;
}

TEST_F(FilePage, TenRowsScrollAndAnEleventhSendIsRefused) {
  for (int i = 0; i < 10; ++i) {
    std::string p = MakeFile("page_ten_" + std::to_string(i) + ".bin", 1000 + i);
    ASSERT_EQ(side->AddFileTrans(&m_core, dlg, kEcho, p.c_str(), true, 0, 0, 0), 0);
  }
  EXPECT_EQ(side->GetFileCount(), 10);
  EXPECT_TRUE(side->GetFilePage()->IsScrollShown());
  EXPECT_EQ(side->GetPanelWidth(), CFileTransListDlg::kWidth);
  testsupport::WaitUntilPictureSettles(dlg->GetSafeHwnd(), 300, 3000);
  testsupport::SaveScreenshot(dlg->GetSafeHwnd(), "file_page_ten_rows");
  EXPECT_FALSE(dlg->OnAcceptDropFile(0, MakeFile("page_eleventh.bin", 5).c_str()));
  EXPECT_EQ(Boxes(), std::vector<std::string>{"每次最多同时传输10个文件"});
  // The file button's way: the chosen file is refused the same way.
  AfxTestPushFileResult(true, MakeFile("page_twelfth.bin", 5).c_str());
  dlg->OnSendFileMsg();
  EXPECT_EQ(Boxes().size(), 2u);
  EXPECT_EQ(side->GetFileCount(), 10);
}

TEST_F(FilePage, TheResumePromptLeftAloneResumes) {
  _STRU_FILE_FT_RQ offer;
  offer.i64SenderId = kEcho;
  offer.strFileName = "page_resume.txt";
  offer.dwFileSize = 10;
  offer.i64TransferId = 1;
  ASSERT_TRUE(dlg->OnResvFileMsg(&offer));
  CFileTransItemDlg* row = side->GetFilePage()->Rows().front();
  DWORD start = ::GetTickCount();
  LRESULT answer = ::SendMessageA(row->GetSafeHwnd(), WM_FILE_ASK_RESUME, 0, 0);
  EXPECT_EQ(answer, 2120);
  EXPECT_GE(::GetTickCount() - start, 4500u);
  EXPECT_FALSE(CFileTipDlg::Instance().IsOpen());
}

// What runs inside the resume prompt's own message loop once it is up: a
// thread timer started by the modal responder runs it there.
std::function<void()> g_whileAsked;
void CALLBACK RunWhileAsked(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  if (g_whileAsked) g_whileAsked();
}
void WhileAsked(std::function<void()> action) {
  g_whileAsked = std::move(action);
  AfxTestSetModalResponder([](CDialog* dialog) {
    if (dynamic_cast<CFileTipDlg*>(dialog)) ::SetTimer(nullptr, 0, 10, &RunWhileAsked);
  });
}

// The core asks a row whether to resume (1220) from its thread and waits for
// the answer while the prompt is up. When the row goes meanwhile, the
// prompt goes with it and the core's thread is answered at once: resume
// for a row the user cancelled (its file is ended anyway), nothing (the
// file stays as it is) when its window closed or the program quits.
TEST_F(FilePage, TheResumeQuestionEndsWhenItsRowGoes) {
  const struct {
    const char* what;
    int answer;
  } cases[] = {{"every row cancelled", 2120}, {"the peer cancelled", 2120}, {"the program quits", 0},
               {"the chat window closed", 0}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    _STRU_FILE_FT_RQ offer;
    offer.i64SenderId = kEcho;
    offer.strFileName = "page_question_" + std::to_string(n) + ".txt";
    offer.dwFileSize = 10;
    offer.i64TransferId = 50 + n;
    ASSERT_TRUE(dlg->OnResvFileMsg(&offer));
    CFakeTransfer* fake = fakes[size_t(n++)].get();
    testsupport::Click(::GetDlgItem(side->GetFilePage()->Rows().back()->GetSafeHwnd(), IDC_FILE_ACCEPT));
    std::atomic<bool> asked{false};
    DWORD start = 0;
    WhileAsked([&] {
      asked = CFileTipDlg::Instance().IsOpen();
      start = ::GetTickCount();
      if (n == 1) {
        side->CancelAllFiles();
      } else if (n == 2) {
        fake->Report(4130, offer.strFileName.c_str());
      } else if (n == 3) {
        ::PostQuitMessage(0);
      } else {
        ::DestroyWindow(dlg->GetSafeHwnd());
        dlg = nullptr;
        side = nullptr;
      }
    });
    std::atomic<bool> answered{false};
    std::atomic<int> answer{-1};
    std::thread core([&] {
      answer = fake->Report(1220);
      answered = true;
    });
    const bool back = testsupport::PumpUntil([&] { return answered.load(); }, 10000);
    core.join();
    EXPECT_TRUE(asked) << "the prompt was not up";
    EXPECT_TRUE(back);
    EXPECT_LT(::GetTickCount() - start, DWORD(CFileTipDlg::kTimeoutMs)) << "the question waited for its time-out";
    EXPECT_EQ(answer, c.answer);
    EXPECT_FALSE(CFileTipDlg::Instance().IsOpen());
    // The quit this thread was asked for is not the test's; the rows left
    // after it end.
    MSG quit;
    while (::PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    if (side) {
      side->CancelAllFiles();
      EXPECT_TRUE(testsupport::PumpUntil([&] { return side->GetFileCount() == 0; }, 5000));
    }
  }
  // The prompt still asks the next row that needs it.
  dlg = Open(kQing);
  ASSERT_NE(dlg, nullptr);
  side = dlg->GetSidePanel();
  _STRU_FILE_FT_RQ offer;
  offer.i64SenderId = kQing;
  offer.strFileName = "page_question_next.txt";
  offer.dwFileSize = 10;
  offer.i64TransferId = 99;
  ASSERT_TRUE(dlg->OnResvFileMsg(&offer));
  CFileTransItemDlg* row = side->GetFilePage()->Rows().front();
  bool asked = false;
  WhileAsked([&] {
    asked = CFileTipDlg::Instance().IsOpen();
    ::PostMessageA(::GetDlgItem(CFileTipDlg::Instance().GetSafeHwnd(), IDC_FILE_OVERWRITE), BM_CLICK, 0, 0);
    ::PostMessageA(CFileTipDlg::Instance().GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  });
  EXPECT_EQ(::SendMessageA(row->GetSafeHwnd(), WM_FILE_ASK_RESUME, 0, 0), 2110);
  EXPECT_TRUE(asked);
  AfxTestSetModalResponder(nullptr);
  g_whileAsked = nullptr;
}

// 文件设置: the dialog opens once, in the middle of the screen, with the
// folder set now; 更改目录 puts the chosen folder in, OK keeps it for the
// user (and saves it), Cancel keeps the old one.
TEST_F(FilePage, TheReceiveFolderDialogKeepsTheChosenFolder) {
  CChatConfig* chat = m_user.GetConfig()->get_moChatCfg();
  chat->set_mstrAcpFilePath("C:\\old");
  auto openDialog = [&]() -> HWND {
    ::SendMessageA(dlg->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(ID_FILE_SETTINGS, 0), 0);
    return testsupport::WaitForTopWindow(nullptr, "文件传输", 5000);
  };
  HWND set = openDialog();
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(openDialog(), set) << "a second command shows the same dialog";
  RECT rc;
  ::GetWindowRect(set, &rc);
  EXPECT_EQ(rc.left, ::GetSystemMetrics(SM_CXFULLSCREEN) / 2 - 150);
  EXPECT_EQ(rc.top, ::GetSystemMetrics(SM_CYFULLSCREEN) / 2 - 50);
  EXPECT_EQ(testsupport::GetText(::GetDlgItem(set, IDC_FILE_FOLDER)), "C:\\old");
  testsupport::SaveScreenshot(set, "file_receive_folder_dialog");
  // A cancelled folder chooser changes nothing; a chosen folder goes in.
  AfxTestPushFolderResult(false, nullptr);
  testsupport::Click(::GetDlgItem(set, IDC_FILE_CHANGE_FOLDER));
  EXPECT_EQ(testsupport::GetText(::GetDlgItem(set, IDC_FILE_FOLDER)), "C:\\old");
  const std::string chosen = testoutput::Path("page_receive_folder");
  AfxTestPushFolderResult(true, chosen.c_str());
  testsupport::Click(::GetDlgItem(set, IDC_FILE_CHANGE_FOLDER));
  EXPECT_EQ(testsupport::GetText(::GetDlgItem(set, IDC_FILE_FOLDER)), chosen);
  std::vector<tagAfxDialogRecord> asked = AfxTestGetDialogs();
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.back().kind, tagAfxDialogRecord::Folder);
  EXPECT_EQ(std::string(asked.back().title), "请选择传输文件的默认目录");
  ::SendMessageA(set, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  EXPECT_TRUE(testsupport::PumpUntil([&] { return !::IsWindow(set); }, 5000));
  EXPECT_EQ(chat->get_mstrAcpFilePath(), chosen);

  // Opened again it shows the kept folder; Cancel keeps it.
  set = openDialog();
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(testsupport::GetText(::GetDlgItem(set, IDC_FILE_FOLDER)), chosen);
  testsupport::SetText(::GetDlgItem(set, IDC_FILE_FOLDER), "C:\\typed");
  ::SendMessageA(set, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  EXPECT_TRUE(testsupport::PumpUntil([&] { return !::IsWindow(set); }, 5000));
  EXPECT_EQ(chat->get_mstrAcpFilePath(), chosen);
}

}  // namespace
