// The tray notifier: a hidden child window of the main panel that owns the
// tray icon (presence picture, connecting animation, tooltip, menu), the
// notice sounds and the queue of pending notices. A queued notice makes the
// icon blink until the panel removes it; a double click (or a click on the
// notice pop-up) hands the newest notice back to the panel.
#pragma once

#include <VeskAfx.h>
#include <commctrl.h>
#include <shellapi.h>

#include <memory>

#include "CSoundMgr.h"
#include "CSysTipDlg.h"
#include "NoticeInfo.h"
#include "NoticeQueue.h"

const UINT WM_TRAYNOTIFY = WM_USER + 128;

class IMainPanelHost;

class CTrayNotifier : public CWnd, public IPopupClickSink {
 public:
  // host: what the tray asks of the application (kept, not owned).
  explicit CTrayNotifier(IMainPanelHost* host);
  ~CTrayNotifier() override;

  BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
              CWnd* pParentWnd, UINT nID, void* pContext = nullptr) override;
  void SetSink(ITrayNotifySink* sink) { m_pSink = sink; }
  bool LoadStatusIcons();
  // The taskbar was created again (the shell restarted): the icons it
  // showed are gone, so this one goes back as it was.
  bool AddIconAgain();
  bool LoadConnectIcons();
  void SetStatusIcon(uint8_t n);
  void SetTip(const char* text);
  bool StartConnecting();
  bool StopConnecting();
  bool AddNotice(uint16_t type, const NoticeInfo& info, const char* picturePath);
  bool RemoveNotice(uint16_t type, int64_t key);
  RECT GetTrayNotifyRect() const;
  bool OnPopupClicked() override;
  // Plays a notice sound unless "关闭提示声音" switched them off.
  void PlaySoundIfOn(unsigned char id);

  // State that the panel and tests read.
  bool IsSoundOn() const { return m_bSound; }
  bool IsConnecting() const { return m_bConnecting; }
  bool IsBlinking() const { return m_bBlinking; }
  uint8_t GetStatusIcon() const { return m_byStatusIcon; }
  CMenu* GetMenuPopup() const { return m_menu.GetSubMenu(0); }
  size_t GetNoticeCount() const { return m_queue.Size(); }
  const NOTIFYICONDATAA& GetTrayData() const { return m_tray; }
  CSysTipDlg& GetPopup() { return m_popup; }
  CSoundMgr& GetSounds() { return m_sounds; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  struct NoticeQueueItem {
    int64_t UserId;
    int32_t GroupId;
    NoticeInfo info;
    std::shared_ptr<void> image;  // the notice picture (an image list)
  };
  void ShowIcon(HIMAGELIST list, int index);
  void OnTimerTick(UINT_PTR id);
  void OnTrayMessage(UINT mouse);
  void OnMenuCommand(UINT id);
  HIMAGELIST BuildNoticeImage(const char* picturePath) const;
  // Tells watchers outside how many notices wait (TrayNotifierMarks.h).
  void MarkWaitingNotices();

  CSoundMgr m_sounds;
  panel::CNoticeQueue<NoticeQueueItem> m_queue;
  bool m_bSound = true;
  bool m_bConnecting = false;
  bool m_bBlinking = false;
  int32_t m_nTick = 0;
  uint8_t m_byStatusIcon = 0;
  HIMAGELIST m_hConnectIcons = nullptr;
  HIMAGELIST m_hStatusIcons = nullptr;
  HICON m_hShownIcon = nullptr;
  UINT m_nIconId = 0;
  CMenu m_menu;
  NOTIFYICONDATAA m_tray;
  bool m_bIconAdded = false;
  CSysTipDlg m_popup;
  ITrayNotifySink* m_pSink = nullptr;
  IMainPanelHost* m_pHost = nullptr;
};
