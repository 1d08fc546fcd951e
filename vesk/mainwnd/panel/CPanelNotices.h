// The main panel's notices: a friend's or a group's message waiting (its
// item flashes and the tray queues the notice), the controller's system
// notices and sounds, and what a notice opened from the tray does (the
// request dialogs, a tip, the chat). The panel hands over the friend list
// page and the tray notifier once it made them. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "IMainPanel.h"
#include "NoticeInfo.h"

class CTrayNotifier;
class CUserListDlg;
class IMainPanelHost;

class CPanelNotices {
 public:
  explicit CPanelNotices(IMainPanelHost* host) : m_pHost(host) {}

  // The friend list page and the tray notifier (kept, not owned; null
  // until made and once gone).
  void Attach(CUserListDlg* userList, CTrayNotifier* tray);

  // Each notice and sound given, as a line ("chat <id> <text>", "notice
  // <type> <id> <text>", "sound <n>"), goes to this hook when one is set.
  using NoticeHook = std::function<void(const std::string& line)>;
  static void SetNoticeHook(NoticeHook hook);

  void NotifyChatMessage(int64_t userId, const char* text, const char* picturePath);
  bool ClearChatNotice(int64_t userId);
  bool NotifyGroupMessage(int64_t groupId);
  bool ClearGroupNotice(int64_t groupId);
  bool RemoveNotice(int type, int64_t key);
  bool AddSystemNotice(uint16_t type, NoticeInfo* notice);
  void AddSystemNotice(uint16_t type, int64_t userId, const char* text);
  void AddSystemNotice(uint16_t type, const tagSystemNotice& notice);
  void PlayNoticeSound(int sound);
  // The user opened a queued notice of the tray.
  void OpenNotice(uint16_t type, const NoticeInfo& notice);

 private:
  IMainPanelHost* m_pHost = nullptr;
  CUserListDlg* m_pUserList = nullptr;
  CTrayNotifier* m_pTray = nullptr;
};
