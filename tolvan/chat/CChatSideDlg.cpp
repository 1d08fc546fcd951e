#include "CChatSideDlg.h"

#include "CAudioPageDlg.h"
#include "CFileTransListDlg.h"
#include "CVideoPageDlg.h"
#include "ChatMessages.h"
#include "OrnalSkin.h"
#include "TolvanFolders.h"

#define TXT_FILE_PAGE "文件传输"
#define TXT_AUDIO_PAGE "语音聊天"
#define TXT_VIDEO_PAGE "视频聊天"

namespace {

// The box for each failed AddTransfer result (1 to 5). An empty file is
// told as such, and a file that cannot be opened is told apart from a
// folder (the list gives both result 4).
const char* FileAddFailure(int result, const char* path) {
  switch (result) {
    case 1: return "文件创建失败";
    case 2: return "文件大小不能超过2GB";
    case 3: return "不能传输空文件";
    case 4: {
      DWORD a = path ? ::GetFileAttributesA(path) : INVALID_FILE_ATTRIBUTES;
      return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) ? "不能传输文件夹" : "文件不存在";
    }
    case 5: return "不能重复传输相同的文件";
    default: return nullptr;
  }
}

}  // namespace

BEGIN_MESSAGE_MAP(CChatSideDlg, CDialog)
  ON_WM_SIZE()
  ON_MESSAGE(WM_CLOSE_FILE_PAGE, OnCloseFilePage)
  ON_MESSAGE(WM_CLOSE_AUDIO_PAGE, OnCloseAudioPage)
  ON_MESSAGE(WM_CLOSE_VIDEO_PAGE, OnCloseVideoPage)
END_MESSAGE_MAP()

CChatSideDlg::~CChatSideDlg() {
  if (m_pVideoPage) {
    if (m_pVideoPage->GetSafeHwnd()) m_pVideoPage->DestroyWindow();
    delete m_pVideoPage;
    m_pVideoPage = nullptr;
  }
  if (m_pAudioPage) {
    if (m_pAudioPage->GetSafeHwnd()) m_pAudioPage->DestroyWindow();
    delete m_pAudioPage;
    m_pAudioPage = nullptr;
  }
  if (m_pFilePage) {
    if (m_pFilePage->GetSafeHwnd()) m_pFilePage->DestroyWindow();
    delete m_pFilePage;
    m_pFilePage = nullptr;
  }
}

BOOL CChatSideDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  dsSkinWindowEx(m_hWnd, 100, "childdialog_notrans", 0);
  dsSkinWindowEx(::GetDlgItem(m_hWnd, IDC_SIDE_TABS), 117, nullptr, 0);
  dsSkinWindowEx(::GetDlgItem(m_hWnd, IDC_SIDE_INFO), 105, "tabcheckbtn_info", 0);
  dsSkinWindowEx(::GetDlgItem(m_hWnd, IDC_SIDE_NEWS), 105, "tabcheckbtn_new", 0);
  ::CheckDlgButton(m_hWnd, IDC_SIDE_INFO, BST_CHECKED);
  m_tabs.SubclassDlgItem(IDC_SIDE_TABS, this);
  m_pFilePage = new CFileTransListDlg;
  {
    CAfxResourceScope tolvan(TolvanModule());
    m_pFilePage->Create(CFileTransListDlg::IDD, &m_tabs);
  }
  m_pFilePage->SetNotifyParent(this);
  m_pFilePage->SetMsgOwner(GetParent() ? GetParent()->GetSafeHwnd() : m_hWnd);
  return TRUE;
}

void CChatSideDlg::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  HWND info = ::GetDlgItem(m_hWnd, IDC_SIDE_INFO), news = ::GetDlgItem(m_hWnd, IDC_SIDE_NEWS);
  if (!info || !news) return;
  int half = cx / 2;
  ::MoveWindow(info, 0, 0, half, 22, TRUE);
  ::MoveWindow(news, half, 0, cx - half, 22, TRUE);
  if (m_tabs.GetSafeHwnd()) {
    m_tabs.MoveWindow(0, 0, cx, cy);
    if (CWnd* page = m_tabs.GetActivePage()) {
      CRect rc = m_tabs.GetPageRect();
      page->MoveWindow(rc.left, rc.top, rc.Width(), rc.Height());
    }
  }
}

void CChatSideDlg::ShowTabPage(CWnd* page, const char* title) {
  if (!m_tabs.GetSafeHwnd() || !page) return;
  if (!m_tabs.GetPage(title)) m_tabs.InsertPage(page, title);
  // The page asked for comes to the front.
  for (int i = 0; i < m_tabs.GetItemCount(); ++i)
    if (m_tabs.GetPageOfTab(i) == page && m_tabs.GetCurSel() != i) {
      m_tabs.SetCurSel(i);
      m_tabs.SelectPageChanged();
    }
  if (!m_tabs.IsWindowVisible()) {
    ::ShowWindow(::GetDlgItem(m_hWnd, IDC_SIDE_INFO), SW_HIDE);
    ::ShowWindow(::GetDlgItem(m_hWnd, IDC_SIDE_NEWS), SW_HIDE);
    m_tabs.ShowWindow(SW_SHOW);
    CRect rc;
    GetClientRect(&rc);
    OnSize(SIZE_RESTORED, rc.Width(), rc.Height());
  }
}

void CChatSideDlg::RemoveTabPage(const char* title) {
  if (!m_tabs.GetSafeHwnd()) return;
  m_tabs.RemovePage(title);
  if (!m_tabs.GetActivePage()) {
    m_tabs.ShowWindow(SW_HIDE);
    ::ShowWindow(::GetDlgItem(m_hWnd, IDC_SIDE_INFO), SW_SHOW);
    ::ShowWindow(::GetDlgItem(m_hWnd, IDC_SIDE_NEWS), SW_SHOW);
  }
}

int CChatSideDlg::GetPanelWidth() const {
  if (!m_tabs.GetSafeHwnd()) return kWidthWithoutPage;
  CWnd* active = m_tabs.GetActivePage();
  if (active && active == m_pFilePage) return CFileTransListDlg::kWidth;
  if (active && active == m_pAudioPage) return CAudioPageDlg::kWidth;
  if (active && active == m_pVideoPage) return CVideoPageDlg::kWidth;
  return kWidthWithoutPage;
}

int CChatSideDlg::AddFileTrans(IMsgtoIM* core, IAVEventSink* sink, int64_t peer, const char* path, bool send,
                               uint32_t size, int64_t transferId, uint16_t tag) {
  if (!m_pFilePage || !m_pFilePage->GetSafeHwnd()) return 1;
  if (!send && (size == 0 || !path || !*path)) {
    m_pFilePage->CloseTransfer(transferId);
    return 0;
  }
  ShowTabPage(m_pFilePage, TXT_FILE_PAGE);
  uint8_t result = m_pFilePage->AddTransfer(core, peer, path, send ? 1 : 0, int32_t(size), transferId, tag);
  if (result == 0) {
    m_pFilePage->SetEventSink(sink);
    m_bFilePageShown = true;
    if (GetParent()) GetParent()->PostMessage(WM_SIDE_RESIZED, 0, 0);
    return 0;
  }
  if (m_pFilePage->IsEmpty()) HideFilePage();
  if (const char* text = FileAddFailure(result, path))
    dsSkinMessageBox(GetParent() ? GetParent()->GetSafeHwnd() : m_hWnd, text, "提示", 0);
  return result;
}

int CChatSideDlg::GetFileCount() const { return m_pFilePage ? m_pFilePage->GetCount() : 0; }

void CChatSideDlg::CancelAllFiles() {
  if (m_pFilePage) m_pFilePage->CancelAll();
}

void CChatSideDlg::HideFilePage() {
  RemoveTabPage(TXT_FILE_PAGE);
  m_bFilePageShown = false;
  if (GetParent()) GetParent()->PostMessage(WM_SIDE_RESIZED, 0, 0);
}

LRESULT CChatSideDlg::OnCloseFilePage(WPARAM, LPARAM) {
  HideFilePage();
  return 0;
}

void CChatSideDlg::ShowAudioPage(int64_t peer, CAVChatControl* control, IAVEventSink* sink, bool outgoing) {
  if (!m_tabs.GetSafeHwnd()) return;
  if (!m_pAudioPage) {
    m_pAudioPage = new CAudioPageDlg;
    {
      CAfxResourceScope tolvan(TolvanModule());
      m_pAudioPage->Create(CAudioPageDlg::IDD, &m_tabs);
    }
    HWND owner = GetParent() ? GetParent()->GetSafeHwnd() : m_hWnd;
    m_pAudioPage->SetOwner(this);
    m_pAudioPage->SetNotifyWnd(owner);
    m_pAudioPage->SetPeerId(peer);
  }
  ShowTabPage(m_pAudioPage, TXT_AUDIO_PAGE);
  m_pAudioPage->StartCall(peer, control, sink, outgoing);
  if (GetParent()) GetParent()->PostMessage(WM_SIDE_RESIZED, 0, 0);
}

void CChatSideDlg::EndCalls() {
  if (m_pAudioPage && m_pAudioPage->GetSafeHwnd()) {
    if (m_pAudioPage->IsRinging()) m_pAudioPage->OnBnClickedRefuse();
    else m_pAudioPage->OnBnClickedHangUp();
  }
  if (m_pVideoPage && m_pVideoPage->GetSafeHwnd()) {
    if (m_pVideoPage->IsRinging()) m_pVideoPage->OnBnClickedRefuse();
    else m_pVideoPage->OnBnClickedHangUp();
  }
}

void CChatSideDlg::ShowVideoPage(int64_t peer, CAVChatControl* control, IAVEventSink* sink, bool outgoing) {
  if (!m_tabs.GetSafeHwnd()) return;
  if (!m_pVideoPage) {
    m_pVideoPage = new CVideoPageDlg;
    {
      CAfxResourceScope tolvan(TolvanModule());
      m_pVideoPage->Create(CVideoPageDlg::IDD, &m_tabs);
    }
    m_pVideoPage->SetOwner(this);
    m_pVideoPage->SetNotifyWnd(GetParent() ? GetParent()->GetSafeHwnd() : m_hWnd);
    m_pVideoPage->SetPeerId(peer);
  }
  ShowTabPage(m_pVideoPage, TXT_VIDEO_PAGE);
  m_pVideoPage->StartCall(control, sink, outgoing);
  if (GetParent()) GetParent()->PostMessage(WM_SIDE_RESIZED, 0, 0);
}

LRESULT CChatSideDlg::OnCloseVideoPage(WPARAM, LPARAM) {
  if (!m_pVideoPage) return 0;
  RemoveTabPage(TXT_VIDEO_PAGE);
  if (m_pVideoPage->GetSafeHwnd()) m_pVideoPage->DestroyWindow();
  delete m_pVideoPage;
  m_pVideoPage = nullptr;
  if (GetParent()) GetParent()->PostMessage(WM_SIDE_RESIZED, 0, 0);
  return 0;
}

// The call of the voice page is over: the page goes.
LRESULT CChatSideDlg::OnCloseAudioPage(WPARAM, LPARAM) {
  if (!m_pAudioPage) return 0;
  RemoveTabPage(TXT_AUDIO_PAGE);
  if (m_pAudioPage->GetSafeHwnd()) m_pAudioPage->DestroyWindow();
  delete m_pAudioPage;
  m_pAudioPage = nullptr;
  if (GetParent()) GetParent()->PostMessage(WM_SIDE_RESIZED, 0, 0);
  return 0;
}
