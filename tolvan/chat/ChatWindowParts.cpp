/*
 * Helpers the chat windows call for placing children, measuring captions, menus, views, the
 * emoticon picker, pictures, fonts and adverts. The picker is a caller-owned pointer:
 * ShowEmoticonPicker creates it, OnEmoticonPicked reads and hides it, and DeletePicker frees it.
 * OnViewLoaded counts reports in a caller-held counter, so the window shows only after both views
 * have reported. Pictures reach the input view by path, and ForEachCustomPicture lists them back
 * out with their sizes.
 */
#include "ChatWindowParts.h"

#include <cstdio>

#include "CExpressionShow.h"
#include "CFontBarDlg.h"
#include "CGifCtrl.h"
#include "CHtmlCtrl.h"
#include "CHtmlCtrlWnd.h"
#include "ChatTexts.h"
#include "Dunmark.h"
#include "OrnalSkin.h"
#include "Scrivel.h"
#include "TolvanFolders.h"
#include "TolvanGlobals.h"
#include "ToolRules.h"

namespace chatparts {

void Place(HDWP& batch, HWND child, const chat::tagBox& box) {
  // A null batch stays null, so every later Place on the same batch does nothing too.
  if (!batch || !child) return;
  UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
  // With SWP_NOSIZE both the width and height passed below are ignored, so a negative width keeps
  // the whole size.
  if (box.w < 0) flags |= SWP_NOSIZE;
  // A new width with the height kept.
  RECT now = {0, 0, 0, 0};
  // The current height is read only when h is negative; e.g. box {x, y, 200, -1} on a 24-high
  // child passes 200 x 24.
  if (box.h < 0) ::GetWindowRect(child, &now);
  // DeferWindowPos may return a different handle, which later calls must use; that is why batch is
  // passed by reference.
  batch = ::DeferWindowPos(batch, child, nullptr, box.x, box.y, box.w < 0 ? 0 : box.w,
                           box.h < 0 ? now.bottom - now.top : box.h, flags);
}

int CaptionWidth(HWND control, int room) {
  if (!control) return 0;
  char text[256] = "";
  // A caption longer than 255 characters is cut, so only its first 255 are measured.
  int length = ::GetWindowTextA(control, text, sizeof text);
  HDC dc = ::GetDC(control);
  // The control's own font goes into the DC so the extent matches what the control draws; the old
  // object is put back before the DC is released.
  HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageA(control, WM_GETFONT, 0, 0)));
  SIZE extent = {0, 0};
  ::GetTextExtentPoint32A(dc, text, length, &extent);
  ::SelectObject(dc, old);
  ::ReleaseDC(control, dc);
  // Example: a caption 40 pixels wide with kButtonRoom (12) gives 52.
  return extent.cx + room;
}

void PopMenuAtCursor(CMenu& menu, HWND owner) {
  // Only the first sub-menu is shown; a menu without an HMENU or without a sub-menu does nothing.
  HMENU sub = menu.GetSafeHmenu() ? ::GetSubMenu(menu.GetSafeHmenu(), 0) : nullptr;
  if (!sub) return;
  POINT pt;
  ::GetCursorPos(&pt);
  dsSkinTrackPopupMenu(sub, TPM_RIGHTBUTTON, pt.x, pt.y, owner, nullptr);
}

CHtmlCtrlWnd* CreateView(CWnd* owner, IHtmlCtrlWndSink* sink, const std::string& folder, const char* page,
                         bool allowDrop) {
  // The view is made on the heap and belongs to the caller, even when creating it or loading the
  // page fails.
  CHtmlCtrlWnd* view = new CHtmlCtrlWnd(nullptr);
  view->SetHtmlCtrlSink(sink);
  view->Create(CHtmlCtrlWnd::IDD, owner);
  if (CHtmlCtrl* html = view->GetHtmlCtrl()) {
    if (allowDrop) html->SetAllowDrop(1);
    html->EnabledMenu(1);
    char path[MAX_PATH];
    // page is a printf format whose %s takes the folder; a longer result is cut at MAX_PATH - 1
    // characters.
    snprintf(path, sizeof path, page, folder.c_str());
    html->LoadHtmlFromFile(path);
  }
  return view;
}

void ShowEmoticonPicker(CDialog*& picker, CWnd* owner, CWnd& toolBar, const std::string& ownIdText) {
  // The object is made once and kept; its window is destroyed and created again on each call, with
  // the current owner and id.
  if (!picker) picker = new CExpressionShow(nullptr);
  CExpressionShow* show = static_cast<CExpressionShow*>(picker);
  show->SetId(ownIdText.c_str());
  if (show->GetSafeHwnd()) show->DestroyWindow();
  show->CreateGlimra(owner);
  // When creation fails, the object stays allocated and nothing is shown.
  if (!show->GetSafeHwnd()) return;
  CRect tools, box;
  toolBar.GetWindowRect(&tools);
  show->GetWindowRect(&box);
  // The position needs the picker's own size, so its window must exist before it is placed.
  chat::tagPoint at = chat::PickerPosition(tools.left, tools.top, box.Width(), box.Height());
  show->SetWindowPos(nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  show->ShowWindow(SW_SHOW);
}

void OnEmoticonPicked(CDialog* picker, WPARAM picked, CHtmlCtrl* input) {
  // A message that comes after the picker's window is gone is ignored.
  if (!picker || !picker->GetSafeHwnd()) return;
  if (picked == 1) {
    tagSmpImageItem item;
    // Without a selection, nothing is inserted and the picker stays shown.
    if (!static_cast<CExpressionShow*>(picker)->GetCurSelInfo(item)) return;
    char path[MAX_PATH] = "";
    ::WideCharToMultiByte(CP_ACP, 0, item.wstrPath.c_str(), -1, path, MAX_PATH - 1, nullptr, nullptr);
    // A face whose file is missing is skipped, and the picker then stays shown.
    if (::GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) return;
    if (input) input->InsertImage(path);
  }
  picker->ShowWindow(SW_HIDE);
}

void DeletePicker(CDialog*& picker) {
  // The pointer is reset so that the next ShowEmoticonPicker makes a new picker.
  delete picker;
  picker = nullptr;
}

void ForEachCustomPicture(CHtmlCtrl* input, const std::function<void(const char* path, long size)>& take) {
  if (!input) return;
  CStringArray pictures;
  input->GetCustomImageArray(pictures);
  for (int i = 0; i < pictures.GetSize(); ++i) {
    int64_t size = MeasureFile(pictures[i].GetString());
    // A size beyond a long is passed as the largest one: the sender refuses it.
    if (size >= 0) take(pictures[i].GetString(), size > 0x7FFFFFFF ? 0x7FFFFFFFL : static_cast<long>(size));
  }
}

bool AskPictureFile(HWND owner, char (&file)[MAX_PATH]) {
  // Cleared first, so the dialog opens with no preset name and the buffer is empty on cancel.
  file[0] = '\0';
  OPENFILENAMEA ofn = {};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = TXT_PICTURE_FILTER;
  ofn.lpstrFile = file;
  ofn.nMaxFile = MAX_PATH;
  ofn.lpstrInitialDir = TXT_PICTURE_FOLDER;
  ofn.lpstrTitle = TXT_PICTURE_TITLE;
  ofn.lpstrDefExt = "gif;jpg;jpeg;bmp";
  ofn.Flags = OFN_HIDEREADONLY;
  return AfxGetOpenFileName(&ofn) != FALSE;
}

void ApplyFontBar(CHtmlCtrl* input, const CFontBarDlg& f) {
  // Size and colour are narrowed to 16 and 32 bits for the view.
  if (input)
    input->SetFtFormat(f.m_strFace.c_str(), static_cast<uint16_t>(f.m_nSize), static_cast<uint32_t>(f.m_crColour),
                       f.m_bBold, f.m_bItalic, f.m_bUnderline);
}

void SaveFontBar(const CFontBarDlg& f) {
  CCurrentUser* user = TolvanCurrentUser();
  if (!user) return;
  // The size is narrowed to 8 bits here, and the chat settings are written right away.
  user->GetConfig()->get_moChatCfg()->set_TextChatFont(f.m_strFace, static_cast<uint8_t>(f.m_nSize), f.m_bBold,
                                                      f.m_bItalic, f.m_bUnderline, static_cast<uint32_t>(f.m_crColour));
  user->GetConfig()->SaveChatCfg();
}

void ShowPictureAdverts(CGifCtrl* advert, const std::string& folder, int place) {
  if (!advert) return;
  // The built-in picture stands in for each advert not yet fetched and for a place that has none.
  const std::string fallback = folder + "\\Images\\Advert\\default.gif";
  CCurrentUser* user = TolvanCurrentUser();
  CAdvertDownloadInfo* list = user ? user->GetAdvertDownloadInfo() : nullptr;
  bool shown = false;
  for (int i = 0; list && i < list->Size(); ++i) {
    tagAdvertDownload* a = list->GetAdvert(i);
    // Other places and non-picture adverts are skipped and do not count as shown.
    if (!a || a->nKind != place || !a->bPicture) continue;
    if (a->bDownloaded)
      advert->AddAdvertInfo((folder + "\\Images\\Advert\\" + a->strName).c_str(), a->strLink.c_str());
    else
      advert->AddAdvertInfo(fallback.c_str(), "");
    // Example: two picture adverts for the place, one fetched and one not, add the fetched file
    // and then the fallback; with none, only the fallback is added.
    shown = true;
  }
  if (!shown) advert->AddAdvertInfo(fallback.c_str(), "");
  advert->Play();
  // Playback starts before the level check, so a hidden control still has its list; without a
  // current user the control is hidden too.
  if (!user || user->GetIMUserLevel()->GetLevelAD() == 0) advert->ShowWindow(SW_HIDE);
}

void OnViewLoaded(CWnd& window, const char* windowName, CHtmlCtrlWnd* inputView, HWND view, bool ok,
                  int& loadedViews, const std::function<void(int, int)>& layout) {
  // Only the input view's handle counts as input; any other handle is taken as the message view.
  const bool isInput = inputView && view == inputView->GetSafeHwnd();
  if (!ok) WriteLog(LOG_INFO, "system", "%s: the %s page did not load", windowName, isInput ? "input" : "message");
  // The message view is not emptied here: what was added while it loaded
  // (the safety tip, messages that waited) stays.
  if (ok && isInput) {
    if (CHtmlCtrl* input = inputView->GetHtmlCtrl()) {
      input->EnabledEditer(1);
      input->ResetHtml();
    }
  }
  // The counter counts reports, not distinct views, and it must start at 0; the second report
  // shows the window and lays it out at its client size.
  if (++loadedViews == 2) {
    window.ShowWindow(SW_SHOW);
    CRect rc;
    window.GetClientRect(&rc);
    layout(rc.Width(), rc.Height());
    window.Invalidate();
  }
}

}  // namespace chatparts
