// Backup files: what is exported comes back whole in another store, importing
// twice adds nothing twice, and damaged entries are counted, not fatal.
#include "CHistoryMsger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CXmlHelper.h"
#include "HistoryBackup.h"
#include "HistoryTestRecords.h"
#include "XmlMarkup.h"

using namespace historytest;

namespace {

// Enumerates the conversation through a fresh object, so its cursor starts at the oldest message,
// and packs each record to its stored bytes; comparing two such vectors compares whole records in
// order.
std::vector<std::string> ChatBlobs(int64_t own, int64_t peer) {
  std::vector<std::string> out;
  CHistoryMsger h;
  _STRU_TEXT_CHAT r;
  while (h.EnumChatHistoryMsg(own, peer, &r)) out.push_back(hestel::PackTextChat(r));
  return out;
}

// Does the same for a group's history, keyed by its community id.
std::vector<std::string> CommBlobs(int64_t own, int64_t group) {
  std::vector<std::string> out;
  CHistoryMsger h;
  _STRU_CMM_CHAT_CM r;
  while (h.EnumCommHistoryMsg(own, group, &r)) out.push_back(hestel::PackCommChat(r));
  return out;
}

class HistoryBackup : public ::testing::Test {
 protected:
  // Resetting the base folder also closes the open databases, so the next test starts from the
  // default folder with no connection left open.
  void TearDown() override { CHistoryMsger::SetBaseFolder(nullptr); }
};

TEST_F(HistoryBackup, ExportedHistoryImportsWholeOnceIntoAnotherStore) {
  std::string from = FreshFolder("backup_from");
  std::string to = FreshFolder("backup_to");
  CHistoryMsger::SetBaseFolder(from.c_str());
  _STRU_TEXT_CHAT r;
  for (int n = 0; n < 3; ++n) {
    // For n 1 the sender is the own account 7; the other messages come from peer 100. All three
    // belong to the conversation with peer 100.
    FillText(r, n == 1 ? 7 : 100, n);
    CHistoryMsger::WriteChatHistoryMsg(7, 100, &r);
  }
  // r still holds message 2, so conversation 100 gets four rows, two of them identical.
  CHistoryMsger::WriteChatHistoryMsg(7, 100, &r);  // the same message twice, as it can happen
  // Control bytes, line breaks and backslashes, one of them right after a non-ASCII byte, must
  // survive the backup's text escaping.
  r.strText = std::string("ctl\x01\x02\r\n\\x5C \xD5\x5C end\\");
  CHistoryMsger::WriteChatHistoryMsg(7, 200, &r);
  _STRU_CMM_CHAT_CM g;
  FillComm(g, 20001, 300, 5);
  CHistoryMsger::WriteCommHistoryMsg(7, &g);
  // These are taken before the export, so the import into the other store can be compared record
  // by record.
  std::vector<std::string> chat100 = ChatBlobs(7, 100), chat200 = ChatBlobs(7, 200), comm = CommBlobs(7, 20001);
  ASSERT_EQ(chat100.size(), 4u);

  CXmlHelper xml;
  // The backup document must be started before any conversation is appended; the appends fail on a
  // document that is not a backup.
  ASSERT_TRUE(CHistoryMsger::CreatSaveFileXML(xml, 7));
  ASSERT_TRUE(CHistoryMsger::WriteSaveChatHistoryMsg(xml, 7, 100));
  ASSERT_TRUE(CHistoryMsger::WriteSaveChatHistoryMsg(xml, 7, 200));
  ASSERT_TRUE(CHistoryMsger::WriteSaveCommHistoryMsg(xml, 7, 20001));
  std::string file = from + "/backup.imbf";
  ASSERT_TRUE(xml.Save(file.c_str()));

  // Switching the folder gives an empty store for account 7.
  CHistoryMsger::SetBaseFolder(to.c_str());
  CXmlHelper in;
  int64_t owner = 0;
  ASSERT_TRUE(CHistoryMsger::OpenSaveFile(file.c_str(), in, owner));
  EXPECT_EQ(owner, 7);
  ASSERT_TRUE(CHistoryMsger::LoadChatHistoryMsg(in, 7));
  // Conversation 100 gives 4 and conversation 200 gives 1, so 5; both copies of the repeated
  // message are added, because the empty store held neither.
  EXPECT_EQ(CHistoryMsger::GetLastImportResult().nAdded, 5);
  ASSERT_TRUE(CHistoryMsger::LoadCommHistoryMsg(in, 7));
  EXPECT_EQ(CHistoryMsger::GetLastImportResult().nAdded, 1);
  EXPECT_EQ(ChatBlobs(7, 100), chat100);
  EXPECT_EQ(ChatBlobs(7, 200), chat200);
  EXPECT_EQ(CommBlobs(7, 20001), comm);

  // Again: nothing is added twice, the repeated message included.
  ASSERT_TRUE(CHistoryMsger::LoadChatHistoryMsg(in, 7));
  tagHistoryImportResult again = CHistoryMsger::GetLastImportResult();
  EXPECT_EQ(again.nAdded, 0);
  // On the second import, all five entries are found in the store, so none are added and
  // conversation 100 stays at 4.
  EXPECT_EQ(again.nDuplicates, 5);
  EXPECT_EQ(ChatBlobs(7, 100).size(), 4u);
}

TEST_F(HistoryBackup, DamagedEntriesAreCountedAndTheRestImported) {
  std::string folder = FreshFolder("backup_damaged");
  CHistoryMsger::SetBaseFolder(folder.c_str());
  CXmlHelper xml;
  // Only the first Msg can be read. The four damaged entries are the non-numeric user, the unknown
  // escape \q, auto 300, which does not fit the uint8_t byAutoReply, and the Chat whose peer is
  // not a number, with its one Msg.
  ASSERT_TRUE(xml.SetDoc(
      "<VeskHistory owner=\"7\" version=\"1\">"
      "<Chat peer=\"100\">"
      "<Msg user=\"100\" nick=\"a\" status=\"0\" face=\"0\" time=\"5\" auto=\"0\" extra=\"0\" reserved=\"0\" text=\"ok\"/>"
      "<Msg user=\"x\" nick=\"a\" status=\"0\" face=\"0\" time=\"5\" auto=\"0\" extra=\"0\" reserved=\"0\" text=\"bad\"/>"
      "<Msg user=\"100\" nick=\"a\" status=\"0\" face=\"0\" time=\"6\" auto=\"0\" extra=\"0\" reserved=\"0\" text=\"bad\\q\"/>"
      "<Msg user=\"100\" nick=\"a\" status=\"0\" face=\"0\" time=\"7\" auto=\"300\" extra=\"0\" reserved=\"0\" text=\"x\"/>"
      "</Chat>"
      "<Chat peer=\"nope\"><Msg/></Chat>"
      "</VeskHistory>"));
  ASSERT_TRUE(CHistoryMsger::LoadChatHistoryMsg(xml, 7));
  tagHistoryImportResult result = CHistoryMsger::GetLastImportResult();
  EXPECT_EQ(result.nAdded, 1);
  EXPECT_EQ(result.nDamaged, 4);
  EXPECT_EQ(CHistoryMsger::CountChatHistoryMsg(7, 100), 1);

  CXmlHelper other;
  // The root element is not VeskHistory, so loading must fail.
  ASSERT_TRUE(other.SetDoc("<Something owner=\"7\"/>"));
  EXPECT_FALSE(CHistoryMsger::LoadChatHistoryMsg(other, 7));
  // Owner starts at 1 so the check below shows that a failed open resets it to 0.
  int64_t owner = 1;
  EXPECT_FALSE(CHistoryMsger::OpenSaveFile((folder + "/none.imbf").c_str(), other, owner));
  EXPECT_EQ(owner, 0);
  EXPECT_FALSE(CHistoryMsger::WriteSaveChatHistoryMsg(other, 7, 100)) << "no backup document";
}

TEST(HistoryBackupText, EscapingKeepsEveryByteAndGbkTrailBytes) {
  // The length 13 takes the 12 written bytes plus the literal's terminating zero, so a NUL byte
  // and a trailing lone 0xD5 are tested as well.
  std::string text = std::string("a\\b\nc\r\t\x01\x7f\xD5\x5C\xD5", 13);
  std::string escaped = hestel::EscapeBackupText(text);
  EXPECT_EQ(escaped.find('\n'), std::string::npos);
  std::string back;
  ASSERT_TRUE(hestel::UnescapeBackupText(escaped, &back));
  EXPECT_EQ(back, text);
  // These cover a lone backslash, an unknown escape, \x with only one hex digit, and non-hex
  // digits.
  for (const char* bad : {"\\", "\\q", "\\x1", "\\xZZ"}) EXPECT_FALSE(hestel::UnescapeBackupText(bad, &back)) << bad;
}

}  // namespace
