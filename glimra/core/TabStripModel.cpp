/*
 * Lays tabs out end to end from caption widths, scrolls them by whole tabs and turns mouse
 * positions into selection, hover and arrow states. Arrow clicks only move m_nFirstVisible. The
 * scroll offset, drawn range and overflow follow at the next Layout, which the owner runs on the
 * redraw it is told to do. SetCount, Erase and Reset keep the stored indices in range.
 */
#include "TabStripModel.h"

#include <algorithm>

namespace glimra {

namespace {
// Each tab is its caption width plus 8 wide, and the next one starts 2 further on: widths 40 and
// 60 give tabs from 0 to 48 and from 50 to 118.
const int kTabPadding = 8;  // added to the caption's width
const int kTabSpacing = 2;  // between tabs
const int kAddTabGap = 5, kAddTabWidth = 30;
const int kArrowWidth = 15;
}  // namespace

// A selection past the end moves to the last tab, or to -1 when there are none, while a stale
// hover is dropped.
void CTabStripModel::SetCount(int count) {
  m_nCount = std::max(0, count);
  m_rects.resize(static_cast<size_t>(m_nCount));
  if (m_nSelection >= m_nCount) m_nSelection = m_nCount - 1;
  if (m_nHover >= m_nCount) m_nHover = -1;
  if (m_nFirstVisible > std::max(0, m_nCount - 1)) m_nFirstVisible = std::max(0, m_nCount - 1);
}

// Indices above the removed tab move down by one so they keep naming the same tab, and an index on
// the removed tab becomes -1.
void CTabStripModel::Erase(int index) {
  if (index < 0 || index >= m_nCount) return;
  m_rects.erase(m_rects.begin() + index);
  --m_nCount;
  if (m_nHover == index) m_nHover = -1;
  else if (m_nHover > index) --m_nHover;
  if (m_nSelection == index) m_nSelection = -1;
  else if (m_nSelection > index) --m_nSelection;
  if (m_nFirstVisible > std::max(0, m_nCount - 1)) m_nFirstVisible = std::max(0, m_nCount - 1);
}

// Only the rectangles move: the selection and hover indices stay where they are.
void CTabStripModel::Swap(int a, int b) {
  if (a < 0 || b < 0 || a >= m_nCount || b >= m_nCount) return;
  std::swap(m_rects[static_cast<size_t>(a)], m_rects[static_cast<size_t>(b)]);
}

void CTabStripModel::Reset() {
  m_nCount = 0;
  m_rects.clear();
  m_nSelection = m_nHover = -1;
  m_nFirstVisible = m_nLastDrawn = m_nOffset = 0;
  m_bOverflow = false;
  m_bAddPressed = m_bAddHot = false;
}

// An index out of range gives a default-constructed rectangle.
tagGridRect CTabStripModel::Shifted(int index) const {
  if (index < 0 || index >= m_nCount) return tagGridRect();
  return m_rects[static_cast<size_t>(index)].Offset(-m_nOffset, 0);
}

void CTabStripModel::Layout(const std::vector<int>& captionWidths, const tagGridRect& client) {
  SetCount(static_cast<int>(captionWidths.size()));
  const int t = client.top, b = client.bottom, r = client.right;
  int x = 0;
  for (int i = 0; i < m_nCount; ++i) {
    int w = std::max(0, captionWidths[static_cast<size_t>(i)]);
    m_rects[static_cast<size_t>(i)] = {x, t + 1, x + w + kTabPadding, b - 1};
    x += w + kTabPadding + kTabSpacing;
  }
  if (m_nCount == 0 || m_rects.back().right < r - m_nReserve) m_nFirstVisible = 0;
  m_nOffset = 0;
  // The sum lands on the first visible tab's left edge, so that tab is drawn from x = 0: with
  // widths 40 and 60 and FirstVisible 1, the offset is 48 + 2 = 50.
  for (int i = 0; i < m_nFirstVisible; ++i) m_nOffset += m_rects[static_cast<size_t>(i)].Width() + kTabSpacing;

  m_bOverflow = false;
  m_nLastDrawn = m_nFirstVisible;
  // The first tab crossing r - m_nReserve marks overflow, and LastDrawn stays one past the last
  // tab that fits.
  for (int i = m_nFirstVisible; i < m_nCount; ++i) {
    if (Shifted(i).right > r - m_nReserve) {
      m_bOverflow = true;
      break;
    }
    m_nLastDrawn = i + 1;
  }
  // Tabs hidden on the left also keep the arrows shown, and they keep the left arrow enabled.
  if (m_nFirstVisible != 0) {
    m_bOverflow = true;
    m_left.disabled = false;
  }

  if (m_bHasAddTab && m_bOverflow) {
    // The add tab, the left arrow and the right arrow fill the span from r-90 to r-30, matching
    // the manager strip's reserve of 90.
    m_addRect = {r - 90, t, r - 60, b};
    m_leftRect = {r - 60, t, r - 60 + kArrowWidth, b};
    m_rightRect = {r - 45, t, r - 45 + kArrowWidth, b};
    return;
  }
  if (m_bHasAddTab) {
    if (m_nLastDrawn > 0) {
      tagGridRect last = Shifted(m_nLastDrawn - 1);
      m_addRect = {last.right + kAddTabGap, last.top, last.right + kAddTabGap + kAddTabWidth, last.bottom};
    } else {
      m_addRect = {kAddTabGap, 0, kAddTabGap + kAddTabWidth, 0};  // no height: never hit
    }
  }
  m_leftRect = {r - 2 * kArrowWidth, t, r - kArrowWidth, b};
  m_rightRect = {r - kArrowWidth, t, r, b};
}

int CTabStripModel::TabAt(int x, int y) const {
  for (int i = 0; i < m_nCount; ++i)
    if (Shifted(i).Contains(x, y)) return i;
  return -1;
}

void CTabStripModel::ClickLeftArrow() {
  // From 0 the index would reach -1, so it is put back to 0 and the left arrow is disabled;
  // otherwise the right arrow is enabled again.
  --m_nFirstVisible;
  if (!m_left.disabled) m_left.Set(false, true, false, false);
  if (m_nFirstVisible >= 0) {
    m_right.Set(true, false, false, false);
  } else {
    m_nFirstVisible = 0;
    m_left.Set(false, false, false, true);
  }
}

void CTabStripModel::ClickRightArrow(int clientRight) {
  if (!m_right.disabled) m_right.Set(false, true, false, false);
  // A tab crossing clientRight - 90 means more tabs are hidden, so scrolling advances by one tab.
  // If no tab crosses it, the arrow is disabled instead.
  for (int i = std::max(0, m_nFirstVisible); i < m_nCount; ++i) {
    if (Shifted(i).right > clientRight - 90) {
      if (++m_nFirstVisible > m_nCount - 1) {
        m_nFirstVisible = std::max(0, m_nCount - 1);
        m_right.Set(false, false, false, true);
      }
      return;
    }
  }
  m_right.Set(false, false, false, true);
}

CTabStripModel::tagPress CTabStripModel::LeftDown(int x, int y, int clientRight) {
  tagPress press;
  if (m_bOverflow && m_leftRect.Contains(x, y)) {
    ClickLeftArrow();
    press.redraw = true;
    return press;
  }
  if (m_bOverflow && m_rightRect.Contains(x, y)) {
    ClickRightArrow(clientRight);
    press.redraw = true;
    return press;
  }
  for (int i = 0; i < m_nCount; ++i) {
    tagGridRect tab = Shifted(i);
    // A tab reaching into the reserved area cannot be chosen, and pressing the tab that is already
    // selected reports nothing.
    if (tab.Contains(x, y) && tab.right < clientRight - m_nReserve && i != m_nSelection) {
      press.previous = m_nSelection;
      press.newTab = i;
      press.redraw = true;
      m_nSelection = i;
      break;
    }
  }
  if (m_bHasAddTab && m_addRect.Contains(x, y)) {
    m_bAddPressed = true;
    press.redraw = true;
  }
  return press;
}

// The add request depends only on where the release lands, not on m_bAddPressed.
bool CTabStripModel::LeftUp(int x, int y, bool* addRequested) {
  *addRequested = false;
  if (!m_left.disabled) m_left.Set(true, false, false, false);
  if (!m_right.disabled) m_right.Set(true, false, false, false);
  if (!m_bHasAddTab) return false;
  *addRequested = m_addRect.Contains(x, y);
  bool redraw = m_bAddPressed;
  m_bAddPressed = false;
  return redraw;
}

// Moving off everything changes nothing here; Tick clears a stale hover. The add tab is checked
// last, so it wins over a tab match.
bool CTabStripModel::MouseMove(int x, int y) {
  if (m_bOverflow && m_leftRect.Contains(x, y)) {
    if (!m_left.disabled) m_left.Set(false, false, true, false);
    return true;
  }
  if (m_bOverflow && m_rightRect.Contains(x, y)) {
    if (!m_right.disabled) m_right.Set(false, false, true, false);
    return true;
  }
  bool redraw = false;
  int tab = TabAt(x, y);
  if (tab != -1) {
    m_nHover = tab;
    m_bAddHot = false;
    redraw = true;
  }
  if (m_bHasAddTab && m_addRect.Contains(x, y)) {
    m_nHover = -1;
    m_bAddHot = true;
    redraw = true;
  }
  return redraw;
}

// The arrows, the tab hover and the add tab's hot state each fall back once the cursor has left
// their rectangle.
bool CTabStripModel::Tick(int x, int y) {
  bool redraw = false;
  if (m_bOverflow) {
    for (auto* arrow : {&m_left, &m_right}) {
      const tagGridRect& rect = arrow == &m_left ? m_leftRect : m_rightRect;
      if (!rect.Contains(x, y) && !arrow->disabled && !arrow->normal) {
        arrow->Set(true, false, false, false);
        redraw = true;
      }
    }
  }
  // A hover left past the end by removed tabs is dropped before it is looked up.
  if (m_nHover >= m_nCount) m_nHover = -1;
  if (m_nHover != -1 && !m_bAddHot) {
    if (!Shifted(m_nHover).Contains(x, y)) {
      m_nHover = -1;
      m_bAddHot = false;
      redraw = true;
    }
  } else if (m_bAddHot && m_nHover == -1 && !m_addRect.Contains(x, y)) {
    m_bAddHot = false;
    redraw = true;
  }
  return redraw;
}

}  // namespace glimra
