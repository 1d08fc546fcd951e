// The lists the service publishes as XML files: the web tab rights
// ("TAB.XML"), the appraisal page domains ("Domain.XML") and the published
// client version ("Ver.XML"). Portable. File layouts:
//   TAB.XML:    <xml><tab level="0" caption=".." url="host/page" own="0" image="host/pic.bmp"/>...</xml>
//   Domain.XML: <xml><domain low="1" high="99999" url="host/appraise?uid={id}"/>...</xml>
//   Ver.XML:    <xml><version major="2" minor="1" text=".."/></xml>
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "HestelApi.h"

struct tagTabPurview {
  std::string level;    // minimum user level, decimal text
  std::string caption;  // button caption
  std::string url;      // page address without its scheme
  uint8_t ownImage = 0; // 1: the image ships with the client, 0: download it
  std::string image;    // image address without its scheme (or local path)
};

struct tagDomainInfo {
  std::string low;   // lowest user id served, decimal text
  std::string high;  // highest user id served, decimal text
  std::string url;   // page address; "{id}" stands for the user id
};

struct tagVersionInfo {
  uint16_t major = 0;
  uint16_t minor = 0;
  std::string text;  // passed on to the updater
};

class HESTEL_API CTabPurview {
 public:
  // Each returns false (and leaves that list empty) for a missing or
  // malformed file. Entries without an address are skipped; at most
  // kMaxEntries are kept.
  bool ReadTabXML(const char* path);
  bool ReadDomainXML(const char* path);
  bool ReadVerXML(const char* path);
  // The same from document text (what the file readers use).
  bool ParseTabXML(const std::string& text);
  bool ParseDomainXML(const std::string& text);
  bool ParseVerXML(const std::string& text);

  int GetCount() const { return static_cast<int>(m_tabs.size()); }
  const tagTabPurview* GetTabPur(int index) const;
  int GetDomainCount() const { return static_cast<int>(m_domains.size()); }
  const tagDomainInfo* GetDomainInfo(int index) const;
  // false until a version file was read.
  bool GetVersionInfo(tagVersionInfo& info) const;
  // The domain address for one user: every "{id}" becomes the decimal id;
  // without a "{id}" the id is appended.
  static std::string CompoundDomain(int64_t userId, const std::string& url);

  static const int kMaxEntries = 1000;

 private:
  std::vector<tagTabPurview> m_tabs;
  std::vector<tagDomainInfo> m_domains;
  tagVersionInfo m_version;
  bool m_haveVersion = false;
};
