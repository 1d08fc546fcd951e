/*
 * Turns the input of the group search and create-group pages into request records and checks it
 * first. MakeGroupSearch builds either an exact search by number or a search by condition.
 * MakeCreateGroup checks the name and password, chooses the join policy and makes the name unique
 * among the given names. CreateGroupRefusal gives the message for a failed check.
 */
#include "GroupRequests.h"

#include <climits>

namespace social {

const char kBadGroupNumber[] = "请输入正确的群号码";
const char kGroupQuotaReached[] = "你不能再创建群";

bool ParseGroupNumber(const std::string& text, int32_t& id) {
  // At most 10 digits keeps the value below 10^10, which fits in long long; the range check then
  // rejects "2147483648" and "0". Leading zeros are accepted, so "007" gives 7.
  if (text.empty() || text.size() > kGroupNumberDigits) return false;
  long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > INT32_MAX) return false;
  id = static_cast<int32_t>(value);
  return true;
}

bool MakeGroupSearch(const tagGroupSearchInput& in, _STRU_FIND_COMMUNITY_RQ& rq) {
  if (in.exact) {
    int32_t id = 0;
    // An invalid number returns before anything is written into rq.
    if (!ParseGroupNumber(in.number, id)) return false;
    rq.byFlags = _STRU_FIND_COMMUNITY_RQ::FLAG_EXACT;
    rq.nCommunityId = id;
    return true;
  }
  rq.byFlags = _STRU_FIND_COMMUNITY_RQ::FLAG_CONDITION;
  // An online-only search sends no keyword, but the category is sent in either case.
  if (in.onlineOnly)
    rq.byFlags |= _STRU_FIND_COMMUNITY_RQ::FLAG_ONLINE;
  else
    rq.strKeyword = in.keyword;
  rq.wCategory = static_cast<uint16_t>(in.category);
  return true;
}

const char* CreateGroupRefusal(ECreateGroupCheck check) {
  switch (check) {
    case CREATE_NO_NAME: return "请输入群的名字";
    case CREATE_BAD_PASSWORD: return "你的密码为空或密码与确认密码不一致";
    default: return nullptr;
  }
}

std::string UniqueGroupName(const std::string& typed, const std::vector<std::string>& names) {
  std::string text = typed;
  // Each round makes the text longer, so a name list of n entries needs at
  // most n + 1 rounds; the bound only guards against surprises.
  for (size_t round = 0; round <= names.size(); ++round) {
    size_t k = 0;
    while (k < names.size() && names[k] != text) ++k;
    if (k == names.size()) break;
    // Example: typed "A" with names {"A","A0"}. "A" matches place 0 and becomes "A0", "A0" matches
    // place 1 and becomes "A01", and nothing matches "A01", so "A01" is returned.
    text += std::to_string(k);
  }
  return text;
}

ECreateGroupCheck MakeCreateGroup(const tagCreateGroupInput& in, const std::vector<std::string>& groupNames,
                                  _STRU_CREATE_COMMUNITY_RQ& rq) {
  // The nick name and category are written before the checks, so rq holds them even when the input
  // is refused.
  rq.strNickName = in.ownNickName;
  rq.wCategory = static_cast<uint16_t>(in.category);
  if (in.name.empty()) return CREATE_NO_NAME;
  if (in.policy == 0) {
    rq.byJoinPolicy = 0;
  } else if (in.policy == 1) {
    if (in.password.empty() || in.password != in.confirmation) return CREATE_BAD_PASSWORD;
    rq.byJoinPolicy = 1;
  } else {
    rq.byJoinPolicy = 2;
  }
  rq.byHidden = in.hidden ? 1 : 0;
  rq.strName = in.name;
  rq.strUniqueName = UniqueGroupName(in.name, groupNames);
  rq.strIntroduction = in.introduction;
  // A password typed before another policy was chosen stays on this machine.
  if (rq.byJoinPolicy == 1) rq.strPassword = in.password;
  return CREATE_OK;
}

}  // namespace social
