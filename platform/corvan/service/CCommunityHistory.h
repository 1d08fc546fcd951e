// The posts of groups as the service keeps them: once per group, in order,
// the newest ones within the group's bound, and each member's place in them
// (the number up to which his client has acknowledged what was kept for
// him). What waits for a member in a group are the posts after his place
// that are not his own. When the bound lets posts go that a member had not
// read, a notice numbered as the newest of them tells him so once, in
// their place. A member's place starts at the number given last when he
// joins, so he reads nothing from before. What the store keeps is written
// by CMessageQueue; this is the part in memory. Portable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

namespace corvan {

class CCommunityHistory {
 public:
  struct tagPost {
    int64_t number = 0, sender = 0;
    size_t size = 0;
  };
  // What waits for a member in one group after a number: the posts after
  // from, and a notice that posts were let go (gap: its number, 0 none).
  struct tagUnread {
    int32_t community = 0;
    int64_t from = 0;
    int64_t gap = 0;
  };

  CCommunityHistory(size_t mostPosts, size_t mostBytes) : m_mostPosts(mostPosts), m_mostBytes(mostBytes) {}

  void Clear();
  // A member and his place (at a join, or as the store kept it).
  void AddMember(int32_t community, int64_t account, int64_t place);
  void RemoveMember(int32_t community, int64_t account);
  std::vector<int64_t> Members(int32_t community) const;
  // Posts let go before, as the store kept it.
  void SetDropped(int32_t community, int64_t upTo);
  // A post, newer than every other; the number of the newest post the
  // bound let go for it, 0 when none went.
  int64_t Add(int32_t community, const tagPost& post);
  // A post whose batch was not committed.
  void Forget(int32_t community, int64_t number);
  // The account's client has everything up to the number: his places move
  // there. True when a place passed a post or posts let go, so the store's
  // places should follow.
  bool Acknowledge(int64_t account, int64_t upTo);
  // The number of the newest thing waiting for the account in his groups,
  // 0 for none.
  int64_t LastNumber(int64_t account) const;
  // The groups where something waits for the account after the number.
  std::vector<tagUnread> Unread(int64_t account, int64_t after) const;

 private:
  struct tagGroup {
    std::deque<tagPost> posts;  // by number
    size_t bytes = 0;
    int64_t droppedUpTo = 0;
    // The newest post by somebody other than the newest post's sender.
    int64_t otherBefore = 0;
    std::unordered_map<int64_t, int64_t> places;  // member: place
  };

  // The newest post of the group that the account did not write, 0 none.
  static int64_t NewestNotBy(const tagGroup& g, int64_t account);
  static void FindOtherBefore(tagGroup& g);

  size_t m_mostPosts, m_mostBytes;
  std::unordered_map<int32_t, tagGroup> m_groups;
  std::unordered_map<int64_t, std::vector<int32_t>> m_groupsOf;  // account: his groups
};

}  // namespace corvan
