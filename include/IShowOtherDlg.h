// What the chat-windows library asks of the main program's controller:
// profiles, chats, group cards, settings, appraisal pages and the map.
// Operations in slot order; GUI thread only.
#pragma once

#include <cstdint>

class IShowOtherDlg {
 public:
  virtual void ShowFriendInfo(int64_t userId) = 0;
  virtual void ShowGroupInfo(int32_t groupId) = 0;
  virtual void OpenChat(int64_t userId) = 0;
  virtual void SendGroupRequest(int32_t groupId, int32_t a, int32_t b) = 0;
  virtual void AddAsFriend(int64_t userId) = 0;
  virtual void ShowGroupCard(int32_t groupId) = 0;
  virtual void ShowVideoSetting() = 0;
  virtual void ShowAudioSetting() = 0;
  virtual bool SetGroupItemText(int32_t groupId, const char* text) = 0;
  virtual void DownloadAppraisal(int64_t userId) = 0;
  virtual void ShowUserOnMap(int64_t userId) = 0;
};
