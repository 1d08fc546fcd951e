// The content of Hestel's HTML view: the child window of CHtmlCtrlWnd that
// shows the loaded page. There is no HTML engine: the page kind comes from the
// file name or address (see HtmlViewContent.h) and the control draws it
// itself: an editable RichEdit for the input, a read-only document of its own
// for the conversation, the history and the information pages, a placeholder
// for web addresses. Nothing from a page, a peer, a file or a download is run
// or taken as markup beyond the few tags InsertString names.
#pragma once

#include <afxwin.h>

#include <string>
#include <vector>

#include "HestelApi.h"
#include "HtmlViewContent.h"
#include "ImChatRecords.h"

class CHtmlCtrlWnd;
class CWebJScript;
namespace hestel {
class CHtmlPage;
class IPageHost;
class CCtrlPageHost;
}

class HESTEL_API CHtmlCtrl : public CWnd {
  DECLARE_MESSAGE_MAP()
 public:
  CHtmlCtrl();
  ~CHtmlCtrl() override;

  // ---- loading (completion through IHtmlCtrlWndSink::OnNavigateComplete) ----
  // Loads a local page; false (and a completion with false) when the file
  // cannot be read.
  bool LoadHtmlFromFile(const char* pszPath);

  // ---- content ----
  // Empties the input; display pages keep what they show.
  void ResetHtml();
  // Empties a display page (and the input).
  void ClearBody();
  // A tip line: kind 0 notice, 1 warning, 2 error, 3 success, 4 system
  // message (a block of text); clrBack is the line's ground colour.
  void AddTipString(BYTE byKind, const char* pszText, COLORREF clrBack);
  // One message with its header (name and time), as the conversation shows it;
  // clrBack is the ground colour of the message.
  void AddRecord(_STRU_TEXT_CHAT* pRecord, bool bOwn, COLORREF clrBack);
  // One stored message, as the history shows it.
  void AddHistoryMsg(_STRU_TEXT_CHAT* pRecord, bool bOwn);
  // Input: inserts text at the caret. Display pages: appends a piece of
  // markup, of which only <div class="wrap|indent">, <img src>, <br>, <a href>
  // (FILE: paths and http/https addresses), <span> and the entities &nbsp;
  // &amp; &lt; &gt; &quot; &#N; are understood; any other tag shows as text.
  void InsertString(const char* pszHtml);
  // Input: inserts a picture at the caret (built-in emoticons by their place
  // under the program's Face folder, any other picture as a custom picture).
  // Display pages: appends the picture. False when it cannot be read.
  bool InsertImage(const char* pszPath);

  // ---- the input ----
  // The font of the whole input (and of the messages it makes).
  void SetFtFormat(const char* pszFace, WORD wSize, DWORD clrText, bool bBold, bool bItalic,
                   bool bUnderline);
  // 0 none, 1 slanted shadow, 2 watercolour ground, 3 hollow relief.
  void SetEditEffect(BYTE byEffect);
  // Fills the record's text, font and picture list from the input (see
  // ChatRecordText.h); the other fields are left as they are. An empty input
  // gives an empty text. False when this is not the input.
  bool GetRecord(_STRU_TEXT_CHAT* pRecord);
  // The full paths of the custom pictures of the input, in message order.
  bool GetCustomImageArray(CStringArray& paths);

  // ---- switches ----
  void SetAllowDrop(int nAllow);      // files dropped reach OnAcceptDropFile
  void EnabledMenu(int nEnable);      // the page's context menu
  void EnabledRightMenu(int nEnable); // the same, for web and information pages
  void EnabledEditer(int nEnable);    // the input takes typing (on by default)

  // ---- for tests and tools ----
  hestel::HtmlPageKind GetPageKind() const;
  // What the page shows now, in order.
  std::vector<hestel::tagHtmlViewItem> GetContent() const;
  // The window of the input's editor (null on other pages).
  HWND GetEditorWindow() const;
  // Clicks the n-th link of the page (0-based, in the order GetContent lists
  // them), as a user would; false when there is no such link.
  bool ClickLink(int nIndex);
  // The text the reader has selected (display pages; "" when none).
  std::string GetSelectedText() const;
  // Tests: links open through the hook instead of the shell (null: shell).
  static void SetOpenHook(void (*pfnHook)(const char* pszTarget));

  // ---- used by CHtmlCtrlWnd ----
  bool CreateInView(CHtmlCtrlWnd* pView);
  bool Navigate(const char* pszAddress);
  void Reload();
  void SetFrame(int nBorder, int nMarginX, int nMarginY);
  CWebJScript* GetScript();
  hestel::CHtmlPage* GetPage() const { return m_page; }

 protected:
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg LRESULT OnLoadDone(WPARAM wParam, LPARAM lParam);

 private:
  void StartLoad(hestel::HtmlPageKind kind, const std::string& address, bool readable);
  void ReplacePage(hestel::HtmlPageKind kind);
  RECT PageRect() const;

  CHtmlCtrlWnd* m_view = nullptr;
  hestel::CHtmlPage* m_page = nullptr;
  hestel::IPageHost* m_host = nullptr;
  CWebJScript* m_script = nullptr;
  std::string m_address;
  unsigned m_loadSeq = 0;
  bool m_loadPending = false;
  bool m_ready = false;
  bool m_allowDrop = false;
  bool m_menuEnabled = false;
  bool m_editable = true;
  int m_border = 1, m_marginX = 4, m_marginY = 4;

  friend class CHtmlCtrlWnd;
  friend class hestel::CCtrlPageHost;
};
