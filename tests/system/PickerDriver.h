// The emoticon picker of a real Vesk.exe, driven from outside as a user
// does: opened by a chat window's emoticon button, its groups read from its
// grids (each named by its group), a face picked with a click. Shared by the
// road tests of the program and of two clients.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "GridGeometry.h"
#include "VeskRoad.h"
#include "WindowDriver.h"
#include "glimra_resource.h"
#include "tolvan_resource.h"

namespace glimraroad {

// The groups of a window of the emoticon library: its tab strip and one grid
// per group, each grid named by its group (a grid holds the hover preview,
// the strip holds no window).
struct tagPanes {
  HWND strip = nullptr;
  std::vector<HWND> grids;
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (HWND g : grids) names.push_back(testsupport::GetText(g));
    return names;
  }
  // The grid on show: the current group's.
  HWND Shown() const {
    for (HWND g : grids)
      if (::IsWindowVisible(g)) return g;
    return nullptr;
  }
};

inline tagPanes Panes(HWND window) {
  tagPanes panes;
  for (HWND c = ::GetWindow(window, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
    if (::GetDlgCtrlID(c) != IDC_GROUP_TABS) continue;
    if (::GetDlgItem(c, IDC_HOVER_PREVIEW)) panes.grids.push_back(c);
    else panes.strip = c;
  }
  return panes;
}

// The grid on show, painted. A grid places its cells when it paints, and
// pictures that came while it was hidden (or since its last paint) have no
// place before that: a click sent earlier, which the program takes before
// its pending paint, hits nothing.
inline HWND PaintedGrid(HWND window) {
  HWND grid = Panes(window).Shown();
  if (grid) ::RedrawWindow(grid, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  return grid;
}

// A click at a client point; sent, so the click has happened on return
// (unless it opened a modal window, which the wait of at most 1 s leaves
// open).
inline void SendClick(HWND hwnd, int x, int y) {
  DWORD_PTR ignored = 0;
  ::SendMessageTimeoutA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y), SMTO_NORMAL, 1000, &ignored);
  ::SendMessageTimeoutA(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y), SMTO_NORMAL, 1000, &ignored);
}

// The emoticon button of a chat window's tool bar.
inline HWND EmoticonButton(HWND chat) {
  return vesktest::CVeskRoad::BarControl(chat, IDC_TOOL_HISTORY, IDC_TOOL_EMOTICON);
}

// Presses the chat window's emoticon button; the picker on show (a window of
// the process with the 表情管理 link and a group shown), else null.
inline HWND OpenPicker(HWND chat, DWORD pid, HANDLE process) {
  HWND button = EmoticonButton(chat);
  if (!button) return nullptr;
  vesktest::CVeskRoad::Press(::GetParent(button), IDC_TOOL_EMOTICON);
  return testsupport::WaitForProcessWindow(pid, [](HWND h) {
    HWND link = ::GetDlgItem(h, IDC_SHOW_MANAGE);
    return ::IsWindowVisible(h) && link && testsupport::GetText(link) == "表情管理" && Panes(h).Shown() != nullptr;
  }, 10000, process);
}

// The centre of the picker's cell k on the page shown.
inline POINT PickerCell(int k) {
  glimra::tagGridRect r = glimra::picker::CellRect(k);
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// Picks the face of cell k of the group shown; whether the picker went away
// (the face then went into the chat window's input).
inline bool PickFace(HWND picker, int k) {
  HWND grid = PaintedGrid(picker);
  if (!grid) return false;
  POINT cell = PickerCell(k);
  SendClick(grid, cell.x, cell.y);
  return vesktest::WaitUntil([&] { return !::IsWindowVisible(picker); }, 5000);
}

}  // namespace glimraroad
