// Carries the frames of one side of a video call from the call object's
// thread to the video page and draws them: the frame callback scales each
// frame to the width of the target (at most 640), queues it and posts
// WM_VIDEO_FRAME (wParam the view) to the page; the page paints the newest
// frame into a static control's device context, older ones are dropped.
// Unsound frames are dropped in the callback. Bottom-up frames are drawn
// with DrawDib, top-down ones through a DIB section; with the inset on, the
// target's bottom-right corner of the inset's size stays undrawn (a small
// picture lies there).
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "IAVCallObject.h"
#include "TolvanApi.h"
#include "VideoFrameQueue.h"

class CWnd;

const UINT WM_VIDEO_FRAME = WM_USER + 129;

class TOLVAN_API CVideoFrameView {
 public:
  explicit CVideoFrameView(CWnd* owner = nullptr) : m_pOwner(owner) {}
  ~CVideoFrameView();
  CVideoFrameView(const CVideoFrameView&) = delete;
  CVideoFrameView& operator=(const CVideoFrameView&) = delete;

  void SetOwner(CWnd* owner) { m_pOwner = owner; }
  // The rectangle drawn into; the current frame becomes a black one of
  // its size (24 bits) until a frame arrives.
  void SetTargetRect(const RECT& rect);
  // The frame callback (the call object's thread); user is the view.
  static int OnFrame(void* user, VideoFrameInfo* frame);
  // Draws the newest frame (or the last one again); false when disabled,
  // without a target or without a frame.
  bool Paint(HDC dc);
  void DiscardOne() { m_queue.DiscardOne(); }
  void SetEnabled(uint8_t on) { m_bEnabled = on != 0; }
  void SetInset(uint8_t on) { m_bInset = on != 0; }
  void SetInsetSize(uint16_t width, uint16_t height) {
    m_wInsetWidth = width;
    m_wInsetHeight = height;
  }
  // One more value a caller may keep with the view; the view never reads it.
  void SetUserValue(uint32_t value) { m_dwUserValue = value; }
  size_t Waiting() { return m_queue.Count(); }
  // The frame last painted (the black one before the first).
  const tagVideoFrame* Current() const { return m_pCurrent.get(); }
  // Frames that arrived, unsound ones not counted.
  unsigned Received() const { return m_nReceived; }

 private:
  // Stretches the current frame's part (source rectangle in picture rows
  // from the top) into a destination rectangle.
  bool Draw(HDC dc, const RECT& source, const RECT& dest);
  bool DrawBottomUp(HDC dc, const RECT& source, const RECT& dest);
  bool DrawTopDown(HDC dc, const RECT& source, const RECT& dest);
  void FreeSection();

  CWnd* m_pOwner = nullptr;
  CVideoFrameQueue m_queue;
  std::unique_ptr<tagVideoFrame> m_pCurrent;
  RECT m_target = {0, 0, 0, 0};
  void* m_pDrawDib = nullptr;
  // The DIB section top-down frames are copied into, and its geometry.
  HBITMAP m_hSection = nullptr;
  void* m_pSectionBits = nullptr;
  int m_nSectionWidth = 0, m_nSectionHeight = 0, m_nSectionBits = 0;
  bool m_bEnabled = true;
  bool m_bInset = false;
  uint16_t m_wInsetWidth = 0, m_wInsetHeight = 0;
  uint32_t m_dwUserValue = 0;
  volatile unsigned m_nReceived = 0;
};
