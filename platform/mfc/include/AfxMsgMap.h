// Message maps. A class declares DECLARE_MESSAGE_MAP() and lists its handlers
// between BEGIN_MESSAGE_MAP(theClass, baseClass) and END_MESSAGE_MAP(). Each
// entry names the handler without its class (ON_WM_SIZE(), ON_COMMAND(ID_X,
// OnX), ON_MESSAGE(WM_USER + 1, OnMine)) with the usual handler signatures.
// The dispatcher looks in the class's map, then its base classes' maps.
#pragma once

#include "AfxDefs.h"

#include <type_traits>

// Invokers receive the target as CCmdTarget* and cast it back to the class whose map holds the
// entry. That cast is correct only when the target is of that class or derived from it.
class CCmdTarget;

// The message being dispatched; an invoker stores the handler's result.
struct tagAfxMsg {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  // Written by the invoker. For AFX_WM_CTLCOLOR entries it also carries input: ON_WM_CTLCOLOR and
  // ON_WM_CTLCOLOR_REFLECT pass its value as nCtlColor, then overwrite it with the returned brush.
  LRESULT result;
};

// Calls one handler; returns false when the handler declined (the _EX forms).
typedef bool (*AFX_MSG_INVOKER)(CCmdTarget* target, tagAfxMsg& msg);

// END_MESSAGE_MAP closes each array with an all-zero entry, whose null pfn marks the end.
struct tagMsgMapEntry {
  // A reflected entry stores the sum, e.g. 0xBC00 + WM_NOTIFY (0x4E) = 0xBC4E. Every WM_CTLCOLOR*
  // message shares the single value AFX_WM_CTLCOLOR.
  UINT nMessage;        // message, or a reflected message (AFX_WM_REFLECT_BASE + message)
  UINT nCode;           // notification code for WM_COMMAND and WM_NOTIFY
  UINT nID;             // first control or command id
  // Equal to nID for single-id entries. A range such as ON_COMMAND_RANGE(100, 109, fn) stores 100
  // in nID and 109 here.
  UINT nLastID;         // last id of a range
  // Null in every other entry. Holding the variable's address lets the static array be built
  // before the registered number is known.
  const UINT* pnRegistered;  // for ON_REGISTERED_MESSAGE: the registered message's variable
  // Filled from a capture-less lambda, which converts to this plain function pointer. A capture
  // would stop that conversion, so entry bodies reach the object only through self.
  AFX_MSG_INVOKER pfn;
};

// A class's map reaches its base map only through pfnGetBaseMap, a call to the base class's static
// GetThisMessageMap, which builds that map on first use.
struct tagMsgMap {
  const tagMsgMap* (*pfnGetBaseMap)();
  const tagMsgMapEntry* lpEntries;
};

// Messages a parent hands back to the control that sent them.
#define AFX_WM_REFLECT_BASE 0xBC00
// One entry stands for all WM_CTLCOLOR* messages.
#define AFX_WM_CTLCOLOR 0x0019
// An entry for a registered message (its number is read at dispatch time).
#define AFX_WM_REGISTERED 0xFFFF

// Turns a handler's return value into the message result; void gives 0.
template <class F>
inline LRESULT AfxResultOf(F&& f) {
  // if constexpr chooses the branch at compile time from the handler's return type. For example,
  // OnCreate returning -1 gives a result of -1, a BOOL TRUE gives 1, and a void OnPaint gives 0.
  if constexpr (std::is_void_v<decltype(f())>) {
    f();
    return 0;
  } else {
    return (LRESULT)f();
  }
}

// Leaves the class in protected access, so members declared after the macro stay protected until
// the next access specifier. The override makes the build fail when the base lacks a virtual
// GetMessageMap.
#define DECLARE_MESSAGE_MAP()                  \
 protected:                                    \
  static const tagMsgMap* GetThisMessageMap(); \
  const tagMsgMap* GetMessageMap() const override;

// Opens GetThisMessageMap and its static entries array, which END_MESSAGE_MAP closes, so only
// entry macros may stand between the two. ThisClass is the type each handler body casts to. The
// otherwise idle cast refers to it, so a map with no entries still uses the typedef.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                      \
  const tagMsgMap* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
  const tagMsgMap* theClass::GetThisMessageMap() {                                 \
    typedef theClass ThisClass;                                                     \
    typedef baseClass TheBaseClass;                                                 \
    (void)static_cast<ThisClass*>(nullptr);                                         \
    static const tagMsgMapEntry entries[] = {

// The array and the map are function-local statics, built once on the first call. The base link
// stores the base's function, not its map, so a base map is built only when the chain reaches it.
#define END_MESSAGE_MAP()                                             \
  {0, 0, 0, 0, nullptr, nullptr}};                                    \
  static const tagMsgMap map = {&TheBaseClass::GetThisMessageMap, entries}; \
  return &map;                                                        \
  }

// An entry whose handler body sees `self` (this class) and `m` (tagAfxMsg&).
#define AFX_MSG_ENTRY(msg, code, id, lastId, body)                                    \
  {(UINT)(msg), (UINT)(code), (UINT)(id), (UINT)(lastId), nullptr,                    \
   [](CCmdTarget* t, tagAfxMsg& m) -> bool {                                          \
     ThisClass* self = static_cast<ThisClass*>(t);                                    \
     (void)self; (void)m;                                                             \
     body;                                                                            \
     return true;                                                                     \
   }},

// Usable only inside an entry body, where m names the message. The lambda captures by reference,
// so the handler call sees self and m.
#define AFX_MSG_RESULT(expr) m.result = AfxResultOf([&]() { return expr; })

// ---- any message ---------------------------------------------------------
#define ON_MESSAGE(message, fn) \
  AFX_MSG_ENTRY(message, 0, 0, 0, AFX_MSG_RESULT(self->fn(m.wParam, m.lParam)))
// Stores the variable's address, so nMessageVariable must be reachable from the map's scope and
// must live as long as the map, such as a global or a static member. The entry's code and id
// fields stay zero.
#define ON_REGISTERED_MESSAGE(nMessageVariable, fn)                                   \
  {AFX_WM_REGISTERED, 0, 0, 0, &nMessageVariable,                                     \
   [](CCmdTarget* t, tagAfxMsg& m) -> bool {                                          \
     ThisClass* self = static_cast<ThisClass*>(t);                                    \
     AFX_MSG_RESULT(self->fn(m.wParam, m.lParam));                                    \
     return true;                                                                     \
   }},

// ---- commands and control notifications (WM_COMMAND) ----------------------
#define ON_COMMAND(id, fn) AFX_MSG_ENTRY(WM_COMMAND, 0, id, id, self->fn())
// The handler gets the command id from LOWORD(wParam). With a range of 100 to 109, command 105
// calls fn(105).
#define ON_COMMAND_RANGE(id, idLast, fn) \
  AFX_MSG_ENTRY(WM_COMMAND, 0, id, idLast, self->fn(LOWORD(m.wParam)))
#define ON_COMMAND_EX(id, fn)                                                         \
  {WM_COMMAND, 0, (UINT)(id), (UINT)(id), nullptr,                                    \
   [](CCmdTarget* t, tagAfxMsg& m) -> bool {                                          \
     return static_cast<ThisClass*>(t)->fn(LOWORD(m.wParam)) != FALSE;               \
   }},
// code is the notification code that WM_COMMAND carries in HIWORD(wParam).
#define ON_CONTROL(code, id, fn) AFX_MSG_ENTRY(WM_COMMAND, code, id, id, self->fn())
#define ON_CONTROL_RANGE(code, id, idLast, fn) \
  AFX_MSG_ENTRY(WM_COMMAND, code, id, idLast, self->fn(LOWORD(m.wParam)))

// BN_CLICKED is zero, so ON_BN_CLICKED(id, fn) builds the same entry as ON_COMMAND(id, fn).
#define ON_BN_CLICKED(id, fn) ON_CONTROL(BN_CLICKED, id, fn)
#define ON_BN_DOUBLECLICKED(id, fn) ON_CONTROL(BN_DOUBLECLICKED, id, fn)
#define ON_BN_SETFOCUS(id, fn) ON_CONTROL(BN_SETFOCUS, id, fn)
#define ON_BN_KILLFOCUS(id, fn) ON_CONTROL(BN_KILLFOCUS, id, fn)
#define ON_EN_CHANGE(id, fn) ON_CONTROL(EN_CHANGE, id, fn)
#define ON_EN_UPDATE(id, fn) ON_CONTROL(EN_UPDATE, id, fn)
#define ON_EN_SETFOCUS(id, fn) ON_CONTROL(EN_SETFOCUS, id, fn)
#define ON_EN_KILLFOCUS(id, fn) ON_CONTROL(EN_KILLFOCUS, id, fn)
#define ON_EN_MAXTEXT(id, fn) ON_CONTROL(EN_MAXTEXT, id, fn)
#define ON_EN_VSCROLL(id, fn) ON_CONTROL(EN_VSCROLL, id, fn)
#define ON_CBN_SELCHANGE(id, fn) ON_CONTROL(CBN_SELCHANGE, id, fn)
#define ON_CBN_DBLCLK(id, fn) ON_CONTROL(CBN_DBLCLK, id, fn)
#define ON_CBN_EDITCHANGE(id, fn) ON_CONTROL(CBN_EDITCHANGE, id, fn)
#define ON_CBN_EDITUPDATE(id, fn) ON_CONTROL(CBN_EDITUPDATE, id, fn)
#define ON_CBN_DROPDOWN(id, fn) ON_CONTROL(CBN_DROPDOWN, id, fn)
#define ON_CBN_CLOSEUP(id, fn) ON_CONTROL(CBN_CLOSEUP, id, fn)
#define ON_CBN_SELENDOK(id, fn) ON_CONTROL(CBN_SELENDOK, id, fn)
#define ON_CBN_SELENDCANCEL(id, fn) ON_CONTROL(CBN_SELENDCANCEL, id, fn)
#define ON_CBN_SETFOCUS(id, fn) ON_CONTROL(CBN_SETFOCUS, id, fn)
#define ON_CBN_KILLFOCUS(id, fn) ON_CONTROL(CBN_KILLFOCUS, id, fn)
#define ON_LBN_SELCHANGE(id, fn) ON_CONTROL(LBN_SELCHANGE, id, fn)
#define ON_LBN_DBLCLK(id, fn) ON_CONTROL(LBN_DBLCLK, id, fn)
#define ON_LBN_SETFOCUS(id, fn) ON_CONTROL(LBN_SETFOCUS, id, fn)
#define ON_LBN_KILLFOCUS(id, fn) ON_CONTROL(LBN_KILLFOCUS, id, fn)
#define ON_STN_CLICKED(id, fn) ON_CONTROL(STN_CLICKED, id, fn)
#define ON_STN_DBLCLK(id, fn) ON_CONTROL(STN_DBLCLK, id, fn)

// ---- WM_NOTIFY -----------------------------------------------------------
#define ON_NOTIFY(code, id, fn) \
  AFX_MSG_ENTRY(WM_NOTIFY, code, id, id, self->fn(reinterpret_cast<NMHDR*>(m.lParam), &m.result))
// The id passed to the handler comes from the NMHDR's idFrom. The handler writes its reply through
// the LRESULT pointer, which points at m.result.
#define ON_NOTIFY_RANGE(code, id, idLast, fn)                                            \
  AFX_MSG_ENTRY(WM_NOTIFY, code, id, idLast,                                             \
                self->fn(static_cast<UINT>(reinterpret_cast<NMHDR*>(m.lParam)->idFrom), \
                         reinterpret_cast<NMHDR*>(m.lParam), &m.result))
// Unlike ON_NOTIFY_RANGE, this passes wParam as the id; WM_NOTIFY sets wParam to the sender's
// control id. A FALSE from the handler declines the notification.
#define ON_NOTIFY_EX(code, id, fn)                                                       \
  {WM_NOTIFY, (UINT)(code), (UINT)(id), (UINT)(id), nullptr,                             \
   [](CCmdTarget* t, tagAfxMsg& m) -> bool {                                             \
     return static_cast<ThisClass*>(t)->fn(static_cast<UINT>(m.wParam),                 \
                                           reinterpret_cast<NMHDR*>(m.lParam), &m.result) != FALSE; \
   }},

// ---- reflected to the control that sent them --------------------------------
#define ON_CONTROL_REFLECT(code, fn) \
  AFX_MSG_ENTRY(AFX_WM_REFLECT_BASE + WM_COMMAND, code, 0, 0, self->fn())
// Reflected entries keep both ids at zero because they run on the control that sent the
// notification. They are keyed by AFX_WM_REFLECT_BASE plus the message, and by code.
#define ON_NOTIFY_REFLECT(code, fn)                         \
  AFX_MSG_ENTRY(AFX_WM_REFLECT_BASE + WM_NOTIFY, code, 0, 0, \
                self->fn(reinterpret_cast<NMHDR*>(m.lParam), &m.result))
// The result is set to TRUE after DrawItem, the value WM_DRAWITEM expects once an item is drawn.
#define ON_WM_DRAWITEM_REFLECT() \
  AFX_MSG_ENTRY(AFX_WM_REFLECT_BASE + WM_DRAWITEM, 0, 0, 0, self->DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(m.lParam)); m.result = TRUE)
#define ON_WM_MEASUREITEM_REFLECT() \
  AFX_MSG_ENTRY(AFX_WM_REFLECT_BASE + WM_MEASUREITEM, 0, 0, 0, self->MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(m.lParam)); m.result = TRUE)
// CtlColor gets the kind of control from m.result and no window argument. Its returned brush
// becomes the result.
#define ON_WM_CTLCOLOR_REFLECT()                                                     \
  AFX_MSG_ENTRY(AFX_WM_REFLECT_BASE + AFX_WM_CTLCOLOR, 0, 0, 0,                      \
                AFX_MSG_RESULT(self->CtlColor(CDC::FromHandle(reinterpret_cast<HDC>(m.wParam)), \
                                              static_cast<UINT>(m.result))))

// ---- window messages -------------------------------------------------------
#define AFX_PT(lp) CPoint(static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp)))
// Turns a window handle carried in wParam or lParam into a CWnd* through CWnd::FromHandle.
#define AFX_WND(h) CWnd::FromHandle(reinterpret_cast<HWND>(h))

// OnCreate's int becomes the result, so returning -1 makes window creation fail.
#define ON_WM_CREATE() AFX_MSG_ENTRY(WM_CREATE, 0, 0, 0, AFX_MSG_RESULT(self->OnCreate(reinterpret_cast<LPCREATESTRUCT>(m.lParam))))
#define ON_WM_DESTROY() AFX_MSG_ENTRY(WM_DESTROY, 0, 0, 0, self->OnDestroy())
#define ON_WM_NCDESTROY() AFX_MSG_ENTRY(WM_NCDESTROY, 0, 0, 0, self->OnNcDestroy())
#define ON_WM_CLOSE() AFX_MSG_ENTRY(WM_CLOSE, 0, 0, 0, self->OnClose())
#define ON_WM_SIZE() AFX_MSG_ENTRY(WM_SIZE, 0, 0, 0, self->OnSize(static_cast<UINT>(m.wParam), static_cast<short>(LOWORD(m.lParam)), static_cast<short>(HIWORD(m.lParam))))
// The handler may change the rectangle in place. The result TRUE tells the system the message was
// processed.
#define ON_WM_SIZING() AFX_MSG_ENTRY(WM_SIZING, 0, 0, 0, self->OnSizing(static_cast<UINT>(m.wParam), reinterpret_cast<LPRECT>(m.lParam)); m.result = TRUE)
// The short casts keep a negative position: lParam 0xFFF6000A calls OnMove(10, -10).
#define ON_WM_MOVE() AFX_MSG_ENTRY(WM_MOVE, 0, 0, 0, self->OnMove(static_cast<short>(LOWORD(m.lParam)), static_cast<short>(HIWORD(m.lParam))))
#define ON_WM_MOVING() AFX_MSG_ENTRY(WM_MOVING, 0, 0, 0, self->OnMoving(static_cast<UINT>(m.wParam), reinterpret_cast<LPRECT>(m.lParam)); m.result = TRUE)
#define ON_WM_PAINT() AFX_MSG_ENTRY(WM_PAINT, 0, 0, 0, self->OnPaint())
#define ON_WM_NCPAINT() AFX_MSG_ENTRY(WM_NCPAINT, 0, 0, 0, self->OnNcPaint())
// A non-zero result tells the system the background has been erased.
#define ON_WM_ERASEBKGND() AFX_MSG_ENTRY(WM_ERASEBKGND, 0, 0, 0, AFX_MSG_RESULT(self->OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(m.wParam)))))
#define ON_WM_TIMER() AFX_MSG_ENTRY(WM_TIMER, 0, 0, 0, self->OnTimer(static_cast<UINT_PTR>(m.wParam)))
#define ON_WM_SHOWWINDOW() AFX_MSG_ENTRY(WM_SHOWWINDOW, 0, 0, 0, self->OnShowWindow(static_cast<BOOL>(m.wParam), static_cast<UINT>(m.lParam)))
// LOWORD(wParam) is the activation state and HIWORD(wParam) the minimized flag. lParam is the
// other window, which can be null.
#define ON_WM_ACTIVATE() AFX_MSG_ENTRY(WM_ACTIVATE, 0, 0, 0, self->OnActivate(LOWORD(m.wParam), AFX_WND(m.lParam), HIWORD(m.wParam)))
#define ON_WM_ACTIVATEAPP() AFX_MSG_ENTRY(WM_ACTIVATEAPP, 0, 0, 0, self->OnActivateApp(static_cast<BOOL>(m.wParam), static_cast<DWORD>(m.lParam)))
#define ON_WM_NCACTIVATE() AFX_MSG_ENTRY(WM_NCACTIVATE, 0, 0, 0, AFX_MSG_RESULT(self->OnNcActivate(static_cast<BOOL>(m.wParam))))
#define ON_WM_SETFOCUS() AFX_MSG_ENTRY(WM_SETFOCUS, 0, 0, 0, self->OnSetFocus(AFX_WND(m.wParam)))
#define ON_WM_KILLFOCUS() AFX_MSG_ENTRY(WM_KILLFOCUS, 0, 0, 0, self->OnKillFocus(AFX_WND(m.wParam)))
#define ON_WM_ENABLE() AFX_MSG_ENTRY(WM_ENABLE, 0, 0, 0, self->OnEnable(static_cast<BOOL>(m.wParam)))
// wParam holds the key and button flags. The point is in client coordinates, kept signed through
// AFX_PT.
#define AFX_MOUSE_ENTRY(msg, fn) AFX_MSG_ENTRY(msg, 0, 0, 0, self->fn(static_cast<UINT>(m.wParam), AFX_PT(m.lParam)))
#define ON_WM_LBUTTONDOWN() AFX_MOUSE_ENTRY(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() AFX_MOUSE_ENTRY(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() AFX_MOUSE_ENTRY(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() AFX_MOUSE_ENTRY(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() AFX_MOUSE_ENTRY(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() AFX_MOUSE_ENTRY(WM_RBUTTONDBLCLK, OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() AFX_MOUSE_ENTRY(WM_MBUTTONDOWN, OnMButtonDown)
#define ON_WM_MBUTTONUP() AFX_MOUSE_ENTRY(WM_MBUTTONUP, OnMButtonUp)
#define ON_WM_MOUSEMOVE() AFX_MOUSE_ENTRY(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_MOUSEHOVER() AFX_MOUSE_ENTRY(WM_MOUSEHOVER, OnMouseHover)
#define ON_WM_MOUSELEAVE() AFX_MSG_ENTRY(WM_MOUSELEAVE, 0, 0, 0, self->OnMouseLeave())
// The signed delta comes from HIWORD(wParam), so 0xFF88 gives -120, one notch toward the user. The
// point is in screen coordinates.
#define ON_WM_MOUSEWHEEL() AFX_MSG_ENTRY(WM_MOUSEWHEEL, 0, 0, 0, AFX_MSG_RESULT(self->OnMouseWheel(LOWORD(m.wParam), static_cast<short>(HIWORD(m.wParam)), AFX_PT(m.lParam))))
// Same shape as the client mouse entries, but for these messages wParam is the hit-test code and
// the point is in screen coordinates.
#define AFX_NCMOUSE_ENTRY(msg, fn) AFX_MSG_ENTRY(msg, 0, 0, 0, self->fn(static_cast<UINT>(m.wParam), AFX_PT(m.lParam)))
#define ON_WM_NCMOUSEMOVE() AFX_NCMOUSE_ENTRY(WM_NCMOUSEMOVE, OnNcMouseMove)
#define ON_WM_NCLBUTTONDOWN() AFX_NCMOUSE_ENTRY(WM_NCLBUTTONDOWN, OnNcLButtonDown)
#define ON_WM_NCLBUTTONUP() AFX_NCMOUSE_ENTRY(WM_NCLBUTTONUP, OnNcLButtonUp)
#define ON_WM_NCLBUTTONDBLCLK() AFX_NCMOUSE_ENTRY(WM_NCLBUTTONDBLCLK, OnNcLButtonDblClk)
#define ON_WM_NCRBUTTONDOWN() AFX_NCMOUSE_ENTRY(WM_NCRBUTTONDOWN, OnNcRButtonDown)
// The returned hit-test code (HTCLIENT, HTCAPTION and so on) becomes the result.
#define ON_WM_NCHITTEST() AFX_MSG_ENTRY(WM_NCHITTEST, 0, 0, 0, AFX_MSG_RESULT(self->OnNcHitTest(AFX_PT(m.lParam))))
#define ON_WM_NCCALCSIZE() AFX_MSG_ENTRY(WM_NCCALCSIZE, 0, 0, 0, self->OnNcCalcSize(static_cast<BOOL>(m.wParam), reinterpret_cast<NCCALCSIZE_PARAMS*>(m.lParam)))
#define ON_WM_SETCURSOR() AFX_MSG_ENTRY(WM_SETCURSOR, 0, 0, 0, AFX_MSG_RESULT(self->OnSetCursor(AFX_WND(m.wParam), LOWORD(m.lParam), HIWORD(m.lParam))))
// LOWORD(lParam) is the repeat count, and HIWORD(lParam) holds the scan code and key flags.
#define AFX_KEY_ENTRY(msg, fn) AFX_MSG_ENTRY(msg, 0, 0, 0, self->fn(static_cast<UINT>(m.wParam), LOWORD(m.lParam), HIWORD(m.lParam)))
#define ON_WM_KEYDOWN() AFX_KEY_ENTRY(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() AFX_KEY_ENTRY(WM_KEYUP, OnKeyUp)
#define ON_WM_CHAR() AFX_KEY_ENTRY(WM_CHAR, OnChar)
#define ON_WM_SYSKEYDOWN() AFX_KEY_ENTRY(WM_SYSKEYDOWN, OnSysKeyDown)
#define ON_WM_SYSKEYUP() AFX_KEY_ENTRY(WM_SYSKEYUP, OnSysKeyUp)
#define ON_WM_SYSCHAR() AFX_KEY_ENTRY(WM_SYSCHAR, OnSysChar)
// The system uses the low four bits of wParam, so handlers compare wParam & 0xFFF0 with the SC_
// values.
#define ON_WM_SYSCOMMAND() AFX_MSG_ENTRY(WM_SYSCOMMAND, 0, 0, 0, self->OnSysCommand(static_cast<UINT>(m.wParam), m.lParam))
// A zero lParam means the window's own scroll bar and gives a null pointer. The position is the
// 16-bit HIWORD(wParam), made signed by the short cast.
#define ON_WM_HSCROLL() AFX_MSG_ENTRY(WM_HSCROLL, 0, 0, 0, self->OnHScroll(LOWORD(m.wParam), static_cast<short>(HIWORD(m.wParam)), reinterpret_cast<CScrollBar*>(m.lParam ? AFX_WND(m.lParam) : nullptr)))
#define ON_WM_VSCROLL() AFX_MSG_ENTRY(WM_VSCROLL, 0, 0, 0, self->OnVScroll(LOWORD(m.wParam), static_cast<short>(HIWORD(m.wParam)), reinterpret_cast<CScrollBar*>(m.lParam ? AFX_WND(m.lParam) : nullptr)))
// nCtlColor is read from m.result before the returned brush overwrites it.
#define ON_WM_CTLCOLOR() AFX_MSG_ENTRY(AFX_WM_CTLCOLOR, 0, 0, 0, AFX_MSG_RESULT(self->OnCtlColor(CDC::FromHandle(reinterpret_cast<HDC>(m.wParam)), AFX_WND(m.lParam), static_cast<UINT>(m.result))))
// wParam is the control id, or zero when the item belongs to a menu.
#define ON_WM_DRAWITEM() AFX_MSG_ENTRY(WM_DRAWITEM, 0, 0, 0, self->OnDrawItem(static_cast<int>(m.wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(m.lParam)); m.result = TRUE)
#define ON_WM_MEASUREITEM() AFX_MSG_ENTRY(WM_MEASUREITEM, 0, 0, 0, self->OnMeasureItem(static_cast<int>(m.wParam), reinterpret_cast<LPMEASUREITEMSTRUCT>(m.lParam)); m.result = TRUE)
#define ON_WM_GETMINMAXINFO() AFX_MSG_ENTRY(WM_GETMINMAXINFO, 0, 0, 0, self->OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(m.lParam)))
// The handler may change the WINDOWPOS in place to alter the move or resize about to happen.
#define ON_WM_WINDOWPOSCHANGING() AFX_MSG_ENTRY(WM_WINDOWPOSCHANGING, 0, 0, 0, self->OnWindowPosChanging(reinterpret_cast<WINDOWPOS*>(m.lParam)))
#define ON_WM_WINDOWPOSCHANGED() AFX_MSG_ENTRY(WM_WINDOWPOSCHANGED, 0, 0, 0, self->OnWindowPosChanged(reinterpret_cast<WINDOWPOS*>(m.lParam)))
#define ON_WM_HOTKEY() AFX_MSG_ENTRY(WM_HOTKEY, 0, 0, 0, self->OnHotKey(static_cast<UINT>(m.wParam), LOWORD(m.lParam), HIWORD(m.lParam)))
#define ON_WM_CONTEXTMENU() AFX_MSG_ENTRY(WM_CONTEXTMENU, 0, 0, 0, self->OnContextMenu(AFX_WND(m.wParam), AFX_PT(m.lParam)))
#define ON_WM_DROPFILES() AFX_MSG_ENTRY(WM_DROPFILES, 0, 0, 0, self->OnDropFiles(reinterpret_cast<HDROP>(m.wParam)))
#define ON_WM_CAPTURECHANGED() AFX_MSG_ENTRY(WM_CAPTURECHANGED, 0, 0, 0, self->OnCaptureChanged(AFX_WND(m.lParam)))
#define ON_WM_QUERYENDSESSION() AFX_MSG_ENTRY(WM_QUERYENDSESSION, 0, 0, 0, AFX_MSG_RESULT(self->OnQueryEndSession()))
#define ON_WM_ENDSESSION() AFX_MSG_ENTRY(WM_ENDSESSION, 0, 0, 0, self->OnEndSession(static_cast<BOOL>(m.wParam)))
// LOWORD(lParam) is the menu's index in its parent, and HIWORD(lParam) is non-zero for the window
// menu.
#define ON_WM_INITMENUPOPUP() AFX_MSG_ENTRY(WM_INITMENUPOPUP, 0, 0, 0, self->OnInitMenuPopup(CMenu::FromHandle(reinterpret_cast<HMENU>(m.wParam)), LOWORD(m.lParam), HIWORD(m.lParam)))
// The returned DLGC_ flags tell the dialog which keys the control handles itself.
#define ON_WM_GETDLGCODE() AFX_MSG_ENTRY(WM_GETDLGCODE, 0, 0, 0, AFX_MSG_RESULT(self->OnGetDlgCode()))
// wParam is the sending window. The COPYDATASTRUCT and its data are valid only during the call.
#define ON_WM_COPYDATA() AFX_MSG_ENTRY(WM_COPYDATA, 0, 0, 0, AFX_MSG_RESULT(self->OnCopyData(AFX_WND(m.wParam), reinterpret_cast<COPYDATASTRUCT*>(m.lParam))))
#define ON_WM_QUERYDRAGICON() AFX_MSG_ENTRY(WM_QUERYDRAGICON, 0, 0, 0, AFX_MSG_RESULT(self->OnQueryDragIcon()))
