// The user's data in memory: the own data, friend groups, users (friends
// first in index order), groups with members, configuration, level, adverts.
// GUI thread only. Lookups return pointers the model owns, or null; ids are
// looked up by value, so any decimal text of an id finds it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "DunmarkApi.h"
#include "DunmarkConfig.h"
#include "DunmarkExtras.h"
#include "DunmarkGroup.h"
#include "DunmarkUser.h"

class DUNMARK_API CCurrentUser {
 public:
  CCurrentUser();
  ~CCurrentUser();
  CCurrentUser(const CCurrentUser&) = delete;
  CCurrentUser& operator=(const CCurrentUser&) = delete;

  CUserInfo* GetUserInfo() { return &m_oOwn; }
  CConfig* GetConfig() { return &m_oConfig; }
  CIMUserLevel* GetIMUserLevel() { return &m_oLevel; }
  CAdvertDownloadInfo* GetAdvertDownloadInfo() { return &m_oAdverts; }
  CTmpState* GetTmpState() { return &m_oTmpState; }

  // Users in a friend group (friends, strangers, black list).
  CUser* GetAUser(const char* idText) const;
  CUser* GetUser(int64_t userId) const;
  CFriendUser* GetAFriend(const char* idText) const;
  // Every user, group members without a friend group included.
  CUser* GetUserFromAll(const char* idText) const;
  CFriendUser* GetFriendFromAll(const char* idText) const;
  // Index order: users in "我的好友" or user-made groups first, then the rest,
  // each in the order they were added.
  CUser* GetUserByIndex(int index) const;
  int GetUserCount() const { return int(m_lstUsers.size()); }
  int GetFriendCount() const;
  std::vector<int64_t> GetOnlineUserList() const;  // friends whose presence is not 0

  CGroup* GetGroupByIndex(int index) const;
  int GetGroupCounts() const { return int(m_lstGroups.size()); }
  CGroup* GetGroupByName(const char* name) const;

  CCommunity* GetCommunityByID(int32_t id) const;
  CCommunity* GetCommunityByIndex(int index) const;
  int GetCommunityCount() const { return int(m_lstCommunities.size()); }
  // The user's groups, in the order they were added.
  const std::vector<CCommunity*>* GetCommunityListPtr() const { return &m_lstCommunities; }

  bool IsBlackList(const char* idText) const;
  bool IsFriend(const char* idText) const;
  bool IsStranger(const char* idText) const;

  // Takes ownership of the entry. A missing group is created (kind from its
  // name). Returns the new user, or null (entry freed) when the id is known.
  CUser* AddUser(CFriendUser* friendUser, const char* groupName);
  // A group member: its info goes to its group; a user the model lacks is
  // added without friend group. The entry is freed when the user is known.
  CUser* AddUser(CFriendUser* friendUser, CCommunityMemberInfo* member, bool addMember);
  CUser* AddStranger(CFriendUser* friendUser);
  bool AddGroup(CGroup* group);            // false (group freed) for a known name
  bool AddCommunity(CCommunity* community);  // false (freed) for a known id
  // Removes a user (and frees it when deleteObject); a non-empty group name
  // must be the user's group.
  bool DelUser(const char* groupName, const char* idText, bool deleteObject);
  bool DelCommunity(int32_t id);
  // Removes a friend group; its users move to "我的好友".
  bool DeleteFriendGroup(const char* name);
  bool ChgFriendtoGroup(const char* oldGroup, CFriendUser* friendUser, const char* newGroup);
  // Moves a stranger or a user without group into a friend group.
  bool ChgTempToGroup(const char* idText, const char* groupName);
  void clear_All();

  // Own values of this login.
  uint32_t GetVersion() const { return m_dwVersion; }  // major high 16 bits, minor low 16
  void SetVersion(uint32_t v) { m_dwVersion = v; }
  bool GetInvisibleLogin() const { return m_bInvisible; }
  void SetInvisibleLogin(bool v) { m_bInvisible = v; }
  int32_t GetLoginKey() const { return m_nLoginKey; }
  void SetLoginKey(int32_t v) { m_nLoginKey = v; }
  uint16_t GetMaxFriends() const { return m_wMaxFriends; }
  void SetMaxFriends(uint16_t v) { m_wMaxFriends = v; }
  int32_t GetLoginTime() const { return m_nLoginTime; }
  void SetLoginTime(int32_t v) { m_nLoginTime = v; }
  uint16_t GetCurUserLevel() const { return m_wCurLevel; }
  void SetCurUserLevel(uint16_t v) { m_wCurLevel = v; }

  // The province names, in the order of the area list the windows load (a
  // user's area number counts in it from 0). They outlive clear_All.
  void SetUserAreas(const std::vector<std::string>& provinces) { m_lstAreas = provinces; }
  // The name of a province; empty for a number the list does not hold.
  std::string GetUserArea(int index) const;

 private:
  CUser* FindUser(int64_t id, bool groupedOnly) const;
  CGroup* GroupOrCreate(const char* name);
  void InvalidateOrder() { m_bOrderValid = false; }
  void RebuildOrder() const;

  CUserInfo m_oOwn;
  CConfig m_oConfig;
  CIMUserLevel m_oLevel;
  CAdvertDownloadInfo m_oAdverts;
  CTmpState m_oTmpState;
  std::vector<CGroup*> m_lstGroups;
  std::vector<CUser*> m_lstUsers;  // in the order added
  std::vector<CCommunity*> m_lstCommunities;
  mutable std::vector<CUser*> m_lstOrder;
  mutable bool m_bOrderValid = false;
  uint32_t m_dwVersion = 0x00010000;
  bool m_bInvisible = false;
  int32_t m_nLoginKey = 0;
  uint16_t m_wMaxFriends = 0;
  int32_t m_nLoginTime = 0;
  uint16_t m_wCurLevel = 0;
  std::vector<std::string> m_lstAreas;
};
