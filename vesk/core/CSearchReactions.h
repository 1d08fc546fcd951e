// The controller's search and request notices: search answers go to the find
// wizard's result pages. The friend-request reactions come with the request
// windows; until then those notices change nothing beyond the data model.
#pragma once

#include "CoreLinks.h"
#include "ICoreEventSinks.h"

class CSearchReactions : public IFindEventSink {
 public:
  explicit CSearchReactions(tagCoreLinks& links) : m_links(links) {}
  virtual ~CSearchReactions() = default;

  bool OnFindUsersResult(_STRU_FIND_USER_RS* record) override;
  bool OnAddFriendRequest(_STRU_BASE* record) override;
  bool OnAddFriendAnswer(_STRU_BASE* record) override;
  bool OnFindGroupsResult(_STRU_FIND_COMMUNITY_RS* record) override;
  bool OnAddedAsFriend(_STRU_BASE* record) override;

 private:
  tagCoreLinks& m_links;
};
