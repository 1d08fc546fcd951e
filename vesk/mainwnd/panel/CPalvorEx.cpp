/*
 * Runs the radar dialog. OnInitDialog builds the web view, the face control and the two name
 * labels, then skins the dialog and its controls. LoadMap loads the map page, and Navigate builds
 * its address from the configured server, the own id, the login key and a random number. The page
 * calls back through JsFuncCall with a command number first. Each command checks its argument
 * count and ids, then asks the host for a chat, a profile or a friend dialog, answers a script
 * callback or reloads the map. ShowUser keeps a pending user that command 4 later hands to the
 * page, and moves and sizes dock the main panel and lay out the children.
 */
#include "CPalvorEx.h"

#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "CCurrentUser.h"
#include "CHtmlCtrl.h"
#include "CHtmlCtrlWnd.h"
#include "CUrlMsger.h"
#include "CWebJScript.h"
#include "CoreGlobals.h"
#include "FaceRules.h"
#include "GbkText.h"
#include "IMainPanelHost.h"
#include "ImFindRecords.h"
#include "OrnalSkin.h"
#include "ProgramFolder.h"

namespace {

const char kSystemTip[] = "\xCF\xB5\xCD\xB3\xCC\xE1\xCA\xBE";  // 系统提示
const char kBadId[] = "\xD3\xC3\xBB\xA7ID\xB2\xBB\xD5\xFD\xC8\xB7!";  // 用户ID不正确!

// One random number per load; the generator is seeded once, so two loads in
// the same second still differ.
int NextRandom() {
  static bool seeded = false;
  if (!seeded) {
    srand(static_cast<unsigned>(time(nullptr)) ^ ::GetTickCount());
    seeded = true;
  }
  return rand();
}

void Box(const char* text, UINT type = MB_OK) { AfxMessageBox(text, type); }

}  // namespace

std::string MapServerAddress() {
  char text[256] = {0};
  ::GetPrivateProfileStringA("Web", "Map", "http://127.0.0.1", text, sizeof text, CUrlMsger::GetSettingsPath().c_str());
  std::string address = text;
  while (!address.empty() && address.back() == '/') address.pop_back();
  return address;
}

// The view belongs to the dialog from OnInitDialog on; when the dialog never initialised, the
// pointer is still null and deleting it does nothing.
CPalvorEx::~CPalvorEx() {
  delete m_pView;
  m_pView = nullptr;
}

BOOL CPalvorEx::OnInitDialog() {
  CDialog::OnInitDialog();
  m_pView = new CHtmlCtrlWnd;
  // If Create fails, the view object is still kept, but no sink is set and the right-click menu
  // setting is not applied.
  if (m_pView->Create(3005, this)) {
    m_pView->SetHtmlCtrlSink(this);
    m_pView->GetHtmlCtrl()->EnabledRightMenu(1);
  }
  m_face.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, IDC_MAP_FACE);
  m_face.SetProgramFolder(panel::ProgramFolder().c_str());
  m_face.SetFaceEventSink(this);
  m_name.SubclassDlgItem(IDC_MAP_NAME, this);
  m_number.SubclassDlgItem(IDC_MAP_NUMBER, this);
  dsSkinWindowEx(m_hWnd, SKIN_KIND_DIALOG, "mapdialog", 0);
  // Each entry is a control id, the skin kind passed through to dsSkinWindowEx, and the skin class
  // name; the loop applies them in table order.
  const struct {
    int id, kind;
    const char* cls;
  } skins[] = {{IDC_MAP_LOGO, 104, "maplogobtn"},      {IDC_MAP_SPACE, 103, "mapspacebtn"},
               {IDC_MAP_MAP, 103, "mapmapbtn"},        {IDC_MAP_HELP, 103, "maphelpbtn"},
               {IDC_MAP_NEW, 103, "mapnewbtn"},        {IDC_MAP_FIX, 104, "mapfixbtn"},
               {IDC_MAP_REFRESH, 103, "maprefurbishbtn"}, {IDC_MAP_NAME, 106, "UserNamelink"},
               {IDC_MAP_NUMBER, 106, "UserNamelink"}};
  for (const auto& s : skins) dsSkinWindowEx(::GetDlgItem(m_hWnd, s.id), s.kind, s.cls, 0);
  // WS_EX_APPWINDOW gives the dialog its own taskbar button even though it is owned by another
  // window.
  ModifyStyleEx(0, WS_EX_APPWINDOW);
  CRect client;
  GetClientRect(&client);
  // Lays the children out once at the current client size; every later size arrives through
  // WM_SIZE.
  RecalcLayout(client.Width(), client.Height());
  // The dialog starts docked: the IDC_MAP_FIX button is checked, so IsFixed reports 1 from here on
  // until the user unchecks it.
  CheckDlgButton(IDC_MAP_FIX, BST_CHECKED);
  return TRUE;
}

// Returns 0 instead of touching a missing control when the window or the button does not exist
// yet, so callers may ask before OnInitDialog has run.
int CPalvorEx::IsFixed() const {
  HWND fix = m_hWnd ? ::GetDlgItem(m_hWnd, IDC_MAP_FIX) : nullptr;
  return fix ? (::IsDlgButtonChecked(m_hWnd, IDC_MAP_FIX) == BST_CHECKED ? 1 : 0) : 0;
}

// Moves nothing until the IDC_MAP_FIX button exists. The client width w of the space button sets
// the spacing: the map, refresh and help buttons go to cx-3(w+10)-100, cx-(2w+20)-100 and
// cx-(w+10)-100. With cx 600 and w 20 that gives 410, 440 and 470, and IDC_MAP_FIX goes to cx-90,
// which is 510. The web view fills the client area less 5 pixels at the sides and bottom and 60 at
// the top.
void CPalvorEx::RecalcLayout(int cx, int cy) {
  HWND fix = ::GetDlgItem(m_hWnd, IDC_MAP_FIX);
  if (!fix) return;
  RECT space;
  ::GetClientRect(::GetDlgItem(m_hWnd, IDC_MAP_SPACE), &space);
  int w = space.right;
  // Every move goes into one DeferWindowPos batch, so the children are repositioned together when
  // the batch ends; 32 is only the initial capacity.
  HDWP batch = ::BeginDeferWindowPos(32);
  auto move = [&](HWND h, int x, int y, int width, int height) {
    if (!h || !batch) return;
    // A negative width keeps the control's size through SWP_NOSIZE, so the buttons and labels only
    // move; the size matters only for the face and the view, which pass real sizes.
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (width < 0 ? SWP_NOSIZE : 0);
    // DeferWindowPos hands back a new handle, or null on failure; after a null the remaining moves
    // are skipped and EndDeferWindowPos is not called.
    batch = ::DeferWindowPos(batch, h, nullptr, x, y, width < 0 ? 0 : width, height < 0 ? 0 : height, flags);
  };
  move(fix, cx - 90, 10, -1, -1);
  move(::GetDlgItem(m_hWnd, IDC_MAP_MAP), cx - 3 * (w + 10) - 100, 10, -1, -1);
  move(::GetDlgItem(m_hWnd, IDC_MAP_REFRESH), cx - (2 * w + 20) - 100, 10, -1, -1);
  move(::GetDlgItem(m_hWnd, IDC_MAP_HELP), cx - (w + 10) - 100, 10, -1, -1);
  move(::GetDlgItem(m_hWnd, IDC_MAP_LOGO), 0, 0, -1, -1);
  move(m_name.m_hWnd, 115, 15, -1, -1);
  move(m_number.m_hWnd, 115, 35, -1, -1);
  move(m_face.m_hWnd, 70, 12, 40, 40);
  if (m_pView && m_pView->GetSafeHwnd()) move(m_pView->m_hWnd, 5, 60, cx - 10, cy - 65);
  if (batch) ::EndDeferWindowPos(batch);
}

// Formats "/map.aspx?uin=<id>&key=<login key>&r=<random><query>" into 256 bytes, and snprintf cuts
// off anything longer. It then loads the server address plus that path and keeps the result for
// GetAddress. The random value makes the address vary from load to load. The query is appended
// unchanged, so it must already be "&name=value" text; command 5 checks its values before passing
// them.
void CPalvorEx::Navigate(const std::string& query) {
  CCurrentUser* user = GetCurrentUser();
  CUserPrimaryInfo* own = GetOwnPrimaryInfo();
  if (!own || !m_pView) return;
  char text[256];
  snprintf(text, sizeof text, "/map.aspx?uin=%lld&key=%ld&r=%d%s", static_cast<long long>(own->GetUserId()),
           static_cast<long>(user->GetLoginKey()), NextRandom(), query.c_str());
  m_strAddress = MapServerAddress() + text;
  m_pView->Navigate2Url(m_strAddress.c_str(), true);
}

// Does nothing until the own profile exists; otherwise it loads the map with no extra query and
// then refreshes the labels and the face.
void CPalvorEx::LoadMap() {
  if (!GetOwnPrimaryInfo()) return;
  Navigate("");
  UpdateOwnInfo();
}

// Shows the custom face only when the profile flags one, gbk::IsBareFileName accepts its name, and
// that file exists under Images\CustomFace in the program folder. In every other case it shows the
// standard face whose index has passed through faces::SafeFaceIndex.
void CPalvorEx::UpdateOwnInfo() {
  CUserPrimaryInfo* own = GetOwnPrimaryInfo();
  if (!own || !m_hWnd) return;
  m_name.SetWindowText(("\xEA\xC7\xA1\xA1\xB3\xC6\xA3\xBA" + own->GetNickName()).c_str(), true);  // 昵　称：
  char number[64];
  snprintf(number, sizeof number, "\xCE\xAC\xCB\xB9\xBA\xC5\xA3\xBA%lld", static_cast<long long>(own->GetUserId()));
  m_number.SetWindowText(number, true);  // 维斯号：
  std::string custom = own->GetCustomFaceFile();
  DWORD attributes = ::GetFileAttributesA((panel::ProgramFolder() + "\\Images\\CustomFace\\" + custom).c_str());
  if (own->GetCustomFace() && gbk::IsBareFileName(custom) && attributes != INVALID_FILE_ATTRIBUTES)
    m_face.SetCustomFace(custom.c_str());
  else
    m_face.SetStandadFace(faces::SafeFaceIndex(own->GetFace()));
}

// Only marks the user and reloads the page; the map moves later, when the page sends command 4. A
// second call before that replaces the pending id.
void CPalvorEx::ShowUser(int64_t id) {
  m_bPendingMove = true;
  m_i64PendingUser = id;
  Refresh();
}

void CPalvorEx::Refresh() {
  if (m_pView) m_pView->OnReflash(1);
}

// args[0] is the command number, read with atoi, so text that is not a number reads as command 0;
// the rest are the command's arguments. Every path returns 0. Fewer than two arguments brings up a
// message box, a missing own profile or host returns without a word, and unknown commands are
// ignored.
long CPalvorEx::JsFuncCall(CStringArray& args) {
  if (args.GetSize() < 2) {
    Box("\xB5\xD8\xCD\xBC\xC4\xA3\xBF\xE9\xB2\xCE\xCA\xFD\xB8\xF6\xCA\xFD\xC9\xD9\xD3\xDA" "2!");  // 地图模块参数个数少于2!
    return 0;
  }
  CUserPrimaryInfo* own = GetOwnPrimaryInfo();
  IMainPanelHost* host = m_pHost;
  if (!own || !host) return 0;
  int count = static_cast<int>(args.GetSize());
  int command = atoi(args[0]);
  // Parses the argument as a decimal number; text that is not a number yields 0, which each
  // command's id check then rejects.
  auto user = [&](int index) { return static_cast<int64_t>(strtol(args[index], nullptr, 10)); };
  // "地图模块[%s]参数个数不对!"
  auto wrongCount = [](const char* what) {
    std::string text = std::string("\xB5\xD8\xCD\xBC\xC4\xA3\xBF\xE9[") + what +
                       "]\xB2\xCE\xCA\xFD\xB8\xF6\xCA\xFD\xB2\xBB\xB6\xD4!";
    Box(text.c_str());
  };
  CCurrentUser* current = GetCurrentUser();
  switch (command) {
    case 0: {
      // wrongCount returns nothing, so the comma expression shows the box and then returns 0.
      if (count != 2) return wrongCount("\xB5\xAF\xC1\xC4\xCC\xEC\xBF\xF2"), 0;  // 弹聊天框
      int64_t id = user(1);
      if (id <= 0) return Box(kBadId), 0;
      // The own id opens the own profile settings, and a user known to the current user opens a
      // chat. Anyone else gets a yes/no question, and a yes opens the add-friend dialog for that
      // id.
      if (id == own->GetUserId()) {
        host->ShowSetPersonalInfoDlg();
      } else if (current->GetUser(id)) {
        host->OpenChatWithUser(id);
      } else {
        char text[160];
        // "用户:%d 不是您的好友，请先加对方为好友后再与对方聊天!"
        snprintf(text, sizeof text,
                 "\xD3\xC3\xBB\xA7:%d \xB2\xBB\xCA\xC7\xC4\xFA\xB5\xC4\xBA\xC3\xD3\xD1\xA3\xAC\xC7\xEB\xCF\xC8\xBC\xD3"
                 "\xB6\xD4\xB7\xBD\xCE\xAA\xBA\xC3\xD3\xD1\xBA\xF3\xD4\xD9\xD3\xEB\xB6\xD4\xB7\xBD\xC1\xC4\xCC\xEC!",
                 static_cast<int>(id));
        if (dsSkinMessageBox(nullptr, text, kSystemTip, MB_YESNO) == IDYES) {
          _STRU_FIND_USER_INFO info;
          info.i64UserId = id;
          host->ShowAddFriendDlg(&info);
        }
      }
      return 0;
    }
    case 1: {
      // Arguments: the id, then the nickname that fills the add-friend dialog.
      if (count != 3) return wrongCount("\xBC\xD3\xBA\xC3\xD3\xD1"), 0;  // 加好友
      int64_t id = user(1);
      if (id <= 0) return Box(kBadId), 0;
      _STRU_FIND_USER_INFO info;
      info.i64UserId = id;
      info.strNickName = static_cast<const char*>(args[2]);
      host->ShowAddFriendDlg(&info);
      return 0;
    }
    // args[1] names the page's script function to call back and args[2] holds the id. The answer
    // is the id, a state word and a friendship word. An unknown user is answered with the two
    // fixed words written beside them. A known user without friend data gets no answer at all.
    case 2: {
      if (count != 3) return wrongCount("\xC7\xEB\xC7\xF3\xBA\xC3\xD3\xD1\xD7\xB4\xCC\xAC"), 0;  // 请求好友状态
      int64_t id = user(2);
      if (id <= 0) return 0;
      CUser* u = current->GetUser(id);
      CStringArray answer;
      char text[32];
      snprintf(text, sizeof text, "%lld", static_cast<long long>(id));
      answer.Add(text);
      if (u && u->GetFriendUser()) {
        // A non-zero GetStatus picks the first of the two state words, zero the second.
        answer.Add(u->GetFriendUser()->GetUserPrimaryInfo()->GetStatus() ? "\xD4\xDA\xCF\xDF" : "\xC0\xEB\xCF\xDF");
        answer.Add("\xBA\xC3\xD3\xD1");  // 好友
      } else if (!u) {
        answer.Add("\xCE\xB4\xD6\xAA");          // 未知
        answer.Add("\xB7\xC7\xBA\xC3\xD3\xD1");  // 非好友
      } else {
        return 0;
      }
      if (m_pView && m_pView->GetWebJScript()) m_pView->GetWebJScript()->CallJScript(args[1], answer);
      return 0;
    }
    case 3: {
      // Arguments: the id, the nickname and a flag number.
      if (count != 4) return wrongCount("\xB2\xE9\xBF\xB4\xBB\xF9\xB1\xBE\xD7\xCA\xC1\xCF"), 0;  // 查看基本资料
      int64_t id = user(1);
      if (id <= 0) return Box(kBadId), 0;
      // The profile of what the page says: the nickname, and in the first
      // byte whether the page's flag is set.
      _STRU_FIND_USER_INFO info;
      info.i64UserId = id;
      info.strNickName = static_cast<const char*>(args[2]);
      // Any non-zero number becomes 1; 0, or text that is not a number, becomes 0.
      info.bySex = strtol(args[3], nullptr, 10) != 0 ? 1 : 0;
      host->ShowUserInfoDlg(id, info);
      return 0;
    }
    // The argument count is not checked here. The pending user from ShowUser is passed to
    // JsCallBackMoveToUser, and clearing the flag means each ShowUser moves the map once. With
    // nothing pending the command does nothing.
    case 4:
      if (m_bPendingMove && m_i64PendingUser != 0 && m_pView && m_pView->GetWebJScript()) {
        char text[32];
        snprintf(text, sizeof text, "%lld", static_cast<long long>(m_i64PendingUser));
        m_pView->GetWebJScript()->CallJScript("JsCallBackMoveToUser", CString(text));
        m_bPendingMove = false;
      }
      return 0;
    case 5: {
      if (count != 3) return wrongCount("\xD6\xD0\xD0\xC4\xB6\xA8\xCE\xBB"), 0;  // 中心定位
      // Only numbers may move the map (they become part of an address).
      std::string x = static_cast<const char*>(args[1]), y = static_cast<const char*>(args[2]);
      // Accepts 1 to 23 characters taken only from the digits, '.' and '-'. So "12.5" and "-3"
      // pass, while "1e5" or "1&z=2" are rejected before they can reach the address.
      auto numeric = [](const std::string& s) {
        return !s.empty() && s.size() < 24 && s.find_first_not_of("-.0123456789") == std::string::npos;
      };
      if (!numeric(x) || !numeric(y)) return 0;
      // For x "12.5" and y "-3", the map reloads with "&x=12.5&y=-3" appended after the random
      // value.
      Navigate("&x=" + x + "&y=" + y);
      return 0;
    }
    default:
      return 0;
  }
}

void CPalvorEx::OnFaceLBtnChecked() {
  if (IMainPanelHost* host = m_pHost) host->ShowSetPersonalInfoDlg();
}

void CPalvorEx::OnFaceMouseStick() {
  CUserPrimaryInfo* own = GetOwnPrimaryInfo();
  IMainPanelHost* host = m_pHost;
  if (!own || !host) return;
  RECT rc;
  m_face.GetWindowRect(&rc);
  // The tip bar is anchored to the face's screen rectangle and shows the own id; the third value
  // is passed through unchanged.
  host->ShowUserTipBar(own->GetUserId(), &rc, 5);
}

void CPalvorEx::OnFaceMouseLeave() {
  // Leaving the face passes id 0 and no rectangle to the same host call.
  if (IMainPanelHost* host = m_pHost) host->ShowUserTipBar(0, nullptr, 0);
}

// In each case taken here the base handling runs first, so the window already has its new position
// or size when the host docks the main panel or the children are laid out again.
LRESULT CPalvorEx::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MOVE:
    case WM_SIZING: {
      LRESULT result = CDialog::WindowProc(message, wParam, lParam);
      if (IMainPanelHost* host = m_pHost) host->DockMainPanelToMap();
      return result;
    }
    case WM_SIZE: {
      LRESULT result = CDialog::WindowProc(message, wParam, lParam);
      // The new client width and height are the low and high 16-bit words of lParam.
      RecalcLayout(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
      return result;
    }
    case WM_COMMAND:
      // Clicks on the three buttons handled here stop in this function; every other message, click
      // included, goes on to the base handler.
      if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
          case IDC_MAP_FIX:
            // Only when the button reads checked is the map docked to the main panel; a click that
            // leaves it unchecked does nothing further here.
            if (IsFixed())
              if (IMainPanelHost* host = m_pHost) host->DockMapToMainPanel();
            return 0;
          case IDC_MAP_REFRESH:
            Refresh();
            return 0;
          // The help file MapHelp.chm in the program folder is opened through the shell's "open"
          // verb.
          case IDC_MAP_HELP:
            ::ShellExecuteA(nullptr, "open", (panel::ProgramFolder() + "\\MapHelp.chm").c_str(), nullptr, nullptr,
                            SW_SHOWNORMAL);
            return 0;
          default:
            break;
        }
      }
      break;
    default:
      break;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}
