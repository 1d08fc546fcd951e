// A picture as an object the RichEdit input holds: it hands its bitmap out
// as CF_BITMAP (IDataObject) and draws it (IViewObject2), and nothing else.
// The input finds its pictures again by the REOBJECT's dwUser.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <richedit.h>
#include <richole.h>

namespace hestel {

// Inserts bitmap (taken over) at the input's selection as an object whose
// dwUser is user; width and height in pixels. False when the input refuses.
bool InsertOlePicture(HWND richEdit, HBITMAP bitmap, int width, int height, DWORD user);

struct tagInputObject {
  LONG cp = 0;
  DWORD user = 0;
};
// The objects of the input in text order (at most max).
int ListOlePictures(HWND richEdit, tagInputObject* out, int max);

}  // namespace hestel
