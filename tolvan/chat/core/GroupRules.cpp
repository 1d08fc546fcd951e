/*
 * Implements the group chat's pure rules. It routes an incoming group message through the setting,
 * the sender filter, an open window, the own data and the receive mode. It checks a message before
 * sending, including a repeat check against the window's last send. It also builds member roles,
 * names, menus and window texts. WithoutBlanks is shared with the one-to-one rules, so both count
 * length the same way.
 */
#include "GroupRules.h"

#include <cstdio>

#include "ChatRules.h"
#include "GbkText.h"

namespace chat {

EGroupRoute RouteGroupMessage(const tagGroupRouteFacts& f) {
  // Unknown and blocked groups are dropped before any other fact is consulted, even when the
  // window is open.
  if (!f.groupKnown || f.setting == 2) return GROUP_DROP;
  // The sender filter applies only with setting 1 and at least one of the flags set, and a sender
  // passes if any set flag admits it. Example: flags 40 with a followed non-manager passes, while
  // flags 32 with the same sender is dropped.
  if (f.setting == 1 && (f.filterFlags & (kFilterFollowed | kFilterManagers))) {
    bool passes = ((f.filterFlags & kFilterFollowed) && f.senderFollowed) ||
                  ((f.filterFlags & kFilterManagers) && f.senderManager);
    if (!passes) return GROUP_DROP;
  }
  if (f.windowOpen) return GROUP_SHOW;
  // Settings above 2 are shown only when the window is open; otherwise they are dropped here.
  if (f.setting != 0 && f.setting != 1) return GROUP_DROP;
  if (!f.haveOwnData) return GROUP_LOST;
  // Receive modes 0..3 map in order to open, notice, count and silent; any other mode drops the
  // message.
  switch (f.recvMode) {
    case 0: return GROUP_OPEN;
    case 1: return GROUP_STORE_NOTICE;
    case 2: return GROUP_STORE_COUNT;
    case 3: return GROUP_STORE_SILENT;
    default: return GROUP_DROP;
  }
}

// Example: "Team" with 3 unread gives "Team(3)"; zero or negative counts give the bare name.
std::string GroupItemText(const std::string& name, int unread) {
  if (unread <= 0) return name;
  char count[16];
  snprintf(count, sizeof count, "(%d)", unread);
  return name + count;
}

EGroupSendCheck CheckGroupSend(uint8_t ownStatus, size_t pictureCount, const std::string& text,
                               const tagLastSend& last, uint32_t nowTick, bool filterPasses) {
  if (ownStatus == 0) return GSEND_OFFLINE;
  if (pictureCount > kGroupMaxPictures) return GSEND_TOO_MANY_PICTURES;
  std::string compared = WithoutBlanks(text);
  // The repeat check precedes the empty check and compares blank-free text, so "a b" sent 2 s
  // after "ab" is refused. Example of the tick arithmetic: last 0xFFFFFF00 and now 0x100 give an
  // age of 0x200 ms.
  if (compared == last.text && uint32_t(nowTick - last.tick) < kRepeatMs) return GSEND_REPEATED;
  if (compared.empty()) return GSEND_EMPTY;
  if (compared.size() > kGroupMaxTextBytes) return GSEND_TOO_LONG;
  if (!filterPasses) return GSEND_FORBIDDEN;
  return GSEND_OK;
}

// GSEND_OK and any value outside the enum give null, whereas SendRefusalTip gives an empty string.
const char* GroupSendRefusalTip(EGroupSendCheck check) {
  switch (check) {
    case GSEND_OFFLINE: return "\xCC\xE1\xCA\xBE \xC4\xFA\xD2\xD1\xC0\xEB\xCF\xDF\xA3\xAC\xB2\xBB\xC4\xDC\xB7\xA2"
                               "\xCB\xCD\xC1\xC4\xCC\xEC\xCF\xFB\xCF\xA2!";  // 提示 您已离线，不能发送聊天消息!
    case GSEND_TOO_MANY_PICTURES:
      return "\xCC\xE1\xCA\xBE \xB5\xA5\xCC\xF5\xCF\xFB\xCF\xA2\xCD\xBC\xC6\xAC\xCA\xFD\xC4\xBF\xB2\xBB\xC4\xDC\xB3"
             "\xAC\xB9\xFD" "10\xD5\xC5!";  // 提示 单条消息图片数目不能超过10张!
    case GSEND_REPEATED:
      return "\xCC\xE1\xCA\xBE \xB6\xCC\xCA\xB1\xBC\xE4\xC4\xDA\xB7\xA2\xCB\xCD\xCF\xE0\xCD\xAC\xC4\xDA\xC8\xDD!";
      // 提示 短时间内发送相同内容!
    case GSEND_EMPTY: return "\xCC\xE1\xCA\xBE \xB2\xBB\xC4\xDC\xB7\xA2\xCB\xCD\xBF\xD5\xC4\xDA\xC8\xDD!";  // 提示 不能发送空内容!
    case GSEND_TOO_LONG:
      return "\xCC\xE1\xCA\xBE \xD7\xD6\xB7\xFB\xC4\xDA\xC8\xDD\xB9\xFD\xB3\xA4,\xB2\xBB\xC4\xDC\xB7\xA2\xCB\xCD!";
      // 提示 字符内容过长,不能发送!
    case GSEND_FORBIDDEN:
      return "\xCC\xE1\xCA\xBE \xB2\xBB\xC4\xDC\xB7\xA2\xCB\xCD\xB7\xC7\xB7\xA8\xD7\xD6\xB7\xFB!";  // 提示 不能发送非法字符!
    default: return nullptr;
  }
}

// Offline refusals are kind 2; every other value, GSEND_OK included, is kind 1.
int GroupSendRefusalKind(EGroupSendCheck check) { return check == GSEND_OFFLINE ? 2 : 1; }

// Only spaces and tabs are skipped before the sign, and reading stops at the first non-digit:
// "123abc" gives 123 and "abc" gives 0. Digits accumulate unsigned, and the sign is applied last.
int64_t IdFromText(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  uint64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + uint64_t(text[i] - '0');
  return negative ? int64_t(0 - value) : int64_t(value);
}

uint8_t MemberRole(int64_t member, const std::string& ownerIdText, const std::vector<int64_t>& managers) {
  // An empty owner text matches nobody, so a member id 0 is not taken for the owner. The owner
  // check runs first, so an owner also listed among the managers stays 1.
  if (!ownerIdText.empty() && member == IdFromText(ownerIdText)) return 1;
  for (int64_t m : managers)
    if (m == member) return 2;
  return 0;
}

std::string MemberDisplayName(const std::string& card, bool remarkNamesOn, const std::string& remark,
                              const std::string& nick) {
  // A non-empty card wins even over a remark with remark names on.
  if (!card.empty()) return card;
  if (remarkNamesOn && !remark.empty()) return remark;
  return nick;
}

// Example: an empty card, the name "abc" and sender 42 give "abc(42)".
std::string GroupSenderName(const std::string& card, const std::string& name, int64_t sender) {
  char id[32];
  snprintf(id, sizeof id, "(%lld)", static_cast<long long>(sender));
  return (card.empty() ? name : card) + id;
}

// The own row is checked first, so the owner's own row still gets MENU_SELF. Other rows get
// MENU_COMMUNITY only when the viewer's id equals the owner text's number.
EMemberMenu MemberMenuFor(int64_t member, int64_t own, const std::string& ownerIdText) {
  if (member == own) return MENU_SELF;
  return own == IdFromText(ownerIdText) ? MENU_COMMUNITY : MENU_OTHER;
}

bool AddFriendGrayed(bool known, bool isFriend) { return !known || isFriend; }

std::string IntroductionLine(const std::string& intro) { return gbk::Truncate(intro, 48); }

std::string MemberCaption(int members, int online) {
  char text[64];
  // Members come first and the on-line count second; the 64-byte buffer bounds the result.
  snprintf(text, sizeof text, "\xC8\xBA\xB3\xC9\xD4\xB1(%d/%d)", members, online);  // 群成员(%d/%d)
  return text;
}

}  // namespace chat
