// Ornal's scrolling advert line: a list of texts shown one at a time, the
// current one scrolling from right to left.
#pragma once

#include <AfxLayoutProbe.h>
#include <VeskAfx.h>

#include <string>
#include <vector>

#include "OrnalApi.h"

class ORNAL_API CToolTipStaticCtrl : public CWnd {
  DECLARE_MESSAGE_MAP()
 public:
  CToolTipStaticCtrl();
  ~CToolTipStaticCtrl() override;

  void AddAdvertInfo(const char* text, const char* link, const char* extra);
  // Removes every entry with this text; the line goes on with the next one.
  void DelAdvertInfo(const char* text);
  void Play();
  void Stop();
  void NextAdvert();
  void UpAdvert();
  int GetCount() const { return static_cast<int>(m_items.size()); }
  int GetCurrent() const { return m_nCurrent; }
  const std::string& GetText(int i) const { return m_items[i]; }

 protected:
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void ShowCurrent();

  std::vector<std::string> m_items;
  int m_nCurrent = 0;
  int m_nOffset = 0;
};
