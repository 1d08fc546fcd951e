/*
 * Drives the tray icon and the notice flow for the main panel. Create loads the menu, the notice
 * pop-up and four wave files, and LoadStatusIcons adds the icon; after that, SetStatusIcon, SetTip
 * and the two animations only modify it. AddNotice sends an immediate notice straight to the
 * pop-up. Any other notice is queued with a 60x60 picture, popped up when the user's notify
 * configuration allows, and starts the blink timer unless the connecting animation runs. Both
 * animations share one tick counter that WindowProc feeds from WM_TIMER. Menu, mouse and pop-up
 * clicks go out to the ITrayNotifySink.
 */
#include "CTrayNotifier.h"

#include <gdiplus.h>

#include <cstring>
#include <string>

#include "CCurrentUser.h"
#include "CPanelPresence.h"
#include "CoreGlobals.h"
#include "GbkText.h"
#include "IMainPanelHost.h"
#include "OrnalSkin.h"
#include "PanelRules.h"
#include "ProgramFolder.h"
#include "TrayNotifierMarks.h"
#include "res/PanelResource.h"

namespace {

const UINT_PTR kConnectTimer = 100;
const UINT_PTR kBlinkTimer = 110;
// Both animations tick every 200 ms, so one blink cycle of six ticks lasts 1.2 seconds.
const UINT kTickMs = 200;
// The order here sets the image index: index 2 is what LoadStatusIcons shows first, and index 5 is
// what the blink shows on every sixth tick.
const int kStatusIconIds[] = {IDI_STATUS_OFFLINE, IDI_STATUS_INVISIBLE, IDI_STATUS_ONLINE,
                              IDI_STATUS_AWAY,    IDI_STATUS_BUSY,      IDI_STATUS_BLINK};


// Builds a 32x32 list with one entry per id, in the order given, so a position in ids is the index
// later passed to ShowIcon. Each icon is looked up in the resource module first and then in the
// executable. The list keeps its own copy of each icon, so the loaded icon is destroyed right
// after it is added.
HIMAGELIST LoadIconList(const int* ids, int count) {
  HIMAGELIST list = ImageList_Create(32, 32, ILC_COLOR24 | ILC_MASK, count, 0);
  for (int i = 0; i < count; ++i) {
    HICON icon = static_cast<HICON>(::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(ids[i]), IMAGE_ICON, 32,
                                                 32, 0));
    if (!icon) icon = static_cast<HICON>(::LoadImageA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(ids[i]),
                                                      IMAGE_ICON, 32, 32, 0));
    ImageList_AddIcon(list, icon);
    if (icon) ::DestroyIcon(icon);
  }
  return list;
}

// A picture that is not a BMP is converted with GDI+ into a BMP beside it.
std::string AsBmpFile(const char* path) {
  // Any early failure returns the input path unchanged, so the caller then tries that file as it
  // is: a path that cannot be split, an output name too long for MAX_PATH, a failed wide
  // conversion, or GDI+ not starting. Otherwise the .bmp path is returned whether or not Save
  // succeeded; for example C:\f\a.png gives C:\f\a.bmp.
  char drive[_MAX_DRIVE], dir[_MAX_DIR], name[_MAX_FNAME], ext[_MAX_EXT];
  if (_splitpath_s(path, drive, sizeof drive, dir, sizeof dir, name, sizeof name, ext, sizeof ext) != 0)
    return path;
  if (strcmp(ext, ".bmp") == 0) return path;
  char out[MAX_PATH];
  if (snprintf(out, sizeof out, "%s%s%s.bmp", drive, dir, name) >= static_cast<int>(sizeof out)) return path;
  wchar_t wide[MAX_PATH], wideOut[MAX_PATH];
  if (!::MultiByteToWideChar(CP_ACP, 0, path, -1, wide, MAX_PATH) ||
      !::MultiByteToWideChar(CP_ACP, 0, out, -1, wideOut, MAX_PATH))
    return path;
  ULONG_PTR token = 0;
  Gdiplus::GdiplusStartupInput input;
  if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return path;
  {
    Gdiplus::Bitmap picture(wide);
    CLSID bmp = {0x557cf400, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
    if (picture.GetLastStatus() == Gdiplus::Ok) picture.Save(wideOut, &bmp, nullptr);
  }
  Gdiplus::GdiplusShutdown(token);
  return out;
}

}  // namespace

// The tray data is zeroed so that hWnd stays null until LoadStatusIcons fills it; AddIconAgain
// relies on this to tell whether an icon was ever loaded.
CTrayNotifier::CTrayNotifier(IMainPanelHost* host) : m_pHost(host) { memset(&m_tray, 0, sizeof m_tray); }

CTrayNotifier::~CTrayNotifier() {
  // The icon is deleted from the tray only when the shell accepted it. The image lists and the
  // shown icon copy are then freed, and the pop-up is destroyed before this window.
  if (m_bIconAdded) ::Shell_NotifyIconA(NIM_DELETE, &m_tray);
  if (m_hConnectIcons) ImageList_Destroy(m_hConnectIcons);
  if (m_hStatusIcons) ImageList_Destroy(m_hStatusIcons);
  if (m_hShownIcon) ::DestroyIcon(m_hShownIcon);
  if (m_popup.m_hWnd) m_popup.DestroyWindow();
  if (m_hWnd) DestroyWindow();
}

BOOL CTrayNotifier::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                           CWnd* pParentWnd, UINT nID, void* pContext) {
  m_nIconId = nID;
  m_menu.LoadMenu(IDR_TRAY_MENU);
  // The pop-up has no parent and sends its text clicks back here through OnPopupClicked.
  m_popup.Create(IDD_SYS_TIP, nullptr);
  m_popup.SetSink(this);
  std::string folder = panel::ProgramFolder();
  const char* files[] = {"online.wav", "online.wav", "message.wav", "system.wav"};
  // The sounds are loaded under ids 1 to 4, and ids 1 and 2 share one file. A file that fails to
  // load is reported in a message box but does not stop creation.
  for (unsigned char id = 1; id <= 4; ++id) {
    std::string path = folder + "\\sound\\" + files[id - 1];
    if (!m_sounds.LoadWaveFile(id, path.c_str())) {
      std::string text = path + "\xBC\xD3\xD4\xD8\xB3\xF6\xB4\xED!";  // 加载出错!
      AfxMessageBox(text.c_str());
    }
  }
  // Without a class name, a plain registered window class is used.
  LPCTSTR cls = lpszClassName ? lpszClassName : AfxRegisterWndClass(0);
  return CWnd::Create(cls, lpszWindowName, dwStyle, rect, pParentWnd, nID, pContext);
}

// Can be called again, because the previous list is destroyed first. The version-1 size makes
// szTip the 64-byte field that SetTip fills, and WM_TRAYNOTIFY carries the mouse events to
// WindowProc.
bool CTrayNotifier::LoadStatusIcons() {
  if (m_hStatusIcons) ImageList_Destroy(m_hStatusIcons);
  m_hStatusIcons = LoadIconList(kStatusIconIds, 6);
  m_tray.cbSize = NOTIFYICONDATAA_V1_SIZE;
  m_tray.hWnd = m_hWnd;
  m_tray.uID = m_nIconId;
  m_tray.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  m_tray.uCallbackMessage = WM_TRAYNOTIFY;
  m_hShownIcon = ImageList_GetIcon(m_hStatusIcons, 2, ILD_NORMAL);
  m_tray.hIcon = m_hShownIcon;
  m_bIconAdded = ::Shell_NotifyIconA(NIM_ADD, &m_tray) != FALSE;
  return m_bIconAdded;
}

bool CTrayNotifier::AddIconAgain() {
  if (!m_tray.hWnd) return false;  // no icon was ever loaded
  // A shell that kept the icon takes it as a change.
  m_bIconAdded = ::Shell_NotifyIconA(NIM_ADD, &m_tray) != FALSE || ::Shell_NotifyIconA(NIM_MODIFY, &m_tray) != FALSE;
  // Success from either call marks the icon as added, so the destructor will delete it.
  return m_bIconAdded;
}

bool CTrayNotifier::LoadConnectIcons() {
  if (m_hConnectIcons) ImageList_Destroy(m_hConnectIcons);
  const int ids[] = {262, 263, 264, 265, 266, 267};
  // These six images feed the connecting animation in OnTimerTick.
  m_hConnectIcons = LoadIconList(ids, 6);
  return m_hConnectIcons != nullptr;
}

// Each call replaces the shown icon with a fresh copy from the list and frees the previous copy,
// so only one icon handle is held at a time. A null list, meaning the icons are not loaded yet,
// changes nothing.
void CTrayNotifier::ShowIcon(HIMAGELIST list, int index) {
  if (!list) return;
  if (m_hShownIcon) ::DestroyIcon(m_hShownIcon);
  m_hShownIcon = ImageList_GetIcon(list, index, ILD_NORMAL);
  m_tray.hIcon = m_hShownIcon;
  ::Shell_NotifyIconA(NIM_MODIFY, &m_tray);
}

// Records the presence and passes the menu, ID_TRAY_ONLINE and n to MarkPresenceMenu. It then
// shows the status image that panel::TrayStatusPicture picks for n. StopConnecting and
// RemoveNotice call it to bring the steady icon back.
void CTrayNotifier::SetStatusIcon(uint8_t n) {
  m_byStatusIcon = n;
  MarkPresenceMenu(m_menu.GetSubMenu(0), ID_TRAY_ONLINE, n);
  ShowIcon(m_hStatusIcons, panel::TrayStatusPicture(n));
}

void CTrayNotifier::SetTip(const char* text) {
  // "%s\n声音: %s\n消息提示: 头像闪烁"
  std::string tip = std::string(text ? text : "") + "\n\xC9\xF9\xD2\xF4: " +
                    (m_bSound ? "\xD2\xD1\xBF\xAA\xC6\xF4" : "\xD2\xD1\xB9\xD8\xB1\xD5") +
                    "\n\xCF\xFB\xCF\xA2\xCC\xE1\xCA\xBE: \xCD\xB7\xCF\xF1\xC9\xC1\xCB\xB8";
  // The tip reflects m_bSound at the time of this call. It is cut to the 64 bytes of the version-1
  // field.
  gbk::CopyBounded(m_tray.szTip, 64, tip.c_str());
  ::Shell_NotifyIconA(NIM_MODIFY, &m_tray);
}

// Fails when the connect icons were not loaded. Otherwise the connect timer runs until
// StopConnecting, and while it runs AddNotice queues notices without starting the blink.
bool CTrayNotifier::StartConnecting() {
  if (!m_hConnectIcons) return false;
  m_bConnecting = true;
  SetTimer(kConnectTimer, kTickMs, nullptr);
  return true;
}

bool CTrayNotifier::StopConnecting() {
  if (!m_hConnectIcons) return false;
  m_bConnecting = false;
  KillTimer(kConnectTimer);
  SetStatusIcon(m_byStatusIcon);
  // A notice queued while the animation ran starts blinking now.
  if (!m_queue.Empty() && !m_bBlinking) {
    m_bBlinking = true;
    SetTimer(kBlinkTimer, kTickMs, nullptr);
  }
  return true;
}

// Always returns a one-slot 60x60 list, which stays empty when the picture cannot be loaded;
// magenta pixels become transparent. The caller owns the list.
HIMAGELIST CTrayNotifier::BuildNoticeImage(const char* picturePath) const {
  std::string file = AsBmpFile(picturePath ? picturePath : "");
  HIMAGELIST list = ImageList_Create(60, 60, ILC_COLOR24 | ILC_MASK, 1, 0);
  HBITMAP bmp = static_cast<HBITMAP>(::LoadImageA(nullptr, file.c_str(), IMAGE_BITMAP, 60, 60, LR_LOADFROMFILE));
  if (bmp) {
    ImageList_AddMasked(list, bmp, RGB(255, 0, 255));
    ::DeleteObject(bmp);
  }
  return list;
}

void CTrayNotifier::PlaySoundIfOn(unsigned char id) {
  // "关闭提示声音" silences every notice sound.
  if (m_bSound) m_sounds.Play(id);
}

bool CTrayNotifier::AddNotice(uint16_t type, const NoticeInfo& info, const char* picturePath) {
  // Immediate types never enter the queue, so they neither blink nor change the waiting count.
  if (panel::CNoticeQueue<NoticeQueueItem>::IsImmediate(type)) {
    if (m_popup.m_hWnd) m_popup.ShowNotice(type, info);
    return true;
  }
  NoticeQueueItem item{info.UserId, info.GroupId, info, nullptr};
  // A notice already queued for this type and item is not added again, and it gets no pop-up,
  // sound or blink.
  if (m_queue.Contains(type, item)) return true;
  HIMAGELIST image = BuildNoticeImage(picturePath);
  // The shared_ptr's deleter destroys the list, so the picture lives as long as any copy of the
  // queue item.
  item.image = std::shared_ptr<void>(image, [](void* p) { ImageList_Destroy(static_cast<HIMAGELIST>(p)); });
  m_queue.Add(type, item);
  // The notice is queued: it blinks and answers true even without a
  // configuration to say whether it also pops up.
  CCurrentUser* user = GetCurrentUser();
  CNotifyConfig* notify = user && user->GetConfig() ? user->GetConfig()->get_moNotifyCfg() : nullptr;
  // These two types pop up under the text-chat switch and play sound 3 when sound is on. Every
  // other type pops up under the system-message switch and plays no sound.
  if (type == 1310 || type == 1262) {
    if (notify && notify->get_mbTextchat() && m_popup.m_hWnd) m_popup.ShowNotice(type, info);
    PlaySoundIfOn(3);
  } else if (notify && notify->get_mbSysMsg() && m_popup.m_hWnd) {
    m_popup.ShowNotice(type, info);
  }
  // While connecting, the blink waits; StopConnecting starts it if notices are still queued.
  if (!m_bConnecting) {
    m_bBlinking = true;
    SetTimer(kBlinkTimer, kTickMs, nullptr);
  }
  MarkWaitingNotices();
  return true;
}

// Publishes the queue size as a window property, so three waiting notices give the handle value 3.
// The property is removed when the queue is empty, so its absence means nothing waits.
void CTrayNotifier::MarkWaitingNotices() {
  if (!m_hWnd) return;
  if (m_queue.Empty()) ::RemovePropA(m_hWnd, TRAY_WAITING_NOTICES_PROP);
  else ::SetPropA(m_hWnd, TRAY_WAITING_NOTICES_PROP, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(m_queue.Size())));
}

// The waiting mark is refreshed and the pop-up is hidden on every call, whether or not the key was
// queued.
bool CTrayNotifier::RemoveNotice(uint16_t type, int64_t key) {
  m_queue.Remove(type, key);
  MarkWaitingNotices();
  if (m_queue.Empty()) {
    KillTimer(kBlinkTimer);
    m_bBlinking = false;
    SetStatusIcon(m_byStatusIcon);
  }
  if (m_popup.m_hWnd) m_popup.HideNow();
  return true;
}

// Finds the taskbar's notification area by window class and returns its rectangle narrowed to 30
// pixels from its left edge. The result is all zeros when either window is not found.
RECT CTrayNotifier::GetTrayNotifyRect() const {
  RECT rc = {0, 0, 0, 0};
  HWND tray = ::FindWindowA("Shell_TrayWnd", nullptr);
  HWND area = tray ? ::FindWindowExA(tray, nullptr, "TrayNotifyWnd", nullptr) : nullptr;
  if (area) {
    ::GetWindowRect(area, &rc);
    rc.right = rc.left + 30;
  }
  return rc;
}

// Returning false lets the pop-up go on to hide itself after the newest notice has been handed to
// the sink.
bool CTrayNotifier::OnPopupClicked() {
  if (!m_queue.Empty() && m_pSink) m_pSink->OnTrayNoticeOpen(m_queue.Newest().type, m_queue.Newest().info.info);
  return false;
}

// Both timers share m_nTick. The connect timer steps through images 0 to 4 and pauses while
// notices wait. On blink ticks 0, 6, 12 and so on, the blink shows status image 5; on ticks 3, 9,
// 15 and so on, it shows the newest notice's picture. For example, tick 9 gives 9 % 6 = 3.
void CTrayNotifier::OnTimerTick(UINT_PTR id) {
  if (id == kConnectTimer) {
    if (!m_queue.Empty()) return;
    ShowIcon(m_hConnectIcons, m_nTick % 5);
    ++m_nTick;
  } else if (id == kBlinkTimer) {
    int c = m_nTick++;
    if (c % 6 == 0) ShowIcon(m_hStatusIcons, 5);
    if (c % 6 == 3 && !m_queue.Empty())
      ShowIcon(static_cast<HIMAGELIST>(m_queue.Newest().info.image.get()), 0);
  }
}

// Each presence item records its number and then asks the sink for the change; the icon itself
// waits for a later SetStatusIcon. Show-panel is ignored while the login dialog is open.
void CTrayNotifier::OnMenuCommand(UINT id) {
  switch (id) {
    case ID_TRAY_ONLINE: m_byStatusIcon = 2; m_pSink->OnTrayStatus(2); break;
    case ID_TRAY_AWAY: m_byStatusIcon = 3; m_pSink->OnTrayStatus(3); break;
    case ID_TRAY_BUSY: m_byStatusIcon = 4; m_pSink->OnTrayStatus(4); break;
    case ID_TRAY_INVISIBLE: m_byStatusIcon = 1; m_pSink->OnTrayStatus(1); break;
    case ID_TRAY_OFFLINE: m_byStatusIcon = 0; m_pSink->OnTrayStatus(0); break;
    case ID_TRAY_SOUND: m_bSound = !m_bSound; m_pSink->OnTraySound(m_bSound); break;
    case ID_TRAY_SHOWPANEL: {
      IMainPanelHost* host = m_pHost;
      if (!host || !host->IsLoginDialogOpen()) m_pSink->OnTrayShowPanel();
      break;
    }
    case ID_TRAY_EXIT: m_pSink->OnTrayExit(1); break;
    default: break;
  }
}

// The right-click menu appears only after a first login. The main window is brought to the
// foreground first so that the tracked menu closes when the user clicks elsewhere. A double click
// opens the newest notice. A single click shows the panel only when nothing is queued and the
// login dialog is closed.
void CTrayNotifier::OnTrayMessage(UINT mouse) {
  IMainPanelHost* host = m_pHost;
  if (mouse == WM_RBUTTONDOWN) {
    if (!host || !host->IsLoggedInOnce()) return;
    POINT pt;
    ::GetCursorPos(&pt);
    if (AfxGetMainWnd()) ::SetForegroundWindow(AfxGetMainWnd()->m_hWnd);
    CMenu* popup = m_menu.GetSubMenu(0);
    if (popup) dsSkinTrackPopupMenu(popup->m_hMenu, TPM_RIGHTBUTTON, pt.x, pt.y, m_hWnd, nullptr);
  } else if (mouse == WM_LBUTTONDBLCLK) {
    if (!m_queue.Empty()) m_pSink->OnTrayNoticeOpen(m_queue.Newest().type, m_queue.Newest().info.info);
  } else if (mouse == WM_LBUTTONDOWN) {
    if (m_queue.Empty() && !(host && host->IsLoginDialogOpen())) m_pSink->OnTrayShowPanel();
  }
}

LRESULT CTrayNotifier::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // Command and tray messages are dropped without a sink, because OnMenuCommand and
    // OnTrayMessage call it directly. All other messages go on to CWnd::WindowProc.
    case WM_COMMAND:
      if (!m_pSink) return 0;
      OnMenuCommand(LOWORD(wParam));
      break;
    case WM_TRAYNOTIFY:
      if (!m_pSink) return 0;
      OnTrayMessage(static_cast<UINT>(lParam));
      break;
    case WM_TIMER:
      OnTimerTick(wParam);
      break;
    // The waiting-notice property must be removed before the window is destroyed.
    case WM_DESTROY:
      ::RemovePropA(m_hWnd, TRAY_WAITING_NOTICES_PROP);
      break;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
