// The user and group search requests and the create-group request built
// from the pages' inputs: checks, fields, bounds and continuations.
#include <gtest/gtest.h>

#include <climits>

#include "GroupCategories.h"
#include "GroupRequests.h"
#include "UserSearch.h"

using namespace social;

namespace {

tagDate Day(int y, int m, int d) {
  tagDate t;
  t.year = y;
  t.month = m;
  t.day = d;
  return t;
}

TEST(UserSearch, BasicSearchesAreCheckedAndFilled) {
  // Each case sets only the basic page's kind and texts. sentKind is the kind sent when the check
  // passes; kind 0 needs neither account nor nickname.
  struct Case {
    int kind;
    const char *account, *nick;
    EUserSearchCheck check;
    uint8_t sentKind;
    int64_t id;
    const char* sentNick;
  } cases[] = {
      {0, "", "", USER_SEARCH_OK, 0, 0, ""},
      {1, "", "", USER_SEARCH_NEED_ID, 1, 0, ""},
      {1, "123456789012345", "", USER_SEARCH_OK, 1, 123456789012345LL, ""},
      {2, "5", "", USER_SEARCH_NEED_NICK, 1, 0, ""},
      {2, "", "Ann", USER_SEARCH_OK, 1, 0, "Ann"},
  };
  for (const Case& c : cases) {
    tagUserSearchInput in;
    in.basicKind = c.kind;
    in.accountText = c.account;
    in.nickName = c.nick;
    tagUserCriteria out;
    // ASSERT ends the test at the first wrong check, because the later expectations read the
    // criteria it built.
    ASSERT_EQ(MakeUserCriteria(in, Day(2024, 5, 6), out), c.check) << c.kind << c.account << c.nick;
    // Refused cases stop here; their request is never filled.
    if (c.check != USER_SEARCH_OK) continue;
    _STRU_FIND_USER_RQ rq;
    FillUserRequest(out, 0, 0, rq);
    EXPECT_EQ(rq.byKind, c.sentKind);
    EXPECT_EQ(rq.i64UserId, c.id);
    EXPECT_EQ(rq.strNickName.str(), c.sentNick);
    // A basic search sets neither sex nor chat, so the defaults -1 and 255 go out.
    EXPECT_EQ(rq.nSex, -1);
    EXPECT_EQ(rq.byChat, 255);
  }
  EXPECT_STREQ(UserSearchRefusal(USER_SEARCH_NEED_ID), "请输入ID");
  EXPECT_STREQ(UserSearchRefusal(USER_SEARCH_NEED_NICK), "请输入昵称");
  EXPECT_STREQ(UserSearchRefusal(USER_SEARCH_NEED_ONE), "至少选择一项");
}

TEST(UserSearch, AdvancedSearchSetsAreaSexAndBirthBounds) {
  // The advanced cases run on 2024-05-06 with chat wanted. Area texts are the list indexes written
  // as numbers, a city or district without a province is dropped, sex 2 sends 0, and the age bands
  // give the birth bounds.
  struct Case {
    int province, city, district, sex, age;
    EUserSearchCheck check;
    const char *p, *c, *d;
    int32_t sentSex;
    const char *from, *to;
  } cases[] = {
      {0, 0, 0, 0, 0, USER_SEARCH_NEED_ONE, "", "", "", -1, "", ""},
      {3, 0, 0, 0, 0, USER_SEARCH_OK, "3", "", "", -1, "", ""},
      {3, 2, 4, 0, 0, USER_SEARCH_OK, "3", "2", "4", -1, "", ""},
      {0, 2, 4, 1, 0, USER_SEARCH_OK, "", "", "", 1, "", ""},  // a city needs a province
      {0, 0, 0, 2, 0, USER_SEARCH_OK, "", "", "", 0, "", ""},
      {0, 0, 0, 0, 1, USER_SEARCH_OK, "", "", "", -1, "", "2006-5-6"},  // under 18: born after
      {0, 0, 0, 0, 2, USER_SEARCH_OK, "", "", "", -1, "2006-5-6", "1999-5-6"},
      {0, 0, 0, 0, 3, USER_SEARCH_OK, "", "", "", -1, "1999-5-6", "1994-5-6"},
      {0, 0, 0, 0, 4, USER_SEARCH_OK, "", "", "", -1, "1994-5-6", "1984-5-6"},
      {0, 0, 0, 0, 5, USER_SEARCH_OK, "", "", "", -1, "1984-5-6", ""},  // over 40: born before
  };
  for (const Case& c : cases) {
    tagUserSearchInput in;
    in.mode = 1;
    in.province = c.province;
    in.city = c.city;
    in.district = c.district;
    in.sex = c.sex;
    in.age = c.age;
    in.wantsChat = true;
    tagUserCriteria out;
    ASSERT_EQ(MakeUserCriteria(in, Day(2024, 5, 6), out), c.check) << c.province << c.sex << c.age;
    if (c.check != USER_SEARCH_OK) continue;
    _STRU_FIND_USER_RQ rq;
    FillUserRequest(out, 0, 0, rq);
    // The advanced page always sends kind 2.
    EXPECT_EQ(rq.byKind, 2);
    EXPECT_EQ(rq.strProvince.str(), c.p);
    EXPECT_EQ(rq.strCity.str(), c.c);
    EXPECT_EQ(rq.strDistrict.str(), c.d);
    EXPECT_EQ(rq.nSex, c.sentSex);
    EXPECT_EQ(rq.strBirthFrom.str(), c.from) << c.age;
    EXPECT_EQ(rq.strBirthTo.str(), c.to) << c.age;
    EXPECT_EQ(rq.byChat, 255);  // "想聊天" ticked keeps the constructor's value
    EXPECT_EQ(rq.byCamera, 0);
  }
  // Only sex is set, camera is ticked and chat is not, so camera goes out as 1 and chat as 0.
  tagUserSearchInput in;
  in.mode = 1;
  in.sex = 1;
  in.camera = true;
  tagUserCriteria out;
  ASSERT_EQ(MakeUserCriteria(in, Day(2024, 5, 6), out), USER_SEARCH_OK);
  EXPECT_EQ(out.camera, 1);
  EXPECT_EQ(out.wantsChat, 0);
}

// Only 29 February of a common target year moves. 2006 is common and 2004 is leap. 1900 is common
// as a century year not divisible by 400.
TEST(UserSearch, TheTwentyNinthOfFebruaryBecomesAValidDate) {
  EXPECT_EQ(BirthBound(Day(2024, 2, 29), 18), "2006-2-28");
  EXPECT_EQ(BirthBound(Day(2024, 2, 29), 20), "2004-2-29");  // a leap year keeps it
  EXPECT_EQ(BirthBound(Day(2000, 2, 29), 100), "1900-2-28");
  EXPECT_EQ(BirthBound(Day(2024, 12, 31), 40), "1984-12-31");
}

TEST(UserSearch, AContinuationKeepsTheCriteriaOfTheFirstPage) {
  tagUserSearchInput in;
  in.mode = 1;
  in.province = 5;
  in.sex = 2;
  in.age = 3;
  tagUserCriteria criteria;
  // Age band 3 on 2024-01-02 gives birthFrom 1999-1-2, and sex 2 sends 0.
  ASSERT_EQ(MakeUserCriteria(in, Day(2024, 1, 2), criteria), USER_SEARCH_OK);
  _STRU_FIND_USER_RQ next;
  // The continuation asks for 10 more after account 4242 with the criteria unchanged.
  FillUserRequest(criteria, 10, 4242, next);
  EXPECT_EQ(next.byKind, 2);
  EXPECT_EQ(next.nCount, 10);
  EXPECT_EQ(next.i64LastId, 4242);
  EXPECT_EQ(next.strProvince.str(), "5");
  EXPECT_EQ(next.nSex, 0);
  EXPECT_EQ(next.strBirthFrom.str(), "1999-1-2");
}

TEST(GroupSearch, NumbersAreCheckedAndConditionsFilled) {
  struct Case {
    const char* text;
    bool ok;
    int32_t id;
  } numbers[] = {{"", false, 0},           {"0", false, 0},           {"1", true, 1},
                 {"20001", true, 20001},   {"2147483647", true, INT32_MAX}, {"2147483648", false, 0},
                 {"99999999999", false, 0}, {"12a", false, 0},        {"-5", false, 0}};
  // Group numbers must be positive decimal int32 values. Empty text, zero, anything past
  // INT32_MAX, letters and a sign are refused.
  for (const Case& c : numbers) {
    int32_t id = 0;
    EXPECT_EQ(ParseGroupNumber(c.text, id), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(id, c.id);
    }
  }

  tagGroupSearchInput in;
  in.number = "20001";
  _STRU_FIND_COMMUNITY_RQ exact;
  ASSERT_TRUE(MakeGroupSearch(in, exact));
  // byFlags 2 marks the exact number search. The keyword search sends 1, and on-line only adds 4,
  // which drops the keyword but keeps the category.
  EXPECT_EQ(exact.byFlags, 2);
  EXPECT_EQ(exact.nCommunityId, 20001);

  in.exact = false;
  in.keyword = "Go";
  in.category = 11012;
  _STRU_FIND_COMMUNITY_RQ byKeyword;
  ASSERT_TRUE(MakeGroupSearch(in, byKeyword));
  EXPECT_EQ(byKeyword.byFlags, 1);
  EXPECT_EQ(byKeyword.strKeyword.str(), "Go");
  EXPECT_EQ(byKeyword.wCategory, 11012);

  in.onlineOnly = true;
  _STRU_FIND_COMMUNITY_RQ online;
  ASSERT_TRUE(MakeGroupSearch(in, online));
  EXPECT_EQ(online.byFlags, 1 | 4);
  EXPECT_TRUE(online.strKeyword.empty());
  EXPECT_EQ(online.wCategory, 11012);
}

TEST(GroupSearch, CategoriesMapToTheirRadios) {
  // The codes just outside, 10999 and 11023, get the same radio as 11000. A radio without a
  // category gives 0, and the loop checks that every code comes back from its radio.
  EXPECT_EQ(CategoryRadio(11000), 1090);
  EXPECT_EQ(CategoryRadio(11004), 1230);
  EXPECT_EQ(CategoryRadio(11022), 1100);
  EXPECT_EQ(CategoryRadio(10999), 1090);
  EXPECT_EQ(CategoryRadio(11023), 1090);
  EXPECT_EQ(CategoryOfRadio(1239), 11021);
  EXPECT_EQ(CategoryOfRadio(1101), 0);
  for (int code = kFirstCategory; code <= kLastCategory; ++code) EXPECT_EQ(CategoryOfRadio(CategoryRadio(code)), code);
}

TEST(CreateGroup, NamesBecomeUniqueByTheirPlaceInTheList) {
  // A taken name gets appended the index where it was found, again and again: Fun at 0 gives Fun0,
  // and Fun0 at 3 gives Fun03, which is free.
  EXPECT_EQ(UniqueGroupName("Fun", {"Fun", "x", "y", "Fun0"}), "Fun03");
  EXPECT_EQ(UniqueGroupName("Fun", {"a", "b"}), "Fun");
  // A -> A0 (place 0) -> A01 (place 1) -> A013 (place 3)
  EXPECT_EQ(UniqueGroupName("A", {"A", "A0", "A00", "A01", "A02"}), "A013");
  // An empty name with an empty list stays empty.
  EXPECT_EQ(UniqueGroupName("", {}), "");
}

TEST(CreateGroup, InputsAreCheckedAndThePasswordGoesOnlyWithItsPolicy) {
  struct Case {
    const char* name;
    int policy;
    const char *password, *confirmation;
    ECreateGroupCheck check;
    const char* sentPassword;
  } cases[] = {
      {"", 0, "", "", CREATE_NO_NAME, ""},
      {"G", 1, "", "", CREATE_BAD_PASSWORD, ""},
      {"G", 1, "abc", "abd", CREATE_BAD_PASSWORD, ""},
      {"G", 1, "abc", "abc", CREATE_OK, "abc"},
      {"G", 0, "typed", "earlier", CREATE_OK, ""},
      {"G", 2, "typed", "typed", CREATE_OK, ""},
  };
  for (const Case& c : cases) {
    tagCreateGroupInput in;
    in.ownNickName = "me";
    in.name = c.name;
    in.policy = c.policy;
    in.password = c.password;
    in.confirmation = c.confirmation;
    in.hidden = true;
    in.introduction = "intro";
    _STRU_CREATE_COMMUNITY_RQ rq;
    // With the list {"G"} the unique name is G0. Policy 1 needs a non-empty password matching its
    // confirmation, and the password is sent only with policy 1. With no category set, the request
    // carries 11000.
    ASSERT_EQ(MakeCreateGroup(in, {"G"}, rq), c.check) << c.name << c.policy;
    if (c.check != CREATE_OK) continue;
    EXPECT_EQ(rq.byJoinPolicy, c.policy);
    EXPECT_EQ(rq.strPassword.str(), c.sentPassword);
    EXPECT_EQ(rq.strName.str(), "G");
    EXPECT_EQ(rq.strUniqueName.str(), "G0");
    EXPECT_EQ(rq.strNickName.str(), "me");
    EXPECT_EQ(rq.wCategory, 11000);
    EXPECT_EQ(rq.byHidden, 1);
    EXPECT_EQ(rq.strIntroduction.str(), "intro");
  }
  // Creating is allowed only while fewer groups have been created than the level allows, so 0 of 0
  // is refused.
  EXPECT_TRUE(CanCreateGroup(1, 2));
  EXPECT_FALSE(CanCreateGroup(2, 2));
  EXPECT_FALSE(CanCreateGroup(0, 0));
}

}  // namespace
