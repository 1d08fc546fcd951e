/*
 * Table-driven GoogleTest cases for PanelBehaviour's pure functions; each failing check streams
 * the input that failed.
 */
#include <gtest/gtest.h>

#include <string>

#include "PanelBehaviour.h"

namespace {

using namespace panel;

// Ids 99, 108 and 206 sit just outside the ranges. ASSERT ends the test when the known flag is
// wrong, since the preset fields would then mean nothing; non-texture ids must give draw item 0.
TEST(PanelBehaviour, SkinPresetsAndTextureItems) {
  struct Case {
    int id;
    bool known;
    int hue, saturation, lightness, item;
  } cases[] = {
      {100, true, 0, 118, 0, 0},    {103, true, -92, 78, 0, 0},   {105, true, -180, 69, 0, 0},
      {107, true, 0, 0, 0, 0},      {200, true, -55, 70, 0, 101}, {202, true, 94, 100, 17, 103},
      {205, true, 0, 0, -10, 106},  {108, false, 0, 0, 0, 0},     {99, false, 0, 0, 0, 0},
      {206, false, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    tagSkinPreset p;
    ASSERT_EQ(c.known, SkinPreset(c.id, p)) << c.id;
    EXPECT_EQ(c.item, TextureDrawItem(c.id)) << c.id;
    if (!c.known) continue;
    EXPECT_EQ(c.hue, p.hue) << c.id;
    EXPECT_EQ(c.saturation, p.saturation) << c.id;
    EXPECT_EQ(c.lightness, p.lightness) << c.id;
  }
}

TEST(PanelBehaviour, TintKeepsTheColourAtNeutralAndTurnsTheHue) {
  EXPECT_EQ(0xB8D0F0u, TintColour(0xB8D0F0, 0, 100, 0));
  // For grey hi equals lo, so s stays 0 and neither the hue nor the saturation can change it.
  EXPECT_EQ(0x808080u, TintColour(0x808080, 120, 150, 0));  // grey has no hue to turn
  uint32_t grey = TintColour(0xB8D0F0, 0, 0, 0);
  EXPECT_EQ((grey >> 16) & 0xFF, grey & 0xFF);               // saturation 0 gives a grey
  uint32_t turned = TintColour(0xFF0000, 120, 100, 0);       // red turned by 120 degrees is green
  EXPECT_EQ(0x00FF00u, turned);
  // l = 128/255 plus 0.5 exceeds 1 and is clamped; with s = 0, q and p are both 1, so every
  // channel is 255.
  EXPECT_EQ(0xFFFFFFu, TintColour(0x808080, 0, 100, 50));    // lightness is clamped
}

TEST(PanelBehaviour, AutoHideSlides) {
  // Up: 50 pixels a tick while the bottom edge is at least 50, then 3 pixels
  // stay on screen.
  struct Up {
    int top, height, newTop;
    bool done;
  } ups[] = {{0, 550, -50, false}, {-500, 550, -550, false}, {-501, 550, -547, true}, {5, 40, -37, true}};
  for (const auto& c : ups) {
    tagSlideStep s = SlideUpStep(c.top, c.height);
    EXPECT_EQ(c.newTop, s.top) << c.top;
    EXPECT_EQ(c.done, s.done) << c.top;
  }
  // Down: 50 a tick while the top edge is at most 50 (passing below 0 by up
  // to 100), then placed at 0.
  struct Down {
    int top, newTop;
    bool done;
  } downs[] = {{-547, -497, false}, {50, 100, false}, {51, 0, true}, {-3, 47, false}, {47, 97, false}, {97, 0, true}};
  for (const auto& c : downs) {
    tagSlideStep s = SlideDownStep(c.top);
    EXPECT_EQ(c.newTop, s.top) << c.top;
    EXPECT_EQ(c.done, s.done) << c.top;
  }
  EXPECT_TRUE(ShouldSlideUp(false, 5, false));
  EXPECT_FALSE(ShouldSlideUp(false, 6, false));
  EXPECT_FALSE(ShouldSlideUp(true, 0, false));
  EXPECT_FALSE(ShouldSlideUp(false, 0, true));
  // 1270 is exactly 10 from the 1280 edge and counts as off screen; 1269 and 1013 are the last
  // positions that do not.
  EXPECT_TRUE(IsOffScreen(1270, 100, 1280, 1024));
  EXPECT_TRUE(IsOffScreen(-1, 100, 1280, 1024));
  EXPECT_TRUE(IsOffScreen(100, 1014, 1280, 1024));
  EXPECT_FALSE(IsOffScreen(1269, 1013, 1280, 1024));
}

// Rows cover each hit kind, a letter text against a letter-bearing id, case sensitivity, the empty
// text and a mixed text; the shown name is checked only for hits.
TEST(PanelBehaviour, FriendSearchRules) {
  struct Case {
    const char* text;
    const char* id;
    const char* remark;
    const char* nick;
    SearchHit hit;
    const char* shown;
  } cases[] = {
      {"12", "81234", "", "abc", SearchHit::Id, ""},           // an id hit shows the (empty) remark
      {"12", "80000", "a12", "b12", SearchHit::Remark, "a12"},
      {"12", "80000", "x", "b12", SearchHit::Nick, "b12"},
      {"ab", "ab000", "x", "y", SearchHit::None, ""},          // letters never search the id
      {"Ab", "1", "ab", "xAbx", SearchHit::Nick, "xAbx"},      // case-sensitive
      {"", "1", "", "", SearchHit::None, ""},
      {"1a", "81a", "z", "z", SearchHit::None, ""},             // not numeric: the id is not searched
  };
  for (const auto& c : cases) {
    SearchHit hit = MatchFriend(c.text, c.id, c.remark, c.nick);
    EXPECT_EQ(c.hit, hit) << c.text << " " << c.nick;
    if (hit != SearchHit::None) {
      EXPECT_EQ(c.shown, SearchShownName(hit, c.remark, c.nick)) << c.text;
    }
  }
  // Three hits give 75 pixels; 20 and 25 hits both cap at 500.
  EXPECT_EQ(75, SearchListHeight(3));
  EXPECT_EQ(500, SearchListHeight(20));
  EXPECT_EQ(500, SearchListHeight(25));
  EXPECT_EQ(0, SearchListHeight(0));
}

TEST(PanelBehaviour, WebPagesAndTheLoginQuery) {
  EXPECT_EQ("http://h/a.aspx", WebPage("http://h/", "/a.aspx"));
  EXPECT_EQ("http://h/a.aspx", WebPage("http://h", "a.aspx"));
  EXPECT_EQ("http://h/a.aspx", WebPage("http://h/", "a.aspx"));
  // The negative key prints with its minus sign, and '?' is used since the address has no query.
  EXPECT_EQ("http://h/?uin=10001&key=-5", WithLoginQuery("http://h/", 10001, -5));
  EXPECT_EQ("http://h/p?x=1&uin=7&key=3", WithLoginQuery("http://h/p?x=1", 7, 3));
  EXPECT_EQ("", WithLoginQuery("", 7, 3));
  struct Host {
    const char* url;
    const char* host;
  } hosts[] = {{"http://Web.Example.com:8080/a?b", "web.example.com"}, {"https://u:p@h.cn/x", "h.cn"},
               {"h.cn/x", "h.cn"},                                   {"", ""}};
  // Covers a port, a user part, an address without a scheme and the empty string.
  for (const auto& h : hosts) EXPECT_EQ(h.host, UrlHost(h.url)) << h.url;
  // The web login goes to the service's host only, joined with '&' when the
  // address has a query.
  EXPECT_EQ("http://svc.cn/tab.aspx?uin=5&key=9", WebTabAddress("svc.cn/tab.aspx", "http://SVC.cn/", 5, 9));
  EXPECT_EQ("http://svc.cn/t?x=1&uin=5&key=9", WebTabAddress("svc.cn/t?x=1", "http://svc.cn/", 5, 9));
  EXPECT_EQ("http://other.cn/tab.aspx", WebTabAddress("other.cn/tab.aspx", "http://svc.cn/", 5, 9));
  // A host that merely begins with the service host is not the same host and gets no login.
  EXPECT_EQ("http://svc.cn.evil.cn/", WebTabAddress("svc.cn.evil.cn/", "http://svc.cn/", 5, 9));
  EXPECT_EQ("about:blank", WebTabAddress("", "http://svc.cn/", 5, 9));
}

}  // namespace
