// What a user's history store keeps of a one-to-one conversation, for road
// tests that read it beside the running program: one "text|pictures" entry a
// message (the text as it travels, the number of custom pictures), in order.
// Needs Hestel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CHistoryMsger.h"

namespace vesktest {

inline std::vector<std::string> KeptChat(int64_t own, int64_t peer) {
  std::vector<std::string> kept;
  CHistoryMsger store;
  _STRU_TEXT_CHAT record;
  while (store.EnumChatHistoryMsg(own, peer, &record))
    kept.push_back(record.strText.str() + "|" + std::to_string(record.lstPictures.size()));
  return kept;
}

}  // namespace vesktest
