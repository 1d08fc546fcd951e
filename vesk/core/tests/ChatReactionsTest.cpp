// The controller's chat reactions as tables: a message, a chat command or a
// file offer, from a sender in each relation to the user, and what reaches
// the chat manager and the main panel; the services that open chats.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CChatReactions.h"
#include "ControllerFakes.h"
#include "CoreGlobals.h"
#include "Dunmark.h"
#include "ImIdText.h"
#include "ProtocolRecords.h"

namespace {

// Ids of the own user, a friend, a known stranger and a black-listed user, plus one id SetUp never
// adds, so the controller finds that id in no group.
const int64_t kOwn = 10001, kFriend = 10002, kStranger = 10007, kBlack = 10009, kUnknown = 10020;
// 2147483653 is 2^31 + 5, so its low half read as a signed 32-bit value is -2147483643, far from
// the full id.
const int64_t kBigBlack = 2147483653LL;  // beyond 31 bits: its low half is a negative number

// Fixture giving the controller's chat reactions a current user with friend, stranger and
// black-list groups, and fakes for the main panel and chat manager that record each call.
class ChatReactions : public ::testing::Test {
 protected:
  // Builds a fresh own user each time it runs; the table tests call it again for every case, and
  // reset deletes the previous user.
  void SetUp() override {
    user.reset(new CCurrentUser);
    user->GetUserInfo()->GetUserPrimaryInfo()->SetUserId(kOwn);
    user->GetUserInfo()->GetUserPrimaryInfo()->SetStatus(2);
    user->AddGroup(new CGroup(DUNMARK_GROUP_FRIENDS, GROUP_KIND_FRIENDS));
    user->AddGroup(new CGroup(DUNMARK_GROUP_STRANGERS, GROUP_KIND_STRANGERS));
    user->AddGroup(new CGroup(DUNMARK_GROUP_BLACKLIST, GROUP_KIND_BLACKLIST));
    user->AddUser(new CFriendUser(kFriend, "echo", 98), DUNMARK_GROUP_FRIENDS);  // faces without pictures
    user->AddUser(new CFriendUser(kStranger, "passer", 5), DUNMARK_GROUP_STRANGERS);
    user->AddUser(new CFriendUser(kBlack, "pest", 6), DUNMARK_GROUP_BLACKLIST);
    user->AddUser(new CFriendUser(kBigBlack, "big pest", 6), DUNMARK_GROUP_BLACKLIST);
    // Published through the global because the reactions read the own data there (with it null
    // they answer false); TearDown clears it before the fixture's user is deleted.
    SetCurrentUser(user.get());
    // links gets the fakes only here, after chat was constructed from it in the member list.
    links.pMainPanel = &panel;
    links.pChatManager = &manager;
  }
  void TearDown() override { SetCurrentUser(nullptr); }
  // Called after SetUp in the cases that refuse strangers, because SetUp builds the user without
  // this limit.
  void RefuseStrangers() { user->GetUserInfo()->GetUserPrimaryInfo()->SetStrangerLimit(1); }
  // Joins the manager's calls and then the panel's, so an expected list names the manager's calls
  // first, whatever order the two fakes were reached in.
  std::vector<std::string> Calls() const {
    std::vector<std::string> all = manager.calls;
    all.insert(all.end(), panel.calls.begin(), panel.calls.end());
    return all;
  }

  std::unique_ptr<CCurrentUser> user;
  CFakeMainPanel panel;
  CFakeChatManager manager;
  tagCoreLinks links;
  // Declared after links so that links already exists when chat is constructed from it.
  CChatReactions chat{links};
};

// Each case starts from a fresh SetUp: a friend's message the manager did not show is announced on
// the panel, a known stranger is added to the list, and refused or black-listed senders reach
// nothing.
TEST_F(ChatReactions, AMessageByTheSendersRelation) {
  struct Case {
    const char* name;
    int64_t sender;
    bool refuseStrangers, managerShows;
    std::vector<std::string> calls;  // the manager's, then the panel's
  } cases[] = {
      {"a friend, shown", kFriend, false, true, {"OnResvChatMsg"}},
      {"a friend, stored: announced with the sender's face", kFriend, false, false,
       {"OnResvChatMsg", "NotifyChatMessage 10002 echo 0 4.bmp"}},
      {"a friend while strangers are refused", kFriend, true, true, {"OnResvChatMsg"}},
      {"a known stranger goes into the stranger group first", kStranger, false, true,
       {"OnResvChatMsg", "AddFriendItem \xC4\xB0\xC9\xFA\xC8\xCB 10007 passer face=5 status=2"}},
      {"a known stranger while strangers are refused", kStranger, true, true, {}},
      {"a black-listed sender", kBlack, false, true, {}},
      {"a black-listed sender with a 64-bit id", kBigBlack, false, true, {}},
      {"an unknown sender while strangers are refused", kUnknown, true, true, {}},
  };
  for (const Case& c : cases) {
    SetUp();
    if (c.refuseStrangers) RefuseStrangers();
    // What the fake manager answers from OnResvChatMsg; the cases where it answers false expect
    // the panel's notice after it.
    manager.showMessages = c.managerShows;
    _STRU_TEXT_CHAT record;
    record.i64UserId = c.sender;
    record.strNickName = "someone";
    // OnTextChat answers true even when the sender is dropped; only missing own data makes it
    // false, as WithoutOwnDataNothingHappens checks.
    EXPECT_TRUE(chat.OnTextChat(&record)) << c.name;
    EXPECT_EQ(Calls(), c.calls) << c.name;
    // Cleared by hand because SetUp does not reset the fakes, and the next case would otherwise
    // see these calls.
    manager.calls.clear();
    panel.calls.clear();
    // Clears the global before the next case's SetUp replaces the user; the framework runs
    // TearDown once more after the loop.
    TearDown();
  }
}

TEST_F(ChatReactions, AnUnknownSenderBecomesAStrangerOnLine) {
  _STRU_TEXT_CHAT record;
  record.i64UserId = kUnknown;
  record.strNickName = "newcomer";
  // A face no picture exists for (other test programs put faces 0 to 19
  // into the shared folder while they run): the notice shows face 4.
  record.nFace = 99;
  manager.showMessages = false;
  EXPECT_TRUE(chat.OnTextChat(&record));
  // The unknown sender must now be a stranger; ImIdText turns the numeric id into the text key the
  // user lookups take.
  ASSERT_TRUE(user->IsStranger(ImIdText(kUnknown).c_str()));
  CUserPrimaryInfo* p = user->GetFriendFromAll(ImIdText(kUnknown).c_str())->GetUserPrimaryInfo();
  EXPECT_EQ(p->GetNickName(), "newcomer");
  EXPECT_EQ(p->GetFace(), 99);
  EXPECT_EQ(p->GetStatus(), 2);
  EXPECT_EQ(p->GetCustomFace(), 0);
  // Manager first, then the panel: the new stranger's list item and then the notice, whose status
  // 2 matches the new entry's status checked above.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"OnResvChatMsg",
                                               "AddFriendItem \xC4\xB0\xC9\xFA\xC8\xCB 10020 newcomer face=99 status=2",
                                               "NotifyChatMessage 10020 newcomer 2 4.bmp"}));
}

TEST_F(ChatReactions, WithoutOwnDataNothingHappens) {
  SetCurrentUser(nullptr);
  _STRU_TEXT_CHAT record;
  record.i64UserId = kFriend;
  // The user still exists in the fixture; only the null global makes both reactions answer false.
  EXPECT_FALSE(chat.OnTextChat(&record));
  _STRU_CHAT_COMMAND_ID command;
  command.i64SenderId = kFriend;
  EXPECT_FALSE(chat.OnChatCommand(&command));
  EXPECT_TRUE(Calls().empty());
}

// A shake command and a file offer share each case: both reach the manager only for a friend or an
// admitted known stranger, and the offer first opens and refreshes the chat window. The friend
// case refuses strangers to show that refusal leaves friends alone.
TEST_F(ChatReactions, ChatCommandsAndFileOffersByTheSendersRelation) {
  struct Case {
    const char* name;
    int64_t sender;
    bool refuseStrangers;
    std::vector<std::string> commandCalls, fileCalls;
  } cases[] = {
      {"a friend", kFriend, true, {"OnRecvCommand"}, {"OnShowChatDlg 10002", "OnUpdataUserInfo 10002", "OnResvFileMsg"}},
      {"a known stranger", kStranger, false, {"OnRecvCommand"},
       {"OnShowChatDlg 10007", "OnUpdataUserInfo 10007", "OnResvFileMsg"}},
      // A user who refuses non-friends gets no window from a stranger's offer.
      {"a known stranger while strangers are refused", kStranger, true, {}, {}},
      {"an unknown sender", kUnknown, false, {}, {}},
      {"a black-listed sender", kBlack, false, {}, {}},
      {"a black-listed sender with a 64-bit id", kBigBlack, false, {}, {}},
  };
  for (const Case& c : cases) {
    SetUp();
    if (c.refuseStrangers) RefuseStrangers();
    _STRU_CHAT_COMMAND_ID command;
    command.i64SenderId = c.sender;
    command.byFlags = _STRU_CHAT_COMMAND_ID::FLAG_SHAKE;
    EXPECT_TRUE(chat.OnChatCommand(&command)) << c.name;
    EXPECT_EQ(Calls(), c.commandCalls) << c.name;
    // Only the manager's list needs clearing: a command records nothing on the panel, as the check
    // against commandCalls already confirmed.
    manager.calls.clear();
    _STRU_FILE_FT_RQ offer;
    offer.i64SenderId = c.sender;
    // Its return value is not checked; only the recorded calls count.
    chat.OnFileRequest(&offer);
    EXPECT_EQ(Calls(), c.fileCalls) << c.name;
    manager.calls.clear();
    panel.calls.clear();
    TearDown();
  }
}

// A message the user sent that did not go reaches the chat manager, which
// tells the user in its window; without own data nothing happens.
TEST_F(ChatReactions, AMessageThatDidNotGoReachesTheChatManager) {
  _STRU_SEND_REFUSED refused;
  refused.i64PeerId = kFriend;
  refused.nReason = _STRU_SEND_REFUSED::REASON_INBOX_FULL;
  EXPECT_TRUE(chat.OnSendRefused(&refused));
  EXPECT_EQ(Calls(), std::vector<std::string>{"OnSendRefused 10002"});
  SetCurrentUser(nullptr);
  manager.calls.clear();
  EXPECT_FALSE(chat.OnSendRefused(&refused));
  EXPECT_TRUE(Calls().empty());
}

TEST_F(ChatReactions, GroupMessagesTheManagerDidNotShowAreAnnounced) {
  _STRU_CMM_CHAT_CM record;
  // A negative id must reach the panel unchanged, so the announced call carries -5.
  record.nCommunityId = -5;
  EXPECT_TRUE(chat.OnGroupChat(&record));
  // With the manager reporting the message as not shown, the second call adds the panel's
  // announcement.
  manager.showMessages = false;
  EXPECT_TRUE(chat.OnGroupChat(&record));
  EXPECT_EQ(Calls(), (std::vector<std::string>{"OnResvCmmMsg", "OnResvCmmMsg", "NotifyGroupMessage -5"}));
}

TEST_F(ChatReactions, ServicesOpenChatsCallsAndTransfersExceptForTheBlackList) {
  chat.OpenChatWithUser(kFriend);
  chat.OpenChatWithUser(kBlack);
  chat.OpenChatWithUser(kBigBlack);
  // The expected list shows no call for the unknown id either, not only for black-listed ones.
  chat.OpenChatWithUser(kUnknown);
  chat.StartVideoChat(kFriend);
  chat.StartAudioChat(kStranger);
  chat.OpenFileTransfer(kFriend);
  chat.StartVideoChat(kBigBlack);
  chat.OpenFileTransfer(kBlack);
  // The fake manager returns nullptr from OnShowCommentDlg, and the service hands that back while
  // the call is still recorded.
  EXPECT_EQ(chat.OpenCommunityChat(20001), nullptr);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"OnShowChatDlg 10002", "OnUpdataUserInfo 10002", "OnVideoChat 10002",
                                               "OnAudioChat 10007", "OnSendFileMsg 10002",
                                               "OnShowCommentDlg 20001"}));
}

}  // namespace
