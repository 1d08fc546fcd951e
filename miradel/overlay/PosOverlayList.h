// Any number of further texts and pictures, each at a point the caller
// gave; drawn in the order they were added, texts first. Windows only.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>

#include "ImageOverlay.h"
#include "TextOverlay.h"

class CPosOverlayList {
 public:
  CPosOverlayList();
  virtual ~CPosOverlayList();
  CPosOverlayList(const CPosOverlayList&) = delete;
  CPosOverlayList& operator=(const CPosOverlayList&) = delete;

  // Replaces the text at (x, y); null removes it.
  void SetTextAt(const char* text, int x, int y);
  // Replaces the picture at (x, y); null, or a file that cannot be opened, removes it.
  void SetImageAt(const char* path, int x, int y);
  void SetFormat(const DIBHEADER* frame);
  void Apply(uint8_t* frame, size_t length);
  int Count() const { return m_count; }

 private:
  template <class T> struct tagEntry {
    int x, y;
    int enabled;
    std::unique_ptr<T> overlay;
  };
  template <class T> void Remove(std::list<tagEntry<T>>& list, int x, int y);
  template <class T> void Append(std::list<tagEntry<T>>& list, int x, int y, std::unique_ptr<T> overlay);

  CRITICAL_SECTION m_lock;
  std::list<tagEntry<CTextOverlay>> m_texts;
  std::list<tagEntry<CImageOverlay>> m_images;
  int m_count = 0;
  DIBHEADER m_frame = {};
  bool m_haveFrame = false;
};
