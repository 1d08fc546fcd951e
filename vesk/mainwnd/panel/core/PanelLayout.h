// Layout arithmetic of the main panel and the friend list page: where each
// control goes for a client size. The windows apply the result in one
// deferred batch.
#pragma once

#include <map>
#include <vector>

namespace panel {

struct tagPlace {
  int id = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
  int show = -1;  // -1 keep, 0 hide, 1 show
};

// Places that are no dialog control.
const int kPlaceUserList = -1;
const int kPlaceHtmlView = -2;

struct tagPanelLayoutIn {
  int width = 0, height = 0;
  std::map<int, std::pair<int, int>> ownSize;  // control id -> its current size
  int nickRight = 0, nickTop = 0;              // nickname's rectangle before the batch
  bool leftHidden = false;
  int tabOffset = 0;
  bool loginAnimationVisible = false;
  // Web tabs: only with tab rights and a user level.
  bool haveTabRights = false;
  bool haveUserLevel = false;
  int userLevel = 0;
  std::vector<int> tabMinLevels;  // per web tab; -1 when the entry is missing
  std::vector<int> tabHeights;    // client height of each web tab button
};

std::vector<tagPlace> LayoutMainPanel(const tagPanelLayoutIn& in);

// The friend list page: three tab buttons over three trees.
std::vector<tagPlace> LayoutUserList(int cx, int cy, const std::map<int, int>& tabHeights);

}  // namespace panel
