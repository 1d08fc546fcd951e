// The layout check of the program's windows, over the description that
// VeskAfx's layout probe writes (platform/mfc/include/AfxLayoutProbe.h):
// every text, measured with its window's own font, fits the box its window
// draws it in; no two visible sibling windows lie on each other unless one
// is a group box or a frame around the other; no window reaches out of its
// parent's client area; the parts a control draws itself (rows, tags, list
// headings, a caption beside an arrow) fit, lie within the control and do
// not overlap; and a dialog opens over its owner. Portable.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace layoutcheck {

struct tagPart {
  int x = 0, y = 0, w = 0, h = 0, textW = 0, textH = 0;
  std::string text;
};

struct tagWindow {
  int64_t handle = 0, parent = 0;
  int id = 0;
  int x = 0, y = 0, w = 0, h = 0, clientW = 0, clientH = 0;
  std::string kind;
  int textW = 0, textH = 0, boxW = 0, boxH = 0;
  std::string className, text;
  std::vector<tagPart> parts;
};

// Reads a description; false (and the line in error) when a line is not one.
bool Parse(const std::string& description, std::vector<tagWindow>& windows, std::string& error);
// One line per fault, naming the windows by class, id and text (GBK).
std::vector<std::string> Problems(const std::vector<tagWindow>& windows);

// A window's place on the screen: left, top, right, bottom.
struct tagPlace {
  int left = 0, top = 0, right = 0, bottom = 0;
};
// Whether a dialog opened where its owner (the window it was opened from)
// is: its centre lies on the owner, or the owner's on it. Empty when it
// did, else the fault.
std::string PlacementProblem(const tagPlace& dialog, const tagPlace& owner);

}  // namespace layoutcheck
