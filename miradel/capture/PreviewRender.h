// The preview windows of a capture session: each converts the captured
// frame into its renderer's format, draws its overlays on it and draws it
// into its window; the list hands out render ids and passes every frame to
// all previews on the session's worker thread. Windows only.
#pragma once

#include <windows.h>

#include <memory>

#include "WorkerThread.h"
#include "overlay/ImageOverlay.h"
#include "overlay/PosOverlayList.h"
#include "overlay/TextOverlay.h"
#include "picture/DibConverter.h"
#include "render/VideoRender.h"

// Where a preview leaves the 24-bit picture of the H.323 send mode.
struct tagRawFrame {
  uint8_t* buffer;   // null: no raw frame is made
  size_t capacity;
  uint32_t* length;  // set to the picture's size when one was made
};

class CPreviewRender {
 public:
  CPreviewRender();
  virtual ~CPreviewRender();
  CPreviewRender(const CPreviewRender&) = delete;
  CPreviewRender& operator=(const CPreviewRender&) = delete;

  BOOL Open(HWND window, const DIBHEADER* captureFormat);
  void Close();
  void Reopen(const DIBHEADER* captureFormat);
  void SetRect(const RECT& rect);
  void Enable(int on) { m_enabled = on; }
  void SetText(const char* text);
  void SetImage(const char* path, int mode);
  void SetTextAt(const char* text, POINT at) { m_positioned.SetTextAt(text, at.x, at.y); }
  void SetImageAt(const char* path, POINT at) { m_positioned.SetImageAt(path, at.x, at.y); }
  // 1 when the current picture was written, else 0.
  int SavePicture(const char* path);
  void Render(const uint8_t* frame, uint32_t length, const tagRawFrame* raw);

 private:
  bool MakeRawFrame(const tagRawFrame& raw);

  CDibConverter m_converter;
  volatile LONG m_textOn = 0;
  std::unique_ptr<CTextOverlay> m_textOverlay;
  std::unique_ptr<CImageOverlay> m_imageOverlay;
  volatile LONG m_imageOn = 0;
  HWND m_window = nullptr;
  CRITICAL_SECTION m_lock;
  CVideoRender m_renderer;
  std::unique_ptr<uint8_t[]> m_picture;
  size_t m_pictureBytes = 0;
  RECT m_videoRect = {0, 0, 1, 1};
  VIDEOFORMAT m_pictureFormat = {};
  DIBHEADER m_captureFormat = {};
  volatile LONG m_enabled = 1;
  CPosOverlayList m_positioned;
};

class CPreviewRenderList {
 public:
  CPreviewRenderList();
  virtual ~CPreviewRenderList();
  CPreviewRenderList(const CPreviewRenderList&) = delete;
  CPreviewRenderList& operator=(const CPreviewRenderList&) = delete;

  // A new preview of window; returns its id (0 only when out of memory).
  unsigned long AddRender(HWND window);
  void RemoveRender(unsigned long id);
  void SetFormat(const DIBHEADER* captureFormat);
  void RenderAll(const uint8_t* frame, uint32_t length, const tagRawFrame* raw);
  int GetCount() const { return m_count; }
  void Clear();

  // Per-id operations: 0 for an unknown id.
  int SetRect(unsigned long id, const RECT& rect);
  int Enable(unsigned long id, int on);
  int SetText(unsigned long id, const char* text);
  int SetImage(unsigned long id, const char* path, int mode);
  int SetImageAt(unsigned long id, const char* path, POINT at);
  int SetTextAt(unsigned long id, const char* text, POINT at);
  int SavePicture(unsigned long id, const char* path);
  CPreviewRender* FindRender(unsigned long id);

 private:
  // Runs action on the preview with that id: 1, or 0 for an unknown id.
  template <class Action> int WithRender(unsigned long id, Action action) {
    CPreviewRender* p = FindRender(id);
    if (!p) return 0;
    action(*p);
    return 1;
  }

  struct tagEntry {
    unsigned long id;
    int flag;
    CPreviewRender* preview;
    tagEntry* next;
  };

  DIBHEADER m_captureFormat = {};
  unsigned long m_nextId = 1;
  CRITICAL_SECTION m_lock;
  tagEntry* m_entries = nullptr;
  volatile LONG m_count = 0;
};
