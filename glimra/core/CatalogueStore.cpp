/*
 * Connects the document to disk through ICatalogueFiles. MakeCataloguePaths derives one user's
 * folders and file, EnsureCatalogue makes them and a sound catalogue, and LoadCatalogue and
 * EditCatalogue read, or read, change and rewrite, the whole file. Failed logs the step with
 * LastError and always returns false, so a caller can return it directly.
 */
#include "CatalogueStore.h"

#include "CatalogueNames.h"
#include "Scrivel.h"

namespace glimra {

namespace {

bool Failed(ICatalogueFiles& files, const std::string& file, const char* step) {
  WriteLog(LOG_ERROR, "glimra", "catalogue %s: %s failed (error %lu)", file.c_str(), step, files.LastError());
  return false;
}

}  // namespace

// Example: folder "P" and id "42" give P\Users\42, then \Recv, \Recv\Images and
// \Recv\Recv_Info.xml below it.
bool MakeCataloguePaths(const std::string& programFolder, const std::string& userId,
                        tagCataloguePaths* paths) {
  *paths = tagCataloguePaths();
  if (programFolder.empty() || !IsAccountId(userId)) return false;
  paths->userFolder = programFolder + "\\Users\\" + userId;
  paths->catalogueFolder = paths->userFolder + "\\Recv";
  paths->imageFolder = paths->catalogueFolder + "\\Images";
  paths->file = paths->catalogueFolder + "\\Recv_Info.xml";
  return true;
}

bool LoadCatalogue(ICatalogueFiles& files, const std::string& file, CCatalogueDocument* doc) {
  std::string text;
  if (file.empty()) return false;
  if (!files.ReadText(file, &text)) return Failed(files, file, "reading");
  if (doc->Parse(text)) return true;
  WriteLog(LOG_ERROR, "glimra", "catalogue %s: not well-formed", file.c_str());
  return false;
}

bool EnsureCatalogue(ICatalogueFiles& files, const tagCataloguePaths& paths) {
  if (paths.file.empty()) return false;
  // The Users folder is made too: a fresh program folder has none.
  std::string users = paths.userFolder.substr(0, paths.userFolder.rfind('\\'));
  // Folders are made parent first, because CreateFolder makes one level at a time; its results are
  // ignored here.
  for (const std::string& folder : {users, paths.userFolder, paths.catalogueFolder, paths.imageFolder})
    if (!files.Exists(folder)) files.CreateFolder(folder);

  if (files.Exists(paths.file)) {
    std::string text;
    // A file that cannot be read now (locked, no access) is left alone.
    if (!files.ReadText(paths.file, &text)) return Failed(files, paths.file, "reading (the file is left alone)");
    CCatalogueDocument doc;
    const bool wellFormed = doc.Parse(text);
    if (wellFormed && doc.IsSound()) return true;
    // Damaged: keep it for the user, then start again from the default.
    WriteLog(LOG_ERROR, "glimra", "catalogue %s: %s; kept as .bak and written anew", paths.file.c_str(),
             wellFormed ? "it lacks RecvInfo, Groups or the default group" : "not well-formed");
    // If the .bak cannot be made, the function stops before writing, so the damaged file is never
    // overwritten without a copy.
    if (!files.MoveReplacing(paths.file, paths.file + ".bak"))
      return Failed(files, paths.file, "keeping the damaged file as .bak");
  }
  if (!files.WriteText(paths.file, CCatalogueDocument::DefaultText()))
    return Failed(files, paths.file, "writing the default catalogue");
  // The file is read back and parsed, so true means the file on disk is sound, not only the text
  // written.
  CCatalogueDocument check;
  return LoadCatalogue(files, paths.file, &check) && check.IsSound();
}

bool EditCatalogue(ICatalogueFiles& files, const std::string& file,
                   const std::function<bool(CCatalogueDocument&)>& edit) {
  CCatalogueDocument doc;
  if (!LoadCatalogue(files, file, &doc)) return false;
  if (!edit(doc)) return false;
  // Since Failed returns false, the result is WriteText's, with a log line only on failure.
  return files.WriteText(file, doc.Text()) || Failed(files, file, "saving");
}

}  // namespace glimra
