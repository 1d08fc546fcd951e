// The HTML view under Wine: one window hosting each page kind. Loads complete
// once and after the call; content stays across completion; the input turns
// what was typed and inserted into a record that the message view shows
// again; the key filter sees key-down messages only; drops, links, the
// information pages' functions; screenshots of every page kind.
#include <VeskAfx.h>
#include <gtest/gtest.h>
#include <shlobj.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "CHtmlCtrlWnd.h"
#include "ChatRecordText.h"
#include "ScreenPixels.h"
#include "TestOutput.h"
#include "WindowDriver.h"

using hestel::tagHtmlViewItem;

namespace {

// The folder of the running program; pages are under its CSS folder and faces under Face.
std::string Bin() { return testsupport::ProgramFolder(); }

// Records what the view tells its host.
class CRecordingSink : public IHtmlCtrlWndSink {
 public:
  // One OnNavigateComplete call: the view, its result, and whether it came while Load was still
  // inside LoadHtmlFromFile.
  struct tagCompletion {
    HWND view;
    bool ok;
    bool duringCall;
  };
  std::vector<tagCompletion> completions;
  // The arguments of each JsFuncCall, converted to strings.
  std::vector<std::vector<std::string>> calls;
  std::vector<std::pair<int, std::string>> drops;
  std::vector<UINT> edits;  // messages given to OnBeforeEdit
  // What OnBeforeEdit returns; when true, the editor leaves the key alone, as the key filter test
  // checks.
  bool handleEdits = false;
  // Set by HtmlView::Load around the load call, so a completion reported before the call returns
  // is marked.
  bool inCall = false;
  int fontMenus = 0;

  bool OnNavigateComplete(HWND hView, bool bOk) override {
    completions.push_back({hView, bOk, inCall});
    return true;
  }
  long JsFuncCall(CStringArray& args) override {
    std::vector<std::string> call;
    for (INT_PTR i = 0; i < args.GetSize(); ++i) call.push_back(args[i].str());
    calls.push_back(call);
    return 0;
  }
  bool OnAcceptDropFile(int nIndex, const char* pszPath) override {
    drops.emplace_back(nIndex, pszPath);
    return true;
  }
  bool OnFontSet() override {
    ++fontMenus;
    return true;
  }
  bool OnBeforeEdit(MSG* pMsg) override {
    edits.push_back(pMsg->message);
    return handleEdits;
  }
  // Counts completions for one view; the tests wait on this count because several views share the
  // sink.
  int CompletionsOf(HWND view) const {
    int n = 0;
    for (const auto& c : completions) n += c.view == view;
    return n;
  }
};

// The targets given to CHtmlCtrl's open hook in place of opening them; cleared in SetUp.
std::vector<std::string> g_opened;
void RecordOpen(const char* target) { g_opened.push_back(target); }

class HtmlView : public ::testing::Test {
 protected:
  void SetUp() override {
    // The frame is the parent of every view made in a test and is large enough for the widest
    // layout used.
    const char* cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), (HBRUSH)(COLOR_BTNFACE + 1), nullptr);
    ASSERT_TRUE(m_frame.CreateEx(0, cls, "Hestel views", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0,
                                 1020, 740, nullptr, nullptr));
    g_opened.clear();
    // Installed before any view exists, so link clicks record their targets and open nothing.
    CHtmlCtrl::SetOpenHook(&RecordOpen);
  }
  void TearDown() override {
    // Views are deleted before their parent frame is destroyed, and the hook is removed last, so
    // the next test starts without it.
    for (CHtmlCtrlWnd* v : m_views) delete v;
    m_frame.DestroyWindow();
    CHtmlCtrl::SetOpenHook(nullptr);
  }
  CHtmlCtrlWnd* NewView(int x, int y, int w, int h) {
    CHtmlCtrlWnd* view = new CHtmlCtrlWnd();
    m_views.push_back(view);
    EXPECT_TRUE(view->Create(3005, &m_frame));
    // The sink is set right after Create and before any load, so no completion is missed.
    view->SetHtmlCtrlSink(&m_sink);
    view->MoveWindow(x, y, w, h);
    return view;
  }
  // Loads from the program's CSS folder and returns only the call's own result; completion arrives
  // later through the sink.
  bool Load(CHtmlCtrlWnd* view, const std::string& page) {
    m_sink.inCall = true;
    bool ok = view->GetHtmlCtrl()->LoadHtmlFromFile((Bin() + "\\CSS\\" + page).c_str());
    m_sink.inCall = false;
    return ok;
  }
  // Pumps messages for up to 5000 ms until the view has at least n completions.
  bool WaitCompletions(CHtmlCtrlWnd* view, int n) {
    return testsupport::PumpUntil([&] { return m_sink.CompletionsOf(view->GetSafeHwnd()) >= n; }, 5000);
  }
  // Whether the view shows at least half of a 40 x 30 picture of that colour
  // on the screen (its frame brought to the top first).
  bool ShowsPictureOf(CHtmlCtrlWnd* view, COLORREF colour) {
    ::SetWindowPos(m_frame.GetSafeHwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    RECT rc;
    ::GetWindowRect(view->GetHtmlCtrl()->GetSafeHwnd(), &rc);
    // ReadScreen pixels are compared as 0xRRGGBB, so the COLORREF, stored as 0x00BBGGRR, is
    // rebuilt, and each pixel's top byte is masked off.
    const uint32_t rgb = (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
    size_t n = 0;
    for (uint32_t pixel : testsupport::ReadScreen(rc))
      if ((pixel & 0xFFFFFF) == rgb) ++n;
    // More than 600 matching pixels, half of 40 x 30, counts as shown. Anything else in the view
    // drawn in that colour would count as well.
    return n > 40 * 30 / 2;
  }
  CWnd m_frame;
  std::vector<CHtmlCtrlWnd*> m_views;
  CRecordingSink m_sink;
};

std::string WriteTestPicture(const std::string& name, COLORREF colour) {
  // A 24-bit BMP of 40 x 30 pixels.
  std::string path = testoutput::Path(name);
  // Each row is 120 bytes, already a multiple of 4, so BMP rows need no padding. The file is 54
  // header bytes plus 3600 pixel bytes, the size the input test expects.
  const int w = 40, h = 30, row = w * 3;
  std::vector<unsigned char> pixels(static_cast<size_t>(row * h));
  // Pixels are written blue, green, red, the order BMP uses.
  for (int i = 0; i < w * h; ++i) {
    pixels[3 * i] = GetBValue(colour);
    pixels[3 * i + 1] = GetGValue(colour);
    pixels[3 * i + 2] = GetRValue(colour);
  }
  BITMAPFILEHEADER file = {};
  BITMAPINFOHEADER info = {};
  // The BMP signature; the pixel data starts right after both headers.
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof info;
  file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
  info.biSize = sizeof info;
  info.biWidth = w;
  // A positive height means bottom-up rows, which makes no difference for a single colour.
  info.biHeight = h;
  info.biPlanes = 1;
  info.biBitCount = 24;
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(&file), sizeof file);
  out.write(reinterpret_cast<const char*>(&info), sizeof info);
  out.write(reinterpret_cast<const char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
  return path;
}

// A WM_DROPFILES handle for the given files, as the shell makes one.
HDROP MakeDrop(const std::vector<std::string>& files) {
  // The header, then each name with its terminator, then one more zero that ends the list. GHND
  // zeroes the memory, so that final zero is already in place.
  size_t size = sizeof(DROPFILES) + 1;
  for (const std::string& f : files) size += f.size() + 1;
  HGLOBAL memory = GlobalAlloc(GHND, size);
  auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
  // pFiles is the offset of the names from the start of the structure, and fWide FALSE marks ANSI
  // names.
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = FALSE;
  char* p = reinterpret_cast<char*>(drop) + sizeof(DROPFILES);
  for (const std::string& f : files) {
    memcpy(p, f.c_str(), f.size() + 1);
    p += f.size() + 1;
  }
  GlobalUnlock(memory);
  return static_cast<HDROP>(memory);
}

TEST_F(HtmlView, EachLoadCompletesOnceAfterTheCallAndKeepsWhatWasAdded) {
  CHtmlCtrlWnd* out = NewView(0, 0, 500, 300);
  CHtmlCtrlWnd* missing = NewView(500, 0, 500, 300);
  // The call succeeds for out and fails for missing (below), yet both views report completion
  // later.
  EXPECT_TRUE(Load(out, "ChatOut.html"));
  // Added before the page completes: kept, and ResetHtml (as the chat window
  // calls it on completion) does not empty a display page.
  out->GetHtmlCtrl()->AddTipString(1, "safety tip", 0xFFFFFF);
  EXPECT_FALSE(Load(missing, "NoSuchPage.html"));
  // Both loads returned before any completion, so a host can set up its state after the call and
  // still see the completion.
  EXPECT_EQ(m_sink.completions.size(), 0u) << "nothing completes inside the call";
  ASSERT_TRUE(WaitCompletions(out, 1));
  ASSERT_TRUE(WaitCompletions(missing, 1));
  // inCall would have marked any completion reported inside LoadHtmlFromFile.
  for (const auto& c : m_sink.completions) EXPECT_FALSE(c.duringCall);
  EXPECT_TRUE(out->IsReady());
  EXPECT_FALSE(missing->IsReady());
  bool outOk = false, missingOk = true;
  for (const auto& c : m_sink.completions) {
    if (c.view == out->GetSafeHwnd()) outOk = c.ok;
    if (c.view == missing->GetSafeHwnd()) missingOk = c.ok;
  }
  EXPECT_TRUE(outOk);
  EXPECT_FALSE(missingOk);
  // ResetHtml after completion keeps the tip added before completion, which is then the only item.
  out->GetHtmlCtrl()->ResetHtml();
  auto content = out->GetHtmlCtrl()->GetContent();
  ASSERT_EQ(content.size(), 1u);
  EXPECT_EQ(content[0].kind, tagHtmlViewItem::TIP);
  EXPECT_EQ(content[0].tipKind, 1);
  EXPECT_EQ(content[0].text, "safety tip");
  // A page that failed still shows what it is given.
  missing->GetHtmlCtrl()->AddTipString(0, "still shown", 0xFFFFFF);
  EXPECT_EQ(missing->GetHtmlCtrl()->GetContent().size(), 1u);

  // Two loads in a row: only the newer one completes.
  EXPECT_TRUE(Load(out, "ChatOut.html"));
  EXPECT_TRUE(Load(out, "Histroy.html"));
  // A load ends by a posted message: once the queue is handled, every
  // completion that will come has come.
  EXPECT_TRUE(WaitCompletions(out, 2));
  ASSERT_TRUE(testsupport::PumpUntilHandled());
  EXPECT_EQ(m_sink.CompletionsOf(out->GetSafeHwnd()), 2);
  // The page kind is the newer load's, so the replaced load did not complete after it.
  EXPECT_EQ(out->GetHtmlCtrl()->GetPageKind(), hestel::PAGE_HISTORY);
  out->GetHtmlCtrl()->AddTipString(0, "x", 0xFFFFFF);
  // ClearBody empties a display page's content, which ResetHtml keeps.
  out->GetHtmlCtrl()->ClearBody();
  EXPECT_TRUE(out->GetHtmlCtrl()->GetContent().empty());
}

TEST_F(HtmlView, WhatTheInputHoldsComesBackInTheMessageView) {
  CHtmlCtrlWnd* in = NewView(0, 400, 500, 120);
  CHtmlCtrlWnd* out = NewView(0, 0, 500, 390);
  Load(in, "ChatIn.html");
  Load(out, "ChatOut.html");
  ASSERT_TRUE(WaitCompletions(in, 1));
  ASSERT_TRUE(WaitCompletions(out, 1));
  CHtmlCtrl* input = in->GetHtmlCtrl();
  EXPECT_EQ(input->GetPageKind(), hestel::PAGE_INPUT);

  // GetRecord on an untouched input succeeds and gives empty text.
  _STRU_TEXT_CHAT empty;
  ASSERT_TRUE(input->GetRecord(&empty));
  EXPECT_EQ(empty.strText, "") << "an empty input gives an empty text";

  std::string shot = WriteTestPicture("hestel_view_shot.bmp", RGB(30, 140, 220));
  // The flags are checked below only as bold and underline being set; the middle flag is not
  // checked.
  input->SetFtFormat("Arial", 14, RGB(200, 0, 0), true, false, true);
  input->SetEditEffect(2);
  input->InsertString("hello {world} ");
  // A face path through .. still resolves to face 107 and becomes {f107}.
  ASSERT_TRUE(input->InsertImage((Bin() + "\\Face\\..\\Face\\107.gif").c_str()));
  input->InsertString(" and ");
  ASSERT_TRUE(input->InsertImage(shot.c_str()));
  // A missing file is refused and adds nothing to the record.
  EXPECT_FALSE(input->InsertImage((Bin() + "\\no-such.gif").c_str()));

  _STRU_TEXT_CHAT record;
  record.i64UserId = 10001;
  record.strNickName = "me";
  record.nTime = 1700000000;
  ASSERT_TRUE(input->GetRecord(&record));
  // An opening brace in typed text is doubled. Faces become {fN}, and the own picture becomes
  // {p0}, numbered among pictures only and not among faces.
  EXPECT_EQ(record.strText, "hello {{world} {f107} and {p0}");
  ASSERT_EQ(record.lstPictures.size(), 1u);
  const _STRU_CHAT_PICTURE* picture = record.lstPictures[0];
  // nValue is the BMP's byte count, 3600 pixel bytes plus 54 header bytes, and the name is the key
  // with .bmp added.
  EXPECT_EQ(picture->nValue, 40 * 30 * 3 + 54);
  EXPECT_EQ(picture->strName, picture->strKey.str() + ".bmp");
  hestel::tagChatFontSpec font = hestel::UnpackChatFont(record.pFont);
  EXPECT_EQ(font.face, "Arial");
  EXPECT_EQ(font.size, 14);
  EXPECT_EQ(font.colour, static_cast<uint32_t>(RGB(200, 0, 0)));
  EXPECT_TRUE(font.bold);
  EXPECT_TRUE(font.underline);
  EXPECT_EQ(font.effect, 2);
  CStringArray custom;
  // Only the custom picture is listed, by its full path; the face is not.
  ASSERT_TRUE(input->GetCustomImageArray(custom));
  ASSERT_EQ(custom.GetSize(), 1);
  EXPECT_EQ(_stricmp(custom[0], shot.c_str()), 0);
  auto inputContent = input->GetContent();
  ASSERT_EQ(inputContent.size(), 1u);
  // The input shows as one item that holds both pictures.
  EXPECT_EQ(inputContent[0].pictures.size(), 2u);
  testsupport::SaveScreenshot(m_frame.GetSafeHwnd(), "hestel_input");

  // The record made by the input goes into the message view as an own message.
  out->GetHtmlCtrl()->AddRecord(&record, true, 0xFFFFFF);
  _STRU_TEXT_CHAT hostile;
  hostile.strNickName = "peer";
  hostile.nTime = 1700000030;
  hostile.strText = "<script>alert(1)</script> <a href=\"javascript:x\">x</a>";
  out->GetHtmlCtrl()->AddRecord(&hostile, false, 0xFFFFFF);
  auto content = out->GetHtmlCtrl()->GetContent();
  ASSERT_EQ(content.size(), 2u);
  EXPECT_EQ(content[0].kind, tagHtmlViewItem::MESSAGE);
  EXPECT_EQ(content[0].name, "me");
  EXPECT_TRUE(content[0].own);
  // In the view's text the doubled brace is back to one and pictures become placeholders. The
  // picture list names the face as face:N and the own picture by its path.
  EXPECT_EQ(content[0].text, "hello {world} [表情] and [图片]");
  ASSERT_EQ(content[0].pictures.size(), 2u);
  EXPECT_EQ(content[0].pictures[0], "face:107");
  EXPECT_EQ(_stricmp(content[0].pictures[1].c_str(), shot.c_str()), 0) << "own pictures show from where they are";
  // The peer's markup stays literal text and yields no links.
  EXPECT_EQ(content[1].text, hostile.strText.str()) << "markup from a peer is only text";
  EXPECT_TRUE(content[1].links.empty());
  // A conversation as a person sees it, for the screenshot.
  out->GetHtmlCtrl()->AddTipString(0, "对方已经离开，消息将在对方上线后送达。", 0xFFFFFF);
  _STRU_TEXT_CHAT reply;
  reply.strNickName = "回声";
  reply.nTime = 1700000060;
  reply.strText = "收到了{f105}，图片很清楚。\n晚上见！{f108}";
  out->GetHtmlCtrl()->AddRecord(&reply, false, 0xFFFFFF);
  out->GetHtmlCtrl()->AddTipString(3, "文件 报告.doc 发送成功。", 0xFFFFFF);
  // The two messages, the leave tip, the reply and the file tip make five items.
  EXPECT_EQ(out->GetHtmlCtrl()->GetContent().size(), 5u);
  testsupport::PumpUntilHandled();
  testsupport::SaveScreenshot(m_frame.GetSafeHwnd(), "hestel_conversation");

  // ResetHtml empties the input. GetRecord into the reused record then gives empty text and clears
  // the earlier picture list.
  input->ResetHtml();
  ASSERT_TRUE(input->GetRecord(&record));
  EXPECT_EQ(record.strText, "");
  EXPECT_TRUE(record.lstPictures.empty());
}

// The folder a peer's pictures arrive in (made when missing).
std::string PeerPictureFolder() {
  std::string folder = Bin() + "\\Users\\777\\Images";
  // Each level is created in turn; where a folder already exists the call fails and that is
  // ignored.
  CreateDirectoryA((Bin() + "\\Users").c_str(), nullptr);
  CreateDirectoryA((Bin() + "\\Users\\777").c_str(), nullptr);
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder;
}

TEST_F(HtmlView, AReceivedPictureShowsWhenItsFileArrives) {
  CHtmlCtrlWnd* out = NewView(0, 0, 500, 400);
  Load(out, "ChatOut.html");
  std::string folder = PeerPictureFolder();
  std::string name = "00112233445566aa.bmp";
  // Deleted first, so the file is absent when the record is added, even after an earlier run.
  DeleteFileA((folder + "\\" + name).c_str());

  _STRU_TEXT_CHAT record;
  record.strNickName = "peer";
  record.strText = "look {p0} {p1}";
  _STRU_CHAT_PICTURE* arriving = new _STRU_CHAT_PICTURE;
  arriving->strName = name;
  arriving->strPath = folder + "\\" + name;
  record.lstPictures.Add(arriving);
  _STRU_CHAT_PICTURE* elsewhere = new _STRU_CHAT_PICTURE;  // a peer naming a file of its choice
  elsewhere->strName = "win.ini";
  elsewhere->strPath = "C:\\windows\\win.ini";
  record.lstPictures.Add(elsewhere);
  out->GetHtmlCtrl()->AddRecord(&record, false, 0xFFFFFF);
  auto content = out->GetHtmlCtrl()->GetContent();
  ASSERT_EQ(content.size(), 1u);
  ASSERT_EQ(content[0].pictures.size(), 2u);
  // The absent file in the peer folder is listed as pending by name. The path outside that folder
  // is listed as missing and is not loaded.
  EXPECT_EQ(content[0].pictures[0], "pending:" + name);
  EXPECT_EQ(content[0].pictures[1].compare(0, 8, "missing:"), 0) << content[0].pictures[1];
  testsupport::SaveScreenshot(m_frame.GetSafeHwnd(), "hestel_message_pending");

  std::string written = WriteTestPicture("hestel_arriving.bmp", RGB(250, 120, 0));
  // Copied in under the expected name without telling the view, so showing it depends on the view
  // looking again.
  ASSERT_TRUE(CopyFileA(written.c_str(), (folder + "\\" + name).c_str(), FALSE));
  // The view looks again by itself; the item names the file once it shows.
  CHtmlCtrl* ctrl = out->GetHtmlCtrl();
  std::string expected = folder + "\\" + name;
  ASSERT_TRUE(testsupport::PumpUntil([&] {
    auto now = ctrl->GetContent();
    // Done once the first picture entry names the file's full path, compared without regard to
    // case.
    return !now.empty() && now[0].pictures.size() == 2 && _stricmp(now[0].pictures[0].c_str(), expected.c_str()) == 0;
  }, 5000)) << "the picture that arrived is shown";
}

// A received picture whose name is in place while its transfer still holds
// the file (the rename's handle, open for deleting) cannot be read as it is
// shown; it shows once the file is let go.
TEST_F(HtmlView, AReceivedPictureStillHeldByItsTransferShowsOnceLetGo) {
  CHtmlCtrlWnd* out = NewView(0, 0, 500, 400);
  Load(out, "ChatOut.html");
  std::string folder = PeerPictureFolder();
  const COLORREF colour = RGB(20, 200, 90);
  const std::string name = "00112233445566bb.bmp", path = folder + "\\" + name;
  ASSERT_TRUE(CopyFileA(WriteTestPicture("hestel_held.bmp", colour).c_str(), path.c_str(), FALSE));
  // A handle with DELETE access that shares read and write only, kept open while the record is
  // added and its first pass is handled.
  HANDLE held = CreateFileA(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                            nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);

  _STRU_TEXT_CHAT record;
  record.strNickName = "peer";
  record.strText = "{p0}";
  _STRU_CHAT_PICTURE* picture = new _STRU_CHAT_PICTURE;
  picture->strName = name;
  picture->strPath = path;
  record.lstPictures.Add(picture);
  out->GetHtmlCtrl()->AddRecord(&record, false, 0xFFFFFF);
  testsupport::PumpUntilHandled();
  // Released only after the view has handled its first attempt, so showing the picture depends on
  // a later look.
  CloseHandle(held);

  // Checked by the pixels on screen, not through GetContent.
  EXPECT_TRUE(testsupport::PumpUntil([&] { return ShowsPictureOf(out, colour); }, 5000))
      << "the picture stays unshown after its file was let go";
  DeleteFileA(path.c_str());
}

// A picture on show keeps no hold on its file, which stays free to be written
// again (the chat window writes the icon of a received file's kind anew for
// every file it shows) and to be deleted by the user.
TEST_F(HtmlView, APictureOnShowLeavesItsFileFree) {
  CHtmlCtrlWnd* out = NewView(0, 0, 500, 400);
  Load(out, "ChatOut.html");
  ASSERT_TRUE(WaitCompletions(out, 1));
  const COLORREF colour = RGB(200, 30, 160);
  const std::string path = WriteTestPicture("hestel_shown_free.bmp", colour);
  // The picture arrives through an img tag in an inserted HTML piece.
  out->GetHtmlCtrl()->InsertString(("<div class=\"wrap\"><img src=\"" + path + "\" border=0 alt=\"\" />x</div>").c_str());
  ASSERT_TRUE(testsupport::PumpUntil([&] { return ShowsPictureOf(out, colour); }, 5000));
  // Opening with "wb" truncates the file, and deleting it follows; both need the view to hold no
  // handle on the file.
  FILE* again = fopen(path.c_str(), "wb");
  EXPECT_NE(again, nullptr) << "the file cannot be written while its picture shows";
  if (again) fclose(again);
  EXPECT_TRUE(DeleteFileA(path.c_str())) << "the file cannot be deleted while its picture shows: " << GetLastError();
}

TEST_F(HtmlView, TheReaderSelectsAndCopiesText) {
  CHtmlCtrlWnd* out = NewView(0, 0, 500, 300);
  Load(out, "ChatOut.html");
  _STRU_TEXT_CHAT r;
  r.strNickName = "alice";
  r.strText = "first line\nsecond {f108} line";
  out->GetHtmlCtrl()->AddRecord(&r, false, 0xFFFFFF);
  r.strNickName = "bob";
  r.strText = "reply";
  out->GetHtmlCtrl()->AddRecord(&r, true, 0xFFFFFF);
  // The page window is the HTML control's first child; the mouse messages go to it directly.
  HWND page = GetWindow(out->GetHtmlCtrl()->GetSafeHwnd(), GW_CHILD);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(out->GetHtmlCtrl()->GetSelectedText(), "");
  // A drag from near the top left to near the bottom right of the 500 x 300 view covers both
  // records.
  SendMessageA(page, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  SendMessageA(page, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(480, 280));
  SendMessageA(page, WM_LBUTTONUP, 0, MAKELPARAM(480, 280));
  std::string selected = out->GetHtmlCtrl()->GetSelectedText();
  // In selected text the face comes out as [图片], unlike the [表情] in GetContent's text.
  for (const char* part : {"alice", "first line", "second [图片] line", "bob", "reply"})
    EXPECT_NE(selected.find(part), std::string::npos) << part << " in " << selected;
  SendMessageA(page, WM_COPY, 0, 0);
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE data = GetClipboardData(CF_TEXT);
  std::string copied = data ? static_cast<const char*>(GlobalLock(data)) : "";
  if (data) GlobalUnlock(data);
  CloseClipboard();
  // WM_COPY puts exactly the selected text on the clipboard as CF_TEXT.
  EXPECT_EQ(copied, selected);
}

TEST_F(HtmlView, KeyFilterSeesKeyDownsOnlyAndDecidesForTheEditor) {
  CHtmlCtrlWnd* in = NewView(0, 0, 400, 100);
  Load(in, "ChatIn.html");
  ASSERT_TRUE(WaitCompletions(in, 1));
  HWND editor = in->GetHtmlCtrl()->GetEditorWindow();
  ASSERT_NE(editor, nullptr);
  SetFocus(editor);
  // Sends key-down, char and key-up, as typing does; the key-up lParam sets the previous-state and
  // transition bits with a repeat count of 1.
  auto press = [&](WPARAM key) {
    SendMessageA(editor, WM_KEYDOWN, key, 1);
    SendMessageA(editor, WM_CHAR, key == VK_RETURN ? '\r' : key, 1);
    SendMessageA(editor, WM_KEYUP, key, 0xC0000001);
  };
  m_sink.handleEdits = true;  // the host takes Enter (it sends)
  press(VK_RETURN);
  // With the host taking Enter, only WM_KEYDOWN reaches the filter; the WM_CHAR and WM_KEYUP that
  // follow do not.
  EXPECT_EQ(m_sink.edits, (std::vector<UINT>{WM_KEYDOWN})) << "one Enter reaches the filter once";
  m_sink.handleEdits = false;
  press('A');
  // The lParam sets the context bit (Alt down) with a repeat count of 1; WM_SYSKEYDOWN reaches the
  // filter too.
  SendMessageA(editor, WM_SYSKEYDOWN, 'S', 0x20000001);
  EXPECT_EQ(m_sink.edits, (std::vector<UINT>{WM_KEYDOWN, WM_KEYDOWN, WM_SYSKEYDOWN}));
  auto content = in->GetHtmlCtrl()->GetContent();
  ASSERT_EQ(content.size(), 1u);
  // Only the unhandled 'A' was typed; the handled Enter added no line break.
  EXPECT_EQ(content[0].text, "A") << "a handled Enter leaves the editor alone";
}

// The input's context menu: its font item asks the host for the font bar;
// with the menu switched off there is no menu at all.
TEST_F(HtmlView, TheInputMenuOffersTheFont) {
  CHtmlCtrlWnd* in = NewView(0, 0, 400, 100);
  Load(in, "ChatIn.html");
  ASSERT_TRUE(WaitCompletions(in, 1));
  HWND editor = in->GetHtmlCtrl()->GetEditorWindow();
  ASSERT_NE(editor, nullptr);
  // A menu that never sees the key is closed after a while, so the test ends.
  UINT_PTR guard = SetTimer(nullptr, 0, 3000, [](HWND, UINT, UINT_PTR, DWORD) WINAPI { EndMenu(); });
  // With the menu switched off, WM_CONTEXTMENU opens nothing and the font handler is not called.
  in->GetHtmlCtrl()->EnabledMenu(0);
  SendMessageA(editor, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(editor), MAKELPARAM(20, 20));
  EXPECT_EQ(m_sink.fontMenus, 0);
  in->GetHtmlCtrl()->EnabledMenu(1);
  // Posted before the menu opens, so the menu's modal loop takes it as the menu's key.
  PostMessageA(editor, WM_CHAR, 'f', 1);  // the menu's own key for 字体(&F)
  SendMessageA(editor, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(editor), MAKELPARAM(20, 20));
  KillTimer(nullptr, guard);
  EXPECT_EQ(m_sink.fontMenus, 1);
  MSG msg;
  // Removes a WM_CHAR still queued for the editor if no menu took it, so it is not typed later.
  while (PeekMessageA(&msg, editor, WM_CHAR, WM_CHAR, PM_REMOVE)) {
  }
}

TEST_F(HtmlView, DroppedFilesAndLinksReachTheHost) {
  CHtmlCtrlWnd* in = NewView(0, 0, 400, 100);
  CHtmlCtrlWnd* out = NewView(0, 110, 600, 300);
  Load(in, "ChatIn.html");
  Load(out, "ChatOut.html");
  ASSERT_TRUE(WaitCompletions(out, 1));
  // Drops on the input are taken only after SetAllowDrop(1).
  in->GetHtmlCtrl()->SetAllowDrop(1);
  std::vector<std::string> files = {"C:\\a.txt", "C:\\b c.doc"};
  // Each file reaches OnAcceptDropFile with its index in drop order.
  SendMessageA(in->GetHtmlCtrl()->GetEditorWindow(), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(files)), 0);
  ASSERT_EQ(m_sink.drops.size(), 2u);
  EXPECT_EQ(m_sink.drops[0], std::make_pair(0, files[0]));
  EXPECT_EQ(m_sink.drops[1], std::make_pair(1, files[1]));
  // The message view takes no drop unless allowed.
  HWND outPage = GetWindow(out->GetHtmlCtrl()->GetSafeHwnd(), GW_CHILD);
  // The message view never got SetAllowDrop, so the count stays at two.
  SendMessageA(outPage, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(files)), 0);
  EXPECT_EQ(m_sink.drops.size(), 2u);

  std::string existing = WriteTestPicture("hestel_link_target.bmp", RGB(0, 0, 0));
  // One HTML piece: a picture with a file name and size, then four links, to an existing file, to
  // a missing file, to a web address and to javascript.
  std::string html = "<div class=\"wrap\"><img src=\"" + existing + "\" border=0 alt=\"\" />" +
                     "a&lt;b&gt;.bmp<br>大小:3 KB</div><DIV class=\"indent\"><A href=\"FILE:\\\\\\" + existing +
                     "\" TARget=\"_blank\">打开文件</A>&nbsp;<A href=\"FILE:\\\\\\C:\\gone\\x.txt\">gone</A>" +
                     " <a href=\"https://example.com/p\">web</a> <a href=\"javascript:alert(1)\">js</a></DIV>";
  out->GetHtmlCtrl()->InsertString(html.c_str());
  auto content = out->GetHtmlCtrl()->GetContent();
  ASSERT_EQ(content.size(), 1u);
  EXPECT_EQ(content[0].kind, tagHtmlViewItem::PIECE);
  // The javascript link is dropped, leaving three.
  ASSERT_EQ(content[0].links.size(), 3u);
  // Entities in the text are decoded.
  EXPECT_EQ(content[0].text.find("a<b>.bmp"), 0u);
  ASSERT_EQ(content[0].pictures.size(), 1u);
  EXPECT_EQ(_stricmp(content[0].pictures[0].c_str(), existing.c_str()), 0);
  EXPECT_TRUE(out->GetHtmlCtrl()->ClickLink(0));
  EXPECT_TRUE(out->GetHtmlCtrl()->ClickLink(1));  // a file that is not there: nothing opens
  EXPECT_TRUE(out->GetHtmlCtrl()->ClickLink(2));
  // Index 3 is past the three links and fails.
  EXPECT_FALSE(out->GetHtmlCtrl()->ClickLink(3));
  // Only the existing file, without its FILE: prefix, and the web address reached the open hook.
  ASSERT_EQ(g_opened.size(), 2u);
  EXPECT_EQ(_stricmp(g_opened[0].c_str(), existing.c_str()), 0);
  EXPECT_EQ(g_opened[1], "https://example.com/p");
  testsupport::SaveScreenshot(m_frame.GetSafeHwnd(), "hestel_message_file_block");
}

TEST_F(HtmlView, InformationPagesDrawWhatTheirFunctionsAreGiven) {
  CHtmlCtrlWnd* info = NewView(0, 0, 260, 420);
  CHtmlCtrlWnd* tip = NewView(270, 0, 273, 116);
  CHtmlCtrlWnd* web = NewView(560, 0, 400, 160);
  CHtmlCtrlWnd* notice = NewView(560, 170, 400, 160);
  std::string base = Bin();
  for (char& c : base)
    if (c == '\\') c = '/';
  info->Navigate2Url(("file:///" + base + "/CSS/FriendInfo.html").c_str(), false);
  tip->Navigate2Url(("file:///" + base + "/CSS/UserTipInfo.html").c_str(), false);
  // The second argument is true only for the web address; the other pages are local files.
  web->Navigate2Url("http://map.example/map.aspx?uin=1&key=2", true);
  notice->Navigate2Url(("file:///" + base + "/CSS/BombWnd.html").c_str(), false);
  ASSERT_TRUE(WaitCompletions(info, 1) && WaitCompletions(tip, 1) && WaitCompletions(web, 1) &&
              WaitCompletions(notice, 1));
  for (const auto& c : m_sink.completions) EXPECT_TRUE(c.ok);
  notice->GetHtmlCtrl()->AddTipString(4, "系统维护通知\n今晚 22:00 起暂停服务一小时。", RGB(255, 255, 255));

  // A face img tag; iconOf puts a face number in place of %d.
  std::string icon = "<IMG border=0 hspace=0 alt=\"\" align=baseline src=\"" + Bin() + "\\Face\\%d.gif\">";
  auto iconOf = [&](int n) {
    std::string s = icon;
    s.replace(s.find("%d"), 2, std::to_string(n));
    return s;
  };
  CStringArray base8;
  // Eight values for fnCallVcFuncBaseInfo. The third holds four face icons, which come back as the
  // profile's four pictures.
  for (const std::string& s : {std::string("回声"), std::string("10002"), iconOf(105) + iconOf(106) + iconOf(107) + iconOf(108),
                               std::string("21"), std::string("男"), std::string("25"), std::string("今天天气不错"),
                               std::string("读书   旅游   ")})
    base8.Add(s.c_str());
  EXPECT_TRUE(info->GetWebJScript()->CallJScript("fnCallVcFuncBaseInfo", base8, nullptr));
  std::string spans =
      "<span onmousedown=\"drag(this);\" style=\"position: absolute; z-index: 1; top: 10px; left: 10px; \" "
      "class=\"Class1\" title=\"小维 这样描述到：热心肠\">热心肠</span>"
      "<span style=\"top: 40px; left: 15px;\" class=\"Class2\" title=\"x\">幽默&lt;b&gt;</span>";
  EXPECT_TRUE(info->GetWebJScript()->CallJScript("fnCallVcFuncAppraise", CString(spans.c_str()), nullptr));
  // A function the page does not have gives false.
  EXPECT_FALSE(info->GetWebJScript()->CallJScript("noSuchFunction", CString("x"), nullptr));
  auto content = info->GetHtmlCtrl()->GetContent();
  // The items are the profile, then one per appraisal span, holding its title, its text with
  // entities decoded, and top and left from its style.
  ASSERT_GE(content.size(), 4u);
  EXPECT_EQ(content[0].kind, tagHtmlViewItem::PROFILE);
  EXPECT_EQ(content[0].name, "回声(10002)");
  EXPECT_EQ(content[0].pictures.size(), 4u);
  EXPECT_EQ(content[1].kind, tagHtmlViewItem::APPRAISAL);
  EXPECT_EQ(content[1].text, "热心肠");
  EXPECT_EQ(content[1].name, "小维 这样描述到：热心肠");
  EXPECT_EQ(content[2].text, "幽默<b>");
  EXPECT_EQ(content[2].top, 40);
  EXPECT_EQ(content[2].left, 15);
  // The page's link asks the program to show all appraisals.
  int links = 0;
  for (const auto& item : content) links += static_cast<int>(item.links.size());
  ASSERT_EQ(links, 1);
  EXPECT_TRUE(info->GetHtmlCtrl()->ClickLink(0));
  ASSERT_EQ(m_sink.calls.size(), 1u);
  EXPECT_EQ(m_sink.calls[0], (std::vector<std::string>{"查看"}));

  CStringArray six;
  // Six values for setpage: face picture, name, signature, icons, appraisal spans and a last value
  // of "1".
  for (const std::string& s : {Bin() + "\\Face\\108.gif", std::string("回声(10002)"), std::string("签名"),
                               iconOf(107) + iconOf(108), std::string("<span>热心</span>,<span>...</span>"),
                               std::string("1")})
    six.Add(s.c_str());
  EXPECT_TRUE(tip->GetWebJScript()->CallJScript("setpage", six, nullptr));
  auto card = tip->GetHtmlCtrl()->GetContent();
  ASSERT_EQ(card.size(), 1u);
  EXPECT_EQ(card[0].kind, tagHtmlViewItem::PROFILE);
  // The card offers five command links in this order; clicking index 4 calls the host with that
  // link's name.
  EXPECT_EQ(card[0].links,
            (std::vector<std::string>{"command:地图", "command:摄像头", "command:相册", "command:空间", "command:资料"}));
  EXPECT_TRUE(tip->GetHtmlCtrl()->ClickLink(4));
  EXPECT_EQ(m_sink.calls.back(), (std::vector<std::string>{"资料"}));

  auto address = web->GetHtmlCtrl()->GetContent();
  ASSERT_EQ(address.size(), 1u);
  EXPECT_EQ(address[0].kind, tagHtmlViewItem::ADDRESS);
  // The web-login key is not shown; the link still carries it.
  EXPECT_EQ(address[0].text, "http://map.example/map.aspx?uin=1&key=***");
  EXPECT_EQ(address[0].links, std::vector<std::string>{"http://map.example/map.aspx?uin=1&key=2"});
  using Shown = std::pair<const char*, const char*>;
  // The key value in the query is masked whatever its case. A key= in the fragment, a key with no
  // value, a name that only ends in key, and key= in the path all stay as they are.
  for (Shown shown : {Shown{"http://a.example/p?KEY=5&url=/x#key=6", "http://a.example/p?KEY=***&url=/x#key=6"},
                      Shown{"http://a.example/p?monkey=5&key", "http://a.example/p?monkey=5&key"},
                      Shown{"http://a.example/key=5", "http://a.example/key=5"}}) {
    web->Navigate2Url(shown.first, true);
    EXPECT_EQ(web->GetHtmlCtrl()->GetContent()[0].text, shown.second);
  }
  // Puts the first address back for the screenshot.
  web->Navigate2Url("http://map.example/map.aspx?uin=1&key=2", true);
  EXPECT_EQ(notice->GetHtmlCtrl()->GetContent()[0].tipKind, 4);
  testsupport::PumpUntilHandled();
  testsupport::SaveScreenshot(m_frame.GetSafeHwnd(), "hestel_information_pages");
}

TEST_F(HtmlView, HistoryPageShowsStoredMessagesWithDates) {
  CHtmlCtrlWnd* history = NewView(0, 0, 350, 400);
  history->SetEffect(0, 0, 0, 0);
  Load(history, "Histroy.html");
  _STRU_TEXT_CHAT r;
  for (int n = 0; n < 40; ++n) {
    // Reset on each pass because the record is reused.
    hestel::ResetTextChat(r);
    r.strNickName = n % 2 ? "回声" : "小维";
    r.strText = "第" + std::to_string(n) + "条消息 {f105}";
    r.nTime = 1700000000 + 60 * n;
    // Added before the page completes; messages with even n are own.
    history->GetHtmlCtrl()->AddHistoryMsg(&r, n % 2 == 0);
  }
  ASSERT_TRUE(WaitCompletions(history, 1));
  // After ResetHtml all 40 messages are kept in order, with their times.
  history->GetHtmlCtrl()->ResetHtml();  // as the history page does on completion
  auto content = history->GetHtmlCtrl()->GetContent();
  ASSERT_EQ(content.size(), 40u);
  EXPECT_TRUE(content[0].own);
  EXPECT_FALSE(content[1].own);
  EXPECT_EQ(content[39].time, 1700000000 + 60 * 39);
  testsupport::PumpUntilHandled();
  testsupport::SaveScreenshot(m_frame.GetSafeHwnd(), "hestel_history");
}

}  // namespace
