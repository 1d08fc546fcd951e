// The user search request (command 1208) from the search pages' inputs, its
// checks, and the continuation that asks for the next page with the same
// criteria. Portable.
//
// Age bands become birth-date bounds from today's date: the first bound is
// the latest birth date a match may have (the youngest age, included), the
// second the earliest (the oldest age, excluded). "18岁以下" therefore sets
// only the second bound and "40岁以上" only the first; a bound that would fall
// on 29 February of a common year is 28 February.
#pragma once

#include <cstdint>
#include <string>

#include "ImFindRecords.h"

namespace social {

struct tagDate {
  int year = 0, month = 0, day = 0;
};

// What the user search pages hold.
struct tagUserSearchInput {
  int mode = 0;       // 0 basic page, 1 advanced page
  int basicKind = 0;  // 0 who is on line, 1 by account, 2 by nickname
  std::string accountText, nickName;
  bool camera = false, wantsChat = false;
  int province = 0, city = 0, district = 0;  // list selections, 0 "不限"
  int sex = 0;                                // 0 "不限", 1 "男", 2 "女"
  int age = 0;                                // 0 "不限" .. 5 "40岁以上"
};

// The criteria a search was sent with (kept for its continuation pages).
struct tagUserCriteria {
  uint8_t kind = 0;  // 0 on line, 1 exact, 2 advanced
  int64_t userId = 0;
  std::string nickName;
  uint8_t camera = 0, wantsChat = 255;
  std::string province, city, district;
  int32_t sex = -1;
  std::string birthFrom, birthTo;
};

enum EUserSearchCheck {
  USER_SEARCH_OK = 0,
  USER_SEARCH_NEED_ID,    // "请输入ID"
  USER_SEARCH_NEED_NICK,  // "请输入昵称"
  USER_SEARCH_NEED_ONE,   // "至少选择一项"
};
// The refusal's message (null for OK).
const char* UserSearchRefusal(EUserSearchCheck check);

// Checks the input and gives the criteria of a new search.
EUserSearchCheck MakeUserCriteria(const tagUserSearchInput& in, const tagDate& today, tagUserCriteria& out);
// Fills a request: the criteria, the count and the last account of the
// answer before (0 and 0 for a new search).
void FillUserRequest(const tagUserCriteria& c, int32_t count, int64_t lastId, _STRU_FIND_USER_RQ& rq);
// "Y-M-D" of today moved yearsBack years into the past.
std::string BirthBound(const tagDate& today, int yearsBack);

}  // namespace social
