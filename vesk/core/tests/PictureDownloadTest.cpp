// The controller's signature and picture notices and its finished downloads:
// what is announced, cached, shown and fetched, and the version check that
// starts the updater with a safe command line.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <AfxTestHooks.h>

#include "CChatReactions.h"
#include "CDownLoadManager.h"
#include "CDownloadReactions.h"
#include "CLocalData.h"
#include "CLoginReactions.h"
#include "CShowOtherDlgReactions.h"
#include "CPictureReactions.h"
#include "CSystemFacade.h"
#include "CTabPurview.h"
#include "ControllerFakes.h"
#include "CoreGlobals.h"
#include "CoreTestDoubles.h"
#include "Dunmark.h"
#include "MainWndEnv.h"

namespace {

void WriteFile(const std::string& path, const std::string& text) {
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_NE(nullptr, f) << path;
  fwrite(text.data(), 1, text.size(), f);
  fclose(f);
}

class PictureDownload : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = mainwnd::ProgramFolder();
    user.reset(new CCurrentUser);
    CUserPrimaryInfo* own = user->GetUserInfo()->GetUserPrimaryInfo();
    own->SetUserId(10001);
    own->SetNickName("me");
    user->SetVersion(0x00020001);  // 2.1
    user->AddGroup(new CGroup(DUNMARK_GROUP_FRIENDS, GROUP_KIND_FRIENDS));
    for (int i = 0; i < 3; ++i) {
      auto* f = new CFriendUser(20000 + i, "f" + std::to_string(i), 1);
      f->GetUserPrimaryInfo()->SetStatus(i == 2 ? 0 : 2);
      user->AddUser(f, DUNMARK_GROUP_FRIENDS);
    }
    SetCurrentUser(user.get());
    facade.SetMsgtoIM(&core);
    links.pMainPanel = &panel;
    links.pChatManager = &manager;
    links.pWindows = &windows;
    links.pSystemMain = &facade;
    links.pTabPurview = &tabs;
    AfxTestHooksEnable(true);
    AfxTestHooksReset();
    CDownloadReactions::SetLauncher([this](const std::string& program, const std::string& line) {
      launched.push_back(program + " | " + line);
      return true;
    });
    ::CreateDirectoryA((folder + "\\Images").c_str(), nullptr);
    ::CreateDirectoryA((folder + "\\Images\\Advert").c_str(), nullptr);
    ::CreateDirectoryA((folder + "\\Images\\CustomFace").c_str(), nullptr);
  }
  void TearDown() override {
    CDownloadReactions::SetLauncher(nullptr);
    SetCurrentUser(nullptr);
    AfxTestHooksEnable(false);
    ::DeleteFileA((folder + "\\Images\\Advert\\Ver.XML").c_str());
    ::DeleteFileA((folder + "\\Users\\10001\\LocalUsers.dat").c_str());
    ::DeleteFileA((folder + "\\Users\\10001\\LocalEmotes.dat").c_str());
  }
  void Version(const std::string& text) {
    WriteFile(folder + "\\Images\\Advert\\Ver.XML", "<xml><version " + text + "/></xml>");
    int64_t id = 10001;
    downloads.OnDownloadEvent(6, 0, &id);
  }

  std::string folder;
  std::unique_ptr<CCurrentUser> user;
  FakeCore core;
  CSystemFacade facade;
  CFakeMainPanel panel;
  CFakeChatManager manager;
  CFakeWindows windows;
  CTabPurview tabs;
  tagCoreLinks links;
  CChatReactions chat{links};
  CPictureReactions pictures{links, chat};
  CDownloadReactions downloads{links, pictures};
  std::vector<std::string> launched;
};

TEST_F(PictureDownload, VersionCheckStartsTheUpdaterOnlyWithASafeText) {
  std::string renova = folder + "\\Renova.exe | ";
  std::string updater = "@" + folder + "\\Renova\\";
  struct Case {
    const char* xml;
    int answer;  // the box's answer for a major update, 0: no box expected
    std::string launch;
    bool quits;
  } cases[] = {
      {"major=\"2\" minor=\"1\" text=\"2.1.0\"", 0, "", false},
      {"major=\"2\" minor=\"3\" text=\"2.3.0\"", 0, renova + "2.3.0@2" + updater, false},
      {"major=\"3\" minor=\"0\" text=\"3.0.0\"", IDYES, renova + "3.0.0@1" + updater, true},
      {"major=\"3\" minor=\"0\" text=\"3.0.0\"", IDNO, "", true},
      {"major=\"2\" minor=\"2\" text=\"2.2@1@C:\\evil\"", 0, "", false},
      {"major=\"3\" minor=\"0\" text=\"3 /quiet\"", IDYES, "", true},
  };
  for (const auto& c : cases) {
    launched.clear();
    panel.calls.clear();
    AfxTestHooksReset();
    if (c.answer) AfxTestPushBoxAnswer(c.answer);
    Version(c.xml);
    EXPECT_EQ(c.launch.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.launch}, launched) << c.xml;
    EXPECT_EQ(c.answer ? 1u : 0u, AfxTestGetBoxes().size()) << c.xml;
    bool quit = false;
    for (const auto& call : panel.calls) quit = quit || call == "QuitNow";
    EXPECT_EQ(c.quits, quit) << c.xml;
  }
  // A failed download changes nothing.
  launched.clear();
  WriteFile(folder + "\\Images\\Advert\\Ver.XML", "<xml><version major=\"2\" minor=\"9\" text=\"2.9\"/></xml>");
  int64_t id = 10001;
  downloads.OnDownloadEvent(6, 1, &id);
  EXPECT_TRUE(launched.empty());
}

TEST_F(PictureDownload, SignaturesAreAnnouncedShownAndCached) {
  // The own signature accepted: announced to the friends on line.
  user->GetUserInfo()->GetUserPrimaryInfo()->SetEmotion("hello");
  _STRU_SIGNATURE_RS changed;
  pictures.OnOwnSignatureChanged(&changed);
  ASSERT_EQ(1u, core.sent.size());
  EXPECT_EQ(604, core.commands[0]);
  EXPECT_NE(std::string::npos, core.sent[0].find("hello")) << core.sent[0];
  EXPECT_NE(std::string::npos, core.sent[0].find("20000")) << core.sent[0];
  EXPECT_EQ(std::string::npos, core.sent[0].find("20002")) << core.sent[0];  // off line

  // A friend's signature: shown and cached for the next login, also for a
  // friend the local cache holds no record of yet.
  _STRU_SIGNATURE_RS friendSignature;
  friendSignature.i64UserId = 20001;
  friendSignature.strSignature = "busy today";
  panel.calls.clear();
  pictures.OnFriendSignature(&friendSignature);
  EXPECT_EQ("busy today", user->GetUser(20001)->GetFriendUser()->GetUserPrimaryInfo()->GetEmotion());
  // Only the signature of the friend's tree item changes.
  EXPECT_EQ(std::vector<std::string>{"UpdataItemEmotion 20001 busy today"}, panel.calls);
  std::string cached;
  ASSERT_TRUE(CLocalData(folder).GetUserEmote(10001, 20001, cached));
  EXPECT_EQ("busy today", cached);
  // The friend's record written again at the next login leaves it.
  _tagLocalUserData record = {};
  record.i64UserId = 20001;
  CLocalData(folder).WriteLocalUserData(10001, record, false);
  ASSERT_TRUE(CLocalData(folder).GetUserEmote(10001, 20001, cached));
  EXPECT_EQ("busy today", cached);

  // 603 for another id: the own signature stays, friends get their cached
  // ones, and an empty own signature announces nothing.
  user->GetUserInfo()->GetUserPrimaryInfo()->SetEmotion("");
  user->GetUser(20001)->GetFriendUser()->GetUserPrimaryInfo()->SetEmotion("");
  core.sent.clear();
  core.commands.clear();
  _STRU_SIGNATURE_RS other;
  other.i64UserId = 55;
  other.strSignature = "not mine";
  panel.calls.clear();
  pictures.OnOwnSignature(&other);
  EXPECT_EQ((std::vector<std::string>{"UpdateOwnInfo", "UpdataItemEmotion 20001 busy today"}), panel.calls);
  EXPECT_EQ("", user->GetUserInfo()->GetUserPrimaryInfo()->GetEmotion());
  EXPECT_EQ("busy today", user->GetUser(20001)->GetFriendUser()->GetUserPrimaryInfo()->GetEmotion());
  EXPECT_TRUE(core.sent.empty());
}

TEST_F(PictureDownload, PictureListsShowWhatIsThereAndFetchWhatIsMissing) {
  WriteFile(folder + "\\Images\\CustomFace\\have.bmp", "BM");
  _STRU_IMAGE_LIST_RS list;
  list.strBaseAddress = "http://127.0.0.1:1";
  auto add = [&](int64_t id, const char* path) {
    auto* item = new _STRU_IMAGE_ITEM;
    item->i64UserId = id;
    item->strPath = path;
    list.lstImages.Add(item);
  };
  add(20000, "\\faces\\have.bmp");
  add(99999, "\\faces\\nobody.bmp");   // not in the data model: skipped
  add(20001, "\\faces\\..\\..\\x");    // a bare name only: "x" is fine, the path is the server's
  pictures.OnCustomFaces(&list);
  CUserPrimaryInfo* have = user->GetUser(20000)->GetFriendUser()->GetUserPrimaryInfo();
  EXPECT_EQ(1, have->GetCustomFace());
  EXPECT_EQ("have.bmp", have->GetCustomFaceFile());
  EXPECT_EQ(std::vector<std::string>{"UpdataItemFace 20000 have.bmp"}, panel.calls);
  // No download manager: the missing file is not fetched, nothing breaks.
  EXPECT_EQ(0, user->GetUser(20001)->GetFriendUser()->GetUserPrimaryInfo()->GetCustomFace());
  // A finished download of a custom face shows it.
  panel.calls.clear();
  int64_t id = 20001;
  downloads.OnDownloadEvent(3, 0, &id);
  EXPECT_EQ(1, user->GetUser(20001)->GetFriendUser()->GetUserPrimaryInfo()->GetCustomFace());
  EXPECT_EQ(std::vector<std::string>{"UpdataItemFace 20001 x"}, panel.calls);
  // Appraisal pages reach the chat manager.
  downloads.OnDownloadEvent(8, 0, &id);
  EXPECT_EQ(std::vector<std::string>{"UpdateUserInfo 20001"}, manager.calls);
  ::DeleteFileA((folder + "\\Images\\CustomFace\\have.bmp").c_str());
}

TEST_F(PictureDownload, ARefusedMovePutsTheFriendBackInItsGroup) {
  CShowOtherDlgReactions show{links, chat};
  CLoginReactions login{links, show, pictures};
  for (uint8_t op : {9, 10, 11}) {
    panel.calls.clear();
    _STRU_FRIEND_CHANGE_RS refused;
    refused.byResult = 2;
    refused.byOperation = op;
    refused.i64UserId = 20001;
    refused.strText = "同事";
    EXPECT_TRUE(login.OnFriendChanged(&refused));
    EXPECT_EQ((std::vector<std::string>{"DeleteFriendItem 20001",
                                        std::string("AddFriendItem ") + DUNMARK_GROUP_FRIENDS + " 20001 f1 face=1 status=2"}),
              panel.calls)
        << int(op);
  }
}

// The account's friend-tree choices hold from the login on (the on-line
// filter used to show as ticked while off-line friends were listed).
TEST_F(PictureDownload, TheFriendTreeTakesTheAccountsStyleAtLogin) {
  CShowOtherDlgReactions show{links, chat};
  CLoginReactions login{links, show, pictures};
  CStyleConfig* style = user->GetConfig()->get_moStyleCfg();
  struct Case {
    bool onlineOnly, large, hideStrangers, hideBlack;
  } cases[] = {{true, true, true, false}, {false, false, false, true}};
  for (const Case& c : cases) {
    style->set_mbOnlyOnlineUser(c.onlineOnly);
    style->set_mbLargeImage(c.large);
    style->Set_StrangGroupHide(c.hideStrangers);
    style->Set_BlackGroupHide(c.hideBlack);
    panel.calls.clear();
    EXPECT_TRUE(login.OnLoginResult(3, ""));
    std::vector<std::string> styled;
    for (const std::string& call : panel.calls)
      if (call.rfind("ShowOnline", 0) == 0 || call.rfind("SetFriendIconType", 0) == 0 ||
          call.rfind("SetFriendGroupVisible", 0) == 0)
        styled.push_back(call);
    EXPECT_EQ((std::vector<std::string>{"ShowOnlineFriendsOnly " + std::to_string(c.onlineOnly),
                                        "SetFriendIconType " + std::to_string(c.large),
                                        std::string("SetFriendGroupVisible ") + DUNMARK_GROUP_STRANGERS + " " +
                                            std::to_string(!c.hideStrangers),
                                        std::string("SetFriendGroupVisible ") + DUNMARK_GROUP_BLACKLIST + " " +
                                            std::to_string(!c.hideBlack)}),
              styled);
  }
}

}  // namespace

namespace {

// The advert list: text adverts and pictures, what is kept, what is fetched,
// and a second list replacing the first.
TEST_F(PictureDownload, TheAdvertListFillsTheLineAndFetchesMissingPictures) {
  const std::string advertFolder = folder + "\\Images\\Advert\\";
  WriteFile(advertFolder + "have.gif", "GIF89a");
  WriteFile(advertFolder + "advertise.xml",
            "<xml><advert place=\"3\" name=\"n1\" text=\"\xD0\xC2\xB0\xE6\" link=\"h/l\" kind=\"0\"/>"
            "<advert place=\"3\" picture=\"h/Upload/have.gif\" kind=\"1\"/>"
            "<advert place=\"5\" picture=\"h\\Upload\\miss.gif\" kind=\"1\"/>"
            "<advert place=\"3\" picture=\"h/Upload/..\" kind=\"1\"/>"
            "<advert place=\"3\" text=\"other kind\" kind=\"2\"/></xml>");
  CDownLoadManager fetcher;  // never started: what is queued stays queued
  links.pDownloadManager = &fetcher;
  int64_t id = 10001;
  downloads.OnDownloadEvent(1, 0, &id);
  CAdvertDownloadInfo* adverts = user->GetAdvertDownloadInfo();
  ASSERT_EQ(3, adverts->Size());
  EXPECT_EQ(3, adverts->GetAdvert(0)->nKind);
  EXPECT_EQ("n1", adverts->GetAdvert(0)->strName);
  EXPECT_EQ("\xD0\xC2\xB0\xE6", adverts->GetAdvert(0)->strText);  // 新版
  EXPECT_EQ("h/l", adverts->GetAdvert(0)->strLink);
  EXPECT_FALSE(adverts->GetAdvert(0)->bPicture);
  EXPECT_EQ("have.gif", adverts->GetAdvert(1)->strName);
  EXPECT_TRUE(adverts->GetAdvert(1)->bDownloaded);  // already here: not fetched again
  EXPECT_EQ("miss.gif", adverts->GetAdvert(2)->strName);
  EXPECT_FALSE(adverts->GetAdvert(2)->bDownloaded);
  EXPECT_EQ(1, fetcher.GetPendingCount());
  EXPECT_EQ(std::vector<std::string>{"LoadAdvertLine"}, panel.calls);

  // The picture of place 5 arrives.
  id = 5;
  downloads.OnDownloadEvent(4, 0, &id);
  EXPECT_TRUE(adverts->GetAdvert(2)->bDownloaded);

  // The list again: it replaces the first instead of adding to it.
  id = 10001;
  downloads.OnDownloadEvent(1, 0, &id);
  EXPECT_EQ(3, adverts->Size());
  // A failed download or a missing file changes nothing or empties the list.
  downloads.OnDownloadEvent(1, 1, &id);
  EXPECT_EQ(3, adverts->Size());
  ::DeleteFileA((advertFolder + "advertise.xml").c_str());
  downloads.OnDownloadEvent(1, 0, &id);
  EXPECT_EQ(0, adverts->Size());
  links.pDownloadManager = nullptr;
  fetcher.StopMession();
  ::DeleteFileA((advertFolder + "have.gif").c_str());
}

// "TAB.XML" (kind 5): the controller's tab rights take it, the main panel
// lays out its tab column again, the pictures of tabs not shipped are
// fetched. "Domain.XML" (kind 7): the appraisal domains are read again.
TEST_F(PictureDownload, TabAndDomainListsTakeEffectWhenTheyArrive) {
  const std::string advertFolder = folder + "\\Images\\Advert\\";
  WriteFile(advertFolder + "TAB.XML",
            "<xml><tab level=\"0\" caption=\"a\" url=\"h/a\" own=\"0\" image=\"h/pic/a.png\"/>"
            "<tab level=\"0\" caption=\"b\" url=\"h/b\" own=\"1\" image=\"b.png\"/>"
            "<tab level=\"0\" caption=\"c\" url=\"h/c\" own=\"0\" image=\"h/pic/c.png\"/></xml>");
  WriteFile(advertFolder + "Domain.XML",
            "<xml><domain low=\"1\" high=\"99999\" url=\"h/appraise/{id}.XML\"/></xml>");
  CDownLoadManager fetcher;  // never started: what is queued stays queued
  links.pDownloadManager = &fetcher;
  int64_t id = 10001;
  downloads.OnDownloadEvent(5, 0, &id);
  EXPECT_EQ(3, tabs.GetCount());
  EXPECT_EQ(std::vector<std::string>{"RecalcLayout"}, panel.calls);
  EXPECT_EQ(2, fetcher.GetPendingCount());  // the two tabs without their own picture
  EXPECT_EQ(0, tabs.GetDomainCount());
  downloads.OnDownloadEvent(7, 0, &id);
  EXPECT_EQ(1, tabs.GetDomainCount());
  // A failed download reads nothing.
  WriteFile(advertFolder + "TAB.XML", "<xml></xml>");
  downloads.OnDownloadEvent(5, 1, &id);
  EXPECT_EQ(3, tabs.GetCount());
  links.pDownloadManager = nullptr;
  fetcher.StopMession();
  ::DeleteFileA((advertFolder + "TAB.XML").c_str());
  ::DeleteFileA((advertFolder + "Domain.XML").c_str());
}

// The own face changed (1306 accepted, the own custom face present or
// downloaded): the main panel and the map window show it again.
TEST_F(PictureDownload, TheOwnFaceShowsAgainOnThePanelAndTheMap) {
  _STRU_FACE_CHANGE_RS refused;
  refused.byResult = 0;
  pictures.OnOwnFaceChanged(&refused);
  EXPECT_TRUE(panel.calls.empty());
  EXPECT_TRUE(windows.calls.empty());
  _STRU_FACE_CHANGE_RS accepted;
  accepted.byResult = 1;
  pictures.OnOwnFaceChanged(&accepted);
  EXPECT_EQ(std::vector<std::string>{"UpdateOwnInfo"}, panel.calls);
  EXPECT_EQ(std::vector<std::string>{"UpdateMapOwnInfo"}, windows.calls);

  panel.calls.clear();
  windows.calls.clear();
  WriteFile(folder + "\\Images\\CustomFace\\mine.bmp", "BM");
  _STRU_IMAGE_LIST_RS list;
  auto* item = new _STRU_IMAGE_ITEM;
  item->i64UserId = 10001;
  item->strPath = "\\faces\\mine.bmp";
  list.lstImages.Add(item);
  pictures.OnCustomFaces(&list);
  EXPECT_EQ(std::vector<std::string>{"UpdateOwnInfo"}, panel.calls);
  EXPECT_EQ(std::vector<std::string>{"UpdateMapOwnInfo"}, windows.calls);

  panel.calls.clear();
  windows.calls.clear();
  int64_t own = 10001;
  downloads.OnDownloadEvent(3, 0, &own);
  EXPECT_EQ(std::vector<std::string>{"UpdateOwnInfo"}, panel.calls);
  EXPECT_EQ(std::vector<std::string>{"UpdateMapOwnInfo"}, windows.calls);
  // A friend's face is his item's, not the map's.
  windows.calls.clear();
  int64_t other = 20001;
  downloads.OnDownloadEvent(3, 0, &other);
  EXPECT_TRUE(windows.calls.empty());
  ::DeleteFileA((folder + "\\Images\\CustomFace\\mine.bmp").c_str());
}

}  // namespace
