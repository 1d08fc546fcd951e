// The layout probe: describes a window tree as AfxLayoutProbe.h says, for
// tests of a running program, and answers the probe message when the
// program was started with VESK_LAYOUT_PROBE.
#include "AfxLayoutProbe.h"
#include "AfxInternal.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct tagTextRule {
  const char* kind = "other";
  int boxW = 0, boxH = 0;  // where the text must fit
  int wrapW = 0;           // the width a text of several lines is broken at
  UINT format = DT_SINGLELINE;
};

bool IsClass(const std::string& name, const char* want) { return lstrcmpiA(name.c_str(), want) == 0; }

// Where a standard control draws its text, and how (as the system's
// buttons and statics lay out their labels).
tagTextRule RuleFor(const std::string& cls, DWORD style, int cw, int ch) {
  tagTextRule r;
  if (IsClass(cls, "Button")) {
    DWORD type = style & BS_TYPEMASK;
    if (style & (BS_BITMAP | BS_ICON)) return r;
    if (type == BS_GROUPBOX) {
      r.kind = "group";
      r.boxW = r.wrapW = cw - 14;  // the caption sits on the frame, inside its corners
      r.boxH = ch;
      return r;
    }
    if (type == BS_OWNERDRAW || type == BS_USERBUTTON) return r;
    if ((type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON || type == BS_3STATE ||
         type == BS_AUTO3STATE || type == BS_AUTORADIOBUTTON) &&
        !(style & BS_PUSHLIKE)) {
      r.kind = "check";
      r.boxW = r.wrapW = cw - 17;  // after the box and its gap
      r.boxH = ch;
    } else {
      r.kind = "push";
      r.wrapW = cw;
      r.boxW = cw - 2;  // not under the raised edge
      r.boxH = ch;
    }
    if (style & BS_MULTILINE) r.format = DT_WORDBREAK;
    return r;
  }
  // A tab control holds its pages as a group box its controls.
  if (IsClass(cls, WC_TABCONTROLA)) {
    r.kind = "frame";
    return r;
  }
  if (IsClass(cls, "Static")) {
    DWORD type = style & SS_TYPEMASK;
    if ((type >= SS_BLACKRECT && type <= SS_WHITEFRAME) || (type >= SS_ETCHEDHORZ && type <= SS_ETCHEDFRAME)) {
      r.kind = "frame";
      return r;
    }
    bool text = type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT || type == SS_LEFTNOWORDWRAP || type == SS_SIMPLE;
    // A static that cuts its text with an ellipsis was made to do so.
    if (!text || (style & SS_ELLIPSISMASK)) return r;
    r.kind = "static";
    r.boxW = r.wrapW = cw;
    r.boxH = ch;
    r.format = type == SS_LEFTNOWORDWRAP || type == SS_SIMPLE ? DT_SINGLELINE : DT_WORDBREAK;
    if (style & SS_NOPREFIX) r.format |= DT_NOPREFIX;
  }
  return r;
}

std::string Escaped(const char* text) {
  std::string out;
  for (const char* p = text; p && *p; ++p) {
    switch (*p) {
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\\': out += "\\\\"; break;
      default: out += *p;
    }
  }
  return out;
}

std::string Number(long long v) { return std::to_string(v); }

SIZE Measure(HFONT font, const char* text, UINT format, int width) {
  HDC dc = ::CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, font ? font : static_cast<HFONT>(::GetStockObject(SYSTEM_FONT)));
  RECT rc = {0, 0, width > 0 ? width : 1, 0};
  ::DrawTextA(dc, text, -1, &rc, DT_CALCRECT | DT_EXPANDTABS | format);
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  return SIZE{rc.right - rc.left, rc.bottom - rc.top};
}

std::string WindowText(HWND h) {
  int n = ::GetWindowTextLengthA(h);
  if (n <= 0 || n > 65536) return std::string();
  std::string text(size_t(n) + 1, '\0');
  text.resize(size_t(::GetWindowTextA(h, &text[0], n + 1)));
  return text;
}

// What a list in report view shows: its column headings and its rows (a
// row by the first text it holds), as parts in its client coordinates; a
// row that starts below the client area is not shown.
void ListParts(HWND list, std::vector<tagAfxDrawnPart>& parts) {
  if ((::GetWindowLongPtrA(list, GWL_STYLE) & LVS_TYPEMASK) != LVS_REPORT) return;
  RECT client;
  ::GetClientRect(list, &client);
  HWND header = ListView_GetHeader(list);
  HFONT headerFont = reinterpret_cast<HFONT>(::SendMessageA(header, WM_GETFONT, 0, 0));
  const int columns = header ? Header_GetItemCount(header) : 0;
  for (int c = 0; c < columns && c < 64; ++c) {
    char text[128] = "";
    HDITEMA item = {};
    item.mask = HDI_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    RECT rc;
    if (!::SendMessageA(header, HDM_GETITEMA, c, reinterpret_cast<LPARAM>(&item)) || !Header_GetItemRect(header, c, &rc))
      continue;
    ::MapWindowPoints(header, list, reinterpret_cast<POINT*>(&rc), 2);
    parts.push_back(tagAfxDrawnPart{rc, CString(text), AfxMeasureText(headerFont, text)});
  }
  HFONT font = reinterpret_cast<HFONT>(::SendMessageA(list, WM_GETFONT, 0, 0));
  const int rows = ListView_GetItemCount(list), first = ListView_GetTopIndex(list);
  for (int r = first; r < rows && r < first + 200; ++r) {
    RECT rc;
    if (!ListView_GetItemRect(list, r, &rc, LVIR_BOUNDS) || rc.top >= client.bottom) break;
    std::string text;
    for (int c = 0; c < std::max(columns, 1) && text.empty(); ++c) {
      char cell[256] = "";
      ListView_GetItemText(list, r, c, cell, sizeof cell);
      text = cell;
    }
    parts.push_back(tagAfxDrawnPart{rc, CString(text.c_str()), AfxMeasureText(font, text.c_str())});
  }
}

void Describe(HWND h, HWND parent, std::string& out) {
  RECT rc, client;
  ::GetWindowRect(h, &rc);
  ::GetClientRect(h, &client);
  // What shows nothing is not described (nor what it holds).
  if (!::IsWindowVisible(h) || rc.right <= rc.left || rc.bottom <= rc.top) return;
  char cls[256] = "";
  ::GetClassNameA(h, cls, sizeof cls);
  POINT at = {rc.left, rc.top};
  if (parent) ::ScreenToClient(parent, &at);
  std::string text = WindowText(h);
  DWORD style = static_cast<DWORD>(::GetWindowLongPtrA(h, GWL_STYLE));
  tagTextRule rule = RuleFor(cls, style, client.right, client.bottom);
  std::vector<tagAfxDrawnPart> parts;
  DWORD_PTR drawn = 0;
  ::SendMessageTimeoutA(h, AfxLayoutPartsMessage(), reinterpret_cast<WPARAM>(&parts), 0, SMTO_ABORTIFHUNG, 2000,
                        &drawn);
  if (drawn != 1 && IsClass(cls, WC_LISTVIEWA)) {
    ListParts(h, parts);
    drawn = parts.empty() ? 0 : 1;
  }
  if (drawn == 1) {
    rule = tagTextRule();
    rule.kind = "drawn";
  }
  SIZE size = {0, 0};
  bool measured = !text.empty() && rule.wrapW > 0;
  if (measured)
    size = Measure(reinterpret_cast<HFONT>(::SendMessageA(h, WM_GETFONT, 0, 0)), text.c_str(), rule.format, rule.wrapW);
  out += "window\t" + Number(reinterpret_cast<intptr_t>(h)) + "\t" + Number(reinterpret_cast<intptr_t>(parent)) + "\t" +
         Number(::GetDlgCtrlID(h)) + "\t" + Number(at.x) + "\t" + Number(at.y) + "\t" + Number(rc.right - rc.left) +
         "\t" + Number(rc.bottom - rc.top) + "\t" + Number(client.right) + "\t" + Number(client.bottom) + "\t" + rule.kind + "\t" + Number(size.cx) + "\t" + Number(size.cy) +
         "\t" + Number(rule.boxW) + "\t" + Number(rule.boxH) + "\t" + Escaped(cls) + "\t" + Escaped(text.c_str()) +
         "\n";
  for (const tagAfxDrawnPart& p : parts)
    out += "part\t" + Number(reinterpret_cast<intptr_t>(h)) + "\t" + Number(p.rc.left) + "\t" + Number(p.rc.top) +
           "\t" + Number(p.rc.right - p.rc.left) + "\t" + Number(p.rc.bottom - p.rc.top) + "\t" +
           Number(p.textSize.cx) + "\t" + Number(p.textSize.cy) + "\t" + Escaped(p.text) + "\n";
  for (HWND child = ::GetWindow(h, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) Describe(child, h, out);
}

}  // namespace

UINT AfxLayoutPartsMessage() {
  static const UINT message = ::RegisterWindowMessageA("VeskLayoutParts");
  return message;
}

SIZE AfxMeasureText(HFONT font, const char* text) { return Measure(font, text ? text : "", DT_SINGLELINE | DT_NOPREFIX, 1); }

CString AfxDescribeLayout(HWND hWndTop) {
  std::string out;
  if (::IsWindow(hWndTop)) Describe(hWndTop, nullptr, out);
  return CString(out);
}

UINT AfxLayoutProbeMessage() {
  const char* folder = getenv("VESK_LAYOUT_PROBE");
  return folder && *folder ? ::RegisterWindowMessageA("VeskLayoutProbe") : 0;
}

LRESULT AfxAnswerLayoutProbe(HWND hWndTop, WPARAM n, LPARAM other) {
  const char* folder = getenv("VESK_LAYOUT_PROBE");
  if (!folder || !*folder) return 0;
  HWND described = reinterpret_cast<HWND>(other);
  DWORD process = 0;
  if (described && ::GetWindowThreadProcessId(described, &process) && process == ::GetCurrentProcessId())
    hWndTop = described;
  std::string path = std::string(folder) + "\\layout-" + Number(static_cast<long long>(n)) + ".txt";
  std::string temp = path + ".part";
  CString description = AfxDescribeLayout(hWndTop);
  FILE* f = fopen(temp.c_str(), "wb");
  if (!f) return 0;
  bool written = fwrite(static_cast<LPCTSTR>(description), 1, description.GetLength(), f) ==
                 static_cast<size_t>(description.GetLength());
  written = fclose(f) == 0 && written;
  // Whole or not at all: the test reads the file once it exists.
  return written && ::MoveFileExA(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) ? 1 : 0;
}
