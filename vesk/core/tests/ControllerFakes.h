// Fakes of what the controller's reactions talk to: the main panel, the chat
// manager and the controller's window services. Each records its calls as
// text, in order, so a test states what a notice must cause.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "IChatManager.h"
#include "ImChatRecords.h"
#include "ICoreWindows.h"
#include "IMainPanel.h"

// Base of the fakes: a list of call texts in the order they arrived, which tests compare and clear
// by hand.
class CFakeCalls {
 public:
  // Public so tests can read and clear it directly between cases.
  std::vector<std::string> calls;
  void Add(const std::string& call) { calls.push_back(call); }
  // Takes long long so every integer argument prints as a number: a uint8_t status of 2 gives "2"
  // rather than a control character, and a bool gives "0" or "1".
  static std::string Num(long long v) { return std::to_string(v); }
};

// Main-panel fake: most methods record their name and arguments, while queries answer fixed values
// and a few methods record nothing.
class CFakeMainPanel : public IMainPanel, public CFakeCalls {
 public:
  // Gives no window, so code under test gets nullptr for the panel's window.
  CWnd* GetPanelWnd() override { return nullptr; }
  // A null text records just the name, with no trailing space.
  void ShowLoginView(int, const char* text) override { Add(std::string("ShowLoginView") + (text ? std::string(" ") + text : "")); }
  void ShowNormalView() override { Add("ShowNormalView"); }
  bool IsLoginView() const override { return false; }
  bool IsStatusMenuLogin() const override { return false; }
  // Records nothing, so loading contacts never appears in a test's expected calls.
  void LoadLocalContacts(int64_t) override {}
  void ApplyStyleConfig() override { Add("ApplyStyleConfig"); }
  void AddFriendGroup(const char* name) override { Add(std::string("AddFriendGroup ") + name); }
  void AddFriendItem(const char* group, const tagFriendItem& item) override {
    Add(std::string("AddFriendItem ") + group + " " + Num(item.userId) + " " + item.nickName + " face=" +
        Num(item.face) + " status=" + Num(item.status));
  }
  void UpdateFriendItem(const tagFriendItem& item) override { Add("UpdateFriendItem " + Num(item.userId)); }
  void SetFriendStatus(int64_t id, uint8_t status) override { Add("SetFriendStatus " + Num(id) + " " + Num(status)); }
  void DeleteFriendItem(int64_t id) override { Add("DeleteFriendItem " + Num(id)); }
  void SetFriendItemText(int64_t id, const char* text) override { Add("SetFriendItemText " + Num(id) + " " + text); }
  void DeleteFriendGroup(const char* name) override { Add(std::string("DeleteFriendGroup ") + name); }
  void RenameFriendGroup(const char* a, const char* b) override { Add(std::string("RenameFriendGroup ") + a + " " + b); }
  // Set by a test to the names a pending group rename should report; both stay empty unless a test
  // sets them.
  std::string pendingName, pendingOldName;  // a rename the friend list page waits for
  std::string PendingGroupName() const override { return pendingName; }
  std::string PendingGroupOldName() const override { return pendingOldName; }
  void ShowOnlineFriendsOnly(bool on) override { Add("ShowOnlineFriendsOnly " + Num(on)); }
  void SetFriendIconType(int type) override { Add("SetFriendIconType " + Num(type)); }
  void SetFriendGroupVisible(const char* name, bool visible) override {
    Add(std::string("SetFriendGroupVisible ") + name + " " + Num(visible));
  }
  bool SetGroupItemText(int64_t id, const char* text) override {
    Add("SetGroupItemText " + Num(id) + " " + text);
    return true;
  }
  // Keeps only the file name of the face path, so expectations do not depend on the program
  // folder: a face path ending in "\\4.bmp" records "4.bmp". A null face records an empty name
  // after the last space.
  void NotifyChatMessage(int64_t id, const char* nick, uint8_t status, const char* face) override {
    std::string file = face ? face : "";
    size_t slash = file.find_last_of('\\');
    Add("NotifyChatMessage " + Num(id) + " " + nick + " " + Num(status) + " " +
        (slash == std::string::npos ? file : file.substr(slash + 1)));
  }
  // Always reports the announcement as done.
  bool NotifyGroupMessage(int64_t id) override {
    Add("NotifyGroupMessage " + Num(id));
    return true;
  }
  void AddSystemNotice(uint16_t type, int64_t id, const char* text) override {
    Add("AddSystemNotice " + Num(type) + " " + Num(id) + " " + text);
  }
  // Spells out every field of the notice in a fixed order, so one expected string checks the whole
  // record.
  void AddSystemNotice(uint16_t type, const tagSystemNotice& n) override {
    Add("AddSystemNotice " + Num(type) + " user=" + Num(n.userId) + " extra=" + Num(n.extra) + " name=" + n.name +
        " group=" + Num(n.groupId) + " params=" + Num(n.param1) + "," + Num(n.param2) + "," + Num(n.param3) +
        " name2=" + n.name2 + " text=" + n.text);
  }
  bool AddCommunityItem(int64_t id, const char* name, bool flag) override {
    Add("AddCommunityItem " + Num(id) + " " + name + " " + Num(flag));
    return true;
  }
  bool DeleteCommunityItem(int64_t id) override {
    Add("DeleteCommunityItem " + Num(id));
    return true;
  }
  void PlayNoticeSound(int sound) override { Add("PlayNoticeSound " + Num(sound)); }
  void UpdateOwnInfo() override { Add("UpdateOwnInfo"); }
  // Records nothing, so tray text changes never show up in a test's expected calls.
  void SetTrayTip(const char*) override {}
  void SetStatus(uint8_t status) override { Add("SetStatus " + Num(status)); }
  void QuitNow() override { Add("QuitNow"); }
  bool UpdataItemEmotion(int64_t id, const char* text) override {
    Add("UpdataItemEmotion " + Num(id) + " " + text);
    return true;
  }
  bool UpdataItemFace(int64_t id, const char* file) override {
    Add("UpdataItemFace " + Num(id) + " " + file);
    return true;
  }
  void RecalcLayout() override { Add("RecalcLayout"); }
  void LoadAdvertLine() override { Add("LoadAdvertLine"); }
  bool ShowBombWnd(uint8_t kind, uint16_t h, uint16_t w, const char* text) override {
    Add("ShowBombWnd " + Num(kind) + " " + Num(h) + " " + Num(w) + " " + text);
    return true;
  }
};

// Chat-manager fake: the setters store nothing, and the message methods record their name and
// answer showMessages.
class CFakeChatManager : public IChatManager, public CFakeCalls {
 public:
  // True by default, meaning the manager showed the message; tests set it false to make the
  // controller announce the message on the panel.
  bool showMessages = true;  // what OnResvChatMsg and OnResvCmmMsg answer
  bool CreateManagerWnd(void*, unsigned int) override { return true; }
  void SetSystemChat(ISystemChat*, ISystemCommunity*) override {}
  void SetCurrentUser(CCurrentUser*) override {}
  void SetMsgtoIM(IMsgtoIM*) override {}
  void SetShowOtherDlg(IShowOtherDlg*) override {}
  // Returns no dialog, so callers that hand the dialog back give nullptr, as OpenCommunityChat
  // does in the chat tests.
  CIMChatDlg* OnShowChatDlg(int64_t id) override {
    Add("OnShowChatDlg " + Num(id));
    return nullptr;
  }
  CIMCommentDlg* OnShowCommentDlg(int64_t id) override {
    Add("OnShowCommentDlg " + Num(id));
    return nullptr;
  }
  bool OnResvChatMsg(_STRU_TEXT_CHAT*) override {
    Add("OnResvChatMsg");
    return showMessages;
  }
  bool OnResvCmmMsg(_STRU_CMM_CHAT_CM*) override {
    Add("OnResvCmmMsg");
    return showMessages;
  }
  void OnResvFileMsg(_STRU_FILE_FT_RQ*) override { Add("OnResvFileMsg"); }
  void OnRecvCommand(_STRU_CHAT_COMMAND_ID*) override { Add("OnRecvCommand"); }
  // Records only the peer id, not the reason.
  void OnSendRefused(_STRU_SEND_REFUSED* r) override { Add("OnSendRefused " + Num(r->i64PeerId)); }
  void OnAudioChat(int64_t id) override { Add("OnAudioChat " + Num(id)); }
  void OnVideoChat(int64_t id) override { Add("OnVideoChat " + Num(id)); }
  void OnSendFileMsg(int64_t id) override { Add("OnSendFileMsg " + Num(id)); }
  void ExitChatDlg(int64_t id) override { Add("ExitChatDlg " + Num(id)); }
  // The int32_t id widens to long long in Num, so a negative group id prints with its sign.
  void ExitCommentDlg(int32_t id) override { Add("ExitCommentDlg " + Num(id)); }
  void ModifyUserName(int64_t id, const char*) override { Add("ModifyUserName " + Num(id)); }
  void OnUpdataUserInfo(int64_t id) override { Add("OnUpdataUserInfo " + Num(id)); }
  void UpdateUserInfo(int64_t id) override { Add("UpdateUserInfo " + Num(id)); }
  void InsertCommentMemberNotify(int32_t g, int64_t m) override { Add("InsertCommentMemberNotify " + Num(g) + " " + Num(m)); }
  void DelCommentMemberNotify(int32_t g, int64_t m) override { Add("DelCommentMemberNotify " + Num(g) + " " + Num(m)); }
  void UpdateCommentMemberNotity(int32_t g, int64_t m) override { Add("UpdateCommentMemberNotity " + Num(g) + " " + Num(m)); }
  // The one-argument overload records just the member id, which tells it apart from the
  // two-argument form in the call list.
  void UpdateCommentMemberNotity(int64_t m) override { Add("UpdateCommentMemberNotity " + Num(m)); }
  void UpdateCommentInfo(int32_t g) override { Add("UpdateCommentInfo " + Num(g)); }
};

// Fake of the controller's window services; the three methods taking find records are defined in
// the source file.
class CFakeWindows : public ICoreWindows, public CFakeCalls {
 public:
  void ShowFriendInfoDlg(int64_t id) override { Add("ShowFriendInfoDlg " + Num(id)); }
  void ShowGroupInfoDlg(int32_t id) override { Add("ShowGroupInfoDlg " + Num(id)); }
  void ShowCommunityCard(int32_t id) override { Add("ShowCommunityCard " + Num(id)); }
  void ShowVideoSettingDlg() override { Add("ShowVideoSettingDlg"); }
  void ShowAudioSettingDlg() override { Add("ShowAudioSettingDlg"); }
  void UpdateOwnFace() override { Add("UpdateOwnFace"); }
  void UpdateMapOwnInfo() override { Add("UpdateMapOwnInfo"); }
  void ShowAddFriendDlg(_STRU_FIND_USER_INFO* user) override;
  int ShowGroupFriendDlg(_STRU_FIND_USER_INFO* user, uint8_t flag) override;
  void ShowAddBevyDlg(_STRU_FIND_COMMUNITY_INFO* card) override;
  // Always reports the map window as not shown after the toggle.
  bool ToggleMapWnd() override {
    Add("ToggleMapWnd");
    return false;
  }
  // Formats with std::to_string directly, giving the same text Num would.
  void MapShowUser(int64_t id) override { Add("MapShowUser " + std::to_string(id)); }
};
