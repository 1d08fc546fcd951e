// Message boxes of the layer; the test hooks may answer them instead.
#include "AfxInternal.h"

// When the test hook claims the box, its answer is returned and no window is shown; otherwise a
// null text is shown as an empty one.
int AfxShowMessageBox(HWND hWndOwner, LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType) {
  int answer = 0;
  if (AfxHookAnswerBox(hWndOwner, lpszText, lpszCaption, nType, &answer)) return answer;
  return ::MessageBoxA(hWndOwner, lpszText ? lpszText : "", lpszCaption, nType);
}

// The owner is the active window, or else the main window; the caption is always the application
// name, and the help id is ignored.
int AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT) {
  HWND owner = ::GetActiveWindow();
  if (!owner) owner = AfxGetMainWnd()->GetSafeHwnd();
  return AfxShowMessageBox(owner, lpszText, AfxGetAppName(), nType);
}

// A prompt that no module holds loads as an empty string, and the box is still shown.
int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp) {
  CString text;
  text.LoadString(nIDPrompt);
  return AfxMessageBox(text, nType, nIDHelp);
}
