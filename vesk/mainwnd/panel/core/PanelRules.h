// Rules of the main panel that need no window: presence names and pictures,
// the signature editor's send rule, friend-group names, the one-line edit
// dialog's text, contact faces from the network, and notice texts. Texts are
// GBK.
#pragma once

#include <cstdint>
#include <string>

namespace panel {

// "离线", "隐身", "在线", "离开", "忙碌" for 0..4; empty for any other code.
const char* PresenceName(uint8_t status);
// Picture index of the tray's status list for a presence (5 is the blink
// picture); codes above 4 show the off-line picture.
int TrayStatusPicture(uint8_t status);
// Where a presence stands among the presence items of the tray and status
// menus (我在线上, 离开, 忙碌, 隐身, 离线: 0..4); -1 for any other code.
int PresenceMenuPlace(uint8_t status);

// The signature editor's placeholder "编辑个性签名".
extern const char kSignaturePlaceholder[];
// Whether leaving the editor sends its text: never the placeholder, and only
// a text that differs from the current signature.
bool ShouldSendSignature(const std::string& edited, const std::string& current);

// Fixed friend-group names and their kinds (0 strangers, 1 black list, 2 my
// friends, 3 any other), compared byte for byte.
extern const char kMyFriends[];
extern const char kStrangers[];
extern const char kBlackList[];
int FriendGroupKind(const std::string& name);
// A friend group may be created or renamed to this name: not empty (blanks
// only counts as empty) and none of the three fixed names, in any letter case.
bool IsAllowedNewGroupName(const std::string& name);
// The same names, compared case-insensitively (the rename warning).
bool IsFixedGroupName(const std::string& name);

// The one-line edit dialog's result: a text of blanks only becomes empty;
// any other text is kept with its blanks.
std::string NormalizeEditText(const std::string& text);

// The notice pop-up's text for a notice type.
std::string NoticeText(uint16_t type, int64_t userId, int32_t groupId, const std::string& name,
                       const std::string& name2, const std::string& text);

}  // namespace panel
