// The skin colour pop-up under the main panel's 色彩配置 button: eight preset
// colours and hue, saturation and lightness sliders on its 色彩 tab, six
// textures on its 纹理 tab. A preset is applied at once through the skin
// engine and stored in the user's style configuration; the sliders tint
// without storing. The controller makes it once and shows it at a point.
#pragma once

#include <VeskAfx.h>

#include "res/PanelResource.h"

class CColorDlg : public CDialog {
 public:
  enum { IDD = IDD_COLOR };
  explicit CColorDlg(CWnd* parent = nullptr) : CDialog(IDD_COLOR, parent) {}
  // Shows the pop-up top-most with its top-left corner at a screen point.
  void ShowAt(int x, int y);
  int GetHue() const { return m_nHue; }
  // Applies a preset as a click on its button does (100..107, 200..205).
  bool ApplyPreset(int id);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override { ShowWindow(SW_HIDE); }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnColorTab();
  afx_msg void OnTextureTab();

 private:
  void ShowTab(bool colours);

  int m_nHue = 0, m_nSaturation = 100, m_nLightness = 0;
  CSliderCtrl m_hue, m_saturation, m_lightness;
  CButton m_colours[8];
  CButton m_textures[6];
};
