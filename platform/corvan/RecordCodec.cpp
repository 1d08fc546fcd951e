/*
 * Turns protocol records into lines of name=value fields and back. Describer and Builder are field
 * visitors handed to VisitRecord or VisitItem. Describer appends each field as escaped text.
 * Builder fills each field it finds in a FieldMap, reaching nested fields through dotted prefixes
 * and list items through the separate ItemList. NewRecord, RecordMatches, DescribeRecord and
 * BuildRecord each expand IM_RECORD_TABLE into one case per command number.
 */
#include "RecordCodec.h"

#include <cstdlib>
#include <type_traits>

#include "RecordFields.h"

namespace corvan {
namespace {

const char kHex[] = "0123456789ABCDEF";

// Covers control bytes, space, DEL and the characters of the text form's own structure; outside a
// two-byte GBK pair, these never appear raw.
bool NeedsEscape(unsigned char c) {
  return c <= 0x20 || c == 0x7F || c == '%' || c == '=' || c == '[' || c == ']' || c == '{' ||
         c == '}' || c == ',';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Writes fields as text.
class Describer {
 public:
  std::string out;

  template <class T>
  typename std::enable_if<std::is_integral<T>::value>::type operator()(const char* name, T& v) {
    Put(name, std::to_string(static_cast<long long>(v)));
  }
  void operator()(const char* name, CImString& v) { Put(name, EscapeValue(v.str())); }
  // Secret fields are masked, never written out.
  void Secret(const char* name, CImString&) { Put(name, "***"); }
  void operator()(const char* name, CImIdList& v) {
    std::string s = "[";
    // Ids 5 and 7 give [5,7].
    for (size_t i = 0; i < v.size(); ++i) s += (i ? "," : "") + std::to_string(static_cast<long long>(v[i]));
    Put(name, s + "]");
  }
  template <class T>
  void operator()(const char* name, CImPtrList<T>& v) {
    std::string s = "[";
    for (size_t i = 0; i < v.size(); ++i) {
      Describer item;
      VisitItem(item, *v[i]);
      // Each item's fields appear as {...} inside the list's brackets.
      s += (i ? ",{" : "{") + item.out + "}";
    }
    Put(name, s + "]");
  }
  void operator()(const char* name, _STRU_CHAT_FONT*& font) {
    // A null font is left out entirely.
    if (!font) return;
    Describer item;
    VisitItem(item, *font);
    Put(name, "{" + item.out + "}");
  }
  void operator()(const char* name, _STRU_TEXT_CHAT& chat) {
    Describer inner;
    VisitRecord(inner, chat);
    Put(name, "{" + inner.out + "}");
  }

 private:
  void Put(const char* name, const std::string& value) {
    if (!out.empty()) out += ' ';
    out += name;
    out += '=';
    out += value;
  }
};

// Fills fields from text.
class Builder {
 public:
  Builder(const FieldMap& fields, const ItemList& items, const std::string& prefix)
      : m_fields(fields), m_items(items), m_prefix(prefix) {}

  template <class T>
  typename std::enable_if<std::is_integral<T>::value>::type operator()(const char* name, T& v) {
    const std::string* text = Find(name);
    // strtoll gives 0 for text that is not a number; the result is cut to the field's type.
    if (text) v = static_cast<T>(strtoll(text->c_str(), nullptr, 10));
  }
  void operator()(const char* name, CImString& v) {
    const std::string* text = Find(name);
    if (text) v = *text;
  }
  void Secret(const char* name, CImString& v) { (*this)(name, v); }
  void operator()(const char* name, CImIdList& v) {
    const std::string* text = Find(name);
    if (!text) return;
    const char* p = text->c_str();
    // Skips brackets, commas and spaces between ids and stops at the first text that is not a
    // number; ids beyond 10000 are dropped.
    while (*p) {
      while (*p == '[' || *p == ',' || *p == ']' || *p == ' ') ++p;
      if (!*p) break;
      char* end = nullptr;
      long long id = strtoll(p, &end, 10);
      if (end == p) break;
      if (v.size() < 10000) v.Add(id);
      p = end;
    }
  }
  template <class T>
  void operator()(const char* name, CImPtrList<T>& v) {
    // Every item whose list name equals this field's prefixed name becomes one new element, up to
    // 10000. The item's own fields are read without a prefix.
    std::string listName = m_prefix + name;
    for (const auto& item : m_items) {
      if (item.first != listName || v.size() >= 10000) continue;
      T* t = new T;
      Builder sub(item.second, m_items, "");
      VisitItem(sub, *t);
      v.Add(t);
    }
  }
  void operator()(const char* name, _STRU_CHAT_FONT*& font) {
    std::string prefix = m_prefix + name + ".";
    bool any = false;
    // The font is created only when some field starts with its prefix, such as "font.", so a
    // record without font fields keeps its pointer as it was.
    for (const auto& kv : m_fields) any = any || kv.first.compare(0, prefix.size(), prefix) == 0;
    if (!any) return;
    if (!font) font = new _STRU_CHAT_FONT;
    Builder sub(m_fields, m_items, prefix);
    VisitItem(sub, *font);
  }
  void operator()(const char* name, _STRU_TEXT_CHAT& chat) {
    Builder sub(m_fields, m_items, m_prefix + name + ".");
    VisitRecord(sub, chat);
  }

 private:
  const std::string* Find(const char* name) const {
    auto it = m_fields.find(m_prefix + name);
    return it == m_fields.end() ? nullptr : &it->second;
  }
  const FieldMap& m_fields;
  const ItemList& m_items;
  std::string m_prefix;
};

}  // namespace

std::string EscapeValue(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x81 && c <= 0xFE && i + 1 < text.size()) {  // a GBK character: both bytes as they are
      out += text[i];
      out += text[++i];
    } else if (NeedsEscape(c)) {
      // A space becomes %20 and '=' becomes %3D.
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += char(c);
    }
  }
  return out;
}

std::string UnescapeValue(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // A '%' without two hex digits after it is kept as it is; lowercase digits are accepted too.
    if (text[i] == '%' && i + 2 < text.size() &&
        HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      out += char(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

bool ParseFields(const std::string& text, FieldMap& fields) {
  size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\r')) ++pos;
    if (pos >= text.size()) break;
    size_t end = pos;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != '\r') ++end;
    std::string token = text.substr(pos, end - pos);
    size_t eq = token.find('=');
    // A token without '=' or with an empty name fails the whole text. A repeated name keeps its
    // last value, and empty text succeeds with no fields.
    if (eq == std::string::npos || eq == 0) return false;
    fields[token.substr(0, eq)] = UnescapeValue(token.substr(eq + 1));
    pos = end;
  }
  return true;
}

// The caller owns the returned record; an unknown command gives null.
_STRU_BASE* NewRecord(int command) {
  _STRU_BASE* record = nullptr;
  switch (command) {
#define CORVAN_NEW(number, type) \
  case number:                   \
    record = new type;           \
    break;
    IM_RECORD_TABLE(CORVAN_NEW)
#undef CORVAN_NEW
    default:
      return nullptr;
  }
  // The text chat's send command keeps whatever nCommand its construction gave it.
  if (command != _STRU_TEXT_CHAT::SEND_COMMAND) record->nCommand = command;
  return record;
}

bool RecordMatches(int command, const _STRU_BASE* record) {
  // A record must be marked valid (nValid 1) and have the dynamic type its command number names.
  if (!record || record->nValid != 1) return false;
  switch (command) {
#define CORVAN_MATCH(number, type) \
  case number:                     \
    return dynamic_cast<const type*>(record) != nullptr;
    IM_RECORD_TABLE(CORVAN_MATCH)
#undef CORVAN_MATCH
    default:
      return false;
  }
}

std::string DescribeRecord(int command, const void* record) {
  if (!record) return "";
  Describer d;
  // This request is visited as its own type, without the _STRU_BASE cast every other command
  // takes.
  if (command == _STRU_SERVER_INFO_RQ::COMMAND) {
    VisitRecord(d, *static_cast<_STRU_SERVER_INFO_RQ*>(const_cast<void*>(record)));
    return d.out;
  }
  _STRU_BASE* base = static_cast<_STRU_BASE*>(const_cast<void*>(record));
  switch (command) {
#define CORVAN_DESCRIBE(number, type)                         \
  case number:                                                \
    if (type* typed = dynamic_cast<type*>(base)) VisitRecord(d, *typed); \
    break;
    // A record whose dynamic type is not the one its command names gives empty text.
    IM_RECORD_TABLE(CORVAN_DESCRIBE)
#undef CORVAN_DESCRIBE
    default:
      break;
  }
  return d.out;
}

_STRU_BASE* BuildRecord(int command, const FieldMap& fields, const ItemList& items) {
  _STRU_BASE* record = NewRecord(command);
  if (!record) return nullptr;
  Builder b(fields, items, "");
  // The static cast holds because NewRecord made that very type for this command; fields absent
  // from the text keep their defaults.
  switch (command) {
#define CORVAN_BUILD(number, type) \
  case number:                     \
    VisitRecord(b, *static_cast<type*>(record)); \
    break;
    IM_RECORD_TABLE(CORVAN_BUILD)
#undef CORVAN_BUILD
    default:
      break;
  }
  return record;
}

}  // namespace corvan
