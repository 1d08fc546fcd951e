// The group chat's rules that need no window: where an incoming group
// message goes (the group's message setting, its receive mode, an open
// window), the checks of a group message before it is sent, the member
// rows' roles and names, which context menu a member gets, and the texts
// cut for the window. Portable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace chat {

// ---- routing an incoming group message ----

// What is known about an incoming group message when it arrives.
struct tagGroupRouteFacts {
  bool groupKnown = false;     // the data model holds the group
  uint8_t setting = 0;         // message setting: 0 receive, 1 receive filtered, 2 block
  uint16_t recvMode = 0;       // receive mode 0..3 (the group item's menu)
  bool windowOpen = false;     // the group's window is open
  bool haveOwnData = false;    // the own user information exists
  // Setting 1: which senders pass. Flag 8 admits members the user follows,
  // flag 32 the group's managers; with neither flag set nothing is filtered.
  uint8_t filterFlags = 0;
  bool senderFollowed = false;
  bool senderManager = false;
};

enum EGroupRoute {
  GROUP_DROP,         // dropped; nothing to announce (true)
  GROUP_SHOW,         // shown in the open window; counter cleared (true)
  GROUP_OPEN,         // the window is opened and shows it; stored when none results
  GROUP_STORE_NOTICE, // stored, counted; the controller raises a notice (false)
  GROUP_STORE_COUNT,  // stored, counted; the count shows on the group's item (true)
  GROUP_STORE_SILENT, // stored, counted, nothing else (true)
  GROUP_LOST,         // no own data: neither shown nor stored (false)
};
constexpr uint8_t kFilterFollowed = 8;
constexpr uint8_t kFilterManagers = 32;
EGroupRoute RouteGroupMessage(const tagGroupRouteFacts& facts);

// The group item's text while messages wait: "name(count)", or the plain
// name when nothing waits.
std::string GroupItemText(const std::string& name, int unread);

// ---- sending ----

enum EGroupSendCheck {
  GSEND_OK,
  GSEND_OFFLINE,            // the own presence is 0
  GSEND_TOO_MANY_PICTURES,  // more than kGroupMaxPictures
  GSEND_REPEATED,           // the same text again within kRepeatMs
  GSEND_EMPTY,              // nothing but blanks
  GSEND_TOO_LONG,           // more than kGroupMaxTextBytes without blanks
  GSEND_FORBIDDEN,          // the word filter refused it
};
constexpr size_t kGroupMaxPictures = 10;
constexpr size_t kGroupMaxTextBytes = 700;
constexpr uint32_t kRepeatMs = 3000;

// The window's memory of its last send: the text without blanks and the
// tick count of that send.
struct tagLastSend {
  std::string text;
  uint32_t tick = 0;
};
// filterPasses is consulted only when the earlier checks pass (a missing
// filter counts as passing). Ticks are compared with unsigned arithmetic,
// so the 49.7-day wrap of GetTickCount does not matter.
EGroupSendCheck CheckGroupSend(uint8_t ownStatus, size_t pictureCount, const std::string& text,
                               const tagLastSend& last, uint32_t nowTick, bool filterPasses);
// The tip line of a refusal (GBK) and its kind; null for GSEND_OK.
const char* GroupSendRefusalTip(EGroupSendCheck check);
int GroupSendRefusalKind(EGroupSendCheck check);

// ---- members ----

// 1 the group's owner, 2 a manager, 0 any other member. The owner's id text
// is read as a 64-bit number, so large ids keep their role.
uint8_t MemberRole(int64_t member, const std::string& ownerIdText, const std::vector<int64_t>& managers);
// A member row's name: the card in the group, else the remark (remark
// names on), else the nickname.
std::string MemberDisplayName(const std::string& card, bool remarkNamesOn, const std::string& remark,
                              const std::string& nick);
// The name a message is shown under: the card when there is one, else the
// name found before, followed by the sender's id in parentheses.
std::string GroupSenderName(const std::string& card, const std::string& name, int64_t sender);

// The context menu of a member row.
enum EMemberMenu { MENU_SELF, MENU_COMMUNITY, MENU_OTHER };
EMemberMenu MemberMenuFor(int64_t member, int64_t own, const std::string& ownerIdText);
// 加为好友 is grayed for a member the data model does not know or who is a
// friend already.
bool AddFriendGrayed(bool known, bool isFriend);

// ---- texts ----

// The introduction as the window's title shows it: cut to 48 bytes at a
// character boundary.
std::string IntroductionLine(const std::string& intro);
// The member caption "群成员(%d/%d)".
std::string MemberCaption(int members, int online);
// A number read from an id text as _atoi64 reads it (leading blanks, a
// sign, digits; 0 when there is none).
int64_t IdFromText(const std::string& text);

}  // namespace chat
