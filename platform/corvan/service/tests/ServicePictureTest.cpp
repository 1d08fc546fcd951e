// The service relays the pieces of chat pictures: from the session's own
// account only, to the peer or to the other members of a group the sender
// belongs to, kept for an off-line receiver within a budget, and sent back
// by a demo friend that answers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PictureChunks.h"
#include "PictureName.h"
#include "ServiceFixture.h"

using namespace corvan;
using namespace corvan::test;

namespace {

// The pieces of a picture of size bytes, as a sender cuts them.
std::vector<std::unique_ptr<_STRU_PICTURE_CHUNK>> Pieces(size_t size, int64_t to, int32_t community = 0) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = char(i * 7 + size);
  uint64_t digest = picturename::AddToDigest(picturename::kDigestStart, bytes.data(), bytes.size());
  tagPictureTarget target;
  target.user = to;
  target.community = community;
  CPictureOutbox outbox;
  outbox.Add(target, picturename::DigestHex(digest) + ".jpg", bytes);
  return outbox.Take(kMaxPictureChunks);
}

class ServicePictures : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(OpenSeeded(store));
    logic.reset(new CServiceLogic(store, out));
  }
  static SessionId S(int64_t account) { return SessionId(100 + account); }
  void LogIn(int64_t account) { logic->OpenSession(S(account), account, 0); }
  void Send(int64_t account, std::vector<std::unique_ptr<_STRU_PICTURE_CHUNK>>& pieces, int64_t claimedFrom = 0) {
    for (auto& piece : pieces) {
      piece->i64FromId = claimedFrom;
      EXPECT_TRUE(logic->HandleRequest(S(account), _STRU_PICTURE_CHUNK::COMMAND, piece.get()));
    }
  }
  // The senders of the pieces a session received ("from/community/index").
  std::vector<std::string> Received(int64_t account) {
    std::vector<std::string> got;
    for (const tagDelivered& d : out.Take(S(account)))
      if (auto* piece = dynamic_cast<_STRU_PICTURE_CHUNK*>(d.record.get()))
        got.push_back(std::to_string(piece->i64FromId) + "/" + std::to_string(piece->nCommunityId) + "/" +
                      std::to_string(piece->wIndex));
    return got;
  }

  CServiceStore store;
  CRecordingOutbox out;
  std::unique_ptr<CServiceLogic> logic;
};

TEST_F(ServicePictures, PiecesGoFromTheSessionsOwnAccountToThePeer) {
  LogIn(1);
  LogIn(2);
  LogIn(3);
  out.Clear();
  auto pieces = Pieces(kPictureChunkBytes + 1, 2);
  Send(1, pieces, 3);  // claiming to be 3 changes nothing
  EXPECT_EQ(Received(2), (std::vector<std::string>{"1/0/0", "1/0/1"}));
  EXPECT_TRUE(Received(1).empty());
  EXPECT_TRUE(Received(3).empty());
  // Insane pieces, pieces to oneself or to nobody go nowhere.
  auto odd = Pieces(100, 2);
  odd[0]->strName = "..\\..\\Vesk.exe";
  auto self = Pieces(100, 1), nobody = Pieces(100, 424242);
  Send(1, odd);
  Send(1, self);
  Send(1, nobody);
  EXPECT_TRUE(out.delivered.empty());
}

TEST_F(ServicePictures, GroupPiecesReachTheOtherMembersOnlyFromAMember) {
  LogIn(1);
  LogIn(2);
  LogIn(3);
  out.Clear();
  auto pieces = Pieces(300, 0, 50);
  Send(1, pieces);
  EXPECT_EQ(Received(2), std::vector<std::string>{"1/50/0"});
  EXPECT_TRUE(Received(1).empty());  // not back to the sender; the demo member 9 does not log in
  EXPECT_TRUE(Received(3).empty());  // not a member
  auto fromOutside = Pieces(300, 0, 50);
  Send(3, fromOutside);
  EXPECT_TRUE(out.delivered.empty());
}

TEST_F(ServicePictures, PiecesWaitForAnOffLineReceiverWithinTheirBudget) {
  LogIn(1);
  out.Clear();
  auto big = Pieces(kMaxPictureBytes, 2);
  Send(1, big);
  EXPECT_EQ(store.StoredCount(2), big.size());
  // Beyond the budget of kept picture bytes a picture is not kept at all,
  // not even its later pieces.
  auto more = Pieces(kPictureChunkBytes * 3, 2);
  Send(1, more);
  EXPECT_EQ(store.StoredCount(2), big.size());
  LogIn(2);
  std::vector<std::string> got = Received(2);
  ASSERT_EQ(got.size(), big.size());
  EXPECT_EQ(got.back(), "1/0/" + std::to_string(big.size() - 1));
}

TEST_F(ServicePictures, ADemoFriendThatAnswersSendsThePictureBack) {
  LogIn(1);
  out.Clear();
  auto pieces = Pieces(200, 9);
  Send(1, pieces);
  EXPECT_EQ(Received(1), std::vector<std::string>{"9/0/0"});
}

}  // namespace
