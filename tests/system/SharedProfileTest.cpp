// The personal information through the service program, with a real
// Vesk.exe: 小维 changes his nickname and sex in 个人资料, ends the client,
// and the next client logged in as him shows both.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "CVeskClient.h"
#include "CoreClient.h"
#include "PravelResource.h"
#include "SharedClientsHelpers.h"
#include "TestOutput.h"
#include "WindowDriver.h"
#include "res/PanelResource.h"

namespace {

using corvan::CServiceProcess;
using corvan::CVeskClient;

const DWORD kWait = 30000;

// The panel's 个人设置 dialog of a logged-in client.
HWND OpenPersonalInfo(const CVeskClient& client, HWND panel) {
  ::PostMessageA(panel, WM_COMMAND, MAKEWPARAM(IDC_PERSONAL_BUTTON, BN_CLICKED),
                 reinterpret_cast<LPARAM>(::GetDlgItem(panel, IDC_PERSONAL_BUTTON)));
  return testsupport::WaitForProcessWindow(client.Pid(), [](HWND h) {
    return ::IsWindowVisible(h) && testsupport::GetText(h) == "个人资料";
  }, kWait, client.Process());
}

TEST(SharedProfile, PersonalInformationComesBackAtTheNextLogin) {
  std::string folder = testsupport::ProgramFolder();
  ::DeleteFileA((folder + "\\Base.dat").c_str());
  sharedtest::RemoveLocalLists(folder);
  std::string data = testoutput::Path("shared_profile_data");
  ASSERT_FALSE(data.empty());
  sharedtest::RemoveServiceData(data);
  CServiceProcess service;
  ASSERT_TRUE(service.Start(folder, data, 0, kWait));

  {
    CVeskClient first;
    ASSERT_TRUE(first.Start(folder));
    ASSERT_TRUE(first.LogInThroughService("127.0.0.1", service.Port(), "10001", "demo", kWait));
    HWND panel = first.WaitForPanel(kWait);
    ASSERT_NE(panel, nullptr);
    HWND dialog = OpenPersonalInfo(first, panel);
    ASSERT_NE(dialog, nullptr);
    ::SendMessageA(::GetDlgItem(dialog, IDC_PI_NICK), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("小维新"));
    ::SendMessageA(::GetDlgItem(dialog, IDC_PI_SEX), CB_SETCURSEL, 1, 0);  // 女
    ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(testsupport::PumpUntil([&] { return !::IsWindowVisible(dialog); }, kWait));
    // The panel shows the new name at once.
    EXPECT_TRUE(testsupport::PumpUntil([&] {
      return testsupport::GetText(::GetDlgItem(panel, IDC_NICKNAME)).find("小维新") != std::string::npos;
    }, kWait)) << testsupport::GetText(::GetDlgItem(panel, IDC_NICKNAME));
    // Until the service keeps the new name: a friend asking sees it.
    corvan::test::CNetworkClient friendOf(service.Port(), service.KeyPin());
    ASSERT_TRUE(friendOf.LogIn("10005", "demo"));
    std::string kept;
    EXPECT_TRUE(testsupport::PumpUntil([&] {
      size_t from = friendOf.sink.Count();
      _STRU_USER_INFO_RQ rq;
      rq.i64UserId = 10001;
      if (friendOf.core->SendCommand(1210, &rq) != 1) return false;
      const _STRU_USER_DETAIL_RS* rs = friendOf.sink.WaitFor<_STRU_USER_DETAIL_RS>(1319, from);
      kept = rs ? rs->strNickName.str() : "";
      return kept == "小维新";
    }, kWait)) << "the service keeps " << kept;
    first.Stop();
  }

  // A new client: the service gives the name and the profile back.
  sharedtest::RemoveLocalLists(folder);
  CVeskClient second;
  ASSERT_TRUE(second.Start(folder));
  ASSERT_TRUE(second.LogInThroughService("127.0.0.1", service.Port(), "10001", "demo", kWait));
  HWND panel = second.WaitForPanel(kWait);
  ASSERT_NE(panel, nullptr);
  EXPECT_NE(testsupport::GetText(::GetDlgItem(panel, IDC_NICKNAME)).find("小维新"), std::string::npos)
      << testsupport::GetText(::GetDlgItem(panel, IDC_NICKNAME));
  HWND dialog = OpenPersonalInfo(second, panel);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ("小维新", testsupport::ControlText(::GetDlgItem(dialog, IDC_PI_NICK)));
  EXPECT_EQ(1, ::SendMessageA(::GetDlgItem(dialog, IDC_PI_SEX), CB_GETCURSEL, 0, 0));
  testsupport::SaveScreenshot(dialog, "shared_profile_after_relogin");
  ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  second.Stop();
  service.Kill();
  sharedtest::RemoveLocalLists(folder);
}

}  // namespace
