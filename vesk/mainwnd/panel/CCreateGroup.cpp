/*
 * Implements the create-group window. OnInitDialog builds the HTML view, makes this dialog its
 * script sink, skins the dialog and centres it. LoadCreatePage composes the auto-login address and
 * navigates the view to it. JsFuncCall turns the page's three-item script call into a
 * create-community record for the sink. WindowProc keeps the view sized to the client area. A
 * script call is only accepted after LoadCreatePage has stored an address.
 */
#include "CCreateGroup.h"

#include <cstdio>
#include <cstdlib>

#include "CCurrentUser.h"
#include "CHtmlCtrl.h"
#include "CHtmlCtrlWnd.h"
#include "CUrlMsger.h"
#include "CoreGlobals.h"
#include "ICoreEventSinks.h"
#include "ImCommunityRecords.h"
#include "OrnalSkin.h"

// The window owns the view made in OnInitDialog; the pointer is null before that, so deleting it
// is harmless.
CCreateGroup::~CCreateGroup() {
  delete m_pView;
  m_pView = nullptr;
}

BOOL CCreateGroup::OnInitDialog() {
  CDialog::OnInitDialog();
  m_pView = new CHtmlCtrlWnd;
  // Only a created view gets this dialog as its script sink. If creation fails, no page call
  // reaches JsFuncCall, and PlaceView skips the view because it has no window.
  if (m_pView->Create(3005, this)) {
    m_pView->SetHtmlCtrlSink(this);
    m_pView->GetHtmlCtrl()->EnabledRightMenu(1);
  }
  CRect client;
  GetClientRect(&client);
  PlaceView(client.Width(), client.Height());
  dsSkinWindowEx(m_hWnd, SKIN_KIND_DIALOG, "tooldialog", 0);
  CenterWindow(CWnd::GetDesktopWindow());
  return TRUE;
}

// Leaves a 4-pixel margin at the left and top. For example, a 400x300 client gives a view at (4,4)
// sized 396x292.
void CCreateGroup::PlaceView(int cx, int cy) {
  if (m_pView && m_pView->GetSafeHwnd())
    m_pView->SetWindowPos(nullptr, 4, 4, cx - 4, cy - 8, SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CCreateGroup::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The base handles the message first, so the view is placed after the dialog's own handling. The
  // sizes pass through short because LOWORD and HIWORD give unsigned words.
  LRESULT result = CDialog::WindowProc(message, wParam, lParam);
  // The page keeps filling the window as the user resizes it.
  if (message == WM_SIZE) PlaceView(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
  return result;
}

bool CCreateGroup::LoadCreatePage() {
  CCurrentUser* user = GetCurrentUser();
  CUserPrimaryInfo* own = user && user->GetUserInfo() ? user->GetUserInfo()->GetUserPrimaryInfo() : nullptr;
  std::string site = CUrlMsger::GetWebSiteLink();
  if (!own || site.empty() || !m_pView) return false;
  // 200 bytes hold the query; snprintf truncates rather than overruns when the numbers are long.
  char query[200];
  snprintf(query, sizeof query, "/autologin.aspx?uin=%lld&key=%ld&url=/IM_Group/creategroups.aspx",
           static_cast<long long>(own->GetUserId()), static_cast<long>(user->GetLoginKey()));
  m_strAddress = site + query;
  return m_pView->Navigate2Url(m_strAddress.c_str(), true);
}

long CCreateGroup::JsFuncCall(CStringArray& args) {
  if (args.GetSize() != 3 || !m_pSink) return 1;
  // Only the page this window loaded reports here, and only a real group
  // (a positive id and a name) becomes a created group.
  if (m_strAddress.empty()) return 1;
  const char* idText = args[0];
  char* end = nullptr;
  long long id = strtoll(idText, &end, 10);
  std::string name = static_cast<const char*>(args[1]);
  // Rejects an id that is not a whole decimal number, for example "12a", which stops end at 'a'.
  // It also rejects an id outside 1..0x7FFFFFFF, which the 32-bit record field cannot hold.
  if (end == idText || *end != '\0' || id <= 0 || id > 0x7FFFFFFF || name.empty()) return 1;
  _STRU_CREATE_COMMUNITY_RS record;
  record.nCommunityId = static_cast<int32_t>(id);
  record.strCommunityName = name;
  // Only the low 16 bits of the third item are kept; text that is not a number gives 0.
  record.wValue = static_cast<uint16_t>(strtol(args[2], nullptr, 10) & 0xFFFF);
  record.byResult = 1;
  m_pSink->OnGroupCreated(&record);
  // The call returns 1 whether or not a group was reported.
  return 1;
}
