// Where test programs write their files: the folder that $VESK_TEST_OUTPUT
// names (ctest sets it to the build folder's test-output), never the current
// folder. A missing setting fails the test that asked instead of writing
// somewhere else. Portable: used by the host build and under Wine.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace testoutput {

// The output folder, created when missing; empty (and a test failure) when
// $VESK_TEST_OUTPUT is not set.
inline std::string Folder() {
  const char* setting = std::getenv("VESK_TEST_OUTPUT");
  if (!setting || !*setting) {
    ADD_FAILURE() << "VESK_TEST_OUTPUT is not set: run the tests through ctest";
    return std::string();
  }
  std::string dir = setting;
#ifdef _WIN32
  // Under Wine the setting holds a Unix path; Wine maps / to drive Z:.
  if (dir[0] == '/') {
    for (char& c : dir)
      if (c == '/') c = '\\';
    dir = "Z:" + dir;
  }
  CreateDirectoryA(dir.c_str(), nullptr);
#else
  mkdir(dir.c_str(), 0755);
#endif
  return dir;
}

// A file in the output folder; empty when there is no folder.
inline std::string Path(const std::string& name) {
  const std::string dir = Folder();
  if (dir.empty()) return std::string();
#ifdef _WIN32
  return dir + "\\" + name;
#else
  return dir + "/" + name;
#endif
}

}  // namespace testoutput
