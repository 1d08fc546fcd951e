// What the manager's image grid has selected: one current item, or several
// marked items (Ctrl-click, marquee, select all), and the item under the
// mouse. Removing items keeps every index in range. Portable.
#pragma once

#include <vector>

namespace glimra {

class CGridSelection {
 public:
  // The number of items changed (items appended or the grid reloaded); marks
  // of items that remain are kept.
  void Resize(int items);
  int Count() const { return static_cast<int>(m_marks.size()); }

  int Current() const { return m_nCurrent; }
  void SetCurrent(int index) { m_nCurrent = index; }  // no range check, as the grid's SetCurSel
  int Hot() const { return m_nHot; }
  void SetHot(int index) { m_nHot = index; }

  bool IsMarked(int index) const;
  bool SetMarked(int index, bool marked);
  // Ascending indices of the marked items.
  const std::vector<int>& List() const { return m_list; }
  // No current item and at least one marked item.
  bool HasMultiSelection() const { return m_nCurrent == -1 && !m_list.empty(); }

  // A left click on an item: with Ctrl it toggles the item's mark and clears
  // the current item; without, the item becomes the only selection.
  void Click(int index, bool ctrl);
  // A left click on no item: the marks go, the current item stays.
  void ClickNothing();
  // A right click on an item: a marked item keeps the multi-selection, any
  // other becomes the only selection. true when the selection changed.
  bool RightClick(int index);
  void SelectAll();
  void ClearMarks();
  // Marks the items (added, never removed); when any was given the current
  // item goes.
  void MarqueeMark(const std::vector<int>& indices);

  // Item index removed: marks and indices after it move down one; the
  // current item is cleared when it was the one removed; the hot item goes.
  void Remove(int index);
  // Removes several items (ascending, duplicates ignored) as Remove does.
  void RemoveMany(std::vector<int> indices);

 private:
  void RebuildList();

  std::vector<bool> m_marks;
  std::vector<int> m_list;
  int m_nCurrent = -1;
  int m_nHot = -1;
};

}  // namespace glimra
