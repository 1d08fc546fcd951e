// Export macro of the user data model library (a DLL shared by Vesk and
// Tolvan; a static library in the host build).
#pragma once

#if defined(_WIN32) && defined(DUNMARK_BUILD)
#define DUNMARK_API __declspec(dllexport)
#elif defined(_WIN32)
#define DUNMARK_API __declspec(dllimport)
#else
#define DUNMARK_API
#endif

#include <string>

// Folder under which "Users\<id>" lies: the program folder (set at load on
// Windows; "." until set elsewhere).
DUNMARK_API void Dunmark_SetDataFolder(const char* folder);
DUNMARK_API std::string Dunmark_GetDataFolder();

// GBK names of the fixed friend groups, compared byte for byte.
#define DUNMARK_GROUP_FRIENDS "\xCE\xD2\xB5\xC4\xBA\xC3\xD3\xD1"  // 我的好友
#define DUNMARK_GROUP_STRANGERS "\xC4\xB0\xC9\xFA\xC8\xCB"        // 陌生人
#define DUNMARK_GROUP_BLACKLIST "\xBA\xDA\xC3\xFB\xB5\xA5"        // 黑名单

// Kind of a friend group: 0 strangers, 1 black list, 2 "我的好友", 3 other.
enum { GROUP_KIND_STRANGERS = 0, GROUP_KIND_BLACKLIST = 1, GROUP_KIND_FRIENDS = 2, GROUP_KIND_OTHER = 3 };
DUNMARK_API unsigned char Dunmark_GroupKindOf(const char* name);
