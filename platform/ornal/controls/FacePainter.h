// Face pictures for Ornal's controls: files loaded once and kept, drawn
// stretched, greyed for an off-line contact, with a small presence mark.
#pragma once

#include <windows.h>

#include <map>
#include <string>

#include "OrnalApi.h"

class ORNAL_API CFacePainter {
 public:
  CFacePainter() = default;
  ~CFacePainter();
  CFacePainter(const CFacePainter&) = delete;
  CFacePainter& operator=(const CFacePainter&) = delete;

  void SetFolder(const std::string& programFolder) { m_strFolder = programFolder; }
  const std::string& GetFolder() const { return m_strFolder; }
  // The picture of a standard face (a number outside the shipped faces shows
  // face 4) or of a custom face (a bare file name under Images\CustomFace;
  // anything else, or a missing file, gives the standard face).
  HBITMAP FaceBitmap(bool customFace, const std::string& customFile, int face);
  // Draws the picture into (x, y, size x size); greyed when grey is set.
  static void Draw(HDC hdc, HBITMAP bmp, int x, int y, int size, bool grey);
  // A small mark at the bottom right of a face for away, busy and invisible.
  static void DrawPresenceMark(HDC hdc, int x, int y, int size, unsigned char status);

 private:
  HBITMAP Load(const std::string& path);
  std::string m_strFolder;
  std::map<std::string, HBITMAP> m_cache;  // path -> picture (null: not loadable)
};
