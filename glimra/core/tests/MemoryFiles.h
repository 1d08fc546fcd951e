// An in-memory file system for the catalogue tests, with the failures a real
// disk has: a save that does not happen (disk full, a killed process before
// the rename), a file that cannot be read.
#pragma once

#include <map>
#include <set>
#include <string>

#include "CatalogueStore.h"

namespace glimra {

class CMemoryFiles : public ICatalogueFiles {
 public:
  explicit CMemoryFiles(const std::string& programFolder) { folders.insert(programFolder); }

  bool Exists(const std::string& path) override { return files.count(path) || folders.count(path); }
  bool CreateFolder(const std::string& path) override {
    std::string parent = path.substr(0, path.rfind('\\'));
    if (!folders.count(parent)) return false;  // one level only
    folders.insert(path);
    return true;
  }
  bool ReadText(const std::string& path, std::string* text) override {
    auto it = files.find(path);
    if (it == files.end()) return Fail(2);  // not found
    if (unreadable.count(path)) return Fail(32);  // in use
    *text = it->second;
    return true;
  }
  bool WriteText(const std::string& path, const std::string& text) override {
    ++writes;
    if (failWrites) return Fail(112);  // disk full: the old file stays whole
    files[path] = text;
    return true;
  }
  bool MoveReplacing(const std::string& from, const std::string& to) override {
    auto it = files.find(from);
    if (it == files.end()) return Fail(2);
    files[to] = it->second;
    files.erase(it);
    return true;
  }

  unsigned long LastError() override { return error; }

  std::map<std::string, std::string> files;
  std::set<std::string> folders;
  std::set<std::string> unreadable;
  bool failWrites = false;
  int writes = 0;
  unsigned long error = 0;  // the code of the latest failure, as the system's

 private:
  bool Fail(unsigned long code) {
    error = code;
    return false;
  }
};

}  // namespace glimra
