/*
 * Shows the friend tip card. OnInitDialog creates an HTML view in a fixed 273x116 window and loads
 * UserTipInfo.html from the program folder. ShowUser gathers six texts for a user, passes them to
 * the page's setpage script and shows the window without activating it. StartHideTimer polls every
 * 10 ms and hides the card once the cursor is outside. Clicks in the page come back through
 * JsFuncCall and become host requests for the user shown last.
 */
#include "CUserTipBar.h"

#include <shellapi.h>

#include <cstdio>
#include <vector>

#include "CCurrentUser.h"
#include "CFrdAppraise.h"
#include "CHtmlCtrlWnd.h"
#include "CUrlMsger.h"
#include "CWebJScript.h"
#include "CoreGlobals.h"
#include "FaceRules.h"
#include "GbkText.h"
#include "IMainPanelHost.h"
#include "MarkupText.h"
#include "PanelBehaviour.h"
#include "ProgramFolder.h"
#include "TipRules.h"
#include "UserLevel.h"

namespace {

const UINT_PTR kHideTimer = 1;

// True only for an existing file, never for a directory.
bool FileExists(const std::string& path) {
  DWORD attributes = ::GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string Slashes(std::string text) {
  for (char& c : text)
    if (c == '\\') c = '/';
  return text;
}

}  // namespace

CUserTipBar::~CUserTipBar() {
  delete m_pView;
  m_pView = nullptr;
}

BOOL CUserTipBar::OnInitDialog() {
  CDialog::OnInitDialog();
  m_strFolder = panel::ProgramFolder();
  m_pView = new CHtmlCtrlWnd;
  // If the view fails to create, it still exists and the destructor deletes it, but ShowUser then
  // finds no window and returns false.
  if (m_pView->Create(3005, this)) {
    m_pView->SetHtmlCtrlSink(this);
    m_pView->SetEffect(0, 0, 0, 0);
    m_pView->Navigate2Url(Slashes("file:///" + m_strFolder + "\\CSS\\UserTipInfo.html").c_str(), false);
  }
  // The dialog is sized first, so the view can then be fitted to the final client area.
  SetWindowPos(nullptr, 0, 0, 273, 116, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  CRect client;
  GetClientRect(&client);
  if (m_pView->GetSafeHwnd()) m_pView->MoveWindow(&client, FALSE);
  return TRUE;
}

// Reads the appraisal file named by the id under Images\Advert. Without a readable file, the fixed
// panel::kNoAppraisal text is returned. For anyone who is not a friend, the result is empty.
// Otherwise each appraisal's words go to panel::AppraisalHtml in file order.
std::string CUserTipBar::BuildAppraisalHtml(int64_t id) const {
  char path[MAX_PATH];
  snprintf(path, sizeof path, "%s\\Images\\Advert\\%lld.XML", m_strFolder.c_str(), static_cast<long long>(id));
  CFrdAppraise appraisals;
  if (!appraisals.ReadFrdAppXML(path)) return panel::kNoAppraisal;
  CCurrentUser* user = GetCurrentUser();
  CUser* u = user ? user->GetUser(id) : nullptr;
  if (!u || !u->GetFriendUser()) return "";
  std::vector<std::string> texts;
  for (int i = 0; i < appraisals.GetFrdAppCount(); ++i)
    if (tagFrdAppraise* a = appraisals.GetFrdAppInfo(i)) texts.push_back(a->strWords);
  return panel::AppraisalHtml(texts);
}

bool CUserTipBar::ShowUser(int64_t id) {
  // The id is stored before any check, so JsFuncCall acts on it even when this card fails.
  m_i64Id = id;
  CCurrentUser* user = GetCurrentUser();
  if (!m_pView || !m_pView->GetSafeHwnd() || !user || !user->GetUserInfo()) return false;
  CUserInfo* own = user->GetUserInfo();
  bool self = id == own->GetUserPrimaryInfo()->GetUserId();
  CFriendUser* f = nullptr;
  // The own id takes its data from the user info; any other id must be a friend, or the card
  // fails.
  if (!self) {
    CUser* u = user->GetUser(id);
    f = u ? u->GetFriendUser() : nullptr;
    if (!f) return false;
  }
  CUserPrimaryInfo* p = self ? own->GetUserPrimaryInfo() : f->GetUserPrimaryInfo();
  int32_t online = self ? own->GetDetails().nOnlineMinutes : f->GetDetails().nOnlineMinutes;
  std::string face;
  const std::string& custom = p->GetCustomFaceFile();
  // A custom face is used only when it is flagged, is a bare file name and is present in
  // Images\CustomFace, and its path is relative to the page. Otherwise the numbered face bitmap is
  // used, falling back to 4.bmp when that file is missing.
  if (p->GetCustomFace() && gbk::IsBareFileName(custom) && FileExists(m_strFolder + "\\Images\\CustomFace\\" + custom)) {
    face = "..\\Images\\CustomFace\\" + custom;
  } else {
    char path[MAX_PATH];
    snprintf(path, sizeof path, "%s\\Images\\UserFace\\%d.bmp", m_strFolder.c_str(), p->GetFace());
    face = path;
    if (!FileExists(face)) {
      snprintf(path, sizeof path, "%s\\Images\\UserFace\\%d.bmp", m_strFolder.c_str(), 4);
      face = path;
    }
  }
  char name[96];
  // The name(id) text is cut to 95 characters by snprintf.
  snprintf(name, sizeof name, "%s(%lld)", p->GetNickName().c_str(), static_cast<long long>(p->GetUserId()));
  m_card.RemoveAll();
  m_card.Add(face.c_str());
  // The page is markup: every outside text (name, signature, appraisals in
  // BuildAppraisalHtml) joins it escaped.
  m_card.Add(markup::Escape(name).c_str());
  m_card.Add(markup::Escape(p->GetEmotion()).c_str());
  m_card.Add(userlevel::LevelIconsHtml(m_strFolder, userlevel::LevelFromOnlineTime(online)).c_str());
  m_card.Add(BuildAppraisalHtml(id).c_str());
  // This text is 1 only for a friend with a camera; the own card always gets 0.
  m_card.Add(!self && f->GetCamera() ? "1" : "0");
  // A page that failed to load is reported once, when a card is first wanted.
  if (m_bLoadFailed && !m_bLoadReported) {
    m_bLoadReported = true;
    AfxMessageBox("Html\xBD\xC5\xB1\xBE\xBC\xD3\xD4\xD8\xCA\xA7\xB0\xDC!");  // Html脚本加载失败!
  }
  if (CWebJScript* script = m_pView->GetWebJScript()) script->CallJScript("setpage", m_card);
  // Stops any pending hide, so the card stays up until StartHideTimer runs again.
  KillTimer(kHideTimer);
  ShowWindow(SW_SHOWNOACTIVATE);
  return true;
}

bool CUserTipBar::StartHideTimer() {
  // WindowProc hides the card on the first tick with the cursor outside; ticks with the cursor
  // inside keep the timer running.
  SetTimer(kHideTimer, 10, nullptr);
  return true;
}

bool CUserTipBar::OnNavigateComplete(HWND, bool ok) {
  // Only records the result; the next ShowUser reports a failure.
  m_bLoadFailed = !ok;
  return ok;
}

long CUserTipBar::JsFuncCall(CStringArray& args) {
  // Always returns 1, including for an unknown command or when login data is missing. Album and
  // space pages get the own id and login key, plus the shown id for someone else; the path is cut
  // to 159 characters.
  if (args.GetSize() < 1) return 1;
  CString command = args[0];
  IMainPanelHost* host = m_pHost;
  CCurrentUser* user = GetCurrentUser();
  if (!host || !user || !user->GetUserInfo()) return 1;
  int64_t own = user->GetUserInfo()->GetUserPrimaryInfo()->GetUserId();
  int32_t key = user->GetLoginKey();
  bool self = m_i64Id == own;
  char path[160];
  if (command == "\xB5\xD8\xCD\xBC") {  // 地图
    host->ShowUserOnMap(m_i64Id);
  } else if (command == "\xC9\xE3\xCF\xF1\xCD\xB7") {  // 摄像头
    // The camera link opens a chat only for someone else.
    if (!self) host->OpenChatWithUser(m_i64Id);
  } else if (command == "\xCF\xE0\xB2\xE1" || command == "\xBF\xD5\xBC\xE4") {  // 相册, 空间
    bool album = command == "\xCF\xE0\xB2\xE1";
    if (self)
      snprintf(path, sizeof path, album ? "/module/healbum.aspx?uin=%lld&key=%ld" : "/index.aspx?uin=%lld&key=%ld",
               static_cast<long long>(own), static_cast<long>(key));
    else
      snprintf(path, sizeof path,
               album ? "/module/healbum.aspx?uin=%lld&key=%ld&he=%lld" : "/friendindex.aspx?uin=%lld&key=%ld&fid=%lld",
               static_cast<long long>(own), static_cast<long>(key), static_cast<long long>(m_i64Id));
    host->OpenWebPage(panel::WebPage(CUrlMsger::GetHomePageLink(), path));
  } else if (command == "\xD7\xCA\xC1\xCF") {  // 资料
    host->ShowFriendInfoDlg(m_i64Id);
  }
  return 1;
}

LRESULT CUserTipBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && wParam == kHideTimer) {
    POINT pt;
    RECT rc;
    ::GetCursorPos(&pt);
    GetWindowRect(&rc);
    if (!::PtInRect(&rc, pt)) {
      KillTimer(kHideTimer);
      ShowWindow(SW_HIDE);
    }
  }
  // The hide check runs first, and every message still reaches CDialog::WindowProc.
  return CDialog::WindowProc(message, wParam, lParam);
}
