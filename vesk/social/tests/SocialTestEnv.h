// What the window tests of the search, request and message windows share:
// the application object, a logged-in user in the data model, a controller
// whose facade records every request as a line of text, answered message
// boxes, and helpers to drive and photograph windows.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <VeskAfx.h>

#include "CCoreBridge.h"
#include "CSystemFacade.h"
#include "Dunmark.h"

// Records the requests of the search and request windows.
class CRecordingFacade : public CSystemFacade {
 public:
  std::vector<std::string> sent;
  int FindUsers(_STRU_FIND_USER_RQ* r) override;
  int FindCommunities(_STRU_FIND_COMMUNITY_RQ* r) override;
  int SendAddFriendRequest(_STRU_ADD_FRIEND_RQ* r) override;
  int SendAddFriendAnswer(_STRU_ADD_FRIEND_ANSWER_RQ* r) override;
  void AddFriendToGroup(int64_t userId, std::string group, uint8_t value, uint8_t kind) override;
  int JoinCommunity(_STRU_COMMUNITY_JOIN_RQ* r) override;
  int AskJoinCommunity(_STRU_COMMUNITY_JOIN_ASK_RQ* r) override;
  int AnswerJoinRequest(_STRU_COMMUNITY_JOIN_ANSWER_RQ* r) override;
  int AnswerInvitation(_STRU_COMMUNITY_INVITE_ANSWER_RQ* r) override;
  int CreateCommunity(_STRU_CREATE_COMMUNITY_RQ* r) override;
  void RequestCommunityData(int32_t id) override { sent.push_back("1252 id=" + std::to_string(id)); }
  std::string Last() const { return sent.empty() ? std::string() : sent.back(); }
};

// A user 10001 "我" logged in, with friends 10002 (我的好友) and 10003
// (同事), and the group 20001 he is in; the controller with the recording
// facade; message boxes answered by the layer's test hooks.
class SocialTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Message boxes shown since the last call: "caption|text" each.
  std::vector<std::string> Boxes();
  // Runs the message loop until cond holds (at most 5 s).
  bool WaitFor(const std::function<bool()>& cond);
  void Shot(HWND window, const std::string& name);

  CCurrentUser m_user;
  CRecordingFacade m_facade;
  CCoreBridge* m_pBridge = nullptr;
  size_t m_nBoxesSeen = 0;
};

// A user record of a search answer.
_STRU_FIND_USER_INFO FoundUser(int64_t id, const char* nick, uint8_t policy, uint8_t status = 2);
_STRU_FIND_COMMUNITY_INFO FoundGroup(int32_t id, const char* name, uint8_t policy, int64_t admin = 30001);
