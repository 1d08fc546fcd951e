/*
 * Parses XML text into a flat vector of nodes and writes it back; node 0 is an unnamed root whose
 * children are the top-level elements, and index 0 also means "none" wherever a node index is
 * stored. Each node keeps its name, parent index, child indices, ordered attributes, its text, and
 * a cached slot (its index in the parent's children) that is checked before use and repaired when
 * stale. Text before the first element is kept verbatim as a prolog and written back first.
 * Navigation moves three indices, m_parent, m_pos and m_child, and new elements go in right after
 * the current one.
 */
#include "XmlMarkup.h"

#include <cstring>

#include "MarkupText.h"

namespace xmldoc {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Any other byte counts, including every byte of a multibyte character, so such names parse.
bool IsNameChar(char c) {
  return !IsSpace(c) && c != '/' && c != '>' && c != '<' && c != '=' && c != '"' &&
         c != '\'' && c != '&' && c != '\0';
}

// An empty string counts as all blank.
bool AllSpace(const std::string& s) {
  for (char c : s)
    if (!IsSpace(c)) return false;
  return true;
}

// Blanks around the text of an element with children are layout, not data.
std::string TrimSpace(const std::string& s) {
  // For "\r\n  hi \r\n" the result is "hi"; an all-blank string becomes empty.
  size_t b = 0, e = s.size();
  while (b < e && IsSpace(s[b])) ++b;
  while (e > b && IsSpace(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// Reads an entity at text[i] ('&'); appends its character and returns the
// index after it. An unknown or malformed entity stays literal.
size_t DecodeEntity(const std::string& text, size_t i, size_t end, std::string& out) {
  size_t semi = text.find(';', i);
  // A ';' must appear before end and within 10 characters of the '&', so names up to 9 characters
  // are accepted; otherwise only the '&' is emitted and decoding resumes right after it.
  if (semi == std::string::npos || semi >= end || semi - i > 10) {
    out += '&';
    return i + 1;
  }
  std::string name = text.substr(i + 1, semi - i - 1);
  static const struct { const char* name; char c; } kNamed[] = {
      {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
  for (const auto& e : kNamed) {
    if (name == e.name) {
      out += e.c;
      return semi + 1;
    }
  }
  // "&#65;" and "&#x41;" both give 'A'; "&#;" is too short, and "&#x;" has no digits, so both stay
  // literal.
  if (name.size() >= 2 && name[0] == '#') {
    bool hex = name[1] == 'x' || name[1] == 'X';
    const char* digits = name.c_str() + (hex ? 2 : 1);
    unsigned long value = 0;
    bool ok = *digits != '\0';
    // The loop stops as soon as the value passes 0x10FFFF, so a long digit run cannot overflow
    // value.
    for (const char* p = digits; *p && ok; ++p) {
      int d;
      if (*p >= '0' && *p <= '9') d = *p - '0';
      else if (hex && *p >= 'a' && *p <= 'f') d = *p - 'a' + 10;
      else if (hex && *p >= 'A' && *p <= 'F') d = *p - 'A' + 10;
      else { ok = false; break; }
      value = value * (hex ? 16 : 10) + static_cast<unsigned long>(d);
      if (value > 0x10FFFF) ok = false;
    }
    // Only plain ASCII references are turned into bytes: the document's code
    // page is not known here, so anything else stays as written.
    if (ok && value > 0 && value < 0x80) {
      out += static_cast<char>(value);
      return semi + 1;
    }
  }
  // Unknown names such as "&nbsp;" and out-of-range or non-ASCII references are copied unchanged,
  // semicolon included.
  out.append(text, i, semi + 1 - i);
  return semi + 1;
}

// Decodes only [begin, end), and the entity search is bounded by end, so a ';' past a closing
// quote or the next tag is never used.
std::string DecodeText(const std::string& text, size_t begin, size_t end) {
  std::string out;
  out.reserve(end - begin);
  size_t i = begin;
  while (i < end) {
    if (text[i] == '&') {
      i = DecodeEntity(text, i, end, out);
    } else {
      out += text[i++];
    }
  }
  return out;
}

// Index after the terminator that closes a construct starting at i, or npos.
size_t SkipPast(const std::string& text, size_t i, const char* terminator) {
  size_t at = text.find(terminator, i);
  return at == std::string::npos ? at : at + std::strlen(terminator);
}

// A <!DOCTYPE ...> may hold an internal subset in brackets.
size_t SkipDoctype(const std::string& text, size_t i) {
  int brackets = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c == '[') ++brackets;
    else if (c == ']') --brackets;
    else if (c == '>' && brackets <= 0) return i + 1;
  }
  return std::string::npos;
}

}  // namespace

// Slot 0 is reserved for the root, so every real element has an index above zero.
CXmlMarkup::CXmlMarkup() { m_nodes.resize(1); }

// push_back may move the vector, so callers look nodes up by index again after this instead of
// holding references.
int CXmlMarkup::NewNode(const std::string& name, int parent) {
  Node node;
  node.name = name;
  node.parent = parent;
  m_nodes.push_back(std::move(node));
  return static_cast<int>(m_nodes.size() - 1);
}

// The document is cleared before the size check, so an oversized or failing text leaves an empty
// document with the position reset, never a partial tree.
bool CXmlMarkup::SetDoc(const std::string& text) {
  m_nodes.assign(1, Node());
  m_prolog.clear();
  ResetPos();
  if (text.size() > kMaxDocumentBytes) return false;

  // The innermost open element receives text and must match the next closing tag.
  std::vector<int> open;  // elements not yet closed, innermost last
  bool seenElement = false;
  size_t i = 0;
  const size_t n = text.size();
  // Discards every node and prolog text collected before the error.
  auto fail = [this]() {
    m_nodes.assign(1, Node());
    m_prolog.clear();
    return false;
  };

  while (i < n) {
    if (text[i] != '<') {
      size_t lt = text.find('<', i);
      if (lt == std::string::npos) lt = n;
      if (open.empty()) {
        // Outside every element only blanks may stand.
        if (!AllSpace(text.substr(i, lt - i))) return fail();
        // Blanks before the first element are kept in the prolog; blanks after it are dropped.
        if (!seenElement) m_prolog.append(text, i, lt - i);
      } else {
        // Text on both sides of a child is joined: "<a>x<b/>y</a>" gives a the data "xy".
        m_nodes[open.back()].data += DecodeText(text, i, lt);
      }
      i = lt;
      continue;
    }
    // Comments, like processing instructions, survive only before the first element; later ones
    // are skipped and not written back.
    if (text.compare(i, 4, "<!--") == 0) {
      size_t end = SkipPast(text, i + 4, "-->");
      if (end == std::string::npos) return fail();
      if (!seenElement) m_prolog.append(text, i, end - i);
      i = end;
    } else if (text.compare(i, 9, "<![CDATA[") == 0) {
      size_t end = SkipPast(text, i + 9, "]]>");
      if (end == std::string::npos || open.empty()) return fail();
      m_nodes[open.back()].data.append(text, i + 9, end - 3 - (i + 9));
      i = end;
    } else if (text.compare(i, 2, "<?") == 0) {
      size_t end = SkipPast(text, i + 2, "?>");
      if (end == std::string::npos) return fail();
      if (!seenElement) m_prolog.append(text, i, end - i);
      i = end;
    } else if (text.compare(i, 2, "<!") == 0) {
      // A declaration starting with "<!" is only accepted before any element.
      if (seenElement || !open.empty()) return fail();
      size_t end = SkipDoctype(text, i + 2);
      if (end == std::string::npos) return fail();
      m_prolog.append(text, i, end - i);
      i = end;
    } else if (text.compare(i, 2, "</") == 0) {
      size_t p = i + 2, start = p;
      while (p < n && IsNameChar(text[p])) ++p;
      std::string name = text.substr(start, p - start);
      while (p < n && IsSpace(text[p])) ++p;
      // The closing name must equal the innermost open element's, so "<a></b>" fails; blanks are
      // allowed before '>'.
      if (p >= n || text[p] != '>' || open.empty() || m_nodes[open.back()].name != name)
        return fail();
      Node& closing = m_nodes[open.back()];
      // Only elements with children are trimmed, so a leaf keeps " x " from "<a> x </a>".
      if (!closing.children.empty()) closing.data = TrimSpace(closing.data);
      open.pop_back();
      i = p + 1;
    } else {
      size_t p = i + 1, start = p;
      while (p < n && IsNameChar(text[p])) ++p;
      // "<>" or "< a>" has an empty name and fails.
      if (p == start) return fail();
      // Nesting deeper than kMaxDepth is refused.
      if (open.size() >= kMaxDepth) return fail();
      int parent = open.empty() ? 0 : open.back();
      // The parent is looked up again by index after NewNode because the push may have moved the
      // vector.
      int node = NewNode(text.substr(start, p - start), parent);
      m_nodes[parent].children.push_back(node);
      m_nodes[node].slot = m_nodes[parent].children.size() - 1;
      seenElement = true;
      bool closed = false;
      // Each attribute needs a quoted value, but no blank is required between attributes; a
      // repeated name is stored again and lookups return the first.
      for (;;) {
        while (p < n && IsSpace(text[p])) ++p;
        if (p >= n) return fail();
        if (text[p] == '>') { ++p; break; }
        if (text[p] == '/') {
          if (p + 1 >= n || text[p + 1] != '>') return fail();
          p += 2;
          closed = true;
          break;
        }
        size_t an = p;
        while (p < n && IsNameChar(text[p])) ++p;
        if (p == an) return fail();
        std::string attrName = text.substr(an, p - an);
        while (p < n && IsSpace(text[p])) ++p;
        if (p >= n || text[p] != '=') return fail();
        ++p;
        while (p < n && IsSpace(text[p])) ++p;
        if (p >= n || (text[p] != '"' && text[p] != '\'')) return fail();
        char quote = text[p++];
        // The value ends at the next quote of the same kind, so the other kind may appear inside
        // it.
        size_t close = text.find(quote, p);
        if (close == std::string::npos) return fail();
        m_nodes[node].attribs.emplace_back(attrName, DecodeText(text, p, close));
        p = close + 1;
      }
      // Only elements that are not self-closing wait on the stack for their closing tag.
      if (!closed) open.push_back(node);
      i = p;
    }
  }
  // Unclosed elements fail; empty or all-blank text succeeds with no elements.
  if (!open.empty()) return fail();
  return true;
}

// An element's data is written before its children, so "<a>x<b/>y</a>" comes back as "<a>xy",
// CRLF, "<b/>", CRLF, "</a>" and a final CRLF; reparsing trims the added line breaks away again.
void CXmlMarkup::Write(int node, std::string& out) const {
  const Node& e = m_nodes[node];
  out += '<';
  out += e.name;
  for (const auto& a : e.attribs) {
    out += ' ';
    out += a.first;
    out += "=\"";
    out += markup::Escape(a.second);
    out += '"';
  }
  // An element with neither data nor children is written self-closed.
  if (e.children.empty() && e.data.empty()) {
    out += "/>\r\n";
    return;
  }
  out += '>';
  out += markup::Escape(e.data);
  if (!e.children.empty()) {
    out += "\r\n";
    for (int child : e.children) Write(child, out);
  }
  out += "</";
  out += e.name;
  out += ">\r\n";
}

std::string CXmlMarkup::GetDoc() const {
  std::string out = m_prolog;
  for (int top : m_nodes[0].children) Write(top, out);
  return out;
}

// A document holding only prolog text, such as a lone comment, does not count as empty.
bool CXmlMarkup::IsEmpty() const { return m_nodes[0].children.empty() && m_prolog.empty(); }

// Index 0 everywhere means no current element and the top level as the parent.
void CXmlMarkup::ResetPos() {
  m_parent = 0;
  m_pos = 0;
  m_child = 0;
}

// The cached slot is trusted only if the parent's list still holds this node there; otherwise a
// linear search refreshes it. A node no longer in its parent's list yields the list size.
size_t CXmlMarkup::SlotOf(int node) const {
  const Node& n = m_nodes[node];
  if (n.parent < 0) return 0;
  const std::vector<int>& list = m_nodes[n.parent].children;
  if (n.slot < list.size() && list[n.slot] == node) return n.slot;
  for (size_t k = 0; k < list.size(); ++k) {
    if (list[k] == node) {
      n.slot = k;
      return k;
    }
  }
  return list.size();
}

// after 0 starts at the first child, an empty name matches any element, and an after that is not a
// current child of parent finds nothing; the found node's slot is refreshed.
int CXmlMarkup::NextSibling(int parent, int after, const std::string& name) const {
  const std::vector<int>& list = m_nodes[parent].children;
  size_t start = 0;
  if (after != 0) {
    if (m_nodes[after].parent != parent) return 0;
    start = SlotOf(after);
    if (start == list.size()) return 0;
    ++start;
  }
  for (size_t k = start; k < list.size(); ++k) {
    if (name.empty() || m_nodes[list[k]].name == name) {
      m_nodes[list[k]].slot = k;
      return list[k];
    }
  }
  return 0;
}

// Repeated calls walk forward: with children a, b, a, FindElem("a") returns the first a, then the
// third, then false, leaving the position on the last match.
bool CXmlMarkup::FindElem(const std::string& name) {
  int found = NextSibling(m_parent, m_pos, name);
  if (!found) return false;
  m_pos = found;
  m_child = 0;
  return true;
}

bool CXmlMarkup::FindChildElem(const std::string& name) {
  // With no current element it first moves to the first element at this level.
  if (m_pos == 0 && !FindElem()) return false;
  int found = NextSibling(m_pos, m_child, name);
  if (!found) return false;
  m_child = found;
  return true;
}

// The current child becomes the position one level down; with no child the position is none, so
// the next FindElem starts at the first child.
bool CXmlMarkup::IntoElem() {
  if (m_pos == 0) return false;
  m_parent = m_pos;
  m_pos = m_child;
  m_child = 0;
  return true;
}

// The element just left becomes the current child, so a following FindChildElem continues after
// it.
bool CXmlMarkup::OutOfElem() {
  if (m_parent == 0) return false;
  m_child = m_pos;
  m_pos = m_parent;
  m_parent = m_nodes[m_parent].parent;
  return true;
}

// Returns the first attribute with that name, or null.
std::string* CXmlMarkup::FindAttrib(Node& node, const std::string& name) {
  for (auto& a : node.attribs)
    if (a.first == name) return &a.second;
  return nullptr;
}

const std::string* CXmlMarkup::FindAttrib(const Node& node, const std::string& name) {
  for (const auto& a : node.attribs)
    if (a.first == name) return &a.second;
  return nullptr;
}

// Returns empty when nothing is current, which looks the same as an empty name.
std::string CXmlMarkup::GetTagName() const { return m_pos ? m_nodes[m_pos].name : std::string(); }

std::string CXmlMarkup::GetAttrib(const std::string& name) const {
  if (!m_pos) return std::string();
  const std::string* v = FindAttrib(m_nodes[m_pos], name);
  return v ? *v : std::string();
}

std::string CXmlMarkup::GetChildAttrib(const std::string& name) const {
  if (!m_child) return std::string();
  const std::string* v = FindAttrib(m_nodes[m_child], name);
  return v ? *v : std::string();
}

// Uses the parser's name rule, so any name accepted here parses again after GetDoc.
bool CXmlMarkup::ValidName(const std::string& name) const {
  if (name.empty()) return false;
  for (char c : name)
    if (!IsNameChar(c)) return false;
  return true;
}

// Index 0 is refused; an existing attribute keeps its place and takes the new value, a new one
// goes at the end, and the value is escaped only when written.
bool CXmlMarkup::SetAttribOf(int node, const std::string& name, const std::string& value) {
  if (!node || !ValidName(name)) return false;
  std::string* v = FindAttrib(m_nodes[node], name);
  if (v) *v = value;
  else m_nodes[node].attribs.emplace_back(name, value);
  return true;
}

bool CXmlMarkup::SetAttrib(const std::string& name, const std::string& value) {
  return SetAttribOf(m_pos, name, value);
}

bool CXmlMarkup::SetAttrib(const std::string& name, long long value) {
  return SetAttrib(name, std::to_string(value));
}

bool CXmlMarkup::SetChildAttrib(const std::string& name, const std::string& value) {
  return SetAttribOf(m_child, name, value);
}

std::string CXmlMarkup::GetData() const { return m_pos ? m_nodes[m_pos].data : std::string(); }

std::string CXmlMarkup::GetChildData() const {
  return m_child ? m_nodes[m_child].data : std::string();
}

// On an element with children the data is written before them.
bool CXmlMarkup::SetData(const std::string& value) {
  if (!m_pos) return false;
  m_nodes[m_pos].data = value;
  return true;
}

// The new node goes right after after when after is a current child of parent, otherwise at the
// end: with children [4, 7] and after 4 the list becomes [4, new, 7], leaving the cached slot of 7
// stale until SlotOf repairs it.
int CXmlMarkup::InsertAfter(int parent, int after, const std::string& name,
                            const std::string& data) {
  int node = NewNode(name, parent);
  m_nodes[node].data = data;
  std::vector<int>& list = m_nodes[parent].children;
  size_t at = list.size();
  if (after != 0 && m_nodes[after].parent == parent) {
    size_t k = SlotOf(after);
    if (k < list.size()) at = k + 1;
  }
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), node);
  m_nodes[node].slot = at;
  return node;
}

// The new element becomes current; with no current element it is appended last at this level.
bool CXmlMarkup::AddElem(const std::string& name, const std::string& data) {
  if (!ValidName(name)) return false;
  m_pos = InsertAfter(m_parent, m_pos, name, data);
  m_child = 0;
  return true;
}

// Needs a current element; the new child goes after the current child, or last when there is none.
bool CXmlMarkup::AddChildElem(const std::string& name, const std::string& data) {
  if (!m_pos || !ValidName(name)) return false;
  m_child = InsertAfter(m_pos, m_child, name, data);
  return true;
}

// Reports the preceding sibling, or 0 for the first; a node already missing from its parent's list
// is left alone.
void CXmlMarkup::Detach(int node, int* previous) {
  std::vector<int>& list = m_nodes[m_nodes[node].parent].children;
  *previous = 0;
  size_t k = SlotOf(node);
  if (k >= list.size()) return;
  if (k > 0) *previous = list[k - 1];
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(k));
}

// The node and its subtree stay in the vector but are no longer reachable; the position moves to
// the previous sibling, or to none after removing the first, so the next FindElem starts from the
// beginning.
bool CXmlMarkup::RemoveElem() {
  if (!m_pos) return false;
  int previous = 0;
  Detach(m_pos, &previous);
  m_pos = previous;
  m_child = 0;
  return true;
}

}  // namespace xmldoc
