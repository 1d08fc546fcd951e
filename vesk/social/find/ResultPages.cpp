/*
 * Fills and pages the two result lists. The records of each answer are added to a vector, capped
 * at kMaxUsers or kMaxGroups, and are also placed as rows from the top of the list. The paging
 * objects decide whether a page turn redraws stored records or needs a new request. The last id,
 * position and flags from an answer are sent back in that request. The selection is kept as a list
 * row, and its record is found again by the id shown in that row, because rows restart at 0 on
 * every page while the vector holds all pages.
 */
#include "ResultPages.h"

#include <cstdlib>

#include "Dunmark.h"
#include "ISystemFacade.h"
#include "OrnalSkin.h"

using namespace social;

namespace {

// A column heading and its width in pixels, before SetUpList fits the width to the list.
struct tagColumn {
  const char* title;
  int width;
};

// Full-row selection, pictures in cells, rows 24 pixels, "宋体" 12.
void SetUpList(CWnd* page, CImageListCtrl& list, CFont& font, const tagColumn* columns, int count) {
  // The list takes over the page's result control, so both pages use the same control id.
  list.SubclassDlgItem(IDC_RESULT_LIST, page);
  list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_SUBITEMIMAGES);
  list.SetRowHeight(24);
  // The font is created once for each page object and kept in m_font, because the list goes on
  // using it after this call.
  if (!font.GetSafeHandle())
    font.CreateFont(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                  DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "宋体");
  list.SetFont(&font);
  // The columns share the list's width (a vertical scroll bar's room kept):
  // where their widths add up to more, all but the first (the pictures')
  // narrow alike, and the last takes what is left, so none is cut.
  RECT client;
  list.GetClientRect(&client);
  const int room = client.right - ::GetSystemMetrics(SM_CXVSCROLL);
  int total = 0;
  for (int i = 0; i < count; ++i) total += columns[i].width;
  // With a single column, no column is held at its given width.
  const int fixed = count > 1 ? columns[0].width : 0;
  int used = 0;
  for (int i = 0; i < count; ++i) {
    int width = columns[i].width;
    // Example: the group columns are 115+115+55+115 = 400 and the room is 360. The first keeps
    // 115, the next two become 115*245/285 = 98 and 55*245/285 = 47, and the last takes 360-260 =
    // 100.
    if (total > room && i > 0 && total > fixed) width = columns[i].width * (room - fixed) / (total - fixed);
    if (total > room && i == count - 1) width = room - used;
    list.InsertColumn(i, columns[i].title, LVCFMT_CENTER, width);
    used += width;
  }
  // The list shows whole rows: its height below the headings is cut to a
  // number of rows (a row as high as a row of its pictures and font).
  if (list.InsertItem(0, "") == 0) {
    RECT row, header;
    const bool measured = ListView_GetItemRect(list.m_hWnd, 0, &row, LVIR_BOUNDS) &&
                          ::GetWindowRect(ListView_GetHeader(list.m_hWnd), &header);
    list.DeleteItem(0);
    const int rowHeight = row.bottom - row.top, below = client.bottom - (header.bottom - header.top);
    // Example: 250 pixels below the headings with 24-pixel rows leaves 250%24 = 10, so the window
    // is made 10 pixels shorter. A height of 240 would stay as it is.
    if (measured && rowHeight > 0 && below > rowHeight && below % rowHeight) {
      RECT window;
      list.GetWindowRect(&window);
      list.SetWindowPos(nullptr, 0, 0, window.right - window.left, window.bottom - window.top - below % rowHeight,
                        SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
}

// Returns -1 when no row is selected, and the GetSel methods treat that as no selection.
int FirstSelectedRow(const CListCtrl& list) { return list.GetNextItem(-1, LVNI_SELECTED); }

// Status values outside 0 to 3 show an empty cell.
const char* PresenceText(uint8_t status) {
  switch (status) {
    case 0: return "离线";
    case 1: return "离开";
    case 2: return "在线";
    case 3: return "离开";
    default: return "";
  }
}

}  // namespace

// ---- user results -----------------------------------------------------------

BEGIN_MESSAGE_MAP(CFindShowDlg, CSocialPage)
  ON_NOTIFY(NM_CLICK, IDC_RESULT_LIST, OnListClick)
  ON_NOTIFY(NM_DBLCLK, IDC_RESULT_LIST, OnListDblClk)
  ON_NOTIFY(LVN_ITEMCHANGED, IDC_RESULT_LIST, OnListChanged)
  ON_STN_CLICKED(IDC_RESULT_INFO, ShowUserInfo)
  ON_STN_CLICKED(IDC_RESULT_PREV, OnPrevPage)
  ON_STN_CLICKED(IDC_RESULT_NEXT, OnNextPage)
END_MESSAGE_MAP()

BOOL CFindShowDlg::OnInitDialog() {
  CSocialPage::OnInitDialog();
  dsSkinWindowEx(m_hWnd, SKIN_KIND_DIALOG, "childdialog", 0);
  // The first, untitled column holds the face picture, which InsertUserRow puts in cell 0.
  static const tagColumn kColumns[] = {{"", 36}, {"用户ID", 100}, {"昵称", 100}, {"状态", 55}, {"性别", 55}, {"省份", 61}};
  SetUpList(this, m_list, m_font, kColumns, 6);
  return TRUE;
}

std::string CFindShowDlg::ProvinceName(const CImString& areaText) const {
  // The answer names the province by its place in the province list, from 1.
  char* end = nullptr;
  long value = strtol(areaText.c_str(), &end, 10);
  bool readable = end && end != areaText.c_str() && *end == '\0';
  // Example: "5" gives index 4. "0", a negative number, or text with trailing characters such as
  // "5x" gives index 0.
  long index = readable ? value - 1 : 0;
  if (index < 0) index = 0;
  CCurrentUser* user = User();
  // The names come from the list the advanced search page gave to the current user. With no user,
  // the province is left blank.
  return user ? user->GetUserArea(static_cast<int>(index)) : std::string();
}

void CFindShowDlg::OnFindUserResult(const _STRU_FIND_USER_RS* answer) {
  // Result 2, a null answer, or a count of zero or less changes nothing, not even the stored
  // count.
  if (!answer || answer->byResult == 2 || answer->nCount <= 0) return;
  m_nCount = answer->nCount;
  // m_i64LastId ends as the id of the last user stored. OnNextPage sends it to continue the search
  // after that user.
  m_i64LastId = 0;
  int row = 0;
  for (const _STRU_FIND_USER_INFO* user : answer->lstUsers) {
    // Users past the cap are dropped, and m_i64LastId stays at the last one kept.
    if (m_users.size() >= kMaxUsers) break;
    _STRU_FIND_USER_INFO copy;
    copy.i64UserId = user->i64UserId;
    copy.strNickName = user->strNickName;
    copy.wFace = user->wFace;
    copy.bySex = user->bySex;
    copy.byStatus = user->byStatus;
    copy.byAddPolicy = user->byAddPolicy;
    // The province arrives as a number and is stored as its name, so redrawing a page needs no
    // lookup.
    copy.strProvince = ProvinceName(user->strProvince);
    m_users.push_back(copy);
    // Rows start at 0 for each answer. OnNextPage has already emptied the list before it sends the
    // request, so the answer becomes the new page. Before the window exists, only the vector is
    // filled.
    if (m_list.GetSafeHwnd()) InsertUserRow(row++, copy);
    m_i64LastId = user->i64UserId;
  }
}

void CFindShowDlg::InsertUserRow(int row, const _STRU_FIND_USER_INFO& user) {
  int item = m_list.InsertItem(row, "");
  if (item < 0) return;
  m_list.SetCellImage(item, 0, FacePicturePath(user.wFace).c_str());
  m_list.SetItemText(item, 1, IdText(user.i64UserId).c_str());
  m_list.SetItemText(item, 2, user.strNickName.c_str());
  m_list.SetItemText(item, 3, PresenceText(user.byStatus));
  // Any non-zero sex value shows as 男.
  m_list.SetItemText(item, 4, user.bySex ? "男" : "女");
  m_list.SetItemText(item, 5, user.strProvince.c_str());
}

// Redraws a page from stored records. The range stops at the end of m_users, so a short last page
// shows fewer rows.
void CFindShowDlg::ShowRows(size_t first, size_t count) {
  for (size_t i = 0; i < count && first + i < m_users.size(); ++i)
    InsertUserRow(static_cast<int>(i), m_users[first + i]);
}

void CFindShowDlg::ClearResult() {
  m_nCount = 0;
  m_i64LastId = 0;
  // Clearing the results also resets paging, so the next answer starts a new first page.
  m_paging.Clear();
  m_nSel = -1;
  m_users.clear();
  if (m_list.GetSafeHwnd()) m_list.ClearAll();
}

const _STRU_FIND_USER_INFO* CFindShowDlg::GetSelUser() const {
  if (m_nSel < 0 || !m_list.GetSafeHwnd()) return nullptr;
  // The id is read back from column 1 of the selected row and matched against every stored user,
  // because m_nSel counts rows on the shown page only.
  CString text = m_list.GetItemText(m_nSel, 1);
  int64_t id = strtoll(static_cast<const char*>(text), nullptr, 10);
  for (const _STRU_FIND_USER_INFO& u : m_users)
    if (u.i64UserId == id) return &u;
  return nullptr;
}

void CFindShowDlg::OnListClick(NMHDR*, LRESULT* pResult) {
  m_nSel = FirstSelectedRow(m_list);
  *pResult = 0;
}

void CFindShowDlg::OnListChanged(NMHDR*, LRESULT* pResult) {
  // Keyboard selection counts as a click.
  m_nSel = FirstSelectedRow(m_list);
  *pResult = 0;
}

void CFindShowDlg::OnListDblClk(NMHDR*, LRESULT* pResult) {
  // A double-click selects the row and opens the profile in one step.
  m_nSel = FirstSelectedRow(m_list);
  ShowUserInfo();
  *pResult = 0;
}

void CFindShowDlg::ShowUserInfo() {
  const _STRU_FIND_USER_INFO* user = GetSelUser();
  if (!user || !m_links.pWindows) return;
  // The windows link receives a copy of the stored record.
  _STRU_FIND_USER_INFO copy = *user;
  m_links.pWindows->ShowUserInfoDlg(copy.i64UserId, copy);
}

void CFindShowDlg::OnPrevPage() {
  // Previous pages are always drawn from stored records, and no request is sent here.
  tagPageTurn t = m_paging.Previous(m_users.size());
  if (!t.act) return;
  m_list.ClearAll();
  m_nSel = -1;
  ShowRows(t.first, t.count);
}

void CFindShowDlg::OnNextPage() {
  tagPageTurn t = m_paging.Next(m_users.size());
  if (!t.act) return;
  m_list.ClearAll();
  m_nSel = -1;
  // When the next page is already stored it is drawn at once. Otherwise the list stays empty until
  // the answer reaches OnFindUserResult.
  if (!t.request) {
    ShowRows(t.first, t.count);
    return;
  }
  ISystemFind* find = m_links.pSystemFind;
  if (!find) return;
  _STRU_FIND_USER_RQ rq;
  // The saved criteria, the total count and the last id let the request continue the same search.
  FillUserRequest(m_criteria, m_nCount, m_i64LastId, rq);
  find->FindUsers(&rq);
  // Paging learns of the request only after it has been sent. With no find link, the method
  // returns before this line.
  m_paging.NextSent();
}

// ---- group results ----------------------------------------------------------

BEGIN_MESSAGE_MAP(CFindBevyShowDlg, CSocialPage)
  ON_NOTIFY(NM_CLICK, IDC_RESULT_LIST, OnListClick)
  ON_NOTIFY(LVN_ITEMCHANGED, IDC_RESULT_LIST, OnListChanged)
  ON_STN_CLICKED(IDC_RESULT_INFO, ShowGroupInfo)
  ON_STN_CLICKED(IDC_RESULT_PREV, OnPrevPage)
  ON_STN_CLICKED(IDC_RESULT_NEXT, OnNextPage)
  ON_BN_CLICKED(IDC_RESULT_CREATE, OnCreateGroup)
END_MESSAGE_MAP()

BOOL CFindBevyShowDlg::OnInitDialog() {
  CSocialPage::OnInitDialog();
  dsSkinWindowEx(m_hWnd, SKIN_KIND_DIALOG, "childdialog", 0);
  static const tagColumn kColumns[] = {{"群ID", 115}, {"群名称", 115}, {"成员数", 55}, {"管理员", 115}};
  SetUpList(this, m_list, m_font, kColumns, 4);
  // The page buttons are set at once, from whatever state the empty paging reports.
  UpdatePageButtons();
  return TRUE;
}

void CFindBevyShowDlg::OnFindGroupResult(const _STRU_FIND_COMMUNITY_RS* answer) {
  if (!answer || answer->byResult == 2) return;
  // The position and flags are kept only so they can be echoed in the request for the next page.
  m_wPosition = answer->wPosition;
  // byTotal feeds the page count that GetPageCount and the page buttons use.
  m_paging.OnAnswer(answer->byTotal);
  m_byEcho = answer->byFlags;
  int row = 0;
  for (const _STRU_FIND_COMMUNITY_INFO* group : answer->lstCommunities) {
    if (m_groups.size() >= kMaxGroups) break;
    _STRU_FIND_COMMUNITY_INFO copy;
    copy.nCommunityId = group->nCommunityId;
    copy.strName = group->strName;
    copy.wMembers = group->wMembers;
    copy.wValue = group->wValue;
    copy.i64CreatorId = group->i64CreatorId;
    copy.strCreatorNick = group->strCreatorNick;
    copy.i64AdminId = group->i64AdminId;
    copy.strAdminNick = group->strAdminNick;
    copy.byJoinPolicy = group->byJoinPolicy;
    m_groups.push_back(copy);
    if (m_list.GetSafeHwnd()) InsertGroupRow(row++, copy);
  }
  UpdatePageButtons();
}

void CFindBevyShowDlg::InsertGroupRow(int row, const _STRU_FIND_COMMUNITY_INFO& group) {
  char number[16];
  // The 16-byte buffer holds any 32-bit id with its sign, and the same buffer is reused for the
  // member count.
  snprintf(number, sizeof number, "%ld", static_cast<long>(group.nCommunityId));
  int item = m_list.InsertItem(row, number);
  if (item < 0) return;
  m_list.SetItemText(item, 1, group.strName.c_str());
  snprintf(number, sizeof number, "%d", static_cast<int>(group.wMembers));
  m_list.SetItemText(item, 2, number);
  m_list.SetItemText(item, 3, group.strAdminNick.c_str());
}

void CFindBevyShowDlg::ShowRows(size_t first, size_t count) {
  for (size_t i = 0; i < count && first + i < m_groups.size(); ++i)
    InsertGroupRow(static_cast<int>(i), m_groups[first + i]);
}

void CFindBevyShowDlg::UpdatePageButtons() {
  EnableItem(this, IDC_RESULT_PREV, m_paging.PreviousEnabled());
  EnableItem(this, IDC_RESULT_NEXT, m_paging.NextEnabled());
}

void CFindBevyShowDlg::OnPrevPage() {
  tagPageTurn t = m_paging.Previous(m_groups.size());
  if (!t.act) return;
  m_list.ClearAll();
  m_nSel = -1;
  ShowRows(t.first, t.count);
  UpdatePageButtons();
}

void CFindBevyShowDlg::OnNextPage() {
  tagPageTurn t = m_paging.Next(m_groups.size());
  if (!t.act) return;
  m_list.ClearAll();
  m_nSel = -1;
  // failed is set only when a request is needed and there is no find link. NextDone is called in
  // every case, so paging always learns the outcome.
  bool failed = false;
  if (!t.request) {
    ShowRows(t.first, t.count);
  } else if (ISystemFind* find = m_links.pSystemFind) {
    _STRU_FIND_COMMUNITY_RQ rq;
    rq.wPosition = m_wPosition;
    rq.byFlags = m_byEcho;
    find->FindCommunities(&rq);
  } else {
    failed = true;
  }
  m_paging.NextDone(failed);
  UpdatePageButtons();
}

void CFindBevyShowDlg::ClearResult() {
  m_wPosition = 0;
  m_byEcho = 0;
  m_paging.Clear();
  m_nSel = -1;
  if (m_list.GetSafeHwnd()) m_list.ClearAll();
  m_groups.clear();
  UpdatePageButtons();
}

const _STRU_FIND_COMMUNITY_INFO* CFindBevyShowDlg::GetSelGroup() const {
  if (m_nSel < 0 || !m_list.GetSafeHwnd()) return nullptr;
  // As with users, the id is read from the shown text, here column 0, and looked up among all
  // stored groups.
  CString text = m_list.GetItemText(m_nSel, 0);
  int32_t id = static_cast<int32_t>(strtol(static_cast<const char*>(text), nullptr, 10));
  for (const _STRU_FIND_COMMUNITY_INFO& g : m_groups)
    if (g.nCommunityId == id) return &g;
  return nullptr;
}

void CFindBevyShowDlg::OnListClick(NMHDR*, LRESULT* pResult) {
  m_nSel = FirstSelectedRow(m_list);
  *pResult = 0;
}

void CFindBevyShowDlg::OnListChanged(NMHDR*, LRESULT* pResult) {
  m_nSel = FirstSelectedRow(m_list);
  *pResult = 0;
}

void CFindBevyShowDlg::ShowGroupInfo() {
  const _STRU_FIND_COMMUNITY_INFO* group = GetSelGroup();
  if (!group || !m_links.pWindows) return;
  _STRU_FIND_COMMUNITY_INFO copy = *group;
  m_links.pWindows->ShowFindCommunityInfo(copy);
}

void CFindBevyShowDlg::OnCreateGroup() {
  // If no starter has been set, the button does nothing.
  if (m_pStarter) m_pStarter->StartCreateGroup();
}
