/*
 * Turns the tab-separated description written by the layout probe into windows with their drawn
 * parts, then finds the layout faults in them. Parse reads "window" lines and "part" lines; a part
 * line must come after the window it names. Problems indexes the parsed windows by handle. It
 * reports texts that do not fit, parts that are cut off or overlap, children that reach out of
 * their parent's client area, and siblings that overlap. PlacementProblem needs only two screen
 * rectangles.
 */
#include "LayoutCheck.h"

#include <cstdlib>
#include <map>
#include <sstream>

namespace layoutcheck {
namespace {

// Splits on tabs and undoes backslash escapes: \t, \n and \r become those characters, and any
// other escaped character stands for itself. So "a\\tb" is one field holding a tab. An empty line
// still yields one empty field.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> out;
  std::string field;
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (c == '\t') {
      out.push_back(field);
      field.clear();
    } else if (c == '\\' && i + 1 < line.size()) {
      char e = line[++i];
      field += e == 't' ? '\t' : e == 'n' ? '\n' : e == 'r' ? '\r' : e;
    } else {
      field += c;
    }
  }
  out.push_back(field);
  return out;
}

// Only text that strtoll consumes entirely counts: "12" gives 12, while "12px" and "" fail.
bool Int(const std::string& text, long long& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = strtoll(text.c_str(), &end, 10);
  return end && *end == '\0';
}

// Fails on the first field that is missing or not an integer; out then holds only the values read
// before it.
bool Ints(const std::vector<std::string>& f, size_t from, size_t count, std::vector<long long>& out) {
  out.clear();
  for (size_t i = from; i < from + count; ++i) {
    long long v;
    if (i >= f.size() || !Int(f[i], v)) return false;
    out.push_back(v);
  }
  return true;
}

std::string Name(const tagWindow& w) {
  std::ostringstream s;
  s << w.className << " " << w.id;
  if (!w.text.empty()) s << " \"" << w.text << "\"";
  return s.str();
}

// Edges that merely touch do not count, so 0,0 10x10 and 10,0 10x10 do not overlap. A rectangle
// with zero or negative width or height never overlaps anything.
bool Overlap(int ax, int ay, int aw, int ah, int bx, int by, int bw, int bh) {
  return ax < bx + bw && bx < ax + aw && ay < by + bh && by < ay + ah && aw > 0 && ah > 0 && bw > 0 && bh > 0;
}

// A group box's frame is a line two pixels wide along its edges: what it
// holds lies within, off the line.
bool Contains(const tagWindow& outer, const tagWindow& inner) {
  // For example, a 100x50 group at 0,0 holds a child at 2,2 96x46 but not one at 1,1.
  const int line = outer.kind == "group" ? 2 : 0;
  return outer.x + line <= inner.x && outer.y + line <= inner.y && inner.x + inner.w <= outer.x + outer.w - line &&
         inner.y + inner.h <= outer.y + outer.h - line;
}

bool IsContainer(const tagWindow& w) { return w.kind == "group" || w.kind == "frame"; }

}  // namespace

// Appends to windows without clearing it. A repeated handle makes later part lines go to the
// window that was read last with that handle.
bool Parse(const std::string& description, std::vector<tagWindow>& windows, std::string& error) {
  std::map<int64_t, size_t> index;
  std::istringstream in(description);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // Accepts CRLF line endings as well as LF.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    std::vector<std::string> f = Fields(line);
    std::vector<long long> a, b, v;
    // Fields 1-9 are the handle, parent, id, x, y, w, h, client width and client height. Field 10
    // is the kind. Fields 11-14 are the text and box sizes. Field 15 is the class and field 16 is
    // the text.
    if (f[0] == "window" && f.size() == 17 && Ints(f, 1, 9, a) && Ints(f, 11, 4, b)) {
      tagWindow w;
      w.handle = a[0];
      w.parent = a[1];
      w.id = int(a[2]);
      w.x = int(a[3]);
      w.y = int(a[4]);
      w.w = int(a[5]);
      w.h = int(a[6]);
      w.clientW = int(a[7]);
      w.clientH = int(a[8]);
      w.kind = f[10];
      w.textW = int(b[0]);
      w.textH = int(b[1]);
      w.boxW = int(b[2]);
      w.boxH = int(b[3]);
      w.className = f[15];
      w.text = f[16];
      index[w.handle] = windows.size();
      windows.push_back(w);
    } else if (f[0] == "part" && f.size() == 9 && Ints(f, 1, 7, v) && index.count(v[0])) {
      tagPart p;
      p.x = int(v[1]);
      p.y = int(v[2]);
      p.w = int(v[3]);
      p.h = int(v[4]);
      p.textW = int(v[5]);
      p.textH = int(v[6]);
      p.text = f[8];
      windows[index[v[0]]].parts.push_back(p);
    } else {
      // Parsing stops at the first line that is neither form; windows keeps whatever was read
      // before it.
      error = "line " + std::to_string(number) + ": " + line;
      return false;
    }
  }
  return true;
}

std::vector<std::string> Problems(const std::vector<tagWindow>& windows) {
  std::vector<std::string> out;
  std::map<int64_t, const tagWindow*> byHandle;
  for (const tagWindow& w : windows) byHandle[w.handle] = &w;
  for (const tagWindow& w : windows) {
    // Only these kinds, and only when they have text, have their text size checked against their
    // box.
    bool checked = w.kind == "push" || w.kind == "check" || w.kind == "group" || w.kind == "static";
    if (checked && !w.text.empty() && (w.textW > w.boxW || w.textH > w.boxH)) {
      std::ostringstream s;
      s << Name(w) << ": its text (" << w.textW << "x" << w.textH << ") does not fit (" << w.boxW << "x" << w.boxH
        << ")";
      out.push_back(s.str());
    }
    for (size_t i = 0; i < w.parts.size(); ++i) {
      const tagPart& p = w.parts[i];
      // Part positions are relative to the control's client area, so they are checked against
      // clientW and clientH.
      if (p.x < 0 || p.y < 0 || p.x + p.w > w.clientW || p.y + p.h > w.clientH) {
        std::ostringstream s;
        s << Name(w) << ": its part \"" << p.text << "\" (" << p.x << "," << p.y << " " << p.w << "x" << p.h
          << ") is cut by its window (" << w.clientW << "x" << w.clientH << ")";
        out.push_back(s.str());
      }
      if (p.textW > p.w || p.textH > p.h) {
        std::ostringstream s;
        s << Name(w) << ": its part \"" << p.text << "\" (" << p.textW << "x" << p.textH << ") does not fit (" << p.w
          << "x" << p.h << ")";
        out.push_back(s.str());
      }
      // Starting at i + 1 compares each pair of parts once.
      for (size_t k = i + 1; k < w.parts.size(); ++k) {
        const tagPart& q = w.parts[k];
        if (Overlap(p.x, p.y, p.w, p.h, q.x, q.y, q.w, q.h))
          out.push_back(Name(w) + ": its parts \"" + p.text + "\" and \"" + q.text + "\" lie on each other");
      }
    }
    auto parent = byHandle.find(w.parent);
    // A window whose parent is not in the description, such as the top window, has no parent to be
    // checked against.
    if (parent == byHandle.end()) continue;
    const tagWindow& up = *parent->second;
    if (w.x < 0 || w.y < 0 || w.x + w.w > up.clientW || w.y + w.h > up.clientH) {
      std::ostringstream s;
      s << Name(w) << " (" << w.x << "," << w.y << " " << w.w << "x" << w.h << ") reaches out of " << Name(up) << " ("
        << up.clientW << "x" << up.clientH << ")";
      out.push_back(s.str());
    }
  }
  for (size_t i = 0; i < windows.size(); ++i) {
    for (size_t k = i + 1; k < windows.size(); ++k) {
      const tagWindow& a = windows[i];
      const tagWindow& b = windows[k];
      if (a.parent != b.parent || !byHandle.count(a.parent)) continue;
      if (!Overlap(a.x, a.y, a.w, a.h, b.x, b.y, b.w, b.h)) continue;
      // An overlap is allowed only when a group or frame wholly encloses the other window.
      if ((IsContainer(a) && Contains(a, b)) || (IsContainer(b) && Contains(b, a))) continue;
      out.push_back(Name(a) + " and " + Name(b) + " lie on each other");
    }
  }
  return out;
}

std::string PlacementProblem(const tagPlace& dialog, const tagPlace& owner) {
  auto centreOn = [](const tagPlace& a, const tagPlace& b) {
    // Uses integer division and an exclusive right and bottom edge. For example, left 0 and right
    // 101 give a centre x of 50.
    const int x = (a.left + a.right) / 2, y = (a.top + a.bottom) / 2;
    return b.left <= x && x < b.right && b.top <= y && y < b.bottom;
  };
  // Either centre is enough: a small dialog over a large owner, or a small owner under a large
  // dialog.
  if (centreOn(dialog, owner) || centreOn(owner, dialog)) return std::string();
  std::ostringstream s;
  s << "opens away from its owner: at " << dialog.left << "," << dialog.top << " " << dialog.right - dialog.left << "x"
    << dialog.bottom - dialog.top << ", the owner at " << owner.left << "," << owner.top << " "
    << owner.right - owner.left << "x" << owner.bottom - owner.top;
  return s.str();
}

}  // namespace layoutcheck
