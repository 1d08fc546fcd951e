// What the sending client hears of a message the service did not take: the
// protocol core's notice 1311 with the receiver, the reason and the text, for
// a refusal and for a message whose receipt never came before the link
// ended; nothing for a message taken, also not for one to somebody who
// black-listed the sender (the black list stays hidden).
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "CoreClient.h"
#include "RunningService.h"
#include "ServiceFixture.h"

using namespace corvan;
using namespace corvan::test;

namespace {

// Waits (bounded) until what the core sent has all heard its receipt but n.
bool UnconfirmedComesTo(CNetworkClient& client, size_t n) {
  for (int i = 0; i < 1000; ++i) {
    if (client.core->UnconfirmedMessages() == n) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(SendRefusal, TheSenderHearsWhatDidNotGoAndWhyButNotTheBlackList) {
  CRunningService service;
  ASSERT_TRUE(service.Start(FreshDatabase("send_refusal.db")));
  CNetworkClient one(service.Port()), two(service.Port());
  ASSERT_TRUE(one.LogIn("1"));
  ASSERT_TRUE(two.LogIn("2"));

  // To nobody the service knows: refused, and told with the text.
  size_t from = one.sink.Count();
  ASSERT_EQ(one.Chat(4242, "to nobody"), 1);
  auto* told = one.sink.WaitFor<_STRU_SEND_REFUSED>(_STRU_SEND_REFUSED::COMMAND, from);
  ASSERT_NE(told, nullptr);
  EXPECT_EQ(told->i64PeerId, 4242);
  EXPECT_EQ(told->byGroup, 0);
  EXPECT_EQ(told->nReason, _STRU_SEND_REFUSED::REASON_REFUSED);
  EXPECT_EQ(told->strText.str(), "to nobody");

  // Taken: nothing is said.
  from = one.sink.Count();
  ASSERT_EQ(one.Chat(2, "hello two"), 1);
  ASSERT_NE(two.sink.WaitForText("hello two"), nullptr);
  // 2 black-lists 1: 1's next message is dropped, and 1 hears it taken.
  _STRU_FRIEND_GROUP_RQ black;
  black.byOperation = 11;
  black.i64UserId = 1;
  size_t twoFrom = two.sink.Count();
  ASSERT_EQ(two.core->SendCommand(1209, &black), 1);
  auto* changed = two.sink.WaitFor<_STRU_FRIEND_CHANGE_RS>(1322, twoFrom);
  ASSERT_NE(changed, nullptr);
  ASSERT_EQ(changed->byResult, 1);
  ASSERT_EQ(one.Chat(2, "dropped quietly"), 1);
  EXPECT_TRUE(UnconfirmedComesTo(one, 0));
  EXPECT_TRUE(one.RoundTrip());
  EXPECT_EQ(one.sink.WaitFor<_STRU_SEND_REFUSED>(_STRU_SEND_REFUSED::COMMAND, from, 500), nullptr)
      << "a message taken, or dropped for the black list, was told as not sent";
}

// The rate refuses a message and the core waits to send it again; the link
// ends meanwhile: the message's fate is unknown, and the user is told so.
TEST(SendRefusal, AMessageWithoutAReceiptWhenTheLinkEndsIsTold) {
  tagServiceLimits limits;
  limits.requestsPerSecond = 0.05;  // the next try after 20 s
  limits.requestBurst = 1;
  CRunningService service(limits);
  ASSERT_TRUE(service.Start(FreshDatabase("send_no_receipt.db")));
  CNetworkClient one(service.Port());
  ASSERT_TRUE(one.LogIn("1"));
  const size_t from = one.sink.Count();
  ASSERT_EQ(one.Chat(2, "first"), 1);
  ASSERT_EQ(one.Chat(2, "second"), 1);
  // The first is taken, the second waits to go again.
  ASSERT_TRUE(UnconfirmedComesTo(one, 1));
  service.Stop();
  auto* told = one.sink.WaitFor<_STRU_SEND_REFUSED>(_STRU_SEND_REFUSED::COMMAND, from, 20000);
  ASSERT_NE(told, nullptr);
  EXPECT_EQ(told->i64PeerId, 2);
  EXPECT_EQ(told->nReason, _STRU_SEND_REFUSED::REASON_NO_RECEIPT);
  EXPECT_EQ(told->strText.str(), "second");
}

}  // namespace
