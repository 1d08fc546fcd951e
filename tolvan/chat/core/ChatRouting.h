// The chat manager's decisions that need no window: where an incoming
// one-to-one message goes, and the automatic answer while away or busy.
// Portable.
#pragma once

#include <cstdint>
#include <string>

namespace chat {

// What is known about an incoming message when it arrives.
struct tagRouteFacts {
  bool senderKnown = false;    // in the data model's friend groups
  bool senderHasData = false;  // with a friend record and primary data
  bool windowOpen = false;     // the sender's window is open
  bool autoPopUp = false;      // the chat setting "automatic pop-up"
  bool haveOwnData = false;    // the own user information exists
};

enum EChatRoute {
  ROUTE_DROP,   // a known sender without data: dropped (logged), nothing to announce
  ROUTE_SHOW,   // shown in the open window
  ROUTE_OPEN,   // the window is opened and shows it (stored if none results)
  ROUTE_STORE,  // kept as a temporary message until the window opens; announced
  ROUTE_LOST,   // no own data (not logged in): neither shown nor stored
};
EChatRoute RouteChatMessage(const tagRouteFacts& facts);

// The automatic answer: sent only in the away (3) or busy (4) state, with
// quick answers on; its text is "[自动回复]" and the configured answer.
struct tagAutoReply {
  bool send = false;
  std::string text;
};
tagAutoReply BuildAutoReply(uint8_t ownStatus, bool quickAnswersOn, const std::string& awayAnswer,
                            const std::string& busyAnswer);

}  // namespace chat
