/*
 * Shared helpers for the social windows: a dialog base that swallows Enter key-downs, a skinned
 * message box, paths under the program folder, control helpers and access to the current user's
 * data model. Each control helper does nothing, or returns an empty string or false, when the
 * dialog or the control is missing.
 */
#include "SocialCommon.h"

#include <cstdio>

#include "CoreGlobals.h"
#include "Dunmark.h"
#include "ImIdText.h"
#include "OrnalSkin.h"
#include "ProgramFolder.h"

namespace social {

bool IsEnterKey(const MSG* msg) { return msg && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN; }

BOOL CSocialDialog::PreTranslateMessage(MSG* pMsg) {
  // Returning TRUE marks Enter as handled, so the dialog manager never presses the default button
  // for this window or its children. Enter aimed at other windows passes on.
  if (IsEnterKey(pMsg) && (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd))) return TRUE;
  return CDialog::PreTranslateMessage(pMsg);
}

int Box(CWnd* owner, const char* text, const char* caption, UINT style) {
  return dsSkinMessageBox(owner ? owner->GetSafeHwnd() : nullptr, text, caption, style);
}

// A null relative path gives the program folder itself.
std::string ProgramFile(const char* relative) { return panel::ProgramFolder() + (relative ? relative : ""); }

std::string FacePicturePath(int face) {
  char name[64];
  snprintf(name, sizeof name, "\\Images\\UserFace\\%d.bmp", face);
  std::string path = ProgramFile(name);
  // A face number without a picture file falls back to face 4's path, and that path is not checked
  // for existence.
  if (::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) return path;
  return ProgramFile("\\Images\\UserFace\\4.bmp");
}

std::string GetItemText(CWnd* dialog, int id) {
  HWND item = dialog ? ::GetDlgItem(dialog->GetSafeHwnd(), id) : nullptr;
  if (!item) return std::string();
  int n = ::GetWindowTextLengthA(item);
  // The extra byte holds the terminating null that GetWindowTextA writes.
  std::string text(static_cast<size_t>(n) + 1, '\0');
  n = ::GetWindowTextA(item, &text[0], n + 1);
  // GetWindowTextA may copy fewer characters than the reported length and returns 0 on failure, so
  // the string is cut to what was really copied.
  text.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return text;
}

void SetItemText(CWnd* dialog, int id, const std::string& text) {
  if (dialog) ::SetDlgItemTextA(dialog->GetSafeHwnd(), id, text.c_str());
}

void ShowItem(CWnd* dialog, int id, bool show) {
  HWND item = dialog ? ::GetDlgItem(dialog->GetSafeHwnd(), id) : nullptr;
  if (item) ::ShowWindow(item, show ? SW_SHOW : SW_HIDE);
}

void EnableItem(CWnd* dialog, int id, bool enable) {
  HWND item = dialog ? ::GetDlgItem(dialog->GetSafeHwnd(), id) : nullptr;
  if (item) ::EnableWindow(item, enable ? TRUE : FALSE);
}

void CheckItem(CWnd* dialog, int id, bool check) {
  if (dialog) ::CheckDlgButton(dialog->GetSafeHwnd(), id, check ? BST_CHECKED : BST_UNCHECKED);
}

bool IsItemChecked(CWnd* dialog, int id) {
  return dialog && ::IsDlgButtonChecked(dialog->GetSafeHwnd(), id) == BST_CHECKED;
}

std::string IdText(int64_t id) { return ImIdText(id); }

CCurrentUser* User() { return GetCurrentUser(); }

CUserPrimaryInfo* OwnInfo() {
  CCurrentUser* user = User();
  // Null when there is no data model or no user information.
  return user && user->GetUserInfo() ? user->GetUserInfo()->GetUserPrimaryInfo() : nullptr;
}

}  // namespace social
