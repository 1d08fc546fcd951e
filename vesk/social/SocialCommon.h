// What the search, request and message windows share: dialogs and pages
// that swallow the Enter key, skinned message boxes, the program folder's
// face pictures and small control helpers.
#pragma once

#include <VeskAfx.h>

#include <cstdint>
#include <string>

class CCurrentUser;
class CUserPrimaryInfo;

namespace social {

// True for a key-down of Enter.
bool IsEnterKey(const MSG* msg);

// A top-level window of this subsystem: Enter never presses a button.
class CSocialDialog : public CDialog {
 public:
  explicit CSocialDialog(UINT nIDTemplate, CWnd* pParent = nullptr) : CDialog(nIDTemplate, pParent) {}
  BOOL PreTranslateMessage(MSG* pMsg) override;
};

// A child page: Enter and Esc inside it do nothing (the frame decides).
class CSocialPage : public CSocialDialog {
 public:
  explicit CSocialPage(UINT nIDTemplate) : CSocialDialog(nIDTemplate, nullptr) {}

 protected:
  void OnOK() override {}
  void OnCancel() override {}
};

// A skinned message box of the owner (style as MessageBox).
int Box(CWnd* owner, const char* text, const char* caption, UINT style = 0);

// "%s\Images\UserFace\%d.bmp" of the program folder, or face 4's when that
// file does not exist.
std::string FacePicturePath(int face);
// A file of the program folder ("" for the folder itself).
std::string ProgramFile(const char* relative);

std::string GetItemText(CWnd* dialog, int id);
void SetItemText(CWnd* dialog, int id, const std::string& text);
void ShowItem(CWnd* dialog, int id, bool show);
void EnableItem(CWnd* dialog, int id, bool enable);
void CheckItem(CWnd* dialog, int id, bool check);
bool IsItemChecked(CWnd* dialog, int id);
std::string IdText(int64_t id);  // "%I64d"

// The data model of this process (null before start-up).
CCurrentUser* User();
// The user's own primary information, or null.
CUserPrimaryInfo* OwnInfo();

}  // namespace social
