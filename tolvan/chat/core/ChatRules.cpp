/*
 * Implements the chat window's pure rules. The send checks run in a fixed order, and a refusal
 * maps to a GBK tip line. The key filters decide whether a key sends, closes or passes. Helpers
 * build the peer's name, mood and presence, and the steps of the shake square. Each function reads
 * only its arguments and constants, so a window calls CheckSend and then SendRefusalTip on a
 * refusal, and ShakeStartStep before feeding steps to ShakeStep.
 */
#include "ChatRules.h"

#include "ImChatRecords.h"

namespace chat {

namespace {
// GBK texts.
#define TXT_TIP_OFFLINE "\xCC\xE1\xCA\xBE \xC4\xFA\xD2\xD1\xC0\xEB\xCF\xDF\xA3\xAC\xB2\xBB\xC4\xDC\xB7\xA2\xCB\xCD\xC1\xC4\xCC\xEC\xCF\xFB\xCF\xA2!"
// The literal is split before "10" because a hex escape would otherwise swallow the following
// digits into its value.
#define TXT_TIP_PICTURES "\xCC\xE1\xCA\xBE \xB5\xA5\xCC\xF5\xCF\xFB\xCF\xA2\xCD\xBC\xC6\xAC\xCA\xFD\xC4\xBF\xB2\xBB\xC4\xDC\xB3\xAC\xB9\xFD" "10\xD5\xC5!"
#define TXT_TIP_TOO_LONG "\xCC\xE1\xCA\xBE \xD7\xD6\xB7\xFB\xC4\xDA\xC8\xDD\xB9\xFD\xB3\xA4,\xB2\xBB\xC4\xDC\xB7\xA2\xCB\xCD!"
#define TXT_TIP_FORBIDDEN "\xCC\xE1\xCA\xBE \xB2\xBB\xC4\xDC\xB7\xA2\xCB\xCD\xB7\xC7\xB7\xA8\xD7\xD6\xB7\xFB!"
#define TXT_OFFLINE "\xC0\xEB\xCF\xDF"  // 离线
#define TXT_ONLINE "\xD4\xDA\xCF\xDF"   // 在线
#define TXT_AWAY "\xC0\xEB\xBF\xAA"     // 离开

// The Windows values of WM_KEYDOWN, WM_SYSKEYDOWN, VK_RETURN and VK_MENU, which the key filters
// compare raw messages against.
const unsigned kWmKeyDown = 0x0100, kWmSysKeyDown = 0x0104;
const unsigned kVkReturn = 0x0D, kVkMenu = 0x12;
}  // namespace

// Only the space byte is removed; tabs and line breaks stay and count. No GBK double-byte
// character contains 0x20, so none loses a byte.
std::string WithoutBlanks(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != ' ') out.push_back(c);
  return out;
}

// The order decides which refusal is reported. Example: a text of 701 non-blank bytes with 11
// pictures reports SEND_TOO_MANY_PICTURES. FILTER_MISSING falls through to SEND_OK.
ESendCheck CheckSend(uint8_t ownStatus, size_t pictureCount, const std::string& text, EFilterVerdict verdict) {
  if (ownStatus == 0) return SEND_OFFLINE;
  // Exactly 10 pictures pass; 11 are refused.
  if (pictureCount > kMaxPictures) return SEND_TOO_MANY_PICTURES;
  std::string plain = WithoutBlanks(text);
  if (plain.empty()) return SEND_EMPTY;
  // This counts bytes, not characters: 700 bytes without blanks pass and 701 are refused.
  if (plain.size() > kMaxTextBytes) return SEND_TOO_LONG;
  if (verdict == FILTER_REFUSES) return SEND_FORBIDDEN;
  return SEND_OK;
}

// SEND_OK and SEND_EMPTY fall to the default and get an empty string rather than null.
const char* SendRefusalTip(ESendCheck check) {
  switch (check) {
    case SEND_OFFLINE: return TXT_TIP_OFFLINE;
    case SEND_TOO_MANY_PICTURES: return TXT_TIP_PICTURES;
    case SEND_TOO_LONG: return TXT_TIP_TOO_LONG;
    case SEND_FORBIDDEN: return TXT_TIP_FORBIDDEN;
    default: return "";
  }
}

// The reason is placed inside the parentheses of one fixed sentence; any reason outside the six
// named cases gets the default wording.
std::string NotSentTip(int reason) {
  const char* why;
  switch (reason) {
    case _STRU_SEND_REFUSED::REASON_TOO_FAST: why = "\xB7\xA2\xCB\xCD\xCC\xAB\xC6\xB5\xB7\xB1"; break;  // 发送太频繁
    case _STRU_SEND_REFUSED::REASON_INBOX_FULL: why = "\xB6\xD4\xB7\xBD\xB5\xC4\xC0\xEB\xCF\xDF\xCF\xFB\xCF\xA2\xD2\xD1\xC2\xFA"; break;  // 对方的离线消息已满
    case _STRU_SEND_REFUSED::REASON_SHARE_FULL: why = "\xC4\xE3\xB8\xF8\xB6\xD4\xB7\xBD\xB5\xC4\xC0\xEB\xCF\xDF\xCF\xFB\xCF\xA2\xCC\xAB\xB6\xE0"; break;  // 你给对方的离线消息太多
    case _STRU_SEND_REFUSED::REASON_REFUSED: why = "\xB7\xFE\xCE\xF1\xC6\xF7\xB2\xBB\xBD\xD3\xCA\xDC\xD5\xE2\xCC\xF5\xCF\xFB\xCF\xA2"; break;  // 服务器不接受这条消息
    case _STRU_SEND_REFUSED::REASON_NOT_STORED: why = "\xB7\xFE\xCE\xF1\xC6\xF7\xCE\xB4\xC4\xDC\xB1\xA3\xB4\xE6\xD5\xE2\xCC\xF5\xCF\xFB\xCF\xA2"; break;  // 服务器未能保存这条消息
    case _STRU_SEND_REFUSED::REASON_NO_RECEIPT: why = "\xD3\xEB\xB7\xFE\xCE\xF1\xC6\xF7\xB5\xC4\xC1\xAC\xBD\xD3\xD2\xD1\xB6\xCF\xBF\xAA, \xB6\xD4\xB7\xBD\xBF\xC9\xC4\xDC\xC3\xBB\xD3\xD0\xCA\xD5\xB5\xBD"; break;  // 与服务器的连接已断开, 对方可能没有收到
    default: why = "\xB7\xFE\xCE\xF1\xC6\xF7\xBE\xDC\xBE\xF8\xC1\xCB\xD5\xE2\xCC\xF5\xCF\xFB\xCF\xA2"; break;  // 服务器拒绝了这条消息
  }
  // 提示 消息未能发送(...), 内容已放回输入框, 可以再次发送
  return std::string("\xCC\xE1\xCA\xBE \xCF\xFB\xCF\xA2\xCE\xB4\xC4\xDC\xB7\xA2\xCB\xCD(") + why + "), \xC4\xDA\xC8\xDD\xD2\xD1\xB7\xC5\xBB\xD8\xCA\xE4\xC8\xEB\xBF\xF2, \xBF\xC9\xD2\xD4\xD4\xD9\xB4\xCE\xB7\xA2\xCB\xCD";
}

// Example: "ab c" counts 3 and gives "3/700" with over false. 701 counted bytes set over, the same
// limit at which CheckSend refuses.
tagSendLength SendLength(const std::string& text) {
  size_t counted = WithoutBlanks(text).size();
  return {std::to_string(counted) + "/" + std::to_string(kMaxTextBytes), counted > kMaxTextBytes};
}

// sendKey values other than 1 and 2 never let Enter send; with 2, Enter without Ctrl passes
// through.
bool EnterSends(int sendKey, bool ctrlDown) { return sendKey == 1 || (sendKey == 2 && ctrlDown); }

EKeyAction DialogKey(bool keyDown, unsigned vk, int sendKey, bool ctrlDown) {
  // Only the key-down of Enter can send; key-ups and other keys pass.
  if (keyDown && vk == kVkReturn && EnterSends(sendKey, ctrlDown)) return KEY_SEND;
  return KEY_PASS;
}

// handled is reset first, so every path leaves it defined. The checks then run in order: Enter
// under the send setting, then the Alt key's own system key-down with its lParam high word, then S
// or C while Alt is held.
EKeyAction EditorKey(unsigned message, unsigned vk, uint32_t lParam, int sendKey, bool ctrlDown, bool altDown,
                     bool& handled) {
  handled = false;
  // Not tied to a message type: any message carrying VK_RETURN under the send setting is claimed.
  if (vk == kVkReturn && EnterSends(sendKey, ctrlDown)) {
    handled = true;
    return KEY_SEND;
  }
  // The Alt key itself with the letter's code in the high word of lParam.
  EKeyAction action = KEY_PASS;
  if (message == kWmSysKeyDown && vk == kVkMenu) {
    unsigned high = (lParam >> 16) & 0xFFFF;
    if (high == 0x53) {
      handled = true;
      return KEY_SEND;
    }
    // Unlike the send case, handled stays false here: KEY_CLOSE is returned, but the editor still
    // processes the key.
    if (high == 0x43) action = KEY_CLOSE;  // and the filter goes on
  }
  // The S or C key itself while Alt is held, on key-down or system key-down; both cases are
  // claimed.
  if (altDown && (message == kWmKeyDown || message == kWmSysKeyDown)) {
    if (vk == 'S') {
      handled = true;
      return KEY_SEND;
    }
    if (vk == 'C') {
      handled = true;
      return KEY_CLOSE;
    }
  }
  return action;
}

// An empty remark falls back to the nickname even with remark names on.
std::string PeerDisplayName(bool remarkNamesOn, const std::string& remark, const std::string& nick) {
  return remarkNamesOn && !remark.empty() ? remark : nick;
}

std::string MoodText(const std::string& mood) { return mood.empty() ? "..." : mood; }

// faceStatus starts as the given status, and only invisible (1) lowers it to 0, so that face looks
// off-line too. Statuses above 3 get an empty text but keep their face status.
tagPresence PeerPresence(uint8_t status, bool active) {
  tagPresence p{"", status};
  switch (status) {
    case 0: p.text = TXT_OFFLINE; break;
    case 1: p.text = TXT_OFFLINE; p.faceStatus = 0; break;
    case 2: p.text = TXT_ONLINE; break;
    case 3: p.text = TXT_AWAY; break;
    default: p.text = ""; break;
  }
  // Activity only lifts a face status of 0. An off-line or invisible peer who wrote recently shows
  // on-line with face 2, while an away peer (3) stays away.
  if (active && p.faceStatus == 0) {
    p.faceStatus = 2;
    p.text = TXT_ONLINE;
  }
  return p;
}

tagShakeStep ShakeStep(int step) {
  // Negative steps are normalised: -1 gives (-1 % 4 + 4) % 4 = 3, and -24 gives 0. Each run of
  // four steps moves left, up, right and down by 4, a closed square.
  switch ((step % 4 + 4) % 4) {  // a waiting shake counts up from below 0
    case 0: return {-4, 0};
    case 1: return {0, -4};
    case 2: return {4, 0};
    default: return {0, 4};
  }
}

// Example: a shake arriving at step 10 gives 10 - 24 = -14. Both -14 and 10 map to corner 2 in
// ShakeStep, so the square continues unbroken. A negative step means a shake already waits, so it
// is returned unchanged.
int ShakeStartStep(bool shaking, int runningStep) {
  if (!shaking) return 0;
  return runningStep >= 0 ? runningStep - kShakeSteps : runningStep;
}

// Out-of-range sizes reset to 10, not to the nearer bound: 9 and 31 both give 10, while 10 and 30
// are kept.
int ClampFontSize(int size) { return size < 10 || size > 30 ? 10 : size; }

}  // namespace chat
