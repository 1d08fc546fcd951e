// A seeded impairment relay on loopback between two transfer endpoints: side
// A talks to PortForA(), side B to PortForB(), and every datagram is passed on
// out of the other socket, so each side sees the relay as one fixed peer.
// It drops, duplicates, reorders and delays by chance, drops on demand by a
// rule, and counts what it forwards.
#pragma once

#include "IUdpSocket.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

struct tagImpairment {
  double drop = 0;
  double duplicate = 0;
  double reorder = 0;     // held back until reorderDepth later datagrams (same way) have gone
  int reorderDepth = 1;   // or reorderMaxMs passed
  uint32_t reorderMaxMs = 5;
  uint32_t delayMs = 0;   // every datagram, plus up to jitterMs more
  uint32_t jitterMs = 0;
};

// Loss, duplicates and reordering by a depth, each a chance per datagram.
inline tagImpairment FtImpairment(double drop, double duplicate, double reorder, int depth,
                                  uint32_t reorderMaxMs = 5) {
  tagImpairment i;
  i.drop = drop;
  i.duplicate = duplicate;
  i.reorder = reorder;
  i.reorderDepth = depth;
  i.reorderMaxMs = reorderMaxMs;
  return i;
}

class CFtRelay {
 public:
  // toB: the datagram goes from A to B. Return true to drop it.
  typedef std::function<bool(int kind, const uint8_t* data, int length, bool toB)> DropRule;

  CFtRelay(const tagImpairment& impairment, uint32_t seed);
  ~CFtRelay();
  bool Start(unsigned short portA, unsigned short portB);
  unsigned short PortForA() { return m_facingA->GetLocalPort(); }
  unsigned short PortForB() { return m_facingB->GetLocalPort(); }
  // Side A's port is learned again from the next datagram it sends (a restarted peer).
  // A's process has gone: what it sent and the relay has not read yet is
  // dropped, so the next A is learned from its own first datagram. Returns
  // once the relay has dropped it (false if the relay does not run).
  bool ForgetA();
  void SetRule(DropRule rule);
  // Sends bytes to B (toB) or to A as if the other side had sent them (a
  // rule may call it).
  void Inject(bool toB, const std::vector<uint8_t>& bytes) { Emit(toB, bytes); }
  int Forwarded(int kind) { return m_forwarded[kind & 15].load(); }
  // Index of the first DataBlock forwarded since the last call of ResetFirstBlock.
  int64_t FirstDataBlock() { return m_firstDataBlock.load(); }
  void ResetFirstBlock() { m_firstDataBlock = -1; }

 private:
  struct tagHeld {
    uint64_t due;
    bool toB;
    std::vector<uint8_t> bytes;
  };
  // A datagram held back for reordering: it goes once `after` more
  // datagrams have gone its way, or at `due` at the latest.
  struct tagReordered {
    int after;
    uint64_t due;
    bool toB;
    std::vector<uint8_t> bytes;
  };
  void Run();
  void Take(IUdpSocket* socket, bool toB);
  void DropQueuedFromA();
  void Forward(bool toB, const std::vector<uint8_t>& bytes, uint64_t now);
  void Emit(bool toB, const std::vector<uint8_t>& bytes);
  void EmitCounted(bool toB, const std::vector<uint8_t>& bytes, uint64_t now);
  void ReleaseReordered(uint64_t now);
  uint64_t NowMs();

  tagImpairment m_impairment;
  std::mt19937 m_random;
  IUdpSocket* m_facingA;
  IUdpSocket* m_facingB;
  std::atomic<unsigned short> m_portA{0};
  // ForgetA asked the relay thread to drop what side A has queued.
  std::atomic<bool> m_forgetA{false};
  unsigned short m_portB = 0;
  std::mutex m_ruleMutex;
  DropRule m_rule;
  std::atomic<bool> m_stop{false};
  std::atomic<int> m_forwarded[16];
  std::atomic<int64_t> m_firstDataBlock{-1};
  std::vector<tagHeld> m_held;
  std::vector<tagReordered> m_reordered;
  std::thread m_thread;
};
