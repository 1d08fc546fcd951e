// The data model's files: a root element holding one level of named text
// elements. Reading never fails hard: a missing or damaged file gives what
// could be read (possibly nothing).
#pragma once

#include <map>
#include <string>

namespace dunmark {

typedef std::map<std::string, std::string> ValueMap;

// Parses "<Root><Key>value</Key>...</Root>"; unknown shapes end the parse.
ValueMap ParseFlatXml(const std::string& text);
std::string FormatFlatXml(const char* root, const ValueMap& values);

bool ReadFlatXmlFile(const std::string& path, ValueMap& values);
bool WriteFlatXmlFile(const std::string& path, const char* root, const ValueMap& values);
// Creates a folder and its parents; true when it exists afterwards.
bool MakeFolders(const std::string& path);

}  // namespace dunmark
