/*
 * Computes, without touching any window, the position, size and show state of each main-panel
 * control, and of the friend list page's tabs and trees, for a client size. A Builder gathers
 * tagPlace entries in call order. Sizes that are kept come from ownSize, which yields 0 x 0 for
 * ids it lacks. The caller gathers these sizes and the panel state beforehand and applies the
 * returned list itself.
 */
#include "PanelLayout.h"

#include <cstddef>

#include "res/PanelResource.h"

namespace panel {

namespace {
// Holds a reference to the input, so it lives only inside one LayoutMainPanel call; At keeps the
// control's current size, Sized sets a new one.
struct Builder {
  const tagPanelLayoutIn& in;
  std::vector<tagPlace> out;
  std::pair<int, int> Own(int id) const {
    auto it = in.ownSize.find(id);
    return it == in.ownSize.end() ? std::pair<int, int>(0, 0) : it->second;
  }
  void At(int id, int x, int y, int show = -1) {
    std::pair<int, int> s = Own(id);
    Sized(id, x, y, s.first, s.second, show);
  }
  void Sized(int id, int x, int y, int cx, int cy, int show = -1) {
    tagPlace p;
    p.id = id; p.x = x; p.y = y; p.cx = cx; p.cy = cy; p.show = show;
    out.push_back(p);
  }
};
}  // namespace

std::vector<tagPlace> LayoutMainPanel(const tagPanelLayoutIn& in) {
  Builder b{in, {}};
  const int W = in.width, H = in.height;
  // Restore and maximise share one spot.
  b.Sized(IDC_RESTORE_BUTTON, W - 44, 4, 19, 15);
  b.Sized(IDC_MAX_BUTTON, W - 44, 4, 19, 15);
  b.Sized(IDC_MIN_BUTTON, W - 65, 4, 19, 15);
  b.Sized(IDC_MAIN_MENU, W - 86, 4, 19, 15);
  b.At(IDC_NICKNAME, 80, 26);
  b.At(IDC_STATUS_BUTTON, in.nickRight, in.nickTop - 1);
  b.Sized(IDC_SIGNATURE_BUTTON, 75, 42, W - 95, b.Own(IDC_SIGNATURE_BUTTON).second);
  b.Sized(IDC_SIGNATURE_EDIT, 75, 42, W - 95, b.Own(IDC_SIGNATURE_EDIT).second);
  b.Sized(IDC_SEARCH_EDIT, 10, 100, W - 50, 19);
  b.At(IDC_COLOR_BUTTON, W - b.Own(IDC_COLOR_BUTTON).first - 5, 66);
  // These three are shrunk to nothing at the origin.
  b.Sized(IDC_MEETING_BUTTON, 0, 0, 0, 0);
  b.Sized(IDC_VOIP_BUTTON, 0, 0, 0, 0);
  b.Sized(IDC_GAME_BUTTON, 0, 0, 0, 0);
  b.At(IDC_SYSTEM_BUTTON, 80, 66);
  b.At(IDC_PERSONAL_BUTTON, 105, 66);
  b.At(IDC_MESSAGE_BUTTON, 130, 66);
  b.At(IDC_MAP_BUTTON, 155, 66);
  b.At(IDC_FIND_BUTTON, W - b.Own(IDC_FIND_BUTTON).first - 10, H - b.Own(IDC_FIND_BUTTON).second - 25);
  b.At(IDC_HIDE_LEFT, 4, H - 77);
  b.At(IDC_LOGIN_ANIMATION, (W - b.Own(IDC_LOGIN_ANIMATION).first) / 2,
       (H - b.Own(IDC_LOGIN_ANIMATION).second) / 2 - 60);
  b.At(IDC_CANCEL_LOGIN, (W - b.Own(IDC_CANCEL_LOGIN).first) / 2 + 5,
       (H - b.Own(IDC_CANCEL_LOGIN).second) / 2 + 50);
  // What the login waits for, across the panel between the two.
  b.Sized(IDC_LOGIN_STATE, 5, (H - b.Own(IDC_LOGIN_STATE).second) / 2 + 25, W - 10, b.Own(IDC_LOGIN_STATE).second);
  b.At(IDC_TAB_UP, 8, H - 120);
  b.At(IDC_TAB_DOWN, 8, H - 100);
  b.At(IDC_ADVERT_LEFT, 120, H - 42);
  b.At(IDC_ADVERT_RIGHT, 140, H - 42);
  b.Sized(IDC_ADVERT_LINE, 45, H - 22, W - 46, 15);

  // The friend tab hides while the tab list is scrolled or the login animation runs; with the left
  // column hidden, its visibility is left as it is.
  int friendTabShow = (in.tabOffset != 0 || in.loginAnimationVisible) ? 0 : (in.leftHidden ? -1 : 1);
  b.At(IDC_FRIEND_TAB, 4, 120, friendTabShow);
  if (in.haveTabRights && in.haveUserLevel) {
    for (size_t i = 0; i < in.tabMinLevels.size(); ++i) {
      int minLevel = in.tabMinLevels[i];
      // A skipped tab keeps its index in the y formula, so later tabs do not move up into its
      // slot.
      if (minLevel < 0 || minLevel > in.userLevel) continue;  // the slot stays empty
      int h = i < in.tabHeights.size() ? in.tabHeights[i] : 0;
      // Tab i sits one row below the friend tab, moved up a row per offset. With height 20, tab 0
      // lands at 144 for offset 0 and at 120 for offset 1.
      int y = (1 - in.tabOffset + static_cast<int>(i)) * (h + 4) + 120;
      bool inside = y >= 120 && y <= H - 145 && !in.loginAnimationVisible;
      int show = inside ? (in.leftHidden ? -1 : 1) : 0;
      b.At(IDC_WEB_TAB_FIRST + static_cast<int>(i), 4, y, show);
    }
  }
  b.Sized(IDC_PANEL_FACE, 8, 23, 60, 60);
  // The friend list page begins below the search box (at 115 it lay on it).
  if (in.leftHidden) {
    // With the left column hidden, both pages start at x 5 instead of 35 and grow by those 30
    // pixels.
    b.Sized(kPlaceUserList, 5, 121, W - 8, H - 201);
    b.Sized(kPlaceHtmlView, 5, 120, W - 8, H - 200);
  } else {
    b.Sized(kPlaceUserList, 35, 121, W - 38, H - 201);
    b.Sized(kPlaceHtmlView, 35, 120, W - 38, H - 200);
  }
  return b.out;
}

std::vector<tagPlace> LayoutUserList(int cx, int cy, const std::map<int, int>& tabHeights) {
  std::vector<tagPlace> out;
  const int tabs[] = {IDC_TAB_FRIENDS, IDC_TAB_GROUPS, IDC_TAB_RECENT};
  // Integer thirds: cx 250 gives x 0, 83 and 166, each 83 wide.
  const int xs[] = {0, cx / 3, 2 * cx / 3};
  for (int i = 0; i < 3; ++i) {
    auto it = tabHeights.find(tabs[i]);
    tagPlace p;
    // A tab missing from tabHeights gets height 0.
    p.id = tabs[i]; p.x = xs[i]; p.y = 5; p.cx = cx / 3; p.cy = it == tabHeights.end() ? 0 : it->second;
    out.push_back(p);
  }
  for (int id : {IDC_FRIEND_TREE, IDC_GROUP_TREE, IDC_RECENT_TREE}) {
    tagPlace p;
    p.id = id; p.x = 0; p.y = 33; p.cx = cx; p.cy = cy - 33;
    out.push_back(p);
  }
  return out;
}

}  // namespace panel
