// The history page "历史记录" of the side panels (template 4016): the stored
// messages of one peer or one group, 30 a page, opening on the last page,
// with first, previous, next and last buttons and a box to type a page.
// The messages come from the message store, the newest 100000 of a
// conversation at most.
#pragma once

#include <VeskAfx.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CSkinStatic.h"
#include "IHtmlCtrlWndSink.h"
#include "TolvanApi.h"
#include "../res/tolvan_resource.h"

class CHtmlCtrlWnd;
struct _STRU_TEXT_CHAT;
struct _STRU_CMM_CHAT_CM;

class TOLVAN_API CMsgRecordDlg : public CDialog, public IHtmlCtrlWndSink {
  DECLARE_MESSAGE_MAP()
 public:
  enum { IDD = IDD_HISTORY_PAGE };
  static const int kWidth = 350;

  explicit CMsgRecordDlg(CWnd* pParent = nullptr);
  ~CMsgRecordDlg() override;

  void SetOwner(CWnd* owner) { m_pOwner = owner; }
  // Loads the conversation again and shows its last page.
  void ShowChatHistory(int64_t peer);
  void ShowGroupHistory(int64_t group);
  // True when the store holds a different number of the peer's messages
  // than were loaded (the page is then worth reloading).
  bool IsChatHistoryChanged(int64_t peer) const;
  int GetPageWidth() const { return kWidth; }

  // What tests read.
  int GetCurrentPage() const { return m_nCurPage; }
  int GetPageCount() const { return m_nPageCount; }
  int GetLoadedCount() const { return static_cast<int>(m_chat.size() + m_group.size()); }
  CHtmlCtrlWnd* GetView() const { return m_pView; }
  // Goes to the page typed in the page box, as Enter there does.
  void GoToPage();

  // IHtmlCtrlWndSink
  bool OnNavigateComplete(HWND view, bool ok) override;

 protected:
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnClosePage();
  afx_msg void OnFirstPage();
  afx_msg void OnPreviousPage();
  afx_msg void OnNextPage();
  afx_msg void OnLastPage();

 private:
  void ClearRecords();
  // Shows the loaded count's paging: the last page, or "0" and disabled
  // controls when nothing was loaded.
  void ShowLoaded(int records);
  void SetCurrentPage(int page);
  void DrawPage(int page);
  void EnableControls(bool enable);
  int RecordCount() const { return static_cast<int>(m_chat.empty() ? m_group.size() : m_chat.size()); }

  std::string m_strModuleFolder;
  CWnd* m_pOwner = nullptr;
  int64_t m_i64OwnId = 0;
  CHtmlCtrlWnd* m_pView = nullptr;
  std::vector<std::unique_ptr<_STRU_TEXT_CHAT>> m_chat;
  std::vector<std::unique_ptr<_STRU_CMM_CHAT_CM>> m_group;
  int64_t m_i64PeerId = 0, m_i64GroupId = 0;
  int m_nStoredCount = 0;  // what the store counted when the peer's history was loaded
  int m_nCurPage = 0, m_nPageCount = 0;
  CSkinStatic m_pageLabel;
};
