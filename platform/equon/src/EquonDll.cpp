// Equon's exports: the picture folder, fresh picture names and the modal
// editor, whose preview follows the typed text as it changes.
#include <windows.h>

#include <gdiplus.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "Equon.h"
#include "FormulaPicture.h"
#include "equon_resource.h"

namespace {

// Set in DllMain and used as the module the editor dialog's resource is loaded from.
HMODULE g_hModule = nullptr;
std::string g_strFolder;  // with its trailing backslash
// Only ever incremented, so names made within the same second still differ.
unsigned g_nNameCounter = 0;

// Lives on CreateFormulaDlg's stack for the whole modal run; EditorProc reaches it through
// DWLP_USER.
struct tagEditorState {
  std::string path;
  equon::tagFormulaPicture picture;
};

std::string TypedText(HWND dlg) {
  HWND edit = ::GetDlgItem(dlg, IDC_FORMULA_TEXT);
  int n = ::GetWindowTextLengthA(edit);
  // One extra byte leaves room for the terminating NUL even when the edit is empty.
  std::string text(n > 0 ? n + 1 : 1, '\0');
  ::GetWindowTextA(edit, &text[0], static_cast<int>(text.size()));
  // Trims the string at the first NUL.
  text.resize(strlen(text.c_str()));
  return text;
}

// OK is enabled only while the layout has something to draw.
void Refresh(HWND dlg, tagEditorState& state) {
  state.picture = equon::LayOutTyped(TypedText(dlg));
  ::EnableWindow(::GetDlgItem(dlg, IDOK), !state.picture.empty());
  ::InvalidateRect(::GetDlgItem(dlg, IDC_FORMULA_PREVIEW), nullptr, FALSE);
}

INT_PTR CALLBACK EditorProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null until WM_INITDIALOG stores the pointer, so commands and drawing before that are left to
  // the default handling.
  auto* state = reinterpret_cast<tagEditorState*>(::GetWindowLongPtrA(dlg, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      ::SetWindowLongPtrA(dlg, DWLP_USER, lParam);
      ::SendDlgItemMessageA(dlg, IDC_FORMULA_TEXT, EM_LIMITTEXT, equon::kMaxInput, 0);
      Refresh(dlg, *reinterpret_cast<tagEditorState*>(lParam));
      return TRUE;
    case WM_COMMAND:
      if (!state) break;
      if (LOWORD(wParam) == IDC_FORMULA_TEXT && HIWORD(wParam) == EN_CHANGE) {
        Refresh(dlg, *state);
        return TRUE;
      }
      if (LOWORD(wParam) == IDOK) {
        // Laid out again so the saved picture matches the text as it stands now.
        Refresh(dlg, *state);
        if (state->picture.empty()) return TRUE;
        // When saving fails an error box is shown and the dialog stays open.
        if (!equon::SaveFormula(state->picture, state->path.c_str())) {
          ::MessageBoxA(dlg, "公式图片保存失败", "公式编辑器", MB_OK | MB_ICONERROR);
          return TRUE;
        }
        ::EndDialog(dlg, 1);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        ::EndDialog(dlg, 0);
        return TRUE;
      }
      break;
    case WM_DRAWITEM: {
      auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      if (!state || item->CtlID != IDC_FORMULA_PREVIEW) break;
      RECT rc = item->rcItem;
      ::InflateRect(&rc, -2, -2);
      equon::PaintFormula(item->hDC, rc, state->picture);
      return TRUE;
    }
    default: break;
  }
  return FALSE;
}

bool IsFolder(const std::string& path) {
  DWORD a = ::GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_hModule = instance;
    ::DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}

extern "C" EQUON_API bool SetFormulaTempPath(const char* pszFolder) {
  if (!pszFolder || !*pszFolder) return false;
  std::string folder = pszFolder;
  // Leaves 32 characters under MAX_PATH for the backslash and the picture name.
  if (folder.size() >= MAX_PATH - 32) return false;
  if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
  if (!IsFolder(folder)) return false;
  g_strFolder = folder;
  return true;
}

// Seconds and a counter, and never the name of a file that exists: two
// formulas within one second get two pictures.
extern "C" EQUON_API bool GetFormulaPathName(char* pszPath, int nSize) {
  if (!pszPath || nSize <= 0 || g_strFolder.empty()) return false;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    char name[64];
    // Names look like Formula<seconds>_<counter>.png.
    snprintf(name, sizeof name, "Formula%lld_%u.png", static_cast<long long>(time(nullptr)), ++g_nNameCounter);
    std::string path = g_strFolder + name;
    // A name that already exists is skipped, for up to 1000 attempts.
    if (::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) continue;
    // When the path does not fit, nothing is written into pszPath.
    if (path.size() + 1 > static_cast<size_t>(nSize)) return false;
    memcpy(pszPath, path.c_str(), path.size() + 1);
    return true;
  }
  return false;
}

extern "C" EQUON_API int CreateFormulaDlg(char* pszPath, int nSize) {
  // The path must be non-empty and end within nSize bytes.
  if (!pszPath || nSize <= 0 || !*pszPath || strnlen(pszPath, nSize) >= static_cast<size_t>(nSize)) return 0;
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  // GDI+ is started only for the dialog's run and shut down when it closes.
  if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return 0;
  INT_PTR result;
  {
    tagEditorState state;
    state.path = pszPath;
    result = ::DialogBoxParamA(g_hModule, MAKEINTRESOURCEA(IDD_FORMULA), ::GetActiveWindow(), EditorProc,
                               reinterpret_cast<LPARAM>(&state));
  }
  Gdiplus::GdiplusShutdown(token);
  // DialogBoxParamA gives -1 when the dialog cannot be shown; anything other than 1 reports 0.
  return result == 1 ? 1 : 0;
}
