/*
 * Filters a friend list down to the friends a group invitation may go to, formats a friend's list
 * line, and turns typed text into the invitation text, which is limited by CutGbk from the
 * settings rules.
 */
#include "InviteRules.h"

#include "SettingsRules.h"

namespace pravel {
namespace {

const char kStrangers[] = "\xC4\xB0\xC9\xFA\xC8\xCB";  // 陌生人
const char kBlackList[] = "\xBA\xDA\xC3\xFB\xB5\xA5";  // 黑名单

}  // namespace

std::vector<tagInviteCandidate> InvitableFriends(const std::vector<tagInviteCandidate>& users, int64_t ownId,
                                                 const std::set<int64_t>& members) {
  std::vector<tagInviteCandidate> out;
  std::set<int64_t> listed;
  for (const tagInviteCandidate& u : users) {
    // The insert into listed is the last test, so only an id that passed every other test is
    // recorded, and the first offered copy of a duplicate wins.
    if (u.id <= 0 || u.id == ownId || members.count(u.id) || u.group.empty() || u.group == kStrangers ||
        u.group == kBlackList || !listed.insert(u.id).second)
      continue;
    out.push_back(u);
  }
  return out;
}

std::string CandidateLine(const tagInviteCandidate& c) {
  std::string id = std::to_string(c.id);
  return c.name.empty() ? id : c.name + "(" + id + ")";
}

std::string InvitationText(const std::string& typed, const std::string& groupName) {
  size_t first = typed.find_first_not_of(" \t\r\n");
  std::string text;
  // find_last_not_of cannot be npos here, because first already found a non-blank byte.
  if (first != std::string::npos) text = typed.substr(first, typed.find_last_not_of(" \t\r\n") - first + 1);
  if (text.empty()) text = "\xD2\xBB\xC6\xF0\xC0\xB4" + groupName + "\xB0\xC9";  // 一起来%s吧
  return CutGbk(text, kMaxInviteText);
}

}  // namespace pravel
