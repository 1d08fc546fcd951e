/*
 * Pure decisions for an incoming one-to-one message: its route, from facts the caller gathers
 * first, and the text of the away or busy auto-answer.
 */
#include "ChatRouting.h"

namespace chat {

#define TXT_AUTO_REPLY "[\xD7\xD4\xB6\xAF\xBB\xD8\xB8\xB4]"  // [自动回复]

EChatRoute RouteChatMessage(const tagRouteFacts& f) {
  // Order matters: a known sender without data is dropped even when its window is open.
  if (f.senderKnown && !f.senderHasData) return ROUTE_DROP;
  if (f.windowOpen) return ROUTE_SHOW;
  if (f.autoPopUp) return ROUTE_OPEN;
  return f.haveOwnData ? ROUTE_STORE : ROUTE_LOST;
}

tagAutoReply BuildAutoReply(uint8_t ownStatus, bool quickAnswersOn, const std::string& awayAnswer,
                            const std::string& busyAnswer) {
  tagAutoReply reply;
  // Any other status, for example 2 (on-line), returns the default reply with send false and an
  // empty text.
  if ((ownStatus != 3 && ownStatus != 4) || !quickAnswersOn) return reply;
  reply.send = true;
  reply.text = std::string(TXT_AUTO_REPLY) + (ownStatus == 3 ? awayAnswer : busyAnswer);
  return reply;
}

}  // namespace chat
