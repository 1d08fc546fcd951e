// CTime and CTimeSpan (seconds since 1970, local time for the parts), and
// COleDateTime: a day number (days since 30 December 1899, the time of day as
// the fraction).
#pragma once

#include "AfxString.h"

#include <ctime>

// Represents times as whole seconds: CTimeSpan is a signed count of seconds and CTime a __time64_t
// point. Subtracting two CTimes gives a CTimeSpan, and adding or subtracting a span moves a CTime
// by that many seconds. The calendar getters of CTime break the seconds into parts. COleDateTime
// instead keeps a double day number in m_dt and a status that SetDateTime marks invalid on
// out-of-range parts. Its arithmetic adds and subtracts days directly on that double.
class VESK_AFX_API CTimeSpan {
 public:
  CTimeSpan() = default;
  CTimeSpan(__int64 seconds) : m_span(seconds) {}
  CTimeSpan(LONG days, int hours, int minutes, int seconds)
      : m_span(((static_cast<__int64>(days) * 24 + hours) * 60 + minutes) * 60 + seconds) {}
  __int64 GetTimeSpan() const { return m_span; }
  LONGLONG GetDays() const { return m_span / 86400; }
  LONGLONG GetTotalHours() const { return m_span / 3600; }
  // Each part getter subtracts the next larger unit's total. For 93784 seconds, GetDays is 1,
  // GetHours is 26-24 = 2, GetMinutes is 1563-1560 = 3 and GetSeconds is 93784-93780 = 4. Division
  // truncates toward zero, so a negative span gives negative parts.
  LONG GetHours() const { return static_cast<LONG>(GetTotalHours() - GetDays() * 24); }
  LONGLONG GetTotalMinutes() const { return m_span / 60; }
  LONG GetMinutes() const { return static_cast<LONG>(GetTotalMinutes() - GetTotalHours() * 60); }
  LONGLONG GetTotalSeconds() const { return m_span; }
  LONG GetSeconds() const { return static_cast<LONG>(m_span - GetTotalMinutes() * 60); }
  bool operator==(CTimeSpan o) const { return m_span == o.m_span; }
  bool operator<(CTimeSpan o) const { return m_span < o.m_span; }
  bool operator>(CTimeSpan o) const { return m_span > o.m_span; }

 private:
  __int64 m_span = 0;
};

class VESK_AFX_API CTime {
 public:
  CTime() = default;
  CTime(__time64_t t) : m_time(t) {}
  // Local time; -1 (invalid) when the parts are out of range.
  CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST = -1);
  CTime(const SYSTEMTIME& st, int nDST = -1);
  static CTime GetCurrentTime();

  __time64_t GetTime() const { return m_time; }
  int GetYear() const;
  int GetMonth() const;
  int GetDay() const;
  int GetHour() const;
  int GetMinute() const;
  int GetSecond() const;
  int GetDayOfWeek() const;  // 1 = Sunday
  bool GetAsSystemTime(SYSTEMTIME& st) const;
  // strftime-style format of the local time.
  CString Format(const char* pszFormat) const;

  CTimeSpan operator-(CTime o) const { return CTimeSpan(m_time - o.m_time); }
  CTime operator+(CTimeSpan s) const { return CTime(m_time + s.GetTimeSpan()); }
  CTime operator-(CTimeSpan s) const { return CTime(m_time - s.GetTimeSpan()); }
  bool operator==(CTime o) const { return m_time == o.m_time; }
  bool operator!=(CTime o) const { return m_time != o.m_time; }
  bool operator<(CTime o) const { return m_time < o.m_time; }
  bool operator>(CTime o) const { return m_time > o.m_time; }
  bool operator<=(CTime o) const { return m_time <= o.m_time; }
  bool operator>=(CTime o) const { return m_time >= o.m_time; }

 private:
  bool Parts(struct tm& out) const;
  __time64_t m_time = 0;
};

class VESK_AFX_API COleDateTime {
 public:
  enum DateTimeStatus { valid = 0, invalid = 1, null = 2 };

  COleDateTime() = default;
  COleDateTime(double dt) : m_dt(dt) {}
  COleDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec) {
    SetDateTime(nYear, nMonth, nDay, nHour, nMin, nSec);
  }
  COleDateTime(__time64_t t);
  COleDateTime(const SYSTEMTIME& st);
  static COleDateTime GetCurrentTime();

  // 0 on success, 1 when a part is out of range (the status becomes invalid).
  int SetDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec);
  int SetDate(int nYear, int nMonth, int nDay) { return SetDateTime(nYear, nMonth, nDay, 0, 0, 0); }
  DateTimeStatus GetStatus() const { return m_status; }
  operator double() const { return m_dt; }
  // Public and also returned by operator double; assigning it directly leaves m_status as it was.
  double m_dt = 0;

  int GetYear() const;
  int GetMonth() const;
  int GetDay() const;
  int GetHour() const;
  int GetMinute() const;
  int GetSecond() const;
  int GetDayOfWeek() const;  // 1 = Sunday
  bool GetAsSystemTime(SYSTEMTIME& st) const;
  CString Format(const char* pszFormat) const;

  // Adds whole or fractional days, so adding 0.5 moves the time by twelve hours. The result comes
  // from the double constructor, so its status is valid whatever this object's status was.
  COleDateTime operator+(double days) const { return COleDateTime(m_dt + days); }
  COleDateTime operator-(double days) const { return COleDateTime(m_dt - days); }
  double operator-(const COleDateTime& o) const { return m_dt - o.m_dt; }
  // Compares the raw day numbers only and ignores status, so an invalid value can equal a valid
  // one.
  bool operator==(const COleDateTime& o) const { return m_dt == o.m_dt; }
  bool operator<(const COleDateTime& o) const { return m_dt < o.m_dt; }
  bool operator>(const COleDateTime& o) const { return m_dt > o.m_dt; }

 private:
  DateTimeStatus m_status = valid;
};
