// Test hooks of the class layer, compiled in and off by default. When turned
// on (AfxTestHooksEnable), no box or system dialog is shown:
// - message boxes (AfxMessageBox, CWnd::MessageBox, AfxShowMessageBox) are
//   recorded and answered with the next scripted answer, or with the box's
//   default button when none is left;
// - file, colour and folder dialogs take the next scripted result of their
//   kind, or are cancelled when none is left;
// - the modal responder, when set, runs for every DoModal right after the
//   dialog's OnInitDialog; it may set controls, post messages or end it.
// The hooks live in the layer's DLL, so they serve every module.
#pragma once

#include "AfxWnd.h"

#include <functional>
#include <vector>

class CDialog;

struct tagAfxBoxRecord {
  HWND hWndOwner;
  CString text;
  CString caption;
  UINT type;
  int answer;
};

struct tagAfxDialogRecord {
  enum Kind { OpenFile, SaveFile, Color, Folder } kind;
  CString title;       // the dialog's title, when set
  CString filter;      // file dialogs: the filter with '|' between the parts
  CString initial;     // initial file name or folder
  bool answered;       // true when a scripted result was used
};

VESK_AFX_API void AfxTestHooksEnable(bool bOn);
VESK_AFX_API bool AfxTestHooksEnabled();
// Forgets scripts, records and the responder (the on/off switch is kept).
VESK_AFX_API void AfxTestHooksReset();

VESK_AFX_API void AfxTestPushBoxAnswer(int nAnswer);
VESK_AFX_API std::vector<tagAfxBoxRecord> AfxTestGetBoxes();

VESK_AFX_API void AfxTestPushFileResult(bool bOK, const char* pszPath);
VESK_AFX_API void AfxTestPushColorResult(bool bOK, COLORREF clr);
VESK_AFX_API void AfxTestPushFolderResult(bool bOK, const char* pszFolder);
VESK_AFX_API std::vector<tagAfxDialogRecord> AfxTestGetDialogs();

typedef std::function<void(CDialog* pDialog)> AFX_MODAL_RESPONDER;
VESK_AFX_API void AfxTestSetModalResponder(AFX_MODAL_RESPONDER responder);
