// CString: formatting, searching and editing, with GBK text whose trail
// bytes look like ASCII ('\\' 0x5C, '|' 0x7C).
#include <VeskAfx.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// "奬" is 8A 5C in GBK: its trail byte is a backslash.
#define GBK_TRAIL_BACKSLASH "\x8A\x5C"
// "墊" is 89 7C: its trail byte is '|'.
#define GBK_TRAIL_BAR "\x89\x7C"

// The first rows sit just above INT_MAX and past 2^32, so a conversion that read only 32 bits of
// the argument would print a truncated value.
TEST(CString, FormatsSixtyFourBitNumbersBeyondThirtyTwoBits) {
  struct Case {
    __int64 value;
    const char* expected;
  } cases[] = {
      {0, "0"},
      {2147483647LL, "2147483647"},
      {2147483648LL, "2147483648"},
      {10000000001LL, "10000000001"},
      {-4294967297LL, "-4294967297"},
      {9223372036854775807LL, "9223372036854775807"},
  };
  for (const Case& c : cases) {
    CString s;
    s.Format("%I64d", c.value);
    EXPECT_STREQ(s, c.expected);
  }
  CString mixed;
  // Each specifier must take exactly its own argument's size. Otherwise the 7 and the unsigned
  // maximum that follow 5000000000 would come out wrong.
  mixed.Format("%s\\Users\\%I64d|%d|%I64u", "C:\\P", 5000000000LL, 7, 18446744073709551615ULL);
  EXPECT_STREQ(mixed, "C:\\P\\Users\\5000000000|7|18446744073709551615");
  // AppendFormat writes after the existing text. Width 5 with zero padding and one decimal turns
  // 2.25 into "002.2", and the expectation requires the tie to round down.
  mixed.AppendFormat("+%05.1f", 2.25);
  EXPECT_STREQ(mixed.Right(6), "+002.2");
}

TEST(CString, SearchesStepOverDoubleByteCharacters) {
  // C:\dir\奬\x.txt: the only real backslashes are at 2, 6 and 9.
  CString path("C:\\dir\\" GBK_TRAIL_BACKSLASH "\\x.txt");
  EXPECT_EQ(path.ReverseFind('\\'), 9);
  // Starting at 7 lands on the lead byte 8A, so the search steps over bytes 7–8 as one character
  // and never reports the 5C trail byte at 8.
  EXPECT_EQ(path.Find('\\', 3), 6);
  EXPECT_EQ(path.Find('\\', 7), 9);
  // Left(9) keeps the whole double-byte character, including its trailing 5C byte.
  EXPECT_STREQ(path.Left(path.ReverseFind('\\')), "C:\\dir\\" GBK_TRAIL_BACKSLASH);

  // A lone double-byte character whose trail byte is 5C: every single-character search must return
  // -1.
  CString name(GBK_TRAIL_BACKSLASH);
  EXPECT_EQ(name.ReverseFind('\\'), -1);
  EXPECT_EQ(name.Find('\\'), -1);
  EXPECT_EQ(name.FindOneOf("\\/"), -1);

  CString tail("a" GBK_TRAIL_BACKSLASH "\\");
  // Only the real backslash at byte 3 is counted and replaced. The 5C at byte 2 belongs to the
  // character that starts at byte 1.
  EXPECT_EQ(tail.Replace('\\', '/'), 1);
  EXPECT_STREQ(tail, "a" GBK_TRAIL_BACKSLASH "/");
  EXPECT_EQ(tail.Remove('/'), 1);
  EXPECT_STREQ(tail, "a" GBK_TRAIL_BACKSLASH);
  CString sub(GBK_TRAIL_BACKSLASH "\\");
  // The substring search also walks by whole characters. Comparing raw bytes would match
  // "\x5C\x5C" at bytes 2–3.
  EXPECT_EQ(sub.Find("\\"), 2);
  EXPECT_EQ(sub.Find("\x5C\x5C"), -1);  // the trail byte and the backslash are no pair

  CString bars(GBK_TRAIL_BAR "|b");
  int pos = 0;
  // Tokenize must not split at the 7C trail byte. After the last token, the third call sets pos to
  // -1.
  EXPECT_STREQ(bars.Tokenize("|", pos), GBK_TRAIL_BAR);
  EXPECT_STREQ(bars.Tokenize("|", pos), "b");
  bars.Tokenize("|", pos);
  EXPECT_EQ(pos, -1);
}

// An index past the last field returns FALSE and empties the output, so "old" must always be
// overwritten. "@@" has three empty fields, and an empty string has one.
TEST(CString, ExtractsPartsBetweenSeparatorsOfWholeCharacters) {
  struct Case {
    const char* full;
    int index;
    BOOL ok;
    const char* part;
  } cases[] = {
      {"a@1@C:\\x", 0, TRUE, "a"},
      {"a@1@C:\\x", 2, TRUE, "C:\\x"},
      {"a@1@C:\\x", 3, FALSE, ""},
      {"@@", 1, TRUE, ""},
      {"", 0, TRUE, ""},
      {"a|" GBK_TRAIL_BAR "|b", 1, TRUE, GBK_TRAIL_BAR},
      {"a|" GBK_TRAIL_BAR "|b", 2, TRUE, "b"},
  };
  for (const Case& c : cases) {
    CString part("old");
    // The GBK rows use '|' as the separator. In those rows, the 7C trail byte of the middle
    // character must not split the field.
    char sep = std::string(c.full).find('|') != std::string::npos ? '|' : '@';
    EXPECT_EQ(AfxExtractSubString(part, c.full, c.index, sep), c.ok) << c.full << " " << c.index;
    EXPECT_STREQ(part, c.part) << c.full << " " << c.index;
  }
}

TEST(CString, TrimsCutsAndComparesLikeTheClassicClass) {
  struct Case {
    const char* input;
    const char* trimmed;
  } trims[] = {{"  a b \t\r\n", "a b"}, {"", ""}, {"   ", ""}, {" \xD6\xD0 ", "\xD6\xD0"}};
  for (const Case& c : trims) {
    CString s(c.input);
    // Trim removes spaces, tabs, CR and LF from both ends. An all-blank string becomes empty, and
    // a double-byte character between blanks stays whole.
    EXPECT_STREQ(s.Trim(), c.trimmed) << c.input;
  }
  // A trailing trail byte equal to the trimmed character stays.
  CString trail("x" GBK_TRAIL_BACKSLASH);
  // The final 5C is the trail byte of the double-byte character, so TrimRight('\\') leaves it in
  // place.
  EXPECT_STREQ(trail.TrimRight('\\'), "x" GBK_TRAIL_BACKSLASH);
  CString lead("//x/");
  // TrimLeft removes the whole leading run of '/' and leaves the trailing one.
  EXPECT_STREQ(lead.TrimLeft('/'), "x/");

  CString s("Hello");
  EXPECT_STREQ(s.Left(2), "He");
  // Counts and positions are clamped. Left(99) and Right(10) give the whole string, Left(-1) and
  // Mid(9) give empty, and Mid(-2, 3) starts at 0 and still takes 3 characters, giving "Hel".
  EXPECT_STREQ(s.Left(99), "Hello");
  EXPECT_STREQ(s.Left(-1), "");
  EXPECT_STREQ(s.Mid(3), "lo");
  EXPECT_STREQ(s.Mid(9), "");
  EXPECT_STREQ(s.Mid(-2, 3), "Hel");
  EXPECT_STREQ(s.Right(3), "llo");
  EXPECT_STREQ(s.Right(10), "Hello");
  EXPECT_EQ(s.CompareNoCase("hELLO"), 0);
  // Ignoring case, the strings first differ at index 3, where 'l' sorts before 'p', so the result
  // is negative.
  EXPECT_LT(s.CompareNoCase("help"), 0);
  EXPECT_TRUE(s == "Hello");
  EXPECT_TRUE(CString("a") < CString("b"));

  // Case changes leave double-byte characters alone: C4 41 keeps its 'A' byte.
  CString mixed("AB\xC4\x41z");
  // Only the single-byte letters change. The 0x41 after the C4 lead byte is a trail byte, so it
  // stays 'A' through both MakeLower and MakeUpper.
  mixed.MakeLower();
  EXPECT_STREQ(mixed, "ab\xC4\x41z");
  mixed.MakeUpper();
  EXPECT_STREQ(mixed, "AB\xC4\x41Z");
  CString rev("ab\xD6\xD0");
  // MakeReverse reverses characters, not bytes: D6 D0 keeps its byte order as a unit.
  EXPECT_STREQ(rev.MakeReverse(), "\xD6\xD0" "ba");
}

TEST(CString, EditsAndBuffers) {
  CString s("one two one");
  EXPECT_EQ(s.Replace("one", "1"), 2);
  EXPECT_STREQ(s, "1 two 1");
  // An empty search string replaces nothing and returns 0.
  EXPECT_EQ(s.Replace("", "x"), 0);
  s.Insert(0, '[');
  // An insert position past the end is clamped to the end.
  s.Insert(99, "]");
  EXPECT_STREQ(s, "[1 two 1]");
  s.Delete(1, 2);
  EXPECT_STREQ(s, "[two 1]");
  // Delete(1, 2) removed "1 ". The count here runs past the end and is clamped, leaving "[two ".
  s.Delete(5, 100);
  EXPECT_STREQ(s, "[two ");

  CString buf;
  // GetBuffer(16) gives at least 16 writable bytes. ReleaseBuffer() with no length takes the
  // length up to the first NUL, here 3.
  char* p = buf.GetBuffer(16);
  strcpy(p, "abc");
  buf.ReleaseBuffer();
  EXPECT_EQ(buf.GetLength(), 3);
  // GetBufferSetLength(2) cuts the string to "ab", and ReleaseBuffer(2) keeps that length
  // explicitly.
  p = buf.GetBufferSetLength(2);
  buf.ReleaseBuffer(2);
  EXPECT_STREQ(buf, "ab");

  // A null pointer gives an empty string. GetAt past the end returns '\0', and CString('-', 3)
  // repeats the character three times.
  CString nul(static_cast<const char*>(nullptr));
  EXPECT_TRUE(nul.IsEmpty());
  EXPECT_EQ(CString("x").GetAt(5), '\0');
  EXPECT_STREQ(CString('-', 3) + "x" + CString("y"), "---xy");
}

TEST(Collections, ArraysKeepOrderAndBounds) {
  CStringArray arr;
  arr.Add("a");
  arr.Add(CString("b"));
  arr.InsertAt(1, "mid");
  EXPECT_EQ(arr.GetSize(), 3);
  EXPECT_STREQ(arr[1], "mid");
  arr.RemoveAt(0);
  EXPECT_STREQ(arr.GetAt(0), "mid");
  // After RemoveAt(0) the array is {"mid", "b"}. Index 7 and the RemoveAt(5) below are both out of
  // range, so neither crashes or changes the size.
  EXPECT_STREQ(arr.GetAt(7), "");  // out of range: an empty element, no crash
  arr.RemoveAt(5);
  EXPECT_EQ(arr.GetSize(), 2);
}

// m_dt counts days from 1899-12-30, and the fraction is the time of day: 6:00 is 0.25 and noon is
// 0.5, so 1900-01-01 06:00 is 2.25. GetDayOfWeek runs from Sunday = 1, making Saturday 7 and
// Monday 2.
TEST(Time, DayNumbersAndCalendarParts) {
  struct Case {
    int y, m, d, h, mi, s;
    double day;
    int dow;
  } cases[] = {
      {1899, 12, 30, 0, 0, 0, 0.0, 7},  // day 0 was a Saturday
      {1900, 1, 1, 6, 0, 0, 2.25, 2},
      {2000, 2, 29, 12, 0, 0, 36585.5, 3},
      {2026, 12, 14, 0, 0, 0, 46370.0, 2},
  };
  for (const Case& c : cases) {
    COleDateTime t(c.y, c.m, c.d, c.h, c.mi, c.s);
    EXPECT_EQ(t.GetStatus(), COleDateTime::valid);
    EXPECT_DOUBLE_EQ(t.m_dt, c.day) << c.y << "-" << c.m << "-" << c.d;
    COleDateTime back(c.day);
    EXPECT_EQ(back.GetYear(), c.y);
    EXPECT_EQ(back.GetMonth(), c.m);
    EXPECT_EQ(back.GetDay(), c.d);
    EXPECT_EQ(back.GetHour(), c.h);
    EXPECT_EQ(back.GetDayOfWeek(), c.dow);
  }
  // 2023 is not a leap year, so February 29 makes the status invalid.
  COleDateTime bad(2023, 2, 29, 0, 0, 0);
  EXPECT_EQ(bad.GetStatus(), COleDateTime::invalid);
  EXPECT_STREQ(COleDateTime(2024, 3, 5, 7, 8, 9).Format("%Y-%m-%d %H:%M:%S"), "2024-03-05 07:08:09");

  CTime t(2024, 3, 5, 7, 8, 9);
  EXPECT_EQ(t.GetYear(), 2024);
  EXPECT_EQ(t.GetMinute(), 8);
  EXPECT_STREQ(t.Format("%Y%m%d"), "20240305");
  // CTimeSpan(1, 2, 0, 0) is one day and two hours, which is 26 * 3600 seconds, moving the day
  // from 5 to 6.
  CTime later = t + CTimeSpan(1, 2, 0, 0);
  EXPECT_EQ((later - t).GetTotalSeconds(), 26 * 3600);
  EXPECT_EQ(later.GetDay(), 6);
}

TEST(Sync, SingleLockHoldsForItsScopeAcrossThreads) {
  // These are static so the static Run function can reach them without captures. The event starts
  // unsignalled and resets only manually.
  static CCriticalSection section;
  static int counter = 0;
  static CEvent done(FALSE, TRUE);
  struct Worker {
    static UINT Run(LPVOID) {
      for (int i = 0; i < 10000; ++i) {
        CSingleLock lock(&section, TRUE);
        ++counter;
      }
      return 0;
    }
  };
  // The threads are created suspended so that m_bAutoDelete can be cleared before they run.
  // Otherwise the objects could delete themselves on exit before their handles are waited on and
  // deleted here.
  CWinThread* t1 = AfxBeginThread(Worker::Run, nullptr, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  CWinThread* t2 = AfxBeginThread(Worker::Run, nullptr, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  ASSERT_TRUE(t1 && t2);
  t1->m_bAutoDelete = FALSE;
  t2->m_bAutoDelete = FALSE;
  t1->ResumeThread();
  t2->ResumeThread();
  HANDLE both[] = {t1->m_hThread, t2->m_hThread};
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 10000), WAIT_OBJECT_0);
  // The total of 20000 holds only if every increment ran under the lock.
  EXPECT_EQ(counter, 20000);
  delete t1;
  delete t2;

  CSingleLock lock(&done);
  // Lock(0) fails while the event is unsignalled. Being manual-reset, the event stays signalled
  // after SetEvent, so the second Lock succeeds.
  EXPECT_FALSE(lock.Lock(0));
  done.SetEvent();
  EXPECT_TRUE(lock.Lock(0));
}

TEST(Thread, AnExceptionInAThreadEndsOnlyThatThread) {
  struct Thrower {
    static UINT Run(LPVOID) { throw std::runtime_error("worker failed"); }
  };
  CWinThread* t = AfxBeginThread(Thrower::Run, nullptr, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  ASSERT_NE(t, nullptr);
  t->m_bAutoDelete = FALSE;
  t->ResumeThread();
  ASSERT_EQ(WaitForSingleObject(t->m_hThread, 10000), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeThread(t->m_hThread, &code);
  // A thread whose function throws is expected to end with exit code -1 while the test process
  // keeps running.
  EXPECT_EQ(code, static_cast<DWORD>(-1));
  delete t;
}

}  // namespace
