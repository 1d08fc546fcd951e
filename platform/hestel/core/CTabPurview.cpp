/*
 * Loads three small XML documents, for tabs, domains and a version, into members. Each goes
 * through a Read...XML that reads the file and a Parse...XML that parses the text. Each parse
 * clears its own member first, and a failed read clears it as well, so no entries from an earlier
 * document remain. Tabs and domains without a url are skipped, and at most kMaxEntries of each are
 * kept. CompoundDomain builds a per-user address from a domain url.
 */
#include "CTabPurview.h"

#include <cstdio>
#include <cstdlib>

#include "XmlMarkup.h"

namespace {

// Appends the file to text and stops reading once it passes the markup size limit, still returning
// true with what was read. Callers pass an empty string.
bool ReadText(const char* path, std::string* text) {
  if (!path) return false;
  FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
    text->append(buffer, n);
    if (text->size() > xmldoc::CXmlMarkup::kMaxDocumentBytes) break;
  }
  std::fclose(f);
  return true;
}

// strtoul reads the leading decimal digits, giving 0 when there are none, and only the low 16 bits
// are kept; for example, "70000" becomes 4464.
uint16_t ToUInt16(const std::string& s) {
  return static_cast<uint16_t>(std::strtoul(s.c_str(), nullptr, 10) & 0xFFFFu);
}

}  // namespace

bool CTabPurview::ParseTabXML(const std::string& text) {
  m_tabs.clear();
  xmldoc::CXmlMarkup xml;
  if (!xml.SetDoc(text)) return false;
  while (xml.FindChildElem("tab") && GetCount() < kMaxEntries) {
    tagTabPurview tab;
    tab.level = xml.GetChildAttrib("level");
    tab.caption = xml.GetChildAttrib("caption");
    tab.url = xml.GetChildAttrib("url");
    // Only the exact value "1" sets ownImage.
    tab.ownImage = xml.GetChildAttrib("own") == "1" ? 1 : 0;
    tab.image = xml.GetChildAttrib("image");
    if (!tab.url.empty()) m_tabs.push_back(tab);
  }
  return true;
}

bool CTabPurview::ParseDomainXML(const std::string& text) {
  m_domains.clear();
  xmldoc::CXmlMarkup xml;
  if (!xml.SetDoc(text)) return false;
  while (xml.FindChildElem("domain") && GetDomainCount() < kMaxEntries) {
    tagDomainInfo domain;
    domain.low = xml.GetChildAttrib("low");
    domain.high = xml.GetChildAttrib("high");
    domain.url = xml.GetChildAttrib("url");
    if (!domain.url.empty()) m_domains.push_back(domain);
  }
  return true;
}

bool CTabPurview::ParseVerXML(const std::string& text) {
  m_haveVersion = false;
  xmldoc::CXmlMarkup xml;
  // Only the first version child is read.
  if (!xml.SetDoc(text) || !xml.FindChildElem("version")) return false;
  m_version.major = ToUInt16(xml.GetChildAttrib("major"));
  m_version.minor = ToUInt16(xml.GetChildAttrib("minor"));
  m_version.text = xml.GetChildAttrib("text");
  // The flag is set last, so a parse that fails leaves GetVersionInfo returning false.
  m_haveVersion = true;
  return true;
}

bool CTabPurview::ReadTabXML(const char* path) {
  std::string text;
  if (!ReadText(path, &text)) {
    m_tabs.clear();
    return false;
  }
  return ParseTabXML(text);
}

bool CTabPurview::ReadDomainXML(const char* path) {
  std::string text;
  if (!ReadText(path, &text)) {
    m_domains.clear();
    return false;
  }
  return ParseDomainXML(text);
}

bool CTabPurview::ReadVerXML(const char* path) {
  std::string text;
  if (!ReadText(path, &text)) {
    m_haveVersion = false;
    return false;
  }
  return ParseVerXML(text);
}

const tagTabPurview* CTabPurview::GetTabPur(int index) const {
  return index >= 0 && index < GetCount() ? &m_tabs[static_cast<size_t>(index)] : nullptr;
}

const tagDomainInfo* CTabPurview::GetDomainInfo(int index) const {
  return index >= 0 && index < GetDomainCount() ? &m_domains[static_cast<size_t>(index)] : nullptr;
}

bool CTabPurview::GetVersionInfo(tagVersionInfo& info) const {
  if (!m_haveVersion) return false;
  info = m_version;
  return true;
}

std::string CTabPurview::CompoundDomain(int64_t userId, const std::string& url) {
  const std::string id = std::to_string(static_cast<long long>(userId));
  std::string out;
  size_t from = 0, at;
  bool replaced = false;
  while ((at = url.find("{id}", from)) != std::string::npos) {
    out.append(url, from, at - from);
    out += id;
    from = at + 4;
    replaced = true;
  }
  out.append(url, from, std::string::npos);
  if (!replaced) out += id;
  return out;
}
