/*
 * Runs the skin colour pop-up: a colour tab with eight preset buttons and hue, saturation and
 * lightness sliders, and a texture tab with six preset buttons, all owner-drawn here. A preset
 * click goes through ApplyPreset. It tints the skin, shows the chosen texture item on the parent
 * panel, saves the preset to the current user's style config and moves the sliders to match.
 * Releasing a slider tints the skin without saving. The parent window is repainted after each
 * change, and the pop-up hides when it loses activation.
 */
#include "CColorDlg.h"

#include <commctrl.h>

#include <cstdio>

#include "CCurrentUser.h"
#include "CoreGlobals.h"
#include "OrnalSkin.h"
#include "PanelBehaviour.h"

namespace {

const int kColours = 8;
const int kTextures = 6;

// The preset colours' faces (what a button of each preset shows).
COLORREF PresetFace(int id) {
  static const COLORREF faces[] = {RGB(0x3A, 0x7B, 0xD5), RGB(0x5C, 0x8F, 0xD0), RGB(0x4C, 0xA8, 0x5A),
                                   RGB(0x9A, 0x5C, 0xC8), RGB(0xD0, 0x5C, 0x8A), RGB(0xD8, 0x60, 0x40),
                                   RGB(0x38, 0xB0, 0xA8), RGB(0xA0, 0xA0, 0xA0), RGB(0xC8, 0x90, 0x40),
                                   RGB(0xD0, 0x5C, 0x8A), RGB(0x60, 0xB8, 0x60), RGB(0x90, 0x90, 0x90),
                                   RGB(0xC0, 0x80, 0x50), RGB(0x70, 0x70, 0x70)};
  // Texture IDs map after the eight colours, so IDC_TEXTURE_FIRST + 2 gives index 10; any ID
  // outside the 14 faces draws black.
  int index = id >= IDC_TEXTURE_FIRST ? kColours + id - IDC_TEXTURE_FIRST : id - IDC_COLOR_FIRST;
  return index >= 0 && index < kColours + kTextures ? faces[index] : RGB(0, 0, 0);
}

}  // namespace

void CColorDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_HUE_SLIDER, m_hue);
  DDX_Control(pDX, IDC_SAT_SLIDER, m_saturation);
  DDX_Control(pDX, IDC_LIGHT_SLIDER, m_lightness);
  DDX_Slider(pDX, IDC_HUE_SLIDER, m_nHue);
  DDX_Slider(pDX, IDC_SAT_SLIDER, m_nSaturation);
  DDX_Slider(pDX, IDC_LIGHT_SLIDER, m_nLightness);
}

BOOL CColorDlg::OnInitDialog() {
  // The sliders' ranges come before the first exchange puts the values in.
  ::SendDlgItemMessageA(m_hWnd, IDC_HUE_SLIDER, TBM_SETRANGEMIN, FALSE, -180);
  ::SendDlgItemMessageA(m_hWnd, IDC_HUE_SLIDER, TBM_SETRANGEMAX, FALSE, 180);
  ::SendDlgItemMessageA(m_hWnd, IDC_SAT_SLIDER, TBM_SETRANGEMIN, FALSE, 50);
  ::SendDlgItemMessageA(m_hWnd, IDC_SAT_SLIDER, TBM_SETRANGEMAX, FALSE, 150);
  ::SendDlgItemMessageA(m_hWnd, IDC_LIGHT_SLIDER, TBM_SETRANGEMIN, FALSE, -50);
  ::SendDlgItemMessageA(m_hWnd, IDC_LIGHT_SLIDER, TBM_SETRANGEMAX, FALSE, 50);
  CDialog::OnInitDialog();
  // Colour buttons sit in a 4-by-2 grid of 20-pixel squares 30 pixels apart; for example, i = 5
  // lands at column 1, row 1, left 44, top 75.
  for (int i = 0; i < kColours; ++i)
    m_colours[i].Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW,
                        CRect(14 + (i % 4) * 30, 45 + (i / 4) * 30, 34 + (i % 4) * 30, 65 + (i / 4) * 30), this,
                        IDC_COLOR_FIRST + i);
  // Texture buttons start hidden, in a 3-by-2 grid of 31-pixel squares; ShowTab reveals them.
  for (int i = 0; i < kTextures; ++i)
    m_textures[i].Create("", WS_CHILD | BS_OWNERDRAW,
                         CRect(12 + (i % 3) * 42, 41 + (i / 3) * 43, 43 + (i % 3) * 42, 72 + (i / 3) * 43), this,
                         IDC_TEXTURE_FIRST + i);
  CheckDlgButton(IDC_COLOR_TAB, BST_CHECKED);
  ShowTab(true);
  dsSkinWindowEx(m_hWnd, SKIN_KIND_DIALOG, "childdialog", 0);
  dsSkinWindowEx(m_hWnd, SKIN_KIND_DIALOG2, "colordialog", 0);
  dsSkinWindowEx(::GetDlgItem(m_hWnd, IDC_COLOR_TAB), SKIN_KIND_TABBUTTON, "colorTabButton", 0);
  dsSkinWindowEx(::GetDlgItem(m_hWnd, IDC_TEXTURE_TAB), SKIN_KIND_TABBUTTON, "colorTabButton", 0);
  dsSkinWindowEx(m_hue.m_hWnd, SKIN_KIND_SLIDER, "hue_sliderctrl", 0);
  dsSkinWindowEx(m_saturation.m_hWnd, SKIN_KIND_SLIDER, "sat_sliderctrl", 0);
  dsSkinWindowEx(m_lightness.m_hWnd, SKIN_KIND_SLIDER, "light_sliderctrl", 0);
  char cls[16];
  for (int i = 0; i < kColours; ++i) {
    // Each button gets its own skin class; "colorBtn_7" and "texture_5" fit in the 16-byte buffer.
    snprintf(cls, sizeof cls, "colorBtn_%d", i);
    dsSkinWindowEx(m_colours[i].m_hWnd, SKIN_KIND_BUTTON, cls, 0);
  }
  for (int i = 0; i < kTextures; ++i) {
    snprintf(cls, sizeof cls, "texture_%d", i);
    dsSkinWindowEx(m_textures[i].m_hWnd, SKIN_KIND_BUTTON, cls, 0);
  }
  for (CSliderCtrl* slider : {&m_hue, &m_saturation, &m_lightness}) {
    slider->SetPageSize(1);
    slider->SendMessage(TBM_SETTIC, 0, 1);
  }
  // Hue keeps its default tick spacing, while the other two get a tick every 10 units.
  m_saturation.SetTicFreq(10);
  m_lightness.SetTicFreq(10);
  // Starting at 0, 100 and 0 places each slider at the middle of the range set above; for example,
  // saturation 100 sits in 50..150.
  m_hue.SetPos(0);
  m_saturation.SetPos(100);
  m_lightness.SetPos(0);
  return TRUE;
}

void CColorDlg::ShowAt(int x, int y) {
  SetWindowPos(&CWnd::wndTopMost, x, y, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
  ShowWindow(SW_SHOW);
}

void CColorDlg::ShowTab(bool colours) {
  // The sliders and both sets of preset buttons switch visibility together, and the two tab checks
  // are always kept opposite.
  for (CButton& b : m_colours) b.ShowWindow(colours ? SW_SHOW : SW_HIDE);
  for (int id : {IDC_HUE_SLIDER, IDC_SAT_SLIDER, IDC_LIGHT_SLIDER})
    ::ShowWindow(::GetDlgItem(m_hWnd, id), colours ? SW_SHOW : SW_HIDE);
  for (CButton& b : m_textures) b.ShowWindow(colours ? SW_HIDE : SW_SHOW);
  CheckDlgButton(IDC_COLOR_TAB, colours ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_TEXTURE_TAB, colours ? BST_UNCHECKED : BST_CHECKED);
}

void CColorDlg::OnColorTab() { ShowTab(true); }

void CColorDlg::OnTextureTab() { ShowTab(false); }

bool CColorDlg::ApplyPreset(int id) {
  panel::tagSkinPreset preset;
  // Unknown IDs change nothing and return false.
  if (!panel::SkinPreset(id, preset)) return false;
  CWnd* panelWnd = GetParent();
  if (panel::IsTexturePreset(id) && panelWnd) {
    int item = panel::TextureDrawItem(id);
    // Items 101 to 106 are all hidden before the chosen texture's item is shown, so only one
    // texture is visible at a time.
    dsSkinSetDrawItemVisible(panelWnd->m_hWnd, 101, 106, FALSE, FALSE);
    dsSkinSetDrawItemVisible(panelWnd->m_hWnd, item, item, TRUE, TRUE);
  }
  dsSkinAdjustColor(preset.hue, preset.saturation, preset.lightness);
  CCurrentUser* user = GetCurrentUser();
  // Without a current user or config, the tint still applies but is not saved.
  if (user && user->GetConfig()) {
    user->GetConfig()->get_moStyleCfg()->set_SkinInfo(preset.hue, preset.saturation, preset.lightness, id);
    user->GetConfig()->SaveStyleCfg();
  }
  m_nHue = preset.hue;
  m_nSaturation = preset.saturation;
  m_nLightness = preset.lightness;
  // UpdateData(FALSE) pushes the preset's values into the sliders.
  UpdateData(FALSE);
  // The panel repaints in its new tint.
  if (panelWnd) ::RedrawWindow(panelWnd->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  return true;
}

BOOL CColorDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  int id = LOWORD(wParam);
  if (id == IDC_COLOR_TAB || id == IDC_TEXTURE_TAB) {
    if (id == IDC_COLOR_TAB)
      OnColorTab();
    else
      OnTextureTab();
    return TRUE;
  }
  // Texture presets are handled wholly here, while colour presets also fall through to the base
  // OnCommand.
  if (panel::IsTexturePreset(id)) {
    ApplyPreset(id);
    return TRUE;
  }
  if (id >= IDC_COLOR_FIRST && id < IDC_COLOR_FIRST + kColours) ApplyPreset(id);
  return CDialog::OnCommand(wParam, lParam);
}

LRESULT CColorDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_HSCROLL: {
      HWND from = reinterpret_cast<HWND>(lParam);
      bool slider = from == m_hue.m_hWnd || from == m_saturation.m_hWnd || from == m_lightness.m_hWnd;
      // Only the end of a drag or keyboard step applies, so the skin is re-tinted once per change
      // rather than on every scroll notification.
      if (slider && LOWORD(wParam) == TB_ENDTRACK) {
        UpdateData(TRUE);
        dsSkinAdjustColor(m_nHue, m_nSaturation, m_nLightness);
        if (CWnd* panelWnd = GetParent())
          ::RedrawWindow(panelWnd->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
      }
      break;
    }
    case WM_NCACTIVATE:
      // Only a loss of activation closes the pop-up, not its own showing.
      if (!wParam) ShowWindow(SW_HIDE);
      break;
    case WM_DRAWITEM: {
      const DRAWITEMSTRUCT* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      HBRUSH brush = ::CreateSolidBrush(PresetFace(static_cast<int>(item->CtlID)));
      ::FillRect(item->hDC, &item->rcItem, brush);
      ::DeleteObject(brush);
      if (panel::IsTexturePreset(static_cast<int>(item->CtlID))) {
        // A texture shows diagonal lines over its colour.
        HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
        HGDIOBJ old = ::SelectObject(item->hDC, pen);
        // Lines run from the bottom edge up and to the right, 6 pixels apart; starting at minus
        // the bottom edge lets them cover the button's lower-left corner.
        for (int d = -item->rcItem.bottom; d < item->rcItem.right; d += 6) {
          ::MoveToEx(item->hDC, item->rcItem.left + d, item->rcItem.bottom, nullptr);
          ::LineTo(item->hDC, item->rcItem.left + d + item->rcItem.bottom, item->rcItem.top);
        }
        ::SelectObject(item->hDC, old);
        ::DeleteObject(pen);
      }
      ::FrameRect(item->hDC, &item->rcItem, static_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH)));
      // Returning TRUE here skips the base handler, so nothing else paints over the face.
      return TRUE;
    }
    default:
      break;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}
