/*
 * Loads advert entries from an XML document into m_adverts and hands out copies by index.
 * loadAdvertXML reads the file within the markup parser's byte limit and passes the text to
 * ParseAdvertXML. ParseAdvertXML clears the list before parsing, so a failed read or parse leaves
 * it empty. At most kMaxEntries advert children are kept.
 */
#include "CDownloadXML.h"

#include "FileBytes.h"
#include "XmlMarkup.h"

bool CDownloadXML::ParseAdvertXML(const std::string& text) {
  m_adverts.clear();
  xmldoc::CXmlMarkup xml;
  if (!xml.SetDoc(text)) return false;
  while (xml.FindChildElem("advert") && GetAdvertCount() < kMaxEntries) {
    tagAdvertDownloadEx advert;
    advert.place = xml.GetChildAttrib("place");
    advert.name = xml.GetChildAttrib("name");
    advert.text = xml.GetChildAttrib("text");
    advert.picture = xml.GetChildAttrib("picture");
    advert.link = xml.GetChildAttrib("link");
    advert.kind = xml.GetChildAttrib("kind");
    advert.extra = xml.GetChildAttrib("extra");
    m_adverts.push_back(advert);
  }
  return true;
}

bool CDownloadXML::loadAdvertXML(const char* path) {
  std::string text;
  if (!hestel::ReadWholeFile(path, xmldoc::CXmlMarkup::kMaxDocumentBytes, &text)) {
    m_adverts.clear();
    return false;
  }
  return ParseAdvertXML(text);
}

bool CDownloadXML::ReadAdvertXML(int index, tagAdvertDownloadEx& advert) const {
  if (index < 0 || index >= GetAdvertCount()) return false;
  advert = m_adverts[static_cast<size_t>(index)];
  return true;
}
