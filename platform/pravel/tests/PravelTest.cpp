#include <VeskAfx.h>
#include <gtest/gtest.h>

#include "CSettingInit.h"
#include "CSettingManager.h"
#include "ImFindRecords.h"

namespace {

TEST(SettingInit, KeepsWhatStartUpHandsIn) {
  auto* user = reinterpret_cast<CCurrentUser*>(0x1000);
  auto* main = reinterpret_cast<ISystemMain*>(0x2000);
  CSettingInit::SetCurrentUser(user);
  CSettingInit::SetISystemMainPtr(main);
  EXPECT_EQ(CSettingInit::GetCurrentUser(), user);
  EXPECT_EQ(CSettingInit::GetISystemMainPtr(), main);
  EXPECT_EQ(CSettingInit::GetISystemFindPtr(), nullptr);
  CSettingInit::SetCurrentUser(nullptr);
  CSettingInit::SetISystemMainPtr(nullptr);
}

TEST(SettingManager, RunsAsAHiddenChildAndRecordsRequests) {
  HWND host = ::CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  CSettingManager manager;
  ASSERT_TRUE(manager.Create(nullptr, nullptr, WS_CHILD | WS_DISABLED, CRect(0, 0, 20, 20),
                             CWnd::FromHandle(host), 218));
  EXPECT_EQ(::GetDlgCtrlID(manager.GetSafeHwnd()), 218);
  EXPECT_FALSE(::IsWindowVisible(manager.GetSafeHwnd()));
  manager.ShowFriendInfoDlg(10001);
  _STRU_FIND_COMMUNITY_INFO card;
  card.nCommunityId = 77;
  manager.ShowFindCommunityInfo(card);
  manager.UpdateFace(-3);
  ASSERT_EQ(manager.GetRequests().size(), 3u);
  EXPECT_EQ(manager.GetRequests()[0], "ShowFriendInfoDlg 10001");
  EXPECT_EQ(manager.GetRequests()[1], "ShowFindCommunityInfo 77");
  EXPECT_EQ(manager.GetRequests()[2], "UpdateFace -3");
  manager.DestroyWindow();
  ::DestroyWindow(host);
}

}  // namespace
