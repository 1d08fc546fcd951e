#include "CFileTransItemDlg.h"

#include <AfxCommonDialogs.h>
#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "CCurrentUser.h"
#include "CFileTipDlg.h"
#include "FileMessages.h"
#include "FileRowRules.h"
#include "GbkText.h"
#include "IFileTransfer.h"
#include "IMsgtoIM.h"
#include "OrnalSkin.h"
#include "TolvanFolders.h"
#include "TolvanGlobals.h"

#define TXT_OFFER_LABEL "接受文件请求："
#define TXT_SAVE_AS "另存为"
#define TXT_WARNING "警告"
#define TXT_HINT "提示"
#define TXT_QUIT_SENDING "未发送完成是否要真的退出?"
#define TXT_QUIT_RECEIVING "未接受完成是否要真的退出?"
#define TXT_CHOOSE_FOLDER "请选择传输文件的默认目录"

namespace {

std::atomic<DWORD> g_progressPeriodMs{500};
std::atomic<DWORD> g_answerLimitMs{60000};
const UINT_PTR kAnswerTimer = 1;

// The text a status arrives with: a zero-filled heap copy of at most 511
// bytes, freed by the row.
char* CopyText(const char* text) {
  char* copy = new char[512];
  memset(copy, 0, 512);
  if (text) gbk::CopyBounded(copy, 512, text);
  return copy;
}

// The folder part of a path, with its trailing backslash cut.
std::string FolderOf(const std::string& path) {
  long cut = gbk::FindLast(path.c_str(), '\\');
  return cut <= 0 ? std::string() : path.substr(0, size_t(cut));
}

bool FolderExists(const std::string& folder) {
  DWORD a = ::GetFileAttributesA(folder.c_str());
  return !folder.empty() && a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// A folder chosen by the user, empty when cancelled.
std::string ChooseFolder(CWnd* owner) {
  CString folder;
  if (!AfxBrowseForFolder(owner, TXT_CHOOSE_FOLDER, folder, BIF_RETURNONLYFSDIRS)) return std::string();
  return std::string(folder);
}

}  // namespace

BEGIN_MESSAGE_MAP(CFileTransItemDlg, CDialog)
  ON_BN_CLICKED(IDC_FILE_ACCEPT, OnAccept)
  ON_BN_CLICKED(IDC_FILE_SAVEAS, OnSaveAs)
  ON_BN_CLICKED(IDC_FILE_CANCEL, OnCancelTransfer)
  ON_MESSAGE(WM_FILE_STATUS, OnStatus)
  ON_MESSAGE(WM_FILE_PROGRESS, OnProgress)
  ON_MESSAGE(WM_FILE_ASK_RESUME, OnAskResume)
  ON_WM_DESTROY()
  ON_WM_TIMER()
END_MESSAGE_MAP()

CFileTransItemDlg::CFileTransItemDlg() : CDialog(IDD, nullptr) { memset(m_szFileName, 0, sizeof m_szFileName); }

CFileTransItemDlg::~CFileTransItemDlg() {
  Teardown(0);
  if (m_hStopEvent) ::CloseHandle(m_hStopEvent);
}

BOOL CFileTransItemDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  dsSkinWindowEx(m_hWnd, 100, "childdialog_notrans", 0);
  ::SendDlgItemMessageA(m_hWnd, IDC_FILE_PROGRESS, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
  return TRUE;
}

BOOL CFileTransItemDlg::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) return TRUE;
  return CDialog::PreTranslateMessage(pMsg);
}

uint8_t CFileTransItemDlg::Init(IMsgtoIM* core, int64_t peer, const char* path, uint8_t send, int32_t size,
                                int64_t requestId, uint16_t tag) {
  m_bySend = send;
  m_i64Peer = peer;
  m_i64RequestId = requestId;
  m_wTag = tag;
  m_pCore = core;
  m_pTransfer = core ? core->CreateFileTransfer() : nullptr;
  if (m_pTransfer) {
    m_i64TransferId = m_pTransfer->Open(peer, send != 0);
    if (m_i64TransferId == 0) {
      core->ReleaseFileTransfer(0);
      m_pTransfer = nullptr;
      return files::ADD_NO_TRANSFER;
    }
    m_pTransfer->SetStatusCallback(&CFileTransItemDlg::StatusCallback, m_hWnd);
    m_pTransfer->SetSecondCallback(&CFileTransItemDlg::SecondCallback, m_hWnd);
  }
  const std::string given = path ? path : "";
  gbk::CopyBounded(m_szFileName, sizeof m_szFileName, files::FileNameOf(given).c_str());
  SHFILEINFOA info = {};
  int64_t bytes = size;
  if (send) {
    m_strPath = given;
    ::SHGetFileInfoA(given.c_str(), 0, &info, sizeof info, SHGFI_ICON | SHGFI_DISPLAYNAME | SHGFI_TYPENAME);
    ::ShowWindow(::GetDlgItem(m_hWnd, IDC_FILE_ACCEPT), SW_HIDE);
    ::ShowWindow(::GetDlgItem(m_hWnd, IDC_FILE_SAVEAS), SW_HIDE);
    // Measured in 64 bits, so a file of 2 GiB or more is "too big", not "missing".
    DWORD attributes = ::GetFileAttributesA(given.c_str());
    bytes = (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) ? -1 : MeasureFile(given);
    files::EAddResult check = files::SizeCheck(bytes);
    if (check != files::ADD_OK) {
      if (info.hIcon) ::DestroyIcon(info.hIcon);
      return uint8_t(check);
    }
    m_nFileSize = int32_t(bytes);
  } else {
    const char* dot = strrchr(m_szFileName, '.');
    ::SHGetFileInfoA(dot ? dot : ".", FILE_ATTRIBUTE_NORMAL, &info, sizeof info,
                     SHGFI_ICON | SHGFI_USEFILEATTRIBUTES);
    ::SetDlgItemTextA(m_hWnd, IDC_FILE_LABEL, TXT_OFFER_LABEL);
    ::SetDlgItemTextA(m_hWnd, IDC_FILE_SAVEAS, TXT_SAVE_AS);
    m_nFileSize = size;
  }
  m_hIcon = info.hIcon;
  if (m_hIcon) ::SendDlgItemMessageA(m_hWnd, IDC_FILE_ICON, STM_SETICON, reinterpret_cast<WPARAM>(m_hIcon), 0);
  ::SetDlgItemTextA(m_hWnd, IDC_FILE_SIZE, files::SizeText(m_nFileSize).c_str());
  ::SetDlgItemTextA(m_hWnd, IDC_FILE_NAME, m_szFileName);
  ::SetDlgItemTextA(m_hWnd, IDC_FILE_SPEED, files::SpeedText(0).c_str());
  if (send && m_pTransfer) {
    m_pTransfer->SetFile(m_strPath.c_str(), m_nFileSize);
    if (!TolvanFriendEntry(peer)) return 0;
    // An off-line peer: the row waits for him, a minute at most (WatchAnswer).
    if (PeerOnLine()) StartSending();
    m_dwStartedAt = ::GetTickCount();
    SetTimer(kAnswerTimer, std::min<DWORD>(g_answerLimitMs, 1000), nullptr);
  }
  if (m_pTransfer) {
    m_hStopEvent = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    m_progressThread.Start(&CFileTransItemDlg::ProgressThread, this);
  }
  return 0;
}

void CFileTransItemDlg::SetProgressPeriod(DWORD ms) { g_progressPeriodMs = ms; }
DWORD CFileTransItemDlg::GetProgressPeriod() { return g_progressPeriodMs; }
void CFileTransItemDlg::SetAnswerLimit(DWORD ms) { g_answerLimitMs = ms > 0 ? ms : 1; }

bool CFileTransItemDlg::PeerOnLine() const {
  CFriendUser* f = TolvanFriendEntry(m_i64Peer);
  return f && f->GetUserPrimaryInfo()->GetStatus() != 0;
}

void CFileTransItemDlg::StartSending() {
  m_bStarted = true;
  m_dwStartedAt = ::GetTickCount();
  m_pTransfer->Start();
}

// The peer's answer is his side starting to take the data (1100). Without
// it, after the limit, the offer is withdrawn and the row ends with a
// transfer error, so the same file can be sent again.
void CFileTransItemDlg::WatchAnswer() {
  if (!m_pTransfer || m_byStop || m_bSending) {
    KillTimer(kAnswerTimer);
    return;
  }
  if (!m_bStarted && PeerOnLine()) StartSending();
  if (::GetTickCount() - m_dwStartedAt < g_answerLimitMs) return;
  KillTimer(kAnswerTimer);
  m_pTransfer->Cancel(m_byEvent ? 0 : 1);
  Teardown(files::END_ERROR);
}

void CFileTransItemDlg::OnTimer(UINT_PTR id) {
  if (id == kAnswerTimer) WatchAnswer();
}

// Each sample is shown as soon as it is taken, so the row is never a wait
// behind the transfer (a receiver's row showed 0.0 KB/s a second into a
// fast transfer: it showed the sample taken before the first block).
unsigned __stdcall CFileTransItemDlg::ProgressThread(void* param) {
  auto* row = static_cast<CFileTransItemDlg*>(param);
  HWND window = row->m_hWnd;
  const DWORD period = g_progressPeriodMs;
  while (!row->m_byStop) {
    float speed = 0, fraction = 0;
    int left = 0;
    if (row->m_pTransfer && row->m_pTransfer->GetProgress(&speed, &fraction, &left) && !row->m_byStop) {
      int percent = fraction <= 0 ? 0 : fraction >= 1 ? 100 : int(fraction * 100);
      ::PostMessageA(window, WM_FILE_PROGRESS, WPARAM(percent), LPARAM(speed > 0 ? unsigned(speed) : 0));
    }
    if (::WaitForSingleObject(row->m_hStopEvent, period) == WAIT_OBJECT_0) break;
  }
  return 0;
}

int CFileTransItemDlg::StatusCallback(void* user, int, int code, const char* text) {
  HWND row = static_cast<HWND>(user);
  // A row that is gone answers nothing (the file stays as it is).
  if (code == 1220) return ::IsWindow(row) ? int(::SendMessageA(row, WM_FILE_ASK_RESUME, 0, 0)) : 0;
  char* copy = CopyText(text);
  if (!::PostMessageA(row, WM_FILE_STATUS, WPARAM(code), reinterpret_cast<LPARAM>(copy))) delete[] copy;
  return 0;
}

int CFileTransItemDlg::SecondCallback(void*, int, int, const char*) { return 0; }

LRESULT CFileTransItemDlg::OnProgress(WPARAM percent, LPARAM speed) {
  ::SendDlgItemMessageA(m_hWnd, IDC_FILE_PROGRESS, PBM_SETPOS, percent, 0);
  ::SetDlgItemTextA(m_hWnd, IDC_FILE_SPEED, files::SpeedText(unsigned(speed)).c_str());
  return 0;
}

// The answer goes back as the result of the (sent) message, so rows asking
// at once never read each other's answer.
// While the prompt is up the row may go (its window closed, the program
// quitting): nothing of it is touched after the prompt, and a prompt that
// went unanswered leaves the file as it is.
LRESULT CFileTransItemDlg::OnAskResume(WPARAM, LPARAM) {
  if (!m_pTransfer) return 2110;
  const HWND self = m_hWnd;
  const int answer = CFileTipDlg::Instance().Ask(this);
  if (!::IsWindow(self)) return CFileTipDlg::kNoAnswer;
  return answer;
}

void CFileTransItemDlg::ShowErrorBox(const std::string& text) {
  if (!text.empty()) dsSkinMessageBox(m_hMsgOwner, text.c_str(), TXT_WARNING, MB_OK | MB_ICONSTOP);
}

LRESULT CFileTransItemDlg::OnStatus(WPARAM code, LPARAM lParam) {
  char* text = reinterpret_cast<char*>(lParam);
  std::string name = text ? text : "";
  delete[] text;
  if (!m_pTransfer) return 0;
  m_byEvent = 1;
  if (code == 1100) m_bSending = true;  // the peer answered: the data flows
  int lastError = (code == 1120 || code == 1270) ? m_pTransfer->GetLastError() : 0;
  files::tagStatusAction action = files::ActionForStatus(int(code), m_bySend != 0, lastError);
  // The receiver may have stored the file under another name (a clash):
  // the notice and its links name the file really written.
  if (code == 1210 && !m_bySend && !name.empty() && name != m_szFileName) {
    std::string folder = FolderOf(m_strPath);
    if (!folder.empty()) m_strPath = folder + "\\" + files::FileNameOf(name);
  }
  if (action.closePrompt) CFileTipDlg::Instance().CloseIfOpen();
  ShowErrorBox(files::ErrorBoxText(action.box, name.empty() ? m_szFileName : name));
  if (action.cancel && m_pTransfer) m_pTransfer->Cancel(0);
  if (action.teardown != files::END_NONE) Teardown(uint8_t(action.teardown));
  return 0;
}

void CFileTransItemDlg::StartAccepted(const std::string& folder) {
  m_strPath = folder + "\\" + m_szFileName;
  m_byAccepted = 1;
  if (m_pTransfer) {
    m_pTransfer->AnswerOffer(FT_ANSWER_ACCEPT_OFFER, m_i64RequestId, m_wTag);
    m_pTransfer->SetFile(m_szFileName, m_nFileSize);
    m_pTransfer->SetFolder(folder.c_str());
    m_pTransfer->Start();
  }
  ::ShowWindow(::GetDlgItem(m_hWnd, IDC_FILE_ACCEPT), SW_HIDE);
  ::ShowWindow(::GetDlgItem(m_hWnd, IDC_FILE_SAVEAS), SW_HIDE);
}

void CFileTransItemDlg::OnAccept() {
  if (m_bySend || m_byAccepted) return;
  std::string folder;
  if (CCurrentUser* user = TolvanCurrentUser()) folder = user->GetConfig()->get_moChatCfg()->get_mstrAcpFilePath();
  if (!FolderExists(folder)) {
    // The peer's own download folder beside the library, made when missing.
    folder = GetUserFolder(GetModuleFolder(TolvanModule()), m_i64Peer) + "\\Downloads";
    ::CreateDirectoryA(folder.c_str(), nullptr);
  }
  StartAccepted(folder);
}

void CFileTransItemDlg::OnSaveAs() {
  if (m_bySend || m_byAccepted) return;
  std::string folder = ChooseFolder(this);
  if (folder.empty()) return;
  if (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
  StartAccepted(folder);
}

void CFileTransItemDlg::OnCancelTransfer() {
  if (m_bySend) {
    if (dsSkinMessageBox(m_hMsgOwner, TXT_QUIT_SENDING, TXT_HINT, MB_YESNO | MB_ICONSTOP) != IDYES) return;
    if (m_pTransfer) m_pTransfer->Cancel(m_byEvent ? 0 : 1);
    Teardown(files::END_SEND_CANCELLED);
    return;
  }
  if (!m_byAccepted) {
    if (m_pTransfer) m_pTransfer->AnswerOffer(FT_ANSWER_REFUSE_OFFER, m_i64RequestId, m_wTag);
    Teardown(files::END_OFFER_REFUSED);
    return;
  }
  if (dsSkinMessageBox(m_hMsgOwner, TXT_QUIT_RECEIVING, TXT_HINT, MB_YESNO | MB_ICONSTOP) != IDYES) return;
  if (m_pTransfer) m_pTransfer->Cancel(0);
  Teardown(files::END_RECEIVE_CANCELLED);
}

void CFileTransItemDlg::Teardown(uint8_t reason) {
  m_byStop = 1;
  // A question of this row still up has nobody to answer for any more.
  CFileTipDlg::Instance().CloseIfAskedBy(this);
  if (m_progressThread.Handle()) {
    if (m_hStopEvent) ::SetEvent(m_hStopEvent);
    // The thread only waits on the event or asks the transfer for its
    // progress, so it ends at once; it is never killed inside the transfer,
    // and never outlives the row it reads.
    m_progressThread.Join();
  }
  if (m_pTransfer) {
    m_pTransfer->Close();
    if (m_pCore) m_pCore->ReleaseFileTransfer(m_i64TransferId);
    m_pTransfer = nullptr;
  }
  if (m_hIcon) {
    if (m_hWnd) ::SendDlgItemMessageA(m_hWnd, IDC_FILE_ICON, STM_SETICON, 0, 0);
    ::DestroyIcon(m_hIcon);
    m_hIcon = nullptr;
  }
  if (reason && GetParent() && m_hWnd)
    ::PostMessageA(::GetParent(m_hWnd), WM_FILE_ROW_ENDED, reinterpret_cast<WPARAM>(this), reason);
}

void CFileTransItemDlg::OnDestroy() {
  Teardown(0);
  CDialog::OnDestroy();
}
