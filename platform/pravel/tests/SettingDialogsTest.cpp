// The settings manager's dialogs on the test display: what they show from
// the data model, what they store, and what they report to the sink.
#include <VeskAfx.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "AfxTestHooks.h"
#include "CCurrentUser.h"
#include "CSettingInit.h"
#include "CSettingManager.h"
#include "ISettingEventSink.h"
#include "SettingDialogs.h"
#include "WindowDriver.h"
#include "../res/PravelResource.h"

namespace {

using testsupport::GetText;
using testsupport::PumpFor;
using testsupport::SaveScreenshot;

class CRecordingSink : public ISettingEventSink {
 public:
  void OnFriendInfoShown(int32_t a, int32_t) override { events.push_back("shown " + std::to_string(a)); }
  void OnConfigSaved(int32_t a) override { events.push_back("config " + std::to_string(a)); }
  void OnFaceSettingChanged() override { events.push_back("face"); }
  void OnStyleChanged(uint32_t kind) override { events.push_back("style " + std::to_string(kind)); }
  void OnSignatureEdited(const char* text) override { events.push_back(std::string("signature ") + text); }
  int8_t JoinGroup(_STRU_FIND_COMMUNITY_INFO*) override { return 0; }
  bool OnGroupInfoChanged(int32_t, int32_t) override { return false; }
  std::vector<std::string> events;
};

class SettingDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    AfxTestHooksEnable(true);
    AfxTestHooksReset();
    CUserPrimaryInfo* own = user.GetUserInfo()->GetUserPrimaryInfo();
    own->SetUserId(10001);
    own->SetNickName("小维");
    own->SetEmotion("旧签名");
    own->SetFace(3);
    user.GetUserInfo()->GetDetails().strProvince = "1";
    CSettingInit::SetCurrentUser(&user);
    manager.SetEventSink(&sink);
    AfxSetLogSink([](const char* line) { fprintf(stderr, "afx: %s\n", line); });
  }
  void TearDown() override {
    CSettingInit::SetCurrentUser(nullptr);
    AfxSetLogSink(nullptr);
    AfxTestHooksReset();
    AfxTestHooksEnable(false);
  }
  CCurrentUser user;
  CRecordingSink sink;
  CSettingManager manager;
};

TEST_F(SettingDialogs, PersonalInformationIsShownStoredAndReported) {
  manager.ShowSetPersonalInfoDlg();
  CPersonalInfoDlg* dlg = manager.GetPersonalInfoDlg();
  ASSERT_TRUE(dlg && dlg->IsWindowVisible());
  HWND h = dlg->m_hWnd;
  EXPECT_EQ("10001", GetText(::GetDlgItem(h, IDC_PI_ID)));
  EXPECT_EQ("小维", GetText(::GetDlgItem(h, IDC_PI_NICK)));
  EXPECT_EQ("旧签名", GetText(::GetDlgItem(h, IDC_PI_SIGNATURE)));
  EXPECT_GT(::SendDlgItemMessageA(h, IDC_PI_PROVINCE, CB_GETCOUNT, 0, 0), 10);
  EXPECT_GT(::SendDlgItemMessageA(h, IDC_PI_CITY, CB_GETCOUNT, 0, 0), 1);  // the cities of province 1
  SaveScreenshot(h, "settings_personal_info");

  // A blank nickname is refused and nothing is stored or sent.
  testsupport::SetText(::GetDlgItem(h, IDC_PI_NICK), "   ");
  EXPECT_FALSE(dlg->Apply());
  EXPECT_EQ(1u, AfxTestGetBoxes().size());
  EXPECT_TRUE(sink.events.empty());

  testsupport::SetText(::GetDlgItem(h, IDC_PI_NICK), "新名字");
  testsupport::SetText(::GetDlgItem(h, IDC_PI_SIGNATURE), "新签名");
  ::SendDlgItemMessageA(h, IDC_PI_SEX, CB_SETCURSEL, 1, 0);
  ::CheckDlgButton(h, IDC_PI_INTEREST_FIRST + 2, BST_CHECKED);
  SYSTEMTIME birthday = {};
  birthday.wYear = 1990;
  birthday.wMonth = 5;
  birthday.wDay = 4;
  ::SendDlgItemMessageA(h, IDC_PI_BIRTHDAY, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&birthday));
  dlg->SendMessage(WM_COMMAND, IDOK, 0);
  EXPECT_FALSE(dlg->IsWindowVisible());
  CUserInfo* own = user.GetUserInfo();
  EXPECT_EQ("新名字", own->GetUserPrimaryInfo()->GetNickName());
  EXPECT_EQ("新签名", own->GetUserPrimaryInfo()->GetEmotion());
  EXPECT_EQ(1, own->GetDetails().bySex);
  EXPECT_EQ(4, own->GetDetails().nInterests);
  EXPECT_EQ(32997, own->GetDetails().nBirthday);  // 1990-05-04
  EXPECT_EQ((std::vector<std::string>{"signature 新签名", "config 1"}), sink.events);
  // Unchanged signature: only the configuration is reported.
  sink.events.clear();
  manager.ShowSetPersonalInfoDlg();
  dlg->SendMessage(WM_COMMAND, IDOK, 0);
  EXPECT_EQ(std::vector<std::string>{"config 1"}, sink.events);
}

TEST_F(SettingDialogs, FaceChooserTakesAStandardFaceOrACopiedPicture) {
  manager.ShowSetPerFace();
  CFaceChooserDlg* dlg = manager.GetFaceDlg();
  ASSERT_TRUE(dlg && dlg->IsWindowVisible());
  EXPECT_EQ(3, dlg->GetChoice());
  SaveScreenshot(dlg->m_hWnd, "settings_face_chooser");
  dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_FC_FIRST + 5, BN_CLICKED), 0);
  dlg->SendMessage(WM_COMMAND, IDOK, 0);
  EXPECT_EQ(5, user.GetUserInfo()->GetUserPrimaryInfo()->GetFace());
  EXPECT_EQ(0, user.GetUserInfo()->GetUserPrimaryInfo()->GetCustomFace());
  EXPECT_EQ((std::vector<std::string>{"face", "config 2"}), sink.events);

  // Another file type is refused; a picture is copied under a safe name.
  // The program's folder: where the test program runs.
  char exe[MAX_PATH] = {0};
  ::GetModuleFileNameA(nullptr, exe, MAX_PATH);
  std::string folder = exe;
  folder.resize(folder.find_last_of('\\'));
  std::string source = folder + "\\face test.bmp";
  HANDLE f = ::CreateFileA(source.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, f);
  DWORD written = 0;
  ::WriteFile(f, "BM", 2, &written, nullptr);
  ::CloseHandle(f);
  EXPECT_FALSE(dlg->ChooseCustomPicture(folder + "\\evil.exe"));
  ASSERT_TRUE(dlg->ChooseCustomPicture(source));
  EXPECT_EQ(-1, dlg->GetChoice());
  sink.events.clear();
  dlg->SendMessage(WM_COMMAND, IDOK, 0);
  CUserPrimaryInfo* own = user.GetUserInfo()->GetUserPrimaryInfo();
  EXPECT_EQ(1, own->GetCustomFace());
  std::string name = own->GetCustomFaceFile();
  EXPECT_EQ(0u, name.find("10001_"));
  EXPECT_EQ(std::string::npos, name.find_first_of("\\/: "));
  std::string copy = folder + "\\Images\\CustomFace\\" + name;
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(copy.c_str()));
  ::DeleteFileA(copy.c_str());
  ::DeleteFileA(source.c_str());
}

TEST_F(SettingDialogs, SystemSettingsStoreTheOptionsAndReportTheChangedViews) {
  CConfig* config = user.GetConfig();
  config->get_moStyleCfg()->set_mbOnlyOnlineUser(false);
  config->get_moStyleCfg()->Set_BlackGroupHide(false);
  manager.ShowSetSysInfoDlg();
  CSysSettingDlg* dlg = manager.GetSysSettingDlg();
  ASSERT_TRUE(dlg && dlg->IsWindowVisible());
  HWND h = dlg->m_hWnd;
  EXPECT_EQ(BST_CHECKED, ::IsDlgButtonChecked(h, IDC_SS_ENTER));
  SaveScreenshot(h, "settings_system");
  ::CheckDlgButton(h, IDC_SS_ONLINE_ONLY, BST_CHECKED);
  ::CheckDlgButton(h, IDC_SS_HIDE_BLACK, BST_CHECKED);
  ::CheckRadioButton(h, IDC_SS_ENTER, IDC_SS_CTRL_ENTER, IDC_SS_CTRL_ENTER);
  ::CheckRadioButton(h, IDC_SS_CLOSE_MIN, IDC_SS_CLOSE_QUIT, IDC_SS_CLOSE_QUIT);
  ::CheckDlgButton(h, IDC_SS_CLOSE_ASK, BST_UNCHECKED);
  ::CheckDlgButton(h, IDC_SS_AUTOPOP, BST_CHECKED);
  testsupport::SetText(::GetDlgItem(h, IDC_SS_AWAY_TEXT), "我离开一下");
  testsupport::SetText(::GetDlgItem(h, IDC_SS_FOLDER), "C:\\Recv");
  dlg->SendMessage(WM_COMMAND, IDOK, 0);
  EXPECT_FALSE(dlg->IsWindowVisible());
  EXPECT_TRUE(config->get_moStyleCfg()->get_mbOnlyOnlineUser());
  EXPECT_TRUE(config->get_moStyleCfg()->Get_BlackGroupHide());
  EXPECT_EQ(2, config->get_moChatCfg()->get_mbyTCSendShotCutStyle());
  EXPECT_FALSE(config->get_moStyleCfg()->get_mbMinAtClose());
  EXPECT_FALSE(config->get_moStyleCfg()->Get_ShowAskQuitDlg());
  EXPECT_TRUE(config->get_moChatCfg()->get_mbEnableAutoPopWnd());
  EXPECT_EQ("我离开一下", config->get_moChatCfg()->get_LeftResponse());
  EXPECT_EQ("C:\\Recv", config->get_moChatCfg()->get_mstrAcpFilePath());
  EXPECT_EQ((std::vector<std::string>{"style 3", "style 6", "style 0"}), sink.events);
}

TEST_F(SettingDialogs, ProfilesAndDevicesAreShown) {
  manager.ShowGrounpInfoDlg(900001);
  CProfileViewDlg* profile = manager.GetProfileDlg();
  ASSERT_TRUE(profile && profile->IsWindowVisible());
  EXPECT_NE(std::string::npos, GetText(::GetDlgItem(profile->m_hWnd, IDC_PV_TEXT)).find("900001"));
  manager.ShowFriendInfoDlg(10005);
  EXPECT_NE(std::string::npos, GetText(::GetDlgItem(profile->m_hWnd, IDC_PV_TEXT)).find("10005"));
  SaveScreenshot(profile->m_hWnd, "settings_profile_view");
  manager.ShowAudioSettingDlg();
  CAVSettingDlg* av = manager.GetAVSettingDlg();
  ASSERT_TRUE(av && av->IsWindowVisible());
  EXPECT_FALSE(GetText(::GetDlgItem(av->m_hWnd, IDC_AV_NOTE)).empty());
  SaveScreenshot(av->m_hWnd, "settings_audio_video");
}

}  // namespace
