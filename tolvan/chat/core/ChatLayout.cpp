#include "ChatLayout.h"

#include <algorithm>

#include <cstddef>

namespace chat {

namespace {
tagBox At(int x, int y) {
  tagBox b;
  b.x = x;
  b.y = y;
  return b;
}
tagBox Box(int x, int y, int w, int h) {
  tagBox b;
  b.x = x;
  b.y = y;
  b.w = w;
  b.h = h;
  return b;
}
}  // namespace

tagChatLayout LayOutChatWindow(const tagChatLayoutInput& in) {
  const int W = in.width, H = in.height;
  const int S = in.sideHidden ? -5 : in.sideWidth;
  tagChatLayout l;
  l.name = At(75, 10);
  l.space = At(75, 26);
  l.mood = At(91, 26);
  if (in.spaceWidth > 0) {
    // The link as wide as its caption, the mood text after it.
    l.space = Box(75, 26, in.spaceWidth, -1);
    l.mood = At(75 + in.spaceWidth + 4, 26);
  }
  l.status = At(in.nameRight, 10);
  l.face = Box(6, 11, 60, 60);
  // Buttons whose captions need more room than their fixed places give
  // follow each other 4 pixels apart.
  const int buttonX[5] = {80, 120, 160, 200, 240};
  int x = buttonX[0];
  for (int i = 0; i < 5; ++i) {
    if (in.buttonWidth[i] <= 0) {
      l.buttons[i] = At(buttonX[i], 43);
      continue;
    }
    l.buttons[i] = Box(std::max(x, buttonX[i]), 43, in.buttonWidth[i], -1);
    x = l.buttons[i].x + in.buttonWidth[i] + 4;
  }
  l.fontBar = Box(5, H - 180, W - S - 15, 24);  // its controls' height, ending where the tool bar begins
  l.toolBar = Box(5, H - 156, W - S - 15, 24);
  l.send = Box(W - S - 90, H - 27, 80, 23);
  l.close = Box(W - S - 175, H - 27, 75, 23);
  l.input = Box(5, H - 132, W - S - 15, 105);
  l.notice = Box(2, 75, W - S - 12, 40);
  l.messages = Box(5, 73, W - S - 15, in.fontBarVisible ? H - 253 : H - 229);
  l.sideToggle = Box(in.sideHidden ? W - 5 : W - S - 10, H / 2 - 50, 5, 135);
  l.side = Box(in.sideHidden ? W : W - S - 5, 73, in.sideWidth, H - 100);
  l.advert = Box(W - in.advertWidth - 10, 38, in.advertWidth, in.advertHeight);
  // The input's length against the limit sits left of the buttons; the
  // advert line ends before it.
  l.length = Box(l.close.x - 85, H - 27, 80, 23);
  l.advertText = Box(20, H - 20, l.length.x - 25, -1);
  return l;
}

tagPoint CascadeWindow(tagPoint at, int width, int height, const std::vector<tagPoint>& taken, int left, int top,
                       int right, int bottom) {
  auto near = [](const tagPoint& a, const tagPoint& b) {
    return a.x - b.x < kCascadeStep / 2 && b.x - a.x < kCascadeStep / 2 && a.y - b.y < kCascadeStep / 2 &&
           b.y - a.y < kCascadeStep / 2;
  };
  // Each step moves past one window at most, so as many steps as windows do.
  for (std::size_t step = 0; step <= taken.size(); ++step) {
    bool free = true;
    for (const tagPoint& t : taken) free = free && !near(at, t);
    if (free) return at;
    at.x += kCascadeStep;
    at.y += kCascadeStep;
    if (at.x + width > right || at.y + height > bottom) at = tagPoint{left, top};
  }
  return at;
}

int LeftWithinWorkArea(int x, int width, int left, int right) {
  if (x + width <= right) return x;
  return right - width > left ? right - width : left;
}

int MinTrackWidth(bool sideHidden, int sideWidth) { return sideHidden ? 427 : sideWidth + 432; }

}  // namespace chat
