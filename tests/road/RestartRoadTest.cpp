// What a user leaves is there when he starts the real Vesk.exe again (under
// Wine, with the built-in service): the friend he chatted with among the
// recent contacts, the on-line filter applied, the nickname, signature,
// interest and face he chose, and the group he joined.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "LayoutProbe.h"
#include "PravelResource.h"
#include "ScreenPixels.h"
#include "VeskRoad.h"
#include "WindowDriver.h"
#include "res/PanelResource.h"
#include "social_resource.h"

namespace {

using testsupport::FindDescendantById;
using testsupport::GetText;
using vesktest::CVeskRoad;
using vesktest::WaitUntil;

const DWORD kWait = 20000;
const char kEcho[] = "回声";
const char kEchoChat[] = "回声 聊天中";
const char kOffline[] = "小斯";  // 10005, off line: the filter hides her
const char kNick[] = "小维改名";
const char kSignature[] = "重启以后还在";
const int kInterest = 2;  // 体育
const int kFace = 7;
const char kGroup[] = "900001";

bool Has(const std::vector<std::string>& rows, const std::string& text) {
  return std::any_of(rows.begin(), rows.end(), [&](const std::string& r) { return r.find(text) != std::string::npos; });
}

// The rows the panel's tree of that id shows.
std::vector<std::string> Rows(HWND panel, int tree) { return vesktest::DrawnTexts(panel, tree); }

// The edit's text of another process (an ANSI read across processes comes
// back empty under Wine).
std::string EditText(HWND edit) {
  wchar_t wide[256] = L"";
  ::SendMessageW(edit, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(wide));
  char text[512] = "";
  ::WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text - 1, nullptr, nullptr);
  return text;
}

// The colour of a face picture's top left corner, where its ground shows.
COLORREF FaceGround(int face) {
  HBITMAP bitmap = static_cast<HBITMAP>(::LoadImageA(
      nullptr, (testsupport::ProgramFolder() + "\\Images\\UserFace\\" + std::to_string(face) + ".bmp").c_str(),
      IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
  int width = 0, height = 0;
  std::vector<uint32_t> pixels = testsupport::ReadBitmap(bitmap, width, height);
  ::DeleteObject(bitmap);
  if (pixels.empty()) return CLR_INVALID;
  return RGB(pixels[0] >> 16 & 0xFF, pixels[0] >> 8 & 0xFF, pixels[0] & 0xFF);
}

class RestartRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    vesktest::EnableLayoutProbe();
    _putenv("VESK_CORVAN_SCRIPT=");
    _putenv("VESK_CORVAN_CAPTURE=");
  }
  HWND OpenPersonalInformation(HWND panel) {
    CVeskRoad::Press(panel, IDC_PERSONAL_BUTTON);
    return vesk.WaitForTitle("个人资料");
  }
  CVeskRoad vesk;
};

TEST_F(RestartRoad, WhatTheUserLeftIsThereAfterARestart) {
  vesk.ForgetSettings("10001");
  ASSERT_TRUE(vesk.Start());
  HWND panel = vesk.LogIn("10001", "demo");
  ASSERT_NE(panel, nullptr);

  // A word with 回声: he becomes a recent contact.
  HWND chat = vesk.OpenChatWithFirstFriend(kEchoChat);
  ASSERT_NE(chat, nullptr);
  ASSERT_TRUE(CVeskRoad::Send(chat, "你好"));
  EXPECT_TRUE(WaitUntil([&] { return CVeskRoad::ConversationText(chat).find("回声：你好") != std::string::npos; },
                        kWait));
  ::PostMessageA(chat, WM_COMMAND, IDCANCEL, 0);

  // 显示在线联系人: the friend tree lists those on line only.
  HWND friends = FindDescendantById(panel, IDC_FRIEND_TREE);
  ASSERT_NE(friends, nullptr);
  ASSERT_TRUE(Has(Rows(panel, IDC_FRIEND_TREE), kOffline));
  ::PostMessageA(::GetParent(friends), WM_COMMAND, 0x80BC, 0);
  EXPECT_TRUE(WaitUntil([&] { return !Has(Rows(panel, IDC_FRIEND_TREE), kOffline); }, kWait));

  // 个人资料: a new nickname, signature and interest, and with 更换头像 a new face.
  HWND info = OpenPersonalInformation(panel);
  ASSERT_NE(info, nullptr);
  ::SendMessageA(::GetDlgItem(info, IDC_PI_NICK), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(kNick));
  ::SendMessageA(::GetDlgItem(info, IDC_PI_SIGNATURE), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(kSignature));
  ::SendMessageA(::GetDlgItem(info, IDC_PI_INTEREST_FIRST + kInterest), BM_SETCHECK, BST_CHECKED, 0);
  CVeskRoad::Press(info, IDOK);
  EXPECT_TRUE(WaitUntil([&] { return GetText(::GetDlgItem(panel, IDC_NICKNAME)).find(kNick) != std::string::npos; },
                        kWait));
  info = OpenPersonalInformation(panel);
  ASSERT_NE(info, nullptr);
  CVeskRoad::Press(info, IDC_PI_FACE_BUTTON);
  HWND faces = vesk.WaitForTitle("更换头像");
  ASSERT_NE(faces, nullptr);
  CVeskRoad::Press(faces, IDC_FC_FIRST + kFace);
  CVeskRoad::Press(faces, IDOK);
  EXPECT_TRUE(WaitUntil([&] { return !::IsWindowVisible(faces); }, kWait));
  CVeskRoad::Press(info, IDCANCEL);

  // 查找群: group 900001 lets anyone in.
  ::PostMessageA(::GetParent(friends), WM_COMMAND, 0x80BA, 0);
  HWND wizard = vesk.WaitForTitle("查找联系人/群");
  ASSERT_NE(wizard, nullptr);
  HWND number = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    number = CVeskRoad::VisibleControl(wizard, IDC_BEVY_NUMBER);
    return number && ::IsWindowEnabled(number);
  }, kWait));
  ::SendMessageA(number, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(kGroup));
  CVeskRoad::Press(wizard, IDC_FIND_STEP);
  HWND results = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    results = CVeskRoad::VisibleControl(wizard, IDC_RESULT_LIST);
    return results && ListView_GetItemCount(results) == 1;
  }, kWait));
  ::PostMessageA(results, WM_KEYDOWN, VK_HOME, 0);
  ASSERT_TRUE(WaitUntil([&] { return ListView_GetSelectedCount(results) == 1; }, kWait));
  CVeskRoad::Press(wizard, IDC_FIND_STEP);  // 加入
  testsupport::Click(FindDescendantById(panel, IDC_TAB_GROUPS));
  std::string groupName;
  ASSERT_TRUE(WaitUntil([&] {
    std::vector<std::string> rows = Rows(panel, IDC_GROUP_TREE);
    for (const std::string& r : rows)
      if (r.find("维斯演示群") == std::string::npos) groupName = r;
    return !groupName.empty();
  }, kWait)) << "the group did not join the group list";
  ::PostMessageA(wizard, WM_CLOSE, 0, 0);
  testsupport::SaveScreenshot(panel, "restart_road_before");
  ASSERT_TRUE(vesk.QuitFromTray());

  // The next start, as a user starts it.
  ASSERT_TRUE(vesk.Start(true));
  panel = vesk.LogIn("10001", "demo");
  ASSERT_NE(panel, nullptr);
  EXPECT_NE(GetText(::GetDlgItem(panel, IDC_NICKNAME)).find(kNick), std::string::npos)
      << GetText(::GetDlgItem(panel, IDC_NICKNAME));
  // The signature comes with its own answer after the login.
  EXPECT_TRUE(WaitUntil([&] { return GetText(::GetDlgItem(panel, IDC_SIGNATURE_BUTTON)).find(kSignature) != std::string::npos; },
                        kWait))
      << GetText(::GetDlgItem(panel, IDC_SIGNATURE_BUTTON));
  EXPECT_TRUE(WaitUntil([&] {
    std::vector<std::string> rows = Rows(panel, IDC_FRIEND_TREE);
    return Has(rows, kEcho) && !Has(rows, kOffline);
  }, kWait)) << "the on-line filter does not hold after the restart";
  testsupport::Click(FindDescendantById(panel, IDC_TAB_RECENT));
  EXPECT_TRUE(WaitUntil([&] { return Has(Rows(panel, IDC_RECENT_TREE), kEcho); }, kWait))
      << "回声 is not among the recent contacts";
  testsupport::Click(FindDescendantById(panel, IDC_TAB_GROUPS));
  EXPECT_TRUE(WaitUntil([&] { return Has(Rows(panel, IDC_GROUP_TREE), groupName); }, kWait))
      << groupName << " is not in the group list";
  testsupport::SaveScreenshot(panel, "restart_road_after");

  info = OpenPersonalInformation(panel);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(EditText(::GetDlgItem(info, IDC_PI_NICK)), kNick);
  EXPECT_EQ(EditText(::GetDlgItem(info, IDC_PI_SIGNATURE)), kSignature);
  EXPECT_EQ(::SendMessageA(::GetDlgItem(info, IDC_PI_INTEREST_FIRST + kInterest), BM_GETCHECK, 0, 0), BST_CHECKED);
  // The face shown is the one chosen: its ground colour at the picture's corner.
  testsupport::WaitUntilPictureSettles(info, 300, 5000);
  RECT face;
  ::GetWindowRect(::GetDlgItem(info, IDC_PI_FACE), &face);
  EXPECT_EQ(testsupport::ScreenColour(face.left + 2, face.top + 2), FaceGround(kFace));
  testsupport::SaveScreenshot(info, "restart_road_personal_information");
  CVeskRoad::Press(info, IDCANCEL);
  EXPECT_TRUE(vesk.QuitFromTray());
}

}  // namespace
