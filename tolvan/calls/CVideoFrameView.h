// Carries the frames of one side of a video call from the call object's
// thread to the video page and draws them: the frame callback scales each
// frame to the width of the target (at most 640), queues it and posts
// WM_VIDEO_FRAME (wParam the view) to the page; the page paints the newest
// frame into a static control's device context, older ones are dropped.
// Unsound frames are dropped in the callback.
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
  void SetTargetRect(const RECT& rect);
  // The frame callback (the call object's thread); user is the view.
  static int OnFrame(void* user, VideoFrameInfo* frame);
  // Draws the newest frame (or the last one again); false when disabled,
  // without a target or without a frame.
  bool Paint(HDC dc);
  void DiscardOne() { m_queue.DiscardOne(); }
  void SetEnabled(uint8_t on) { m_bEnabled = on != 0; }
  size_t Waiting() { return m_queue.Count(); }
  // The frame last painted (null before the first).
  const tagVideoFrame* Current() const { return m_current.get(); }

 private:
  CWnd* m_pOwner = nullptr;
  CVideoFrameQueue m_queue;
  std::unique_ptr<tagVideoFrame> m_current;
  RECT m_target = {0, 0, 0, 0};
  void* m_drawDib = nullptr;
  bool m_bEnabled = true;
};
