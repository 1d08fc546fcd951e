// The controller's services for outside windows: IShowOtherDlg, through which
// the chat windows open profiles, chats, group cards, settings and the map,
// send a group request, add a user as friend and fetch appraisal pages; and
// ISettingEventSink, through which the settings dialogs report changes.
// GUI thread only.
#pragma once

#include <cstdint>

#include "CoreLinks.h"
#include "ISettingEventSink.h"
#include "IShowOtherDlg.h"

class CChatReactions;
class CStyleConfig;
class IMainPanel;

// The friend tree's look from the account's style settings: kind 3 the
// on-line filter, 4 the picture size, 5 and 6 whether the strangers and the
// black list show; other kinds change nothing.
void ApplyFriendTreeStyle(IMainPanel& panel, CStyleConfig& style, uint32_t kind);

class CShowOtherDlgReactions : public IShowOtherDlg, public ISettingEventSink {
 public:
  CShowOtherDlgReactions(tagCoreLinks& links, CChatReactions& chat) : m_links(links), m_chat(chat) {}
  virtual ~CShowOtherDlgReactions() = default;

  // IShowOtherDlg
  void ShowFriendInfo(int64_t userId) override;
  void ShowGroupInfo(int32_t groupId) override;
  void OpenChat(int64_t userId) override;
  void SendGroupRequest(int32_t groupId, int32_t a, int32_t b) override;
  void AddAsFriend(int64_t userId) override;
  void ShowGroupCard(int32_t groupId) override;
  void ShowVideoSetting() override;
  void ShowAudioSetting() override;
  bool SetGroupItemText(int32_t groupId, const char* text) override;
  void DownloadAppraisal(int64_t userId) override;
  void ShowUserOnMap(int64_t userId) override;

  // ISettingEventSink
  void OnFriendInfoShown(int32_t a, int32_t b) override;
  void OnConfigSaved(int32_t a) override;
  void OnFaceSettingChanged() override;
  void OnStyleChanged(uint32_t kind) override;
  void OnSignatureEdited(const char* text) override;
  int8_t JoinGroup(_STRU_FIND_COMMUNITY_INFO* card) override;
  bool OnGroupInfoChanged(int32_t groupId, int32_t high) override;

 private:
  tagCoreLinks& m_links;
  CChatReactions& m_chat;
};
