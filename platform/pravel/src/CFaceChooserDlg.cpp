/*
 * Lets the user pick one of twenty stock face bitmaps or copy in a picture of his own as a custom
 * face, then writes the choice to the current user's primary info. OnInitDialog creates a grid of
 * owner-drawn buttons, five to a row, and loads each face bitmap once. WindowProc paints those
 * buttons and highlights the one in m_nFace. The pair m_nFace and m_strCustom holds the choice,
 * and an index of -1 means the custom file name is in use. Reload, ChooseFace and
 * ChooseCustomPicture set that pair and call ShowPreview, while OnOK stores it and tells the event
 * sink.
 */
#include <cstdio>

#include "CCurrentUser.h"
#include "CSettingInit.h"
#include "CSettingManager.h"
#include "PravelModule.h"
#include "SettingDialogs.h"
#include "SettingsRules.h"

namespace {

const int kFaces = 20;
const int kCell = 36;  // pixels per face button, five a row

// Returns null when there is no current user or no user info, so every caller here checks the
// result before use.
CUserPrimaryInfo* OwnPrimary() {
  CCurrentUser* user = CSettingInit::GetCurrentUser();
  return user && user->GetUserInfo() ? user->GetUserInfo()->GetUserPrimaryInfo() : nullptr;
}

std::string FacePath(int face) {
  return pravel::ProgramFolder() + "\\Images\\UserFace\\" + std::to_string(face) + ".bmp";
}

}  // namespace

CFaceChooserDlg::~CFaceChooserDlg() {
  for (HBITMAP& b : m_faces)
    if (b) ::DeleteObject(b);
  if (m_hPreview) ::DeleteObject(m_hPreview);
}

BOOL CFaceChooserDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  for (int i = 0; i < kFaces; ++i) {
    // The grid is row-major with five columns: face 7 sits in column 2, row 1, at x = 8 + 2*36 =
    // 80 and y = 8 + 36 = 44, as a 32-pixel button.
    int x = 8 + (i % 5) * kCell, y = 8 + (i / 5) * kCell;
    HWND button = ::CreateWindowExA(0, "BUTTON", "", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, x, y, kCell - 4, kCell - 4,
                                    m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_FC_FIRST + i)),
                                    nullptr, nullptr);
    (void)button;
    // The bitmap is scaled to 28 pixels so it fits inside the button with a 2-pixel margin when
    // WindowProc blits it. A file that fails to load leaves a null handle, and that button is then
    // drawn as background only.
    m_faces[i] = static_cast<HBITMAP>(::LoadImageA(nullptr, FacePath(i).c_str(), IMAGE_BITMAP, kCell - 8, kCell - 8,
                                                   LR_LOADFROMFILE));
  }
  return TRUE;
}

void CFaceChooserDlg::Reload() {
  CUserPrimaryInfo* own = OwnPrimary();
  if (!own) return;
  m_strCustom = own->GetCustomFace() ? own->GetCustomFaceFile() : "";
  // A custom file takes precedence and sets the index to -1. Otherwise a stored face outside
  // 0..19, say 25, falls back to face 0.
  m_nFace = m_strCustom.empty() ? (own->GetFace() >= 0 && own->GetFace() < kFaces ? own->GetFace() : 0) : -1;
  ShowPreview();
}

void CFaceChooserDlg::ChooseFace(int face) {
  if (face < 0 || face >= kFaces) return;
  m_nFace = face;
  m_strCustom.clear();
  // The preview follows the new index, and the repaint below moves the grid highlight to it.
  ShowPreview();
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CFaceChooserDlg::ShowPreview() {
  // Reload and the choose methods may run before the window exists; in that case only the fields
  // change.
  if (!GetSafeHwnd()) return;
  // An index of -1 selects the copied custom file by its name under Images\CustomFace.
  std::string path = m_nFace >= 0 ? FacePath(m_nFace) : pravel::ProgramFolder() + "\\Images\\CustomFace\\" + m_strCustom;
  HBITMAP preview = static_cast<HBITMAP>(::LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 40, 40, LR_LOADFROMFILE));
  ::SendDlgItemMessageA(m_hWnd, IDC_FC_PREVIEW, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(preview));
  // The old handle is freed only after the static control holds the new one, and the new one is
  // kept so the destructor can free it.
  if (m_hPreview) ::DeleteObject(m_hPreview);
  m_hPreview = preview;
}

bool CFaceChooserDlg::ChooseCustomPicture(const std::string& path) {
  CUserPrimaryInfo* own = OwnPrimary();
  std::string ext = pravel::CustomFaceExtension(path);
  // The picture is rejected when there is no user or when the extension helper returns empty for
  // this path.
  if (!own || ext.empty()) {
    // "请选择 bmp、jpg、gif 或 png 图片!"
    AfxMessageBox("\xC7\xEB\xD1\xA1\xD4\xF1 bmp\xA1\xA2jpg\xA1\xA2gif \xBB\xF2 png \xCD\xBC\xC6\xAC!",
                  MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  std::string folder = pravel::ProgramFolder() + "\\Images";
  ::CreateDirectoryA(folder.c_str(), nullptr);
  folder += "\\CustomFace";
  ::CreateDirectoryA(folder.c_str(), nullptr);
  // The copy's name is built from the user id, the tick count and the extension. CopyFileA with
  // FALSE overwrites a file of the same name.
  std::string name = pravel::CustomFaceName(own->GetUserId(), ::GetTickCount(), ext);
  if (name.empty() || !::CopyFileA(path.c_str(), (folder + "\\" + name).c_str(), FALSE)) {
    AfxMessageBox("\xCD\xBC\xC6\xAC\xB8\xB4\xD6\xC6\xCA\xA7\xB0\xDC!", MB_OK | MB_ICONSTOP);  // 图片复制失败!
    return false;
  }
  // Only a successful copy switches the choice to custom; the profile itself changes in OnOK.
  m_strCustom = name;
  m_nFace = -1;
  ShowPreview();
  return true;
}

void CFaceChooserDlg::OnOK() {
  CUserPrimaryInfo* own = OwnPrimary();
  if (own) {
    // A stock face clears the custom flag, and a custom name sets the flag and the file. With
    // index -1 and no name nothing is written, but the sink is still told.
    if (m_nFace >= 0) {
      own->SetFace(m_nFace);
      own->SetCustomFace(0);
    } else if (!m_strCustom.empty()) {
      own->SetCustomFace(1);
      own->SetCustomFaceFile(m_strCustom);
    }
    if (ISettingEventSink* sink = m_pManager->GetEventSink()) {
      sink->OnFaceSettingChanged();
      sink->OnConfigSaved(2);
    }
  }
  // The dialog is hidden, not destroyed, so the loaded bitmaps and the current choice stay for the
  // next showing.
  ShowWindow(SW_HIDE);
}

BOOL CFaceChooserDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  int id = LOWORD(wParam);
  // Face buttons use kFaces consecutive ids from IDC_FC_FIRST, so the offset from it is the face
  // index.
  if (id >= IDC_FC_FIRST && id < IDC_FC_FIRST + kFaces) {
    ChooseFace(id - IDC_FC_FIRST);
    return TRUE;
  }
  if (id == IDC_FC_CUSTOM) {
    // "图片文件|*.bmp;*.jpg;*.jpeg;*.gif;*.png||"
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                       "\xCD\xBC\xC6\xAC\xCE\xC4\xBC\xFE|*.bmp;*.jpg;*.jpeg;*.gif;*.png||", this);
    if (dialog.DoModal() == IDOK) ChooseCustomPicture(static_cast<const char*>(dialog.GetPathName()));
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

LRESULT CFaceChooserDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DRAWITEM) {
    const DRAWITEMSTRUCT* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    // The control id gives the face index. Owner-drawn controls outside the grid fall through to
    // the default handling.
    int face = static_cast<int>(item->CtlID) - IDC_FC_FIRST;
    if (face >= 0 && face < kFaces) {
      ::FillRect(item->hDC, &item->rcItem, ::GetSysColorBrush(face == m_nFace ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
      if (m_faces[face]) {
        HDC mem = ::CreateCompatibleDC(item->hDC);
        HGDIOBJ old = ::SelectObject(mem, m_faces[face]);
        ::BitBlt(item->hDC, item->rcItem.left + 2, item->rcItem.top + 2, kCell - 8, kCell - 8, mem, 0, 0, SRCCOPY);
        ::SelectObject(mem, old);
        ::DeleteDC(mem);
      }
      return TRUE;
    }
  }
  return CDialog::WindowProc(message, wParam, lParam);
}
