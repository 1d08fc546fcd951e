// The one-to-one chat window's file side: sending a file (the button, the
// menu, a drop on a view), a peer's offer, the receive-folder dialog and the
// block that shows a received file in the message view.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

#include <AfxCommonDialogs.h>

#include "CChatSideDlg.h"
#include "CFileTransSetDlg.h"
#include "CHtmlCtrl.h"
#include "CIMChatDlg.h"
#include "ChatTexts.h"
#include "Dunmark.h"
#include "FileRowRules.h"
#include "GbkText.h"
#include "MarkupText.h"
#include "OrnalSkin.h"
#include "TolvanFolders.h"
#include "TolvanGlobals.h"

// Shown as a warning only: OnSendFileMsg still opens the file dialog when the peer is offline or
// hidden.
#define TXT_FILE_OFFLINE "对方“不在线或则隐身”，可能无法及时收到你的文件!"
#define TXT_TEN_FILES "每次最多同时传输10个文件"
#define TXT_OPEN_FILE_TITLE "打开文件"
// The filter is a list of name and pattern pairs ended by an empty string; the literal's own
// terminator supplies that last null.
#define TXT_FILE_FILTER "ALL (*.*)\0*.*;\0"
#define TXT_OPEN_FILE_FOLDER "C:\\Documents and Settings\\All Users\\Documents\\My Pictures"
#define TXT_FILE_RECEIVED "文件接受成功"

namespace {

// The number of rows the side panel may hold before OnSendFileMsg and OnAcceptDropFile refuse
// another file and show TXT_TEN_FILES.
const int kMaxSendRows = 10;

CUserPrimaryInfo* PrimaryOf(int64_t id) {
  CCurrentUser* user = TolvanCurrentUser();
  CUser* entry = user ? user->GetUser(id) : nullptr;
  CFriendUser* f = entry ? entry->GetFriendUser() : nullptr;
  return f ? f->GetUserPrimaryInfo() : nullptr;
}

// Writes an icon as an .ico file (one 32-bit image with its mask).
bool WriteIconFile(HICON icon, const std::string& path) {
  ICONINFO info = {};
  // GetIconInfo hands back its own colour and mask bitmaps, which the caller must free; the
  // DeleteObject calls below do this on every path after this line.
  if (!::GetIconInfo(icon, &info)) return false;
  BITMAP bm = {};
  // Only colour icons from 1 to 256 pixels a side are written; an icon with no colour bitmap is
  // refused.
  bool ok = info.hbmColor && ::GetObjectA(info.hbmColor, sizeof bm, &bm) && bm.bmWidth > 0 && bm.bmHeight > 0 &&
            bm.bmWidth <= 256 && bm.bmHeight <= 256;
  std::string data;
  if (ok) {
    // Each mask row is padded to whole 32-bit words, e.g. w = 48 gives ((48 + 31) / 32) * 4 = 8
    // bytes.
    const int w = bm.bmWidth, h = bm.bmHeight, maskStride = ((w + 31) / 32) * 4;
    BITMAPINFOHEADER header = {sizeof header, w, h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    std::string colour(size_t(w) * h * 4, '\0'), mask(size_t(maskStride) * h, '\0');
    HDC dc = ::GetDC(nullptr);
    BITMAPINFO bi = {};
    bi.bmiHeader = header;
    // The positive height asks for bottom-up rows, the order icon files use; fewer lines copied
    // than h fails the whole icon.
    ok = ::GetDIBits(dc, info.hbmColor, 0, h, &colour[0], &bi, DIB_RGB_COLORS) == h;
    // The mask is read as a 1-bit picture with a two-entry colour table; with no mask bitmap the
    // mask bytes stay zero.
    if (ok && info.hbmMask) {
      struct {
        BITMAPINFOHEADER h;
        RGBQUAD colours[2];
      } mono = {{sizeof(BITMAPINFOHEADER), w, h, 1, 1, BI_RGB, 0, 0, 0, 2, 0}, {}};
      ::GetDIBits(dc, info.hbmMask, 0, h, &mask[0], reinterpret_cast<BITMAPINFO*>(&mono), DIB_RGB_COLORS);
    }
    ::ReleaseDC(nullptr, dc);
    header.biHeight = h * 2;  // colour and mask, as icon files keep them
    header.biSizeImage = DWORD(colour.size() + mask.size());
    const DWORD imageSize = DWORD(sizeof header + colour.size() + mask.size());
    // Icon file header: reserved 0, type 1 (icon), one image.
    WORD dir[3] = {0, 1, 1};
    // Directory entry: width and height (256 becomes 0 through the mask, as the format writes it),
    // no palette, planes 1, 32 bits; bytes 8 to 15 get the image size and its offset.
    BYTE entry[16] = {BYTE(w & 0xFF), BYTE(h & 0xFF), 0, 0, 1, 0, 32, 0};
    memcpy(entry + 8, &imageSize, 4);
    // The image follows the 6-byte header and the single 16-byte entry, at byte 22.
    DWORD offset = 6 + 16;
    memcpy(entry + 12, &offset, 4);
    data.append(reinterpret_cast<char*>(dir), 6);
    data.append(reinterpret_cast<char*>(entry), 16);
    data.append(reinterpret_cast<char*>(&header), sizeof header);
    data += colour;
    data += mask;
  }
  if (info.hbmColor) ::DeleteObject(info.hbmColor);
  if (info.hbmMask) ::DeleteObject(info.hbmMask);
  if (!ok) return false;
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  ok = fwrite(data.data(), 1, data.size(), f) == data.size();
  return fclose(f) == 0 && ok;
}

// "%d BYTE", "%.2f KB", "%.2f MB", or nothing from 1 GiB on or when the file
// cannot be opened; the length is read in 64 bits.
std::string ReceivedSizeText(const std::string& path) {
  // Shared for reading and writing, so a file another handle still holds open can be sized.
  HANDLE f = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return std::string();
  LARGE_INTEGER size;
  BOOL ok = ::GetFileSizeEx(f, &size);
  ::CloseHandle(f);
  if (!ok) return std::string();
  char text[64] = {};
  int64_t n = size.QuadPart;
  // E.g. 1023 gives "1023 BYTE", 1536 gives "1.50 KB"; from 1073741824 on no branch writes and the
  // zeroed buffer yields an empty string.
  if (n < 1024) snprintf(text, sizeof text, "%d BYTE", int(n));
  else if (n < 1048576) snprintf(text, sizeof text, "%.2f KB", double(n) / 1024.0);
  else if (n < 1073741824) snprintf(text, sizeof text, "%.2f MB", double(n) / 1048576.0);
  return text;
}

}  // namespace

bool CIMChatDlg::SaveFileIcon(const char* path, std::string& iconPath) {
  SHFILEINFOA info = {};
  if (!path || !::SHGetFileInfoA(path, 0, &info, sizeof info, SHGFI_ICON | SHGFI_DISPLAYNAME | SHGFI_TYPENAME) ||
      !info.hIcon)
    return false;
  // CreateDirectoryA makes one level only, so the three folders are made in order; ones that
  // already exist are left as they are.
  const std::string module = GetModuleFolder(TolvanModule());
  for (const char* part : {"\\Users", "\\Users\\Images", "\\Users\\Images\\Icons"})
    ::CreateDirectoryA((module + part).c_str(), nullptr);
  std::string name = files::FileNameOf(path);
  // The extension is what follows the last dot, e.g. "a.tar.gz" gives "gz"; without a dot it is
  // empty and the icon is saved as ".ico".
  size_t dot = name.rfind('.');
  std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
  // One icon per extension; the extension must stay a plain name part.
  for (char& c : extension)
    if (c == '\\' || c == '/' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|')
      c = '_';
  // A later file with the same extension writes over this icon file.
  iconPath = module + "\\Users\\Images\\Icons\\" + extension + ".ico";
  bool ok = WriteIconFile(info.hIcon, iconPath);
  ::DestroyIcon(info.hIcon);
  return ok;
}

void CIMChatDlg::ShowReceivedFile(const char* path) {
  Tip(0, TXT_FILE_RECEIVED);
  std::string icon;
  // The notice line is shown even when no path was given or the icon could not be saved; then no
  // file block follows.
  if (!path || !SaveFileIcon(path, icon)) return;
  CHtmlCtrl* view = Messages();
  if (!view) return;
  const std::string full = path, name = files::FileNameOf(full);
  // Found with gbk::FindLast so that a double-byte character's second byte is not taken for a
  // backslash.
  long cut = gbk::FindLast(path, '\\');
  // The folder keeps its closing backslash; with no backslash past the first byte the whole path
  // is used.
  const std::string folder = cut > 0 ? full.substr(0, size_t(cut) + 1) : full;
  std::string block = "<div class=\"wrap\"><img src=\"" + markup::Escape(icon) + "\" border=0 alt=\"\" />" +
                      markup::Escape(name) + "<br>大小:" + markup::Escape(ReceivedSizeText(full)) + "</div>";
  view->InsertString(block.c_str());
  std::string links = "<DIV class=\"indent\"><A href=\"FILE:\\\\\\" + markup::Escape(full) + "\" TARget=\"_blank\">打开文件</A>"
                      "&nbsp;&nbsp;&nbsp;&nbsp;<A href=\"FILE:\\\\\\" + markup::Escape(folder) +
                      "\" TARget=\"_blank\">打开文件夹</A></DIV>";
  view->InsertString(links.c_str());
}

void CIMChatDlg::OnSendFileMsg() {
  CUserPrimaryInfo* peer = PrimaryOf(m_i64PeerId);
  if (!peer) return;
  // An offline or hidden peer only gets the warning; choosing a file still goes on.
  if (peer->GetStatus() == 0 || peer->GetStatus() == 1) Tip(2, TXT_FILE_OFFLINE);
  char file[260] = {};
  OPENFILENAMEA ofn = {};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = m_hWnd;
  ofn.lpstrFilter = TXT_FILE_FILTER;
  ofn.lpstrInitialDir = TXT_OPEN_FILE_FOLDER;
  ofn.lpstrTitle = TXT_OPEN_FILE_TITLE;
  ofn.lpstrFile = file;
  // The buffer holds 260 chars, which is its size in bytes for the ANSI dialog.
  ofn.nMaxFile = sizeof file;
  ofn.lpstrDefExt = "*";
  ofn.Flags = OFN_HIDEREADONLY;
  if (!AfxGetOpenFileName(&ofn)) return;
  if (!m_pSide) return;
  // Rows are counted before adding, so the eleventh file is refused with a message instead.
  if (m_pSide->GetFileCount() < kMaxSendRows) {
    m_pSide->AddFileTrans(m_pMsgtoIM, this, m_i64PeerId, file, true, 0, 0, 0);
    if (m_bSideHidden) OnBtnSpliterChecked();
  } else {
    dsSkinMessageBox(m_hWnd, TXT_TEN_FILES, "提示", MB_OK);
  }
}

bool CIMChatDlg::OnResvFileMsg(_STRU_FILE_FT_RQ* offer) {
  if (!offer || !m_pSide) return false;
  // True only when AddFileTrans returns 0; no offer or no side panel gives false.
  return m_pSide->AddFileTrans(m_pMsgtoIM, this, offer->i64SenderId, offer->strFileName.c_str(), false,
                               offer->dwFileSize, offer->i64TransferId, offer->wExtra) == 0;
}

bool CIMChatDlg::OnAcceptDropFile(int, const char* path) {
  if (!PrimaryOf(m_i64PeerId) || !m_pSide || !path) return false;
  if (m_pSide->GetFileCount() >= kMaxSendRows) {
    dsSkinMessageBox(m_hWnd, TXT_TEN_FILES, "提示", MB_OK);
    return false;
  }
  // True only when the row was really added.
  return m_pSide->AddFileTrans(m_pMsgtoIM, this, m_i64PeerId, path, true, 0, 0, 0) == 0;
}

void CIMChatDlg::OnFileSettings() {
  // One settings dialog object is kept; a closed one that still has a window is destroyed and made
  // again.
  if (!m_pFileSetDlg) m_pFileSetDlg = new CFileTransSetDlg;
  if (!m_pFileSetDlg->IsOpen()) {
    if (m_pFileSetDlg->GetSafeHwnd()) m_pFileSetDlg->DestroyWindow();
    // The resource scope makes the dialog template load from the Tolvan module.
    CAfxResourceScope tolvan(TolvanModule());
    m_pFileSetDlg->Create(CFileTransSetDlg::IDD, nullptr);
    m_pFileSetDlg->ShowWindow(SW_SHOWNORMAL);
  }
  // Each call, whether just created or already open, moves the dialog's top-left to 150 pixels
  // left of and 50 above the centre of the full-screen area, keeping size, z-order and activation.
  if (m_pFileSetDlg->GetSafeHwnd())
    m_pFileSetDlg->SetWindowPos(nullptr, ::GetSystemMetrics(SM_CXFULLSCREEN) / 2 - 150,
                                ::GetSystemMetrics(SM_CYFULLSCREEN) / 2 - 50, 0, 0,
                                SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
