// Friend groups and groups (communities) with their members.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "DunmarkApi.h"

// Name and kind of a friend group; CGroup and CCommunity each embed one, and CUser reads the kind
// to tell friends, strangers and the black list apart.
class DUNMARK_API CGroupInfo {
 public:
  const std::string& get_mstrName() const { return m_strName; }
  void set_mstrName(const std::string& v) { m_strName = v; }
  uint8_t get_mbyType() const { return m_byType; }  // GROUP_KIND_*
  void set_mbyType(uint8_t v) { m_byType = v; }

 private:
  std::string m_strName;
  // A new info counts as a user-made group until a kind is set.
  uint8_t m_byType = GROUP_KIND_OTHER;
};

// A friend group of the current user.
class DUNMARK_API CGroup {
 public:
  CGroup(const std::string& name, uint8_t type);
  CGroupInfo* GetGroupInfo() { return &m_oInfo; }
  const CGroupInfo* GetGroupInfo() const { return &m_oInfo; }

 private:
  CGroupInfo m_oInfo;
};

// A member of a group: ids, role and card.
class DUNMARK_API CCommunityMemberInfo {
 public:
  CCommunityMemberInfo(int32_t communityId, int64_t memberId) : m_nCommunityId(communityId), m_i64MemberId(memberId) {}
  int32_t GetCommunityId() const { return m_nCommunityId; }
  int64_t GetMemberId() const { return m_i64MemberId; }
  uint8_t GetRole() const { return m_byRole; }  // list kind; 3 manager
  void SetRole(uint8_t v) { m_byRole = v; }
  // An index outside 0..5 falls back to card 0, so Card(6) returns the first text instead of
  // reaching out of range.
  std::string& Card(int i) { return m_strCard[i >= 0 && i < 6 ? i : 0]; }  // card texts 0..5
  const std::string& GetNickName() const { return m_strNickName; }
  void SetNickName(const std::string& v) { m_strNickName = v; }
  const std::string& GetRemark() const { return m_strRemark; }
  void SetRemark(const std::string& v) { m_strRemark = v; }
  void SetCommunityName(const std::string& v) { m_strCommunityName = v; }
  int64_t GetValue() const { return m_i64Value; }
  void SetValue(int64_t v) { m_i64Value = v; }
  uint8_t GetByte() const { return m_byValue; }
  void SetByte(uint8_t v) { m_byValue = v; }

 private:
  int32_t m_nCommunityId;
  int64_t m_i64MemberId;
  uint8_t m_byRole = 0;
  std::string m_strCard[6];
  std::string m_strNickName, m_strRemark, m_strCommunityName;
  int64_t m_i64Value = 0;
  uint8_t m_byValue = 0;
};

// Group receive modes: 0 open and show, 1 queue with a tray notice, 2 queue
// with an unread count, 3 queue silently.
class DUNMARK_API CCommunity {
 public:
  CCommunity(int32_t id, const std::string& name, uint8_t value);
  ~CCommunity();
  // Copying is disabled because the group owns its member objects and frees them in its
  // destructor; a copy would free them twice.
  CCommunity(const CCommunity&) = delete;
  CCommunity& operator=(const CCommunity&) = delete;

  int32_t GetCommunityId() const { return m_nId; }
  // The embedded info shares the name through SetName; its kind stays at the default unless set
  // through this pointer.
  CGroupInfo* GetGroupInfo() { return &m_oInfo; }
  const std::string& GetName() const { return m_strName; }
  // Keeps the name and the embedded info's name equal, so rename only through here.
  void SetName(const std::string& v) { m_strName = v; m_oInfo.set_mstrName(v); }
  uint8_t GetType() const { return m_byType; }
  uint16_t GetClass() const { return m_wClass; }
  void SetClass(uint16_t v) { m_wClass = v; }
  const std::string& GetOwnerIdText() const { return m_strOwner; }
  void SetOwnerIdText(const std::string& v) { m_strOwner = v; }
  void SetSecondNumberText(const std::string& v) { m_strNumber2 = v; }
  uint16_t GetMemberTotal() const { return m_wTotal; }
  void SetMemberTotal(uint16_t v) { m_wTotal = v; }
  int32_t GetLoadedCount() const { return m_nLoaded; }
  void SetLoadedCount(int32_t v) { m_nLoaded = v; }
  uint8_t GetMembersLoaded() const { return m_byMembersLoaded; }
  void SetMembersLoaded(uint8_t v) { m_byMembersLoaded = v; }
  uint8_t GetMessageSetting() const { return m_byMessageSetting; }  // 2 refuses messages
  void SetMessageSetting(uint8_t v) { m_byMessageSetting = v; }
  uint16_t GetRecvMode() const { return m_wRecvMode; }
  void SetRecvMode(uint16_t v) { m_wRecvMode = v; }
  int32_t GetUnreadCount() const { return m_nUnread; }
  void SetUnreadCount(int32_t v) { m_nUnread = v; }
  const std::string& GetPassWord() const { return m_strPassword; }
  void SetPassWord(const std::string& v) { m_strPassword = v; }
  const std::string& GetBriefIntroduction() const { return m_strIntro; }
  void SetBriefIntroduction(const std::string& v) { m_strIntro = v; }
  const std::string& GetCommunityBulletin() const { return m_strBulletin; }
  void SetCommunityBulletin(const std::string& v) { m_strBulletin = v; }
  // The join policy (0 anyone, 1 verification, 2 nobody) and the filter flags
  // of message setting 1 (8 members followed, 32 managers), as the group's
  // data carry them.
  uint8_t GetJoinPolicy() const { return m_byValues[0]; }
  void SetJoinPolicy(uint8_t v) { m_byValues[0] = v; }
  // The filter lives in the low byte of the second kept value, so setting it overwrites that value
  // and reading it drops the high byte.
  uint8_t GetMessageFilter() const { return uint8_t(m_wValues[1]); }
  void SetMessageFilter(uint8_t v) { m_wValues[1] = v; }
  std::vector<int64_t>& Managers() { return m_lstManagers; }
  std::vector<int64_t>& AttentionIds() { return m_lstAttention; }
  // Values of the group data notice that the client only keeps.
  uint16_t m_wCounters[3] = {};
  std::string m_strText, m_strText2;
  uint16_t m_wValues[3] = {};
  int32_t m_nValue = 0;
  // The first byte doubles as the join policy read by GetJoinPolicy.
  uint8_t m_byValues[2] = {};

  // Counts loaded member entries, which may differ from the separately stored GetMemberTotal.
  int GetMemberCounts() const { return int(m_lstMembers.size()); }
  // Null for an index outside the loaded list; the pointer stays owned by the group.
  CCommunityMemberInfo* GetMemberInfoByIndex(int index) const;
  CCommunityMemberInfo* GetMemberInfo(int64_t memberId) const;
  // Linear scan over the loaded members; a member not yet loaded reads as absent.
  bool IsInCommunity(int64_t memberId) const { return GetMemberInfo(memberId) != nullptr; }
  // Looks the id up in the attention id list, not among the members.
  bool IsAttentionFrd(int64_t userId) const;
  bool IsManager(int64_t userId) const;
  // Takes ownership; a member already listed is replaced.
  void AddMember(CCommunityMemberInfo* member);
  // Frees the member, so pointers obtained earlier from the lookups become invalid.
  bool DeleteMemberInfo(int64_t memberId);

 private:
  int32_t m_nId;
  CGroupInfo m_oInfo;
  std::string m_strName;
  uint8_t m_byType;
  uint16_t m_wClass = 0;
  std::string m_strOwner, m_strNumber2;
  uint16_t m_wTotal = 0;
  int32_t m_nLoaded = 0;
  uint8_t m_byMembersLoaded = 0;
  uint8_t m_byMessageSetting = 0;
  uint16_t m_wRecvMode = 0;
  int32_t m_nUnread = 0;
  std::string m_strPassword, m_strIntro, m_strBulletin;
  // Plain id lists reached through Managers and AttentionIds; entries are not checked against the
  // members and may repeat.
  std::vector<int64_t> m_lstManagers, m_lstAttention;
  // Owned: each pointer is deleted by the destructor, by AddMember on replacement or by
  // DeleteMemberInfo.
  std::vector<CCommunityMemberInfo*> m_lstMembers;
};
