// The reply dispatcher as one table: notice -> data model, controller calls
// and follow-up requests.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CMsgDispatcher.h"
#include "CSystemFacade.h"
#include "CoreGlobals.h"
#include "CoreTestDoubles.h"
#include "CoreTexts.h"
#include "DayNumber.h"
#include "Dunmark.h"
#include "ImIdText.h"
#include "RecordCodec.h"

namespace {

// These are macros rather than constants because the rows splice them into string literals by
// adjacent-literal concatenation, as in "OnFriendGroupList " FRIENDS; the Dunmark names must
// therefore be string literals themselves.
#define FRIENDS DUNMARK_GROUP_FRIENDS
#define BLACK DUNMARK_GROUP_BLACKLIST
#define STRANGERS DUNMARK_GROUP_STRANGERS
// Group names spelled as escaped bytes, so the same bytes reach the notice and the model whatever
// encoding the source is read in; expectations compare them byte for byte.
#define COLLEAGUES "\xCD\xAC\xCA\xC2"  // 同事
#define NEWGROUP "\xD0\xC2\xD7\xE9"    // 新组
#define FRIEND_ALIAS "\xC5\xF3\xD3\xD1"  // 朋友
// The logged-in user's id, set by SetUp; it appears as the id field of most follow-up requests and
// is made a manager by WithCommunity.
const int64_t kOwnId = 10001;
// 2147483653 is 2^31 + 5, so it does not fit a signed 32-bit int; the rows using it check that ids
// survive the trip to text and back in mutexes, requests and list lookups.
const int64_t kBigId = 2147483653LL;  // beyond 31 bits

// A change to, or a check of, the data model; either may be empty, and Run skips an empty one.
typedef std::function<void(CCurrentUser&)> ModelStep;

// One table row: given prepares the model, command with fields and items builds the notice, calls
// must equal the controller's record exactly and in order, sent entries are matched as prefixes,
// and then inspects the model afterwards.
struct Case {
  const char* name;
  ModelStep given;
  int command;
  const char* fields;              // the notice, in the core's script syntax
  // Run splits each item at its first space: "groups name=X type=2" becomes list "groups" with
  // fields name and type; an item with no space has no fields.
  std::vector<const char*> items;  // "list field=value ..."
  std::vector<std::string> calls;  // controller and host calls, in order
  // A prefix lets a row leave out trailing fields: "1202 id=10001 second=0 status=2" matches a
  // sent "1202 id=10001 second=0 status=2 value=255".
  std::vector<std::string> sent;   // requests, each the start of its text
  ModelStep then;
};

// Every entry gets nick "n" unless given one; the 1302 row relies on this to show that a known
// friend's nick is not overwritten.
CFriendUser* Entry(int64_t id, const char* nick = "n") { return new CFriendUser(id, nick, 1); }
// Looks the id up by its text across all users and returns nullptr when none has it, so rows call
// it only for ids their given step added.
CUserPrimaryInfo* P(CCurrentUser& u, int64_t id) {
  CFriendUser* f = u.GetFriendFromAll(ImIdText(id).c_str());
  return f ? f->GetUserPrimaryInfo() : nullptr;
}
CUserPrimaryInfo* Own(CCurrentUser& u) { return u.GetUserInfo()->GetUserPrimaryInfo(); }
void WithFriend(CCurrentUser& u, int64_t id, const char* group) { u.AddUser(Entry(id), group); }
// Community 20001 named "G" with the own id as a manager; rows expecting "OnGroupData 20001 G"
// depend on that name.
void WithCommunity(CCurrentUser& u) {
  auto* c = new CCommunity(20001, "G", 0);
  c->Managers().push_back(kOwnId);
  u.AddCommunity(c);
}
// Adds the id as a user tied to a member record of community 20001, so only the group knows him
// unless a row also adds him as a friend.
void WithMember(CCurrentUser& u, int64_t id) {
  u.AddUser(Entry(id), new CCommunityMemberInfo(20001, id), true);
}

class Dispatcher : public ::testing::Test {
 protected:
  // Builds a fresh model holding the friends, colleagues, black list and strangers groups. Run
  // calls this again for every row, so each row starts from this state; the controller stands in
  // for the host and every sink, so Received() is one ordered list across all of them.
  void SetUp() override {
    user.reset(new CCurrentUser);
    Own(*user)->SetUserId(kOwnId);
    user->AddGroup(new CGroup(FRIENDS, GROUP_KIND_FRIENDS));
    user->AddGroup(new CGroup(COLLEAGUES, GROUP_KIND_OTHER));
    user->AddGroup(new CGroup(BLACK, GROUP_KIND_BLACKLIST));
    user->AddGroup(new CGroup(STRANGERS, GROUP_KIND_STRANGERS));
    // The facade and dispatcher reach the model through this global; the facade tests show that
    // with it unset nothing is sent.
    SetCurrentUser(user.get());
    facade.SetMsgtoIM(&core);
    // Follow-up requests travel dispatcher -> facade -> FakeCore, which is how rows see them in
    // core.sent.
    dispatcher.SetSystemFacade(&facade);
    dispatcher.SetHost(&controller);
    dispatcher.SetUserEventSink(&controller);
    dispatcher.SetChatEventSink(&controller);
    dispatcher.SetFriendInfoEventSink(&controller);
    dispatcher.SetFindEventSink(&controller);
    dispatcher.SetPersonalEventSink(&controller);
    dispatcher.SetCommunityEventSink(&controller);
    dispatcher.SetImageEventSink(&controller);
  }
  // Cleared before the fixture's user is destroyed, so the global never points at a freed model
  // after the test.
  void TearDown() override { SetCurrentUser(nullptr); }

  // Runs one row inside the current test; an ASSERT failure returns from Run only, leaving the
  // remaining rows of the table to run.
  void Run(const Case& c) {
    // SetUp resets the model and rewires the sinks but not the controller or core, which is why
    // their records are cleared at the end of Run instead.
    SetUp();
    if (c.given) c.given(*user);
    corvan::FieldMap fields;
    // A fields string that does not parse stops the row before anything is dispatched; the row
    // name is printed with the failure.
    ASSERT_TRUE(corvan::ParseFields(c.fields, fields)) << c.name;
    corvan::ItemList items;
    for (const char* item : c.items) {
      std::string text = item;
      size_t space = text.find(' ');
      corvan::FieldMap itemFields;
      // substr(space + 1) is only taken when a space exists; otherwise the item's field text is
      // empty.
      ASSERT_TRUE(corvan::ParseFields(space == std::string::npos ? "" : text.substr(space + 1), itemFields));
      // substr(0, npos) yields the whole text when there is no space, so a bare "friends" item
      // names its list with no fields.
      items.emplace_back(text.substr(0, space), itemFields);
    }
    // BuildRecord returns nullptr for a command it cannot build or fields it cannot place; the row
    // stops on that rather than dispatching null.
    std::unique_ptr<_STRU_BASE> notice(corvan::BuildRecord(c.command, fields, items));
    ASSERT_NE(notice, nullptr) << c.name;
    dispatcher.Dispatch(c.command, notice.get());
    EXPECT_EQ(controller.Received(), c.calls) << c.name;
    // Sizes are checked first so the prefix loop never indexes past either list; on a mismatch the
    // whole sent list is printed.
    ASSERT_EQ(core.sent.size(), c.sent.size()) << c.name << ": " << ::testing::PrintToString(core.sent);
    for (size_t i = 0; i < c.sent.size(); ++i)
      EXPECT_EQ(core.sent[i].compare(0, c.sent[i].size(), c.sent[i]), 0) << c.name << ": " << core.sent[i];
    // Model checks come after the call and request checks, so they see the state the dispatch left
    // behind.
    if (c.then) c.then(*user);
    // Cleared here because the next row's SetUp does not clear them; commands is cleared as well,
    // though only the facade tests read it.
    controller.ClearReceived();
    core.sent.clear();
    core.commands.clear();
  }

  std::unique_ptr<CCurrentUser> user;
  FakeCore core;
  CSystemFacade facade;
  // One recorder registered as host and as every event sink; its Received() texts are "Operation
  // arguments".
  RecordingController controller;
  CMsgDispatcher dispatcher;
};

TEST_F(Dispatcher, LoginNotices) {
  // Notice 1300 turns every nonzero result into "OnLoginResult 2" with a text chosen by code,
  // results 1 and 2 both meaning a wrong password; result 0 reports "OnLoginResult 1 " with an
  // empty text and fills the model.
  const Case cases[] = {
      {"1300 other code", nullptr, 1300, "result=3", {}, {"OnLoginResult 2 " TXT_OTHER_ERROR}, {}, nullptr},
      {"1300 -1", nullptr, 1300, "result=-1", {}, {"OnLoginResult 2 " TXT_LOGIN_FAILED}, {}, nullptr},
      {"1300 unreachable", nullptr, 1300, "result=-3", {}, {"OnLoginResult 2 " TXT_SERVER_UNREACHABLE}, {}, nullptr},
      {"1300 no key pinned", nullptr, 1300, "result=-4", {}, {"OnLoginResult 2 " TXT_NO_SERVICE_KEY}, {}, nullptr},
      {"1300 wrong key", nullptr, 1300, "result=-5", {}, {"OnLoginResult 2 " TXT_WRONG_SERVICE_KEY}, {}, nullptr},
      {"1300 1", nullptr, 1300, "result=1", {}, {"OnLoginResult 2 " TXT_WRONG_PASSWORD}, {}, nullptr},
      {"1300 2", nullptr, 1300, "result=2", {}, {"OnLoginResult 2 " TXT_WRONG_PASSWORD}, {}, nullptr},
      {"1300 ok", nullptr, 1300, "result=0 id=4294967297 maxfriends=300 time=99 level=5 curlevel=2 key=42", {},
       {"OnLoginResult 1 "}, {},
       [](CCurrentUser& u) {
         // 4294967297 is 2^32 + 1, so the id must be kept as 64 bits all the way to its text.
         EXPECT_EQ(Own(u)->GetUserIdText(), "4294967297");
         EXPECT_EQ(u.GetMaxFriends(), 300);
         EXPECT_EQ(u.GetLoginTime(), 99);
         EXPECT_EQ(u.GetIMUserLevel()->GetLevelTabInfo(), 5);
         EXPECT_EQ(u.GetCurUserLevel(), 2);
         EXPECT_EQ(u.GetLoginKey(), 42);
       }},
      {"1301 friend alias and new groups", nullptr, 1301, "",
       {"groups name=" FRIEND_ALIAS " type=2", "groups name=" COLLEAGUES " type=3", "groups name=" NEWGROUP " type=3"},
       {"OnFriendGroupList " NEWGROUP}, {},
       [](CCurrentUser& u) {
         // The alias named with type 2 is not added under its own name; COLLEAGUES already exists
         // and is not reported, so only NEWGROUP reaches OnFriendGroupList.
         EXPECT_EQ(u.GetGroupByName(FRIEND_ALIAS), nullptr);
         // The four groups from SetUp plus NEWGROUP.
         EXPECT_EQ(u.GetGroupCounts(), 5);
       }},
      {"1301 alias creates the friends group", [](CCurrentUser& u) { u.clear_All(); }, 1301, "",
       {"groups name=" FRIEND_ALIAS " type=2"}, {"OnFriendGroupList " FRIENDS}, {},
       [](CCurrentUser& u) { EXPECT_EQ(u.GetGroupByName(FRIENDS)->GetGroupInfo()->get_mbyType(), 2); }},
      {"1302 fallback group and details request",
       [](CCurrentUser& u) { WithFriend(u, 10005, FRIENDS); }, 1302, "",
       {"friends id=10001 nick=Me last=L face=6", "friends id=10002 nick=B group=" COLLEAGUES " value1=7 value2=8",
        "friends id=10003 group=", "friends id=10004 group=" NEWGROUP, "friends id=10005 nick=known"},
       {"OnFriendList 10002", "OnFriendList 10003", "OnFriendList 10004"},
       {"650 users=[10002,10003,10004]"},
       [](CCurrentUser& u) {
         // The entry carrying the own id updates the own info and is neither reported nor
         // requested; 10005 was already known and is skipped as well, so only 10002 to 10004
         // appear in the calls and in the one 650 request.
         EXPECT_EQ(Own(u)->GetNickName(), "Me");
         EXPECT_EQ(Own(u)->GetExtraText(), "L");
         EXPECT_EQ(Own(u)->GetFace(), 6);  // the face in use, for the panel and the face dialogs
         EXPECT_EQ(u.GetAUser("10002")->GetGroupPtr(), u.GetGroupByName(COLLEAGUES));
         // An empty group name and a group the model lacks both fall back to the friends group.
         EXPECT_EQ(u.GetAUser("10003")->GetGroupPtr(), u.GetGroupByName(FRIENDS));
         EXPECT_EQ(u.GetAUser("10004")->GetGroupPtr(), u.GetGroupByName(FRIENDS));
         // value1 goes to the friend entry and value2 to the primary info; the presence stays 0
         // until a status notice arrives.
         EXPECT_EQ(u.GetAFriend("10002")->GetFriendValue(), 7);
         EXPECT_EQ(P(u, 10002)->GetValue(), 8);
         EXPECT_EQ(P(u, 10002)->GetStatus(), 0);
         // The known friend keeps his nick "n" although the notice says "known".
         EXPECT_EQ(P(u, 10005)->GetNickName(), "n");
       }},
      {"1302 only known friends sends nothing", [](CCurrentUser& u) { WithFriend(u, 10002, FRIENDS); }, 1302,
       "", {"friends id=10002"}, {}, {}, nullptr},
      {"1303 mutex, presence and follow-ups in order",
       [](CCurrentUser& u) {
         // The custom face and picture flags make 1303 ask for this friend's custom face (615 with
         // flag 1) and his picture (610).
         WithFriend(u, 10002, FRIENDS);
         P(u, 10002)->SetCustomFace(1);
         P(u, 10002)->SetShowPicture(1);
       },
       1303, "error=0", {},
       {"CreateAccountMutex IM$10001", "OnLoginResult 3 ", "RequestDomainXml", "RequestVersionXml",
        "RequestAdvertXml"},
       {"1202 id=10001 second=0 status=2", "602 id=10001", "615 id=10001 users=[10002] flag=1",
        "615 id=10001 users=[10001] flag=0", "610 id=10001 users=[10002]"},
       [](CCurrentUser& u) {
         // Status 2 is what the 1202 request sent for a visible login.
         EXPECT_EQ(Own(u)->GetStatus(), 2);
         EXPECT_EQ(P(u, 10002)->GetCustomFace(), 0);  // flags are cleared once asked for
       }},
      {"1303 invisible, id beyond 31 bits",
       [](CCurrentUser& u) {
         // An invisible login sends status 1; with no flagged friend only the own custom face
         // request follows, and no 610 request at all.
         u.SetInvisibleLogin(true);
         Own(u)->SetUserId(kBigId);
       },
       1303, "", {},
       {"CreateAccountMutex IM$2147483653", "OnLoginResult 3 ", "RequestDomainXml", "RequestVersionXml",
        "RequestAdvertXml"},
       {"1202 id=2147483653 second=0 status=1", "602 id=2147483653", "615 id=2147483653 users=[2147483653] flag=0"},
       [](CCurrentUser& u) { EXPECT_EQ(Own(u)->GetStatus(), 1); }},
      {"1303 error field", nullptr, 1303, "error=5", {}, {"OnLoginResult 2 " TXT_USER_INFO_FAILED}, {}, nullptr},
      {"1304 skips the black list and unknown users",
       [](CCurrentUser& u) {
         // 10003 is on the black list and is skipped; 10004 is only a community member yet still
         // gets OnFriendStatus; 99999 is unknown and is dropped.
         WithFriend(u, 10002, FRIENDS);
         WithFriend(u, 10003, BLACK);
         WithCommunity(u);
         WithMember(u, 10004);
       },
       1304, "", {"status id=10002 status=2 camera=1 value=9", "status id=10003 status=2", "status id=10004 status=3",
                  "status id=99999 status=2"},
       {"OnFriendStatus 0 10002", "OnFriendStatus 0 10004"}, {},
       [](CCurrentUser& u) {
         EXPECT_EQ(P(u, 10002)->GetStatus(), 2);
         // The camera field is stored both in the primary info and on the friend entry.
         EXPECT_EQ(P(u, 10002)->GetCameraOption(), 1);
         EXPECT_EQ(u.GetAFriend("10002")->GetCamera(), 1);
         EXPECT_EQ(P(u, 10002)->GetStatusValue(), 9);
         // The black-listed friend keeps presence 0 although the notice said 2.
         EXPECT_EQ(P(u, 10003)->GetStatus(), 0);
         EXPECT_EQ(P(u, 10004)->GetStatus(), 3);
       }},
  };
  // All rows share this fixture; Run resets the model and clears the records between them.
  for (const Case& c : cases) Run(c);
}

TEST_F(Dispatcher, DetailsAndFriendChanges) {
  // Friend 10002, also a member of community 20001; stranger 10006; and a friend whose id needs
  // more than 31 bits.
  auto friendsAndStranger = [](CCurrentUser& u) {
    WithFriend(u, 10002, FRIENDS);
    u.AddStranger(Entry(10006));
    WithFriend(u, kBigId, FRIENDS);
    WithCommunity(u);
    // This member record is where the 1322 remark row expects the remark to land as well.
    u.GetCommunityByID(20001)->AddMember(new CCommunityMemberInfo(20001, 10002));
  };
  const Case cases[] = {
      {"1319 dates and areas", friendsAndStranger, 1319,
       "result=1 id=10002 nick=New face=4 year=1985 month=6 day=1 province=1 city=5 area=0 sex=1", {},
       {"OnFriendInfoChanged 10002"}, {},
       [](CCurrentUser& u) {
         // Area codes are stored one lower as text: province 1 becomes "0" and city 5 becomes "4",
         // while area 0 stays "0".
         const tagUserDetails& d = u.GetAFriend("10002")->GetDetails();
         EXPECT_EQ(d.strProvince, "0");
         EXPECT_EQ(d.strCity, "4");
         EXPECT_EQ(d.strArea, "0");
         // The birth date is kept as a day number; converting it back must return the same year.
         EXPECT_EQ(d.nBirthday, DayNumberFromDate(1985, 6, 1));
         EXPECT_EQ(YearFromDayNumber(d.nBirthday), 1985);
         EXPECT_TRUE(u.GetAFriend("10002")->HasDetails());
         EXPECT_EQ(P(u, 10002)->GetNickName(), "New");
         EXPECT_EQ(P(u, 10002)->GetFace(), 4);
       }},
      {"1319 own details", nullptr, 1319, "result=1 id=10001 nick=Renamed face=9 province=12", {},
       {"OnFriendInfoChanged 10001"}, {},
       [](CCurrentUser& u) {
         // The same shift applies to the own details: province 12 is stored as "11".
         EXPECT_EQ(u.GetUserInfo()->GetDetails().strProvince, "11");
         EXPECT_EQ(Own(u)->GetNickName(), "Renamed");
         EXPECT_EQ(Own(u)->GetFace(), 9);
       }},
      {"1319 unknown user only reported", nullptr, 1319, "result=1 id=777", {}, {"OnFriendInfoChanged 777"}, {},
       nullptr},
      {"1319 invalid result", friendsAndStranger, 1319, "result=0 id=10002", {}, {}, {}, nullptr},
      {"1322 failure passed on", friendsAndStranger, 1322, "result=2 id=10009 op=4", {}, {"OnFriendChanged 4"},
       {}, [](CCurrentUser& u) { EXPECT_EQ(u.GetAUser("10009"), nullptr); }},
      {"1322 added new user", friendsAndStranger, 1322, "id=10009 op=4 text=" COLLEAGUES, {},
       {"OnFriendChanged 4"}, {},
       [](CCurrentUser& u) {
         // op 4 adds the unknown user to the group named in text, with his id text "10009" as the
         // nick.
         EXPECT_EQ(u.GetAUser("10009")->GetGroupPtr(), u.GetGroupByName(COLLEAGUES));
         EXPECT_EQ(P(u, 10009)->GetNickName(), "10009");
       }},
      {"1322 added stranger", friendsAndStranger, 1322, "id=10006 op=21", {}, {"OnFriendChanged 21"}, {},
       [](CCurrentUser& u) { EXPECT_TRUE(u.IsFriend("10006")); }},
      {"1322 deleted", friendsAndStranger, 1322, "id=10002 op=5", {}, {"OnFriendChanged 5"}, {},
       [](CCurrentUser& u) { EXPECT_EQ(u.GetUserFromAll("10002"), nullptr); }},
      {"1322 moved", friendsAndStranger, 1322, "id=10002 op=9 text=" COLLEAGUES, {}, {"OnFriendChanged 9"}, {},
       [](CCurrentUser& u) { EXPECT_EQ(u.GetAUser("10002")->GetGroupPtr(), u.GetGroupByName(COLLEAGUES)); }},
      {"1322 unknown stranger into black list asks again", friendsAndStranger, 1322, "id=10009 op=10", {},
       {"OnFriendChanged 10"}, {"1209 id=10009 op=10 text= group= kind=0 curgroup= curkind=0"}, nullptr},
      {"1322 stranger into black list", friendsAndStranger, 1322, "id=10006 op=10 text=" BLACK, {},
       {"OnFriendChanged 10"}, {},
       [](CCurrentUser& u) { EXPECT_TRUE(u.IsBlackList("10006")); }},
      {"1322 big id into black list", friendsAndStranger, 1322, "id=2147483653 op=11 text=" BLACK, {},
       {"OnFriendChanged 11"}, {},
       [](CCurrentUser& u) {
         // The big id is found on the black list through its full text, with presence 0.
         EXPECT_TRUE(u.IsBlackList(ImIdText(kBigId).c_str()));
         EXPECT_EQ(P(u, kBigId)->GetStatus(), 0);
       }},
      {"1322 remark", friendsAndStranger, 1322, "id=10002 op=15 text=Boss", {}, {"OnFriendChanged 15"}, {},
       [](CCurrentUser& u) {
         // A remark (op 15) sets the friend's local name and the remark on his community member
         // record.
         EXPECT_EQ(P(u, 10002)->GetLocalName(), "Boss");
         EXPECT_EQ(u.GetCommunityByID(20001)->GetMemberInfo(10002)->GetRemark(), "Boss");
       }},
      {"1322 other operation", friendsAndStranger, 1322, "id=10002 op=14", {}, {"OnFriendChanged 14"}, {},
       [](CCurrentUser& u) { EXPECT_TRUE(u.IsFriend("10002")); }},
      {"1309 group added", nullptr, 1309, "op=1 name=" NEWGROUP, {}, {"OnFriendGroupChanged 1"}, {},
       [](CCurrentUser& u) { EXPECT_EQ(u.GetGroupByName(NEWGROUP)->GetGroupInfo()->get_mbyType(), 3); }},
      {"1309 failure", nullptr, 1309, "result=2 op=1 name=" NEWGROUP, {}, {"OnFriendGroupChanged 1"}, {},
       [](CCurrentUser& u) { EXPECT_EQ(u.GetGroupByName(NEWGROUP), nullptr); }},
      {"651 values", friendsAndStranger, 651, "", {"values id=999 value=1", "values id=10002 value=5"}, {}, {},
       [](CCurrentUser& u) { EXPECT_EQ(u.GetAFriend("10002")->GetFriendValue(), 5); }},
  };
  // The 1309 rows show that a failure (result=2) is still reported but adds no group; in 651, the
  // unknown id 999 is ignored.
  for (const Case& c : cases) Run(c);
}

// Every row uses command 1400 and differs in the code field: 1400 to 1403 are passed on as status
// codes, 1404 becomes a forced log-off, and 1405 produces no call.
TEST_F(Dispatcher, StatusCodes) {
  const Case cases[] = {
      {"1400", nullptr, 1400, "code=1400", {}, {"OnStatusCode 1400"}, {}, nullptr},
      {"1401", nullptr, 1400, "code=1401", {}, {"OnStatusCode 1401"}, {}, nullptr},
      {"1402", nullptr, 1400, "code=1402", {}, {"OnStatusCode 1402"}, {}, nullptr},
      {"1403", nullptr, 1400, "code=1403", {}, {"OnStatusCode 1403"}, {}, nullptr},
      {"1404", nullptr, 1400, "code=1404", {}, {"OnForcedLogOff"}, {}, nullptr},
      {"1405", nullptr, 1400, "code=1405", {}, {}, {}, nullptr},
  };
  for (const Case& c : cases) Run(c);
}

TEST_F(Dispatcher, GroupNotices) {
  const Case cases[] = {
      {"1251 list", nullptr, 1251, "", {"communities id=20001 name=G value=4"}, {"OnGroupList 20001 G"},
       {"1252 community=20001 id=10001"},
       [](CCurrentUser& u) { EXPECT_EQ(u.GetCommunityByID(20001)->GetType(), 4); }},
      {"1253 data with members asked", WithCommunity, 1253,
       "community=20001 class=10006 intro=I bulletin=B recvmode=2 owner=10001 managers=[10007] setting=2", {},
       {"OnGroupData 20001 G"}, {"1254 community=20001", "535 value=0 community=20001 class=10006"},
       [](CCurrentUser& u) {
         // class 10006 makes the dispatcher ask for the members (1254) before the 535 request; the
         // class 10005 rows below send only 535.
         CCommunity* c = u.GetCommunityByID(20001);
         EXPECT_EQ(c->GetName(), "G");  // an empty name keeps the old one
         EXPECT_EQ(c->GetBriefIntroduction(), "I");
         EXPECT_EQ(c->GetCommunityBulletin(), "B");
         EXPECT_EQ(c->GetRecvMode(), 2);
         EXPECT_EQ(c->GetMessageSetting(), 2);
         EXPECT_EQ(c->GetOwnerIdText(), "10001");
         // The managers list comes from the notice, adding 10007 beside the own id.
         EXPECT_TRUE(c->IsManager(10007));
       }},
      {"1253 again replaces the managers and keeps the join policy and filter",
       [](CCurrentUser& u) {
         // 10007 is a manager before the notice; the notice's list [10001] replaces the old one.
         WithCommunity(u);
         u.GetCommunityByID(20001)->Managers().push_back(10007);
       },
       1253, "community=20001 class=10005 byte=1 value2=40 managers=[10001] ids2=[10002]", {},
       {"OnGroupData 20001 G"}, {"535 value=0 community=20001 class=10005"},
       [](CCurrentUser& u) {
         CCommunity* c = u.GetCommunityByID(20001);
         EXPECT_FALSE(c->IsManager(10007));
         EXPECT_EQ(c->Managers().size(), 1u);
         // byte sets the join policy, value2 the message filter, and ids2 the attention list.
         EXPECT_EQ(c->GetJoinPolicy(), 1);
         EXPECT_EQ(c->GetMessageFilter(), 40);
         EXPECT_TRUE(c->IsAttentionFrd(10002));
       }},
      {"1253 small class", WithCommunity, 1253, "community=20001 class=10005 name=H", {}, {"OnGroupData 20001 H"},
       {"535 value=0 community=20001 class=10005"}, nullptr},
      {"1253 failure", WithCommunity, 1253, "community=20001 result=2", {}, {}, {}, nullptr},
      {"1253 unknown group", nullptr, 1253, "community=20001", {}, {}, {}, nullptr},
      {"1255 members", [](CCurrentUser& u) { WithCommunity(u); u.AddStranger(Entry(10006)); }, 1255,
       "community=20001 total=9", {"members id=10006 nick=S role=1", "members id=10001 role=1 text0=card"},
       {"OnGroupMember 20001 10006", "OnGroupMember 20001 10001"}, {"1256 community=20001"},
       [](CCurrentUser& u) {
         // The total comes from the notice while the loaded count is the two members listed; the
         // 1256 request follows the member list.
         CCommunity* c = u.GetCommunityByID(20001);
         EXPECT_EQ(c->GetMemberTotal(), 9);
         EXPECT_EQ(c->GetLoadedCount(), 2);
         EXPECT_EQ(c->GetMembersLoaded(), 1);
         // The own id, a manager through WithCommunity, is stored with role 3 although the notice
         // says role 1.
         EXPECT_EQ(c->GetMemberInfo(10001)->GetRole(), 3);
         EXPECT_EQ(c->GetMemberInfo(10001)->Card(0), "card");
         // Listed as a member, 10006 is no longer a stranger but is still known to the model.
         EXPECT_FALSE(u.IsStranger("10006"));
         EXPECT_NE(u.GetUserFromAll("10006"), nullptr);
       }},
      {"1255 unknown group", nullptr, 1255, "community=20001", {"members id=10006"}, {}, {}, nullptr},
      {"1257 members' presence skips the user", [](CCurrentUser& u) { WithCommunity(u); WithMember(u, 10002); },
       1257, "community=20001", {"status id=10002 status=4", "status id=10001 status=0"},
       {"UpdateCommentMemberNotify 20001 10002"}, {},
       [](CCurrentUser& u) { EXPECT_EQ(P(u, 10002)->GetStatus(), 4); }},
      // A friend's presence is one: when a group's list changes it, the
      // friend tree and his windows hear of it as from the friends' list
      // (and he no longer counts as one who has just written); the same
      // presence again or a member the tree does not show is the group's only.
      {"1257 a friend's changed presence reaches the tree",
       [](CCurrentUser& u) {
         // 10002 goes from 2 to 0 while in the temporary state, so the tree hears of it and the
         // temporary mark goes; 10003 keeps 3, and 10004 is only a member, so these two reach the
         // group's notifications only.
         WithFriend(u, 10002, FRIENDS);
         P(u, 10002)->SetStatus(2);
         u.GetTmpState()->InsertTmpStateUser(10002, 2, true);
         WithFriend(u, 10003, FRIENDS);
         P(u, 10003)->SetStatus(3);
         WithCommunity(u);
         WithMember(u, 10002);
         WithMember(u, 10003);
         WithMember(u, 10004);
       },
       1257, "community=20001", {"status id=10002 status=0", "status id=10003 status=3", "status id=10004 status=2"},
       {"OnFriendStatus 2 10002", "UpdateCommentMemberNotify 20001 10002", "UpdateCommentMemberNotify 20001 10003",
        "UpdateCommentMemberNotify 20001 10004"},
       {},
       [](CCurrentUser& u) {
         EXPECT_EQ(P(u, 10002)->GetStatus(), 0);
         EXPECT_FALSE(u.GetTmpState()->GetActiveState(10002));
         EXPECT_EQ(P(u, 10004)->GetStatus(), 2);
       }},
      {"1261", WithCommunity, 1261, "community=20001", {}, {"OnGroupReply1261"}, {}, nullptr},
      {"1261 failure", WithCommunity, 1261, "community=20001 result=2", {}, {}, {}, nullptr},
      {"536 password", WithCommunity, 536, "community=20001 password=pw", {}, {}, {},
       [](CCurrentUser& u) { EXPECT_EQ(u.GetCommunityByID(20001)->GetPassWord(), "pw"); }},
      {"537 member card", [](CCurrentUser& u) { WithCommunity(u); WithMember(u, 10002); }, 537,
       "community=20001 id=10002 card0=a card4=e", {}, {"UpdateCommentMemberNotify 20001 10002"}, {},
       [](CCurrentUser& u) { EXPECT_EQ(u.GetCommunityByID(20001)->GetMemberInfo(10002)->Card(4), "e"); }},
      {"537 unknown member", WithCommunity, 537, "community=20001 id=10002", {}, {}, {}, nullptr},
  };
  for (const Case& c : cases) Run(c);
}

TEST_F(Dispatcher, SystemMessages) {
  // With last read 3 and latest 6, notice 657 asks for 4, 5 and 6, the first request carrying
  // value=0; last read 0 asks only for number 0; last read equal to latest asks for nothing.
  auto lastRead = [](int32_t n) { return [n](CCurrentUser& u) { Own(u)->SetLastReadSysMsg(n); }; };
  // Prepares a user who has read up to message 6 of 7, born on 1 March of the given year, with sex
  // 1, the given province and city "9", for the targeting rows.
  auto bornIn = [](int year, const char* province) {
    return [year, province](CCurrentUser& u) {
      Own(u)->SetLastReadSysMsg(6);
      Own(u)->SetLatestSysMsg(7);
      tagUserDetails& d = u.GetUserInfo()->GetDetails();
      d.nBirthday = DayNumberFromDate(year, 3, 1);
      d.bySex = 1;
      d.strProvince = province;
      d.strCity = "9";
    };
  };
  // In 659, a birth year of 1985 falls inside 1980 to 1990 and is shown, while 1990 itself is not
  // shown, yet the message still counts as read (last read 7). target=2 hides the message from
  // this user while target=1 shows it; province 4 must appear in the provinces list; city 9 is not
  // in "1".
  const Case cases[] = {
      {"657 asks for the unread ones", lastRead(3), 657, "latest=6", {}, {},
       {"658 id=10001 number=4 value=0", "658 id=10001 number=5", "658 id=10001 number=6"},
       [](CCurrentUser& u) { EXPECT_EQ(Own(u)->GetLatestSysMsg(), 6); }},
      {"657 first time asks for number 0", lastRead(0), 657, "latest=6", {}, {}, {"658 id=10001 number=0"}, nullptr},
      {"657 nothing new", lastRead(6), 657, "latest=6", {}, {}, {}, nullptr},
      {"659 inside the years", bornIn(1985, "4"), 659, "number=7 kind=1 text=hi yearlow=1980 yearhigh=1990", {},
       {"ShowBombWnd 1 hi"}, {}, [](CCurrentUser& u) { EXPECT_EQ(Own(u)->GetLastReadSysMsg(), 7); }},
      {"659 on the upper year", bornIn(1990, "4"), 659, "number=7 text=hi yearlow=1980 yearhigh=1990", {}, {}, {},
       [](CCurrentUser& u) { EXPECT_EQ(Own(u)->GetLastReadSysMsg(), 7); }},
      {"659 target is the user's sex + 1", bornIn(1985, "4"), 659, "number=7 text=hi target=2", {}, {}, {}, nullptr},
      {"659 other target", bornIn(1985, "4"), 659, "number=7 text=hi target=1", {}, {"ShowBombWnd 0 hi"}, {}, nullptr},
      {"659 province listed", bornIn(1985, "4"), 659, "number=7 text=hi provinces=3,4", {}, {"ShowBombWnd 0 hi"},
       {}, nullptr},
      {"659 province not listed", bornIn(1985, "4"), 659, "number=7 text=hi provinces=3,5", {}, {}, {}, nullptr},
      {"659 city not listed", bornIn(1985, "4"), 659, "number=7 text=hi cities=1", {}, {}, {}, nullptr},
      {"659 number 0 ignored", bornIn(1985, "4"), 659, "number=0 text=hi", {}, {}, {},
       [](CCurrentUser& u) { EXPECT_EQ(Own(u)->GetLastReadSysMsg(), 6); }},
      {"659 first message asks for the rest", [](CCurrentUser& u) { Own(u)->SetLatestSysMsg(9); }, 659,
       "number=7 text=x", {}, {"ShowBombWnd 0 x"}, {"658 id=10001 number=8", "658 id=10001 number=9"}, nullptr},
  };
  // Number 0 leaves last read at 6. In the last row last read is unset and latest is 9, so after
  // showing 7 the dispatcher asks for 8 and 9.
  for (const Case& c : cases) Run(c);
}

// 55 equals the 36 commands in the two lists here plus the 19 exercised by the table tests above.
TEST_F(Dispatcher, PassesRecordsToTheirSinkOperations) {
  struct Pass { int command; const char* call; } passes[] = {
      {1310, "OnTextChat 5"}, {652, "OnChatCommand"}, {1311, "OnSendRefused"}, {1306, "OnOwnFaceChanged"}, {1321, "OnFindUsersResult"},
      {656, "OnFriendStatusByte"}, {501, "OnFindGroupsResult"}, {1262, "OnGroupChat"}, {1270, "OnFileRequest"},
      {506, "OnJoinRequest"}, {507, "OnJoinAnswer"}, {508, "OnGroupInvitation"}, {509, "OnInvitationAnswer"},
      {521, "OnGroupCreated"}, {524, "OnUserGroups"}, {601, "OnOwnSignatureChanged"}, {603, "OnOwnSignature"},
      {605, "OnFriendSignature"}, {611, "OnShowImages"}, {616, "OnCustomFaces"}};
  for (const auto& p : passes) {
    // Each record carries id 5; only the 1310 call shows it in its text.
    std::unique_ptr<_STRU_BASE> record(corvan::BuildRecord(p.command, {{"id", "5"}}, {}));
    ASSERT_NE(record, nullptr) << p.command;
    controller.ClearReceived();
    dispatcher.Dispatch(p.command, record.get());
    EXPECT_EQ(controller.Received(), std::vector<std::string>{p.call}) << p.command;
  }
  // Notices whose records the controller reads itself arrive on the base.
  struct Base { int command; const char* call; } bases[] = {
      {654, "OnRegisterResult"}, {1318, "OnAddedAsFriend"}, {1211, "OnAddFriendRequest"},
      {1212, "OnAddFriendAnswer"}, {503, "OnGroupReply503"}, {505, "OnJoinResult"}, {510, "OnMemberJoined"},
      {511, "OnMemberRemoved"}, {513, "OnCardChanged"}, {515, "OnManagerChanged"}, {517, "OnMemberDeleted"},
      {519, "OnGroupQuit"}, {526, "OnBaseInfoChanged"}, {533, "OnValidInfoChanged"}, {528, "OnSubAdminChanged"},
      {530, "OnAttentionChanged"}};
  for (const auto& b : bases) {
    // A bare base record with only its command number set is enough for these, since the
    // dispatcher hands the base on unread.
    _STRU_BASE record;
    record.nCommand = b.command;
    controller.ClearReceived();
    dispatcher.Dispatch(b.command, &record);
    EXPECT_EQ(controller.Received(), std::vector<std::string>{b.call}) << b.command;
  }
  EXPECT_EQ(dispatcher.TableSize(), 55u);
}

// Unknown numbers return 0; a record of the wrong type or null returns -1, and only 1300 reports
// that to the controller.
TEST_F(Dispatcher, DropsUnknownNumbersAndMismatchedRecords) {
  _STRU_LOGIN_OK_RS wrongType;
  EXPECT_EQ(dispatcher.Dispatch(9999, &wrongType), 0);
  EXPECT_EQ(dispatcher.Dispatch(1304, &wrongType), -1);
  EXPECT_EQ(dispatcher.Dispatch(1310, nullptr), -1);
  EXPECT_TRUE(controller.Received().empty());
  // An unreadable login reply is reported as such.
  EXPECT_EQ(dispatcher.Dispatch(1300, &wrongType), -1);
  EXPECT_EQ(dispatcher.Dispatch(1300, nullptr), -1);
  EXPECT_EQ(controller.Received(), (std::vector<std::string>{"OnLoginResult 2 " TXT_UNPACK_FAILED,
                                                        "OnLoginResult 2 " TXT_UNPACK_FAILED}));
  // A destroyed record is not read.
  controller.ClearReceived();
  // A record whose nValid is 0 is refused with -1 even though its type and code are right.
  _STRU_STATUS_CODE_RS dead;
  dead.nCode = 1401;
  dead.nValid = 0;
  EXPECT_EQ(dispatcher.Dispatch(1400, &dead), -1);
  EXPECT_TRUE(controller.Received().empty());
}

}  // namespace
