/*
 * Turns a small GBK HTML fragment into a flat list of nodes: text, breaks, div blocks, spans with
 * class, title and position, images and links. ParseMarkup truncates the input and walks it byte
 * by byte, keeping GBK pairs whole, decoding entities and reading tags with ReadTag. It keeps only
 * br, div, span, img and a; other well-formed tags stay as literal text, and a '<' that does not
 * start a readable tag is plain text. Links pass through ClassifyLink, which accepts http and
 * https addresses and file: paths that NormalizeLocalPath can turn into a drive path.
 * MarkupToPlain and PathIsInside are built from these same pieces.
 */
#include "MarkupFilter.h"

#include <cstdlib>
#include <cstring>

#include "GbkText.h"

namespace hestel {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Lowers ASCII capitals only; other bytes pass through unchanged.
std::string LowerAscii(const std::string& s) {
  std::string out(s);
  for (char& c : out) c = Lower(c);
  return out;
}

// Compares ASCII letters without case; a prefix longer than s fails.
bool StartsWithNoCase(const std::string& s, const char* prefix) {
  size_t i = 0;
  for (; prefix[i]; ++i) {
    if (i >= s.size() || Lower(s[i]) != Lower(prefix[i])) return false;
  }
  return true;
}

// Returns 2 for a lead byte followed by another byte; a lone lead byte at the end counts as 1.
size_t CharLength(const std::string& s, size_t i) {
  return (gbk::IsLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) ? 2 : 1;
}

// Reads an entity at s[i] ('&'); appends what it stands for and returns the
// index after it. Unknown or malformed entities stay literal.
size_t ReadEntity(const std::string& s, size_t i, std::string& out) {
  // The name may hold letters, digits and '#', and without a ';' the '&' stays literal and reading
  // resumes just after it. For example, "&amp;" gives "&", "&#65;" gives "A", "&#x4e2d;" and
  // "&copy;" stay as written, and "& x" gives "&".
  size_t semi = i + 1;
  while (semi < s.size() && semi - i <= 10 && s[semi] != ';' && (IsAlpha(s[semi]) || IsDigit(s[semi]) || s[semi] == '#'))
    ++semi;
  if (semi >= s.size() || s[semi] != ';') {
    out += '&';
    return i + 1;
  }
  std::string name = LowerAscii(s.substr(i + 1, semi - i - 1));
  static const struct { const char* name; const char* text; } kNamed[] = {
      {"nbsp", " "}, {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}};
  for (const auto& e : kNamed) {
    if (name == e.name) {
      out += e.text;
      return semi + 1;
    }
  }
  if (name.size() >= 2 && name[0] == '#') {
    bool hex = name[1] == 'x';
    size_t k = hex ? 2 : 1;
    long value = 0;
    bool ok = k < name.size();
    for (; k < name.size() && ok; ++k) {
      char c = name[k];
      int d = IsDigit(c) ? c - '0' : (hex && c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
      if (d < 0) ok = false;
      else value = value * (hex ? 16 : 10) + d;
      // Reading stops beyond the Unicode range, which also keeps value from growing without bound.
      if (value > 0x10FFFF) ok = false;
    }
    // Only printable ASCII becomes a byte: the text is GBK, so other code
    // points cannot be written without knowing their GBK form.
    if (ok && ((value >= 0x20 && value < 0x7F) || value == '\n' || value == '\t')) {
      out += static_cast<char>(value);
      return semi + 1;
    }
  }
  out.append(s, i, semi + 1 - i);
  return semi + 1;
}

// Attributes are kept in their written order, and Attrib returns the first match, so a repeated
// attribute keeps its first value.
struct tagTag {
  bool closing = false;
  bool selfClosing = false;
  std::string name;  // lower case
  std::vector<std::pair<std::string, std::string>> attribs;  // names lower case, values decoded

  const std::string* Attrib(const char* key) const {
    for (const auto& a : attribs)
      if (a.first == key) return &a.second;
    return nullptr;
  }
};

// Reads a tag whose '<' is at s[i]; on success gives the index after its
// '>'. Quoted values may hold '>'.
bool ReadTag(const std::string& s, size_t i, tagTag* tag, size_t* end) {
  // A name is letters, with digits allowed after the first letter (as in h1), and is at most 16
  // characters. The read fails on a tag with no '>', a '<' inside the tag or an unclosed quote;
  // the caller then shows the '<' as text. An attribute without '=' gets an empty value, and
  // attributes past the 32nd are read but dropped.
  size_t p = i + 1;
  if (p < s.size() && s[p] == '/') {
    tag->closing = true;
    ++p;
  }
  size_t nameStart = p;
  while (p < s.size() && (IsAlpha(s[p]) || (p > nameStart && IsDigit(s[p])))) ++p;
  if (p == nameStart || p - nameStart > 16) return false;
  tag->name = LowerAscii(s.substr(nameStart, p - nameStart));
  for (;;) {
    while (p < s.size() && IsSpace(s[p])) ++p;
    if (p >= s.size()) return false;
    if (s[p] == '>') {
      *end = p + 1;
      return true;
    }
    if (s[p] == '/' && p + 1 < s.size() && s[p + 1] == '>') {
      tag->selfClosing = true;
      *end = p + 2;
      return true;
    }
    // A '<' before the tag ends means the tag is not a tag.
    if (s[p] == '<') return false;
    size_t keyStart = p;
    while (p < s.size() && !IsSpace(s[p]) && s[p] != '=' && s[p] != '>' && s[p] != '/' && s[p] != '<')
      p += CharLength(s, p);
    if (p == keyStart) {
      ++p;  // a stray byte inside the tag
      continue;
    }
    std::string key = LowerAscii(s.substr(keyStart, p - keyStart));
    while (p < s.size() && IsSpace(s[p])) ++p;
    std::string value;
    if (p < s.size() && s[p] == '=') {
      ++p;
      while (p < s.size() && IsSpace(s[p])) ++p;
      if (p >= s.size()) return false;
      if (s[p] == '"' || s[p] == '\'') {
        char quote = s[p++];
        size_t valueStart = p;
        while (p < s.size() && s[p] != quote) p += CharLength(s, p);
        if (p >= s.size()) return false;
        value = s.substr(valueStart, p - valueStart);
        ++p;
      } else {
        size_t valueStart = p;
        while (p < s.size() && !IsSpace(s[p]) && s[p] != '>' && s[p] != '<') p += CharLength(s, p);
        value = s.substr(valueStart, p - valueStart);
      }
    }
    if (tag->attribs.size() < 32) tag->attribs.emplace_back(key, DecodeEntities(value));
  }
}

// Takes the first class only, using letters, digits, '_' and '-', at most 32 of them; for example,
// "msg big" gives "msg" and "a.b" gives "ab".
std::string StyleClass(const std::string& value) {
  std::string out;
  for (char c : value) {
    if ((IsAlpha(c) || IsDigit(c) || c == '_' || c == '-') && out.size() < 32) out += c;
    else if (c == ' ') break;  // the first class only
  }
  return out;
}

// "top: 10px; left: 20px" -> the two numbers (-1 when missing).
void ReadPosition(const std::string& style, int* top, int* left) {
  // A key counts only at a word boundary, so "margin-top" is not read as top, and only when a
  // colon follows. The number is up to five digits, and a sign or unit after them is ignored. For
  // example, "margin-top:5px; top: 12px" gives 12, and "top:-5px" gives -1.
  std::string s = LowerAscii(style);
  auto number = [&](const char* key) {
    size_t at = 0;
    while ((at = s.find(key, at)) != std::string::npos) {
      bool boundary = at == 0 || (!IsAlpha(s[at - 1]) && s[at - 1] != '-');
      size_t p = at + strlen(key);
      while (p < s.size() && IsSpace(s[p])) ++p;
      if (boundary && p < s.size() && s[p] == ':') {
        ++p;
        while (p < s.size() && IsSpace(s[p])) ++p;
        long v = 0;
        size_t digits = 0;
        while (p < s.size() && IsDigit(s[p]) && digits < 5) {
          v = v * 10 + (s[p] - '0');
          ++p;
          ++digits;
        }
        if (digits > 0) return static_cast<int>(v);
      }
      at += 1;
    }
    return -1;
  };
  *top = number("top");
  *left = number("left");
}

// Empty text is ignored, and new text is merged into a preceding text node.
void AddText(std::vector<tagMarkupNode>& out, const std::string& text) {
  if (text.empty()) return;
  if (!out.empty() && out.back().kind == tagMarkupNode::TEXT) {
    out.back().text += text;
    return;
  }
  tagMarkupNode node;
  node.kind = tagMarkupNode::TEXT;
  node.text = text;
  out.push_back(node);
}

void AddNode(std::vector<tagMarkupNode>& out, tagMarkupNode::Kind kind) {
  tagMarkupNode node;
  node.kind = kind;
  out.push_back(node);
}

}  // namespace

std::string DecodeEntities(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    size_t n = CharLength(text, i);
    if (n == 1 && text[i] == '&') {
      i = ReadEntity(text, i, out);
      continue;
    }
    out.append(text, i, n);
    i += n;
  }
  return out;
}

std::vector<tagMarkupNode> ParseMarkup(const std::string& input) {
  // The input is cut to kMaxMarkupBytes before parsing.
  std::string html = gbk::Truncate(input, kMaxMarkupBytes);
  std::vector<tagMarkupNode> out;
  int openLinks = 0;    // <a> that became links, so their </a> close them
  int ignoredLinks = 0; // <a> that did not
  for (size_t i = 0; i < html.size();) {
    size_t n = CharLength(html, i);
    char c = html[i];
    if (n == 2) {
      AddText(out, html.substr(i, 2));
      i += 2;
      continue;
    }
    if (c == '&') {
      std::string decoded;
      i = ReadEntity(html, i, decoded);
      AddText(out, decoded);
      continue;
    }
    // Newlines and tabs in markup are layout, so each becomes one space.
    if (c == '\r' || c == '\n' || c == '\t') {
      AddText(out, " ");  // layout in markup, not text
      ++i;
      continue;
    }
    // Other control bytes are dropped.
    if (static_cast<unsigned char>(c) < 0x20) {
      ++i;
      continue;
    }
    tagTag tag;
    size_t end = 0;
    if (c != '<' || !ReadTag(html, i, &tag, &end)) {
      AddText(out, std::string(1, c));
      ++i;
      continue;
    }
    bool known = true;
    // A closing br or img matches no branch, so it is shown as written.
    if (tag.name == "br" && !tag.closing) {
      AddNode(out, tagMarkupNode::BREAK);
    } else if (tag.name == "div") {
      if (tag.closing) {
        AddNode(out, tagMarkupNode::BLOCK_END);
      } else {
        tagMarkupNode node;
        node.kind = tagMarkupNode::BLOCK_START;
        const std::string* cls = tag.Attrib("class");
        if (cls) node.cls = StyleClass(*cls);
        out.push_back(node);
        if (tag.selfClosing) AddNode(out, tagMarkupNode::BLOCK_END);
      }
    } else if (tag.name == "span") {
      if (tag.closing) {
        AddNode(out, tagMarkupNode::SPAN_END);
      } else {
        tagMarkupNode node;
        node.kind = tagMarkupNode::SPAN_START;
        if (const std::string* cls = tag.Attrib("class")) node.cls = StyleClass(*cls);
        if (const std::string* title = tag.Attrib("title")) node.title = *title;
        if (const std::string* style = tag.Attrib("style")) ReadPosition(*style, &node.top, &node.left);
        out.push_back(node);
        if (tag.selfClosing) AddNode(out, tagMarkupNode::SPAN_END);
      }
    } else if (tag.name == "img" && !tag.closing) {
      tagMarkupNode node;
      node.kind = tagMarkupNode::IMAGE;
      if (const std::string* src = tag.Attrib("src")) node.target = *src;
      if (const std::string* alt = tag.Attrib("alt")) node.title = *alt;
      out.push_back(node);
    } else if (tag.name == "a") {
      if (tag.closing) {
        if (openLinks > 0) {
          --openLinks;
          AddNode(out, tagMarkupNode::LINK_END);
        } else if (ignoredLinks > 0) {
          --ignoredLinks;
        }
      } else {
        std::string target;
        const std::string* href = tag.Attrib("href");
        LinkKind kind = href ? ClassifyLink(*href, &target) : LINK_NONE;
        if (kind == LINK_NONE || openLinks > 0) {
          ++ignoredLinks;
        } else {
          tagMarkupNode node;
          node.kind = tagMarkupNode::LINK_START;
          node.target = target;
          node.linkKind = kind;
          out.push_back(node);
          ++openLinks;
        }
      }
    } else {
      known = false;
    }
    if (!known) {
      AddText(out, html.substr(i, end - i));  // shown as written
    }
    i = end;
  }
  while (openLinks-- > 0) AddNode(out, tagMarkupNode::LINK_END);
  return out;
}

LinkKind ClassifyLink(const std::string& href, std::string* target) {
  target->clear();
  std::string h = href;
  while (!h.empty() && IsSpace(h.front())) h.erase(h.begin());
  while (!h.empty() && IsSpace(h.back())) h.pop_back();
  if (StartsWithNoCase(h, "http://") || StartsWithNoCase(h, "https://")) {
    for (char c : h) {
      if (static_cast<unsigned char>(c) < 0x21 || c == '"' || c == '<' || c == '>') return LINK_NONE;
    }
    *target = h;
    return LINK_WEB;
  }
  std::string path;
  if (StartsWithNoCase(h, "file:")) path = h.substr(5);
  else return LINK_NONE;
  size_t k = 0;
  while (k < path.size() && (path[k] == '/' || path[k] == '\\')) ++k;
  path = path.substr(k);
  std::string normal;
  if (!NormalizeLocalPath(path, &normal)) return LINK_NONE;
  *target = normal;
  return LINK_FILE;
}

bool NormalizeLocalPath(const std::string& path, std::string* out) {
  out->clear();
  // The path must start with a drive letter, a colon and a separator.
  if (path.size() < 3 || !IsAlpha(path[0]) || path[1] != ':' || (path[2] != '\\' && path[2] != '/'))
    return false;
  std::vector<std::string> parts;
  std::string part;
  // ".." drops the previous part and fails at the root, while "." and empty parts are skipped. For
  // example, "c:/a/../b/" gives "C:\b", and "c:\..\x" is refused.
  auto flush = [&]() {
    if (part == "..") {
      if (parts.empty()) return false;
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    part.clear();
    return true;
  };
  for (size_t i = 3; i < path.size();) {
    size_t n = CharLength(path, i);
    if (n == 1 && (path[i] == '\\' || path[i] == '/')) {
      if (!flush()) return false;
      ++i;
      continue;
    }
    // Control bytes and characters that cannot appear in a Windows file name, including a second
    // ':', refuse the whole path.
    if (n == 1 && (static_cast<unsigned char>(path[i]) < 0x20 || path[i] == '"' || path[i] == '<' ||
                   path[i] == '>' || path[i] == '|' || path[i] == '?' || path[i] == '*' || path[i] == ':'))
      return false;
    part.append(path, i, n);
    i += n;
  }
  if (!flush()) return false;
  *out = std::string(1, static_cast<char>(Lower(path[0]) - 'a' + 'A')) + ":";
  for (const std::string& p : parts) *out += "\\" + p;
  // A bare drive gives "C:\".
  if (parts.empty()) *out += "\\";
  return true;
}

// Both paths are normalised, and the folder gets a trailing '\'. The path must be strictly longer
// than the folder and begin with it, with ASCII compared without case and GBK pairs compared
// exactly. For example, "c:/data/x.txt" is inside "C:\Data", but "C:\Database" is not, because of
// the added '\'.
bool PathIsInside(const std::string& path, const std::string& folder) {
  std::string p, f;
  if (!NormalizeLocalPath(path, &p) || !NormalizeLocalPath(folder, &f)) return false;
  if (f.size() > 3 && f.back() != '\\') f += '\\';
  if (p.size() <= f.size()) return false;
  for (size_t i = 0; i < f.size();) {
    size_t n = CharLength(f, i);
    if (n == 2) {
      if (p.compare(i, 2, f, i, 2) != 0) return false;
    } else if (Lower(p[i]) != Lower(f[i])) {
      return false;
    }
    i += n;
  }
  return true;
}

// Only text, breaks and images produce output; blocks, spans and links vanish but keep their inner
// text.
std::string MarkupToPlain(const std::string& html) {
  std::string out;
  for (const tagMarkupNode& node : ParseMarkup(html)) {
    if (node.kind == tagMarkupNode::TEXT) out += node.text;
    else if (node.kind == tagMarkupNode::BREAK) out += "\n";
    else if (node.kind == tagMarkupNode::IMAGE) out += "[图片]";
  }
  return out;
}

}  // namespace hestel
