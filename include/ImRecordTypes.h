// Field types of the protocol records exchanged with the protocol core.
//
// The records cross into the core, an outside module, so their 32-bit layout is
// fixed: every text field is a 28-byte string object and every list a 16-byte
// container. CImString and the lists below give those sizes on i686 while
// behaving like the standard containers they wrap. Portable: the host build
// compiles them too (where the sizes differ and nothing is pinned).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// A GBK text field of a record: a std::string padded to the record's 28 bytes.
class CImString {
 public:
  CImString() = default;
  CImString(const char* s) : m_str(s ? s : "") {}
  CImString(const std::string& s) : m_str(s) {}
  CImString(std::string&& s) : m_str(std::move(s)) {}

  CImString& operator=(const char* s) { m_str = s ? s : ""; return *this; }
  CImString& operator=(const std::string& s) { m_str = s; return *this; }

  const char* c_str() const { return m_str.c_str(); }
  size_t size() const { return m_str.size(); }
  size_t length() const { return m_str.size(); }
  bool empty() const { return m_str.empty(); }
  void clear() { m_str.clear(); }
  const std::string& str() const { return m_str; }
  std::string& str() { return m_str; }
  operator const std::string&() const { return m_str; }

  friend bool operator==(const CImString& a, const CImString& b) { return a.m_str == b.m_str; }
  friend bool operator==(const CImString& a, const char* b) { return a.m_str == (b ? b : ""); }
  friend bool operator!=(const CImString& a, const CImString& b) { return !(a == b); }
  friend bool operator!=(const CImString& a, const char* b) { return !(a == b); }

 private:
  std::string m_str;
  [[maybe_unused]] uint32_t m_dwReserved = 0;  // pads the object to the record's string size
};

// A list of items owned by the record that holds it: the destructor deletes
// every item once. Not copyable (records are never copied).
template <class T>
class CImPtrList {
 public:
  CImPtrList() = default;
  CImPtrList(const CImPtrList&) = delete;
  CImPtrList& operator=(const CImPtrList&) = delete;
  ~CImPtrList() { Clear(); }

  // Takes ownership of item (a null item is ignored).
  void Add(T* item) { if (item) m_items.push_back(item); }
  // Deletes every item and empties the list; safe to call more than once.
  void Clear() {
    std::vector<T*> items;
    items.swap(m_items);
    for (T* item : items) delete item;
  }
  size_t size() const { return m_items.size(); }
  bool empty() const { return m_items.empty(); }
  T* operator[](size_t i) const { return i < m_items.size() ? m_items[i] : nullptr; }
  typename std::vector<T*>::const_iterator begin() const { return m_items.begin(); }
  typename std::vector<T*>::const_iterator end() const { return m_items.end(); }

 private:
  std::vector<T*> m_items;
  [[maybe_unused]] uint32_t m_dwReserved = 0;  // pads the object to the record's list size
};

// A list of plain values (user ids) with the record's list size.
template <class T>
class CImValueList {
 public:
  void Add(const T& v) { m_items.push_back(v); }
  void Clear() { m_items.clear(); }
  size_t size() const { return m_items.size(); }
  bool empty() const { return m_items.empty(); }
  T operator[](size_t i) const { return i < m_items.size() ? m_items[i] : T(); }
  typename std::vector<T>::const_iterator begin() const { return m_items.begin(); }
  typename std::vector<T>::const_iterator end() const { return m_items.end(); }

 private:
  std::vector<T> m_items;
  [[maybe_unused]] uint32_t m_dwReserved = 0;
};

typedef CImValueList<int64_t> CImIdList;

// Layout pins: active only where the layout is fixed (32-bit Windows).
#if defined(_WIN32) && !defined(_WIN64)
#define VESK_RECORD_LAYOUT_PINNED 1
#define VESK_PIN_SIZE(type, bytes) static_assert(sizeof(type) == (bytes), #type " size")
#define VESK_PIN_OFFSET(type, field, off) \
  static_assert(offsetof(type, field) == (off), #type "::" #field " offset")
#else
#define VESK_PIN_SIZE(type, bytes) static_assert(true, "")
#define VESK_PIN_OFFSET(type, field, off) static_assert(true, "")
#endif

VESK_PIN_SIZE(CImString, 28);
VESK_PIN_SIZE(CImPtrList<int>, 16);
VESK_PIN_SIZE(CImIdList, 16);
