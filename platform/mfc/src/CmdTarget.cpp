// Message-map lookup: the most derived map first, then each base map.
#include "AfxWnd.h"

CCmdTarget::~CCmdTarget() = default;

// The root map: its entry list holds only the terminator and it has no base, so the search in
// DispatchToMap stops here.
const tagMsgMap* CCmdTarget::GetThisMessageMap() {
  static const tagMsgMapEntry entries[] = {{0, 0, 0, 0, nullptr, nullptr}};
  static const tagMsgMap map = {nullptr, entries};
  return &map;
}

const tagMsgMap* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

namespace {

bool InRange(const tagMsgMapEntry& e, UINT id) { return id >= e.nID && id <= e.nLastID; }

bool Matches(const tagMsgMapEntry& e, const tagAfxMsg& m) {
  // An entry for a registered message holds a pointer to the id and reads it at match time,
  // because the id is known only at run time.
  if (e.nMessage == AFX_WM_REGISTERED) return e.pnRegistered && *e.pnRegistered == m.message;
  if (e.nMessage != m.message) return false;
  switch (m.message) {
    case WM_COMMAND: {
      UINT code = HIWORD(m.wParam);
      // Accelerators send code 1 with no control; they count as commands.
      bool codeOk = e.nCode == code || (e.nCode == 0 && code == 1 && m.lParam == 0);
      return codeOk && InRange(e, LOWORD(m.wParam));
    }
    case WM_NOTIFY: {
      const NMHDR* hdr = reinterpret_cast<const NMHDR*>(m.lParam);
      return hdr && e.nCode == hdr->code && InRange(e, static_cast<UINT>(hdr->idFrom));
    }
    // A command reflected to the control itself matches on notification code alone; the id is not
    // compared.
    case AFX_WM_REFLECT_BASE + WM_COMMAND:
      return e.nCode == HIWORD(m.wParam);
    case AFX_WM_REFLECT_BASE + WM_NOTIFY: {
      const NMHDR* hdr = reinterpret_cast<const NMHDR*>(m.lParam);
      return hdr && e.nCode == hdr->code;
    }
    default:
      return true;
  }
}

}  // namespace

bool CCmdTarget::DispatchToMap(tagAfxMsg& msg) {
  // Each map's entries are scanned up to the one with no handler, then the base map's entries. A
  // derived entry therefore hides a base entry for the same message.
  for (const tagMsgMap* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const tagMsgMapEntry* e = map->lpEntries; e->pfn; ++e) {
      // An _EX handler that declines lets the search go on.
      if (Matches(*e, msg) && e->pfn(this, msg)) return true;
    }
  }
  return false;
}
