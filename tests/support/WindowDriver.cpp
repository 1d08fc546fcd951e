/*
 * Win32 helpers for tests: waiting, finding windows, reading and setting their text, real mouse
 * and keyboard input, and screenshots. PumpUntil dispatches this thread's messages between polls
 * and suits windows the test process owns. WaitForProcessWindow only sleeps, or waits on a process
 * handle, and suits another program's windows. The picture waits hash screen pixels from
 * ReadScreen and pump while they watch, so this process's windows keep painting. Text read through
 * WM_GETTEXT is converted to the ANSI code page for narrow-string comparison.
 */
#include "WindowDriver.h"

#include <gdiplus.h>

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "ScreenPixels.h"

namespace testsupport {

// Pending messages are dispatched before each check, so cond sees their effects, and cond is
// checked at least once even with timeout 0. Each pause ends early when input arrives, and
// otherwise after 10 ms.
bool PumpUntil(const std::function<bool()>& cond, DWORD timeoutMs) {
  DWORD start = GetTickCount();
  for (;;) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    if (cond()) return true;
    if (GetTickCount() - start >= timeoutMs) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

void PumpFor(DWORD ms) {
  PumpUntil([] { return false; }, ms);
}

bool PumpUntilHandled(DWORD timeoutMs) {
  // The high word of GetQueueStatus holds the message types currently queued, so the wait succeeds
  // once no posted or sent messages remain.
  return PumpUntil([] { return HIWORD(GetQueueStatus(QS_POSTMESSAGE | QS_SENDMESSAGE)) == 0; }, timeoutMs);
}

namespace {

// A null className or text skips that check. Class names compare case-insensitively, and text
// compares exactly.
bool Matches(HWND hwnd, const char* className, const char* text) {
  if (className && _stricmp(GetClassNameOf(hwnd).c_str(), className) != 0) return false;
  if (text && GetText(hwnd) != text) return false;
  return true;
}

struct Search {
  const char* className;
  const char* text;
  HWND found;
};

BOOL CALLBACK OnTopWindow(HWND hwnd, LPARAM param) {
  auto* s = reinterpret_cast<Search*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  // Only top-level windows of this test process are considered.
  if (pid == GetCurrentProcessId() && Matches(hwnd, s->className, s->text)) {
    s->found = hwnd;
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK OnChildWindow(HWND hwnd, LPARAM param) {
  auto* s = reinterpret_cast<Search*>(param);
  if (Matches(hwnd, s->className, s->text)) {
    s->found = hwnd;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

HWND WaitForTopWindow(const char* className, const char* text, DWORD timeoutMs) {
  Search s{className, text, nullptr};
  PumpUntil([&] {
    EnumWindows(OnTopWindow, reinterpret_cast<LPARAM>(&s));
    return s.found != nullptr;
  }, timeoutMs);
  return s.found;
}

HWND FindDescendant(HWND parent, const char* className, const char* text) {
  Search s{className, text, nullptr};
  EnumChildWindows(parent, OnChildWindow, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

HWND FindChildById(HWND parent, int id) { return GetDlgItem(parent, id); }

// Walks every descendant, unlike FindChildById. The first match in enumeration order wins, visible
// or not.
HWND FindDescendantById(HWND parent, int id) {
  struct Search {
    int id;
    HWND found;
  } s{id, nullptr};
  EnumChildWindows(parent, [](HWND hwnd, LPARAM param) WINAPI -> BOOL {
    auto* search = reinterpret_cast<Search*>(param);
    if (GetDlgCtrlID(hwnd) != search->id) return TRUE;
    search->found = hwnd;
    return FALSE;
  }, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

std::string ProgramFolder() {
  char exe[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, exe, MAX_PATH);
  std::string tests = exe;
  tests = tests.substr(0, tests.find_last_of('\\'));
  // Goes two levels up from the executable, then into bin: C:\x\tests\run.exe gives C:\x\bin.
  return tests.substr(0, tests.find_last_of('\\')) + "\\bin";
}

// Depth first, files and subfolders go before the folder itself. Failures are not checked, so a
// held file leaves its folders in place.
void RemoveTree(const std::string& folder) {
  WIN32_FIND_DATAA data;
  HANDLE find = ::FindFirstFileA((folder + "\\*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      std::string name = data.cFileName;
      if (name == "." || name == "..") continue;
      std::string path = folder + "\\" + name;
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveTree(path);
      else ::DeleteFileA(path.c_str());
    } while (::FindNextFileA(find, &data));
    ::FindClose(find);
  }
  ::RemoveDirectoryA(folder.c_str());
}

namespace {

struct ProcessSearch {
  DWORD pid;
  const std::function<bool(HWND)>* match;
  HWND found;
};

BOOL CALLBACK OnProcessWindow(HWND hwnd, LPARAM param) {
  auto* s = reinterpret_cast<ProcessSearch*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid != s->pid || !(*s->match)(hwnd)) return TRUE;
  s->found = hwnd;
  return FALSE;
}

}  // namespace

HWND WaitForProcessWindow(DWORD pid, const std::function<bool(HWND)>& match, DWORD timeoutMs,
                          HANDLE process) {
  ProcessSearch s{pid, &match, nullptr};
  DWORD start = GetTickCount();
  for (;;) {
    EnumWindows(OnProcessWindow, reinterpret_cast<LPARAM>(&s));
    // A window found in the same pass that reaches the timeout is still returned.
    if (s.found || GetTickCount() - start >= timeoutMs) return s.found;
    if (process) {
      // Any result other than a timeout, such as the process ending, stops the search with null.
      if (WaitForSingleObject(process, 100) != WAIT_TIMEOUT) return nullptr;
    } else {
      Sleep(100);
    }
  }
}

std::string GetText(HWND hwnd) {
  int len = GetWindowTextLengthA(hwnd);
  std::string text(static_cast<size_t>(len) + 1, '\0');
  int got = GetWindowTextA(hwnd, &text[0], len + 1);
  // The length is only an upper bound, so the string is trimmed to what was actually copied; a
  // failed read gives an empty string.
  text.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return text;
}

namespace {

std::string InAnsiCodePage(const wchar_t* wide) {
  char text[1024] = "";
  // The last of the 1024 bytes is never written, so the result stays terminated.
  WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text - 1, nullptr, nullptr);
  return text;
}

}  // namespace

std::string ControlText(HWND control) {
  wchar_t wide[512] = L"";
  // Longer text is cut to 511 characters and the terminator.
  SendMessageW(control, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(wide));
  return InAnsiCodePage(wide);
}

std::vector<std::string> ListRows(HWND list) {
  std::vector<std::string> rows;
  const int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    wchar_t wide[256] = L"";
    // A row of 255 or more characters is not read and stays empty, so only rows that fit the
    // buffer are copied into it.
    if (SendMessageW(list, LB_GETTEXTLEN, i, 0) < 255) SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(wide));
    rows.push_back(InAnsiCodePage(wide));
  }
  return rows;
}

std::string GetClassNameOf(HWND hwnd) {
  char name[256] = "";
  GetClassNameA(hwnd, name, sizeof name);
  return name;
}

bool IsChecked(HWND button) {
  return SendMessageA(button, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void Click(HWND button) {
  // BM_CLICK acts only on a visible, enabled button. Otherwise the parent is sent the WM_COMMAND a
  // click would produce.
  if (IsWindowVisible(button) && IsWindowEnabled(button)) {
    SendMessageA(button, BM_CLICK, 0, 0);
    return;
  }
  HWND parent = GetParent(button);
  int id = GetDlgCtrlID(button);
  SendMessageA(parent, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

void SetText(HWND edit, const std::string& text) {
  SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void MouseClick(HWND window) {
  HWND top = GetAncestor(window, GA_ROOT);
  // The root is raised without activation and then asked to take the foreground. After that, the
  // cursor is set to the window's centre in screen coordinates.
  SetWindowPos(top, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SetForegroundWindow(top);
  RECT rc;
  if (!GetWindowRect(window, &rc)) return;
  SetCursorPos((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
  INPUT clicks[2] = {};
  clicks[0].type = clicks[1].type = INPUT_MOUSE;
  clicks[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  clicks[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(2, clicks, sizeof(INPUT));
}

void TypeUnicode(const std::wstring& text) {
  for (wchar_t c : text) {
    INPUT keys[2] = {};
    keys[0].type = keys[1].type = INPUT_KEYBOARD;
    // Each UTF-16 unit goes as a Unicode key packet to the focused window, whatever the keyboard
    // layout.
    keys[0].ki.wScan = keys[1].ki.wScan = c;
    keys[0].ki.dwFlags = KEYEVENTF_UNICODE;
    keys[1].ki.dwFlags = KEYEVENTF_UNICODE | KEYEVENTF_KEYUP;
    SendInput(2, keys, sizeof(INPUT));
  }
}

void PressKey(WORD vk) {
  INPUT keys[2] = {};
  keys[0].type = keys[1].type = INPUT_KEYBOARD;
  keys[0].ki.wVk = keys[1].ki.wVk = vk;
  // The scan code is also mapped from the virtual key, for receivers that read it.
  keys[0].ki.wScan = keys[1].ki.wScan = static_cast<WORD>(MapVirtualKeyA(vk, MAPVK_VK_TO_VSC));
  keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, keys, sizeof(INPUT));
}

std::string OutputDir() {
  char buf[MAX_PATH] = "";
  DWORD n = GetEnvironmentVariableA("VESK_TEST_OUTPUT", buf, sizeof buf);
  std::string dir;
  // When the buffer is too small, n is the size needed, not a length, so the fallback beside the
  // executable is used.
  if (n > 0 && n < sizeof buf) {
    dir = buf;
  } else {
    GetModuleFileNameA(nullptr, buf, sizeof buf);
    dir = buf;
    dir = dir.substr(0, dir.find_last_of("\\/")) + "\\test-output";
  }
  // Under Wine the variable holds a Unix path; Wine maps it through drive Z:.
  if (!dir.empty() && dir[0] == '/') {
    for (char& c : dir) if (c == '/') c = '\\';
    // For example, /tmp/out becomes Z:\tmp\out.
    dir = "Z:" + dir;
  }
  // Only the last folder level is created, and a failure is ignored.
  CreateDirectoryA(dir.c_str(), nullptr);
  return dir;
}

namespace {

// GDI+ must already be started. The codec entries point into the same buffer, so it is sized as
// GDI+ reports.
bool PngEncoder(CLSID* clsid) {
  UINT count = 0, size = 0;
  if (Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok || size == 0) return false;
  std::vector<BYTE> buf(size);
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buf.data());
  if (Gdiplus::GetImageEncoders(count, size, codecs) != Gdiplus::Ok) return false;
  for (UINT i = 0; i < count; ++i) {
    if (wcscmp(codecs[i].MimeType, L"image/png") == 0) {
      *clsid = codecs[i].Clsid;
      return true;
    }
  }
  return false;
}

}  // namespace

namespace {

// A checksum of the screen pixels under the window (0 when unreadable).
uint64_t PictureChecksum(HWND hwnd) {
  RECT rc;
  if (!GetWindowRect(hwnd, &rc)) return 0;
  const std::vector<uint32_t> pixels = ReadScreen(rc);
  // 0 also marks an unreadable picture, so two unreadable reads count as the same picture.
  if (pixels.empty()) return 0;
  uint64_t sum = 1469598103934665603ull;  // FNV-1a over the pixels
  for (uint32_t p : pixels) sum = (sum ^ p) * 1099511628211ull;
  return sum;
}

}  // namespace

// Succeeds once the checksum has stayed the same for quietMs since its last change. For example,
// with quiet 500 and timeout 10000, a picture that changes every 300 ms gives false after 10 s.
bool WaitUntilPictureSettles(HWND hwnd, DWORD quietMs, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  uint64_t last = PictureChecksum(hwnd);
  DWORD sameSince = GetTickCount();
  for (;;) {
    PumpFor(50);
    const uint64_t now = PictureChecksum(hwnd);
    if (now != last) {
      last = now;
      sameSince = GetTickCount();
    } else if (GetTickCount() - sameSince >= quietMs) {
      return true;
    }
    if (GetTickCount() - start >= timeoutMs) return false;
  }
}

// Succeeds once that many distinct checksums have been seen, counting the first read, so 3 needs
// two changes to new pictures.
bool WaitUntilPictureMoves(HWND hwnd, size_t pictures, DWORD timeoutMs) {
  std::set<uint64_t> seen;
  return PumpUntil([&] {
    seen.insert(PictureChecksum(hwnd));
    return seen.size() >= pictures;
  }, timeoutMs);
}

std::string SaveScreenshot(HWND hwnd, const std::string& name, bool redraw) {
  RECT rc;
  if (!GetWindowRect(hwnd, &rc)) return "";
  int w = rc.right - rc.left, h = rc.bottom - rc.top;
  if (w <= 0 || h <= 0) return "";
  if (redraw) {
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
    // Pumping until the queue is empty lets windows of this thread handle the requested paint.
    PumpUntilHandled(2000);
    // A window of this process: until the display has what it drew (a
    // covered one never will; its picture is then what shows).
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid == GetCurrentProcessId() && hwnd != GetDesktopWindow()) WaitUntilScreenShows(hwnd, 1000);
  }

  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, w, h);
  HGDIOBJ old = SelectObject(mem, bmp);
  // What the display shows is what a person would see; PrintWindow is the
  // fallback for a window that is off-screen or covered.
  BOOL ok = BitBlt(mem, 0, 0, w, h, screen, rc.left, rc.top, SRCCOPY);
  // For a hidden window, the screen copy is replaced by the window's own drawing.
  if (!ok || !IsWindowVisible(hwnd)) PrintWindow(hwnd, mem, 0);
  SelectObject(mem, old);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);

  std::string dir = OutputDir() + "\\screenshots";
  CreateDirectoryA(dir.c_str(), nullptr);
  std::string path = dir + "\\" + name + ".png";

  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  bool saved = false;
  // GDI+ runs for this one save only. The inner scope destroys the Bitmap before GdiplusShutdown.
  if (Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok) {
    {
      Gdiplus::Bitmap image(bmp, nullptr);
      CLSID png;
      std::wstring wpath(path.begin(), path.end());
      saved = PngEncoder(&png) && image.Save(wpath.c_str(), &png, nullptr) == Gdiplus::Ok;
    }
    Gdiplus::GdiplusShutdown(token);
  }
  // The GDI bitmap is freed whether or not the save worked.
  DeleteObject(bmp);
  return saved ? path : "";
}

}  // namespace testsupport
