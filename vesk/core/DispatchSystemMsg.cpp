// Handlers of the system messages: their numbers and the filters of one.
#include <string>

#include "CMsgDispatcher.h"
#include "CSystemFacade.h"
#include "CoreGlobals.h"
#include "DayNumber.h"
#include "Dunmark.h"

// Requests the numbers from..to one at a time, skips numbers below 1, and keeps only the last
// 1000. Example: 1 to 1500 asks for 501 to 1500.
void CMsgDispatcher::RequestSystemMessages(int32_t from, int32_t to) {
  if (!m_pFacade) return;
  // Bounded: a corrupt latest number must not make the client ask forever.
  const int32_t kMaxAtOnce = 1000;
  if (int64_t(to) - from >= kMaxAtOnce) from = to - kMaxAtOnce + 1;
  for (int64_t i = from; i <= to; ++i) {
    if (i <= 0) continue;
    _STRU_SYSTEM_MSG_RQ rq;
    rq.nNumber = int32_t(i);
    m_pFacade->RequestSystemMessage(&rq);
  }
}

int CMsgDispatcher::OnSystemMessageCount(_STRU_SYSTEM_MSG_COUNT_RS* rs) {
  CUserPrimaryInfo* own = OwnPrimary();
  if (!own) return -1;
  own->SetLatestSysMsg(rs->nLatest);
  int32_t lastRead = own->GetLastReadSysMsg();
  // Example: last read 7 and latest 10 ask for 8, 9 and 10. A last read at or beyond the latest
  // asks for nothing. If none has been read yet, number 0 is asked for.
  if (lastRead != 0 && lastRead < rs->nLatest) {
    RequestSystemMessages(lastRead + 1, rs->nLatest);
  } else if (lastRead == 0 && m_pFacade) {
    _STRU_SYSTEM_MSG_RQ rq;
    rq.nNumber = 0;
    m_pFacade->RequestSystemMessage(&rq);
  }
  return 0;
}

int CMsgDispatcher::OnSystemMessage(_STRU_SYSTEM_MSG_RS* rs) {
  CUserInfo* ownInfo = OwnInfo();
  if (rs->nNumber == 0 || !ownInfo) return 0;
  CUserPrimaryInfo* own = ownInfo->GetUserPrimaryInfo();
  // The first message ever read sets the mark and then fetches the rest, up to the latest number.
  if (own->GetLastReadSysMsg() == 0) {
    own->SetLastReadSysMsg(rs->nNumber);
    RequestSystemMessages(rs->nNumber + 1, own->GetLatestSysMsg());
  }
  own->SetLastReadSysMsg(rs->nNumber);
  // The mark is saved before the filters run, so a message that is filtered out still counts as
  // read.
  own->SavaXML();

  const tagUserDetails& details = ownInfo->GetDetails();
  if (rs->wYearHigh != 0) {
    int year = YearFromDayNumber(details.nBirthday);
    // Both bounds are exclusive: low 1980 and high 1990 show the message only to birth years 1981
    // to 1989.
    if (!(year > rs->wYearLow && year < rs->wYearHigh)) return 0;
  }
  // A target equal to the own sex byte plus one hides the message, and a target of 0 hides it from
  // nobody.
  if (rs->byTarget != 0 && rs->byTarget == details.bySex + 1) return 0;
  if (!rs->strProvinces.empty() && rs->strProvinces.str().find(details.strProvince) == std::string::npos)
    return 0;
  if (!rs->strCities.empty() && rs->strCities.str().find(details.strCity) == std::string::npos) return 0;
  if (m_pHost) m_pHost->ShowBombWnd(rs->byKind, rs->wPopup1, rs->wPopup2, rs->strText.c_str());
  return 0;
}
