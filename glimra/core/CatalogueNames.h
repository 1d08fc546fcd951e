// Rules for the names and folders of the emoticon catalogue: trimming, which
// names may become paths, unique names for copied images, and the folders that
// a catalogue may name. Portable (no <windows.h>); texts are GBK.
#pragma once

#include <functional>
#include <string>

namespace glimra {

// "默认" in GBK: the built-in group, whose images are the program's faces.
extern const char kDefaultGroup[];
// The folders of the default catalogue, relative to the catalogue folder.
extern const char kDefaultFacePath[];   // "..\..\..\Face"
extern const char kDefaultImagePath[];  // ".\Images"

// Removes blanks (0x20 only) from both ends in place.
void TrimSpace(std::string& text);
std::string Trimmed(const std::string& text);

// Whether the trimmed name is the built-in group "默认".
bool IsDefaultGroup(const std::string& name);


// An account number as the user folder's name: 1 to 20 decimal digits.
bool IsAccountId(const std::string& id);

// The folder a group's images lie in, relative to the catalogue folder: the
// catalogue's text when it stays inside the catalogue folder (or, for the
// default group, is the built-in face folder), else the default template's
// folder. So a tampered catalogue never points copies or pictures elsewhere.
// An empty text stays empty: the catalogue folder itself.
std::string SafeGroupFolder(bool defaultGroup, const std::string& text);

// name itself when taken(name) is false, else "stem(1).ext", "stem(2).ext"...
// the first one not taken; empty when none of the first 9999 is free.
std::string MakeUniqueFileName(const std::string& name,
                               const std::function<bool(const std::string&)>& taken);

// Joins folder parts with '\', leaving out empty parts.
std::string JoinPath(const std::string& a, const std::string& b);
std::string JoinPath(const std::string& a, const std::string& b, const std::string& c);

// The file name after the last '\' or '/' of a path (GBK-aware).
std::string FileNameOfPath(const std::string& path);

}  // namespace glimra
