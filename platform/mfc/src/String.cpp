// CString: multibyte (GBK) string operations.
#include "AfxString.h"
#include "AfxInternal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Byte offsets where characters start; a lead byte and its trail count as one.
template <class F>
void ForEachChar(const std::string& s, size_t from, F&& f) {
  for (size_t i = from; i < s.size();) {
    // A lead byte that is the last byte of the string counts as a one-byte character. Returning
    // false from f stops the walk.
    size_t len = (AfxIsLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) ? 2 : 1;
    if (!f(i, len)) return;
    i += len;
  }
}

bool InSet(const char* set, const std::string& s, size_t i, size_t len) {
  // Only one-byte characters can match, so a trail byte that equals a set member is never taken
  // for it. NUL is excluded because strchr would find the set's terminator.
  if (len != 1 || !set) return false;
  return s[i] != '\0' && std::strchr(set, s[i]) != nullptr;
}

bool IsSpace(const std::string& s, size_t i, size_t len) {
  if (len != 1) return false;
  char c = s[i];
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Only ASCII letters change; other bytes are left as they are.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

CString::CString(const char* psz) {
  if (psz == nullptr) return;
  // A pointer that is really a small integer is read as a string resource id and loaded, not
  // copied.
  if (IS_INTRESOURCE(psz)) {
    LoadString(static_cast<UINT>(reinterpret_cast<uintptr_t>(psz)));
    return;
  }
  m_str = psz;
}

CString::CString(const char* pch, int nLength) {
  if (pch && nLength > 0) m_str.assign(pch, static_cast<size_t>(nLength));
}

CString::CString(char ch, int nRepeat) {
  if (nRepeat > 0) m_str.assign(static_cast<size_t>(nRepeat), ch);
}

CString& CString::operator=(const char* psz) {
  *this = CString(psz);
  return *this;
}

CString& CString::operator=(char ch) {
  m_str.assign(1, ch);
  return *this;
}

char CString::GetAt(int nIndex) const {
  // An index out of range reads as '\0' instead of failing.
  if (nIndex < 0 || nIndex >= GetLength()) return '\0';
  return m_str[static_cast<size_t>(nIndex)];
}

void CString::SetAt(int nIndex, char ch) {
  if (nIndex >= 0 && nIndex < GetLength()) m_str[static_cast<size_t>(nIndex)] = ch;
}

CString& CString::operator+=(const char* psz) {
  if (psz) m_str += psz;
  return *this;
}

void CString::Append(const char* pch, int nLength) {
  if (pch && nLength > 0) m_str.append(pch, static_cast<size_t>(nLength));
}

int CString::Compare(const char* psz) const { return std::strcmp(m_str.c_str(), psz ? psz : ""); }

int CString::CompareNoCase(const char* psz) const {
  // Only single-byte letters fold; double-byte characters compare as bytes.
  const std::string other = psz ? psz : "";
  CString a(*this), b(other);
  a.MakeLower();
  b.MakeLower();
  return std::strcmp(a.m_str.c_str(), b.m_str.c_str());
}

int CString::Collate(const char* psz) const {
  // CompareStringA returns 1, 2 or 3 for less, equal or greater, so r - 2 gives -1, 0 or 1. A
  // result of 0 means the call failed, and the byte compare is used instead.
  int r = CompareStringA(LOCALE_USER_DEFAULT, 0, m_str.c_str(), -1, psz ? psz : "", -1);
  return r == 0 ? Compare(psz) : r - 2;
}

int CString::CollateNoCase(const char* psz) const {
  int r = CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, m_str.c_str(), -1, psz ? psz : "", -1);
  return r == 0 ? CompareNoCase(psz) : r - 2;
}

CString CString::Mid(int nFirst) const { return Mid(nFirst, GetLength()); }

// Offsets count bytes, not characters. Example: "abcdef", Mid(4, 10) keeps the first at 4, clamps
// the count to 2 and gives "ef"; a negative first becomes 0.
CString CString::Mid(int nFirst, int nCount) const {
  nFirst = Clamp(nFirst, 0, GetLength());
  nCount = Clamp(nCount, 0, GetLength() - nFirst);
  return CString(m_str.substr(static_cast<size_t>(nFirst), static_cast<size_t>(nCount)));
}

CString CString::Left(int nCount) const { return Mid(0, nCount); }

CString CString::Right(int nCount) const {
  // Example: Right(10) on "abc" clamps the count to 3 and gives Mid(0, 3).
  nCount = Clamp(nCount, 0, GetLength());
  return Mid(GetLength() - nCount, nCount);
}

CString CString::SpanIncluding(const char* pszCharSet) const {
  size_t end = 0;
  // The span stops at the first character not in the set; any double-byte character ends it.
  ForEachChar(m_str, 0, [&](size_t i, size_t len) {
    if (!InSet(pszCharSet, m_str, i, len)) return false;
    end = i + len;
    return true;
  });
  return CString(m_str.substr(0, end));
}

CString CString::SpanExcluding(const char* pszCharSet) const {
  // If no character is in the set, the whole string is kept.
  size_t end = m_str.size();
  ForEachChar(m_str, 0, [&](size_t i, size_t len) {
    if (InSet(pszCharSet, m_str, i, len)) { end = i; return false; }
    return true;
  });
  return CString(m_str.substr(0, end));
}

CString& CString::MakeUpper() {
  ForEachChar(m_str, 0, [&](size_t i, size_t len) {
    if (len == 1) m_str[i] = UpperAscii(m_str[i]);
    return true;
  });
  return *this;
}

CString& CString::MakeLower() {
  ForEachChar(m_str, 0, [&](size_t i, size_t len) {
    if (len == 1) m_str[i] = LowerAscii(m_str[i]);
    return true;
  });
  return *this;
}

CString& CString::MakeReverse() {
  // Reverse by characters so double-byte characters stay intact.
  std::string out;
  out.reserve(m_str.size());
  ForEachChar(m_str, 0, [&](size_t i, size_t len) {
    // Each character is put in front of those already copied. Example: "ab" becomes "ba", and a
    // double-byte pair keeps its byte order.
    out.insert(0, m_str, i, len);
    return true;
  });
  m_str.swap(out);
  return *this;
}

int CString::Replace(char chOld, char chNew) {
  int n = 0;
  ForEachChar(m_str, 0, [&](size_t i, size_t len) {
    // Only one-byte characters are replaced; a trail byte equal to chOld is left alone.
    if (len == 1 && m_str[i] == chOld) { m_str[i] = chNew; ++n; }
    return true;
  });
  return n;
}

int CString::Replace(const char* pszOld, const char* pszNew) {
  if (!pszOld || !*pszOld) return 0;
  const size_t oldLen = std::strlen(pszOld);
  const std::string repl = pszNew ? pszNew : "";
  std::string out;
  int n = 0;
  size_t i = 0;
  while (i < m_str.size()) {
    // A match is tried only at a character start, and the scan resumes after the match. Example:
    // "aaa" with "aa" replaced by "b" gives "ba" with n = 1.
    if (m_str.compare(i, oldLen, pszOld) == 0) {
      out += repl;
      i += oldLen;
      ++n;
      continue;
    }
    size_t len = (AfxIsLeadByte(static_cast<unsigned char>(m_str[i])) && i + 1 < m_str.size()) ? 2 : 1;
    out.append(m_str, i, len);
    i += len;
  }
  m_str.swap(out);
  return n;
}

int CString::Remove(char ch) {
  std::string out;
  int n = 0;
  ForEachChar(m_str, 0, [&](size_t i, size_t len) {
    if (len == 1 && m_str[i] == ch) ++n;
    else out.append(m_str, i, len);
    return true;
  });
  m_str.swap(out);
  return n;
}

int CString::Insert(int nIndex, char ch) {
  // The index is clamped, so an index past the end appends. The new length is returned.
  nIndex = Clamp(nIndex, 0, GetLength());
  m_str.insert(static_cast<size_t>(nIndex), 1, ch);
  return GetLength();
}

int CString::Insert(int nIndex, const char* psz) {
  nIndex = Clamp(nIndex, 0, GetLength());
  if (psz) m_str.insert(static_cast<size_t>(nIndex), psz);
  return GetLength();
}

int CString::Delete(int nIndex, int nCount) {
  if (nIndex < 0) nIndex = 0;
  if (nIndex < GetLength() && nCount > 0) {
    // Example: "abcdef", Delete(4, 10) clamps the count to 2, leaves "abcd" and returns 4.
    nCount = std::min(nCount, GetLength() - nIndex);
    m_str.erase(static_cast<size_t>(nIndex), static_cast<size_t>(nCount));
  }
  return GetLength();
}

CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::Trim(char chTarget) { return TrimRight(chTarget).TrimLeft(chTarget); }
CString& CString::Trim(const char* pszTargets) { return TrimRight(pszTargets).TrimLeft(pszTargets); }

CString& CString::TrimLeft() {
  // If every character is a space, start stays at the size and the whole string is erased.
  size_t start = m_str.size();
  ForEachChar(m_str, 0, [&](size_t i, size_t len) {
    if (IsSpace(m_str, i, len)) return true;
    start = i;
    return false;
  });
  m_str.erase(0, start);
  return *this;
}

CString& CString::TrimLeft(char chTarget) {
  const char set[2] = {chTarget, '\0'};
  return TrimLeft(set);
}

CString& CString::TrimLeft(const char* pszTargets) {
  size_t start = m_str.size();
  ForEachChar(m_str, 0, [&](size_t i, size_t len) {
    if (InSet(pszTargets, m_str, i, len)) return true;
    start = i;
    return false;
  });
  m_str.erase(0, start);
  return *this;
}

CString& CString::TrimRight() {
  // The end of the last character that is not trimmed; walking forward keeps
  // trail bytes from being read as single characters.
  size_t end = 0;
  ForEachChar(m_str, 0, [&](size_t i, size_t len) {
    if (!IsSpace(m_str, i, len)) end = i + len;
    return true;
  });
  // If every character is trimmed, end stays 0 and the string becomes empty.
  m_str.erase(end);
  return *this;
}

CString& CString::TrimRight(char chTarget) {
  const char set[2] = {chTarget, '\0'};
  return TrimRight(set);
}

CString& CString::TrimRight(const char* pszTargets) {
  size_t end = 0;
  ForEachChar(m_str, 0, [&](size_t i, size_t len) {
    if (!InSet(pszTargets, m_str, i, len)) end = i + len;
    return true;
  });
  m_str.erase(end);
  return *this;
}

int CString::Find(char ch, int nStart) const {
  // A start at or past the end gives -1. The walk begins at 0, so a start inside a double-byte
  // character skips that character.
  if (nStart < 0 || nStart >= GetLength()) return -1;
  int found = -1;
  ForEachChar(m_str, 0, [&](size_t i, size_t len) {
    if (static_cast<int>(i) >= nStart && len == 1 && m_str[i] == ch) {
      found = static_cast<int>(i);
      return false;
    }
    return true;
  });
  return found;
}

int CString::Find(const char* pszSub, int nStart) const {
  if (!pszSub || nStart < 0 || nStart > GetLength()) return -1;
  const size_t subLen = std::strlen(pszSub);
  // An empty substring matches at nStart, and nStart may equal the length.
  if (subLen == 0) return nStart;
  int found = -1;
  ForEachChar(m_str, 0, [&](size_t i, size_t) {
    if (static_cast<int>(i) >= nStart && m_str.compare(i, subLen, pszSub) == 0) {
      found = static_cast<int>(i);
      return false;
    }
    return true;
  });
  return found;
}

int CString::ReverseFind(char ch) const {
  int found = -1;
  ForEachChar(m_str, 0, [&](size_t i, size_t len) {
    // Keeps overwriting found, so the last one-byte match wins.
    if (len == 1 && m_str[i] == ch) found = static_cast<int>(i);
    return true;
  });
  return found;
}

int CString::FindOneOf(const char* pszCharSet) const {
  int found = -1;
  ForEachChar(m_str, 0, [&](size_t i, size_t len) {
    if (InSet(pszCharSet, m_str, i, len)) { found = static_cast<int>(i); return false; }
    return true;
  });
  return found;
}

CString CString::Tokenize(const char* pszTokens, int& iStart) const {
  if (iStart < 0 || iStart >= GetLength()) {
    iStart = -1;
    return CString();
  }
  size_t begin = m_str.size(), end = m_str.size();
  bool inToken = false;
  // Delimiters before the token are skipped. Example: "a,,b" with "," from 0 gives "a" and iStart
  // 2; from 2 it gives "b" and iStart 4; the next call gives an empty string and iStart -1.
  ForEachChar(m_str, 0, [&](size_t i, size_t len) {
    if (static_cast<int>(i) < iStart) return true;
    bool delim = InSet(pszTokens, m_str, i, len);
    if (!inToken) {
      if (!delim) { begin = i; inToken = true; }
      return true;
    }
    if (delim) { end = i; return false; }
    return true;
  });
  if (!inToken) {
    iStart = -1;
    return CString();
  }
  iStart = static_cast<int>(std::min(end + 1, m_str.size()));
  // A token that runs to the end leaves iStart at the length, so the next call ends the loop.
  if (end == m_str.size()) iStart = static_cast<int>(end);
  return CString(m_str.substr(begin, end - begin));
}

void CString::Format(const char* pszFormat, ...) {
  va_list args;
  va_start(args, pszFormat);
  FormatV(pszFormat, args);
  va_end(args);
}

void CString::FormatV(const char* pszFormat, va_list args) {
  m_str.clear();
  if (!pszFormat) return;
  va_list copy;
  va_copy(copy, args);
  // MinGW's own printf family knows the "%I64d" length modifier.
  int n = vsnprintf(nullptr, 0, pszFormat, copy);
  va_end(copy);
  // An empty result or a format error leaves the string empty.
  if (n <= 0) return;
  std::string buf(static_cast<size_t>(n) + 1, '\0');
  vsnprintf(&buf[0], buf.size(), pszFormat, args);
  buf.resize(static_cast<size_t>(n));
  m_str.swap(buf);
}

void CString::AppendFormat(const char* pszFormat, ...) {
  // The new text is formatted into a separate string, because FormatV clears its target first.
  CString more;
  va_list args;
  va_start(args, pszFormat);
  more.FormatV(pszFormat, args);
  va_end(args);
  m_str += more.m_str;
}

BOOL CString::LoadString(UINT nID) {
  // Strings live in blocks of 16: a module may have the block without this
  // string, so each module of the chain is asked for the string itself.
  char buf[1024];
  for (HINSTANCE h : AfxResourceSearchOrder()) {
    // Text past 1023 bytes is cut. An empty string resource counts as missing, so the next module
    // is asked.
    int n = ::LoadStringA(h, nID, buf, sizeof(buf));
    if (n > 0) {
      m_str.assign(buf, static_cast<size_t>(n));
      return TRUE;
    }
  }
  m_str.clear();
  return FALSE;
}

char* CString::GetBuffer(int nMinBufLength) {
  // The buffer grows to the requested length but never shrinks; ReleaseBuffer afterwards sets the
  // real length.
  if (nMinBufLength > GetLength()) m_str.resize(static_cast<size_t>(nMinBufLength));
  m_str.reserve(m_str.size() + 1);
  return &m_str[0];
}

char* CString::GetBufferSetLength(int nNewLength) {
  // A negative length is treated as 0.
  m_str.resize(static_cast<size_t>(std::max(nNewLength, 0)));
  return &m_str[0];
}

void CString::ReleaseBuffer(int nNewLength) {
  // A negative length cuts the string at its first NUL; otherwise it can only shrink.
  if (nNewLength < 0) {
    m_str.resize(std::strlen(m_str.c_str()));
  } else {
    m_str.resize(static_cast<size_t>(std::min(nNewLength, GetLength())));
  }
}

CString operator+(const CString& a, const CString& b) { CString r(a); r += b; return r; }
CString operator+(const CString& a, const char* b) { CString r(a); r += b; return r; }
CString operator+(const char* a, const CString& b) { CString r(a); r += b; return r; }
CString operator+(const CString& a, char b) { CString r(a); r += b; return r; }
CString operator+(char a, const CString& b) { CString r(a); r += b; return r; }

// Example: "a;b;c" with ';' gives "b" for index 1 at the second separator. Index 2 runs off the
// end with part 2 and takes the rest, "c". Index 3 returns FALSE with rString empty. A trail byte
// equal to chSep is not a separator.
BOOL AfxExtractSubString(CString& rString, LPCTSTR lpszFullString, int iSubString, char chSep) {
  rString.Empty();
  if (!lpszFullString || iSubString < 0) return FALSE;
  const std::string full = lpszFullString;
  int part = 0;
  size_t start = 0;
  bool found = false;
  ForEachChar(full, 0, [&](size_t i, size_t len) {
    if (len == 1 && full[i] == chSep) {
      if (part == iSubString) {
        rString = CString(full.substr(start, i - start));
        found = true;
        return false;
      }
      ++part;
      start = i + 1;
    }
    return true;
  });
  if (found) return TRUE;
  if (part != iSubString) return FALSE;
  rString = CString(full.substr(start));
  return TRUE;
}
