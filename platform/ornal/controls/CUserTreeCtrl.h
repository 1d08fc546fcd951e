// Ornal's user tree: group nodes with their contacts, each row with a face,
// a name, a signature (large pictures) and a presence mark; off-line faces
// faded; flashing items; sorting; the on-line filter; in-place rename of group
// nodes and items; drag-moving an item onto another group. What happens is
// reported through ITreeEventSink. The rows and their order come from
// CUserTreeModel.
#pragma once

#include <AfxLayoutProbe.h>
#include <VeskAfx.h>

#include <cstdint>
#include <string>

#include "FacePainter.h"
#include "ITreeEventSink.h"
#include "OrnalApi.h"
#include "UserTreeModel.h"

class ORNAL_API CUserTreeCtrl : public CWnd {
  DECLARE_MESSAGE_MAP()
 public:
  CUserTreeCtrl();
  ~CUserTreeCtrl() override;

  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParent, UINT nID);
  // The program folder (for the face pictures) and the event sink.
  void InitTreeCtrl(const char* programFolder, ITreeEventSink* sink);

  // Group nodes. InsertGroupItem with bEdit starts an in-place edit of the
  // new node's name (reported as kind 1).
  bool InsertGroupItem(const char* name, bool bEdit);
  bool DeleteGroup(const char* name);
  bool UpdataGroupName(const char* oldName, const char* newName);
  bool HideGroupItem(const char* name);   // the node row is not drawn
  bool ShowGroupItem(const char* name);   // a suppressed group shows again
  bool ExpandGroupItem(const char* name);
  bool IsMayDeleteGroup(const char* name) const;  // an own group without items

  // Items. Texts are cut at 31 bytes (names) and 127 bytes (signature) at a
  // character boundary.
  bool InsertItem(const char* group, int64_t id, bool customFace, int face, const char* customFile,
                  const char* nick, const char* remark, const char* signature, uint8_t status,
                  bool flagA, bool flagB, bool isComment, bool flash, uint32_t time);
  bool UpdateItem(int64_t id, bool customFace, int face, const char* customFile, const char* nick,
                  const char* remark, const char* signature, uint8_t status, bool flagA, bool flagB,
                  bool isComment, bool flash, uint32_t time);
  bool UpdataItem(int64_t id, const char* remark);
  // Only the item's signature, or only its face (a custom face file), changes.
  bool UpdataItemEmotion(int64_t id, const char* emotion);
  bool UpdataItemFace(int64_t id, const char* customFile);
  bool DeleteItem(int64_t id);
  bool ModifyItem(int64_t id, const char* group);  // moves the item
  bool SetStatus(int64_t id, uint8_t status);
  bool SetFlash(int64_t id, bool flash);
  bool SelectItem(int64_t id);
  bool SelectGroupItem(const char* name);
  bool Clear();

  void SortByStatus() { Sort(kSortByStatus); }
  void SortByName() { Sort(kSortByName); }
  void SortByTime() { Sort(kSortByTime); }
  void ShowOnline();
  void ShowAll();
  void SetIconType(int type);  // 1 large pictures, 0 small
  void SetNameType(int type);  // 0 remark names first, 1 nicknames

  // The current item (0 when a group node or nothing is current).
  int64_t GetCurItem() const { return m_model.GetCurrent(); }
  bool IsComment() const;
  bool GetCurItemText(int64_t& id, CString& text) const;
  CString GetCurItemGroupName() const;
  // Renames the current item or group node (null text: the item shows its nickname).
  bool ReNameCurItem(const char* text);

  const CUserTreeModel& Model() const { return m_model; }
  // Screen rectangle of an item's row (empty when it is not shown).
  RECT GetItemScreenRect(int64_t id);

 protected:
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnMouseLeave();
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg UINT OnGetDlgCode();
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  struct tagHit {
    int row = -1;
    int group = -1;
    int item = -1;
  };
  tagHit HitTest(CPoint point) const;
  int RowHeight(const tagUserTreeRow& row) const;
  int FaceSize() const { return m_nIconType == 1 ? 40 : 22; }
  struct tagRowText {
    std::string name;
    RECT nameRect = {}, signatureRect = {};
  };
  tagRowText RowText(const tagUserTreeRow& row, int y, int width) const;
  void ReportParts(std::vector<tagAfxDrawnPart>& parts) const;
  int RowTop(int row) const;
  void Relayout();
  void Sort(EUserTreeSort sort);
  void Changed();
  void UpdateFlashTimer();
  void BeginEdit(int row, uint8_t kind);
  void EndEdit(bool commit);
  void Select(const tagHit& hit);
  tagUserTreeItem MakeItem(const char* group, int64_t id, bool customFace, int face, const char* customFile,
                           const char* nick, const char* remark, const char* signature, uint8_t status,
                           bool flagA, bool flagB, bool isComment, uint32_t time) const;

  CUserTreeModel m_model;
  std::vector<tagUserTreeRow> m_rows;
  CFacePainter m_faces;
  ITreeEventSink* m_pSink = nullptr;
  int m_nIconType = 0;
  int m_nScroll = 0;     // pixels scrolled
  int m_nHoverRow = -1;
  int64_t m_i64Hover = 0;
  bool m_bTracking = false;
  bool m_bFlashOn = true;
  // Dragging an item.
  int64_t m_i64DragId = 0;
  CPoint m_ptDragStart;
  bool m_bDragging = false;
  // In-place edit.
  HWND m_hEdit = nullptr;
  uint8_t m_byEditKind = 0;
  std::string m_strEditOld;
  int64_t m_i64EditId = 0;
};
