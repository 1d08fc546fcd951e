// The search drop-down under the main panel's search box: one row per
// matching friend with its face and "name(id)", drawn by an owner-drawn tree
// that tells the panel which friend was chosen (WM_USER+250, wParam the low
// 32 bits of the id; lParam 1 when chosen with Enter).
#pragma once

#include <VeskAfx.h>

#include <cstdint>
#include <map>
#include <string>

#include "res/PanelResource.h"

// One hit of the panel's friend search.
struct SearchResultEntry {
  int64_t userId = 0;
  std::string name;
  int16_t face = 0;
  uint8_t customFace = 0;
  std::string customFile;
};

class CSearchTreeCtrl : public CTreeCtrl {
 public:
  struct TreeItemRecord {
    HTREEITEM item = nullptr;
    int64_t id = 0;
    HBITMAP picture = nullptr;
    COLORREF transparent = RGB(255, 255, 255);
  };
  CSearchTreeCtrl();
  ~CSearchTreeCtrl() override;
  void SetNotifyWnd(CWnd* wnd) { m_pNotify = wnd; }
  void SetGlyphs(UINT collapsedBitmap, UINT expandedBitmap, COLORREF mask);
  // A new last item under parent with the caller's id and a picture: from a
  // resource bitmap (none for 0), or from a picture file (BMP, GIF, PNG,
  // JPEG; an item of a missing file gets no record, so it cannot be chosen).
  HTREEITEM InsertResourceItem(HTREEITEM parent, const char* text, int64_t id, UINT bitmap, COLORREF colour);
  HTREEITEM InsertFileItem(HTREEITEM parent, const char* text, int64_t id, const std::string& path, COLORREF colour);
  const TreeItemRecord* FindRecord(HTREEITEM item) const;
  void DeleteAll();
  void SelectFirst();
  HTREEITEM GetCurrent() const { return m_hCurrent; }
  int RowHeight() const { return m_nRowHeight; }
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void Prepare();  // what subclassing a control does: the row height

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Paint();
  void Choose(HTREEITEM item, bool enter);
  void Metrics();
  void StoreRecord(HTREEITEM item, int64_t id, HBITMAP picture, COLORREF colour);

  std::map<HTREEITEM, TreeItemRecord> m_records;
  RECT m_client = {0, 0, 0, 0};
  int m_nOrigin = 0, m_nWidth = 0;
  HIMAGELIST m_hGlyphs = nullptr;
  int m_nGlyphWidth = 0, m_nGlyphHeight = 0;
  int m_nRowHeight = 25;
  const int m_nGap = 4;
  HFONT m_hBold = nullptr, m_hNormal = nullptr;
  HTREEITEM m_hCurrent = nullptr, m_hHover = nullptr;
  CWnd* m_pNotify = nullptr;
};

class CSearchDlg : public CDialog {
 public:
  enum { IDD = IDD_SEARCH };
  explicit CSearchDlg(CWnd* parent = nullptr) : CDialog(IDD_SEARCH, parent) {}
  void Clear() { m_tree.DeleteAll(); }
  void AddResult(const SearchResultEntry& entry);
  void FitTree();
  void Activate();
  bool IsInitialised() const { return m_bInitialised; }
  CSearchTreeCtrl& Tree() { return m_tree; }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override { ShowWindow(SW_HIDE); }

 private:
  CSearchTreeCtrl m_tree;
  bool m_bInitialised = false;
  std::string m_strFolder;
};
