// The advert list the service publishes as "advertise.xml". Portable.
// File layout (one element per advert, every attribute optional):
//   <xml><advert place="3" name=".." text=".." picture="host/Upload/a.gif"
//                link=".." kind="1" extra=".."/>...</xml>
// kind "0" is a text advert, "1" a picture advert; others are the reader's
// callers' to skip.
#pragma once

#include <string>
#include <vector>

#include "HestelApi.h"

// One advert's seven texts, in the order the file gives them.
struct tagAdvertDownloadEx {
  std::string place;    // where it is shown, decimal text (the panel's line is 3)
  std::string name;     // its name
  std::string text;     // the text shown
  std::string picture;  // picture address without its scheme
  std::string link;     // where a click leads
  std::string kind;     // "0" text, "1" picture
  std::string extra;    // carried, unused
};

class HESTEL_API CDownloadXML {
 public:
  // False (and no entries) for a missing or malformed file; at most
  // kMaxEntries are kept.
  bool loadAdvertXML(const char* path);
  bool ParseAdvertXML(const std::string& text);
  int GetAdvertCount() const { return static_cast<int>(m_adverts.size()); }
  // False for an index out of range.
  bool ReadAdvertXML(int index, tagAdvertDownloadEx& advert) const;

  static constexpr int kMaxEntries = 200;

 private:
  std::vector<tagAdvertDownloadEx> m_adverts;
};
