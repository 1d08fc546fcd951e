/*
 * Keeps each group's newest posts in number order within a count and byte bound, with each
 * member's place. A second index lists each account's groups, so Acknowledge, Unread and
 * LastNumber visit only that account's groups and never scan every group. Add trims the oldest
 * posts and records the newest one let go in droppedUpTo. The cached otherBefore lets NewestNotBy
 * answer without walking the posts; Add and Forget keep it current.
 */
#include "CCommunityHistory.h"

#include <algorithm>

namespace corvan {

void CCommunityHistory::Clear() {
  m_groups.clear();
  m_groupsOf.clear();
}

void CCommunityHistory::AddMember(int32_t community, int64_t account, int64_t place) {
  auto& places = m_groups[community].places;
  // The group is listed for the account only on his first add, so a repeated AddMember just moves
  // his place and never lists the group twice.
  if (!places.count(account)) m_groupsOf[account].push_back(community);
  places[account] = place;
}

void CCommunityHistory::RemoveMember(int32_t community, int64_t account) {
  auto g = m_groups.find(community);
  // erase returns 0 for a non-member, so the account's group list is left alone.
  if (g == m_groups.end() || !g->second.places.erase(account)) return;
  std::vector<int32_t>& of = m_groupsOf[account];
  of.erase(std::remove(of.begin(), of.end(), community), of.end());
  // An account with no groups has no entry, so Acknowledge and Unread return at once for him.
  if (of.empty()) m_groupsOf.erase(account);
}

std::vector<int64_t> CCommunityHistory::Members(int32_t community) const {
  std::vector<int64_t> members;
  auto g = m_groups.find(community);
  if (g != m_groups.end())
    for (const auto& p : g->second.places) members.push_back(p.first);
  return members;
}

void CCommunityHistory::SetDropped(int32_t community, int64_t upTo) {
  tagGroup& g = m_groups[community];
  // max keeps a drop already recorded from being moved back by an older value from the store.
  g.droppedUpTo = std::max(g.droppedUpTo, upTo);
}

int64_t CCommunityHistory::Add(int32_t community, const tagPost& post) {
  tagGroup& g = m_groups[community];
  // Example: A posts #5, then B posts #7; when A adds #9, the previous sender B differs, so
  // otherBefore becomes 7. A run of posts by one sender leaves it unchanged.
  if (!g.posts.empty() && g.posts.back().sender != post.sender) g.otherBefore = g.posts.back().number;
  g.posts.push_back(post);
  g.bytes += post.size;
  int64_t dropped = 0;
  // size > 1 keeps the newest post even when it alone exceeds the byte bound. Example: with
  // mostPosts 3 and posts 1, 2 and 3, adding 4 drops post 1 and returns 1.
  while (g.posts.size() > 1 && (g.posts.size() > m_mostPosts || g.bytes > m_mostBytes)) {
    dropped = g.posts.front().number;
    g.bytes -= g.posts.front().size;
    g.posts.pop_front();
  }
  if (dropped) {
    g.droppedUpTo = dropped;
    if (g.otherBefore <= dropped) g.otherBefore = 0;  // gone: the notice of what went stands for it
  }
  return dropped;
}

void CCommunityHistory::Forget(int32_t community, int64_t number) {
  auto it = m_groups.find(community);
  if (it == m_groups.end()) return;
  tagGroup& g = it->second;
  // The binary search relies on posts staying ordered by number.
  auto p = std::lower_bound(g.posts.begin(), g.posts.end(), number,
                            [](const tagPost& a, int64_t n) { return a.number < n; });
  if (p == g.posts.end() || p->number != number) return;
  g.bytes -= p->size;
  g.posts.erase(p);
  // The post removed may have been the newest or the one otherBefore pointed to, so the cache is
  // rebuilt.
  FindOtherBefore(g);
}

void CCommunityHistory::FindOtherBefore(tagGroup& g) {
  g.otherBefore = 0;
  if (g.posts.empty()) return;
  const int64_t last = g.posts.back().sender;
  for (auto p = g.posts.rbegin(); p != g.posts.rend(); ++p)
    if (p->sender != last) {
      g.otherBefore = p->number;
      return;
    }
}

int64_t CCommunityHistory::NewestNotBy(const tagGroup& g, int64_t account) {
  if (g.posts.empty()) return 0;
  // When he wrote the newest post, otherBefore is the newest post by anyone else, or 0 when none
  // is kept.
  return g.posts.back().sender != account ? g.posts.back().number : g.otherBefore;
}

bool CCommunityHistory::Acknowledge(int64_t account, int64_t upTo) {
  auto of = m_groupsOf.find(account);
  if (of == m_groupsOf.end()) return false;
  bool passed = false;
  for (int32_t community : of->second) {
    tagGroup& g = m_groups[community];
    int64_t& place = g.places[account];
    // Places only move forward.
    if (upTo <= place) continue;
    // Example: place 30 with newest post 35 passes a post; with no posts beyond 30 and droppedUpTo
    // 20, nothing passes.
    passed = passed || (!g.posts.empty() && g.posts.back().number > place) || g.droppedUpTo > place;
    place = upTo;
  }
  return passed;
}

int64_t CCommunityHistory::LastNumber(int64_t account) const {
  int64_t last = 0;
  for (const tagUnread& u : Unread(account, 0)) {
    auto g = m_groups.find(u.community);
    // Every group Unread returns exists, so the find here always succeeds.
    last = std::max({last, u.gap, NewestNotBy(g->second, account)});
  }
  return last;
}

std::vector<CCommunityHistory::tagUnread> CCommunityHistory::Unread(int64_t account, int64_t after) const {
  std::vector<tagUnread> unread;
  auto of = m_groupsOf.find(account);
  if (of == m_groupsOf.end()) return unread;
  for (int32_t community : of->second) {
    auto g = m_groups.find(community);
    if (g == m_groups.end()) continue;
    auto place = g->second.places.find(account);
    if (place == g->second.places.end()) continue;
    tagUnread u;
    u.community = community;
    u.from = std::max(after, place->second);
    // Example: droppedUpTo 40 and from 30 give a gap notice numbered 40; with droppedUpTo 25 there
    // is none.
    u.gap = g->second.droppedUpTo > u.from ? g->second.droppedUpTo : 0;
    if (u.gap || NewestNotBy(g->second, account) > u.from) unread.push_back(u);
  }
  return unread;
}

}  // namespace corvan
