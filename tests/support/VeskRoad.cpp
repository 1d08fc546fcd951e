/*
 * Drives a running Vesk.exe from outside its process. The PROCESS_INFORMATION kept from Start is
 * what every wait, quit and kill consults, and m_panel, set by LogIn, is where the tray, main menu
 * and friend list are looked up. Windows are found by polling the program's visible top-level
 * windows, and controls by id or class below them. Input is posted as window messages, except in
 * TypeInto, which moves the real mouse and keyboard. End runs before each Start and in the
 * destructor, so a running program is quit or killed and its handles are closed once.
 */
#include "VeskRoad.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "ProgramStart.h"
#include "WindowDriver.h"
#include "mainwnd_resource.h"
#include "res/PanelResource.h"
#include "social_resource.h"

namespace vesktest {

// Checks cond before any sleep, so a condition already true returns at once even with ms 0. The
// unsigned tick subtraction keeps the elapsed time right across a GetTickCount wrap. Unlike
// testsupport::PumpUntil, it dispatches no messages of this thread.
bool WaitUntil(const std::function<bool()>& cond, DWORD ms) {
  DWORD start = ::GetTickCount();
  while (!cond()) {
    if (::GetTickCount() - start > ms) return false;
    ::Sleep(100);
  }
  return true;
}

// The folder is fixed at construction, and every path below is built from it.
CVeskRoad::CVeskRoad() : m_folder(testsupport::ProgramFolder()) {}

// End comes first, so a program left by an earlier Start is quit or killed and its handles are
// closed before m_pi takes the new launch.
bool CVeskRoad::Start(bool keepLoginSettings) {
  End();
  // Delete results are not checked: a file already gone, or one held as noted below, lets Start go
  // on.
  if (!keepLoginSettings) {
    ::DeleteFileA((m_folder + "\\Base.dat").c_str());
    // A client of this folder still running keeps the store (its file is held).
    for (const char* extra : {"", "-wal", "-shm"})
      ::DeleteFileA((m_folder + "\\Users\\CorvanService.db" + extra).c_str());
  }
  // The quotes keep a folder with spaces as one argument. m_pi receives the handles that End later
  // closes.
  return testsupport::StartProgram("\"" + m_folder + "\\Vesk.exe\"", m_folder, m_pi);
}

void CVeskRoad::ForgetSettings(const char* account) const {
  ::DeleteFileA((m_folder + "\\Users\\" + account + "\\Config.xml").c_str());
}

// ForgetScript first deletes a script this object wrote earlier and clears the variables, so this
// object leaves at most one script file behind.
std::string CVeskRoad::UseScript(const std::string& name, const std::string& text) {
  ForgetScript();
  m_script = m_folder + "\\" + name + ".script";
  const std::string capture = m_folder + "\\" + name + ".capture";
  // The temporary stream is flushed and closed at the end of the statement, so the script is
  // complete on disk before the variables name it.
  std::ofstream(m_script, std::ios::binary) << text;
  ::DeleteFileA(capture.c_str());
  // _putenv changes this process's environment only; a program already running keeps what it was
  // started with.
  _putenv(("VESK_CORVAN_SCRIPT=" + m_script).c_str());
  _putenv(("VESK_CORVAN_CAPTURE=" + capture).c_str());
  return capture;
}

void CVeskRoad::ForgetScript() {
  // Assigning an empty value through _putenv removes the variable.
  _putenv("VESK_CORVAN_SCRIPT=");
  _putenv("VESK_CORVAN_CAPTURE=");
  // The capture file stays for the test to read; only the script is deleted.
  if (!m_script.empty()) ::DeleteFileA(m_script.c_str());
  m_script.clear();
}

// A zero-timeout wait: WAIT_TIMEOUT means the handle is not yet signalled, so the program still
// runs. No handle counts as not running.
bool CVeskRoad::IsRunning() const {
  return m_pi.hProcess && ::WaitForSingleObject(m_pi.hProcess, 0) == WAIT_TIMEOUT;
}

// Passing the process handle lets the poll stop as soon as the program ends instead of waiting out
// ms. Only visible windows reach match.
HWND CVeskRoad::WaitFor(const std::function<bool(HWND)>& match, DWORD ms) const {
  if (!m_pi.hProcess) return nullptr;
  return testsupport::WaitForProcessWindow(Pid(), [&](HWND h) { return ::IsWindowVisible(h) && match(h); }, ms,
                                           m_pi.hProcess);
}

HWND CVeskRoad::WaitForTitle(const std::string& title, DWORD ms) const {
  return WaitFor([&](HWND h) { return testsupport::GetText(h) == title; }, ms);
}

// The login dialog is recognised by its IDC_LOGIN_ACCOUNT child. The fields are set by sent
// messages, so both are filled before the posted OK is handled. This returns without waiting for
// the login's outcome.
HWND CVeskRoad::SubmitLogIn(const char* account, const char* password) const {
  HWND login = WaitFor([](HWND h) { return ::GetDlgItem(h, IDC_LOGIN_ACCOUNT) != nullptr; });
  if (!login) return nullptr;
  ::SendMessageA(::GetDlgItem(login, IDC_LOGIN_ACCOUNT), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(account));
  ::SendMessageA(::GetDlgItem(login, IDC_LOGIN_PASSWORD), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(password));
  ::PostMessageA(login, WM_COMMAND, IDOK, 0);
  return login;
}

HWND CVeskRoad::LogIn(const char* account, const char* password) {
  if (!SubmitLogIn(account, password)) return nullptr;
  // m_panel takes the result even when it is null, so a failed login clears a panel from before.
  m_panel = WaitFor([](HWND h) {
    // Waiting on the status text, not only on the two buttons existing, holds the wait until the
    // presence 在线 shows.
    HWND status = ::GetDlgItem(h, IDC_STATUS_BUTTON);
    return ::GetDlgItem(h, IDC_SIGNATURE_BUTTON) && status && ::IsWindowVisible(status) &&
           testsupport::GetText(status) == "在线";
  });
  return m_panel;
}

bool CVeskRoad::QuitFromMainMenu() {
  // Needs a panel from LogIn; the main menu is found by its title, and its cancel press quits.
  if (!m_panel) return false;
  Press(m_panel, IDC_MAIN_MENU);
  HWND menu = WaitForTitle("主菜单");
  if (!menu) return false;
  Press(menu, IDCANCEL);
  return ::WaitForSingleObject(m_pi.hProcess, 20000) == WAIT_OBJECT_0;
}

bool CVeskRoad::QuitFromTray(DWORD ms) {
  // The tray's menu sends its commands to the tray's window.
  HWND tray = m_panel ? testsupport::FindDescendantById(m_panel, IDC_PANEL_TRAY) : nullptr;
  // Posting does not wait for the command to be handled; only the wait on the process handle tells
  // whether the program ended.
  if (!tray || !m_pi.hProcess) return false;
  ::PostMessageA(tray, WM_COMMAND, ID_TRAY_EXIT, 0);
  return ::WaitForSingleObject(m_pi.hProcess, ms) == WAIT_OBJECT_0;
}

// Exit code 99 marks the forced end. The handles stay open, and the wait lets the process actually
// go, so IsRunning afterwards reports false.
void CVeskRoad::Kill() {
  if (!m_pi.hProcess) return;
  ::TerminateProcess(m_pi.hProcess, 99);
  ::WaitForSingleObject(m_pi.hProcess, 10000);
}

void CVeskRoad::End() {
  // The tray quit is tried first, with its 15 s default, and Kill runs only when that quit failed.
  // A program that is not running is neither quit nor killed.
  if (IsRunning() && !QuitFromTray()) Kill();
  if (m_pi.hThread) ::CloseHandle(m_pi.hThread);
  if (m_pi.hProcess) ::CloseHandle(m_pi.hProcess);
  // Resetting m_pi and m_panel makes a second End, such as the destructor's after an explicit End,
  // do nothing.
  m_pi = {};
  m_panel = nullptr;
}

void CVeskRoad::OpenTrayNotice() const {
  HWND tray = m_panel ? testsupport::FindDescendantById(m_panel, IDC_PANEL_TRAY) : nullptr;
  // Nothing is posted without a panel or a tray window below it.
  if (tray) ::PostMessageA(tray, WM_USER + 128, IDC_PANEL_TRAY, WM_LBUTTONDBLCLK);
}

// First waits, for up to 10 s, until the tree's picture stays unchanged for 500 ms. It then tries
// up to five double-clicks at one client point, each followed by a 5 s wait for the caption, so
// the wait for the chat window is bounded by about 25 s.
HWND CVeskRoad::OpenChatWithFirstFriend(const std::string& caption) const {
  HWND tree = m_panel ? testsupport::FindDescendantById(m_panel, IDC_FRIEND_TREE) : nullptr;
  if (!tree) return nullptr;
  testsupport::WaitUntilPictureSettles(tree, 500, 10000);
  HWND chat = nullptr;
  for (int i = 0; i < 5 && !chat; ++i) {
    ::PostMessageA(tree, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(60, 24 + 14));
    chat = WaitForTitle(caption, 5000);
  }
  return chat;
}

// lParam carries the control's handle, as the button's own BN_CLICKED would. GetDlgItem gives null
// for a missing id, and the command is still posted.
void CVeskRoad::Press(HWND dialog, int id) {
  ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

// EnumChildWindows reaches every descendant, not only direct children. Returning TRUE moves the
// walk past hidden matches, and the first visible one stops it.
HWND CVeskRoad::VisibleControl(HWND parent, int id) {
  struct tagSearch {
    int id;
    HWND found;
  } search = {id, nullptr};
  ::EnumChildWindows(parent, [](HWND h, LPARAM p) WINAPI -> BOOL {
    auto* s = reinterpret_cast<tagSearch*>(p);
    if (::GetDlgCtrlID(h) != s->id || !::IsWindowVisible(h)) return TRUE;
    s->found = h;
    return FALSE;
  }, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

bool CVeskRoad::ChooseGroupCategory(HWND wizard, int radio) {
  HWND category = nullptr;
  // PumpUntil dispatches this thread's messages while it waits. The assignment inside the
  // condition keeps the handle found by the last poll.
  if (!testsupport::PumpUntil([&] { return (category = VisibleControl(wizard, radio)) != nullptr; }, 5000)) return false;
  ::SendMessageA(category, BM_CLICK, 0, 0);
  return true;
}

bool CVeskRoad::NameNewGroup(HWND wizard, const char* name, const char* password) {
  // The first press moves to the settings page, which the visible IDC_SET_NAME confirms. The
  // second press, after the fields are filled, finishes.
  Press(wizard, IDC_FIND_STEP);
  HWND edit = nullptr;
  if (!testsupport::PumpUntil([&] { return (edit = VisibleControl(wizard, IDC_SET_NAME)) != nullptr; }, 5000))
    return false;
  ::SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name));
  if (password) {
    ::SendMessageA(VisibleControl(wizard, IDC_SET_VERIFY), BM_CLICK, 0, 0);
    for (int id : {IDC_SET_PASSWORD, IDC_SET_CONFIRM})
      ::SendMessageA(VisibleControl(wizard, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(password));
  }
  Press(wizard, IDC_FIND_STEP);
  return true;
}

// The marker's parent is taken as the bar, and id is looked up among that bar's direct children
// only. A missing marker gives null.
HWND CVeskRoad::BarControl(HWND chat, int marker, int id) {
  HWND found = testsupport::FindDescendantById(chat, marker);
  return found ? ::GetDlgItem(::GetParent(found), id) : nullptr;
}

// Returns the first RichEdit20A descendant without ES_READONLY; visibility is not checked.
HWND CVeskRoad::InputEditor(HWND chat) {
  HWND found = nullptr;
  ::EnumChildWindows(chat, [](HWND h, LPARAM p) WINAPI -> BOOL {
    if (testsupport::GetClassNameOf(h) != "RichEdit20A" || (::GetWindowLongA(h, GWL_STYLE) & ES_READONLY)) return TRUE;
    *reinterpret_cast<HWND*>(p) = h;
    return FALSE;
  }, reinterpret_cast<LPARAM>(&found));
  return found;
}

// Among the candidates it keeps the one with the smallest left+top in screen coordinates. For
// example, a view at (100,200) beats one at (300,50), because 300 is less than 350. On a tie, the
// earlier one in enumeration order stays.
HWND CVeskRoad::ConversationView(HWND chat) {
  struct tagBest {
    HWND view = nullptr;
    RECT rect = {};
  } best;
  ::EnumChildWindows(chat, [](HWND h, LPARAM p) WINAPI -> BOOL {
    auto* b = reinterpret_cast<tagBest*>(p);
    // The document views are the view windows' child 1002; the input's is a RichEdit.
    if (::GetDlgCtrlID(h) != 1002 || !::IsWindowVisible(h) || testsupport::GetClassNameOf(h) == "RichEdit20A")
      return TRUE;
    RECT r;
    ::GetWindowRect(h, &r);
    if (!b->view || r.left + r.top < b->rect.left + b->rect.top) {
      b->view = h;
      b->rect = r;
    }
    return TRUE;
  }, reinterpret_cast<LPARAM>(&best));
  return best.view;
}

std::string CVeskRoad::ConversationText(HWND chat) {
  HWND view = ConversationView(chat);
  // Emptying the clipboard first keeps stale text from an earlier copy from passing as this
  // conversation. If the clipboard is held elsewhere, nothing is done.
  if (!view || !::OpenClipboard(nullptr)) return std::string();
  ::EmptyClipboard();
  ::CloseClipboard();
  // The view's menu, its 全选 by its mnemonic; then a copy.
  ::PostMessageA(view, WM_RBUTTONUP, 0, MAKELPARAM(20, 20));
  HWND menu = nullptr;
  // #32768 is the system menu class. FindWindowA takes any visible menu window, not only this
  // view's.
  if (!WaitUntil([&] { return (menu = ::FindWindowA("#32768", nullptr)) != nullptr && ::IsWindowVisible(menu); },
                 5000))
    return std::string();
  ::PostMessageA(menu, WM_CHAR, 'a', 0);
  // This wait's result is not checked; the copy goes ahead either way. The timed send keeps a hung
  // view from blocking the test.
  WaitUntil([&] { return !::IsWindowVisible(menu); }, 5000);
  DWORD_PTR ignored = 0;
  ::SendMessageTimeoutA(view, WM_COPY, 0, 0, SMTO_NORMAL, 5000, &ignored);
  std::string text;
  if (!::OpenClipboard(nullptr)) return text;
  // CF_TEXT is in the ANSI code page. If the format is missing, the result stays empty.
  if (HANDLE data = ::GetClipboardData(CF_TEXT)) {
    if (const char* p = static_cast<const char*>(::GlobalLock(data))) text = p;
    ::GlobalUnlock(data);
  }
  ::CloseClipboard();
  return text;
}

bool CVeskRoad::PressEnter(HWND chat) {
  HWND editor = InputEditor(chat);
  // The keys are posted, so true only means an editor was found, not that the text was sent.
  if (!editor) return false;
  ::PostMessageA(editor, WM_KEYDOWN, VK_RETURN, 1);
  ::PostMessageA(editor, WM_KEYUP, VK_RETURN, 0xC0000001);
  return true;
}

bool CVeskRoad::Send(HWND chat, const char* text) {
  HWND editor = InputEditor(chat);
  if (!editor) return false;
  ::SendMessageA(editor, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
  return PressEnter(chat);
}

bool CVeskRoad::HasFocus(HWND window) {
  GUITHREADINFO gui = {};
  gui.cbSize = sizeof gui;
  // GetGUIThreadInfo reports the focus of the window's own thread, so this also works for windows
  // of another process.
  return ::GetGUIThreadInfo(::GetWindowThreadProcessId(window, nullptr), &gui) && gui.hwndFocus == window;
}

bool CVeskRoad::TypeInto(HWND window, const std::wstring& text, const std::string& expected) {
  // The window is cleared only when it holds text, and then the test waits up to 3 s for its root
  // to stay unchanged for 300 ms.
  if (!testsupport::ControlText(window).empty()) testsupport::SetText(window, "");
  // A user clicks once the window has come to rest on the screen.
  testsupport::WaitUntilPictureSettles(::GetAncestor(window, GA_ROOT), 300, 3000);
  testsupport::MouseClick(window);
  // The keys go to the window that has the focus once the click is handled.
  if (!WaitUntil([&] { return HasFocus(window); }, 5000)) {
    POINT at;
    ::GetCursorPos(&at);
    char under[64] = "", focus[64] = "";
    ::GetClassNameA(::WindowFromPoint(at), under, sizeof under);
    GUITHREADINFO gui = {};
    gui.cbSize = sizeof gui;
    ::GetGUIThreadInfo(::GetWindowThreadProcessId(window, nullptr), &gui);
    ::GetClassNameA(gui.hwndFocus, focus, sizeof focus);
    // The failure message names the class and id under the cursor and of the focused window, and
    // whether the root is in the foreground.
    ADD_FAILURE() << "the click did not give the window the focus: under the cursor " << under << " "
                  << ::GetDlgCtrlID(::WindowFromPoint(at)) << ", the focus on " << focus << " "
                  << ::GetDlgCtrlID(gui.hwndFocus) << ", the foreground window "
                  << (::GetForegroundWindow() == ::GetAncestor(window, GA_ROOT) ? "its own" : "another");
    return false;
  }
  testsupport::TypeUnicode(text);
  // The text is read back through WM_GETTEXT in the ANSI code page and compared with expected for
  // up to 10 s.
  return WaitUntil([&] { return testsupport::ControlText(window) == expected; }, 10000);
}

}  // namespace vesktest
