// Equon, the formula editor: the user types a formula in a one-line notation
// (see FormulaLayout.h) and gets a picture of it. The chat window names the
// folder the pictures go to, asks for a fresh picture path and runs the
// editor on it.
#pragma once

#if defined(_WIN32) && defined(EQUON_BUILD)
#define EQUON_API __declspec(dllexport)
#elif defined(_WIN32)
#define EQUON_API __declspec(dllimport)
#else
#define EQUON_API
#endif

extern "C" {
// The folder formula pictures are made in; false when it is empty, too long
// or not an existing folder.
EQUON_API bool SetFormulaTempPath(const char* pszFolder);
// Fills pszPath (nSize bytes) with the path of a picture not made yet in
// that folder; false when no folder is set or the path does not fit.
EQUON_API bool GetFormulaPathName(char* pszPath, int nSize);
// The modal editor (owned by the active window). 1 when the user made a
// picture at pszPath (a PNG file), 0 when he cancelled or nothing could be
// made there.
EQUON_API int CreateFormulaDlg(char* pszPath, int nSize);
}
