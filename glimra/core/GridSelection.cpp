/*
 * Keeps one flag per item in m_marks and mirrors the set flags as ascending indices in m_list,
 * updated with every change to the marks. m_nCurrent and m_nHot hold an index or -1. Ctrl-click,
 * marquee and select all clear the current item, while a plain click or a right click on an
 * unmarked item clears the marks.
 */
#include "GridSelection.h"

#include <algorithm>

namespace glimra {

// Growing adds unmarked items. Example: with 10 items and current 8, Resize(5) drops marks 5 to 9
// and clears current.
void CGridSelection::Resize(int items) {
  m_marks.resize(static_cast<size_t>(std::max(0, items)), false);
  RebuildList();
  if (m_nCurrent >= items) m_nCurrent = -1;
  if (m_nHot >= items) m_nHot = -1;
}

void CGridSelection::RebuildList() {
  m_list.clear();
  for (size_t i = 0; i < m_marks.size(); ++i)
    if (m_marks[i]) m_list.push_back(static_cast<int>(i));
}

bool CGridSelection::IsMarked(int index) const {
  return index >= 0 && index < Count() && m_marks[static_cast<size_t>(index)];
}

bool CGridSelection::SetMarked(int index, bool marked) {
  if (index < 0 || index >= Count()) return false;
  m_marks[static_cast<size_t>(index)] = marked;
  RebuildList();
  return true;
}

void CGridSelection::ClearMarks() {
  std::fill(m_marks.begin(), m_marks.end(), false);
  m_list.clear();
}

void CGridSelection::Click(int index, bool ctrl) {
  if (index < 0 || index >= Count()) return;
  if (ctrl) {
    m_nCurrent = -1;
    SetMarked(index, !IsMarked(index));
    return;
  }
  ClearMarks();
  m_nCurrent = index;
}

void CGridSelection::ClickNothing() {
  m_nHot = -1;
  ClearMarks();
}

bool CGridSelection::RightClick(int index) {
  if (index < 0 || index >= Count() || IsMarked(index)) return false;
  ClearMarks();
  m_nCurrent = index;
  return true;
}

void CGridSelection::SelectAll() {
  m_nCurrent = -1;
  std::fill(m_marks.begin(), m_marks.end(), true);
  RebuildList();
}

// Only valid indices set any, so a marquee that catches no item keeps the current item.
void CGridSelection::MarqueeMark(const std::vector<int>& indices) {
  bool any = false;
  for (int i : indices) {
    if (i < 0 || i >= Count()) continue;
    m_marks[static_cast<size_t>(i)] = true;
    any = true;
  }
  RebuildList();
  if (any) m_nCurrent = -1;
}

// Example: with marks at 2 and 5 and current 7, Remove(3) leaves marks at 2 and 4 and current 6.
void CGridSelection::Remove(int index) {
  if (index < 0 || index >= Count()) return;
  m_marks.erase(m_marks.begin() + index);
  RebuildList();
  if (m_nCurrent == index) m_nCurrent = -1;
  else if (m_nCurrent > index) --m_nCurrent;
  m_nHot = -1;
}

void CGridSelection::RemoveMany(std::vector<int> indices) {
  std::sort(indices.begin(), indices.end());
  indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
  // From the back, so the earlier indices stay valid.
  for (auto it = indices.rbegin(); it != indices.rend(); ++it) Remove(*it);
}

}  // namespace glimra
