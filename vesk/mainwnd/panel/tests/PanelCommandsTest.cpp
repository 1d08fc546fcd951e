// The main panel's command buttons, its main menu window, the about box,
// quitting with and without the ask-on-close dialog, and the skin colour
// pop-up, under Wine on the test display.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "AfxTestHooks.h"
#include "CColorDlg.h"
#include "CMainPanelDlg.h"
#include "CPanelDialogs.h"
#include "CSearchDlg.h"
#include "CUrlMsger.h"
#include "CUserListDlg.h"
#include "OrnalSkin.h"
#include "PanelTestHost.h"
#include "ScreenPixels.h"
#include "WindowDriver.h"
#include "res/PanelResource.h"

namespace {

using testsupport::PumpUntil;
using testsupport::PumpUntilHandled;
using testsupport::SaveScreenshot;

class PanelCommands : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { CPanelTestHost::InstallMedia(); }
  static void TearDownTestSuite() { CPanelTestHost::RemoveMedia(); }
  void SetUp() override {
    AfxTestHooksEnable(true);
    AfxTestHooksReset();
    host.AddFriend(20001, "阿明", "我的好友", 2, 1, "");
    ASSERT_TRUE(panel.Create(IDD_MAIN_PANEL, nullptr));
    panel.SetWindowPos(nullptr, 300, 40, 260, 620, SWP_NOZORDER);
    panel.LoadLocalContacts(CPanelTestHost::kOwnId);
    panel.ShowLoginView(0, nullptr);
    panel.InsertGroup("我的好友");
    host.user.GetUserInfo()->GetUserPrimaryInfo()->SetStatus(2);
    host.user.SetLoginKey(4321);
    panel.UpdateOwnInfo();
    CMainPanelDlg::SetShellOpenHook(
        [this](const std::string& program, const std::string& target) { opened.push_back(program + " " + target); });
    PumpUntilHandled();
    host.TakeCalls();
  }
  void TearDown() override {
    CMainPanelDlg::SetShellOpenHook(nullptr);
    panel.DestroyWindow();
    AfxTestHooksReset();
    AfxTestHooksEnable(false);
  }
  void Press(int id) { panel.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(panel.m_hWnd, id))); }

  CPanelTestHost host;
  CMainPanelDlg panel{&host};
  std::vector<std::string> opened;
};

TEST_F(PanelCommands, EveryButtonAsksTheControllerForItsWindow) {
  struct Case {
    int id;
    const char* call;
  } cases[] = {{IDC_MAP_BUTTON, "ToggleMapWnd"},         {IDC_PERSONAL_BUTTON, "ShowSetPersonalInfoDlg"},
               {IDC_SYSTEM_BUTTON, "ShowSetSysInfoDlg"}, {IDC_MESSAGE_BUTTON, "ShowMsgManagerDlg"},
               {IDC_FIND_BUTTON, "ShowFindMainDlg"}};
  for (const auto& c : cases) {
    Press(c.id);
    EXPECT_EQ(std::vector<std::string>{c.call}, host.TakeCalls()) << c.id;
  }
  // The colour pop-up goes under its button's left edge, 2 pixels below it.
  RECT rc;
  ::GetWindowRect(::GetDlgItem(panel.m_hWnd, IDC_COLOR_BUTTON), &rc);
  Press(IDC_COLOR_BUTTON);
  EXPECT_EQ(std::vector<std::string>{"ShowColorDlg " + std::to_string(rc.left) + " " + std::to_string(rc.bottom + 2)},
            host.TakeCalls());
  // 最大化 and 还原 take turns.
  Press(IDC_MAX_BUTTON);
  EXPECT_TRUE(PumpUntil([&] { return panel.IsZoomed() != FALSE; }, 5000));
  PumpUntilHandled();
  EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(panel.m_hWnd, IDC_RESTORE_BUTTON)));
  EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(panel.m_hWnd, IDC_MAX_BUTTON)));
  Press(IDC_RESTORE_BUTTON);
  EXPECT_TRUE(PumpUntil([&] { return !panel.IsZoomed(); }, 5000));
  PumpUntilHandled();
  EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(panel.m_hWnd, IDC_MAX_BUTTON)));
  // 最小化 hides into the tray.
  Press(IDC_MIN_BUTTON);
  EXPECT_FALSE(panel.IsWindowVisible());
  panel.OnTrayShowPanel();
  EXPECT_TRUE(panel.IsWindowVisible());
}

TEST_F(PanelCommands, TheMainMenuOpensUnderItsButtonWithSubMenusAndGivesCodes) {
  CMainMenuDlg* menu = panel.GetMainMenu();
  ASSERT_NE(nullptr, menu);
  EXPECT_FALSE(menu->IsWindowVisible());
  Press(IDC_MAIN_MENU);
  ASSERT_TRUE(PumpUntil([&] { return menu->IsWindowVisible() != FALSE; }, 5000));
  RECT button, rc;
  ::GetWindowRect(::GetDlgItem(panel.m_hWnd, IDC_MAIN_MENU), &button);
  menu->GetWindowRect(&rc);
  EXPECT_EQ(button.left, rc.left);
  EXPECT_EQ(button.bottom + 2, rc.top);
  // Resting on 服务中心 opens its sub-menu beside it.
  HWND service = ::GetDlgItem(menu->m_hWnd, IDC_MENU_SERVICE);
  ::SendMessageA(service, WM_MOUSEHOVER, 0, 0);
  ASSERT_TRUE(menu->GetServiceMenu()->IsWindowVisible());
  RECT label, sub;
  ::GetWindowRect(service, &label);
  menu->GetServiceMenu()->GetWindowRect(&sub);
  EXPECT_EQ(label.top, sub.top);
  EXPECT_TRUE(sub.left == label.right || sub.right <= label.left);
  SaveScreenshot(::GetDesktopWindow(), "main_menu_service_center");
  // Resting on 个人设置 hides it; resting on 帮助中心 opens the other one.
  ::SendMessageA(::GetDlgItem(menu->m_hWnd, IDC_MENU_PERSONAL), WM_MOUSEHOVER, 0, 0);
  EXPECT_FALSE(menu->GetServiceMenu()->IsWindowVisible());
  ::SendMessageA(::GetDlgItem(menu->m_hWnd, IDC_MENU_HELP), WM_MOUSEHOVER, 0, 0);
  EXPECT_TRUE(menu->GetHelpMenu()->IsWindowVisible());
  SaveScreenshot(::GetDesktopWindow(), "main_menu_help_center");
  // A click on an entry gives its code and closes the menu.
  ::SendMessageA(::GetDlgItem(menu->m_hWnd, IDC_MENU_SYSTEM), WM_LBUTTONDOWN, MK_LBUTTON, 0);
  EXPECT_EQ(std::vector<std::string>{"ShowSetSysInfoDlg"}, host.TakeCalls());
  EXPECT_FALSE(menu->IsWindowVisible());
  EXPECT_FALSE(menu->GetHelpMenu()->IsWindowVisible());
  // 服务中心 itself gives no code.
  Press(IDC_MAIN_MENU);
  ::SendMessageA(service, WM_LBUTTONDOWN, MK_LBUTTON, 0);
  EXPECT_TRUE(host.TakeCalls().empty());
  EXPECT_TRUE(opened.empty());
  EXPECT_FALSE(menu->IsWindowVisible());
  // A sub-menu entry: 申请帐号 opens the account page in the browser.
  Press(IDC_MAIN_MENU);
  ::SendMessageA(service, WM_MOUSEHOVER, 0, 0);
  ::SendMessageA(::GetDlgItem(menu->GetServiceMenu()->m_hWnd, IDC_MENU_REGISTER), WM_LBUTTONDOWN, MK_LBUTTON, 0);
  ASSERT_EQ(1u, opened.size());
  EXPECT_EQ("IEXPLORE " + CUrlMsger::GetRigestAccountLink(), opened[0]);
}

TEST_F(PanelCommands, MenuCodesOpenWindowsAndPagesWithTheWebLogin) {
  std::string home = CUrlMsger::GetHomePageLink();
  std::string login = "uin=" + std::to_string(CPanelTestHost::kOwnId) + "&key=4321";
  struct Case {
    uint8_t code;
    const char* call;
    std::string page;
  } cases[] = {
      {11, "ShowSetPersonalInfoDlg", ""},
      {12, "ShowSetSysInfoDlg", ""},
      {13, "ShowMsgManagerDlg", ""},
      {14, "", "IEXPLORE " + home + "?" + login},
      {100, "", " " + CPanelTestHost::Folder() + "\\Help.chm"},
      {101, "", "IEXPLORE " + home + "question.aspx?" + login},
      {200, "", "IEXPLORE " + CUrlMsger::GetRigestAccountLink()},
      {201, "", "IEXPLORE " + home + "passsafe.aspx?" + login},
      {202, "", "IEXPLORE " + CUrlMsger::GetGetPassWordLink()},
      {203, "", "IEXPLORE " + home + "default.aspx"},
      {204, "", "IEXPLORE " + home + "postidea.aspx"},
      {99, "", ""},
  };
  for (const auto& c : cases) {
    opened.clear();
    panel.OnMainMenuCommand(c.code);
    std::vector<std::string> calls = host.TakeCalls();
    EXPECT_EQ(c.call[0] ? std::vector<std::string>{c.call} : std::vector<std::string>{}, calls) << int(c.code);
    EXPECT_EQ(c.page.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.page}, opened) << int(c.code);
  }
  // 102: the about box, modal.
  std::string seen;
  AfxTestSetModalResponder([&](CDialog* dialog) {
    seen = testsupport::GetText(::GetDlgItem(dialog->m_hWnd, IDOK));
    SaveScreenshot(dialog->m_hWnd, "about_box");
    dialog->EndDialog(IDOK);
  });
  panel.OnMainMenuCommand(102);
  EXPECT_EQ("确定", seen);
}

TEST_F(PanelCommands, QuittingLogsOffClearsTheTreesAndEndsAsConfigured) {
  CStyleConfig* style = host.user.GetConfig()->get_moStyleCfg();
  // 退出 from the main menu: no question.
  Press(IDC_MAIN_MENU);
  panel.GetMainMenu()->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                                   reinterpret_cast<LPARAM>(::GetDlgItem(panel.GetMainMenu()->m_hWnd, IDCANCEL)));
  EXPECT_EQ(1, host.logOffs);
  EXPECT_EQ(std::vector<std::string>{"QuitApplication"}, host.TakeCalls());
  EXPECT_TRUE(panel.GetUserList()->GetFriendTree()->Model().Groups().empty());

  // The caption's close asks; choosing the other radio and 取消 stores nothing.
  style->set_mbMinAtClose(true);
  style->Set_ShowAskQuitDlg(true);
  AfxTestSetModalResponder([&](CDialog* dialog) {
    SaveScreenshot(dialog->m_hWnd, "ask_on_close");
    ::SendMessageA(::GetDlgItem(dialog->m_hWnd, IDC_ASK_QUIT), BM_CLICK, 0, 0);
    dialog->EndDialog(IDCANCEL);
  });
  panel.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(1, host.logOffs);
  EXPECT_TRUE(host.TakeCalls().empty());
  EXPECT_TRUE(panel.IsWindowVisible());
  EXPECT_TRUE(style->get_mbMinAtClose());

  // 退出程序 and 确定: stored, and the program ends.
  AfxTestSetModalResponder([&](CDialog* dialog) {
    ::SendMessageA(::GetDlgItem(dialog->m_hWnd, IDC_ASK_QUIT), BM_CLICK, 0, 0);
    dialog->SendMessage(WM_COMMAND, IDOK, 0);
  });
  panel.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(2, host.logOffs);
  EXPECT_EQ(std::vector<std::string>{"QuitApplication"}, host.TakeCalls());
  EXPECT_FALSE(style->get_mbMinAtClose());

  // "不再提醒" stored with the minimise choice: no dialog, into the tray.
  style->set_mbMinAtClose(true);
  style->Set_ShowAskQuitDlg(false);
  int dialogs = 0;
  AfxTestSetModalResponder([&](CDialog*) { ++dialogs; });
  panel.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_FALSE(panel.IsWindowVisible());
  EXPECT_EQ(2, host.logOffs);
  EXPECT_TRUE(host.TakeCalls().empty());

  // QuitNow (the updater's way): off-line without a question.
  panel.QuitNow();
  EXPECT_EQ(4, host.logOffs);
  EXPECT_EQ(std::vector<std::string>{"QuitApplication"}, host.TakeCalls());
}

TEST_F(PanelCommands, TheCancelLinkGoesBackToTheLoginDialog) {
  panel.ShowLoginView(SW_SHOW, nullptr);
  panel.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CANCEL_LOGIN, STN_CLICKED),
                    reinterpret_cast<LPARAM>(::GetDlgItem(panel.m_hWnd, IDC_CANCEL_LOGIN)));
  PumpUntil([&] { return !host.calls.empty(); }, 3000);
  EXPECT_EQ(std::vector<std::string>{"RunLoginDlg"}, host.TakeCalls());
  EXPECT_EQ(1, host.logOffs);
  EXPECT_FALSE(panel.IsWindowVisible());
}

TEST_F(PanelCommands, AColourPresetTintsThePanelAndIsStored) {
  CColorDlg colours(&panel);
  ASSERT_TRUE(colours.Create(CColorDlg::IDD, &panel));
  colours.ShowAt(320, 140);
  EXPECT_TRUE(PumpUntil([&] { return colours.IsWindowVisible() != FALSE; }, 5000));
  PumpUntilHandled();
  EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(colours.m_hWnd, IDC_COLOR_FIRST)));
  EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(colours.m_hWnd, IDC_TEXTURE_FIRST)));
  SaveScreenshot(colours.m_hWnd, "colour_dialog_colours");
  // The texture tab, then texture 202: stored as (94, 100, 17, 202).
  colours.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TEXTURE_TAB, BN_CLICKED),
                      reinterpret_cast<LPARAM>(::GetDlgItem(colours.m_hWnd, IDC_TEXTURE_TAB)));
  EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(colours.m_hWnd, IDC_TEXTURE_FIRST)));
  SaveScreenshot(colours.m_hWnd, "colour_dialog_textures");
  colours.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TEXTURE_FIRST + 2, BN_CLICKED),
                      reinterpret_cast<LPARAM>(::GetDlgItem(colours.m_hWnd, IDC_TEXTURE_FIRST + 2)));
  int h = 0, s = 0, l = 0, item = 0;
  host.user.GetConfig()->get_moStyleCfg()->get_SkinInfo(h, s, l, item);
  EXPECT_EQ(94, h);
  EXPECT_EQ(100, s);
  EXPECT_EQ(17, l);
  EXPECT_EQ(202, item);
  EXPECT_TRUE(dsSkinIsDrawItemVisible(panel.m_hWnd, 103));
  EXPECT_FALSE(dsSkinIsDrawItemVisible(panel.m_hWnd, 101));
  EXPECT_EQ(94, colours.GetHue());
  // A colour after a texture keeps the texture's draw item.
  colours.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_COLOR_FIRST + 3, BN_CLICKED),
                      reinterpret_cast<LPARAM>(::GetDlgItem(colours.m_hWnd, IDC_COLOR_FIRST + 3)));
  host.user.GetConfig()->get_moStyleCfg()->get_SkinInfo(h, s, l, item);
  EXPECT_EQ(-92, h);
  EXPECT_EQ(103, item);
  EXPECT_TRUE(dsSkinIsDrawItemVisible(panel.m_hWnd, 103));
  int gh = 0, gs = 0, gl = 0;
  dsSkinGetColor(&gh, &gs, &gl);
  EXPECT_EQ(-92, gh);
  PumpUntilHandled();
  SaveScreenshot(panel.m_hWnd, "main_panel_tinted");
  dsSkinAdjustColor(0, 100, 0);
  dsSkinSetDrawItemVisible(panel.m_hWnd, 101, 106, FALSE, FALSE);
}

TEST_F(PanelCommands, TheSearchBoxListsMatchingFriendsAndEnterOpensTheChat) {
  host.AddFriend(20012, "小明", "我的好友", 2, 3, "");
  host.user.GetUser(20012)->GetFriendUser()->GetUserPrimaryInfo()->SetLocalName("同学12");
  host.AddFriend(30000, "12号", "我的好友", 0, 2, "");
  panel.AddFriendItem("我的好友", 30000, false, 2, "", "12号", "", "", 0, false, false, 0);
  host.AddFriend(40000, "路人甲", "陌生人", 0, 2, "");
  HWND box = ::GetDlgItem(panel.m_hWnd, IDC_SEARCH_EDIT);
  ::SetWindowTextA(box, "12");
  PumpUntilHandled();
  // By id (shown with its remark), by remark, by nickname.
  const auto& hits = panel.GetFriendSearch().GetResults();
  ASSERT_EQ(2u, hits.size());
  EXPECT_EQ(20012, hits[0]->userId);
  EXPECT_EQ("同学12", hits[0]->name);
  EXPECT_EQ(30000, hits[1]->userId);
  EXPECT_EQ("12号", hits[1]->name);
  CSearchDlg* drop = panel.GetFriendSearch().GetDropDown();
  ASSERT_TRUE(drop && drop->IsWindowVisible());
  RECT rc, edit;
  drop->GetWindowRect(&rc);
  ::GetWindowRect(box, &edit);
  EXPECT_EQ(50, rc.bottom - rc.top);
  EXPECT_EQ(edit.left, rc.left);
  EXPECT_EQ(edit.bottom, rc.top);
  EXPECT_EQ(2u, drop->Tree().GetCount());
  SaveScreenshot(::GetDesktopWindow(), "search_drop_down");
  // What the screen shows there is the list's white rows, not the panel
  // under it.
  EXPECT_EQ(RGB(255, 255, 255), testsupport::ScreenColour(rc.right - 6, rc.top + 6));
  // Nothing found hides the list.
  ::SetWindowTextA(box, "无此人");
  EXPECT_TRUE(panel.GetFriendSearch().GetResults().empty());
  EXPECT_FALSE(drop->IsWindowVisible());
  ::SetWindowTextA(box, "小");
  ASSERT_EQ(1u, panel.GetFriendSearch().GetResults().size());
  // Choosing with Enter selects the friend and opens the chat.
  ::SetFocus(box);
  MSG enter = {box, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
  EXPECT_TRUE(panel.PreTranslateMessage(&enter));
  PumpUntilHandled();
  EXPECT_EQ(std::vector<int64_t>{20012}, host.chats);
  EXPECT_FALSE(drop->IsWindowVisible());
  // A click on a row only selects the friend.
  ::SetWindowTextA(box, "12号");
  drop->SendMessage(WM_NULL);
  HTREEITEM first = drop->Tree().GetRootItem();
  RECT row;
  ASSERT_TRUE(drop->Tree().GetItemRect(first, &row, TRUE));
  // The tree view waits for the button's release after a press: it is queued first.
  drop->Tree().PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(row.left + 2, row.top + 2));
  drop->Tree().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(row.left + 2, row.top + 2));
  PumpUntilHandled();
  EXPECT_EQ(std::vector<int64_t>{20012}, host.chats);
  EXPECT_EQ(30000, panel.GetUserList()->GetFriendTree()->GetCurItem());
  ::SetWindowTextA(box, "");
  EXPECT_FALSE(drop->IsWindowVisible());
}

// Each row of the search list starts with the collapsed glyph (a grey box
// with a dark plus: the rows have no children), inside the list, left of the
// face, and without the magenta that surrounds it in its bitmap.
TEST_F(PanelCommands, TheSearchListDrawsItsGlyphBeforeEachRow) {
  host.AddFriend(20012, "小明", "我的好友", 2, 3, "");
  host.AddFriend(20013, "小红", "我的好友", 2, 5, "");
  HWND box = ::GetDlgItem(panel.m_hWnd, IDC_SEARCH_EDIT);
  ::SetWindowTextA(box, "小");
  PumpUntilHandled();
  CSearchDlg* drop = panel.GetFriendSearch().GetDropDown();
  ASSERT_TRUE(drop && drop->IsWindowVisible());
  ASSERT_EQ(2u, drop->Tree().GetCount());
  // The glyph's place: 11 x 11, 4 pixels left of the text, centred.
  auto glyphOf = [&](HTREEITEM item) {
    RECT text = {};
    drop->Tree().GetItemRect(item, &text, TRUE);
    POINT glyph = {text.left - 11 - 4, text.top + (text.bottom - text.top - 11) / 2};
    return glyph;
  };
  drop->Tree().RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  // Until the screen shows what the list drew: every row's plus.
  PumpUntil([&] {
    for (HTREEITEM item = drop->Tree().GetRootItem(); item; item = drop->Tree().GetNextSiblingItem(item)) {
      POINT glyph = glyphOf(item);
      drop->Tree().ClientToScreen(&glyph);
      if (testsupport::ScreenColour(glyph.x + 5, glyph.y + 5) != RGB(0x28, 0x28, 0x28)) return false;
    }
    return true;
  }, 5000);
  SaveScreenshot(drop->m_hWnd, "search_list_glyphs");
  const COLORREF grey = RGB(0x78, 0x78, 0x78), dark = RGB(0x28, 0x28, 0x28), magenta = RGB(255, 0, 255);
  HDC screen = ::GetDC(nullptr);
  int rows = 0;
  for (HTREEITEM item = drop->Tree().GetRootItem(); item; item = drop->Tree().GetNextSiblingItem(item), ++rows) {
    RECT text;
    ASSERT_TRUE(drop->Tree().GetItemRect(item, &text, TRUE));
    POINT glyph = glyphOf(item);
    EXPECT_GE(glyph.x, 0) << "the glyph falls outside the list";
    drop->Tree().ClientToScreen(&glyph);
    auto at = [&](int x, int y) { return ::GetPixel(screen, glyph.x + x, glyph.y + y); };
    struct Spot { int x, y; COLORREF colour; const char* what; } spots[] = {
        {1, 1, grey, "the box's corner"}, {9, 9, grey, "the opposite corner"}, {5, 5, dark, "the plus's centre"},
        {5, 3, dark, "the plus's upright: collapsed"}, {3, 3, RGB(255, 255, 255), "inside the box"},
    };
    for (const Spot& spot : spots)
      EXPECT_EQ(spot.colour, at(spot.x, spot.y)) << spot.what << ", row " << rows;
    for (int y = 0; y < 11; ++y)
      for (int x = 0; x < 11; ++x) EXPECT_NE(magenta, at(x, y)) << x << "," << y << ", row " << rows;
  }
  ::ReleaseDC(nullptr, screen);
  EXPECT_EQ(2, rows);
  ::SetWindowTextA(box, "");
}

// A custom face that is a GIF shows in the search list like a BMP face; rows
// made from a resource bitmap carry their picture and id, and a row without
// a record cannot be chosen.
TEST_F(PanelCommands, TheSearchListShowsPicturesOfEveryFormatAndResourceRows) {
  // A red GIF of 4 by 4 pixels.
  const unsigned char redGif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x04, 0x00, 0x04, 0x00, 0xf0, 0x00,
                                  0x00, 0xff, 0x00, 0x00, 0x00, 0x00, 0x00, 0x21, 0xf9, 0x04, 0x00, 0x00,
                                  0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x04, 0x00,
                                  0x00, 0x02, 0x04, 0x84, 0x8f, 0x09, 0x05, 0x00, 0x3b};
  std::string faces = CPanelTestHost::Folder() + "\\Images\\CustomFace";
  ::CreateDirectoryA((CPanelTestHost::Folder() + "\\Images").c_str(), nullptr);
  ::CreateDirectoryA(faces.c_str(), nullptr);
  FILE* f = fopen((faces + "\\red.gif").c_str(), "wb");
  ASSERT_NE(nullptr, f);
  fwrite(redGif, 1, sizeof redGif, f);
  fclose(f);
  host.AddFriend(20014, "小绿", "我的好友", 2, 3, "");
  CUserPrimaryInfo* green = host.user.GetUser(20014)->GetFriendUser()->GetUserPrimaryInfo();
  green->SetCustomFace(1);
  green->SetCustomFaceFile("red.gif");
  HWND box = ::GetDlgItem(panel.m_hWnd, IDC_SEARCH_EDIT);
  ::SetWindowTextA(box, "小绿");
  PumpUntilHandled();
  CSearchDlg* drop = panel.GetFriendSearch().GetDropDown();
  ASSERT_TRUE(drop && drop->IsWindowVisible());
  CSearchTreeCtrl& tree = drop->Tree();
  HTREEITEM row = tree.GetRootItem();
  const CSearchTreeCtrl::TreeItemRecord* record = tree.FindRecord(row);
  ASSERT_NE(nullptr, record);
  EXPECT_EQ(20014, record->id);
  ASSERT_NE(nullptr, record->picture);
  BITMAP info = {};
  ASSERT_TRUE(::GetObjectA(record->picture, sizeof info, &info));
  EXPECT_EQ(4, info.bmWidth);
  // The picture is drawn 20 x 20 at the text's left, centred on the row (the
  // text follows at its own width plus 4, so the left pixels are the picture's).
  tree.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  RECT text;
  ASSERT_TRUE(tree.GetItemRect(row, &text, TRUE));
  POINT centre = {text.left + 3, text.top + (text.bottom - text.top - 24) / 2 + 10};
  tree.ClientToScreen(&centre);
  // Until the screen shows what the list drew.
  PumpUntil([&] { return testsupport::ScreenColour(centre.x, centre.y) == RGB(255, 0, 0); }, 5000);
  EXPECT_EQ(RGB(255, 0, 0), testsupport::ScreenColour(centre.x, centre.y));
  SaveScreenshot(drop->m_hWnd, "search_list_gif_face");

  // Rows from resources: the folder picture with its id; none for 0.
  HTREEITEM folder = tree.InsertResourceItem(TVI_ROOT, "分组", 77, 230, RGB(255, 255, 255));
  HTREEITEM plain = tree.InsertResourceItem(TVI_ROOT, "无图", 78, 0, RGB(255, 255, 255));
  ASSERT_NE(nullptr, tree.FindRecord(folder));
  EXPECT_EQ(77, tree.FindRecord(folder)->id);
  EXPECT_NE(nullptr, tree.FindRecord(folder)->picture);
  ASSERT_NE(nullptr, tree.FindRecord(plain));
  EXPECT_EQ(nullptr, tree.FindRecord(plain)->picture);
  // A file item whose file is missing has no record.
  HTREEITEM missing = tree.InsertFileItem(TVI_ROOT, "无文件", 79, faces + "\\none.gif", RGB(255, 255, 255));
  EXPECT_EQ(nullptr, tree.FindRecord(missing));
  ::SetWindowTextA(box, "");
  ::DeleteFileA((faces + "\\red.gif").c_str());
}

}  // namespace
