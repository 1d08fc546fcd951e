// One user's emoticon catalogue as the picker and the manager change it:
// pictures are copied into a group's folder under a name no other picture
// has, recorded in the target group before they leave the source group, and
// several pictures change in one save. The built-in group "默认" is never a
// target: nothing is ever written into the program's face folder.
#pragma once

#include <string>
#include <vector>

#include "CatalogueStore.h"
#include "GlimraRecords.h"

namespace glimra {

class CUserCatalogue {
 public:
  explicit CUserCatalogue(const char* lpszUserId);

  bool IsValid() const { return m_bValid; }
  const tagCataloguePaths& Paths() const { return m_paths; }
  // Folders, and the default catalogue when missing or damaged.
  bool Prepare();
  tagRecv Read() const;
  // The folder of a group's pictures: catalogue folder + the catalogue's
  // folder for the default group or for every other group.
  std::string GroupFolder(const std::string& group) const;

  enum class Result { Ok, NoFile, Refused, CopyFailed, SaveFailed };
  // Adds the picture file at source to a user group; *stored gets the name it
  // has in the group's folder.
  Result AddImage(const std::string& source, const std::string& group, std::string* stored);
  // Moves pictures (by name) of group from to group to. The result holds, for
  // each name, its name in the target, or "" when it did not move.
  std::vector<std::string> MoveImages(const std::string& from, const std::string& to,
                                      const std::vector<std::string>& names);
  // Removes pictures from a user group (their files stay); which ones went.
  std::vector<bool> DeleteImages(const std::string& group, const std::vector<std::string>& names);

 private:
  // Copies source into folder under a free name (reusing a file that is the
  // same picture); "" when it cannot.
  std::string StoreFile(const std::string& source, const std::string& name, const std::string& folder,
                        bool* copied) const;

  tagCataloguePaths m_paths;
  bool m_bValid = false;
};

}  // namespace glimra
