// The emoticon catalogue ("Recv_Info.xml") as a document in memory: read its
// groups, and edit it one element at a time. Portable (no <windows.h>); the
// XML engine is Hestel's cursor-based markup. Names are GBK.
//
//   <RecvInfo><DefaultPath/><RelativePath/><Groups>
//     <Group><GroupName/><FileInfo><FileName/>...</FileInfo></Group>...
//   </Groups></RecvInfo>
//
// Group and file names are compared trimmed (blanks only), byte for byte; an
// edit acts on the first group of a name.
#pragma once

#include <XmlMarkup.h>

#include <string>
#include <vector>

namespace glimra {

// One group as read: its name, the folder of its images (relative to the
// catalogue folder) and its file names, all trimmed, in file order.
struct tagCatalogueGroup {
  std::string name;
  std::string folder;
  std::vector<std::string> files;
};

class CCatalogueDocument {
 public:
  // The number of built-in faces ("0.gif" .. "123.gif") of the default group.
  static const int kBuiltInFaces = 124;

  // false when the text is not well-formed XML (the document is then empty).
  bool Parse(const std::string& text);
  std::string Text() const { return m_xml.GetDoc(); }

  // The catalogue of a new user: the default template with the built-in faces.
  static std::string DefaultText();

  // RecvInfo with Groups below it and a group "默认": what every reader needs.
  bool IsSound() const;

  // Every group in file order. The folder follows DefaultPath for "默认" and
  // RelativePath otherwise, limited to safe folders (SafeGroupFolder); file
  // names that are not bare file names are left out. Without a GroupName the
  // name and folder stay empty.
  std::vector<tagCatalogueGroup> ReadGroups() const;

  // Trimmed DefaultPath (true) or RelativePath (false), as stored; empty when
  // missing.
  std::string GetImagePath(bool defaultGroup) const;

  bool HasGroup(const std::string& name) const;
  bool HasFile(const std::string& group, const std::string& file) const;

  // Appends an empty group; false for an empty name or without RecvInfo and
  // Groups. Another group of the same name is allowed (edits find the first).
  bool AddGroup(const std::string& name);
  // Removes the first group of that name with its file list.
  bool DelGroup(const std::string& name);
  // Appends a file name to the first group of that name (making its FileInfo
  // when it has none); false for a name that is not a bare file name.
  bool AddFileInfo(const std::string& group, const std::string& file);
  // Removes the first equal file name from the first group of that name.
  bool DelFileInfo(const std::string& group, const std::string& file);
  // Renames the first group of the old name. Refused: renaming "默认", and a
  // new name that is empty, "默认" or the name of another group.
  bool ReNameGroup(const std::string& oldName, const std::string& newName);

 private:
  // Moves the cursor into RecvInfo; false when missing.
  bool IntoRecvInfo() const;
  // Moves the cursor into Groups (inside RecvInfo); false when missing.
  bool IntoGroups() const;
  // With the cursor inside Groups: finds the first Group of that trimmed name
  // and leaves it current with no current child; false when none.
  bool FindGroup(const std::string& name) const;

  mutable xmldoc::CXmlMarkup m_xml;  // the cursor moves in const reads too
};

}  // namespace glimra
