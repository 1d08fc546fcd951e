// The chat window's rules: the send checks in their order, the key decision,
// the names and presence shown, the typing throttle with a fake clock, the
// shake steps and the font size rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ChatRules.h"
#include "ImChatRecords.h"

namespace {

using namespace chat;

TEST(ChatRules, SendChecksInTheirOrder) {
  // 701 bytes is one past the 700-byte limit.
  const std::string k700(700, 'x'), k701(701, 'x');
  // This is 800 bytes in all, but blanks are not counted, so it passes at 700.
  std::string blanks100 = std::string(700, 'y') + std::string(100, ' ');
  struct Case {
    const char* name;
    uint8_t status;
    size_t pictures;
    std::string text;
    EFilterVerdict verdict;
    ESendCheck expected;
  } cases[] = {
      {"plain text", 2, 0, "hello", FILTER_PASSES, SEND_OK},
      {"off-line comes first, even when empty", 0, 0, "", FILTER_PASSES, SEND_OFFLINE},
      {"off-line before pictures", 0, 11, "x", FILTER_REFUSES, SEND_OFFLINE},
      {"ten pictures pass", 2, 10, "x", FILTER_PASSES, SEND_OK},
      {"eleven pictures are refused", 4, 11, "x", FILTER_PASSES, SEND_TOO_MANY_PICTURES},
      {"pictures before an empty text", 2, 11, "", FILTER_PASSES, SEND_TOO_MANY_PICTURES},
      {"blanks only are empty", 2, 0, "    ", FILTER_REFUSES, SEND_EMPTY},
      {"empty before the filter", 2, 0, "", FILTER_REFUSES, SEND_EMPTY},
      {"700 bytes pass", 2, 0, k700, FILTER_PASSES, SEND_OK},
      {"701 bytes are refused", 2, 0, k701, FILTER_PASSES, SEND_TOO_LONG},
      {"blanks do not count", 2, 0, blanks100, FILTER_PASSES, SEND_OK},
      {"length before the filter", 3, 0, k701, FILTER_REFUSES, SEND_TOO_LONG},
      {"the filter refuses", 2, 0, "bad", FILTER_REFUSES, SEND_FORBIDDEN},
      {"no filter: the text passes", 2, 0, "bad", FILTER_MISSING, SEND_OK},
  };
  // The cases fix the order of the checks: off-line, then more than ten pictures, then empty
  // (blanks only), then over 700 bytes, then the word filter. A missing filter lets any text
  // through.
  for (const Case& c : cases) EXPECT_EQ(CheckSend(c.status, c.pictures, c.text, c.verdict), c.expected) << c.name;
  // An empty send gets no tip text, while a too-long one does.
  EXPECT_STREQ(SendRefusalTip(SEND_EMPTY), "");
  EXPECT_STRNE(SendRefusalTip(SEND_TOO_LONG), "");
}

// Each reason a message did not go has its own words, and every tip says
// that the text is back in the input; an unknown reason still tells.
TEST(ChatRules, AMessageThatDidNotGoSaysWhyAndThatItIsBack) {
  const struct {
    int reason;
    const char* why;
  } cases[] = {
      {_STRU_SEND_REFUSED::REASON_TOO_FAST, "\xB7\xA2\xCB\xCD\xCC\xAB\xC6\xB5\xB7\xB1"},  // 发送太频繁
      {_STRU_SEND_REFUSED::REASON_INBOX_FULL, "\xC0\xEB\xCF\xDF\xCF\xFB\xCF\xA2\xD2\xD1\xC2\xFA"},  // 离线消息已满
      {_STRU_SEND_REFUSED::REASON_SHARE_FULL, "\xCC\xAB\xB6\xE0"},  // 太多
      {_STRU_SEND_REFUSED::REASON_REFUSED, "\xB2\xBB\xBD\xD3\xCA\xDC"},  // 不接受
      {_STRU_SEND_REFUSED::REASON_NOT_STORED, "\xCE\xB4\xC4\xDC\xB1\xA3\xB4\xE6"},  // 未能保存
      {_STRU_SEND_REFUSED::REASON_NO_RECEIPT, "\xC1\xAC\xBD\xD3\xD2\xD1\xB6\xCF\xBF\xAA"},  // 连接已断开
      {77, "\xBE\xDC\xBE\xF8"},  // 拒绝
  };
  const std::string back = "\xD2\xD1\xB7\xC5\xBB\xD8\xCA\xE4\xC8\xEB\xBF\xF2";  // 已放回输入框
  std::vector<std::string> seen;
  for (const auto& c : cases) {
    // Reason 77 stands for any reason outside the known list; it must still produce a tip with its
    // own words.
    const std::string tip = NotSentTip(c.reason);
    // Each tip must begin with the tip prefix and a space, and must contain both its reason's
    // words and the back-in-the-input words.
    EXPECT_EQ(tip.rfind("\xCC\xE1\xCA\xBE ", 0), 0u) << c.reason;  // 提示
    EXPECT_NE(tip.find(c.why), std::string::npos) << c.reason << ": " << tip;
    EXPECT_NE(tip.find(back), std::string::npos) << c.reason;
    // Comparing each tip with every earlier one proves that the seven texts are all different.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), tip), 0) << "two reasons read the same: " << c.reason;
    seen.push_back(tip);
  }
}

TEST(ChatRules, TheLengthShownCountsWhatTheCheckCounts) {
  struct Case {
    std::string text;
    const char* shown;
    bool over;
  } cases[] = {
      {"", "0/700", false},
      {"a b  c", "3/700", false},
      {"\xBB\xD8\xC9\xF9", "4/700", false},  // two GBK characters count four bytes
      {std::string(700, 'x') + "   ", "700/700", false},
      {std::string(701, 'x'), "701/700", true},
  };
  for (const Case& c : cases) {
    // Blanks anywhere are left out of the count, so "a b  c" counts 3, and each GBK character
    // counts two bytes.
    tagSendLength length = SendLength(c.text);
    EXPECT_EQ(length.text, c.shown) << c.text.size();
    EXPECT_EQ(length.over, c.over) << c.text.size();
    // The shown over flag must agree with the too-long verdict that CheckSend gives for the same
    // text.
    EXPECT_EQ(length.over, CheckSend(2, 0, c.text, FILTER_PASSES) == SEND_TOO_LONG) << c.text.size();
  }
}

TEST(ChatRules, KeysThatSendOrClose) {
  // These are the Win32 values of WM_KEYDOWN, WM_SYSKEYDOWN, WM_CHAR, VK_RETURN and VK_MENU.
  const unsigned KEYDOWN = 0x100, SYSKEYDOWN = 0x104, CHAR = 0x102, ENTER = 0x0D, ALT = 0x12;
  struct Case {
    const char* name;
    unsigned message, vk;
    uint32_t lParam;
    // Send key 1 sends on Enter with or without Ctrl, and 2 sends only on Ctrl+Enter. With 0,
    // Enter never sends, even with Ctrl.
    int sendKey;
    bool ctrl, alt;
    EKeyAction action;
    bool handled;
  } cases[] = {
      {"Enter with send key 1", KEYDOWN, ENTER, 0, 1, false, false, KEY_SEND, true},
      {"Ctrl+Enter with send key 1", KEYDOWN, ENTER, 0, 1, true, false, KEY_SEND, true},
      {"Enter alone with send key 2 is a new line", KEYDOWN, ENTER, 0, 2, false, false, KEY_PASS, false},
      {"Ctrl+Enter with send key 2", KEYDOWN, ENTER, 0, 2, true, false, KEY_SEND, true},
      {"Enter with no send key chosen", KEYDOWN, ENTER, 0, 0, true, false, KEY_PASS, false},
      {"Alt+S sends", SYSKEYDOWN, 'S', 0, 2, false, true, KEY_SEND, true},
      {"Alt+C closes", SYSKEYDOWN, 'C', 0, 1, false, true, KEY_CLOSE, true},
      {"S without Alt types", KEYDOWN, 'S', 0, 1, false, false, KEY_PASS, false},
      {"Alt with S in the high word", SYSKEYDOWN, ALT, 0x530000, 1, false, false, KEY_SEND, true},
      {"Alt with C in the high word closes and goes on", SYSKEYDOWN, ALT, 0x430000, 1, false, false, KEY_CLOSE,
       false},
      {"a character message is left alone", CHAR, 'a', 0, 1, false, false, KEY_PASS, false},
  };
  // For Alt key-downs the letter comes from the third byte of lParam. 0x530000 carries 'S' (0x53)
  // and sends; 0x430000 carries 'C' and closes, yet leaves handled false.
  for (const Case& c : cases) {
    // handled starts as the opposite of the expected value, so the check proves that EditorKey
    // writes it rather than leaving it unchanged.
    bool handled = !c.handled;
    EXPECT_EQ(EditorKey(c.message, c.vk, c.lParam, c.sendKey, c.ctrl, c.alt, handled), c.action) << c.name;
    EXPECT_EQ(handled, c.handled) << c.name;
  }
  // DialogKey applies the same send-key rule to Enter, but only when its first flag is set; 'A'
  // passes even with Ctrl.
  EXPECT_EQ(DialogKey(true, ENTER, 1, false), KEY_SEND);
  EXPECT_EQ(DialogKey(true, ENTER, 2, false), KEY_PASS);
  EXPECT_EQ(DialogKey(true, ENTER, 2, true), KEY_SEND);
  EXPECT_EQ(DialogKey(false, ENTER, 1, false), KEY_PASS);
  EXPECT_EQ(DialogKey(true, 'A', 1, true), KEY_PASS);
}

TEST(ChatRules, NamesMoodAndPresence) {
  // The first name is shown only when the flag is set and the name is not empty; otherwise the
  // second name is shown.
  EXPECT_EQ(PeerDisplayName(true, "Bob", "bobby"), "Bob");
  EXPECT_EQ(PeerDisplayName(true, "", "bobby"), "bobby");
  EXPECT_EQ(PeerDisplayName(false, "Bob", "bobby"), "bobby");
  // An empty mood is shown as an ellipsis.
  EXPECT_EQ(MoodText(""), "...");
  EXPECT_EQ(MoodText("sunny"), "sunny");

  const std::string offline = "\xC0\xEB\xCF\xDF", online = "\xD4\xDA\xCF\xDF", away = "\xC0\xEB\xBF\xAA";
  struct Case { uint8_t status; bool active; std::string text; uint8_t face; } cases[] = {
      {0, false, offline, 0}, {1, false, offline, 0}, {1, true, online, 2}, {0, true, online, 2},
      {2, false, online, 2},  {3, false, away, 3},    {3, true, away, 3},   {4, false, "", 4},
  };
  // Status 1 is off-line unless the peer is active, and an active peer shows as on-line even at
  // status 0. Status 3 keeps its own text either way, and status 4 has none. The face status is 0
  // when off-line, 2 when on-line, and otherwise the status itself.
  for (const Case& c : cases) {
    tagPresence p = PeerPresence(c.status, c.active);
    EXPECT_EQ(p.text, c.text) << int(c.status) << c.active;
    EXPECT_EQ(p.faceStatus, c.face) << int(c.status) << c.active;
  }
}

TEST(ChatRules, TypingNoticesAtMostEveryFiveSeconds) {
  // As a window sends: it asks, and takes the time only when it sends.
  CTypingThrottle throttle;
  // Any epoch second serves as the start, since only differences matter.
  long long start = 1700000000;
  EXPECT_TRUE(throttle.Ready(start));
  throttle.Touch(start);
  EXPECT_FALSE(throttle.Ready(start + 4));  // a second window within 5 s: nothing
  // Ready returns true once 5 seconds have passed since the last Touch: 4 seconds is too soon and
  // 5 is enough.
  EXPECT_TRUE(throttle.Ready(start + 5));
  EXPECT_TRUE(throttle.Ready(start + 19)) << "asking alone takes no time";
  throttle.Touch(start + 20);
  EXPECT_FALSE(throttle.Ready(start + 24));
  EXPECT_TRUE(throttle.Ready(start + 25));
}

TEST(ChatRules, AShakeIsSixSquaresEndingWhereItBegan) {
  int x = 0, y = 0, minX = 0, minY = 0;
  for (int step = 0; step < kShakeSteps; ++step) {
    tagShakeStep s = ShakeStep(step);
    x += s.dx;
    y += s.dy;
    minX = std::min(minX, x);
    minY = std::min(minY, y);
  }
  // The steps return to the start, and the furthest point they reach is 4 pixels left and 4 up.
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(minX, -4);
  EXPECT_EQ(minY, -4);
}

// A window's shake as its timer runs it: a start, then a step a tick until
// the last.
struct CShakingWindow {
  // These fields track the running offset, the number of moves, and the offset's extremes, as the
  // window would on screen.
  int step = 0, x = 0, y = 0, moves = 0, minX = 0, minY = 0, maxX = 0, maxY = 0;
  bool shaking = false;
  void Start() {
    // ShakeStartStep receives whether a shake is running and its current step; the step it returns
    // must let the running shake finish and a second one follow whole.
    step = ShakeStartStep(shaking, step);
    shaking = true;
  }
  void Tick() {
    x += ShakeStep(step).dx;
    y += ShakeStep(step).dy;
    minX = std::min(minX, x), minY = std::min(minY, y), maxX = std::max(maxX, x), maxY = std::max(maxY, y);
    ++moves;
    // A step at or past kShakeSteps ends the shake.
    if (++step >= kShakeSteps) shaking = false;
  }
  void TickToRest() {
    // The cap of ten shakes' worth of ticks stops the loop if shaking never clears.
    for (int most = 10 * kShakeSteps; shaking && most > 0; --most) Tick();
  }
};

// A second shake may start after any step of a running one (the peer's
// answer while ours still runs on a slow machine): both are whole shakes, one
// after the other in the same square, and the window ends where it stood.
// A third one that comes while the second waits adds nothing.
TEST(ChatRules, AShakeStartedDuringAnotherFollowsItWhole) {
  // When third is 1, a third Start comes while the second shake is still waiting.
  for (int third : {0, 1}) {
    for (int done = 0; done < kShakeSteps; ++done) {
      SCOPED_TRACE(testing::Message() << "second after " << done << " steps, third " << third);
      CShakingWindow window;
      window.Start();
      for (int i = 0; i < done; ++i) window.Tick();
      window.Start();
      if (third) window.Start();  // the second still waits
      window.TickToRest();
      // There must be exactly two shakes' worth of moves, whatever step the second shake came in
      // at, and the offsets stay inside the one 4 x 4 square.
      EXPECT_EQ(window.moves, 2 * kShakeSteps);
      EXPECT_EQ(window.x, 0);
      EXPECT_EQ(window.y, 0);
      EXPECT_EQ(window.minX, -4);
      EXPECT_EQ(window.minY, -4);
      EXPECT_EQ(window.maxX, 0);
      EXPECT_EQ(window.maxY, 0);
    }
  }
  // Two shakes started at rest, one after the other, also give two whole shakes.
  CShakingWindow atRest;
  atRest.Start();
  atRest.TickToRest();
  atRest.Start();
  atRest.TickToRest();
  EXPECT_EQ(atRest.moves, 2 * kShakeSteps) << "one after the other at rest";
  EXPECT_EQ(atRest.x, 0);
}

TEST(ChatRules, FontSizesOutsideTheListBecomeTen) {
  // Of the sizes tried, 10, 12, 29 and 30 pass unchanged, while 9, 31 and -3 become 10.
  struct Case { int in, out; } cases[] = {{9, 10}, {10, 10}, {12, 12}, {29, 29}, {30, 30}, {31, 10}, {-3, 10}};
  for (const Case& c : cases) EXPECT_EQ(ClampFontSize(c.in), c.out) << c.in;
}

}  // namespace
