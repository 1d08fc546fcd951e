// File, colour and folder dialogs, each behind one hookable call.
#include "AfxCommonDialogs.h"
#include "AfxInternal.h"

#include <cstring>

namespace {

// A double-zero-terminated filter list as "text|pattern|...".
CString FilterText(const char* list) {
  // "Text\0*.txt\0\0" becomes "Text|*.txt|"; a null list gives an empty string.
  CString out;
  if (!list) return out;
  for (const char* p = list; *p; p += std::strlen(p) + 1) {
    out += p;
    out += '|';
  }
  return out;
}

// Copies the path, cut to nMaxFile, and sets the offsets: "C:\a\b.txt" gives nFileOffset 5 and
// nFileExtension 7. With no dot after the last backslash, the extension offset is the length,
// which points at the terminator.
void StorePath(LPOPENFILENAMEA ofn, const CString& path) {
  if (!ofn->lpstrFile || ofn->nMaxFile == 0) return;
  lstrcpynA(ofn->lpstrFile, path, static_cast<int>(ofn->nMaxFile));
  CString stored(ofn->lpstrFile);
  int slash = stored.ReverseFind('\\');
  ofn->nFileOffset = static_cast<WORD>(slash + 1);
  int dot = stored.ReverseFind('.');
  ofn->nFileExtension = static_cast<WORD>(dot > slash ? dot + 1 : stored.GetLength());
  if (ofn->lpstrFileTitle && ofn->nMaxFileTitle)
    lstrcpynA(ofn->lpstrFileTitle, stored.Mid(slash + 1), static_cast<int>(ofn->nMaxFileTitle));
}

BOOL FileDialog(bool bOpen, LPOPENFILENAMEA ofn) {
  bool ok = false;
  CString path;
  // The hooks start from the file buffer when it holds a name, and from the initial folder
  // otherwise.
  const char* initial = ofn->lpstrFile && *ofn->lpstrFile ? ofn->lpstrFile : ofn->lpstrInitialDir;
  // When the hooks take the dialog, the structure gets the path only on OK; otherwise the system
  // dialog runs.
  if (AfxHookFileDialog(bOpen, ofn->lpstrTitle, FilterText(ofn->lpstrFilter), initial, &ok, &path)) {
    if (ok) StorePath(ofn, path);
    return ok ? TRUE : FALSE;
  }
  return bOpen ? ::GetOpenFileNameA(ofn) : ::GetSaveFileNameA(ofn);
}

}  // namespace

BOOL AfxGetOpenFileName(LPOPENFILENAMEA lpofn) { return FileDialog(true, lpofn); }
BOOL AfxGetSaveFileName(LPOPENFILENAMEA lpofn) { return FileDialog(false, lpofn); }

BOOL AfxChooseColor(LPCHOOSECOLORA lpcc) {
  bool ok = false;
  COLORREF clr = 0;
  if (AfxHookColorDialog(lpcc->rgbResult, &ok, &clr)) {
    if (ok) lpcc->rgbResult = clr;
    return ok ? TRUE : FALSE;
  }
  // The system's colour dialog opens where its template says, the screen's
  // corner: without a hook of the caller's, it is centred on its owner.
  CHOOSECOLORA cc = *lpcc;
  // Working on a copy keeps the added hook out of the caller's structure. A caller's own hook is
  // left in place, and no centring is added then.
  if (!(cc.Flags & CC_ENABLEHOOK)) {
    cc.Flags |= CC_ENABLEHOOK;
    cc.lpfnHook = [](HWND dialog, UINT message, WPARAM, LPARAM) WINAPI -> UINT_PTR {
      if (message == WM_INITDIALOG) CWnd::FromHandle(dialog)->CenterWindow();
      return 0;
    };
  }
  BOOL chosen = ::ChooseColorA(&cc);
  lpcc->rgbResult = cc.rgbResult;
  // The flags come back as the dialog left them, with the caller's own CC_ENABLEHOOK bit restored.
  lpcc->Flags = (cc.Flags & ~CC_ENABLEHOOK) | (lpcc->Flags & CC_ENABLEHOOK);
  return chosen;
}

BOOL AfxBrowseForFolder(CWnd* pOwner, LPCTSTR lpszTitle, CString& rFolder, UINT ulFlags) {
  bool ok = false;
  CString folder;
  if (AfxHookFolderDialog(lpszTitle, &ok, &folder)) {
    if (ok) rFolder = folder;
    return ok ? TRUE : FALSE;
  }
  char display[MAX_PATH] = {};
  BROWSEINFOA bi{};
  bi.hwndOwner = pOwner->GetSafeHwnd();
  bi.pszDisplayName = display;
  bi.lpszTitle = lpszTitle;
  bi.ulFlags = ulFlags;
  PIDLIST_ABSOLUTE pidl = ::SHBrowseForFolderA(&bi);
  // Null when the user cancels. A choice with no file-system path also returns FALSE, and the item
  // list is freed in either case.
  if (!pidl) return FALSE;
  char path[MAX_PATH] = {};
  BOOL got = ::SHGetPathFromIDListA(pidl, path);
  ::CoTaskMemFree(pidl);
  if (!got) return FALSE;
  rFolder = path;
  return TRUE;
}

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName, DWORD dwFlags,
                         LPCTSTR lpszFilter, CWnd* pParentWnd)
    : m_ofn{}, m_bOpenFileDialog(bOpenFileDialog), m_szFileName{}, m_szFileTitle{}, m_pParentWnd(pParentWnd) {
  m_ofn.lStructSize = sizeof(m_ofn);
  // OFN_EXPLORER and OFN_ENABLESIZING are always added to the caller's flags.
  m_ofn.Flags = dwFlags | OFN_EXPLORER | OFN_ENABLESIZING;
  m_ofn.lpstrFile = m_szFileName;
  m_ofn.nMaxFile = sizeof(m_szFileName);
  m_ofn.lpstrFileTitle = m_szFileTitle;
  m_ofn.nMaxFileTitle = sizeof(m_szFileTitle);
  // lstrcpynA cuts a longer initial name to fit the buffer.
  if (lpszFileName) lstrcpynA(m_szFileName, lpszFileName, sizeof(m_szFileName));
  if (lpszDefExt) {
    m_strDefExt = lpszDefExt;
    m_ofn.lpstrDefExt = m_strDefExt;
  }
  if (lpszFilter) {
    // "text|pattern|...||" becomes the zero-separated list; a '|' that is the
    // trail byte of a Chinese character stays.
    m_strFilter = lpszFilter;
    m_strFilter.Replace('|', '\0');
    // lpstrFilter points at m_strFilter's text, which now has zeros in place of the bars.
    m_ofn.lpstrFilter = m_strFilter;
  }
}

INT_PTR CFileDialog::DoModal() {
  // The owner is the given parent, or else the main window.
  m_ofn.hwndOwner = m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : AfxGetMainWnd()->GetSafeHwnd();
  BOOL ok = m_bOpenFileDialog ? AfxGetOpenFileName(&m_ofn) : AfxGetSaveFileName(&m_ofn);
  return ok ? IDOK : IDCANCEL;
}

CString CFileDialog::GetPathName() const {
  // With several files chosen, the buffer holds the folder, a zero, then the names. A zero just
  // before nFileOffset marks that case, and the first file's full path is returned then.
  if ((m_ofn.Flags & OFN_ALLOWMULTISELECT) && m_ofn.nFileOffset > 0 && m_szFileName[m_ofn.nFileOffset - 1] == '\0') {
    POSITION pos = GetStartPosition();
    return GetNextPathName(pos);
  }
  return CString(m_szFileName);
}

CString CFileDialog::GetFileName() const {
  CString path = GetPathName();
  return path.Mid(path.ReverseFind('\\') + 1);
}

CString CFileDialog::GetFileExt() const {
  CString name = GetFileName();
  int dot = name.ReverseFind('.');
  return dot < 0 ? CString() : name.Mid(dot + 1);
}

CString CFileDialog::GetFileTitle() const {
  CString name = GetFileName();
  int dot = name.ReverseFind('.');
  return dot < 0 ? name : name.Left(dot);
}

CString CFileDialog::GetFolderPath() const {
  CString path = GetPathName();
  int slash = path.ReverseFind('\\');
  return slash < 0 ? CString() : path.Left(slash);
}

POSITION CFileDialog::GetStartPosition() const {
  // A POSITION here is a pointer into m_szFileName; an empty buffer gives null.
  return m_szFileName[0] ? reinterpret_cast<POSITION>(const_cast<char*>(m_szFileName)) : nullptr;
}

// For a buffer of "C:\d", zero, "a.txt", zero, "b.txt", zero, zero, the first call skips the
// folder, returns "C:\d\a.txt" and points pos at "b.txt". The next call returns "C:\d\b.txt" and
// sets pos to null, because a zero follows. A single file returns the whole buffer and ends at
// once.
CString CFileDialog::GetNextPathName(POSITION& pos) const {
  const char* p = reinterpret_cast<const char*>(pos);
  if (!p) return CString();
  const char* end = m_szFileName + sizeof(m_szFileName);
  // One file: the whole buffer is its path. Several: a folder, then names.
  size_t firstLen = strnlen(m_szFileName, sizeof(m_szFileName));
  bool multi = (m_ofn.Flags & OFN_ALLOWMULTISELECT) && firstLen + 1 < sizeof(m_szFileName) &&
               m_szFileName[firstLen + 1] != '\0';
  if (!multi) {
    pos = nullptr;
    return CString(m_szFileName);
  }
  if (p == m_szFileName) p += firstLen + 1;
  size_t len = strnlen(p, static_cast<size_t>(end - p));
  CString path = CString(m_szFileName) + "\\" + CString(p, static_cast<int>(len));
  const char* next = p + len + 1;
  pos = (next < end && *next) ? reinterpret_cast<POSITION>(const_cast<char*>(next)) : nullptr;
  return path;
}

CColorDialog::CColorDialog(COLORREF clrInit, DWORD dwFlags, CWnd* pParentWnd)
    : m_cc{}, m_custColors{}, m_pParentWnd(pParentWnd) {
  m_cc.lStructSize = sizeof(m_cc);
  m_cc.rgbResult = clrInit;
  // CC_RGBINIT is set only for a non-zero colour, so black as the initial colour is not
  // preselected.
  m_cc.Flags = dwFlags | (clrInit ? CC_RGBINIT : 0);
  m_cc.lpCustColors = m_custColors;
  // Every custom colour slot starts white.
  for (COLORREF& c : m_custColors) c = RGB(255, 255, 255);
}

INT_PTR CColorDialog::DoModal() {
  m_cc.hwndOwner = m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : AfxGetMainWnd()->GetSafeHwnd();
  // GA_ROOT raises the owner to its top-level window, so a child control is never the owner.
  if (m_cc.hwndOwner) m_cc.hwndOwner = ::GetAncestor(m_cc.hwndOwner, GA_ROOT);
  return AfxChooseColor(&m_cc) ? IDOK : IDCANCEL;
}
