// What the controller asks of the main panel. The main window subsystem's
// panel implements it; the controller's tests give a fake.
#pragma once

#include <cstdint>
#include <string>

class CWnd;

// One friend's line in the friend tree.
struct tagFriendItem {
  int64_t userId = 0;
  uint8_t customFace = 0;
  int32_t face = 0;
  std::string customFaceName;
  std::string nickName;
  std::string remark;
  std::string signature;
  uint8_t status = 0;
  uint8_t camera = 0;
};

// A system notice with every field a request or group notice carries; the
// panel queues it and opens the matching window when the user clicks it.
struct tagSystemNotice {
  int64_t userId = 0;
  int16_t extra = 0;
  std::string name;
  int32_t groupId = 0;
  int32_t param1 = 0, param2 = 0, param3 = 0;
  std::string name2;
  std::string text;
};

class IMainPanel {
 public:
  virtual ~IMainPanel() = default;
  virtual CWnd* GetPanelWnd() = 0;

  // The logging-in view (the tray icon animates), shown with nCmdShow; text
  // (when given) says what the login waits for, such as the server it
  // connects to.
  virtual void ShowLoginView(int nCmdShow, const char* text) = 0;
  virtual void ShowNormalView() = 0;
  virtual bool IsLoginView() const = 0;
  // Whether the running login was started from the panel's status menu.
  virtual bool IsStatusMenuLogin() const = 0;
  virtual void LoadLocalContacts(int64_t accountId) = 0;
  virtual void ApplyStyleConfig() = 0;

  // The friend tree.
  virtual void AddFriendGroup(const char* name) = 0;
  virtual void AddFriendItem(const char* groupName, const tagFriendItem& item) = 0;
  virtual void UpdateFriendItem(const tagFriendItem& item) = 0;
  virtual void SetFriendStatus(int64_t userId, uint8_t status) = 0;
  virtual void DeleteFriendItem(int64_t userId) = 0;
  virtual void SetFriendItemText(int64_t userId, const char* text) = 0;
  virtual void DeleteFriendGroup(const char* name) = 0;
  virtual void RenameFriendGroup(const char* oldName, const char* newName) = 0;
  // The new name the friend list page holds for a pending rename (empty: none)
  // and the name it replaces.
  virtual std::string PendingGroupName() const = 0;
  virtual std::string PendingGroupOldName() const = 0;
  // The friend tree's view settings.
  virtual void ShowOnlineFriendsOnly(bool onlineOnly) = 0;
  virtual void SetFriendIconType(int type) = 0;  // 1 large pictures, 0 small
  virtual void SetFriendGroupVisible(const char* name, bool visible) = 0;
  // The text of a group's item in the group tree (a name with its unread count).
  virtual bool SetGroupItemText(int64_t groupId, const char* text) = 0;

  // Notices and own data.
  // The sender flashes and a tray notice is queued; opening it opens the chat.
  virtual void NotifyChatMessage(int64_t userId, const char* nickName, uint8_t status,
                                 const char* faceFile) = 0;
  // The group flashes and a tray notice is queued.
  virtual bool NotifyGroupMessage(int64_t groupId) = 0;
  virtual void AddSystemNotice(uint16_t type, int64_t userId, const char* text) = 0;
  virtual void AddSystemNotice(uint16_t type, const tagSystemNotice& notice) = 0;
  // A group's item in the group tree (and the local cache); false when the
  // data model does not hold the group.
  virtual bool AddCommunityItem(int64_t groupId, const char* name, bool flag) = 0;
  // Removes a group's item from the group tree (the user left the group).
  virtual bool DeleteCommunityItem(int64_t groupId) = 0;
  virtual void PlayNoticeSound(int sound) = 0;
  virtual void UpdateOwnInfo() = 0;
  virtual void SetTrayTip(const char* text) = 0;
  virtual void SetStatus(uint8_t status) = 0;
  // Ends the program (the hidden main window's loop ends).
  virtual void QuitNow() = 0;
  // Only a friend's signature, or only its custom face, changes in the friend
  // tree; false when the tree holds no item of it.
  virtual bool UpdataItemEmotion(int64_t userId, const char* emotion) = 0;
  virtual bool UpdataItemFace(int64_t userId, const char* customFaceFile) = 0;
  // Lays the panel out again (new tab rights).
  virtual void RecalcLayout() = 0;
  // A news pop-up: kind 0 a system message (text), else a news page (address).
  virtual bool ShowBombWnd(uint8_t kind, uint16_t height, uint16_t width, const char* text) = 0;
  // The advert list was downloaded again.
  virtual void LoadAdvertLine() = 0;
};
