#include "TabStripModel.h"

#include <algorithm>

namespace glimra {

namespace {
const int kTabPadding = 8;  // added to the caption's width
const int kTabSpacing = 2;  // between tabs
const int kAddTabGap = 5, kAddTabWidth = 30;
const int kArrowWidth = 15;
}  // namespace

void CTabStripModel::SetCount(int count) {
  m_count = std::max(0, count);
  m_rects.resize(static_cast<size_t>(m_count));
  if (m_selection >= m_count) m_selection = m_count - 1;
  if (m_hover >= m_count) m_hover = -1;
  if (m_firstVisible > std::max(0, m_count - 1)) m_firstVisible = std::max(0, m_count - 1);
}

void CTabStripModel::Erase(int index) {
  if (index < 0 || index >= m_count) return;
  m_rects.erase(m_rects.begin() + index);
  --m_count;
  if (m_hover == index) m_hover = -1;
  else if (m_hover > index) --m_hover;
  if (m_selection == index) m_selection = -1;
  else if (m_selection > index) --m_selection;
  if (m_firstVisible > std::max(0, m_count - 1)) m_firstVisible = std::max(0, m_count - 1);
}

void CTabStripModel::Swap(int a, int b) {
  if (a < 0 || b < 0 || a >= m_count || b >= m_count) return;
  std::swap(m_rects[static_cast<size_t>(a)], m_rects[static_cast<size_t>(b)]);
}

void CTabStripModel::Reset() {
  m_count = 0;
  m_rects.clear();
  m_selection = m_hover = -1;
  m_firstVisible = m_lastDrawn = m_offset = 0;
  m_overflow = false;
  m_addPressed = m_addHot = false;
}

tagGridRect CTabStripModel::Shifted(int index) const {
  if (index < 0 || index >= m_count) return tagGridRect();
  return m_rects[static_cast<size_t>(index)].Offset(-m_offset, 0);
}

void CTabStripModel::Layout(const std::vector<int>& captionWidths, const tagGridRect& client) {
  SetCount(static_cast<int>(captionWidths.size()));
  const int t = client.top, b = client.bottom, r = client.right;
  int x = 0;
  for (int i = 0; i < m_count; ++i) {
    int w = std::max(0, captionWidths[static_cast<size_t>(i)]);
    m_rects[static_cast<size_t>(i)] = {x, t + 1, x + w + kTabPadding, b - 1};
    x += w + kTabPadding + kTabSpacing;
  }
  if (m_count == 0 || m_rects.back().right < r - m_reserve) m_firstVisible = 0;
  m_offset = 0;
  for (int i = 0; i < m_firstVisible; ++i) m_offset += m_rects[static_cast<size_t>(i)].Width() + kTabSpacing;

  m_overflow = false;
  m_lastDrawn = m_firstVisible;
  for (int i = m_firstVisible; i < m_count; ++i) {
    if (Shifted(i).right > r - m_reserve) {
      m_overflow = true;
      break;
    }
    m_lastDrawn = i + 1;
  }
  if (m_firstVisible != 0) {
    m_overflow = true;
    m_left.disabled = false;
  }

  if (m_hasAddTab && m_overflow) {
    m_addRect = {r - 90, t, r - 60, b};
    m_leftRect = {r - 60, t, r - 60 + kArrowWidth, b};
    m_rightRect = {r - 45, t, r - 45 + kArrowWidth, b};
    return;
  }
  if (m_hasAddTab) {
    if (m_lastDrawn > 0) {
      tagGridRect last = Shifted(m_lastDrawn - 1);
      m_addRect = {last.right + kAddTabGap, last.top, last.right + kAddTabGap + kAddTabWidth, last.bottom};
    } else {
      m_addRect = {kAddTabGap, 0, kAddTabGap + kAddTabWidth, 0};  // no height: never hit
    }
  }
  m_leftRect = {r - 2 * kArrowWidth, t, r - kArrowWidth, b};
  m_rightRect = {r - kArrowWidth, t, r, b};
}

int CTabStripModel::TabAt(int x, int y) const {
  for (int i = 0; i < m_count; ++i)
    if (Shifted(i).Contains(x, y)) return i;
  return -1;
}

void CTabStripModel::ClickLeftArrow() {
  --m_firstVisible;
  if (!m_left.disabled) m_left.Set(false, true, false, false);
  if (m_firstVisible >= 0) {
    m_right.Set(true, false, false, false);
  } else {
    m_firstVisible = 0;
    m_left.Set(false, false, false, true);
  }
}

void CTabStripModel::ClickRightArrow(int clientRight) {
  if (!m_right.disabled) m_right.Set(false, true, false, false);
  for (int i = std::max(0, m_firstVisible); i < m_count; ++i) {
    if (Shifted(i).right > clientRight - 90) {
      if (++m_firstVisible > m_count - 1) {
        m_firstVisible = std::max(0, m_count - 1);
        m_right.Set(false, false, false, true);
      }
      return;
    }
  }
  m_right.Set(false, false, false, true);
}

CTabStripModel::tagPress CTabStripModel::LeftDown(int x, int y, int clientRight) {
  tagPress press;
  if (m_overflow && m_leftRect.Contains(x, y)) {
    ClickLeftArrow();
    press.redraw = true;
    return press;
  }
  if (m_overflow && m_rightRect.Contains(x, y)) {
    ClickRightArrow(clientRight);
    press.redraw = true;
    return press;
  }
  for (int i = 0; i < m_count; ++i) {
    tagGridRect tab = Shifted(i);
    if (tab.Contains(x, y) && tab.right < clientRight - m_reserve && i != m_selection) {
      press.previous = m_selection;
      press.newTab = i;
      press.redraw = true;
      m_selection = i;
      break;
    }
  }
  if (m_hasAddTab && m_addRect.Contains(x, y)) {
    m_addPressed = true;
    press.redraw = true;
  }
  return press;
}

bool CTabStripModel::LeftUp(int x, int y, bool* addRequested) {
  *addRequested = false;
  if (!m_left.disabled) m_left.Set(true, false, false, false);
  if (!m_right.disabled) m_right.Set(true, false, false, false);
  if (!m_hasAddTab) return false;
  *addRequested = m_addRect.Contains(x, y);
  bool redraw = m_addPressed;
  m_addPressed = false;
  return redraw;
}

bool CTabStripModel::MouseMove(int x, int y) {
  if (m_overflow && m_leftRect.Contains(x, y)) {
    if (!m_left.disabled) m_left.Set(false, false, true, false);
    return true;
  }
  if (m_overflow && m_rightRect.Contains(x, y)) {
    if (!m_right.disabled) m_right.Set(false, false, true, false);
    return true;
  }
  bool redraw = false;
  int tab = TabAt(x, y);
  if (tab != -1) {
    m_hover = tab;
    m_addHot = false;
    redraw = true;
  }
  if (m_hasAddTab && m_addRect.Contains(x, y)) {
    m_hover = -1;
    m_addHot = true;
    redraw = true;
  }
  return redraw;
}

bool CTabStripModel::Tick(int x, int y) {
  bool redraw = false;
  if (m_overflow) {
    for (auto* arrow : {&m_left, &m_right}) {
      const tagGridRect& rect = arrow == &m_left ? m_leftRect : m_rightRect;
      if (!rect.Contains(x, y) && !arrow->disabled && !arrow->normal) {
        arrow->Set(true, false, false, false);
        redraw = true;
      }
    }
  }
  if (m_hover >= m_count) m_hover = -1;
  if (m_hover != -1 && !m_addHot) {
    if (!Shifted(m_hover).Contains(x, y)) {
      m_hover = -1;
      m_addHot = false;
      redraw = true;
    }
  } else if (m_addHot && m_hover == -1 && !m_addRect.Contains(x, y)) {
    m_addHot = false;
    redraw = true;
  }
  return redraw;
}

}  // namespace glimra
