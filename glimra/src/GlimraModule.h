// What every window of the emoticon library shares: its own module (for its
// resources), the program folder, a user's catalogue paths, GDI+ pictures and
// GBK to UTF-16 text.
#pragma once

#include <VeskAfx.h>

#include <string>

#include "CatalogueStore.h"
#include "GlimraRecords.h"

namespace glimra {

// Glimra.dll's module handle, set when the library loads.
HINSTANCE GlimraModule();
void SetGlimraModule(HINSTANCE hModule);

// The folder of the running program (its file name cut at the last '\').
std::string ProgramFolder();
// The catalogue paths of a user id; false (paths empty) for an id that is not
// an account number.
bool CataloguePathsOf(const char* lpszUserId, tagCataloguePaths* paths);
// The catalogue files as the Windows file system has them.
ICatalogueFiles& WindowsCatalogueFiles();

// GBK (the ANSI code page) to UTF-16 and back.
std::wstring Wide(const std::string& text);
std::string Narrow(const std::wstring& text);

// Runs a dialog of the library modally from the library's own template (the
// current resource module stays as it is while the dialog runs).
INT_PTR RunGlimraModal(CDialog& dialog, UINT nIDTemplate, CWnd* pParent);

// A bitmap of the library's resources (null when missing); the caller owns it.
HBITMAP LoadGlimraBitmap(UINT nID);

// Loads item.name from folder into the item: the UTF-16 path, the picture (null
// when GDI+ cannot read it) and the frame count of its time dimension.
void LoadItemPicture(tagImageItem& item, const std::string& folder);
void FreeItemPicture(tagImageItem& item);
// Draws frame of the item's picture into rect (placed by PlacePicture).
void DrawItemPicture(HDC hdc, tagImageItem& item, const RECT& area, int frame);
// Size of the item's picture; false without one.
bool ItemPictureSize(const tagImageItem& item, int* w, int* h);

}  // namespace glimra
