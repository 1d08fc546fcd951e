// Who may be invited into a group, and what one invitation carries: the
// rules of the invite-members dialog that need no window. Texts are GBK.
// Portable.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace pravel {

// A friend as the dialog lists it.
struct tagInviteCandidate {
  int64_t id = 0;
  std::string name;   // as the friend list shows him (remark name or nickname)
  std::string group;  // the friend group he is in
};

// At most this many friends are asked by one press of the button.
const size_t kMaxInvitees = 50;
// The invitation's text is cut to this many bytes at a character boundary.
const size_t kMaxInviteText = 100;

// The friends that may be invited, in the order given: not the user
// himself, not already a member, not a stranger or black-listed, each once.
std::vector<tagInviteCandidate> InvitableFriends(const std::vector<tagInviteCandidate>& users, int64_t ownId,
                                                 const std::set<int64_t>& members);

// The line a friend is listed with: "name(id)", the id alone without a
// name.
std::string CandidateLine(const tagInviteCandidate& c);

// The invitation text the dialog sends: blanks at both ends removed, cut
// to its limit; an empty text becomes "一起来<group>吧".
std::string InvitationText(const std::string& typed, const std::string& groupName);

}  // namespace pravel
