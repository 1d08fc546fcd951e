// The few tags the views understand in inserted markup and in the strings
// the information pages are given: <div class>, <br>, <img src alt>,
// <a href> (FILE: paths and http/https addresses only), <span class title
// style="top:..px; left:..px">, and the entities &nbsp; &amp; &lt; &gt;
// &quot; &apos; &#N;. Every other tag, a tag that is not closed and a link to
// anything else show as text; nothing is ever run. GBK-aware: a trail byte
// never starts a tag. Portable.
#pragma once

#include <string>
#include <vector>

namespace hestel {

struct tagMarkupNode {
  enum Kind { TEXT, BREAK, IMAGE, LINK_START, LINK_END, BLOCK_START, BLOCK_END, SPAN_START, SPAN_END };
  Kind kind = TEXT;
  std::string text;    // TEXT: the decoded text
  std::string target;  // IMAGE: the src as given; LINK_START: the checked target (see LinkKind)
  int linkKind = 0;    // LINK_START: LINK_FILE or LINK_WEB
  std::string cls;     // BLOCK_START, SPAN_START: class (letters, digits, '_', '-')
  std::string title;   // SPAN_START: title; IMAGE: alt
  int top = -1;        // SPAN_START: style top in pixels, -1 when not given
  int left = -1;       // SPAN_START: style left in pixels
};

enum LinkKind { LINK_NONE = 0, LINK_FILE = 1, LINK_WEB = 2 };

// At most kMaxMarkupBytes of the input are read; the rest is dropped.
std::vector<tagMarkupNode> ParseMarkup(const std::string& html);
const size_t kMaxMarkupBytes = 256 * 1024;

// A link target: "FILE:" (any case) followed by an absolute local path
// ("C:\..." after any slashes) gives LINK_FILE and the path; "file:///C:/..."
// too (slashes turned into backslashes); "http://" or "https://" give LINK_WEB
// and the address. Anything else (javascript:, relative, UNC) is LINK_NONE.
LinkKind ClassifyLink(const std::string& href, std::string* target);
// An absolute local path "X:\...", with "." and ".." segments resolved and
// '/' turned into '\'; false for anything else or a path that climbs above
// its drive. GBK-aware.
bool NormalizeLocalPath(const std::string& path, std::string* out);
// True when path (normalized) lies inside folder (normalized), comparing
// ASCII letters without case.
bool PathIsInside(const std::string& path, const std::string& folder);
// Decodes the entities of a text (the rules above).
std::string DecodeEntities(const std::string& text);
// The text of the markup without tags (breaks as "\n", pictures as "[图片]").
std::string MarkupToPlain(const std::string& html);

}  // namespace hestel
