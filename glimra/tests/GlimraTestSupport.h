// What the emoticon window tests share: a host window that records what the
// picker tells its owner, a probe that reads a popup menu as it opens (and
// picks an entry), and the user folders and pictures of the tests.
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "CatalogueDocument.h"

namespace glimratest {

// A top-level window standing in for a chat window.
class CHostWindow {
 public:
  CHostWindow();
  ~CHostWindow();
  HWND Handle() const { return m_hWnd; }
  // wParam of every WM_EMOTICON_PICKED received, in order.
  std::vector<WPARAM> picks;

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  HWND m_hWnd = nullptr;
};

// Reads the first popup menu that opens on this thread while it lives, then
// closes the menu and, when choose is not 0, sends that command to the
// menu's owner as the menu would.
class CMenuProbe {
 public:
  struct Item {
    std::string text;
    UINT id = 0;
    bool grayed = false;
    std::vector<Item> sub;
  };
  explicit CMenuProbe(UINT choose = 0);
  ~CMenuProbe();
  bool opened = false;
  std::vector<Item> items;
  // The item whose text is text (also in submenus), or null.
  const Item* Find(const std::string& text) const;

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam);
  static VOID CALLBACK Close(HWND, UINT, UINT_PTR, DWORD);
  HHOOK m_hook = nullptr;
  UINT m_nChoose;
  HWND m_hOwner = nullptr;
};

// The test program's folder (the program folder the library sees).
std::string ProgramFolder();
std::string UserFolder(const std::string& id);
std::string CatalogueFile(const std::string& id);
std::string ImageFolder(const std::string& id);
// Removes a test user's folder with everything in it.
void RemoveUser(const std::string& id);
// Writes a catalogue for a test user (folders made as needed).
void WriteCatalogue(const std::string& id, const std::string& text);
// A catalogue of these groups (the first is "默认", whose pictures are built-in
// faces); the pictures of the other groups are built-in faces from firstFace
// on, copied into the user's image folder under their names.
void WriteGroups(const std::string& id,
                 const std::vector<std::pair<std::string, std::vector<std::string>>>& groups, int firstFace);
// The user's catalogue as it is on disk.
std::vector<glimra::tagCatalogueGroup> ReadCatalogue(const std::string& id);
std::vector<std::string> FilesOf(const std::vector<glimra::tagCatalogueGroup>& groups, const std::string& group);
std::vector<std::string> GroupNames(const std::vector<glimra::tagCatalogueGroup>& groups);
// A picture for the tests to add: a copy of built-in face n under name, in
// the test output folder; its full path.
std::string TestPicture(int face, const std::string& name);
bool FileExists(const std::string& path);
std::string ReadAll(const std::string& path);

// Mouse messages at a client point.
void Click(HWND hwnd, int x, int y, WPARAM keys = 0);
void RightClick(HWND hwnd, int x, int y);
void MoveMouse(HWND hwnd, int x, int y, WPARAM keys = 0);

}  // namespace glimratest
