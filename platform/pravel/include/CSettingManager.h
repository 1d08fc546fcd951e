// Pravel's settings manager: a hidden child window that owns the settings and
// profile dialogs. The dialogs themselves come with the settings subsystem;
// until then each show or update request is recorded (readable with
// GetRequests) so callers can be checked, and nothing is shown.
#pragma once

#include <VeskAfx.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ISettingEventSink.h"
#include "PravelApi.h"

class ITAudioVideo;
struct _STRU_FIND_USER_INFO;
struct _STRU_FIND_COMMUNITY_INFO;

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
  void UpdateFriendInfo(int64_t userId);
  void UpdaeFreLocalName(int64_t userId);
  void UpdateShow(int64_t userId);
  void UpdateFace(int64_t userId);

  // "Operation id" lines, oldest first.
  const std::vector<std::string>& GetRequests() const { return m_requests; }

 private:
  void Record(const char* operation, long long id = 0);

  ISettingEventSink* m_pSink = nullptr;
  ITAudioVideo* m_pAudioVideo = nullptr;
  std::vector<std::string> m_requests;
};
