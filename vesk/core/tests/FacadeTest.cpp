// The command facade as one table: call -> command and fields sent, or nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "CSystemFacade.h"
#include "CoreGlobals.h"
#include "CoreTestDoubles.h"
#include "Dunmark.h"
#include "Scrivel.h"
#include "TestOutput.h"

namespace {

// Macros so the names can be spliced into the expected string literals.
#define BLACK DUNMARK_GROUP_BLACKLIST
#define STRANGERS DUNMARK_GROUP_STRANGERS
#define FRIENDS DUNMARK_GROUP_FRIENDS

// Unlike the dispatcher rows, sent holds whole texts and must match exactly.
struct Call {
  const char* name;
  std::function<void()> call;
  std::vector<std::string> sent;  // whole texts of what the core received
};

class Facade : public ::testing::Test {
 protected:
  // Own id 10001, which the facade puts in the id field of many requests; the FakeCore answers
  // every send with 7.
  void SetUp() override {
    user.GetUserInfo()->GetUserPrimaryInfo()->SetUserId(10001);
    SetCurrentUser(&user);
    facade.SetMsgtoIM(&core);
  }
  void TearDown() override { SetCurrentUser(nullptr); }
  // sent is cleared before each call so every row sees only its own requests; commands is not
  // cleared here.
  void Check(const std::vector<Call>& calls) {
    for (const Call& c : calls) {
      core.sent.clear();
      c.call();
      EXPECT_EQ(core.sent, c.sent) << c.name;
    }
  }
  CCurrentUser user;
  FakeCore core;
  CSystemFacade facade;
  // Calls go through each interface the facade implements, so the tests reach the facade by the
  // interface slots the callers use.
  ISystemMain* main = &facade;
  ISystemChat* chat = &facade;
  ISystemCfg* cfg = &facade;
  ISystemFind* find = &facade;
  ISystemFriend* friends = &facade;
  ISystemCommunity* community = &facade;
  ISystemDownload* download = &facade;
};

TEST_F(Facade, MainOperations) {
  _STRU_SERVER_INFO_RQ server;
  server.strServer = "127.0.0.1";
  server.wServerPort = 8000;
  _STRU_SIGNATURE_NOTIFY_RQ notify;
  notify.strSignature = "s";
  notify.lstUsers.Add(2);
  _STRU_REGISTER_USER_RQ reg;
  // Passwords are logged as "***"; SetStatus adds value=255; CancelLogin, IgnoreText and renaming
  // a group to its own name send nothing. MoveFriend picks op 10 from strangers to the black list,
  // 11 from friends to the black list, and 9 out of it.
  Check({
      {"Login", [&] { main->Login("10001", "pw", 1); }, {"1200 account=10001 password=*** status=1"}},
      {"CancelLogin", [&] { main->CancelLogin(); }, {}},
      {"SetStatus", [&] { main->SetStatus(3, 1); }, {"1202 id=10001 second=1 status=3 value=255"}},
      {"IgnoreText", [&] { main->IgnoreText("x"); }, {}},
      {"SendServerInfo", [&] { EXPECT_EQ(main->SendServerInfo(&server), 7); },
       {"1900 server=127.0.0.1 port=8000 useproxy=0 proxytype=0 proxyserver= proxyport=0 proxyuser= "
        "proxypassword=***"}},
      {"SetRemarkName", [&] { main->SetRemarkName(5, "R"); },
       {"1209 id=5 op=15 text=R group= kind=0 curgroup= curkind=0"}},
      {"MoveFriend stranger to black list", [&] { main->MoveFriend(5, BLACK, 1, STRANGERS, 0); },
       {"1209 id=5 op=10 text= group=" BLACK " kind=1 curgroup=" STRANGERS " curkind=0"}},
      {"MoveFriend friend to black list", [&] { main->MoveFriend(5, BLACK, 1, FRIENDS, 2); },
       {"1209 id=5 op=11 text= group=" BLACK " kind=1 curgroup=" FRIENDS " curkind=2"}},
      {"MoveFriend out of the black list", [&] { main->MoveFriend(5, FRIENDS, 2, BLACK, 1); },
       {"1209 id=5 op=9 text= group=" FRIENDS " kind=2 curgroup=" BLACK " curkind=1"}},
      {"DeleteFriend", [&] { main->DeleteFriend(5); }, {"1209 id=5 op=5 text= group= kind=0 curgroup= curkind=0"}},
      {"DeleteFriendGroup", [&] { main->DeleteFriendGroup("G"); }, {"1206 op=2 name=G oldname=G kind=2"}},
      {"RenameFriendGroup same", [&] { main->RenameFriendGroup("A", "A"); }, {}},
      {"RenameFriendGroup", [&] { main->RenameFriendGroup("B", "A"); }, {"1206 op=7 name=B oldname=A kind=2"}},
      {"AddFriendGroup", [&] { main->AddFriendGroup("G"); }, {"1206 op=1 name=G oldname=G kind=3"}},
      {"SetSignature", [&] { main->SetSignature("s"); }, {"600 text=s"}},
      {"RequestSignatures", [&] { main->RequestSignatures(10001); }, {"602 id=10001"}},
      {"AnnounceSignature", [&] { EXPECT_EQ(main->AnnounceSignature(&notify), 7); }, {"604 text=s users=[2]"}},
      {"Register", [&] { main->Register(&reg); }, {"653 text0= text1= text2= text3= text4="}},
      {"RequestSystemMessage", [&] {
         // nValue 9 is not passed on: the request carries value=0.
         _STRU_SYSTEM_MSG_RQ rq;
         rq.nNumber = 4;
         rq.nValue = 9;
         main->RequestSystemMessage(&rq);
       }, {"658 id=10001 number=4 value=0"}},
  });
}

TEST_F(Facade, ChatConfigFindAndFriendOperations) {
  _STRU_TEXT_CHAT text;
  text.i64UserId = 2;
  _STRU_CHAT_COMMAND_ID command;
  _STRU_BASE config;
  _STRU_FIND_USER_RQ findUser;
  _STRU_FIND_COMMUNITY_RQ findGroup;
  _STRU_ADD_FRIEND_RQ add;
  _STRU_ADD_FRIEND_ANSWER_RQ answer;
  // Text chat is sent as 1207 and returns the core's 7. AddFriendToGroup sends op 4 for kind 0, op
  // 21 for kind 1, and nothing for kind 2; an empty model sends "communities=[]".
  Check({
      {"SendTextChat", [&] { EXPECT_EQ(chat->SendTextChat(&text), 7); }, {"1207 reserved=0 id=2 status=0 nick= face=0 "
                                                                           "text= pictures=[] time=0 autoreply=0 extra=0"}},
      {"SendChatCommand", [&] { chat->SendChatCommand(&command); }, {"652 sender=0 receiver=0 flags=0 extra=0"}},
      {"RequestUserInfo", [&] { chat->RequestUserInfo(5); }, {"1210 id=5 flag=0"}},
      {"SendConfig", [&] { cfg->SendConfig(&config); }, {"1203"}},
      {"Cfg RequestUserInfo", [&] { cfg->RequestUserInfo(6); }, {"1210 id=6 flag=0"}},
      {"SendCommunityList empty", [&] { cfg->SendCommunityList(); }, {"522 communities=[]"}},
      {"RequestUserStatus", [&] { cfg->RequestUserStatus(5); }, {"655 id=5"}},
      {"FindUsers", [&] { find->FindUsers(&findUser); }, {"1208 kind=0 count=0 lastid=0 id=0 nick= camera=0 chat=255 "
                                                           "province= city= district= sex=-1 birthfrom= birthto="}},
      {"FindCommunities", [&] { find->FindCommunities(&findGroup); },
       {"500 position=0 flags=0 community=0 category=0 keyword= value=0"}},
      {"SendAddFriendRequest", [&] { friends->SendAddFriendRequest(&add); }, {"1211 id=0 text= own=0 nick= face=0"}},
      {"SendAddFriendAnswer", [&] { friends->SendAddFriendAnswer(&answer); },
       {"1212 answer=0 id=0 own=0 nick= face=0 text="}},
      {"AddFriendToGroup kind 0", [&] { friends->AddFriendToGroup(5, "G", 1, 0); },
       {"1209 id=5 op=4 text= group=G kind=1 curgroup= curkind=0"}},
      {"AddFriendToGroup kind 1", [&] { friends->AddFriendToGroup(5, "G", 0, 1); },
       {"1209 id=5 op=21 text= group=G kind=0 curgroup= curkind=0"}},
      {"AddFriendToGroup kind 2", [&] { friends->AddFriendToGroup(5, "G", 0, 2); }, {}},
  });
  EXPECT_EQ(text.nCommand, 1310);  // only the number passed to the core is 1207
}

TEST_F(Facade, CommunityOperationsInSlotOrder) {
  // The third constructor argument appears as value=4 in the 522 list, with type=0, and the
  // receive mode set here as recvmode=2.
  auto* c = new CCommunity(20001, "G", 4);
  c->SetRecvMode(2);
  user.AddCommunity(c);
  std::vector<Call> calls = {
      {"RequestCommunityList", [&] { community->RequestCommunityList(); }, {"1250 id=10001"}},
      {"RequestCommunityData", [&] { community->RequestCommunityData(7); }, {"1252 community=7 id=10001"}},
      {"RequestCommunityMembers", [&] { community->RequestCommunityMembers(7); }, {"1254 community=7"}},
      {"RequestCommunityState", [&] { community->RequestCommunityState(7); }, {"1256 community=7"}},
      {"SetCommunityValue", [&] { community->SetCommunityValue(7, 1, 2, 3); },
       {"1260 community=7 value1=1 value2=2 byte=3"}},
      {"RequestUserCommunities", [&] { community->RequestUserCommunities(5); }, {"523 id=5"}},
      {"SendCommunityList", [&] { cfg->SendCommunityList(); },
       {"522 communities=[{id=20001 type=0 name=G recvmode=2 text= value=4}]"}},
  };
  Check(calls);
  // Operations that pass a caller's record, by slot, with their numbers.
  _STRU_BASE plain;
  _STRU_CMM_CHAT_CM groupChat;
  _STRU_COMMUNITY_JOIN_RQ join;
  _STRU_COMMUNITY_JOIN_ASK_RQ ask;
  _STRU_COMMUNITY_JOIN_ANSWER_RQ joinAnswer;
  _STRU_COMMUNITY_ANSWER_RQ invitation;
  _STRU_COMMUNITY_INVITE_ANSWER_RQ inviteAnswer;
  _STRU_COMMUNITY_REQUEST_RQ request;
  _STRU_COMMUNITY_QUIT_RQ quit;
  _STRU_CREATE_COMMUNITY_RQ create;
  _STRU_COMMUNITY_CONFIG_RQ config;
  _STRU_COMMUNITY_SET_RQ set;
  _STRU_COMMUNITY_CLASS_RQ cls;
  // One lambda per interface slot, in slot order; most send their own number, while Join sends
  // 504, AskJoin 506, AnswerJoinRequest 507, SendCommunityAnswer 508, AnswerInvitation 509,
  // Request 516, Quit 518, Create 520, Config 522, SetCommunity 531 and Class 535.
  std::vector<std::function<int()>> slots = {
      [&] { return community->SendCommunityChat(&groupChat); }, [&] { return community->SendCommunity502(&plain); },
      [&] { return community->JoinCommunity(&join); }, [&] { return community->AskJoinCommunity(&ask); },
      [&] { return community->AnswerJoinRequest(&joinAnswer); },
      [&] { return community->SendCommunityAnswer(&invitation); },
      [&] { return community->AnswerInvitation(&inviteAnswer); }, [&] { return community->SendCommunity512(&plain); },
      [&] { return community->SendCommunity514(&plain); }, [&] { return community->SendCommunityRequest(&request); },
      [&] { return community->QuitCommunity(&quit); }, [&] { return community->CreateCommunity(&create); },
      [&] { return community->SendCommunityConfig(&config); }, [&] { return community->SendCommunity525(&plain); },
      [&] { return community->SetCommunity(&set); }, [&] { return community->SendCommunity534(&plain); },
      [&] { return community->SendCommunity532(&plain); }, [&] { return community->SendCommunityClass(&cls); },
      [&] { return community->SendCommunity527(&plain); }, [&] { return community->SendCommunity529(&plain); }};
  // Check leaves commands filled, so it is cleared here and the list holds only the slot calls.
  core.commands.clear();
  for (auto& slot : slots) EXPECT_EQ(slot(), 7);
  EXPECT_EQ(core.commands, (std::vector<int>{1262, 502, 504, 506, 507, 508, 509, 512, 514, 516, 518, 520, 522,
                                             525, 531, 534, 532, 535, 527, 529}));
}

// The own member record supplies the cards sent; the own id is never a receiver, and an off-line
// member or an unknown group gets nothing.
TEST_F(Facade, NotifyCommunityMembersTellsOnlyOnlineOthers) {
  auto* c = new CCommunity(20001, "G", 0);
  auto* self = new CCommunityMemberInfo(20001, 10001);
  self->Card(0) = "card";
  c->AddMember(self);
  c->AddMember(new CCommunityMemberInfo(20001, 10002));
  user.AddCommunity(c);
  user.AddUser(new CFriendUser(10002, "b", 1), new CCommunityMemberInfo(20001, 10002), false);
  Check({{"other member off-line", [&] { community->NotifyCommunityMembers(20001); }, {}},
         {"unknown group", [&] { community->NotifyCommunityMembers(9); }, {}}});
  // Presence 2 makes 10002 on-line, so the next call sends one 537 to him with the own cards.
  user.GetFriendFromAll("10002")->GetUserPrimaryInfo()->SetStatus(2);
  Check({{"other member on-line", [&] { community->NotifyCommunityMembers(20001); },
          {"537 byte=0 id=10001 member=10002 community=20001 card0=card card1= card2= card3= card4="}}});
}

// Pictures are asked for flagged users only, 10003 before the own id; the first request clears the
// flags, so a second asks for nothing. With no custom-face flags set, nothing is sent; single
// requests use flag 0 for the own face and flag 1 for another's.
TEST_F(Facade, DownloadOperations) {
  user.AddUser(new CFriendUser(10002, "b", 1), FRIENDS);
  user.AddUser(new CFriendUser(10003, "c", 1), FRIENDS);
  user.GetFriendFromAll("10003")->GetUserPrimaryInfo()->SetShowPicture(1);
  user.GetUserInfo()->GetUserPrimaryInfo()->SetShowPicture(1);
  Check({
      {"RequestChangedImages", [&] { download->RequestChangedImages(); }, {"610 id=10001 users=[10003,10001]"}},
      {"RequestChangedImages again: flags cleared", [&] { download->RequestChangedImages(); }, {}},
      {"RequestChangedCustomFaces none", [&] { download->RequestChangedCustomFaces(); }, {}},
      {"RequestImage", [&] { download->RequestImage(5); }, {"610 id=10001 users=[5]"}},
      {"RequestOwnCustomFace", [&] { download->RequestOwnCustomFace(); }, {"615 id=10001 users=[10001] flag=0"}},
      {"RequestCustomFace", [&] { download->RequestCustomFace(5); }, {"615 id=10001 users=[5] flag=1"}},
  });
}

// Without a core the calls still return, SendChatCommand with 0, and nothing is recorded; without
// a current user, or with own id 0, requests that need the own data send nothing.
TEST_F(Facade, SendsNothingWithoutCoreOrOwnData) {
  // The core let go of: what it would have received goes nowhere.
  facade.SetMsgtoIM(nullptr);
  main->Login("1", "pw", 0);
  _STRU_CHAT_COMMAND_ID command;
  EXPECT_EQ(chat->SendChatCommand(&command), 0);
  EXPECT_TRUE(core.sent.empty());
  facade.SetMsgtoIM(&core);
  SetCurrentUser(nullptr);
  Check({{"SetStatus", [&] { main->SetStatus(2, 0); }, {}},
         {"RequestCommunityList", [&] { community->RequestCommunityList(); }, {}},
         {"RequestOwnCustomFace", [&] { download->RequestOwnCustomFace(); }, {}}});
  SetCurrentUser(&user);
  user.GetUserInfo()->GetUserPrimaryInfo()->SetUserId(0);
  _STRU_SYSTEM_MSG_RQ rq;
  EXPECT_EQ(main->RequestSystemMessage(&rq), 0);
  EXPECT_TRUE(core.sent.empty());
}

// The log file is removed before and after, so a stale file cannot satisfy the search; the account
// must appear on its own "system:" line and the password must appear nowhere.
TEST_F(Facade, TheLoginLogNamesTheAccountButNeverThePassword) {
  const std::string path = testoutput::Path("facade_login.log");
  ASSERT_FALSE(path.empty());
  remove(path.c_str());
  ASSERT_TRUE(InitLogAt(path.c_str()));
  main->Login("10001", "Pa55word", 0);
  // Closing the log before reading ensures everything written has reached the file.
  UnInitLog();
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("system: 10001\n"), std::string::npos) << text.str();
  EXPECT_EQ(text.str().find("Pa55word"), std::string::npos);
  remove(path.c_str());
}

}  // namespace
