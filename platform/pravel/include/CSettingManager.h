// Pravel's settings manager: a hidden child window that owns the settings and
// profile dialogs: personal information, the face chooser, the system
// settings, read-only profiles of friends and groups, the sound and video
// devices, and the invitation of friends into a group. Each dialog is made
// on first use and shown again afterwards; what the user changes is reported
// through the ISettingEventSink (invitations go out through the group
// interface). Every show or update request is also recorded (GetRequests)
// so callers can be checked.
#pragma once

#include <VeskAfx.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ISettingEventSink.h"
#include "PravelApi.h"

class CAVSettingDlg;
class CFaceChooserDlg;
class CGroupSettingDlg;
class CInviteMembersDlg;
class CPersonalInfoDlg;
class CProfileViewDlg;
class CSysSettingDlg;
class ITAudioVideo;
struct _STRU_FIND_USER_INFO;
struct _STRU_FIND_COMMUNITY_INFO;
struct _STRU_FIND_USER_COMMUNITY_RS;
struct _STRU_COMMUNITY_RESULT_RS;

class PRAVEL_API CSettingManager : public CWnd {
 public:
  CSettingManager();
  ~CSettingManager() override;

  void SetEventSink(ISettingEventSink* pSink) { m_pSink = pSink; }
  ISettingEventSink* GetEventSink() const { return m_pSink; }
  void SetNewAudioVideo(ITAudioVideo* pAudioVideo) { m_pAudioVideo = pAudioVideo; }
  ITAudioVideo* GetAudioVideo() const { return m_pAudioVideo; }

  void ShowSetPersonalInfoDlg();
  void ShowSetSysInfoDlg();
  void ShowSetPerFace();
  void ShowFriendInfoDlg(int64_t userId);
  void ShowGrounpInfoDlg(int32_t groupId);
  void ShowRequestMemberDlg(int32_t groupId);
  void ShowCommunityCard(int32_t groupId);
  void ShowMemberManager(int32_t groupId);
  void ShowUserInfoDlg(int64_t userId, const _STRU_FIND_USER_INFO& info);
  void ShowFindCommunityInfo(_STRU_FIND_COMMUNITY_INFO info);
  void ShowVideoSettingDlg();
  void ShowAudioSettingDlg();

  void UpdatePerInfoFace();
  void UpdatePerInfoEmotion();
  void OnRecvPerFaceChangeSuccess();
  void OnRecvPerInfoChangeSuccess();
  void UpdateFriendInfo(int64_t userId);
  void UpdaeFreLocalName(int64_t userId);
  void UpdateShow(int64_t userId);
  void UpdateFace(int64_t userId);

  // The group settings dialog: the server's answers to its requests, a
  // group's data or members changed, the group gone.
  void ChangeCommunityManagerSuccessRS(int32_t groupId);
  void ChangeCommunityBaseInfoSuccess(int32_t groupId);
  void ChangeCommunityValidInfoSuccess(int32_t groupId);
  void ChangeCommunitySubAdminSuccessRS(int32_t groupId);
  void ChangeCommunityAttentionSuccessRS(int32_t groupId);
  void ChangeCommunityCardInfoSuccess(int32_t groupId);
  void DelCommunityMemberSuccessRS(_STRU_COMMUNITY_RESULT_RS* record);
  void UpdateFriendCommunity(_STRU_FIND_USER_COMMUNITY_RS* record);
  void UpdateCommunityInfo(int32_t groupId);
  void CloseCommunitySetting(int32_t groupId);

  // "Operation id" lines, oldest first.
  const std::vector<std::string>& GetRequests() const { return m_requests; }
  // The dialogs (null until first shown), for the windows' tests.
  CPersonalInfoDlg* GetPersonalInfoDlg() const { return m_pPersonal; }
  CFaceChooserDlg* GetFaceDlg() const { return m_pFace; }
  CSysSettingDlg* GetSysSettingDlg() const { return m_pSystem; }
  CProfileViewDlg* GetProfileDlg() const { return m_pProfile; }
  CAVSettingDlg* GetAVSettingDlg() const { return m_pAV; }
  CInviteMembersDlg* GetInviteMembersDlg() const { return m_pInvite; }
  CGroupSettingDlg* GetGroupSettingDlg() const { return m_pGroup; }

 private:
  void ShowProfile(const std::string& caption, const std::string& text);
  std::string FriendProfileText(int64_t userId);
  void RefreshFriendProfile(int64_t userId);
  int64_t m_i64ProfileUser = 0;  // the friend the profile dialog shows, else 0
  std::string m_strProfileGroups;  // that friend's groups once the server told them
  // The group settings dialog of a group the user is a member of; false
  // for any other group.
  bool ShowGroupSetting(int32_t groupId);
  // The open settings dialog of that group, or null.
  CGroupSettingDlg* GroupSettingOf(int32_t groupId) const;
  // Records the operation and hands the change to the group's open dialog.
  void TellGroupSetting(const char* operation, int32_t groupId, int change);
  CGroupSettingDlg* m_pGroup = nullptr;
  CPersonalInfoDlg* m_pPersonal = nullptr;
  CFaceChooserDlg* m_pFace = nullptr;
  CSysSettingDlg* m_pSystem = nullptr;
  CProfileViewDlg* m_pProfile = nullptr;
  CAVSettingDlg* m_pAV = nullptr;
  CInviteMembersDlg* m_pInvite = nullptr;
  void Record(const char* operation, long long id = 0);

  ISettingEventSink* m_pSink = nullptr;
  ITAudioVideo* m_pAudioVideo = nullptr;
  std::vector<std::string> m_requests;
};
