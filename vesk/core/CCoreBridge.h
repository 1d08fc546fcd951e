// The application controller. At this stage a shell: it keeps the facade's
// interfaces, owns nothing yet (its Create steps create nothing), keeps the
// per-account mutex for the application, and records every notice its sinks
// receive (in the log and in a list that tests read). The windows it will own
// and the reactions behind each sink come with the main window subsystem.
#pragma once

#include <string>

#include "CNoticeRecorder.h"
#include "ISystemFacade.h"

class CCoreBridge : public CNoticeRecorder {
 public:
  CCoreBridge();  // publishes itself as the process-wide controller
  ~CCoreBridge() override;
  CCoreBridge(const CCoreBridge&) = delete;
  CCoreBridge& operator=(const CCoreBridge&) = delete;

  void SetSystemMain(ISystemMain* p) { m_pSystemMain = p; }
  void SetSystemChat(ISystemChat* p) { m_pSystemChat = p; }
  void SetSystemCfg(ISystemCfg* p) { m_pSystemCfg = p; }
  void SetSystemFind(ISystemFind* p) { m_pSystemFind = p; }
  void SetSystemFriend(ISystemFriend* p) { m_pSystemFriend = p; }
  void SetSystemCommunity(ISystemCommunity* p) { m_pSystemCommunity = p; }
  void SetSystemDownload(ISystemDownload* p) { m_pSystemDownload = p; }
  ISystemCommunity* GetSystemCommunity() const { return m_pSystemCommunity; }
  ISystemFind* GetSystemFind() const { return m_pSystemFind; }
  ISystemFriend* GetSystemFriend() const { return m_pSystemFriend; }
  ISystemMain* GetSystemMain() const { return m_pSystemMain; }

  // Start-up steps of the hidden main window, in this order.
  bool CreateMainWindows() { return true; }
  bool CreateChatManager() { return true; }
  bool CreateSettingManager() { return true; }
  bool CreateRequestManager() { return true; }
  bool CreateDownloadManager() { return true; }
  bool RunLoginDlg() { return false; }
  // The login repeat timer's tick: server settings and login again.
  void SendLogin(uint8_t) {}

  // Keeps the per-account mutex for the application.
  void CreateAccountMutex(const char* name) override;

 protected:
  bool Note(const std::string& call) override;

 private:
  ISystemMain* m_pSystemMain = nullptr;
  ISystemChat* m_pSystemChat = nullptr;
  ISystemCfg* m_pSystemCfg = nullptr;
  ISystemFind* m_pSystemFind = nullptr;
  ISystemFriend* m_pSystemFriend = nullptr;
  ISystemCommunity* m_pSystemCommunity = nullptr;
  ISystemDownload* m_pSystemDownload = nullptr;
};

// The process-wide controller (null before it is made and after it is gone).
CCoreBridge* GetCoreBridge();
