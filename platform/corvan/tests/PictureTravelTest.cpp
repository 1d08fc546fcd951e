// Pictures of chat messages between protocol cores through the service on
// 127.0.0.1: a picture file sent to a friend, to a group, and to a friend
// who is off line until later arrives byte for byte in the receiver's own
// picture folder, and the message that names it points there. With the
// built-in service, the answering demo friend sends the picture back.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CoreClient.h"
#include "ICustomFileControl.h"
#include "PictureName.h"
#include "ServiceFixture.h"
#include "Sha256.h"
#include "TestOutput.h"

using namespace corvan;
using namespace corvan::test;

namespace {

#ifdef _WIN32
// The separator used to build the expected paths under each account's own folder.
const char kSep[] = "\\";
#else
const char kSep[] = "/";
#endif

// A missing file reads as empty, so comparing it with picture bytes gives false instead of
// failing.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Waits (bounded) until the file holds bytes.
bool Arrives(const std::string& path, const std::string& bytes) {
  for (int i = 0; i < 200; ++i) {
    if (ReadFile(path) == bytes) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// Pushing and reading take the same lock. Seen returns a copy, so the test compares it without
// holding the lock.
struct tagEvents {
  std::mutex lock;
  std::vector<std::string> seen;
  static int Callback(void* user, int64_t id, int code, const char* text) {
    auto* self = static_cast<tagEvents*>(user);
    std::lock_guard<std::mutex> guard(self->lock);
    self->seen.push_back(std::to_string(id) + ":" + std::to_string(code) + ":" + text);
    return 0;
  }
  std::vector<std::string> Seen() {
    std::lock_guard<std::mutex> guard(lock);
    return seen;
  }
};

class PictureTravel : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(service.Start(error)) << error;
    users = testoutput::Path("corvan_pictures") + kSep + "Users";
  }
  // The clients are destroyed before the service they are connected to is stopped.
  void TearDown() override {
    clients.clear();
    service.Stop();
  }
  // Every client is given the same Images folder, and each account keeps its pictures in its own
  // subfolder, as Kept shows. The returned reference stays valid after later calls because the
  // vector holds pointers.
  CNetworkClient& Client(const char* account, tagEvents* events = nullptr) {
    clients.emplace_back(new CNetworkClient(service.Port()));
    ICustomFileControl* pictures = clients.back()->core->GetCustomFileControl();
    pictures->SetPictureFolder((users + kSep + "Images").c_str());
    if (events) pictures->SetEventCallback(&tagEvents::Callback, events);
    EXPECT_TRUE(clients.back()->LogIn(account));
    return *clients.back();
  }
  // A picture file of the test's own: its travel name.
  std::string Picture(const std::string& file, const std::string& bytes) {
    // Also sets path, the source that SendMessage puts into the chat. The travel name takes its
    // extension from the file name.
    path = testoutput::Path(file);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    uint64_t digest = picturename::AddToDigest(picturename::kDigestStart, bytes.data(), bytes.size());
    std::string name = picturename::TravelName(picturename::DigestHex(digest), file);
    // Removes any copy kept by accounts 1 to 3 in an earlier run, so Arrives proves this run
    // delivered the picture.
    for (const char* account : {"1", "2", "3"}) std::remove(Kept(account, name).c_str());
    return name;
  }
  std::string Kept(const char* account, const std::string& name) {
    return users + kSep + account + kSep + "Images" + kSep + name;
  }
  // The message that carries the picture, as the chat window sends it.
  void SendMessage(CNetworkClient& from, int64_t to, const std::string& name) {
    _STRU_TEXT_CHAT chat;
    chat.i64UserId = to;
    chat.strText = "{p0}";
    auto* item = new _STRU_CHAT_PICTURE;
    item->strName = name;
    item->strPath = path;
    chat.lstPictures.Add(item);
    from.core->SendCommand(1207, &chat);
  }

  CLoopbackService service;
  std::vector<std::unique_ptr<CNetworkClient>> clients;
  std::string users, path;
};

TEST_F(PictureTravel, AFriendsPictureArrivesAndItsMessagePointsToIt) {
  tagEvents events;
  CNetworkClient& one = Client("1");
  CNetworkClient& two = Client("2", &events);
  std::string bytes(150000, '\0');
  // A pattern that does not repeat within a piece, so a misplaced piece would change the content.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 31 + i / 977);
  const std::string name = Picture("corvan_pictures_shot.JPG", bytes);
  // Only notices after this mark are searched, so an earlier "{p0}" message cannot satisfy the
  // wait.
  size_t mark = two.sink.Count();
  EXPECT_EQ(one.core->GetCustomFileControl()->SendCustomFile(2, path.c_str(), long(bytes.size())), CUSTOM_FILE_QUEUED);
  SendMessage(one, 2, name);
  auto* chat = two.sink.WaitForText("{p0}", mark);
  ASSERT_NE(chat, nullptr);
  ASSERT_EQ(chat->lstPictures.size(), 1u);
  EXPECT_EQ(chat->lstPictures[0]->strPath, Kept("2", name).c_str()) << "not the sender's own path";
  EXPECT_TRUE(Arrives(Kept("2", name), bytes));
  EXPECT_EQ(events.Seen(), std::vector<std::string>{"1:1:" + name});
  // The sender's own folder under Users holds no copy of the picture.
  EXPECT_NE(ReadFile(Kept("1", name)), bytes) << "the sender keeps no copy of his own";
}

TEST_F(PictureTravel, AGroupsPictureReachesTheOtherMembers) {
  CNetworkClient& one = Client("1");
  Client("2");
  Client("3");  // not a member of group 50
  const std::string bytes(70000, 'g');
  const std::string name = Picture("corvan_pictures_group.png", bytes);
  EXPECT_EQ(one.core->GetCustomFileControl()->SendGroupCustomFile(50, path.c_str(), long(bytes.size())),
            CUSTOM_FILE_QUEUED);
  EXPECT_TRUE(Arrives(Kept("2", name), bytes));
  // Account 3's file is missing, so it reads as empty.
  EXPECT_TRUE(ReadFile(Kept("3", name)).empty());
}

TEST_F(PictureTravel, AFriendOffLineGetsThePictureAtHisLogin) {
  CNetworkClient& one = Client("1");
  const std::string capture = testoutput::Path("corvan_pictures_1.capture");
  // Writes descriptions of the core's records to this file. The test searches it for the last
  // piece sent.
  ASSERT_TRUE(one.core->CaptureTo(capture));
  const std::string bytes(120000, 'o');
  const std::string name = Picture("corvan_pictures_later.gif", bytes);
  // Account 3 is not logged in yet, so the service must hold the pieces and the message until he
  // is.
  EXPECT_EQ(one.core->GetCustomFileControl()->SendCustomFile(3, path.c_str(), long(bytes.size())), CUSTOM_FILE_QUEUED);
  SendMessage(one, 3, name);
  // The pieces go out from the picture sender's thread: once the last one
  // went, a question answered means the service has handled (and kept) them.
  bool lastOut = false;
  for (int i = 0; i < 200 && !lastOut; ++i) {
    // The description of piece index 2 of count 3 is that of the last piece of this picture.
    lastOut = ReadFile(capture).find("index=2 count=3") != std::string::npos;
    if (!lastOut) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(lastOut);
  // The first "data=" in the capture must be followed by the mask, so no picture bytes are written
  // to it.
  EXPECT_EQ(ReadFile(capture).find("data=***"), ReadFile(capture).find("data=")) << "no bytes in the capture";
  ASSERT_TRUE(one.RoundTrip());
  // Account 3 logs in only now. The message and the picture must then reach him.
  CNetworkClient& three = Client("3");
  auto* chat = three.sink.WaitForText("{p0}");
  ASSERT_NE(chat, nullptr);
  EXPECT_EQ(chat->lstPictures[0]->strPath, Kept("3", name).c_str());
  EXPECT_TRUE(Arrives(Kept("3", name), bytes));
}

TEST(PictureTravelBuiltIn, TheAnsweringDemoFriendSendsThePictureBack) {
  CCoreSink sink;
  auto* core = new CCorvanCore(&sink);
  std::string error;
  // The stored hash is of the salt followed by the password the login sends. Account 10002 answers
  // by prefixing "re:" to what it receives, which the wait below looks for.
  ASSERT_TRUE(core->UseLocalService("[account 10001]\npassword.salt=ab12\npassword.sha256=" + Sha256Hex("ab12demo") +
                                        "\nnickname=me\nfriend=10002,,\n"
                                        "[account 10002]\nnickname=echo\nstatus=2\nanswer=re:\n",
                                    error))
      << error;
  const std::string users = testoutput::Path("corvan_pictures_builtin") + kSep + "Users";
  core->GetCustomFileControl()->SetPictureFolder((users + kSep + "Images").c_str());
  _STRU_LOGIN_RQ login;
  login.strAccount = "10001";
  login.strPassword = "demo";
  core->SendCommand(1200, &login);
  ASSERT_NE(sink.WaitFor<_STRU_LOGIN_OK_RS>(1303), nullptr);

  const std::string path = testoutput::Path("corvan_pictures_echo.bmp");
  const std::string bytes(60000, 'e');
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  // Built here from the digest and ".bmp" directly, without TravelName.
  const std::string name =
      picturename::DigestHex(picturename::AddToDigest(picturename::kDigestStart, bytes.data(), bytes.size())) + ".bmp";
  // The picture comes back to account 10001, so it is kept in that account's own folder.
  const std::string kept = users + kSep + "10001" + kSep + "Images" + kSep + name;
  std::remove(kept.c_str());
  EXPECT_EQ(core->GetCustomFileControl()->SendCustomFile(10002, path.c_str(), long(bytes.size())), CUSTOM_FILE_QUEUED);
  _STRU_TEXT_CHAT chat;
  chat.i64UserId = 10002;
  chat.strText = "{p0}";
  auto* item = new _STRU_CHAT_PICTURE;
  item->strName = name;
  item->strPath = path;
  chat.lstPictures.Add(item);
  core->SendCommand(1207, &chat);
  auto* answer = sink.WaitForText("re:{p0}");
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer->lstPictures[0]->strPath, kept.c_str());
  EXPECT_TRUE(Arrives(kept, bytes));
  // The core is released through Release, not deleted.
  core->Release();
}

}  // namespace
