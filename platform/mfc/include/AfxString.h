// CString: a multibyte string in the GBK code page (936). Every search for a
// single-byte character steps over double-byte characters, so the trail byte
// of a Chinese character (which may equal '\\', '|' or '@') is never taken for
// that character.
//
// Passing a CString through "..." (Format, printf) is rejected at compile time
// (-Werror=conditionally-supported): pass (LPCTSTR)str or str.GetString().
#pragma once

#include "AfxDefs.h"

#include <cstdarg>
#include <string>

class VESK_AFX_API CString {
 public:
  CString() = default;
  CString(const CString&) = default;
  CString(CString&&) noexcept = default;
  // A null pointer gives an empty string; MAKEINTRESOURCE(id) loads the
  // string resource id through the resource chain.
  CString(const char* psz);
  CString(const char* pch, int nLength);
  CString(char ch, int nRepeat = 1);
  CString(const std::string& s) : m_str(s) {}

  CString& operator=(const CString&) = default;
  CString& operator=(CString&&) noexcept = default;
  CString& operator=(const char* psz);
  CString& operator=(char ch);

  int GetLength() const { return static_cast<int>(m_str.size()); }
  bool IsEmpty() const { return m_str.empty(); }
  void Empty() { m_str.clear(); }
  char GetAt(int nIndex) const;
  void SetAt(int nIndex, char ch);
  char operator[](int nIndex) const { return GetAt(nIndex); }
  operator const char*() const { return m_str.c_str(); }
  const char* GetString() const { return m_str.c_str(); }
  const std::string& str() const { return m_str; }

  CString& operator+=(const CString& s) { m_str += s.m_str; return *this; }
  CString& operator+=(const char* psz);
  CString& operator+=(char ch) { m_str += ch; return *this; }
  void Append(const char* psz) { *this += psz; }
  void Append(const char* pch, int nLength);
  void AppendChar(char ch) { m_str += ch; }

  int Compare(const char* psz) const;
  int CompareNoCase(const char* psz) const;
  int Collate(const char* psz) const;
  int CollateNoCase(const char* psz) const;

  CString Mid(int nFirst) const;
  CString Mid(int nFirst, int nCount) const;
  CString Left(int nCount) const;
  CString Right(int nCount) const;
  CString SpanIncluding(const char* pszCharSet) const;
  CString SpanExcluding(const char* pszCharSet) const;

  // Case changes touch single-byte letters only.
  CString& MakeUpper();
  CString& MakeLower();
  CString& MakeReverse();

  int Replace(char chOld, char chNew);
  int Replace(const char* pszOld, const char* pszNew);
  int Remove(char ch);
  int Insert(int nIndex, char ch);
  int Insert(int nIndex, const char* psz);
  int Delete(int nIndex, int nCount = 1);

  CString& Trim();
  CString& Trim(char chTarget);
  CString& Trim(const char* pszTargets);
  CString& TrimLeft();
  CString& TrimLeft(char chTarget);
  CString& TrimLeft(const char* pszTargets);
  CString& TrimRight();
  CString& TrimRight(char chTarget);
  CString& TrimRight(const char* pszTargets);

  int Find(char ch, int nStart = 0) const;
  int Find(const char* pszSub, int nStart = 0) const;
  int ReverseFind(char ch) const;
  int FindOneOf(const char* pszCharSet) const;
  // Next token after iStart, skipping leading delimiters; iStart becomes -1
  // (and the result empty) when no token is left.
  CString Tokenize(const char* pszTokens, int& iStart) const;

  // printf-style formatting; "%I64d" and "%I64u" take 64-bit arguments. The
  // compiler checks each format against its arguments (in the 32-bit and the
  // 64-bit build alike).
  void Format(const char* pszFormat, ...) __attribute__((format(ms_printf, 2, 3)));
  void FormatV(const char* pszFormat, va_list args);
  void AppendFormat(const char* pszFormat, ...) __attribute__((format(ms_printf, 2, 3)));
  BOOL LoadString(UINT nID);

  // Direct access to the characters; ReleaseBuffer(-1) takes the length up to
  // the first zero.
  char* GetBuffer(int nMinBufLength = 0);
  char* GetBufferSetLength(int nNewLength);
  void ReleaseBuffer(int nNewLength = -1);

  friend CString operator+(const CString& a, const CString& b);
  friend CString operator+(const CString& a, const char* b);
  friend CString operator+(const char* a, const CString& b);
  friend CString operator+(const CString& a, char b);
  friend CString operator+(char a, const CString& b);

 private:
  std::string m_str;
};

VESK_AFX_API CString operator+(const CString& a, const CString& b);
VESK_AFX_API CString operator+(const CString& a, const char* b);
VESK_AFX_API CString operator+(const char* a, const CString& b);
VESK_AFX_API CString operator+(const CString& a, char b);
VESK_AFX_API CString operator+(char a, const CString& b);

inline bool operator==(const CString& a, const CString& b) { return a.Compare(b) == 0; }
inline bool operator==(const CString& a, const char* b) { return a.Compare(b) == 0; }
inline bool operator==(const char* a, const CString& b) { return b.Compare(a) == 0; }
inline bool operator!=(const CString& a, const CString& b) { return a.Compare(b) != 0; }
inline bool operator!=(const CString& a, const char* b) { return a.Compare(b) != 0; }
inline bool operator!=(const char* a, const CString& b) { return b.Compare(a) != 0; }
inline bool operator<(const CString& a, const CString& b) { return a.Compare(b) < 0; }
inline bool operator<(const CString& a, const char* b) { return a.Compare(b) < 0; }
inline bool operator>(const CString& a, const CString& b) { return a.Compare(b) > 0; }
inline bool operator<=(const CString& a, const CString& b) { return a.Compare(b) <= 0; }
inline bool operator>=(const CString& a, const CString& b) { return a.Compare(b) >= 0; }

// Part iSubString (from 0) of a text whose parts are separated by chSep;
// FALSE (and an empty part) when there are fewer parts. A separator byte
// inside a double-byte character does not separate.
VESK_AFX_API BOOL AfxExtractSubString(CString& rString, LPCTSTR lpszFullString, int iSubString, char chSep = '\n');

// Whether b starts a double-byte character in GBK (code page 936).
inline bool AfxIsLeadByte(unsigned char b) { return b >= 0x81 && b <= 0xFE; }

namespace std {
template <>
struct hash<CString> {
  size_t operator()(const CString& s) const { return hash<std::string>()(s.str()); }
};
}  // namespace std
