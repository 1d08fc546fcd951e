// The chat manager's routing of an incoming message and its automatic answer.
#include <gtest/gtest.h>

#include "ChatLayout.h"
#include "ChatRouting.h"

namespace {

using namespace chat;

TEST(ChatRouting, WhereAnIncomingMessageGoes) {
  struct Case {
    const char* name;
    bool known, data, open, autoPop, own;
    EChatRoute route;
  } cases[] = {
      {"window open", true, true, true, false, true, ROUTE_SHOW},
      {"window open, pop-up on", true, true, true, true, true, ROUTE_SHOW},
      {"closed, pop-up on", true, true, false, true, true, ROUTE_OPEN},
      {"closed, pop-up off: stored", true, true, false, false, true, ROUTE_STORE},
      {"unknown sender (a new stranger) is stored too", false, false, false, false, true, ROUTE_STORE},
      {"unknown sender, pop-up on", false, false, false, true, true, ROUTE_OPEN},
      {"known without data: dropped", true, false, true, true, true, ROUTE_DROP},
      {"no own data: lost", true, true, false, false, false, ROUTE_LOST},
  };
  for (const Case& c : cases) {
    tagRouteFacts f;
    f.senderKnown = c.known;
    f.senderHasData = c.data;
    f.windowOpen = c.open;
    f.autoPopUp = c.autoPop;
    f.haveOwnData = c.own;
    EXPECT_EQ(RouteChatMessage(f), c.route) << c.name;
  }
}

TEST(ChatRouting, AutomaticAnswerOnlyWhenAwayOrBusy) {
  const std::string prefix = "[\xD7\xD4\xB6\xAF\xBB\xD8\xB8\xB4]";
  struct Case { uint8_t status; bool on; bool send; std::string text; } cases[] = {
      {0, true, false, ""},       {1, true, false, ""},          {2, true, false, ""},
      {3, true, true, prefix + "away"}, {4, true, true, prefix + "busy"}, {3, false, false, ""},
      {4, false, false, ""},
  };
  for (const Case& c : cases) {
    tagAutoReply r = BuildAutoReply(c.status, c.on, "away", "busy");
    EXPECT_EQ(r.send, c.send) << int(c.status) << c.on;
    EXPECT_EQ(r.text, c.text) << int(c.status) << c.on;
  }
}

TEST(ChatLayout, TheWindowAt600By490WithTheSidePanelHiddenAndShown) {
  tagChatLayoutInput in;
  in.width = 600;
  in.height = 490;
  in.sideWidth = 168;
  in.sideHidden = true;
  in.nameRight = 130;
  in.advertWidth = 100;
  in.advertHeight = 30;
  tagChatLayout hidden = LayOutChatWindow(in);
  // S is -5 while hidden: the chat area spans the window.
  EXPECT_EQ(hidden.messages.w, 590);
  EXPECT_EQ(hidden.messages.h, 490 - 229);
  EXPECT_EQ(hidden.input.y, 490 - 132);
  EXPECT_EQ(hidden.input.h, 105);
  EXPECT_EQ(hidden.send.x, 600 + 5 - 90);
  EXPECT_EQ(hidden.close.x, 600 + 5 - 175);
  EXPECT_EQ(hidden.sideToggle.x, 595);
  EXPECT_EQ(hidden.side.x, 600);
  EXPECT_EQ(hidden.status.x, 130);
  EXPECT_EQ(hidden.advert.x, 600 - 100 - 10);
  EXPECT_EQ(hidden.fontBar.y, 490 - 180);
  EXPECT_EQ(hidden.toolBar.y, 490 - 156);

  in.sideHidden = false;
  in.fontBarVisible = true;
  tagChatLayout shown = LayOutChatWindow(in);
  EXPECT_EQ(shown.messages.w, 600 - 168 - 15);
  EXPECT_EQ(shown.messages.h, 490 - 253);  // the font bar takes its room
  EXPECT_EQ(shown.side.x, 600 - 168 - 5);
  EXPECT_EQ(shown.side.w, 168);
  EXPECT_EQ(shown.side.h, 390);
  EXPECT_EQ(shown.sideToggle.x, 600 - 168 - 10);
  // The message view ends above the font bar, the font bar above the tool
  // bar, the tool bar above the input view, the input view above the
  // buttons, and the chat column before the side panel.
  EXPECT_LE(shown.messages.y + shown.messages.h, shown.fontBar.y);
  EXPECT_EQ(shown.fontBar.y, 490 - 180);
  EXPECT_LE(shown.fontBar.y + shown.fontBar.h, shown.toolBar.y);
  EXPECT_LE(shown.toolBar.y + shown.toolBar.h, shown.input.y);
  EXPECT_LE(shown.input.y + shown.input.h, shown.send.y);
  EXPECT_LE(shown.input.x + shown.input.w, shown.side.x);

  // The input's length sits between the advert line and the buttons.
  for (const tagChatLayout& l : {hidden, shown}) {
    EXPECT_LE(l.length.x + l.length.w, l.close.x);
    EXPECT_LE(l.advertText.x + l.advertText.w, l.length.x);
    EXPECT_EQ(l.length.y, l.close.y);
  }
  in.width = MinTrackWidth(true, 168);
  in.sideHidden = true;
  tagChatLayout narrow = LayOutChatWindow(in);
  EXPECT_GE(narrow.advertText.w, 140) << "the narrowest window still has room for an advert";

  EXPECT_EQ(MinTrackWidth(true, 168), 427);
  EXPECT_EQ(MinTrackWidth(false, 168), 600);
  EXPECT_EQ(kMinTrackHeight, 490);
}

TEST(ChatLayout, NewWindowsStepAwayFromOpenOnes) {
  const tagPoint centre{340, 267};
  auto at = [&](std::vector<tagPoint> taken) { return CascadeWindow(centre, 600, 490, taken, 0, 0, 1280, 1024); };
  EXPECT_EQ(at({}).x, 340);
  EXPECT_EQ(at({{345, 260}}).x, 340 + kCascadeStep) << "a window a few pixels off is on the same spot";
  tagPoint third = at({{340, 267}, {364, 291}});
  EXPECT_EQ(third.x, 340 + 2 * kCascadeStep);
  EXPECT_EQ(third.y, 267 + 2 * kCascadeStep);
  EXPECT_EQ(at({{100, 100}}).x, 340) << "windows elsewhere do not move it";
  // At the edge of the work area the next goes back to its top left.
  tagPoint corner = CascadeWindow({680, 534}, 600, 490, {{680, 534}}, 0, 0, 1280, 1024);
  EXPECT_EQ(corner.x, 0);
  EXPECT_EQ(corner.y, 0);
}

// A window that widens near the right edge of the work area moves left as
// far as it must, never past the area's left edge; elsewhere it stays.
TEST(ChatLayout, AWideningWindowKeepsInsideTheWorkArea) {
  const struct {
    const char* what;
    int x, width, expected;
  } cases[] = {
      {"room enough", 100, 782, 100},
      {"its right edge on the area's", 498, 782, 498},
      {"beyond the edge", 680, 782, 1280 - 782},
      {"wider than the area", 680, 1400, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(LeftWithinWorkArea(c.x, c.width, 0, 1280), c.expected) << c.what;
  EXPECT_EQ(LeftWithinWorkArea(2200, 600, 1280, 2560), 1960) << "a second screen's area";
}

}  // namespace
