// The emoticon catalogue on disk: the user's folders, the first write of the
// default catalogue, repair of a damaged file, and edits that load, change and
// save the whole file. Every save replaces the file in one step (a temporary
// file renamed over it), so an interrupted save leaves the previous catalogue.
// Portable: the files are reached through ICatalogueFiles.
#pragma once

#include <functional>
#include <string>

#include "CatalogueDocument.h"

namespace glimra {

class ICatalogueFiles {
 public:
  virtual ~ICatalogueFiles() = default;
  // A file or folder of that path exists.
  virtual bool Exists(const std::string& path) = 0;
  // Creates one folder level; true when it exists afterwards.
  virtual bool CreateFolder(const std::string& path) = 0;
  // The whole file; false when it cannot be read.
  virtual bool ReadText(const std::string& path, std::string* text) = 0;
  // Replaces the file with text in one step (never half written).
  virtual bool WriteText(const std::string& path, const std::string& text) = 0;
  // Renames a file, replacing the target.
  virtual bool MoveReplacing(const std::string& from, const std::string& to) = 0;
  // The system's code of the calling thread's latest failed call above
  // (GetLastError, errno); 0 when none is known.
  virtual unsigned long LastError() { return 0; }
};

// Where one user's catalogue lives, under the program folder:
// Users\<id>, Users\<id>\Recv, Users\<id>\Recv\Images, Recv\Recv_Info.xml.
struct tagCataloguePaths {
  std::string userFolder;
  std::string catalogueFolder;
  std::string imageFolder;
  std::string file;
};

// false (paths empty) when the id is not an account number or the program
// folder is empty: a user id never names a folder outside Users.
bool MakeCataloguePaths(const std::string& programFolder, const std::string& userId,
                        tagCataloguePaths* paths);

// Makes the user's folders and, when the catalogue is missing, writes the
// default one in a single save. A catalogue that is readable but not well-formed,
// or lacks RecvInfo, Groups or the group "默认", is kept as "Recv_Info.xml.bak"
// and written anew. true when a sound catalogue is there afterwards. The log
// (channel "glimra") says why a catalogue was replaced, and which step
// failed with the system's code.
bool EnsureCatalogue(ICatalogueFiles& files, const tagCataloguePaths& paths);

// Reads the catalogue file; false when it is missing, unreadable or not
// well-formed.
bool LoadCatalogue(ICatalogueFiles& files, const std::string& file, CCatalogueDocument* doc);

// Loads the file, runs edit on it and, when edit returns true, saves it.
// The result is the save's, or false when loading or the edit failed (nothing
// is written then).
bool EditCatalogue(ICatalogueFiles& files, const std::string& file,
                   const std::function<bool(CCatalogueDocument&)>& edit);

}  // namespace glimra
