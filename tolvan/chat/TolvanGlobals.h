// What every window of the chat library shares: the data model's current
// user that the chat manager was given, and the typing-notice throttle of
// all one-to-one windows together.
#pragma once

#include "TolvanApi.h"

#include <cstdint>

class CCurrentUser;
class CFriendUser;
class CUserPrimaryInfo;
namespace chat {
class CTypingThrottle;
}

CCurrentUser* TolvanCurrentUser();
void SetTolvanCurrentUser(CCurrentUser* user);
// The current user's own primary data (null without a current user).
CUserPrimaryInfo* TolvanOwnInfo();
// The friend's entry of the current user when it and its primary data
// exist; null otherwise.
CFriendUser* TolvanFriendEntry(int64_t peer);
// Exported for tests, which start each case with a throttle that lets a notice out.
TOLVAN_API chat::CTypingThrottle& TolvanTypingThrottle();
