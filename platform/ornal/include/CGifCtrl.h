// Ornal's animated picture with a link: plays a GIF (or shows any picture
// GDI+ reads) and opens its link in the web browser when clicked.
#pragma once

#include <VeskAfx.h>

#include <vector>

#include "OrnalApi.h"

namespace Gdiplus {
class Image;
}

class ORNAL_API CGifCtrl : public CWnd {
  DECLARE_MESSAGE_MAP()
 public:
  CGifCtrl();
  ~CGifCtrl() override;

  // A child window with the given client rectangle and id.
  BOOL Create(const CRect& rect, CWnd* pParent, UINT nID);
  // Sets the picture and the link; false when the picture cannot be loaded
  // (the control then stays blank and keeps the link).
  bool AddAdvertInfo(const char* lpszPicture, const char* lpszLink);
  // Starts the animation (shows the first frame of a still picture).
  void Play();
  void Stop();

  int GetFrameCount() const { return m_nFrames; }
  // The picture's own size; 0 x 0 without a picture.
  CSize GetImageSize() const;
  bool IsPlaying() const { return m_bPlaying; }
  const CString& GetLink() const { return m_strLink; }

 protected:
  afx_msg void OnPaint();
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  afx_msg void OnDestroy();

 private:
  void ScheduleNextFrame();
  void FreeImage();

  Gdiplus::Image* m_pImage = nullptr;
  std::vector<UINT> m_delays;  // per frame, milliseconds
  int m_nFrames = 0;
  int m_nFrame = 0;
  bool m_bPlaying = false;
  CString m_strLink;
};
