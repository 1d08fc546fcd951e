/*
 * Turns what the user search pages hold into tagUserCriteria and then into the find-user request.
 * MakeUserCriteria checks the input and builds the criteria, calling BirthBound for the age band.
 * FillUserRequest copies kept criteria into a request together with a count and the last account,
 * so a continuation repeats the first page's criteria. UserSearchRefusal gives the text for a
 * failed check.
 */
#include "UserSearch.h"

#include <cstdio>
#include <cstdlib>

namespace social {
namespace {

// Gregorian rule: 2000 is a leap year, 1900 is not.
bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

std::string Number(int n) { return std::to_string(n); }

}  // namespace

const char* UserSearchRefusal(EUserSearchCheck check) {
  switch (check) {
    case USER_SEARCH_NEED_ID: return "请输入ID";
    case USER_SEARCH_NEED_NICK: return "请输入昵称";
    case USER_SEARCH_NEED_ONE: return "至少选择一项";
    default: return nullptr;
  }
}

std::string BirthBound(const tagDate& today, int yearsBack) {
  int year = today.year - yearsBack;
  int day = today.day;
  // Only 29 February can become invalid when years are subtracted. 2024-2-29 back 18 years is
  // 2006, a common year, so the day becomes 28.
  if (today.month == 2 && day == 29 && !IsLeapYear(year)) day = 28;
  char text[40];
  // Month and day are not zero-padded, e.g. 2006-5-6.
  snprintf(text, sizeof text, "%d-%d-%d", year, today.month, day);
  return text;
}

EUserSearchCheck MakeUserCriteria(const tagUserSearchInput& in, const tagDate& today, tagUserCriteria& out) {
  // Resetting first means every path, refused or not, starts from the defaults: kind 0, sex -1,
  // wantsChat 255.
  out = tagUserCriteria();
  if (in.mode == 0) {
    // The on-line search needs nothing more and keeps kind 0.
    if (in.basicKind == 0) return USER_SEARCH_OK;
    out.kind = 1;
    if (in.basicKind == 1) {
      if (in.accountText.empty()) return USER_SEARCH_NEED_ID;
      // strtoll reads the leading decimal digits; text that starts with none gives 0.
      out.userId = strtoll(in.accountText.c_str(), nullptr, 10);
    } else {
      if (in.nickName.empty()) return USER_SEARCH_NEED_NICK;
      out.nickName = in.nickName;
    }
    return USER_SEARCH_OK;
  }
  out.kind = 2;
  // Camera goes out as 1 only when ticked. wantsChat keeps 255 when ticked and becomes 0 when not.
  if (in.camera) out.camera = 1;
  if (!in.wantsChat) out.wantsChat = 0;
  // This check runs after camera and chat are set. A city or district without a province does not
  // count as a choice.
  if (in.province == 0 && in.sex == 0 && in.age == 0) return USER_SEARCH_NEED_ONE;
  if (in.province > 0) {
    out.province = Number(in.province);
    // A city is used only under a chosen province, and a district only under a chosen city.
    if (in.city > 0) {
      out.city = Number(in.city);
      if (in.district > 0) out.district = Number(in.district);
    }
  }
  // Input 1 sends 1 and input 2 sends 0; input 0 leaves -1.
  if (in.sex == 1) out.sex = 1;
  if (in.sex == 2) out.sex = 0;
  // {years of the first bound, years of the second bound}; 0: no bound.
  static const int kBands[6][2] = {{0, 0}, {0, 18}, {18, 25}, {25, 30}, {30, 40}, {40, 0}};
  // On 2024-05-06, band 3 gives birthFrom 1999-5-6 and birthTo 1994-5-6. Band 1 sets only birthTo
  // and band 5 only birthFrom. Ages outside 1..5 set no bound.
  if (in.age > 0 && in.age < 6) {
    if (kBands[in.age][0]) out.birthFrom = BirthBound(today, kBands[in.age][0]);
    if (kBands[in.age][1]) out.birthTo = BirthBound(today, kBands[in.age][1]);
  }
  return USER_SEARCH_OK;
}

void FillUserRequest(const tagUserCriteria& c, int32_t count, int64_t lastId, _STRU_FIND_USER_RQ& rq) {
  rq.byKind = c.kind;
  rq.nCount = count;
  rq.i64LastId = lastId;
  rq.i64UserId = c.userId;
  rq.strNickName = c.nickName;
  rq.byCamera = c.camera;
  rq.byChat = c.wantsChat;
  rq.strProvince = c.province;
  rq.strCity = c.city;
  rq.strDistrict = c.district;
  rq.nSex = c.sex;
  rq.strBirthFrom = c.birthFrom;
  rq.strBirthTo = c.birthTo;
}

}  // namespace social
