/*
 * Adapts the older CXmlConfig interface to the catalogue store. Load only remembers a path. Each
 * read or edit method then loads the document from that path itself. Each edit method runs its own
 * EditCatalogue, so two calls are two separate loads and saves. CBaseXmlConfig holds only a user
 * id, and Write makes sure that user's folders and catalogue exist.
 */
#include "CXmlConfig.h"

#include "CatalogueDocument.h"
#include "CatalogueNames.h"
#include "GlimraModule.h"

using glimra::CCatalogueDocument;

// The id defaults to "0".
CBaseXmlConfig::CBaseXmlConfig() : m_strId("0") {}
CBaseXmlConfig::CBaseXmlConfig(const CBaseXmlConfig& other) : m_strId(other.m_strId) {}
CBaseXmlConfig& CBaseXmlConfig::operator=(const CBaseXmlConfig& other) {
  m_strId = other.m_strId;
  return *this;
}
CBaseXmlConfig::~CBaseXmlConfig() = default;

bool CBaseXmlConfig::SetId(const char* lpszId) {
  // A null id becomes "". Whether the user's paths can then be resolved is decided only later, by
  // Write.
  m_strId = lpszId ? lpszId : "";
  return true;
}

bool CBaseXmlConfig::Write() {
  glimra::tagCataloguePaths paths;
  // If the id cannot be turned into paths, nothing is created and the method returns false.
  if (!glimra::CataloguePathsOf(m_strId, &paths)) return false;
  return glimra::EnsureCatalogue(glimra::WindowsCatalogueFiles(), paths);
}

CXmlConfig::CXmlConfig() = default;
CXmlConfig::CXmlConfig(const CXmlConfig& other) : m_strPath(other.m_strPath) {}
CXmlConfig& CXmlConfig::operator=(const CXmlConfig& other) {
  m_strPath = other.m_strPath;
  return *this;
}
CXmlConfig::~CXmlConfig() = default;

// Nothing is read here. A wrong path shows only when a later call fails to load.
void CXmlConfig::Load(const char* lpszPath) { m_strPath = lpszPath ? lpszPath : ""; }

void CXmlConfig::TrimSpace(std::string& text) { glimra::TrimSpace(text); }

// Groups are appended to recv, which is not cleared first. If the document cannot be loaded, recv
// is left untouched.
void CXmlConfig::ReadFile(tagRecv& recv) {
  CCatalogueDocument doc;
  if (!glimra::LoadCatalogue(glimra::WindowsCatalogueFiles(), m_strPath, &doc)) return;
  for (const glimra::tagCatalogueGroup& g : doc.ReadGroups()) {
    tagRecvGroup group;
    group.name = g.name;
    group.folder = g.folder;
    for (const std::string& file : g.files) {
      tagImageItem item;
      item.name = file;
      // Only the file name is set on each item. Its other fields keep their defaults.
      group.items.push_back(item);
    }
    recv.groups.push_back(std::move(group));
  }
}

namespace {

bool Edit(const std::string& path, const std::function<bool(CCatalogueDocument&)>& edit) {
  return glimra::EditCatalogue(glimra::WindowsCatalogueFiles(), path, edit);
}

// Null pointers become "", so the document methods never receive a null.
std::string Text(const char* s) { return s ? std::string(s) : std::string(); }

}  // namespace

bool CXmlConfig::AddGroup(const char* lpszName) {
  return Edit(m_strPath, [&](CCatalogueDocument& d) { return d.AddGroup(Text(lpszName)); });
}

bool CXmlConfig::DelGroup(const char* lpszName) {
  return Edit(m_strPath, [&](CCatalogueDocument& d) { return d.DelGroup(Text(lpszName)); });
}

bool CXmlConfig::AddFileInfo(const char* lpszGroup, const char* lpszFile) {
  return Edit(m_strPath, [&](CCatalogueDocument& d) { return d.AddFileInfo(Text(lpszGroup), Text(lpszFile)); });
}

bool CXmlConfig::DelFileInfo(const char* lpszGroup, const char* lpszFile) {
  return Edit(m_strPath, [&](CCatalogueDocument& d) { return d.DelFileInfo(Text(lpszGroup), Text(lpszFile)); });
}

bool CXmlConfig::ReNameGroup(const char* lpszOldName, const char* lpszNewName) {
  return Edit(m_strPath,
              [&](CCatalogueDocument& d) { return d.ReNameGroup(Text(lpszOldName), Text(lpszNewName)); });
}

// Returns "" when the catalogue cannot be loaded, just as when it names no folder.
std::string CXmlConfig::GetImagePath(bool bDefaultGroup) {
  CCatalogueDocument doc;
  if (!glimra::LoadCatalogue(glimra::WindowsCatalogueFiles(), m_strPath, &doc)) return std::string();
  return doc.GetImagePath(bDefaultGroup);
}
