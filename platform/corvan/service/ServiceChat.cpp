// One-to-one messages, chat commands, and the answers of
// the demo accounts (accounts with an answer text and no login).
#include <ctime>
#include <memory>

#include "CServiceLogic.h"
#include "WireCodec.h"

namespace corvan {
namespace {

const size_t kMaxChatText = 16 * 1024;
const size_t kMaxPictures = 32;
const int kDemoTypingMs = 100;
const int kDemoAnswerMs = 600;
const int kDemoShakeMs = 800;

int32_t Now() { return int32_t(time(nullptr)); }

}  // namespace

void CServiceLogic::RegisterChatHandlers() {
  AddHandler(_STRU_TEXT_CHAT::SEND_COMMAND, &CServiceLogic::OnTextChat);
  AddHandler(652, &CServiceLogic::OnChatCommand);
}

void CServiceLogic::OnTextChat(tagSession& s, const _STRU_BASE& record) {
  const auto& chat = static_cast<const _STRU_TEXT_CHAT&>(record);
  int64_t peer = chat.i64UserId;
  const tagAccountRow* to = m_store.Account(peer);
  const tagAccountRow* own = m_store.Account(s.account);
  if (!to || !own || peer == s.account || chat.strText.size() > kMaxChatText ||
      chat.lstPictures.size() > kMaxPictures) {
    Refuse(RECEIPT_REFUSED);
    return;
  }
  if (!to->canLogIn) {
    if (!to->answer.empty() && !chat.byAutoReply) AnswerAsDemo(s, *to, chat);
    return;
  }
  if (IsBlackListed(peer, s.account)) return;  // dropped as a real service would, silently
  std::unique_ptr<_STRU_BASE> copy(CloneRecord(_STRU_TEXT_CHAT::SEND_COMMAND, &chat));
  auto* out = dynamic_cast<_STRU_TEXT_CHAT*>(copy.get());
  if (!out) return;
  // The sender is the session's account, whatever the record claimed.
  out->i64UserId = s.account;
  out->strNickName = own->nickName;
  out->nFace = own->face;
  out->nStatus = s.shown;
  out->nTime = Now();
  out->nReserved = 0;
  SendToAccount(peer, 1310, copy.release(), true);
}

// A demo account that answers is seen typing first; its answer keeps the
// message's font and pictures.
void CServiceLogic::AnswerAsDemo(tagSession& s, const tagAccountRow& demo, const _STRU_TEXT_CHAT& chat) {
  std::unique_ptr<_STRU_BASE> copy(CloneRecord(_STRU_TEXT_CHAT::SEND_COMMAND, &chat));
  auto* reply = dynamic_cast<_STRU_TEXT_CHAT*>(copy.get());
  if (!reply) return;
  auto* typing = new _STRU_CHAT_COMMAND_ID;
  typing->i64SenderId = demo.id;
  typing->i64ReceiverId = s.account;
  typing->byFlags = _STRU_CHAT_COMMAND_ID::FLAG_TYPING;
  Send(s, typing, kDemoTypingMs);
  reply->nReserved = 0;
  reply->i64UserId = demo.id;
  reply->nStatus = ShownPresence(demo.id);
  reply->strNickName = demo.nickName;
  reply->nFace = demo.face;
  reply->strText = demo.answer + chat.strText.str();
  reply->nTime = Now();
  reply->byAutoReply = 0;
  Send(s, copy.release(), kDemoAnswerMs);
}

void CServiceLogic::OnChatCommand(tagSession& s, const _STRU_BASE& record) {
  const auto& rq = static_cast<const _STRU_CHAT_COMMAND_ID&>(record);
  int64_t peer = rq.i64ReceiverId;
  const tagAccountRow* to = m_store.Account(peer);
  if (!to || peer == s.account) return;
  if (!to->canLogIn) {
    // A demo account answers a shake with a shake.
    if (!to->answer.empty() && (rq.byFlags & _STRU_CHAT_COMMAND_ID::FLAG_SHAKE)) {
      auto* shake = new _STRU_CHAT_COMMAND_ID;
      shake->i64SenderId = peer;
      shake->i64ReceiverId = s.account;
      shake->byFlags = _STRU_CHAT_COMMAND_ID::FLAG_SHAKE;
      Send(s, shake, kDemoShakeMs);
    }
    return;
  }
  if (IsBlackListed(peer, s.account)) return;
  auto* out = new _STRU_CHAT_COMMAND_ID;
  out->i64SenderId = s.account;
  out->i64ReceiverId = peer;
  out->byFlags = rq.byFlags;
  out->byExtra = rq.byExtra;
  SendToAccount(peer, 652, out, false);  // commands mean nothing later
}

}  // namespace corvan
