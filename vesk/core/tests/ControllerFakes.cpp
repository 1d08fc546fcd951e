/*
 * Records, as text, the window-service calls that take find records: each gives the user's or
 * community's id, and the friend dialogs the nick name; the group dialog adds face, status and
 * flag.
 */
#include "ControllerFakes.h"

#include "ImFindRecords.h"

void CFakeWindows::ShowAddFriendDlg(_STRU_FIND_USER_INFO* user) {
  Add("ShowAddFriendDlg " + Num(user->i64UserId) + " " + user->strNickName.str());
}

int CFakeWindows::ShowGroupFriendDlg(_STRU_FIND_USER_INFO* user, uint8_t flag) {
  Add("ShowGroupFriendDlg " + Num(user->i64UserId) + " " + user->strNickName.str() + " face=" + Num(user->wFace) +
      " status=" + Num(user->byStatus) + " flag=" + Num(flag));
  return 1;
}

void CFakeWindows::ShowAddBevyDlg(_STRU_FIND_COMMUNITY_INFO* card) { Add("ShowAddBevyDlg " + Num(card->nCommunityId)); }
