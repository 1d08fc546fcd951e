// Pieces both chat windows (one-to-one and group) are built from: placing
// children in one deferred batch, popping a menu at the cursor, the input
// and message views, the emoticon picker above the tool bar, choosing a
// picture file and the font bar's font on the input view.
#pragma once

#include <VeskAfx.h>

#include <functional>
#include <string>

#include "ChatLayout.h"

class CFontBarDlg;
class CGifCtrl;
class CHtmlCtrl;
class CHtmlCtrlWnd;
class IHtmlCtrlWndSink;

namespace chatparts {

// Moves a child within a batch of BeginDeferWindowPos (w -1: keep its size).
void Place(HDWP& batch, HWND child, const chat::tagBox& box);
// The width a control needs for its caption in its own font, with room
// pixels besides (its edges, an arrow).
int CaptionWidth(HWND control, int room);
const int kButtonRoom = 12;      // a push button's edges and margins
const int kSplitArrowRoom = 28;  // and a split button's arrow
// Pops a menu's first sub-menu at the cursor, the owner receiving its command.
void PopMenuAtCursor(CMenu& menu, HWND owner);
// A view under the owner loading page (a format with the module folder for
// its %s); made on the heap, the caller deletes it.
CHtmlCtrlWnd* CreateView(CWnd* owner, IHtmlCtrlWndSink* sink, const std::string& folder, const char* page,
                         bool allowDrop);
// The emoticon library's picker for the user, made on first use and placed
// above the tool bar.
void ShowEmoticonPicker(CDialog*& picker, CWnd* owner, CWnd& toolBar, const std::string& ownIdText);
// WM_EMOTICON_PICKED: a picked face goes into the input; the picker hides.
void OnEmoticonPicked(CDialog* picker, WPARAM picked, CHtmlCtrl* input);
// Deletes a picker made by ShowEmoticonPicker.
void DeletePicker(CDialog*& picker);
// Each custom picture of the input view that can be opened, in order, with
// its size; a picture that cannot be opened is left out.
void ForEachCustomPicture(CHtmlCtrl* input, const std::function<void(const char* path, long size)>& take);
// The open-picture dialog; false when the user chose nothing.
bool AskPictureFile(HWND owner, char (&file)[MAX_PATH]);
// The font bar's font on the input view, and into the saved chat settings.
void ApplyFontBar(CHtmlCtrl* input, const CFontBarDlg& font);
void SaveFontBar(const CFontBarDlg& font);
// The picture adverts of one advert place in the window's advert control: a
// fetched picture, the built-in one while it is on its way or when the place
// has none; hidden for users whose level shows no adverts.
void ShowPictureAdverts(CGifCtrl* advert, const std::string& folder, int place);
// One of a chat window's two views has loaded (ok false: its page failed,
// which is logged under the window's name). A loaded input view becomes
// editable; once both views have reported, the window shows and lays out its
// children with layout(width, height). A failed page counts too, so a missing
// page never keeps the window hidden for good.
void OnViewLoaded(CWnd& window, const char* windowName, CHtmlCtrlWnd* inputView, HWND view, bool ok,
                  int& loadedViews, const std::function<void(int, int)>& layout);

}  // namespace chatparts
