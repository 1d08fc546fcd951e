#include "CatalogueStore.h"

#include "CatalogueNames.h"

namespace glimra {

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
  if (file.empty() || !files.ReadText(file, &text)) return false;
  return doc->Parse(text);
}

bool EnsureCatalogue(ICatalogueFiles& files, const tagCataloguePaths& paths) {
  if (paths.file.empty()) return false;
  // The Users folder is made too: a fresh program folder has none.
  std::string users = paths.userFolder.substr(0, paths.userFolder.rfind('\\'));
  for (const std::string& folder : {users, paths.userFolder, paths.catalogueFolder, paths.imageFolder})
    if (!files.Exists(folder)) files.CreateFolder(folder);

  if (files.Exists(paths.file)) {
    std::string text;
    // A file that cannot be read now (locked, no access) is left alone.
    if (!files.ReadText(paths.file, &text)) return false;
    CCatalogueDocument doc;
    if (doc.Parse(text) && doc.IsSound()) return true;
    // Damaged: keep it for the user, then start again from the default.
    if (!files.MoveReplacing(paths.file, paths.file + ".bak")) return false;
  }
  if (!files.WriteText(paths.file, CCatalogueDocument::DefaultText())) return false;
  CCatalogueDocument check;
  return LoadCatalogue(files, paths.file, &check) && check.IsSound();
}

bool EditCatalogue(ICatalogueFiles& files, const std::string& file,
                   const std::function<bool(CCatalogueDocument&)>& edit) {
  CCatalogueDocument doc;
  if (!LoadCatalogue(files, file, &doc)) return false;
  if (!edit(doc)) return false;
  return files.WriteText(file, doc.Text());
}

}  // namespace glimra
