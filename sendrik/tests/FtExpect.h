// The checks every single-file transfer test ends with.
#pragma once

#include "FtTestKit.h"

#include <gtest/gtest.h>

namespace ftkit {

// Both sides ended with success, the bytes are identical, no resume file is
// left, and after closing each side has reported exactly one final status.
inline void ExpectSingleCleanTransfer(const tagTransferResult& r, CEndpoint& sender, CEndpoint& receiver) {
  EXPECT_EQ(r.senderFinal, FT_STATUS_SENT);
  EXPECT_EQ(r.receiverFinal, FT_STATUS_RECEIVED);
  EXPECT_TRUE(r.identical);
  EXPECT_FALSE(r.resumeFileLeft);
  sender->Close();
  receiver->Close();
  EXPECT_EQ(sender.log.FinalCount(true), 1);
  EXPECT_EQ(receiver.log.FinalCount(false), 1);
}

}  // namespace ftkit
