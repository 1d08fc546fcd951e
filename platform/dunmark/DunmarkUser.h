// Users of the data model: primary data, details, friend entries and the
// user node that ties a friend entry to its friend group.
#pragma once

#include <cstdint>
#include <string>

#include "DunmarkApi.h"

class CGroup;

// The data every user has (also the own user's).
class DUNMARK_API CUserPrimaryInfo {
 public:
  CUserPrimaryInfo();

  int64_t GetUserId() const { return m_i64Id; }
  // Sets the id and its text (one format for every id text).
  void SetUserId(int64_t id);
  const std::string& GetUserIdText() const { return m_strId; }

  const std::string& GetNickName() const { return m_strNickName; }
  void SetNickName(const std::string& v) { m_strNickName = v; }
  const std::string& GetLocalName() const { return m_strRemark; }  // remark name
  void SetLocalName(const std::string& v) { m_strRemark = v; }
  const std::string& GetEmotion() const { return m_strSignature; }  // signature
  void SetEmotion(const std::string& v) { m_strSignature = v; }
  uint8_t GetStatus() const { return m_byStatus; }  // 0 off-line .. 4 busy
  void SetStatus(uint8_t v) { m_byStatus = v; }
  int32_t GetFace() const { return m_nFace; }
  void SetFace(int32_t v) { m_nFace = v; }
  uint8_t GetCustomFace() const { return m_byCustomFace; }
  void SetCustomFace(uint8_t v) { m_byCustomFace = v; }
  const std::string& GetCustomFaceFile() const { return m_strCustomFaceFile; }
  void SetCustomFaceFile(const std::string& v) { m_strCustomFaceFile = v; }
  uint8_t GetShowPicture() const { return m_byShowPicture; }
  void SetShowPicture(uint8_t v) { m_byShowPicture = v; }
  const std::string& GetShowPictureName() const { return m_strShowPicture; }
  void SetShowPictureName(const std::string& v) { m_strShowPicture = v; }
  uint8_t GetAddPolicy() const { return m_byAddPolicy; }  // 1 asks a text, 2 nobody
  void SetAddPolicy(uint8_t v) { m_byAddPolicy = v; }
  uint8_t GetCameraOption() const { return m_byCamera; }
  void SetCameraOption(uint8_t v) { m_byCamera = v; }
  uint8_t GetStrangerLimit() const { return m_byStrangerLimit; }  // non-zero refuses strangers
  void SetStrangerLimit(uint8_t v) { m_byStrangerLimit = v; }
  int32_t GetStatusValue() const { return m_nStatusValue; }  // value carried with presence
  void SetStatusValue(int32_t v) { m_nStatusValue = v; }
  int32_t GetValue() const { return m_nValue; }  // the friend list's second value
  void SetValue(int32_t v) { m_nValue = v; }
  const std::string& GetExtraText() const { return m_strExtra; }  // the friend list's last text
  void SetExtraText(const std::string& v) { m_strExtra = v; }
  int32_t GetLatestSysMsg() const { return m_nLatestSysMsg; }
  void SetLatestSysMsg(int32_t v) { m_nLatestSysMsg = v; }
  int32_t GetLastReadSysMsg() const { return m_nLastReadSysMsg; }
  void SetLastReadSysMsg(int32_t v) { m_nLastReadSysMsg = v; }
  int32_t GetAppraiseTime() const { return m_nAppraiseTime; }
  void SetAppraiseTime(int32_t v) { m_nAppraiseTime = v; }
  // The own signature change was accepted by the server.
  void ChangeEmotionSuccess() { m_bEmotionPending = false; }

  // Per-user folder "<base>\Users\<id>", created on demand; "" on failure.
  std::string OpenUserDirectory(const std::string& baseFolder);
  // Chooses the file of the own data (kept numbers such as the last read
  // system message); LoadXML and SavaXML read and write it.
  void OpenXML(const std::string& path) { m_strXmlPath = path; }
  bool LoadXML();
  bool SavaXML();

 private:
  int64_t m_i64Id;
  std::string m_strId;
  std::string m_strNickName, m_strRemark, m_strSignature;
  uint8_t m_byStatus;
  int32_t m_nFace;
  uint8_t m_byCustomFace;
  std::string m_strCustomFaceFile;
  uint8_t m_byShowPicture;
  std::string m_strShowPicture;
  uint8_t m_byAddPolicy, m_byCamera, m_byStrangerLimit;
  int32_t m_nStatusValue, m_nValue;
  std::string m_strExtra;
  int32_t m_nLatestSysMsg, m_nLastReadSysMsg, m_nAppraiseTime;
  bool m_bEmotionPending;
  std::string m_strXmlPath;
};

// Details of a user (profile data of notice 1319).
struct DUNMARK_API tagUserDetails {
  uint8_t bySex = 0;
  int32_t nBirthday = 0;  // whole days since 30 December 1899
  uint8_t byBlood = 0;
  int32_t nInterests = 0;
  int32_t nOnlineMinutes = 0;
  std::string strProvince = "0", strCity = "0", strArea = "0";
  std::string strRealName, strSchool, strJob, strEmail, strPhone, strHomePage,
      strIntroduction, strSignature;
};

// A user's data: primary data, details and (own user) the password.
class DUNMARK_API CUserInfo {
 public:
  CUserInfo() = default;
  virtual ~CUserInfo();
  CUserInfo(const CUserInfo&) = delete;
  CUserInfo& operator=(const CUserInfo&) = delete;

  CUserPrimaryInfo* GetUserPrimaryInfo() { return &m_oPrimary; }
  tagUserDetails& GetDetails() { return m_oDetails; }
  // The password lives in memory only and is wiped when replaced or freed.
  void SetUserPwd(const std::string& password);
  const std::string& GetUserPwd() const { return m_strPassword; }

 private:
  CUserPrimaryInfo m_oPrimary;
  tagUserDetails m_oDetails;
  std::string m_strPassword;
};

// A contact's entry: its data plus what the friend list and details carry.
class DUNMARK_API CFriendUser : public CUserInfo {
 public:
  CFriendUser() = default;
  // A friend entry with its id (and id text), nickname and face.
  CFriendUser(int64_t id, const std::string& nickName, int32_t face);

  uint8_t GetCamera() const { return m_byCamera; }
  void SetCamera(uint8_t v) { m_byCamera = v; }
  bool HasDetails() const { return m_bDetails; }
  void SetDetails(bool v) { m_bDetails = v; }
  int32_t GetFriendValue() const { return m_nValue; }  // the friend list's first value
  void SetFriendValue(int32_t v) { m_nValue = v; }

 private:
  uint8_t m_byCamera = 0;
  bool m_bDetails = false;
  int32_t m_nValue = 0;
};

// A user node: the friend entry (owned) and the friend group it is in (none
// for a user known only as a group member).
class DUNMARK_API CUser {
 public:
  CUser(CFriendUser* friendUser, CGroup* group) : m_pFriend(friendUser), m_pGroup(group) {}
  ~CUser();
  CUser(const CUser&) = delete;
  CUser& operator=(const CUser&) = delete;

  CFriendUser* GetFriendUser() const { return m_pFriend; }
  CGroup* GetGroupPtr() const { return m_pGroup; }
  void SetGroupPtr(CGroup* group) { m_pGroup = group; }
  int64_t GetUserId() const;

  bool IsInStranger() const;   // in "陌生人"
  bool IsInBlackList() const;  // in "黑名单"
  bool IsInFriend() const;     // in "我的好友" or a user-made group
  // In a friend group other than the black list (friends and strangers).
  bool IsInUserGroup() const;

 private:
  int GroupKind() const;  // -1 without group
  CFriendUser* m_pFriend;
  CGroup* m_pGroup;
};
