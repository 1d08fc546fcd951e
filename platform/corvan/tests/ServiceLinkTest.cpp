// The service link's thread ends at a stop whenever the stop comes, also
// while the thread goes round its loop to the wait for work.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "CServiceLink.h"

using namespace corvan;

namespace {

class CNoSink : public IMsgQueueSink {
 public:
  int OnCoreMsg(int, _STRU_BASE*) override { return 1; }
};

// A stop that came between the thread's look at the stop flag and its wait
// was never heard, and the owner waited for the thread for good (a core's
// release after a failed login hung so). Each link here is sent round its
// loop by a disconnect and stopped a little later each time, so that stops
// sweep over that moment (the old link hung in 1 of 8 runs of 4 s).
TEST(ServiceLink, AStopWhileTheThreadGoesRoundItsLoopEndsIt) {
  std::promise<int> finished;
  std::future<int> done = finished.get_future();
  std::thread([&finished] {
    CNoSink sink;
    CDeliveryThread delivery(&sink);
    int links = 0;
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(4);
         std::chrono::steady_clock::now() < end; ++links) {
      CServiceLink link(delivery);
      link.Disconnect();
      for (volatile int spin = 0; spin < (links % 64) * 50; ++spin) {
      }
      link.Stop();
    }
    delivery.Stop();
    finished.set_value(links);
  }).detach();
  ASSERT_EQ(done.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "a stopped link's thread never ended";
  EXPECT_GT(done.get(), 0);
}

}  // namespace
