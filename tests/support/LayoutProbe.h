// The layout check of a running program's windows: the program, started
// after EnableLayoutProbe, describes a window on request (VeskAfx's layout
// probe) and the check reads the description (LayoutCheck.h). Each window
// checked is also saved as a screenshot for a person to look at.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "LayoutCheck.h"

namespace vesktest {

// Programs this process starts from now on answer the probe, writing into
// the test output's "layout" folder.
void EnableLayoutProbe();
// The description of top (a top-level window of such a program) and what
// it holds; false when none came within 10 s. A window the system runs (a
// file dialog, a message box) is described through via, a window of the
// program's own.
bool DescribeWindow(HWND top, std::vector<layoutcheck::tagWindow>& windows, HWND via = nullptr);
// The faults of top's layout, after its picture has settled, whether it
// lies within the screen (of a window the system lays out, only its texts
// and its place), and whether a dialog (a window with a caption) opened
// over its owner: openedFrom, else its owner window, when that shows. A
// pop-up without a caption (a menu, a drop-down) opens at the button that
// opened it and is not held to that. The screenshot is saved as
// "layout_<name>". A description that never came is a fault.
std::vector<std::string> CheckWindowLayout(HWND top, const std::string& name, HWND via = nullptr,
                                           HWND openedFrom = nullptr);
// Of one of the system's own dialogs (its texts are the system's), only its
// place: on the screen and over the window it was opened from.
std::vector<std::string> CheckSystemDialogPlace(HWND top, const std::string& name, HWND openedFrom);
// The texts a window's control draws itself (rows of a tree ...), in order.
std::vector<std::string> DrawnTexts(HWND top, int controlId);

}  // namespace vesktest
