// The group search request (command 500) and the create-group request
// (command 520) from the wizard's pages, with their checks. Portable.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ImCommunityRecords.h"
#include "ImFindRecords.h"

namespace social {

enum { kGroupNumberDigits = 10 };

// A group number as typed: digits only, 1..2147483647.
bool ParseGroupNumber(const std::string& text, int32_t& id);

struct tagGroupSearchInput {
  bool exact = true;  // by number, else by condition
  std::string number;
  bool onlineOnly = false;
  std::string keyword;
  int category = 11000;
};
// False (nothing filled) when an exact search has no valid group number.
bool MakeGroupSearch(const tagGroupSearchInput& in, _STRU_FIND_COMMUNITY_RQ& rq);
extern const char kBadGroupNumber[];  // "请输入正确的群号码"

struct tagCreateGroupInput {
  std::string ownNickName;
  int category = 11000;
  std::string name, introduction, password, confirmation;
  int policy = 0;  // 0 anyone may join, 1 verification with a password, 2 nobody
  bool hidden = false;
};

enum ECreateGroupCheck {
  CREATE_OK = 0,
  CREATE_NO_NAME,      // "请输入群的名字" (提示)
  CREATE_BAD_PASSWORD, // "你的密码为空或密码与确认密码不一致" (警告, stop icon)
};
const char* CreateGroupRefusal(ECreateGroupCheck check);
extern const char kGroupQuotaReached[];  // "你不能再创建群"

// Whether the user may create another group: created counts the user's
// groups he created himself.
inline bool CanCreateGroup(int created, int quota) { return created < quota; }
// The typed name made unique among names: at the first equal name (place k
// in the list) k is appended and the scan starts again.
std::string UniqueGroupName(const std::string& typed, const std::vector<std::string>& names);
// Checks the input and fills the request; the password goes only with the
// policy that asks for it.
ECreateGroupCheck MakeCreateGroup(const tagCreateGroupInput& in, const std::vector<std::string>& groupNames,
                                  _STRU_CREATE_COMMUNITY_RQ& rq);

}  // namespace social
