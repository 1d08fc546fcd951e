/*
 * Tests three pieces: the start-up holder that keeps the current user and system pointers, the
 * settings manager created as a hidden child window that records each request it gets as text, and
 * the area manager loading its four data files from the test program's folder and looking places
 * up by number.
 */
#include <VeskAfx.h>
#include <gtest/gtest.h>

#include "CSettingInit.h"
#include "CSettingManager.h"
#include "ImFindRecords.h"

namespace {

TEST(SettingInit, KeepsWhatStartUpHandsIn) {
  // The test only compares these addresses with what the getters return and never dereferences
  // them.
  auto* user = reinterpret_cast<CCurrentUser*>(0x1000);
  auto* main = reinterpret_cast<ISystemMain*>(0x2000);
  CSettingInit::SetCurrentUser(user);
  CSettingInit::SetISystemMainPtr(main);
  EXPECT_EQ(CSettingInit::GetCurrentUser(), user);
  EXPECT_EQ(CSettingInit::GetISystemMainPtr(), main);
  // Nothing here sets the find pointer, so it must still read as null.
  EXPECT_EQ(CSettingInit::GetISystemFindPtr(), nullptr);
  // Resetting both pointers keeps these addresses from reaching later tests that read the holder.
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
  // The requests are kept in call order, each as the request name, a space and its argument,
  // including a negative argument such as -3.
  ASSERT_EQ(manager.GetRequests().size(), 3u);
  EXPECT_EQ(manager.GetRequests()[0], "ShowFriendInfoDlg 10001");
  EXPECT_EQ(manager.GetRequests()[1], "ShowFindCommunityInfo 77");
  EXPECT_EQ(manager.GetRequests()[2], "UpdateFace -3");
  manager.DestroyWindow();
  ::DestroyWindow(host);
}

}  // namespace

#include <string>

#include "CAreaManager.h"

namespace {

// The area files the build wrote beside the test program.
std::string TestFolder() {
  // Filled with the full path of the test program; the text after the last backslash is then cut
  // off to leave its folder.
  char path[MAX_PATH] = {};
  ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder = path;
  return folder.substr(0, folder.find_last_of('\\'));
}

TEST(AreaManager, LoadsTheFourFilesAndLooksUpByNumber) {
  CAreaManager areas;
  const char* files[] = {"province.dat", "city.dat", "area.dat", "College.dat"};
  // The kind numbers 1 to 4 follow the order of the file names in the array.
  for (int kind = 1; kind <= 4; ++kind)
    ASSERT_TRUE(areas.LoadFromFile((TestFolder() + "\\" + files[kind - 1]).c_str(), kind)) << files[kind - 1];
  ASSERT_EQ(areas.GetProvinceCount(), 34);
  EXPECT_STREQ(areas.GetProvinceName(0), "北京市");
  // Valid indexes run from 0 to 33, so 34 is one past the end and gives null.
  EXPECT_EQ(areas.GetProvinceName(34), nullptr);
  // Hebei's second city is Tangshan; its first district is Lunan.
  int tangshan = areas.GetAreaIndex(2, 1);
  ASSERT_GT(tangshan, 0);
  EXPECT_STREQ(areas.GetCityName(tangshan), "唐山市");
  EXPECT_STREQ(areas.GetAreaName(areas.GetCity(tangshan)->firstArea), "路南区");
  // A city index past the end of the province's cities gives -1 rather than an index.
  EXPECT_EQ(areas.GetAreaIndex(2, 99), -1);
  EXPECT_GT(areas.GetCollegeCount(), 100);
  EXPECT_FALSE(areas.LoadFromFile((TestFolder() + "\\no-such.dat").c_str(), 2));
  EXPECT_EQ(areas.GetAreaIndex(2, 1), -1);  // a failed city file leaves no cities
}

}  // namespace
