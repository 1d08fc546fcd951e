/*
 * Skins the tool bar and its buttons, hides the buttons a mode does not offer, lays the visible
 * ones out in one row and turns each press into one call on the sink. The layout runs after set-up
 * and again on every resize; it skips hidden buttons, so the row closes up around them. Only the
 * font button keeps state here: a shown/hidden toggle passed on to the sink. Presses made before a
 * sink is set do nothing.
 */
#include "CChatToolBarDlg.h"

#include "OrnalSkin.h"

BEGIN_MESSAGE_MAP(CChatToolBarDlg, CDialog)
  ON_WM_SIZE()
  ON_BN_CLICKED(IDC_TOOL_FONT, OnFont)
  ON_BN_CLICKED(IDC_TOOL_EMOTICON, OnEmoticon)
  ON_BN_CLICKED(IDC_TOOL_SHAKE, OnShake)
  ON_BN_CLICKED(IDC_TOOL_PICTURE, OnPicture)
  ON_BN_CLICKED(IDC_TOOL_CAPTURE, OnCapture)
  ON_BN_CLICKED(IDC_TOOL_EFFECT, OnEffect)
  ON_BN_CLICKED(IDC_TOOL_HISTORY, OnHistory)
  ON_BN_CLICKED(IDC_TOOL_FORMULA, OnFormula)
END_MESSAGE_MAP()

CChatToolBarDlg::CChatToolBarDlg(int mode, CWnd* pParent) : CDialog(IDD, pParent), m_nMode(mode) {}

BOOL CChatToolBarDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  dsSkinWindowEx(m_hWnd, 100, "ToolBarWnd", 0);
  const struct { int id, kind; const char* skin; } skins[] = {
      {IDC_TOOL_FONT, 103, "fontbtn"},   {IDC_TOOL_EMOTICON, 103, "Expressionbtn"}, {IDC_TOOL_SHAKE, 103, "Shakebtn"},
      {IDC_TOOL_PICTURE, 103, "skiptbtn"}, {IDC_TOOL_CAPTURE, 103, "cutbtn"},      {IDC_TOOL_EFFECT, 103, "button_Effect"},
      {IDC_TOOL_HISTORY, 104, "button_msgrecord"},
  };
  for (const auto& s : skins) dsSkinWindowEx(::GetDlgItem(m_hWnd, s.id), s.kind, s.skin, 0);
  if (m_nMode == 2)
    for (int id : {IDC_TOOL_SHAKE, IDC_TOOL_PICTURE, IDC_TOOL_CAPTURE}) ::ShowWindow(::GetDlgItem(m_hWnd, id), SW_HIDE);
  // The one-to-one window offers the formula editor (the button is hidden in
  // the template, which would leave the editor out of reach).
  if (m_nMode == 1) ::ShowWindow(::GetDlgItem(m_hWnd, IDC_TOOL_FORMULA), SW_SHOW);
  // This runs after the mode's hiding and showing, because the layout only counts buttons that are
  // visible at that moment.
  RectifyButtons();
  return TRUE;
}

void CChatToolBarDlg::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  RectifyButtons();
}

void CChatToolBarDlg::RectifyButtons() {
  // If the history button does not exist yet, for example on a WM_SIZE that comes before the
  // template's children are created, nothing is placed.
  if (!::GetDlgItem(m_hWnd, IDC_TOOL_HISTORY)) return;
  // All buttons share one row; y is only a top offset of 0 or 1, and x advances. Example: the font
  // button goes at x = 2, and if its client width is 24 the emoticon button goes at 2 + 24 + 3 =
  // 29.
  struct { int id, y; } order[] = {{IDC_TOOL_FONT, 0},    {IDC_TOOL_EMOTICON, 0}, {IDC_TOOL_SHAKE, 0},
                                   {IDC_TOOL_PICTURE, 1}, {IDC_TOOL_CAPTURE, 1},  {IDC_TOOL_FORMULA, 1},
                                   {IDC_TOOL_EFFECT, 1},  {IDC_TOOL_HISTORY, 1}};
  HDWP batch = ::BeginDeferWindowPos(32);
  int x = 2;
  for (const auto& o : order) {
    HWND button = ::GetDlgItem(m_hWnd, o.id);
    // Hidden buttons add no width. In mode 2 the formula button therefore follows the emoticon
    // button directly.
    if (!(::GetWindowLongA(button, GWL_STYLE) & WS_VISIBLE)) continue;
    RECT rc;
    ::GetClientRect(button, &rc);
    if (batch)
      batch = ::DeferWindowPos(batch, button, nullptr, x, o.y, 0, 0,
                               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    x += rc.right + 3;
  }
  if (batch) ::EndDeferWindowPos(batch);
}

// A null text empties the caption.
void CChatToolBarDlg::SetEffectText(const char* text) { ::SetDlgItemTextA(m_hWnd, IDC_TOOL_EFFECT, text ? text : ""); }

void CChatToolBarDlg::OnFont() {
  // The sink receives SW_SHOW or SW_HIDE. The chat window passes this value straight to the font
  // bar's ShowWindow.
  m_bFontBar = !m_bFontBar;
  if (m_pSink) m_pSink->OnFontBtnChecked(m_bFontBar ? SW_SHOW : SW_HIDE);
}

void CChatToolBarDlg::OnEmoticon() {
  if (m_pSink) m_pSink->OnExpressionBtnChecked();
}

void CChatToolBarDlg::OnShake() {
  if (m_pSink) m_pSink->OnShakeWndBtnChecked();
}

void CChatToolBarDlg::OnPicture() {
  if (m_pSink) m_pSink->OnSendPicBtnChecked();
}

void CChatToolBarDlg::OnCapture() {
  if (m_pSink) m_pSink->OnCutScreenBtnChecked();
}

void CChatToolBarDlg::OnEffect() {
  if (m_pSink) m_pSink->OnFontEffectBnClicked();
}

void CChatToolBarDlg::OnHistory() {
  if (m_pSink) m_pSink->OnMsgRecordBtnChecked();
}

void CChatToolBarDlg::OnFormula() {
  if (m_pSink) m_pSink->OnFormulaBtnChecked();
}
