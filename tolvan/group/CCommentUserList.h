// The member list of a group's side panel: one row per member, built from
// the fixed member record, with the member's face (faded while off line,
// with his presence mark), owner and managers marked, members on line
// first. A double-click activates a row; a right click asks the owner for
// the member's menu.
#pragma once

#include <VeskAfx.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CommentUserItem.h"
#include "FacePainter.h"
#include "IUserListEventSink.h"
#include "TolvanApi.h"

class TOLVAN_API CCommentUserList : public CListBox {
  DECLARE_MESSAGE_MAP()
 public:
  static constexpr int kRowHeight = 20;
  static constexpr int kFaceSize = 16;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  void InitUserList(IUserListEventSink* sink) { m_pSink = sink; }
  // Adds a member's row; a member already listed has his row replaced.
  bool InsertUserItem(const _tagCommentUserItem& item);
  // Replaces a listed member's row; false when he is not listed.
  bool UpdateUserItem(const _tagCommentUserItem& item);
  bool DeleteUserItem(int64_t memberId);
  // On-line members first (on line, away, busy, then invisible and
  // off-line), the owner and managers first within each, then by name.
  void SortByStatus();

  int GetMemberCount() const { return static_cast<int>(m_rows.size()); }
  // The text of row i as drawn (tests read it).
  std::string GetRowText(int index) const;
  // What a double-click and a right click on row i do.
  void ActivateRow(int index);
  void AskMenuForRow(int index);

 protected:
  void DrawItem(LPDRAWITEMSTRUCT item) override;
  afx_msg void OnDblClk();
  afx_msg void OnRButtonUp(UINT flags, CPoint point);

 private:
  void Refill();
  static std::string RowText(const _tagCommentUserItem& item);

  IUserListEventSink* m_pSink = nullptr;
  std::vector<_tagCommentUserItem> m_rows;  // in the order shown
  CFacePainter m_faces;
};
