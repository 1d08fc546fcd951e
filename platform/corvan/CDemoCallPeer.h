// The built-in service's own end of calls: a demo friend that answers
// messages takes a voice call after a ring and sends back what it hears a
// second later, a sound test of the user's microphone and speakers. It
// refuses a video call, and the other demo friends refuse every call. Its
// answers reach the client's call object as if the service had relayed
// them; the voice flows over loopback UDP in the call's own datagrams.
// Portable.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "CDeliveryThread.h"
#include "CoreThread.h"
#include "CVoiceLink.h"
#include "ImCallRecords.h"

namespace corvan {

class CDemoCallPeer {
 public:
  enum { kRingMs = 1500, kEchoDelayMs = 1000 };

  explicit CDemoCallPeer(CDeliveryThread& delivery) : m_delivery(delivery) {}
  ~CDemoCallPeer() { Stop(); }
  CDemoCallPeer(const CDemoCallPeer&) = delete;
  CDemoCallPeer& operator=(const CDemoCallPeer&) = delete;

  // A call record of the user (invitation, hang-up, media address) to the
  // demo account demo; echoes: whether that account takes voice calls.
  void OnUserRecord(int64_t user, int64_t demo, bool echoes, const _STRU_BASE& record);
  // Ends a call under way (the core goes away).
  void Stop();

 private:
  void Answer(int64_t user, int64_t demo, const _STRU_AV_INVITE& invite, uint8_t code, int delayMs);
  void StartEcho(int64_t user, int64_t demo, uint16_t userPort);
  void EndCall();
  void Echo();

  CDeliveryThread& m_delivery;
  std::mutex m_lock;  // the call below
  int64_t m_user = 0, m_demo = 0;  // the call taken, 0 when none
  CVoiceLink m_link;
  CCoreThread m_echo{"demo echo"};
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_echoing{false};
};

}  // namespace corvan
