// Rules of the main panel's behaviour that need no window: the skin colour
// presets, the slides of the auto-hide at the top screen edge, restoring an
// off-screen panel, and the friend search of the search box.
#pragma once

#include <cstdint>
#include <string>

namespace panel {

// A colour (100..107) or texture (200..205) preset: hue, saturation,
// lightness. False for any other id.
struct tagSkinPreset {
  int hue = 0, saturation = 0, lightness = 0;
};
bool SkinPreset(int id, tagSkinPreset& preset);
bool IsTexturePreset(int id);
// The draw item of the main panel that a texture shows (101..106), 0 else.
int TextureDrawItem(int id);

// The panel's tint: a base colour (0xRRGGBB) turned by hue (-180..180
// degrees), its saturation scaled by saturation/100 and its lightness moved
// by lightness percent (-50..50). (0, 100, 0) keeps the colour.
uint32_t TintColour(uint32_t rgb, int hue, int saturation, int lightness);

// One tick of the slide up: the new top edge; done when the panel is hidden
// with 3 pixels left on screen.
struct tagSlideStep {
  int top = 0;
  bool done = false;
};
tagSlideStep SlideUpStep(int top, int height);
// One tick of the slide down: 50 pixels a tick until the top edge is above
// 50, then placed at 0.
tagSlideStep SlideDownStep(int top);
// Timer 12's condition for starting the slide up.
bool ShouldSlideUp(bool cursorInside, int top, bool hiddenAtTop);

// Restoring from the tray: whether the panel is put back on screen (left =
// screenWidth - 250 - 10, top 20, 250 x 550).
bool IsOffScreen(int left, int top, int screenWidth, int screenHeight);

// The search box's rule for one friend: where the text was found first.
enum class SearchHit { None, Id, Remark, Nick };
// Numeric texts are looked for in the id, then the remark, then the
// nickname; other texts only in the remark and the nickname (substring,
// case-sensitive). An empty text finds nothing.
SearchHit MatchFriend(const std::string& text, const std::string& idText, const std::string& remark,
                      const std::string& nick);
// The name a hit shows: the nickname when the nickname matched, else the
// remark name (also for an id match).
const std::string& SearchShownName(SearchHit hit, const std::string& remark, const std::string& nick);
// The drop-down's height for a number of hits: 25 pixels a row, at most 500.
int SearchListHeight(size_t hits);

// A page of a configured web host: base and path joined with one "/".
std::string WebPage(const std::string& base, const std::string& path);
// The address with the web login appended: "uin=<id>&key=<key>", joined
// with "?" or, when the address has a query already, with "&".
std::string WithLoginQuery(const std::string& url, int64_t id, int32_t key);

// The host of an address (scheme, user part, port, path and query left out),
// in lower case; empty when there is none.
std::string UrlHost(const std::string& url);
// A web tab's page: "http://" + its address; the web login goes only to the
// configured service host (other hosts get the page without it).
std::string WebTabAddress(const std::string& address, const std::string& serviceHost, int64_t id, int32_t key);

}  // namespace panel
