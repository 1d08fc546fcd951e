#include "CSearchReactions.h"

#include "CFindMainDlg.h"

bool CSearchReactions::OnFindUsersResult(_STRU_FIND_USER_RS* record) {
  if (m_links.pFindMainDlg) m_links.pFindMainDlg->OnFindUserResult(record);
  return true;
}

bool CSearchReactions::OnFindGroupsResult(_STRU_FIND_COMMUNITY_RS* record) {
  if (m_links.pFindMainDlg) m_links.pFindMainDlg->OnFindGroupResult(record);
  return true;
}

// Not yet acted on (see the header).
bool CSearchReactions::OnAddFriendRequest(_STRU_BASE*) { return true; }
bool CSearchReactions::OnAddFriendAnswer(_STRU_BASE*) { return true; }
bool CSearchReactions::OnAddedAsFriend(_STRU_BASE*) { return true; }
