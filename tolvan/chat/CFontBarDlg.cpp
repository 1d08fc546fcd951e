/*
 * Runs the font bar. At start it fills the face list with the system's font families and the size
 * list with 10 to 29, loads the saved chat font from the current user's configuration, and shows
 * it through ShowFont. Each button or list change stores the new value in a public field and then
 * posts WM_FONT_CHANGED to the parent through Changed, so the parent reads the fields only after
 * that message arrives. ShowFont can be called again whenever the owner changes the fields, and
 * does nothing before the window exists.
 */
#include "CFontBarDlg.h"

#include <cstdlib>

#include "ChatMessages.h"
#include "ChatRules.h"
#include "Dunmark.h"
#include "OrnalSkin.h"
#include "TolvanGlobals.h"

namespace {

// The face used when the saved face is empty or the face list holds no item matching it.
#define TXT_SONGTI "宋体"

// Callback for EnumFontFamiliesA, whose lParam carries the face combo's handle; returning nonzero
// keeps the enumeration going through every family.
int CALLBACK AddFamily(const LOGFONTA* font, const TEXTMETRICA*, DWORD, LPARAM combo) {
  // Vertical fonts ("@name") are not offered.
  if (font->lfFaceName[0] != '@')
    ::SendMessageA(reinterpret_cast<HWND>(combo), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(font->lfFaceName));
  return 1;
}

// Text of the selected item, or an empty string when nothing is selected or the text is longer
// than 255 characters, since that text and its terminator would overflow the 256-byte buffer.
std::string ComboSelection(HWND combo) {
  int index = static_cast<int>(::SendMessageA(combo, CB_GETCURSEL, 0, 0));
  if (index < 0) return std::string();
  int length = static_cast<int>(::SendMessageA(combo, CB_GETLBTEXTLEN, index, 0));
  if (length <= 0 || length > 255) return std::string();
  char text[256] = "";
  ::SendMessageA(combo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text));
  return text;
}

}  // namespace

BEGIN_MESSAGE_MAP(CFontBarDlg, CDialog)
  ON_BN_CLICKED(IDC_FONT_BOLD, OnBold)
  ON_BN_CLICKED(IDC_FONT_ITALIC, OnItalic)
  ON_BN_CLICKED(IDC_FONT_UNDERLINE, OnUnderline)
  ON_BN_CLICKED(IDC_FONT_COLOUR, OnColour)
  ON_CBN_SELCHANGE(IDC_FONT_FACE, OnFaceChanged)
  ON_CBN_SELCHANGE(IDC_FONT_SIZE, OnSizeChanged)
END_MESSAGE_MAP()

CFontBarDlg::CFontBarDlg(CWnd* pParent) : CDialog(IDD, pParent), m_strFace(TXT_SONGTI) {}

BOOL CFontBarDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  HWND faces = ::GetDlgItem(m_hWnd, IDC_FONT_FACE);
  HDC dc = ::GetDC(m_hWnd);
  ::EnumFontFamiliesA(dc, nullptr, AddFamily, reinterpret_cast<LPARAM>(faces));
  ::ReleaseDC(m_hWnd, dc);

  // Without a current user the fields keep their defaults: TXT_SONGTI, size 12, colour 0 and no
  // styles.
  if (CCurrentUser* user = TolvanCurrentUser()) {
    uint8_t size = 0;
    uint32_t colour = 0;
    // The face and the three styles are written straight into the fields; size and colour pass
    // through locals of the configuration's types.
    user->GetConfig()->get_moChatCfg()->get_TextChatFont(m_strFace, size, m_bBold, m_bItalic, m_bUnderline, colour);
    m_nSize = size;
    m_crColour = colour;
  }
  if (m_strFace.empty()) m_strFace = TXT_SONGTI;
  // CB_SELECTSTRING with -1 searches the whole list for the first item beginning with the text;
  // when none does, the default face is selected and stored instead.
  if (::SendMessageA(faces, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(m_strFace.c_str())) ==
      CB_ERR) {
    ::SendMessageA(faces, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(TXT_SONGTI));
    m_strFace = TXT_SONGTI;
  }
  HWND sizes = ::GetDlgItem(m_hWnd, IDC_FONT_SIZE);
  // Items "10" to "29", inserted at positions 0 to 19 so the list stays in ascending order.
  for (int i = 0; i < 20; ++i) {
    char text[8];
    snprintf(text, sizeof text, "%d", 10 + i);
    ::SendMessageA(sizes, CB_INSERTSTRING, i, reinterpret_cast<LPARAM>(text));
  }
  // Clamped after the list is filled, so that ShowFont can select the size.
  m_nSize = chat::ClampFontSize(m_nSize);
  ShowFont();

  dsSkinWindowEx(m_hWnd, 100, "FontBarWnd", 0);
  const struct { int id, kind; const char* skin; } skins[] = {
      {IDC_FONT_BOLD, 104, "fontbutton_bold"},         {IDC_FONT_ITALIC, 104, "fontbutton_italic"},
      {IDC_FONT_COLOUR, 104, "fontbutton_color"},      {IDC_FONT_UNDERLINE, 104, "fontbutton_underline"},
      {IDC_FONT_FACE, 110, "font_combobox"},           {IDC_FONT_SIZE, 110, "size_combobox"},
  };
  for (const auto& s : skins) dsSkinWindowEx(::GetDlgItem(m_hWnd, s.id), s.kind, s.skin, 0);
  return TRUE;
}

void CFontBarDlg::ShowFont() {
  if (!m_hWnd) return;
  // A face the system does not list by that name (a substituted one) is
  // still shown as the face in use.
  if (::SendDlgItemMessageA(m_hWnd, IDC_FONT_FACE, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                            reinterpret_cast<LPARAM>(m_strFace.c_str())) == CB_ERR)
    ::SetDlgItemTextA(m_hWnd, IDC_FONT_FACE, m_strFace.c_str());
  char size[8];
  snprintf(size, sizeof size, "%d", m_nSize);
  // A size the list lacks (30) leaves the list without a selection.
  if (::SendDlgItemMessageA(m_hWnd, IDC_FONT_SIZE, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                            reinterpret_cast<LPARAM>(size)) == CB_ERR)
    ::SendDlgItemMessageA(m_hWnd, IDC_FONT_SIZE, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  ::CheckDlgButton(m_hWnd, IDC_FONT_BOLD, m_bBold ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(m_hWnd, IDC_FONT_ITALIC, m_bItalic ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(m_hWnd, IDC_FONT_UNDERLINE, m_bUnderline ? BST_CHECKED : BST_UNCHECKED);
}

bool CFontBarDlg::Checked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED; }

void CFontBarDlg::Changed() {
  HWND parent = ::GetParent(m_hWnd);
  // Posted rather than sent, so the parent reads the fields after this handler returns; without a
  // parent the change is not reported.
  if (parent) ::PostMessageA(parent, WM_FONT_CHANGED, 0, 0);
}

void CFontBarDlg::OnBold() {
  m_bBold = Checked(IDC_FONT_BOLD);
  Changed();
}

void CFontBarDlg::OnItalic() {
  m_bItalic = Checked(IDC_FONT_ITALIC);
  Changed();
}

void CFontBarDlg::OnUnderline() {
  m_bUnderline = Checked(IDC_FONT_UNDERLINE);
  Changed();
}

void CFontBarDlg::OnColour() {
  // Owned by the chat window, over which it opens.
  CColorDialog dialog(RGB(2, 0, 0), 0, this);
  if (dialog.DoModal() != IDOK) return;
  m_crColour = dialog.GetColor();
  Changed();
}

void CFontBarDlg::OnFaceChanged() {
  std::string face = ComboSelection(::GetDlgItem(m_hWnd, IDC_FONT_FACE));
  // No selection or an over-long name leaves the face as it was and reports nothing.
  if (face.empty()) return;
  m_strFace = face;
  Changed();
}

void CFontBarDlg::OnSizeChanged() {
  std::string size = ComboSelection(::GetDlgItem(m_hWnd, IDC_FONT_SIZE));
  if (size.empty()) return;
  // The items are the numbers 10 to 29, so atoi yields one of them.
  m_nSize = atoi(size.c_str());
  Changed();
}
