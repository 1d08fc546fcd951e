/*
 * Maps presence codes to names, tray pictures and menu places through five-entry tables, and
 * classifies friend-group names against three fixed GBK constants. Notice texts are built by
 * joining GBK fragments with names and ids per notice type. Group-name checks combine
 * NormalizeEditText, which empties a text of spaces only, with IsFixedGroupName, which folds ASCII
 * letters while keeping two-byte GBK characters intact.
 */
#include "PanelRules.h"

#include <cctype>
#include <cstdio>

namespace panel {

const char kSignaturePlaceholder[] = "\xB1\xE0\xBC\xAD\xB8\xF6\xD0\xD4\xC7\xA9\xC3\xFB";  // 编辑个性签名
const char kMyFriends[] = "\xCE\xD2\xB5\xC4\xBA\xC3\xD3\xD1";  // 我的好友
const char kStrangers[] = "\xC4\xB0\xC9\xFA\xC8\xCB";          // 陌生人
const char kBlackList[] = "\xBA\xDA\xC3\xFB\xB5\xA5";          // 黑名单

const char* PresenceName(uint8_t status) {
  static const char* const kNames[] = {
      "\xC0\xEB\xCF\xDF",  // 离线
      "\xD2\xFE\xC9\xED",  // 隐身
      "\xD4\xDA\xCF\xDF",  // 在线
      "\xC0\xEB\xBF\xAA",  // 离开
      "\xC3\xA6\xC2\xB5",  // 忙碌
  };
  return status < 5 ? kNames[status] : "";
}

int TrayStatusPicture(uint8_t status) { return status < 5 ? status : 0; }

int PresenceMenuPlace(uint8_t status) {
  // Indexed by presence code: code 2 goes to place 0 and code 0 to place 4.
  static const int places[] = {4, 3, 0, 1, 2};
  return status < 5 ? places[status] : -1;
}

bool ShouldSendSignature(const std::string& edited, const std::string& current) {
  // Compared byte for byte with the placeholder constant and with the current signature.
  return edited != kSignaturePlaceholder && edited != current;
}

int FriendGroupKind(const std::string& name) {
  if (name == kStrangers) return 0;
  if (name == kBlackList) return 1;
  if (name == kMyFriends) return 2;
  return 3;
}

namespace {
// ASCII case folding only: a GBK trail byte is never folded.
std::string FoldAscii(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // A byte in 0x81..0xFE starts a two-byte GBK character, copied with its trail byte untouched;
    // a lead byte at the very end goes through tolower alone.
    if (c >= 0x81 && c <= 0xFE && i + 1 < s.size()) {
      out += s[i];
      out += s[++i];
    } else {
      out += static_cast<char>(std::tolower(c));
    }
  }
  return out;
}
}  // namespace

bool IsFixedGroupName(const std::string& name) {
  std::string folded = FoldAscii(name);
  // Only the candidate is folded; the three constants are compared as stored.
  return folded == kMyFriends || folded == kStrangers || folded == kBlackList;
}

std::string NormalizeEditText(const std::string& text) {
  // Only the space character counts as blank, and an empty text also maps to empty.
  return text.find_first_not_of(' ') == std::string::npos ? std::string() : text;
}

bool IsAllowedNewGroupName(const std::string& name) {
  return !NormalizeEditText(name).empty() && !IsFixedGroupName(name);
}

std::string NoticeText(uint16_t type, int64_t userId, int32_t groupId, const std::string& name,
                       const std::string& name2, const std::string& text) {
  std::string id = std::to_string(userId);
  switch (type) {
    // These types show the supplied text unchanged.
    case 0: case 2: case 505: case 509: case 521:
      return text;
    case 508:  // 你的好友%s邀请你加入%s群
      return "\xC4\xE3\xB5\xC4\xBA\xC3\xD3\xD1" + name + "\xD1\xFB\xC7\xEB\xC4\xE3\xBC\xD3\xC8\xEB" + name2 +
             "\xC8\xBA";
    case 511:  // 你已经被管理员踢出(%d)群
      // The group id appears in decimal inside parentheses.
      return "\xC4\xE3\xD2\xD1\xBE\xAD\xB1\xBB\xB9\xDC\xC0\xED\xD4\xB1\xCC\xDF\xB3\xF6(" +
             std::to_string(groupId) + ")\xC8\xBA";
    // Types 1211 to 1213 and 1310 put the name first, followed by the decimal userId in
    // parentheses.
    case 1211:  // %s(%I64d)请求您添加好友
      return name + "(" + id + ")\xC7\xEB\xC7\xF3\xC4\xFA\xCC\xED\xBC\xD3\xBA\xC3\xD3\xD1";
    case 1212:  // %s(%I64d)回复您添加好友请求
      return name + "(" + id + ")\xBB\xD8\xB8\xB4\xC4\xFA\xCC\xED\xBC\xD3\xBA\xC3\xD3\xD1\xC7\xEB\xC7\xF3";
    case 1213:  // %s(%I64d)已经将您添加为他的好友
      return name + "(" + id +
             ")\xD2\xD1\xBE\xAD\xBD\xAB\xC4\xFA\xCC\xED\xBC\xD3\xCE\xAA\xCB\xFB\xB5\xC4\xBA\xC3\xD3\xD1";
    case 1310:  // 您有好友%s(%I64d)的消息
      return "\xC4\xFA\xD3\xD0\xBA\xC3\xD3\xD1" + name + "(" + id + ")\xB5\xC4\xCF\xFB\xCF\xA2";
    default:  // 消息提示
      return "\xCF\xFB\xCF\xA2\xCC\xE1\xCA\xBE";
  }
}

}  // namespace panel
