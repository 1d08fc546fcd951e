// CTime and COleDateTime.
#include "AfxTime.h"

#include <cmath>

namespace {

// Days from 30 December 1899 to a civil date (proleptic Gregorian calendar).
long DaysFromCivil(int y, int m, int d) {
  // Years are counted from March so the leap day falls last. Worked example: 1970-01-01 gives era
  // 4, yoe 369, doy 306, hence 719468 days before the shift, and 25569 after it.
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468 + 25569;  // 25569: 1899-12-30 to 1970-01-01
}

// Inverse of DaysFromCivil: 25569 gives 1970-01-01 and 0 gives 1899-12-30.
void CivilFromDays(long days, int* y, int* m, int* d) {
  long z = days - 25569 + 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  *d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  *m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *y = static_cast<int>(yoe + era * 400 + (*m <= 2));
}

// Gregorian leap rule: 2000 is leap, 1900 is not, so 1900-02-29 is refused.
bool DaysInMonthOk(int y, int m, int d) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m < 1 || m > 12 || d < 1) return false;
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return d <= days[m - 1] + (m == 2 && leap ? 1 : 0);
}

struct tagParts {
  int y, mo, d, h, mi, s, dow;
};

// The parts of a day number; the time of day is rounded to the second.
tagParts PartsOf(double dt) {
  // floor keeps negative values right: -0.25 gives day -1 with fraction 0.75, which is 18:00 on
  // 1899-12-29.
  long days = static_cast<long>(std::floor(dt));
  long secs = std::lround((dt - static_cast<double>(days)) * 86400.0);
  // Rounding can reach a whole day, e.g. a fraction of 0.999999999 becomes 86400 seconds, so it
  // rolls into midnight of the next day.
  if (secs >= 86400) {
    ++days;
    secs -= 86400;
  }
  tagParts p{};
  CivilFromDays(days, &p.y, &p.mo, &p.d);
  p.h = static_cast<int>(secs / 3600);
  p.mi = static_cast<int>(secs / 60 % 60);
  p.s = static_cast<int>(secs % 60);
  // Day 0 gives ((-1)%7+7)%7 = 6, hence 7 (Saturday). The double modulo keeps negative days in
  // range 1..7.
  p.dow = static_cast<int>(((days - 1) % 7 + 7) % 7) + 1;  // day 1 (1899-12-31) was a Sunday
  return p;
}

// strftime returns 0 when the result with its terminator does not fit 256 bytes, which gives an
// empty string.
CString FormatTm(const struct tm& t, const char* pszFormat) {
  if (!pszFormat || !*pszFormat) return CString();
  char buf[256];
  size_t n = strftime(buf, sizeof(buf), pszFormat, &t);
  return CString(buf, static_cast<int>(n));
}

}  // namespace

// _mktime64 reads the fields as local time and normalises out-of-range ones, e.g. day 32 of
// January becomes 1 February. A negative nDST lets the runtime decide daylight saving.
CTime::CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST) {
  struct tm t {};
  t.tm_year = nYear - 1900;
  t.tm_mon = nMonth - 1;
  t.tm_mday = nDay;
  t.tm_hour = nHour;
  t.tm_min = nMin;
  t.tm_sec = nSec;
  t.tm_isdst = nDST;
  m_time = _mktime64(&t);
}

CTime::CTime(const SYSTEMTIME& st, int nDST)
    : CTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, nDST) {}

CTime CTime::GetCurrentTime() { return CTime(_time64(nullptr)); }

// Negative times, including the -1 _mktime64 returns on failure, have no parts.
bool CTime::Parts(struct tm& out) const {
  if (m_time < 0) return false;
  return _localtime64_s(&out, &m_time) == 0;
}

// Each generated getter returns 0 when the time cannot be broken down.
#define AFX_TIME_PART(name, expr) \
  int CTime::name() const {       \
    struct tm t {};               \
    return Parts(t) ? (expr) : 0; \
  }
AFX_TIME_PART(GetYear, t.tm_year + 1900)
AFX_TIME_PART(GetMonth, t.tm_mon + 1)
AFX_TIME_PART(GetDay, t.tm_mday)
AFX_TIME_PART(GetHour, t.tm_hour)
AFX_TIME_PART(GetMinute, t.tm_min)
AFX_TIME_PART(GetSecond, t.tm_sec)
AFX_TIME_PART(GetDayOfWeek, t.tm_wday + 1)

bool CTime::GetAsSystemTime(SYSTEMTIME& st) const {
  struct tm t {};
  if (!Parts(t)) return false;
  // tm_wday counts from 0 for Sunday, which is what wDayOfWeek expects.
  st = SYSTEMTIME{static_cast<WORD>(t.tm_year + 1900), static_cast<WORD>(t.tm_mon + 1), static_cast<WORD>(t.tm_wday),
                  static_cast<WORD>(t.tm_mday), static_cast<WORD>(t.tm_hour), static_cast<WORD>(t.tm_min),
                  static_cast<WORD>(t.tm_sec), 0};
  return true;
}

CString CTime::Format(const char* pszFormat) const {
  struct tm t {};
  return Parts(t) ? FormatTm(t, pszFormat) : CString();
}

// A negative or unconvertible time leaves the object invalid without calling SetDateTime.
COleDateTime::COleDateTime(__time64_t t) {
  struct tm parts {};
  if (t < 0 || _localtime64_s(&parts, &t) != 0) {
    m_status = invalid;
    return;
  }
  SetDateTime(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
}

COleDateTime::COleDateTime(const SYSTEMTIME& st) {
  SetDateTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
}

COleDateTime COleDateTime::GetCurrentTime() { return COleDateTime(_time64(nullptr)); }

// Returns 0 on success and 1 on refusal. Only years 100 to 9999 and real calendar dates and clock
// times are taken. A refused value resets m_dt to 0.
int COleDateTime::SetDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec) {
  if (nYear < 100 || nYear > 9999 || !DaysInMonthOk(nYear, nMonth, nDay) || nHour < 0 || nHour > 23 || nMin < 0 ||
      nMin > 59 || nSec < 0 || nSec > 59) {
    m_dt = 0;
    m_status = invalid;
    return 1;
  }
  // The fraction is the part of the day: 12:00:00 adds 0.5, so noon on 1899-12-30 is 0.5.
  m_dt = static_cast<double>(DaysFromCivil(nYear, nMonth, nDay)) + (nHour * 3600 + nMin * 60 + nSec) / 86400.0;
  m_status = valid;
  return 0;
}

// These read m_dt whatever the status, unlike GetAsSystemTime and Format.
int COleDateTime::GetYear() const { return PartsOf(m_dt).y; }
int COleDateTime::GetMonth() const { return PartsOf(m_dt).mo; }
int COleDateTime::GetDay() const { return PartsOf(m_dt).d; }
int COleDateTime::GetHour() const { return PartsOf(m_dt).h; }
int COleDateTime::GetMinute() const { return PartsOf(m_dt).mi; }
int COleDateTime::GetSecond() const { return PartsOf(m_dt).s; }
int COleDateTime::GetDayOfWeek() const { return PartsOf(m_dt).dow; }

bool COleDateTime::GetAsSystemTime(SYSTEMTIME& st) const {
  if (m_status != valid) return false;
  tagParts p = PartsOf(m_dt);
  st = SYSTEMTIME{static_cast<WORD>(p.y), static_cast<WORD>(p.mo), static_cast<WORD>(p.dow - 1), static_cast<WORD>(p.d),
                  static_cast<WORD>(p.h), static_cast<WORD>(p.mi), static_cast<WORD>(p.s), 0};
  return true;
}

CString COleDateTime::Format(const char* pszFormat) const {
  if (m_status != valid) return CString();
  tagParts p = PartsOf(m_dt);
  struct tm t {};
  t.tm_year = p.y - 1900;
  t.tm_mon = p.mo - 1;
  t.tm_mday = p.d;
  t.tm_hour = p.h;
  t.tm_min = p.mi;
  t.tm_sec = p.s;
  // strftime does not compute the weekday itself, so it is filled in for %a and %A.
  t.tm_wday = p.dow - 1;
  return FormatTm(t, pszFormat);
}
