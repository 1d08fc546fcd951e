// The preview of the add-image dialog: plays a picture's frames, one every
// 100 ms, at its own size centred (or stretched when it does not fit). An
// optional link (http or https only) opens in the user's browser on a click.
#pragma once

#include <VeskAfx.h>

#include <vector>

namespace Gdiplus {
class Image;
}

class CAnimatedStatic : public CStatic {
  DECLARE_MESSAGE_MAP()
 public:
  CAnimatedStatic();
  ~CAnimatedStatic() override;

  // Frees the previous picture and loads this one (nothing when GDI+ cannot).
  void LoadAnimatedImage(const char* lpszPath);
  void Play();
  void SetLink(const char* lpszLink);

  int GetFrameCount() const { return m_nFrameCount; }

 protected:
  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnMouseLeave();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnDestroy();

 private:
  void FreePicture();

  Gdiplus::Image* m_pImage = nullptr;
  std::vector<GUID> m_dimensions;
  int m_nFrameCount = 0;
  int m_nFrameIndex = 0;
  CString m_strLink;
  HCURSOR m_hHand;
  HCURSOR m_hOldCursor = nullptr;
  bool m_bTracking = false;
};
