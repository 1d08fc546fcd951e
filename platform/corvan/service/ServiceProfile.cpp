// The personal information a user sets (command 1203): nickname and face
// are kept in his account, sex, birthday, interests and area in his
// profile; both survive his next login and reach his friends on line.
#include <cctype>

#include "CServiceLogic.h"

namespace corvan {
namespace {

const size_t kMaxNickName = 31;  // bytes
const int kStandardFaces = 20;
const int32_t kFirstDay = 2, kLastDay = 73415;  // 1900-01-01 .. 2100-12-31
const size_t kMaxAreaDigits = 6;

// Not blank, not too long, and not ending inside a double-byte character.
bool IsNickName(const std::string& nick) {
  if (nick.empty() || nick.size() > kMaxNickName || nick.find_first_not_of(" \t") == std::string::npos) return false;
  for (size_t i = 0; i < nick.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(nick[i]);
    if (c < 0x20) return false;
    if (c >= 0x81 && ++i >= nick.size()) return false;
  }
  return true;
}

std::string AreaNumber(const std::string& text) {
  if (text.empty() || text.size() > kMaxAreaDigits) return "0";
  for (char c : text)
    if (!isdigit(static_cast<unsigned char>(c))) return "0";
  return text;
}

// The calendar date of a day number (days since 30 December 1899).
void DateOf(int32_t dayNumber, int& year, int& month, int& day) {
  int64_t z = int64_t(dayNumber) - 25569 + 719468;  // days since 0000-03-01
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  day = int(doy - (153 * mp + 2) / 5 + 1);
  month = int(mp < 10 ? mp + 3 : mp - 9);
  year = int(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

}  // namespace

void CServiceLogic::RegisterProfileHandlers() { AddHandler(1203, &CServiceLogic::OnSetProfile); }

void CServiceLogic::OnSetProfile(tagSession& s, const _STRU_BASE& record) {
  const auto& rq = static_cast<const _STRU_USER_CONFIG_RQ&>(record);
  const tagAccountRow* own = m_store.Account(s.account);
  if (!own) return;
  // Only the sender's own data changes; what does not pass keeps its value.
  std::string nick = IsNickName(rq.strNickName) ? rq.strNickName.str() : own->nickName;
  int face = rq.wFace < kStandardFaces ? rq.wFace : own->face;
  tagProfileRow row;
  m_store.Profile(s.account, row);
  row.sex = rq.bySex ? 1 : 0;
  row.birthday = rq.nBirthday >= kFirstDay && rq.nBirthday <= kLastDay ? rq.nBirthday : 0;
  row.interests = rq.nInterests & 0x7FFFFFFF;
  row.province = AreaNumber(rq.strProvince);
  row.city = AreaNumber(rq.strCity);
  row.area = AreaNumber(rq.strArea);
  if (!m_store.SetNameAndFace(s.account, nick, face) || !m_store.SetProfile(s.account, row)) return;
  // The user and his friends on line see the new data at once.
  if (_STRU_USER_DETAIL_RS* rs = Details(s.account)) Send(s, rs);
  for (int64_t watcher : m_store.Watchers(s.account, kBlackListGroupName))
    if (tagSession* other = IsBlackListed(s.account, watcher) ? nullptr : SessionOfAccount(watcher))
      if (_STRU_USER_DETAIL_RS* rs = Details(s.account)) Send(*other, rs);
}

void CServiceLogic::AddProfile(_STRU_USER_DETAIL_RS& rs) {
  tagProfileRow row;
  if (!m_store.Profile(rs.i64UserId, row)) return;
  rs.bySex = row.sex;
  int year = 0, month = 0, day = 0;
  if (row.birthday) DateOf(row.birthday, year, month, day);
  rs.wYear = uint16_t(year);
  rs.byMonth = uint8_t(month);
  rs.byDay = uint8_t(day);
  rs.nInterests = row.interests;
  rs.strProvince = row.province;
  rs.strCity = row.city;
  rs.strArea = row.area;
}

}  // namespace corvan
