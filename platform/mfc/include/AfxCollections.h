// Arrays, lists and maps with the usual member names. They are templates over
// the standard library; iteration over lists and maps uses POSITION cookies.
#pragma once

#include "AfxString.h"

#include <map>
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
  void SetSize(INT_PTR nNewSize, INT_PTR /*nGrowBy*/ = -1) {
    m_data.resize(nNewSize < 0 ? 0 : static_cast<size_t>(nNewSize));
  }
  void RemoveAll() { m_data.clear(); }
  void FreeExtra() { m_data.shrink_to_fit(); }

  const TYPE& GetAt(INT_PTR i) const { return Valid(i) ? m_data[static_cast<size_t>(i)] : Dummy(); }
  TYPE& GetAt(INT_PTR i) { return Valid(i) ? m_data[static_cast<size_t>(i)] : Dummy(); }
  TYPE& ElementAt(INT_PTR i) { return GetAt(i); }
  void SetAt(INT_PTR i, ARG_TYPE v) { if (Valid(i)) m_data[static_cast<size_t>(i)] = v; }
  void SetAtGrow(INT_PTR i, ARG_TYPE v) {
    if (i < 0) return;
    if (i >= GetSize()) SetSize(i + 1);
    m_data[static_cast<size_t>(i)] = v;
  }
  const TYPE& operator[](INT_PTR i) const { return GetAt(i); }
  TYPE& operator[](INT_PTR i) { return GetAt(i); }
  TYPE* GetData() { return m_data.empty() ? nullptr : m_data.data(); }
  const TYPE* GetData() const { return m_data.empty() ? nullptr : m_data.data(); }

  INT_PTR Add(ARG_TYPE v) { m_data.push_back(v); return GetUpperBound(); }
  INT_PTR Append(const CArray& other) {
    INT_PTR first = GetSize();
    m_data.insert(m_data.end(), other.m_data.begin(), other.m_data.end());
    return first;
  }
  void Copy(const CArray& other) { m_data = other.m_data; }
  void InsertAt(INT_PTR i, ARG_TYPE v, INT_PTR nCount = 1) {
    if (i < 0 || nCount <= 0) return;
    if (i > GetSize()) SetSize(i);
    m_data.insert(m_data.begin() + i, static_cast<size_t>(nCount), v);
  }
  void RemoveAt(INT_PTR i, INT_PTR nCount = 1) {
    if (i < 0 || i >= GetSize() || nCount <= 0) return;
    INT_PTR last = i + nCount > GetSize() ? GetSize() : i + nCount;
    m_data.erase(m_data.begin() + i, m_data.begin() + last);
  }

  typename std::vector<TYPE>::iterator begin() { return m_data.begin(); }
  typename std::vector<TYPE>::iterator end() { return m_data.end(); }
  typename std::vector<TYPE>::const_iterator begin() const { return m_data.begin(); }
  typename std::vector<TYPE>::const_iterator end() const { return m_data.end(); }

 private:
  bool Valid(INT_PTR i) const { return i >= 0 && i < GetSize(); }
  static TYPE& Dummy() {
    static TYPE dummy{};
    dummy = TYPE{};
    return dummy;
  }
  std::vector<TYPE> m_data;
};

class CStringArray : public CArray<CString, const char*> {};

// A doubly linked list; a POSITION is a node.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CList {
  struct Node {
    Node* prev;
    Node* next;
    TYPE data;
  };
  static Node* N(POSITION p) { return reinterpret_cast<Node*>(p); }
  static POSITION P(Node* n) { return reinterpret_cast<POSITION>(n); }

 public:
  CList() = default;
  CList(const CList&) = delete;
  CList& operator=(const CList&) = delete;
  ~CList() { RemoveAll(); }

  INT_PTR GetCount() const { return m_count; }
  INT_PTR GetSize() const { return m_count; }
  bool IsEmpty() const { return m_count == 0; }

  TYPE& GetHead() { return m_head->data; }
  const TYPE& GetHead() const { return m_head->data; }
  TYPE& GetTail() { return m_tail->data; }
  const TYPE& GetTail() const { return m_tail->data; }

  POSITION AddHead(ARG_TYPE v) { return InsertBefore(P(m_head), v); }
  POSITION AddTail(ARG_TYPE v) { return InsertAfter(P(m_tail), v); }
  void AddTail(CList* other) { for (Node* n = other->m_head; n; n = n->next) AddTail(n->data); }
  TYPE RemoveHead() { TYPE v = m_head->data; RemoveAt(P(m_head)); return v; }
  TYPE RemoveTail() { TYPE v = m_tail->data; RemoveAt(P(m_tail)); return v; }

  POSITION GetHeadPosition() const { return P(m_head); }
  POSITION GetTailPosition() const { return P(m_tail); }
  TYPE& GetNext(POSITION& pos) { Node* n = N(pos); pos = P(n->next); return n->data; }
  const TYPE& GetNext(POSITION& pos) const { Node* n = N(pos); pos = P(n->next); return n->data; }
  TYPE& GetPrev(POSITION& pos) { Node* n = N(pos); pos = P(n->prev); return n->data; }
  const TYPE& GetPrev(POSITION& pos) const { Node* n = N(pos); pos = P(n->prev); return n->data; }
  TYPE& GetAt(POSITION pos) { return N(pos)->data; }
  const TYPE& GetAt(POSITION pos) const { return N(pos)->data; }
  void SetAt(POSITION pos, ARG_TYPE v) { N(pos)->data = v; }

  POSITION InsertBefore(POSITION pos, ARG_TYPE v) {
    Node* at = N(pos);
    Node* n = new Node{at ? at->prev : nullptr, at, v};
    if (!at) {  // empty list or front
      n->next = m_head;
      if (m_head) m_head->prev = n;
      m_head = n;
      if (!m_tail) m_tail = n;
    } else {
      if (at->prev) at->prev->next = n; else m_head = n;
      at->prev = n;
    }
    ++m_count;
    return P(n);
  }
  POSITION InsertAfter(POSITION pos, ARG_TYPE v) {
    Node* at = N(pos);
    Node* n = new Node{at, at ? at->next : nullptr, v};
    if (!at) {  // empty list or back
      n->prev = m_tail;
      if (m_tail) m_tail->next = n;
      m_tail = n;
      if (!m_head) m_head = n;
    } else {
      if (at->next) at->next->prev = n; else m_tail = n;
      at->next = n;
    }
    ++m_count;
    return P(n);
  }
  void RemoveAt(POSITION pos) {
    Node* n = N(pos);
    if (!n) return;
    if (n->prev) n->prev->next = n->next; else m_head = n->next;
    if (n->next) n->next->prev = n->prev; else m_tail = n->prev;
    delete n;
    --m_count;
  }
  void RemoveAll() {
    while (m_head) {
      Node* next = m_head->next;
      delete m_head;
      m_head = next;
    }
    m_tail = nullptr;
    m_count = 0;
  }
  POSITION Find(ARG_TYPE v, POSITION startAfter = nullptr) const {
    for (Node* n = startAfter ? N(startAfter)->next : m_head; n; n = n->next)
      if (n->data == v) return P(n);
    return nullptr;
  }
  POSITION FindIndex(INT_PTR index) const {
    if (index < 0) return nullptr;
    Node* n = m_head;
    while (n && index-- > 0) n = n->next;
    return P(n);
  }

 private:
  Node* m_head = nullptr;
  Node* m_tail = nullptr;
  INT_PTR m_count = 0;
};

// A map with insertion-order iteration: the entries live in a CList, whose
// positions are the map's positions.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap {
  struct Entry {
    KEY key;
    VALUE value;
    bool operator==(const Entry& o) const { return key == o.key; }
  };

 public:
  CMap() = default;
  CMap(const CMap&) = delete;
  CMap& operator=(const CMap&) = delete;

  INT_PTR GetCount() const { return static_cast<INT_PTR>(m_index.size()); }
  INT_PTR GetSize() const { return GetCount(); }
  bool IsEmpty() const { return m_index.empty(); }
  void InitHashTable(UINT /*size*/, BOOL /*alloc*/ = TRUE) {}

  BOOL Lookup(ARG_KEY key, VALUE& value) const {
    auto it = m_index.find(KEY(key));
    if (it == m_index.end()) return FALSE;
    value = m_entries.GetAt(it->second).value;
    return TRUE;
  }
  VALUE& operator[](ARG_KEY key) {
    auto it = m_index.find(KEY(key));
    if (it != m_index.end()) return m_entries.GetAt(it->second).value;
    POSITION pos = m_entries.AddTail(Entry{KEY(key), VALUE{}});
    m_index[KEY(key)] = pos;
    return m_entries.GetAt(pos).value;
  }
  void SetAt(ARG_KEY key, ARG_VALUE value) { (*this)[key] = value; }
  BOOL RemoveKey(ARG_KEY key) {
    auto it = m_index.find(KEY(key));
    if (it == m_index.end()) return FALSE;
    m_entries.RemoveAt(it->second);
    m_index.erase(it);
    return TRUE;
  }
  void RemoveAll() {
    m_entries.RemoveAll();
    m_index.clear();
  }
  POSITION GetStartPosition() const { return m_entries.GetHeadPosition(); }
  void GetNextAssoc(POSITION& pos, KEY& key, VALUE& value) const {
    const Entry& e = m_entries.GetNext(pos);
    key = e.key;
    value = e.value;
  }

 private:
  CList<Entry, const Entry&> m_entries;
  std::map<KEY, POSITION> m_index;
};

