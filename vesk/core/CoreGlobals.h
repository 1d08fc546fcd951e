// Process-wide objects of the client core: the current user of the data model
// (created at start-up, read by every subsystem).
#pragma once

class CCurrentUser;
class CUserPrimaryInfo;

CCurrentUser* GetCurrentUser();
void SetCurrentUser(CCurrentUser* user);
// The current user's own primary data; null without a current user or its data.
CUserPrimaryInfo* GetOwnPrimaryInfo();
