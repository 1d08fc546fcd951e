// The custom pictures of chat messages, piece by piece: a piece goes from
// the session's account (whatever the record claims) to the peer, or to the
// other members of a group the sender belongs to. For a receiver who is off
// line the pieces are kept with his messages, up to a budget of picture
// bytes (what is kept arrives at once at his login). A demo friend who
// answers messages sends the pictures back with his answer. Its requests
// reach it through the service logic's handler table; it answers through the
// logic's sessions and delivery. Portable.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <tuple>

#include "ServiceSession.h"

struct _STRU_PICTURE_CHUNK;

namespace corvan {

class CServiceLogic;

class CPictureService {
 public:
  explicit CPictureService(CServiceLogic& logic) : m_logic(logic) {}
  // Puts its requests into the logic's handler table.
  void Register();

 private:
  typedef tagServiceSession tagSession;
  void OnPictureChunk(tagSession& s, const _STRU_BASE& record);
  bool KeepPictureFor(int64_t receiver, int64_t from, const _STRU_PICTURE_CHUNK& piece);

  CServiceLogic& m_logic;
  // Pictures kept for off-line receivers whose first piece was kept:
  // (receiver, sender, group, name).
  std::set<std::tuple<int64_t, int64_t, int32_t, std::string>> m_picturesBeingKept;
};

}  // namespace corvan
