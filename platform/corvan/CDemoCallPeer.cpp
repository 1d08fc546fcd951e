/*
 * Plays the answering side of calls made to demo accounts. OnUserRecord runs under m_lock and
 * answers an invitation with busy, refused or accepted by posting a reply after the ring delay. It
 * starts the echo when the user's voice address arrives for the call taken, and it ends the call
 * on hang-up. The echo thread reads frames from the link and sends each back kEchoDelayMs later
 * until EndCall sets m_stop and joins it.
 */
#include "CDemoCallPeer.h"

#include <chrono>
#include <deque>
#include <thread>

#include "CallMediaRecord.h"

namespace corvan {

void CDemoCallPeer::OnUserRecord(int64_t user, int64_t demo, bool echoes, const _STRU_BASE& record) {
  std::lock_guard<std::mutex> guard(m_lock);
  switch (record.nCommand) {
    case _STRU_AV_INVITE::COMMAND: {
      const auto& invite = static_cast<const _STRU_AV_INVITE&>(record);
      // A second invitation while a call is held is answered busy at once, without a ring.
      if (m_user) {
        Answer(user, demo, invite, _STRU_AV_REPLY::BUSY, 0);
      } else if (!echoes || invite.byMedia1 != 0) {
        Answer(user, demo, invite, _STRU_AV_REPLY::REFUSED, kRingMs);  // it rings, then the friend says no
      } else {
        m_user = user;
        m_demo = demo;
        Answer(user, demo, invite, _STRU_AV_REPLY::ACCEPTED, kRingMs);
      }
      break;
    }
    case _STRU_AV_MEDIA_ADDR::COMMAND: {
      const auto& address = static_cast<const _STRU_AV_MEDIA_ADDR&>(record);
      // Only a voice address with a port, from the user and demo of the call taken, starts the
      // echo, and only while none runs.
      if (address.byKind == _STRU_AV_MEDIA_ADDR::VOICE && address.wPort && user == m_user && demo == m_demo &&
          !m_echoing)
        StartEcho(user, demo, address.wPort);
      break;
    }
    case _STRU_AV_HANGUP::COMMAND:
      if (user == m_user && demo == m_demo) EndCall();
      break;
    default:
      break;
  }
}

void CDemoCallPeer::Stop() {
  std::lock_guard<std::mutex> guard(m_lock);
  EndCall();
}

void CDemoCallPeer::Answer(int64_t user, int64_t demo, const _STRU_AV_INVITE& invite, uint8_t code, int delayMs) {
  auto* reply = new _STRU_AV_REPLY;
  reply->i64OwnId = demo;
  reply->i64PeerId = user;
  reply->byCode = code;
  // The reply returns the invitation's media fields unchanged.
  reply->byMedia1 = invite.byMedia1;
  reply->byMedia2 = invite.byMedia2;
  m_delivery.Post(reply, delayMs);
}

// The user's side receives on loopback: the friend answers from loopback too.
void CDemoCallPeer::StartEcho(int64_t user, int64_t demo, uint16_t userPort) {
  uint16_t port = m_link.Start(nullptr);
  if (!port) return;
  m_link.SetPeer("127.0.0.1", userPort);
  auto* address = new _STRU_AV_MEDIA_ADDR;
  address->byKind = _STRU_AV_MEDIA_ADDR::VOICE;
  address->i64FromId = demo;
  address->i64ToId = user;
  address->strAddress = "127.0.0.1";
  address->wPort = port;
  m_delivery.Post(address, 0);
  // m_stop is cleared here, since the previous EndCall left it true.
  m_stop = false;
  m_echoing = m_echo.Start([this] { Echo(); });
}

void CDemoCallPeer::EndCall() {
  m_stop = true;
  // The echo thread is joined before the link it reads from is stopped; callers hold m_lock.
  m_echo.Join();
  m_link.Stop();
  m_echoing = false;
  m_user = m_demo = 0;
}

// One frame every 20 ms: what was heard goes back kEchoDelayMs later.
void CDemoCallPeer::Echo() {
  typedef std::chrono::steady_clock Clock;
  // With 1000 ms and 20 ms frames, 50 frames are held before the first goes back.
  const size_t delayFrames = kEchoDelayMs / 20;
  std::deque<CVoiceLink::Frame> heard;
  auto next = Clock::now();
  while (!m_stop) {
    next += std::chrono::milliseconds(20);
    if (Clock::now() > next + std::chrono::milliseconds(200)) next = Clock::now();  // a stall is not made up
    std::this_thread::sleep_until(next);
    CVoiceLink::Frame frame;
    m_link.NextFrame(frame.data(), kVoiceFrameSamples);
    heard.push_back(frame);
    // Nothing is sent until more than delayFrames are held. After that, one frame goes out for
    // each one heard, which keeps the delay constant.
    if (heard.size() <= delayFrames) continue;
    m_link.SendFrame(heard.front().data(), kVoiceFrameSamples);
    heard.pop_front();
  }
}

}  // namespace corvan
