// A read-only document page: the conversation, the history, the information
// pages, web addresses and other local pages. It lays its blocks out itself,
// draws them (text in the message's font and effect, animated pictures, tip
// icons, links, tags), scrolls to the end as blocks arrive while the reader
// is at the end, and lets the reader select and copy text and click links.
#pragma once

#include <AfxLayoutProbe.h>
#include <afxwin.h>

#include <map>
#include <string>
#include <vector>

#include "DocModel.h"
#include "HtmlPage.h"

namespace hestel {

class CLineFiller;

// A place in the document: a block, a run of it and a byte of that run.
struct tagDocPos {
  int block = -1;
  int run = 0;
  size_t offset = 0;
  bool operator<(const tagDocPos& o) const {
    if (block != o.block) return block < o.block;
    if (run != o.run) return run < o.run;
    return offset < o.offset;
  }
  bool operator==(const tagDocPos& o) const { return block == o.block && run == o.run && offset == o.offset; }
};

class CDocPage : public CWnd, public CHtmlPage {
  DECLARE_MESSAGE_MAP()
 public:
  CDocPage(HtmlPageKind kind, const std::string& address);
  ~CDocPage() override;

  // ---- CHtmlPage ----
  HtmlPageKind Kind() const override { return m_kind; }
  bool Create(CWnd* parent, const RECT& rect, IPageHost* host) override;
  HWND Window() const override { return m_hWnd; }
  void Move(const RECT& rect) override;
  void ClearBody() override;
  void AddTip(int kind, const std::string& text, COLORREF ground) override;
  void AddMessage(const _STRU_TEXT_CHAT& record, bool own, COLORREF ground, bool history) override;
  void InsertMarkup(const std::string& html) override;
  bool InsertPicture(const std::string& path) override;
  bool CallFunction(const std::string& name, const std::vector<std::string>& args, std::string* result) override;
  void SetSwitches(bool drop, bool menu, bool editable) override;
  void SetFrame(int border, int marginX, int marginY) override;
  std::vector<tagHtmlViewItem> Content() const override;
  bool ClickLink(int index) override;
  std::string Selection() const override { return SelectedText(); }

  // ---- building ----
  int AddStyle(const tagDocStyle& style);
  int AddLink(const tagDocLink& link);
  int AddPicture(const tagDocPicture& picture);
  void Append(tagDocBlock block);
  // Replaces the blocks of a slot (at its place; a new slot goes before the
  // "frame" slot, or at the end).
  void ReplaceSlot(const std::string& slot, std::vector<tagDocBlock> blocks);
  const std::string& Address() const { return m_address; }
  IPageHost* Host() const { return m_host; }

  // Selection and copy (also for tests).
  void SelectAll();
  std::string SelectedText() const;
  bool CopySelection();

 protected:
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg LRESULT OnDropFiles(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnGetDlgCode(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnCopy(WPARAM wParam, LPARAM lParam);
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  HFONT FontOf(int style);
  int Width() const;
  void LayoutBlock(tagDocBlock& block, HDC dc);
  SIZE PictureSize(int picture, HDC dc, int avail);
  void LayoutText(const tagDocRun& run, int runIndex, HDC dc, CLineFiller& lines);
  int PlaceTags(tagDocBlock& block, HDC dc, int left, int right, int top);
  void LayoutAll();
  void PlaceBlocks(size_t from);
  void UpdateScroll(bool drawNow = false);
  void ScrollTo(int y);
  bool AtEnd() const;
  void Relayout(bool keepEnd);
  void PaintBlock(HDC dc, const tagDocBlock& block, int blockIndex, int top, const RECT& clip);
  void PaintText(HDC dc, const tagDocRun& run, const tagDocPiece& piece, int x, int y, int ascent);
  void PaintPicture(HDC dc, int picture, const RECT& rect);
  void PaintIcon(HDC dc, int kind, int x, int y);
  int BlockAt(int y) const;
  tagDocPos HitTest(CPoint point) const;
  int LinkAt(CPoint point) const;
  void SelectionRange(tagDocPos* from, tagDocPos* to) const;
  bool HasSelection() const { return m_anchor.block >= 0 && !(m_anchor == m_caret); }
  void FollowLink(int link);
  void UpdateTimer();
  void UpdateTips();
  void ShowMenu(CPoint screen);

  HtmlPageKind m_kind;
  std::string m_address;
  IPageHost* m_host = nullptr;
  std::vector<tagDocBlock> m_blocks;
  std::vector<tagDocStyle> m_styles;
  std::map<int, HFONT> m_fonts;
  std::vector<tagDocLink> m_links;
  std::vector<tagDocPicture> m_pictures;
  int m_contentHeight = 0;
  int m_scrollY = 0;
  int m_border = 1, m_marginX = 6, m_marginY = 4;
  bool m_drop = false, m_menu = false;
  tagDocPos m_anchor, m_caret;
  bool m_selecting = false;
  int m_pressedLink = -1;
  DWORD m_startTick = 0;
  bool m_timer = false;
  bool m_scrollBarDue = false;  // the scroll bar waits to be redrawn
  int m_pendingChecks = 0;
  HWND m_tips = nullptr;
  size_t m_tipCount = 0;
};

// Builds the blocks of a tip, a message and a piece of markup into page.
void BuildTip(CDocPage& page, int kind, const std::string& text, COLORREF ground);
void BuildMessage(CDocPage& page, const _STRU_TEXT_CHAT& record, bool own, COLORREF ground, bool history);
void BuildMarkup(CDocPage& page, const std::string& html, const std::string& slot);
void BuildAddress(CDocPage& page, const std::string& address);
// The information pages' script functions; false for a name the page lacks.
bool CallInfoFunction(CDocPage& page, const std::string& name, const std::vector<std::string>& args);
// Where pictures come from: a built-in emoticon, a record's picture, a
// picture named in markup.
tagDocPicture PictureForFace(int index);
tagDocPicture PictureForRecord(const _STRU_CHAT_PICTURE& item, bool own);
tagDocPicture PictureForMarkup(const std::string& src, const std::string& alt);
void BuildInfoFrame(CDocPage& page);

}  // namespace hestel
