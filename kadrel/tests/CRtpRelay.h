// A seeded impairment relay on loopback between two RTP endpoints: side A
// sends to PortForA(), side B to PortForB(), and each datagram goes on out of
// the other socket, so each side sees the relay as one fixed peer. It drops,
// duplicates and reorders (holds a datagram back until the next one has
// gone) by a seeded chance, and can record what it forwards towards B.
// Pump() moves what is pending once; Start() pumps on a thread of its own.
#pragma once

#include "RtpSocket.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

struct tagRelayImpairment {
  double drop = 0;
  double duplicate = 0;
  double reorder = 0;
};

class CRtpRelay {
 public:
  CRtpRelay(const tagRelayImpairment& impairment, uint32_t seed);
  ~CRtpRelay();
  bool Open();
  uint16_t PortForA() { return m_facingA.LocalPort(); }
  uint16_t PortForB() { return m_facingB.LocalPort(); }
  // Where B listens (A is learned from its first datagram).
  void SetB(uint16_t port) { m_portB = port; }
  // Reads every datagram pending (waiting up to waitMs for the first) and
  // forwards it; the number read.
  int Pump(uint32_t waitMs);
  // Sends on whatever is held back for reordering.
  void Flush();
  void Start();
  void Stop();

  void RecordTowardsB(bool on) { m_record = on; }
  std::vector<std::vector<uint8_t>> TakeRecorded();
  uint64_t Received() const { return m_received; }
  uint64_t ForwardedTowardsB() const { return m_forwardedToB; }

 private:
  struct tagHeld {
    bool toB;
    std::vector<uint8_t> bytes;
  };
  int Drain(CRtpSocket& socket, bool toB);
  void Forward(bool toB, const uint8_t* bytes, int length);
  void Emit(bool toB, const std::vector<uint8_t>& bytes);

  tagRelayImpairment m_impairment;
  std::mt19937 m_random;
  CRtpSocket m_facingA, m_facingB;
  std::atomic<uint16_t> m_portA{0}, m_portB{0};
  std::mutex m_mutex;  // Pump from one thread at a time
  bool m_holding = false;
  tagHeld m_held;
  std::atomic<bool> m_record{false};
  std::vector<std::vector<uint8_t>> m_recorded;
  std::atomic<uint64_t> m_received{0}, m_forwardedToB{0};
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};
