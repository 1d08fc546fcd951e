// The state and layout of an emoticon group tab strip: tab rectangles from
// caption widths, horizontal scrolling by whole tabs with two arrows, hover,
// selection and (in the manager's strip) the add-group tab. The window class
// measures captions, draws and forwards the mouse; everything it decides is
// here. Portable (no <windows.h>).
#pragma once

#include <vector>

#include "GridGeometry.h"

namespace glimra {

struct tagArrowState {
  bool normal = true;
  bool pressed = false;
  bool hot = false;
  bool disabled = false;
  void Set(bool n, bool p, bool h, bool d) { normal = n; pressed = p; hot = h; disabled = d; }
};

class CTabStripModel {
 public:
  // reserve: pixels at the right end kept for the arrows (30 in the picker's
  // strip); the manager's strip reserves 90 and has an add-group tab.
  CTabStripModel(int reserve, bool hasAddTab) : m_nReserve(reserve), m_bHasAddTab(hasAddTab) {}

  // ---- tabs ----
  int Count() const { return m_nCount; }
  void SetCount(int count);  // tabs appended or erased at the end
  void Erase(int index);     // one tab removed: selection and hover kept in range
  void Swap(int a, int b);   // rectangles follow their tabs until the next layout
  void Reset();

  int Selection() const { return m_nSelection; }
  void SetSelection(int index) { m_nSelection = index; }
  int Hover() const { return m_nHover; }
  void SetHover(int index) { m_nHover = index; }

  // ---- layout, on every draw ----
  // Lays the tabs out over the client rectangle from their caption widths.
  void Layout(const std::vector<int>& captionWidths, const tagGridRect& client);
  // Tab rectangles: unscrolled, and shifted left by the scroll offset.
  const std::vector<tagGridRect>& TabRects() const { return m_rects; }
  tagGridRect Shifted(int index) const;
  // Tabs drawn by the last layout: [FirstVisible, LastDrawn).
  int FirstVisible() const { return m_nFirstVisible; }
  int LastDrawn() const { return m_nLastDrawn; }
  int ScrollOffset() const { return m_nOffset; }
  bool Overflow() const { return m_bOverflow; }
  tagGridRect LeftArrow() const { return m_leftRect; }
  tagGridRect RightArrow() const { return m_rightRect; }
  tagGridRect AddTab() const { return m_addRect; }

  tagArrowState& LeftState() { return m_left; }
  tagArrowState& RightState() { return m_right; }
  bool AddPressed() const { return m_bAddPressed; }
  bool AddHot() const { return m_bAddHot; }

  // ---- mouse ----
  struct tagPress {
    int newTab = -1;     // the tab that became selected (tell the owner), or -1
    int previous = -1;   // the selection before it
    bool redraw = false;
  };
  // Left press: the arrows scroll by one tab; a tab other than the selected
  // one becomes the selection; the add-group tab shows pressed.
  tagPress LeftDown(int x, int y, int clientRight);
  // Left release: the arrows return to normal. true in *addRequested when it
  // lands on the add-group tab (the owner is then asked for a new group);
  // the result says whether to redraw.
  bool LeftUp(int x, int y, bool* addRequested);
  // Mouse move: true when the strip must be redrawn.
  bool MouseMove(int x, int y);
  // Hover check of the timer with the cursor in client coordinates: true when
  // the strip must be redrawn.
  bool Tick(int x, int y);
  // The tab whose shifted rectangle contains the point, or -1.
  int TabAt(int x, int y) const;

 private:
  void ClickLeftArrow();
  void ClickRightArrow(int clientRight);

  const int m_nReserve;
  const bool m_bHasAddTab;
  int m_nCount = 0;
  int m_nSelection = -1;
  int m_nHover = -1;
  int m_nFirstVisible = 0;
  int m_nLastDrawn = 0;
  int m_nOffset = 0;
  bool m_bOverflow = false;
  bool m_bAddPressed = false;
  bool m_bAddHot = false;
  std::vector<tagGridRect> m_rects;
  tagGridRect m_leftRect, m_rightRect, m_addRect;
  tagArrowState m_left, m_right;
};

}  // namespace glimra
