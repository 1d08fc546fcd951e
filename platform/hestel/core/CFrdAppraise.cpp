/*
 * Reads an appraisal document whose root is FrdAppraise. The root has an optional time attribute
 * and up to kMaxAppraisals Appraise children, each with words, a class and an author.
 * ReadFrdAppXML reads the file in 8 KB pieces, gives up past 4 MB and passes the text to
 * ReadFrdAppText. Both clear the list and the time first, so any failure leaves them empty and
 * zero. GetFrdAppInfo returns a pointer into m_items, which the next read clears.
 */
#include "CFrdAppraise.h"

#include <fstream>
#include <iterator>

#include "XmlMarkup.h"

namespace {

const size_t kMaxFileBytes = 4u * 1024u * 1024u;

// Keeps only ASCII letters, digits and '_', at most 32 of them; for example, "big red!" becomes
// "bigred".
std::string StyleName(const std::string& value) {
  std::string out;
  for (char c : value) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    if (ok && out.size() < 32) out += c;
  }
  return out;
}

// A decimal number of seconds; false for anything else.
bool ParseTime(const std::string& text, long* value) {
  // Eleven characters fit a sign and ten digits, which covers "-2147483648", and so many digits
  // cannot overflow long long before the range check.
  if (text.empty() || text.size() > 11) return false;
  long long v = 0;
  size_t i = 0;
  bool negative = text[0] == '-';
  if (negative) i = 1;
  if (i >= text.size()) return false;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + (text[i] - '0');
  }
  if (negative) v = -v;
  if (v < -2147483647LL - 1 || v > 2147483647LL) return false;
  *value = static_cast<long>(v);
  return true;
}

}  // namespace

CFrdAppraise::CFrdAppraise() = default;
CFrdAppraise::~CFrdAppraise() = default;

bool CFrdAppraise::ReadFrdAppXML(const char* pszPath) {
  m_items.clear();
  m_time = 0;
  if (!pszPath || !*pszPath) return false;
  std::ifstream in(pszPath, std::ios::binary);
  if (!in) return false;
  std::string text;
  char buf[8192];
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    text.append(buf, static_cast<size_t>(in.gcount()));
    if (text.size() > kMaxFileBytes) return false;
  }
  return ReadFrdAppText(text);
}

bool CFrdAppraise::ReadFrdAppText(const std::string& text) {
  m_items.clear();
  m_time = 0;
  xmldoc::CXmlMarkup xml;
  if (!xml.SetDoc(text) || !xml.FindElem("FrdAppraise")) return false;
  long time = 0;
  std::string timeText = xml.GetAttrib("time");
  // A missing time leaves 0, but a time that is not a plain decimal fails the whole read.
  if (!timeText.empty() && !ParseTime(timeText, &time)) return false;
  while (xml.FindChildElem("Appraise") && static_cast<int>(m_items.size()) < kMaxAppraisals) {
    tagFrdAppraise item;
    item.strWords = xml.GetChildAttrib("words");
    // The words come from the attribute or, failing that, from the element text. Entries with
    // neither are skipped and do not count toward kMaxAppraisals.
    if (item.strWords.empty()) item.strWords = xml.GetChildData();
    item.strClass = StyleName(xml.GetChildAttrib("class"));
    item.strAuthor = xml.GetChildAttrib("author");
    if (!item.strWords.empty()) m_items.push_back(item);
  }
  // The time is stored only once parsing has succeeded.
  m_time = time;
  return true;
}

tagFrdAppraise* CFrdAppraise::GetFrdAppInfo(int nIndex) {
  if (nIndex < 0 || nIndex >= static_cast<int>(m_items.size())) return nullptr;
  return &m_items[static_cast<size_t>(nIndex)];
}
