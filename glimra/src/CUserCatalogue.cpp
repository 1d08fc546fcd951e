/*
 * Keeps one user's picture catalogue in step with the picture files on disk. The constructor
 * resolves the user's paths once, and every other method does nothing when that failed. Adding or
 * moving a picture takes two steps. StoreFile first puts the file in the group folder, and then
 * one EditCatalogue call records the change. If that save fails, any copy made for it is deleted
 * again. Files are compared by full path and then byte by byte, so the same picture under one name
 * is reused rather than copied twice.
 */
#include "CUserCatalogue.h"

#include <windows.h>

#include "CXmlConfig.h"
#include "CatalogueNames.h"
#include "GbkText.h"
#include "GlimraModule.h"

namespace glimra {

namespace {

// Full path, for telling whether two paths name one file.
std::string FullPath(const std::string& path) {
  // MAX_PATH * 2 bytes. A longer result comes back as the needed size, which is not below sizeof
  // buffer, so the path is then compared as given.
  char buffer[MAX_PATH * 2] = {0};
  DWORD n = ::GetFullPathNameA(path.c_str(), sizeof buffer, buffer, nullptr);
  return n > 0 && n < sizeof buffer ? std::string(buffer, n) : path;
}

// The comparison ignores case. So "C:\Face\a.gif" and "c:\face\A.GIF" count as one file.
bool SameFile(const std::string& a, const std::string& b) {
  return ::lstrcmpiA(FullPath(a).c_str(), FullPath(b).c_str()) == 0;
}

// Files of different sizes, and any file that cannot be opened, count as different, so no bytes
// are read for them. For two 20000-byte files, the first reads compare 16384 bytes each, the next
// 3616, and a read of 0 ends the loop with same still true.
bool SameContent(const std::string& a, const std::string& b) {
  HANDLE fa = ::CreateFileA(a.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  HANDLE fb = ::CreateFileA(b.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  bool same = fa != INVALID_HANDLE_VALUE && fb != INVALID_HANDLE_VALUE;
  LARGE_INTEGER sa = {}, sb = {};
  same = same && ::GetFileSizeEx(fa, &sa) && ::GetFileSizeEx(fb, &sb) && sa.QuadPart == sb.QuadPart;
  char bufA[16384], bufB[16384];
  while (same) {
    DWORD ra = 0, rb = 0;
    if (!::ReadFile(fa, bufA, sizeof bufA, &ra, nullptr) || !::ReadFile(fb, bufB, sizeof bufB, &rb, nullptr) ||
        ra != rb) {
      same = false;
      break;
    }
    if (ra == 0) break;
    same = memcmp(bufA, bufB, ra) == 0;
  }
  if (fa != INVALID_HANDLE_VALUE) ::CloseHandle(fa);
  if (fb != INVALID_HANDLE_VALUE) ::CloseHandle(fb);
  return same;
}

// A directory of that name counts as absent.
bool FileExists(const std::string& path) {
  DWORD attributes = ::GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

// m_bValid is fixed here. Every public method checks it before touching the paths.
CUserCatalogue::CUserCatalogue(const char* lpszUserId) { m_bValid = CataloguePathsOf(lpszUserId, &m_paths); }

bool CUserCatalogue::Prepare() { return m_bValid && EnsureCatalogue(WindowsCatalogueFiles(), m_paths); }

tagRecv CUserCatalogue::Read() const {
  tagRecv recv;
  if (!m_bValid) return recv;
  CXmlConfig config;
  config.Load(m_paths.file.c_str());
  config.ReadFile(recv);
  return recv;
}

std::string CUserCatalogue::GroupFolder(const std::string& group) const {
  CCatalogueDocument doc;
  if (!m_bValid || !LoadCatalogue(WindowsCatalogueFiles(), m_paths.file, &doc)) return std::string();
  return JoinPath(m_paths.catalogueFolder, doc.GetImagePath(IsDefaultGroup(group)));
}

std::string CUserCatalogue::StoreFile(const std::string& source, const std::string& name,
                                      const std::string& folder, bool* copied) const {
  *copied = false;
  // The name must be a bare file name, so that nothing can be written outside folder.
  if (!gbk::IsBareFileName(name) || folder.empty()) return std::string();
  // Already in place (two user groups share one folder).
  if (SameFile(source, JoinPath(folder, name))) return name;
  // A different picture of that name keeps its name; this one gets another.
  std::string stored = MakeUniqueFileName(name, [&](const std::string& candidate) {
    std::string path = JoinPath(folder, candidate);
    return FileExists(path) && !SameContent(path, source);
  });
  if (stored.empty()) return stored;
  std::string target = JoinPath(folder, stored);
  if (FileExists(target)) return stored;  // the same picture is there already
  // TRUE makes the copy fail rather than overwrite a file that appeared since the check.
  if (!::CopyFileA(source.c_str(), target.c_str(), TRUE)) return std::string();
  *copied = true;
  return stored;
}

CUserCatalogue::Result CUserCatalogue::AddImage(const std::string& source, const std::string& group,
                                                std::string* stored) {
  stored->clear();
  // A missing file is reported before the group is checked, so it gets NoFile even when the group
  // is "默认".
  if (source.empty() || !FileExists(source)) return Result::NoFile;
  if (!m_bValid || Trimmed(group).empty() || IsDefaultGroup(group)) return Result::Refused;
  CCatalogueDocument doc;
  if (!LoadCatalogue(WindowsCatalogueFiles(), m_paths.file, &doc) || !doc.HasGroup(group)) return Result::Refused;
  // Every user group shares the catalogue's one folder for non-default groups.
  std::string folder = JoinPath(m_paths.catalogueFolder, doc.GetImagePath(false));
  bool copied = false;
  // The file is copied before the catalogue is edited, so the catalogue never names a file that is
  // not there.
  std::string name = StoreFile(source, FileNameOfPath(source), folder, &copied);
  if (name.empty()) return Result::CopyFailed;
  bool saved = EditCatalogue(WindowsCatalogueFiles(), m_paths.file,
                             [&](CCatalogueDocument& d) { return d.AddFileInfo(group, name); });
  if (!saved) {
    // The copy is deleted only if this call made it. A reused existing file stays.
    if (copied) ::DeleteFileA(JoinPath(folder, name).c_str());  // leave no stray copy
    return Result::SaveFailed;
  }
  *stored = name;
  return Result::Ok;
}

std::vector<std::string> CUserCatalogue::MoveImages(const std::string& from, const std::string& to,
                                                     const std::vector<std::string>& names) {
  // All-empty answer, returned whenever the move is refused or the save fails.
  std::vector<std::string> moved(names.size());
  // "默认" is neither emptied nor a target, and a group is no target of itself.
  if (!m_bValid || IsDefaultGroup(from) || IsDefaultGroup(to) || Trimmed(to).empty() ||
      Trimmed(from) == Trimmed(to))
    return moved;
  CCatalogueDocument doc;
  if (!LoadCatalogue(WindowsCatalogueFiles(), m_paths.file, &doc) || !doc.HasGroup(to)) return moved;
  std::string sourceFolder = JoinPath(m_paths.catalogueFolder, doc.GetImagePath(false));
  // Source and target are the same folder. StoreFile therefore finds each file already in place
  // and gives back its own name without copying.
  std::string targetFolder = sourceFolder;

  std::vector<std::string> stored(names.size());
  std::vector<bool> copied(names.size(), false);
  // Files are placed for every name before the single catalogue edit.
  for (size_t i = 0; i < names.size(); ++i) {
    bool c = false;
    stored[i] = StoreFile(JoinPath(sourceFolder, names[i]), names[i], targetFolder, &c);
    copied[i] = c;
  }
  std::vector<std::string> result(names.size());
  bool saved = EditCatalogue(WindowsCatalogueFiles(), m_paths.file, [&](CCatalogueDocument& d) {
    bool any = false;
    for (size_t i = 0; i < names.size(); ++i) {
      // Names that got no file, or that are not in from, are skipped and stay "" in result.
      if (stored[i].empty() || !d.HasFile(from, names[i])) continue;
      // Into the target first (once); out of the source only once it is there.
      bool added = false;
      if (!d.HasFile(to, stored[i])) {
        // If the picture is already in the target, it is not added again. Only the removal from
        // the source then happens.
        if (!d.AddFileInfo(to, stored[i])) continue;
        added = true;
      }
      if (!d.DelFileInfo(from, names[i])) {
        // The add is undone only if this pass made it, so a picture that was in the target
        // beforehand stays there.
        if (added) d.DelFileInfo(to, stored[i]);
        continue;
      }
      result[i] = stored[i];
      any = true;
    }
    // The lambda returns false when no picture moved.
    return any;
  });
  for (size_t i = 0; i < names.size(); ++i) {
    if (saved && !result[i].empty()) continue;
    // The copy is removed for a name that did not move, or for every name when the save failed.
    if (copied[i]) ::DeleteFileA(JoinPath(targetFolder, stored[i]).c_str());
  }
  return saved ? result : moved;
}

// Unlike AddImage, the group name is not trimmed or checked for emptiness here. Such a name simply
// matches no entry in DelFileInfo.
std::vector<bool> CUserCatalogue::DeleteImages(const std::string& group, const std::vector<std::string>& names) {
  std::vector<bool> removed(names.size(), false);
  if (!m_bValid || IsDefaultGroup(group)) return removed;
  std::vector<bool> result(names.size(), false);
  bool saved = EditCatalogue(WindowsCatalogueFiles(), m_paths.file, [&](CCatalogueDocument& d) {
    bool any = false;
    for (size_t i = 0; i < names.size(); ++i) {
      // Each entry holds DelFileInfo's own answer for that name.
      result[i] = d.DelFileInfo(group, names[i]);
      any = any || result[i];
    }
    return any;
  });
  // When the save fails, all names report false, even those the edit removed.
  return saved ? result : removed;
}

}  // namespace glimra
