// Process-wide objects of the client core: the current user of the data model
// (created at start-up, read by every subsystem).
#pragma once

class CCurrentUser;

CCurrentUser* GetCurrentUser();
void SetCurrentUser(CCurrentUser* user);
