// Where the one-to-one chat window puts its children for a client size:
// the peer panel at the top, the message view, the font bar and tool bar,
// the input view and the buttons below, the side panel on the right.
// Portable.
#pragma once

#include <vector>

#include "ToolRules.h"  // tagPoint

namespace chat {

struct tagBox {
  int x = 0, y = 0, w = -1, h = -1;  // w and h -1: the child keeps its size
};

struct tagChatLayoutInput {
  int width = 0, height = 0;       // client size
  int sideWidth = 0;               // the side panel's width (ignored while hidden)
  bool sideHidden = false;
  bool fontBarVisible = false;
  bool noticeVisible = false;
  int nameRight = 0;               // right edge of the name static at its place
  int advertWidth = 0, advertHeight = 0;
  // The widths the call, file and map buttons (in the order of
  // tagChatLayout::buttons) and the space link need for their captions; 0:
  // the control keeps its size at its fixed place.
  int buttonWidth[5] = {0, 0, 0, 0, 0};
  int spaceWidth = 0;
};

struct tagChatLayout {
  tagBox name, space, mood, status, face, buttons[5], fontBar, toolBar, send, close, input, notice, messages,
      sideToggle, side, advert, advertText, length;
};

tagChatLayout LayOutChatWindow(const tagChatLayoutInput& in);

// Where a new window goes that would open at (x, y): a step down and to the
// right of every window of its kind already there (within a few pixels),
// back to the top left of the work area (left, top) when it would leave the
// area (right, bottom) by its own size (width, height).
tagPoint CascadeWindow(tagPoint at, int width, int height, const std::vector<tagPoint>& taken, int left, int top,
                       int right, int bottom);
const int kCascadeStep = 24;

// Where the left edge of a window standing at x goes when it takes the width
// given: where it stands, or as far left as its right edge needs to stay
// within the work area (left, right), never left of the area.
int LeftWithinWorkArea(int x, int width, int left, int right);

// The smallest size the window may be given.
int MinTrackWidth(bool sideHidden, int sideWidth);
const int kMinTrackHeight = 490;

}  // namespace chat
