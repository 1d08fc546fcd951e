/*
 * Holds the catalogue in one cursor-based XML markup object and reaches its parts through three
 * helpers: IntoRecvInfo resets the cursor and enters RecvInfo, IntoGroups goes on into Groups, and
 * FindGroup scans the Group siblings by trimmed GroupName. Each query and edit except Parse, Text
 * and DefaultText begins with a fresh descent through these helpers, so none depends on where an
 * earlier call left the cursor. An edit then steps into the found group and adds, removes or
 * rewrites one element, and Text serialises the result.
 */
#include "CatalogueDocument.h"

#include "CatalogueNames.h"
#include "GbkText.h"

namespace glimra {

namespace {

// The default template, blanks included; the faces are added after it.
const char kTemplate[] =
    "<RecvInfo><DefaultPath> ..\\..\\..\\Face </DefaultPath><RelativePath> .\\Images </RelativePath>"
    "<Groups><Group> <GroupName>\xC4\xAC\xC8\xCF</GroupName><FileInfo> </FileInfo></Group></Groups>"
    "</RecvInfo>";

}  // namespace

bool CCatalogueDocument::Parse(const std::string& text) { return m_xml.SetDoc(text); }

// Builds the text in a throwaway document: the template gives RecvInfo, both paths and an empty
// default group, and AddFileInfo then appends "0.gif" to "123.gif" in order.
std::string CCatalogueDocument::DefaultText() {
  CCatalogueDocument doc;
  doc.Parse(kTemplate);
  for (int n = 0; n < kBuiltInFaces; ++n)
    doc.AddFileInfo(kDefaultGroup, std::to_string(n) + ".gif");
  return doc.Text();
}

bool CCatalogueDocument::IntoRecvInfo() const {
  // ResetPos returns the cursor to the top level, so the search for RecvInfo does not depend on
  // the previous call's position.
  m_xml.ResetPos();
  return m_xml.FindElem("RecvInfo") && m_xml.IntoElem();
}

bool CCatalogueDocument::IntoGroups() const {
  return IntoRecvInfo() && m_xml.FindElem("Groups") && m_xml.IntoElem();
}

bool CCatalogueDocument::FindGroup(const std::string& name) const {
  // The scan continues from the cursor's current sibling, so a caller must have just entered
  // Groups to get the first match; a Group without GroupName compares as empty.
  const std::string wanted = Trimmed(name);
  while (m_xml.FindElem("Group")) {
    m_xml.IntoElem();
    std::string stored;
    if (m_xml.FindElem("GroupName")) stored = Trimmed(m_xml.GetData());
    m_xml.OutOfElem();
    if (stored == wanted) {
      // Up to Groups and back: the group stays current with no current
      // child, so a descent starts at its first child.
      m_xml.OutOfElem();
      m_xml.IntoElem();
      return true;
    }
  }
  return false;
}

bool CCatalogueDocument::IsSound() const { return IntoGroups() && FindGroup(kDefaultGroup); }

// The chosen text passes through SafeGroupFolder, so the result is trimmed and falls back to the
// template folder when it would leave the catalogue folder.
std::string CCatalogueDocument::GetImagePath(bool defaultGroup) const {
  if (!IntoRecvInfo()) return std::string();
  std::string defaultPath, relativePath;
  if (m_xml.FindElem("DefaultPath")) defaultPath = m_xml.GetData();
  if (m_xml.FindElem("RelativePath")) relativePath = m_xml.GetData();
  return SafeGroupFolder(defaultGroup, defaultGroup ? defaultPath : relativePath);
}

// Each Group becomes one entry, even one with no name, and FileName entries failing
// gbk::IsBareFileName are dropped, so files can be shorter than the FileInfo list.
std::vector<tagCatalogueGroup> CCatalogueDocument::ReadGroups() const {
  std::vector<tagCatalogueGroup> groups;
  if (!IntoRecvInfo()) return groups;
  std::string defaultPath, relativePath;
  if (m_xml.FindElem("DefaultPath")) defaultPath = m_xml.GetData();
  if (m_xml.FindElem("RelativePath")) relativePath = m_xml.GetData();
  if (!m_xml.FindElem("Groups") || !m_xml.IntoElem()) return groups;
  while (m_xml.FindElem("Group")) {
    tagCatalogueGroup group;
    m_xml.IntoElem();
    if (m_xml.FindElem("GroupName")) {
      group.name = Trimmed(m_xml.GetData());
      bool isDefault = group.name == kDefaultGroup;
      group.folder = SafeGroupFolder(isDefault, isDefault ? defaultPath : relativePath);
    }
    if (m_xml.FindElem("FileInfo")) {
      m_xml.IntoElem();
      while (m_xml.FindElem("FileName")) {
        std::string file = Trimmed(m_xml.GetData());
        if (gbk::IsBareFileName(file)) group.files.push_back(file);
      }
      m_xml.OutOfElem();
    }
    // Leaving the Group puts the cursor back among the Groups siblings; without it the next
    // FindElem("Group") would search inside this group.
    m_xml.OutOfElem();
    groups.push_back(std::move(group));
  }
  return groups;
}

bool CCatalogueDocument::HasGroup(const std::string& name) const {
  return IntoGroups() && FindGroup(name);
}

// Only the first group of the name is searched, so a file held by a later duplicate is not found;
// a group without FileInfo has no files.
bool CCatalogueDocument::HasFile(const std::string& group, const std::string& file) const {
  if (!IntoGroups() || !FindGroup(group)) return false;
  m_xml.IntoElem();
  if (!m_xml.FindElem("FileInfo")) return false;
  m_xml.IntoElem();
  const std::string wanted = Trimmed(file);
  while (m_xml.FindElem("FileName"))
    if (Trimmed(m_xml.GetData()) == wanted) return true;
  return false;
}

bool CCatalogueDocument::AddGroup(const std::string& name) {
  if (Trimmed(name).empty() || !IntoGroups()) return false;
  // Inside Groups nothing is current yet: the new group goes to the end.
  return m_xml.AddElem("Group") && m_xml.AddChildElem("GroupName", name) &&
         m_xml.AddChildElem("FileInfo");
}

bool CCatalogueDocument::DelGroup(const std::string& name) {
  return IntoGroups() && FindGroup(name) && m_xml.RemoveElem();
}

bool CCatalogueDocument::AddFileInfo(const std::string& group, const std::string& file) {
  if (!gbk::IsBareFileName(Trimmed(file))) return false;
  if (!IntoGroups() || !FindGroup(group)) return false;
  m_xml.IntoElem();
  if (!m_xml.FindElem("FileInfo")) {
    // A group without a file list gets one after its name.
    m_xml.FindElem("GroupName");
    if (!m_xml.AddElem("FileInfo")) return false;
  }
  // With nothing current inside FileInfo, the new FileName goes to its end, as the group does in
  // AddGroup; no duplicate check is made.
  return m_xml.IntoElem() && m_xml.AddElem("FileName", file);
}

bool CCatalogueDocument::DelFileInfo(const std::string& group, const std::string& file) {
  if (!IntoGroups() || !FindGroup(group)) return false;
  m_xml.IntoElem();
  if (!m_xml.FindElem("FileInfo")) return false;
  m_xml.IntoElem();
  const std::string wanted = Trimmed(file);
  while (m_xml.FindElem("FileName")) {
    if (Trimmed(m_xml.GetData()) == wanted) return m_xml.RemoveElem();
  }
  return false;
}

// The first group named from is skipped once, and any other group named to refuses the rename.
// Example: with groups A, B, A, renaming A to C succeeds, but renaming A to A fails on the third
// group.
bool CCatalogueDocument::ReNameGroup(const std::string& oldName, const std::string& newName) {
  const std::string from = Trimmed(oldName), to = Trimmed(newName);
  if (from == kDefaultGroup || to.empty() || to == kDefaultGroup) return false;
  // The new name may be the group's own, never another group's.
  bool seenOld = false;
  for (const tagCatalogueGroup& g : ReadGroups()) {
    if (!seenOld && g.name == from) {
      seenOld = true;
      continue;
    }
    if (g.name == to) return false;
  }
  if (!seenOld || !IntoGroups() || !FindGroup(from)) return false;
  m_xml.IntoElem();
  // The new name is stored as given, blanks included; lookups trim, so the blanks do not change
  // later matches.
  return m_xml.FindElem("GroupName") && m_xml.SetData(newName);
}

}  // namespace glimra
