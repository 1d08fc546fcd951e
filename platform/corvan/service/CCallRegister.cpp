/*
 * Tracks calls between pairs of accounts in a map keyed by Key of the two accounts, recording who
 * rang and whether the call was accepted. Ring replaces any call stored for the pair. Answer
 * accepts a call, or removes it on refusal. HangUp and EndAllOf remove calls, and EndAllOf returns
 * the peer of each call it ends.
 */
#include "CCallRegister.h"

namespace corvan {

void CCallRegister::Ring(int64_t caller, int64_t callee) { m_calls[Key(caller, callee)] = tagCall{caller, false}; }

bool CCallRegister::Answer(int64_t answerer, int64_t peer, bool accepted) {
  if (peer == answerer) return false;
  auto call = m_calls.find(Key(answerer, peer));
  // The caller cannot answer its own ring, and a call already accepted cannot be answered again.
  if (call == m_calls.end() || call->second.caller == answerer || call->second.accepted) return false;
  if (accepted) call->second.accepted = true;
  else m_calls.erase(call);
  return true;
}

bool CCallRegister::HangUp(int64_t a, int64_t b) { return a != b && m_calls.erase(Key(a, b)) != 0; }

bool CCallRegister::IsAccepted(int64_t a, int64_t b) const {
  auto call = m_calls.find(Key(a, b));
  return call != m_calls.end() && call->second.accepted;
}

std::vector<int64_t> CCallRegister::EndAllOf(int64_t account) {
  std::vector<int64_t> peers;
  for (auto it = m_calls.begin(); it != m_calls.end();) {
    if (it->first.first != account && it->first.second != account) {
      ++it;
      continue;
    }
    // The peer is whichever side of the key is not the account.
    peers.push_back(it->first.first == account ? it->first.second : it->first.first);
    it = m_calls.erase(it);
  }
  return peers;
}

}  // namespace corvan
