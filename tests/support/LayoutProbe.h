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
// it holds; false when none came within 10 s.
bool DescribeWindow(HWND top, std::vector<layoutcheck::tagWindow>& windows);
// The faults of top's layout, after its picture has settled; the screenshot
// is saved as "layout_<name>". A description that never came is a fault.
std::vector<std::string> CheckWindowLayout(HWND top, const std::string& name);
// The texts a window's control draws itself (rows of a tree ...), in order.
std::vector<std::string> DrawnTexts(HWND top, int controlId);

}  // namespace vesktest
