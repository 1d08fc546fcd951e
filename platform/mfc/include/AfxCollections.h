// Growable arrays with the usual member names, over the standard library.
#pragma once

#include "AfxString.h"

#include <vector>

// A growable array; indexes out of range are ignored by the setters and give a
// default element from the getters.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray {
 public:
  INT_PTR GetSize() const { return static_cast<INT_PTR>(m_data.size()); }
  INT_PTR GetCount() const { return GetSize(); }
  bool IsEmpty() const { return m_data.empty(); }
  INT_PTR GetUpperBound() const { return GetSize() - 1; }
  // nGrowBy is ignored and the standard vector manages capacity; a negative size clears the array,
  // and growing value-initializes the new elements.
  void SetSize(INT_PTR nNewSize, INT_PTR /*nGrowBy*/ = -1) {
    m_data.resize(nNewSize < 0 ? 0 : static_cast<size_t>(nNewSize));
  }
  void RemoveAll() { m_data.clear(); }
  void FreeExtra() { m_data.shrink_to_fit(); }

  // An out-of-range index returns the shared static from Dummy, reset to TYPE{} on every such
  // call, so nothing written through it survives the next out-of-range access.
  const TYPE& GetAt(INT_PTR i) const { return Valid(i) ? m_data[static_cast<size_t>(i)] : Dummy(); }
  TYPE& GetAt(INT_PTR i) { return Valid(i) ? m_data[static_cast<size_t>(i)] : Dummy(); }
  TYPE& ElementAt(INT_PTR i) { return GetAt(i); }
  void SetAt(INT_PTR i, ARG_TYPE v) { if (Valid(i)) m_data[static_cast<size_t>(i)] = v; }
  // Grows as needed: with size 2 and i == 5 the array becomes size 6, with indexes 2 to 4
  // default-constructed; a negative i does nothing.
  void SetAtGrow(INT_PTR i, ARG_TYPE v) {
    if (i < 0) return;
    if (i >= GetSize()) SetSize(i + 1);
    m_data[static_cast<size_t>(i)] = v;
  }
  const TYPE& operator[](INT_PTR i) const { return GetAt(i); }
  TYPE& operator[](INT_PTR i) { return GetAt(i); }
  TYPE* GetData() { return m_data.empty() ? nullptr : m_data.data(); }
  const TYPE* GetData() const { return m_data.empty() ? nullptr : m_data.data(); }

  // Returns the new element's index, which is the old size; for example, a 3-element array returns
  // 3.
  INT_PTR Add(ARG_TYPE v) { m_data.push_back(v); return GetUpperBound(); }
  // Returns the index of the first appended element (the old size), even when other is empty.
  INT_PTR Append(const CArray& other) {
    INT_PTR first = GetSize();
    m_data.insert(m_data.end(), other.m_data.begin(), other.m_data.end());
    return first;
  }
  void Copy(const CArray& other) { m_data = other.m_data; }
  // An index past the end first pads with default elements: with size 2, i == 4 and nCount == 2,
  // the array is padded to 4, then grows to 6.
  void InsertAt(INT_PTR i, ARG_TYPE v, INT_PTR nCount = 1) {
    if (i < 0 || nCount <= 0) return;
    if (i > GetSize()) SetSize(i);
    m_data.insert(m_data.begin() + i, static_cast<size_t>(nCount), v);
  }
  void RemoveAt(INT_PTR i, INT_PTR nCount = 1) {
    if (i < 0 || i >= GetSize() || nCount <= 0) return;
    // The count is clamped to the end: with size 5, i == 3 and nCount == 10, last is 5, so only
    // elements 3 and 4 go.
    INT_PTR last = i + nCount > GetSize() ? GetSize() : i + nCount;
    m_data.erase(m_data.begin() + i, m_data.begin() + last);
  }

  typename std::vector<TYPE>::iterator begin() { return m_data.begin(); }
  typename std::vector<TYPE>::iterator end() { return m_data.end(); }
  typename std::vector<TYPE>::const_iterator begin() const { return m_data.begin(); }
  typename std::vector<TYPE>::const_iterator end() const { return m_data.end(); }

 private:
  bool Valid(INT_PTR i) const { return i >= 0 && i < GetSize(); }
  // One instance is shared by every CArray of the same TYPE, so a reference kept from an
  // out-of-range read can change under another array's access.
  static TYPE& Dummy() {
    static TYPE dummy{};
    dummy = TYPE{};
    return dummy;
  }
  std::vector<TYPE> m_data;
};

// ARG_TYPE is const char*, so Add, SetAt and InsertAt take C strings, which are converted to
// CString elements when stored.
class CStringArray : public CArray<CString, const char*> {};
