// What the chat window tests share: a data model with the user and a few
// contacts, fakes of the chat facade, the protocol core and the controller's
// services, and a chat manager under a hidden host window, with the message
// store in the test output folder.
#pragma once

#include <VeskAfx.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CHistoryMsger.h"
#include "CHtmlCtrl.h"
#include "CHtmlCtrlWnd.h"
#include "CIMChatDlg.h"
#include "CIMChatManager.h"
#include "Dunmark.h"
#include "IMsgtoIM.h"
#include "IShowOtherDlg.h"
#include "ISystemFacade.h"
#include "ProtocolRecords.h"

namespace chattest {

const int64_t kOwn = 10001, kEcho = 10002, kQing = 10003, kOffline = 10004, kStranger = 10007;

// What the window sent through the chat facade.
struct tagSentText {
  int64_t peer;
  std::string nick, text;
  int status;
  uint8_t autoReply;
  bool font;
  size_t pictures;
};
struct tagSentCommand {
  int64_t sender, receiver;
  uint8_t flags;
};

class CFakeSystemChat : public ISystemChat {
 public:
  int result = 1;  // what the core answers a message with
  std::vector<tagSentText> texts;
  std::vector<tagSentCommand> commands;
  std::vector<int64_t> infoRequests;
  int SendTextChat(_STRU_TEXT_CHAT* r) override {
    texts.push_back({r->i64UserId, r->strNickName.str(), r->strText.str(), r->nStatus, r->byAutoReply,
                     r->pFont != nullptr, r->lstPictures.size()});
    return result;
  }
  int SendChatCommand(_STRU_CHAT_COMMAND_ID* r) override {
    commands.push_back({r->i64SenderId, r->i64ReceiverId, r->byFlags});
    return 1;
  }
  void RequestUserInfo(int64_t id) override { infoRequests.push_back(id); }
};

class CFakeCore : public IMsgtoIM {
 public:
  int SendCommand(int, _STRU_BASE*) override { return 1; }
  int Reserved1() override { return 0; }
  void Release() override {}
  int Reserved3() override { return 0; }
  // Transfer objects a test hands out, in turn (none: null).
  std::vector<IFileTransfer*> transfers;
  std::vector<int64_t> released;
  IFileTransfer* CreateFileTransfer() override {
    if (transfers.empty()) return nullptr;
    IFileTransfer* t = transfers.front();
    transfers.erase(transfers.begin());
    return t;
  }
  void ReleaseFileTransfer(int64_t id) override { released.push_back(id); }
  // The call object a test hands out (none: null).
  IAVCallObject* callObject = nullptr;
  IAVCallObject* GetAVCallObject() override { return callObject; }
  ICustomFileControl* GetCustomFileControl() override { return nullptr; }
  ITAudioVideo* audioVideo = nullptr;
  ITAudioVideo* GetAudioVideo() override { return audioVideo; }
};

class CFakeShowOther : public IShowOtherDlg {
 public:
  std::vector<std::string> calls;
  void ShowFriendInfo(int64_t id) override { calls.push_back("ShowFriendInfo " + std::to_string(id)); }
  void ShowGroupInfo(int32_t) override {}
  void OpenChat(int64_t) override {}
  void SendGroupRequest(int32_t, int32_t, int32_t) override {}
  void AddAsFriend(int64_t) override {}
  void ShowGroupCard(int32_t) override {}
  void ShowVideoSetting() override { calls.push_back("ShowVideoSetting"); }
  void ShowAudioSetting() override { calls.push_back("ShowAudioSetting"); }
  bool SetGroupItemText(int32_t, const char*) override { return true; }
  void DownloadAppraisal(int64_t id) override { calls.push_back("DownloadAppraisal " + std::to_string(id)); }
  void ShowUserOnMap(int64_t id) override { calls.push_back("ShowUserOnMap " + std::to_string(id)); }
};

class ChatWindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Opens the peer's window and waits until it shows (both views loaded).
  CIMChatDlg* Open(int64_t peer);
  static CHtmlCtrl* Input(CIMChatDlg* dlg) { return dlg->GetInputView()->GetHtmlCtrl(); }
  static CHtmlCtrl* Messages(CIMChatDlg* dlg) { return dlg->GetMessageView()->GetHtmlCtrl(); }
  // Types into the input view and presses Enter in its editor.
  static void TypeAndEnter(CIMChatDlg* dlg, const char* text);
  static void PressKey(CIMChatDlg* dlg, UINT message, WPARAM key, LPARAM lParam = 1);
  // The message view's lines as "kind|name|text" ("tip|<kind>|text").
  static std::vector<std::string> Lines(CIMChatDlg* dlg);
  static std::string LastLine(CIMChatDlg* dlg);
  // Where a child lies in its parent's client area.
  static RECT ChildRect(HWND child, HWND parent);
  // The messages the store holds of the conversation with the peer.
  static std::vector<std::string> History(int64_t peer);
  static void Incoming(_STRU_TEXT_CHAT& record, int64_t sender, const char* text);
  CUserPrimaryInfo* Own() { return m_user.GetUserInfo()->GetUserPrimaryInfo(); }
  CUserPrimaryInfo* Friend(int64_t id) { return m_user.GetUser(id)->GetFriendUser()->GetUserPrimaryInfo(); }

  CCurrentUser m_user;
  CFakeSystemChat m_chat;
  CFakeCore m_core;
  CFakeShowOther m_show;
  CWnd m_host;
  std::unique_ptr<CIMChatManager> m_pManager;
  std::string m_store;  // the history store's folder
};

}  // namespace chattest
