// The controller's login and contact reactions: the login through the login
// dialog, its answers and repeats, the friend tree and friends' presence,
// forced log-offs. Holds the two flags of the login state. GUI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "CoreLinks.h"
#include "ICoreEventSinks.h"
#include "ILoginDlgHost.h"

class IShowOtherDlg;
class CFriendUser;

class CLoginReactions : public IUserEventSink, public IFriendInfoEventSink, public ILoginDlgHost {
 public:
  // The own face notice (1306) belongs to the picture reactions.
  CLoginReactions(tagCoreLinks& links, IShowOtherDlg& showOther, IFriendInfoEventSink& faceSink);
  virtual ~CLoginReactions() = default;

  // Runs the login dialog modally and acts on its result; true when a login
  // was started. The dialog is made on first use and kept in the links.
  bool RunLoginDlg();
  // Sends the server settings (1900) and the login request (1200) for the
  // login dialog's account; false, with nothing sent, for a proxy type the
  // client does not know (before any login dialog nothing is sent).
  bool SendLogin(uint8_t status);
  // The main panel's going off-line.
  void LogOff();
  bool IsLoggedInOnce() const { return m_bLoggedInOnce; }
  bool IsLoggedOff() const override { return m_bLoggedOff; }

  // ILoginDlgHost (the rest)
  HWND GetMainPanelWindow() const override { return MainPanelWindow(m_links); }
  void CloseAccountMutex() override;

  // IUserEventSink
  bool OnLoginResult(int8_t code, const char* text) override;
  bool OnFriendGroupList(const char* name) override;
  bool OnFriendList(const char* idText) override;
  bool OnFriendStatus(uint8_t oldStatus, int64_t userId) override;
  bool OnFriendInfoChanged(int64_t userId) override;
  bool IsReplyAccepted(_STRU_FRIEND_CHANGE_RS* record) override;
  bool OnFriendChanged(_STRU_FRIEND_CHANGE_RS* record) override;
  bool OnFriendGroupChanged(_STRU_FRIEND_GROUP_CHANGE_RS* record) override;
  bool OnForcedLogOff() override;
  bool OnStatusCode(uint32_t code) override;
  bool OnRegisterResult(_STRU_BASE* record) override;

  // IFriendInfoEventSink
  bool OnOwnFaceChanged(_STRU_FACE_CHANGE_RS* record) override;
  bool OnFriendStatusByte(_STRU_USER_STATUS_RS* record) override;

 private:
  // The failure path of a login: panel hidden, the reason shown, automatic
  // login switched off, the login dialog again.
  bool FailLogin(const char* reason);
  std::string ServerText(bool unreachable) const;
  void SavePanelPosition();
  void SetEveryoneOffline();
  // Every place that shows a friend's presence takes the one the data model
  // holds: the friend and recent trees, his chat window, the group windows,
  // his open profile.
  void ShowFriendPresence(int64_t userId, uint8_t status);
  void BuildFriendTree();
  void ApplyFriendTreeStyle();
  // Messages stored while the user was away become flashing notices.
  void AnnounceStoredMessages(CFriendUser& sender);
  void EnableLoginTimer(bool on);

  tagCoreLinks& m_links;
  IShowOtherDlg& m_showOther;
  IFriendInfoEventSink& m_faceSink;
  bool m_bLoggedInOnce = false;
  bool m_bLoggedOff = false;
};
