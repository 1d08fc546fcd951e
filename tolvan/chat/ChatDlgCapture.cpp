// The screenshot of the one-to-one chat window: the capture window is made
// on first use and shown over a fresh picture of the screen; the selection
// it leaves on the clipboard is saved as a JPEG file in the own picture
// folder and inserted into the input.
#include "CIMChatDlg.h"

#include <gdiplus.h>

#include <ctime>
#include <memory>
#include <string>

#include "CHtmlCtrl.h"
#include "GdiplusEncoder.h"
#include "CScreenCaptureWnd.h"
#include "Scrivel.h"
#include "ToolRules.h"

#define TXT_CAPTURE_TITLE "截图图象窗口"

namespace {

// Writes the bitmap as a JPEG file; false on any failure (no file is left).
bool SaveJpeg(HBITMAP bitmap, const std::string& path) {
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return false;
  bool saved = false;
  {
    CLSID jpeg;
    Gdiplus::Bitmap picture(bitmap, nullptr);
    if (picture.GetLastStatus() == Gdiplus::Ok && picture.GetWidth() > 0 && gdiplus_util::FindImageEncoder(L"image/jpeg", jpeg)) {
      std::wstring wide(path.size() + 1, L'\0');
      int n = ::MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, &wide[0], static_cast<int>(wide.size()));
      saved = n > 0 && picture.Save(wide.c_str(), &jpeg, nullptr) == Gdiplus::Ok;
    }
  }
  Gdiplus::GdiplusShutdown(token);
  if (!saved) ::DeleteFileA(path.c_str());
  return saved;
}

}  // namespace

void CIMChatDlg::OnCutScreenBtnChecked() {
  if (!m_pCapture) {
    m_pCapture = new CScreenCaptureWnd;
    if (!m_pCapture->Create(TXT_CAPTURE_TITLE)) {
      WriteLog(LOG_ERROR, "system", "chat window: the capture window could not be made");
      delete m_pCapture;
      m_pCapture = nullptr;
      return;
    }
    m_pCapture->SetTarget(this);
  } else if (m_pCapture->IsWindowVisible()) {
    return;
  }
  m_pCapture->GrabScreen();
  m_pCapture->ShowWindow(SW_SHOW);
  m_pCapture->SetForegroundWindow();
  m_pCapture->SetFocus();
}

LRESULT CIMChatDlg::OnPasteCapture() {
  if (!::OpenClipboard(m_hWnd)) return 0;
  HBITMAP bitmap = static_cast<HBITMAP>(::GetClipboardData(CF_BITMAP));
  std::string path = bitmap ? SaveScreenPic(bitmap) : std::string();
  ::CloseClipboard();
  if (!path.empty())
    if (CHtmlCtrl* input = Input()) input->InsertImage(path.c_str());
  return 0;
}

// A new file each time: the seconds, then a counter for more pictures of the
// same second, so a picture already inserted (and perhaps sent) never
// changes. Empty when the picture could not be written.
std::string CIMChatDlg::SaveScreenPic(HBITMAP bitmap) {
  const std::string& folder = CreateCustomImagesDir();
  if (folder.empty() || !bitmap) return std::string();
  long long now = static_cast<long long>(time(nullptr));
  for (int attempt = 0; attempt < 1000; ++attempt) {
    std::string path = chat::ScreenshotPath(folder, now, attempt);
    if (path.size() > 259) return std::string();
    if (::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) continue;
    if (!SaveJpeg(bitmap, path)) {
      WriteLog(LOG_ERROR, "system", "chat window: the screenshot could not be written");
      return std::string();
    }
    return path;
  }
  return std::string();
}
