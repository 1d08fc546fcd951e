/*
 * Supports the emoticon window tests: a host window that records each WM_EMOTICON_PICKED wParam, a
 * menu probe that hooks this thread's window procedure calls to read the first top-level popup
 * menu, then close it and optionally post a chosen command to its owner, and helpers that build a
 * test user's folders, catalogue and pictures under the test program's folder. The hook and timer
 * callbacks reach the probe only through one global pointer, set by the latest constructed probe
 * and cleared by its destructor. Mouse helpers send messages synchronously, so the target has
 * handled them when the call returns.
 */
#include "GlimraTestSupport.h"

#include <EmoticonPick.h>
#include <TestOutput.h>

#include <fstream>
#include <sstream>

#include "CatalogueNames.h"
#include "CatalogueStore.h"
#include "WindowDriver.h"

namespace glimratest {

// ---- host window ----

CHostWindow::CHostWindow() {
  // The window class is registered on the first construction only; later hosts reuse it.
  static bool registered = false;
  if (!registered) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = Proc;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.lpszClassName = "GlimraTestHost";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    ::RegisterClassA(&wc);
    registered = true;
  }
  m_hWnd = ::CreateWindowExA(0, "GlimraTestHost", "host", WS_POPUP | WS_VISIBLE, 20, 20, 520, 420, nullptr, nullptr,
                             ::GetModuleHandleA(nullptr), nullptr);
  ::SetWindowLongPtrA(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

CHostWindow::~CHostWindow() { ::DestroyWindow(m_hWnd); }

LRESULT CALLBACK CHostWindow::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // GWLP_USERDATA is set only after CreateWindowExA returns, so messages during creation find self
  // null and go to DefWindowProcA.
  auto* self = reinterpret_cast<CHostWindow*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (message == WM_EMOTICON_PICKED && self) {
    self->picks.push_back(wParam);
    return 0;
  }
  return ::DefWindowProcA(hwnd, message, wParam, lParam);
}

// ---- menu probe ----

namespace {

CMenuProbe* g_probe = nullptr;

// Reads the whole tree recursively; an entry with a submenu keeps id 0, and text longer than 255
// bytes is cut.
std::vector<CMenuProbe::Item> ReadMenu(HMENU menu) {
  std::vector<CMenuProbe::Item> items;
  int count = ::GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    CMenuProbe::Item item;
    char text[256] = {0};
    ::GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    item.text = text;
    UINT state = ::GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
    // Either flag counts as grayed, so a disabled but not grayed entry reads as grayed too.
    item.grayed = (state & (MF_GRAYED | MF_DISABLED)) != 0;
    if (HMENU sub = ::GetSubMenu(menu, i)) {
      item.sub = ReadMenu(sub);
    } else {
      item.id = ::GetMenuItemID(menu, i);
    }
    items.push_back(item);
  }
  return items;
}

const CMenuProbe::Item* FindIn(const std::vector<CMenuProbe::Item>& items, const std::string& text) {
  for (const auto& item : items) {
    if (item.text == text) return &item;
    if (const auto* found = FindIn(item.sub, text)) return found;
  }
  return nullptr;
}

}  // namespace

CMenuProbe::CMenuProbe(UINT choose) : m_nChoose(choose) {
  g_probe = this;
  m_hook = ::SetWindowsHookExA(WH_CALLWNDPROC, Hook, nullptr, ::GetCurrentThreadId());
}

CMenuProbe::~CMenuProbe() {
  ::UnhookWindowsHookEx(m_hook);
  g_probe = nullptr;
}

const CMenuProbe::Item* CMenuProbe::Find(const std::string& text) const { return FindIn(items, text); }

LRESULT CALLBACK CMenuProbe::Hook(int code, WPARAM wParam, LPARAM lParam) {
  auto* cwp = reinterpret_cast<CWPSTRUCT*>(lParam);
  // A nonzero high word of lParam marks the window's system menu, which is skipped; opened makes
  // later popups, such as submenus, be ignored.
  if (code == HC_ACTION && g_probe && !g_probe->opened && cwp->message == WM_INITMENUPOPUP &&
      !HIWORD(cwp->lParam)) {
    g_probe->opened = true;
    g_probe->items = ReadMenu(reinterpret_cast<HMENU>(cwp->wParam));
    g_probe->m_hOwner = cwp->hwnd;
    ::SetTimer(nullptr, 0, 50, Close);
  }
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

// The timer is killed first so Close runs once; the command is posted, so the owner handles it
// after the menu's tracking returns, as with a real choice.
VOID CALLBACK CMenuProbe::Close(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  ::EndMenu();
  if (g_probe && g_probe->m_nChoose) ::PostMessageA(g_probe->m_hOwner, WM_COMMAND, g_probe->m_nChoose, 0);
}

// ---- folders and files ----

std::string ProgramFolder() {
  char path[MAX_PATH] = {0};
  ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder = path;
  // For "C:\t\x.exe" this gives "C:\t".
  return folder.substr(0, folder.rfind('\\'));
}

std::string UserFolder(const std::string& id) { return ProgramFolder() + "\\Users\\" + id; }
std::string CatalogueFile(const std::string& id) { return UserFolder(id) + "\\Recv\\Recv_Info.xml"; }
std::string ImageFolder(const std::string& id) { return UserFolder(id) + "\\Recv\\Images"; }


void RemoveUser(const std::string& id) { testsupport::RemoveTree(UserFolder(id)); }

// CreateDirectoryA makes one level at a time, hence each level in order; a folder already there
// just fails.
void WriteCatalogue(const std::string& id, const std::string& text) {
  ::CreateDirectoryA((ProgramFolder() + "\\Users").c_str(), nullptr);
  ::CreateDirectoryA(UserFolder(id).c_str(), nullptr);
  ::CreateDirectoryA((UserFolder(id) + "\\Recv").c_str(), nullptr);
  ::CreateDirectoryA(ImageFolder(id).c_str(), nullptr);
  std::ofstream(CatalogueFile(id), std::ios::binary) << text;
}

void WriteGroups(const std::string& id,
                 const std::vector<std::pair<std::string, std::vector<std::string>>>& groups, int firstFace) {
  // Every catalogue gets the same two paths before its groups.
  std::string text = "<RecvInfo><DefaultPath> ..\\..\\..\\Face </DefaultPath>"
                     "<RelativePath> .\\Images </RelativePath><Groups>";
  for (const auto& group : groups) {
    text += "<Group><GroupName>" + group.first + "</GroupName><FileInfo>";
    for (const std::string& file : group.second) text += "<FileName>" + file + "</FileName>";
    text += "</FileInfo></Group>";
  }
  text += "</Groups></RecvInfo>";
  WriteCatalogue(id, text);
  // The first group's files are not copied; faces count on across the later groups, so
  // WriteThreeGroups with 30 gives a, b and c faces 30, 31 and 32.
  int face = firstFace;
  for (size_t g = 1; g < groups.size(); ++g)
    for (const std::string& file : groups[g].second)
      ::CopyFileA((ProgramFolder() + "\\Face\\" + std::to_string(face++) + ".gif").c_str(),
                  (ImageFolder(id) + "\\" + file).c_str(), FALSE);
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<glimra::tagCatalogueGroup> ReadCatalogue(const std::string& id) {
  glimra::CCatalogueDocument doc;
  // A missing or unparsable file gives no groups.
  if (!doc.Parse(ReadAll(CatalogueFile(id)))) return {};
  return doc.ReadGroups();
}

std::vector<std::string> FilesOf(const std::vector<glimra::tagCatalogueGroup>& groups, const std::string& group) {
  for (const auto& g : groups)
    if (g.name == group) return g.files;
  // A missing group yields this marker so it never equals any list, empty included.
  return {"<no group>"};
}

std::vector<std::string> GroupNames(const std::vector<glimra::tagCatalogueGroup>& groups) {
  std::vector<std::string> names;
  for (const auto& g : groups) names.push_back(g.name);
  return names;
}

std::string TestPicture(int face, const std::string& name) {
  std::string folder = testoutput::Folder() + "\\glimra-pictures";
  ::CreateDirectoryA(folder.c_str(), nullptr);
  std::string path = folder + "\\" + name;
  ::CopyFileA((ProgramFolder() + "\\Face\\" + std::to_string(face) + ".gif").c_str(), path.c_str(), FALSE);
  return path;
}

bool FileExists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void Click(HWND hwnd, int x, int y, WPARAM keys) {
  ::SendMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON | keys, MAKELPARAM(x, y));
  ::SendMessageA(hwnd, WM_LBUTTONUP, keys, MAKELPARAM(x, y));
}

void RightClick(HWND hwnd, int x, int y) {
  ::SendMessageA(hwnd, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(x, y));
  ::SendMessageA(hwnd, WM_RBUTTONUP, 0, MAKELPARAM(x, y));
}

void MoveMouse(HWND hwnd, int x, int y, WPARAM keys) {
  ::SendMessageA(hwnd, WM_MOUSEMOVE, keys, MAKELPARAM(x, y));
}

}  // namespace glimratest
