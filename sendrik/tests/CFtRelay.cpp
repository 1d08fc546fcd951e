/*
 * Runs one thread that shuttles datagrams between the two loopback sockets: Take reads bursts from
 * each side, counts them, applies the drop rule and the drop chance, and Forward then delays,
 * holds for reordering or sends at once. Delayed and reordered datagrams wait in two vectors only
 * the relay thread touches, and each round of Run sends those whose time or count has come. Side
 * A's port is learned from its first datagram and can be forgotten through an atomic flag the
 * relay thread clears; side B's port is fixed by Start. All chances come from one Mersenne Twister
 * seeded by the caller, so choices repeat for the same seed and arrival order.
 */
#include "CFtRelay.h"

#include <algorithm>
#include <chrono>

CFtRelay::CFtRelay(const tagImpairment& impairment, uint32_t seed)
    : m_impairment(impairment), m_random(seed), m_facingA(PortlyCreateUdpSocket()),
      m_facingB(PortlyCreateUdpSocket()) {
  // Atomics in an array start without a value, so each counter is zeroed here.
  for (auto& f : m_forwarded) f = 0;
}

// Stops and joins the thread before releasing the sockets it reads from.
CFtRelay::~CFtRelay() {
  m_stop = true;
  if (m_thread.joinable()) m_thread.join();
  m_facingA->Release();
  m_facingB->Release();
}

// Binds both sockets to free loopback ports with 1 MiB buffers and reads that return at once; a
// portA of 0 is learned from A's first datagram. Returns false, with no thread started, if either
// socket cannot be made or bound.
bool CFtRelay::Start(unsigned short portA, unsigned short portB) {
  m_portA = portA;
  m_portB = portB;
  for (IUdpSocket* s : {m_facingA, m_facingB}) {
    int size = 1 << 20;
    if (!s->Create() || !s->Bind("127.0.0.1", 0)) return false;
    s->SetOption(PORTLY_SOL_SOCKET, PORTLY_SO_RCVBUF, &size, sizeof(size));
    s->SetOption(PORTLY_SOL_SOCKET, PORTLY_SO_SNDBUF, &size, sizeof(size));
    s->SetReceiveTimeout(0);
  }
  m_thread = std::thread([this] { Run(); });
  return true;
}

void CFtRelay::SetRule(DropRule rule) {
  std::lock_guard<std::mutex> lock(m_ruleMutex);
  m_rule = rule;
}

uint64_t CFtRelay::NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A datagram of a gone process's port is dropped only while it was queued
// before the process went: the next process may get the same port.
bool CFtRelay::ForgetA() {
  if (!m_thread.joinable()) return false;
  m_forgetA = true;
  // Waits up to about 5 s, in 1 ms sleeps, for the relay thread to clear the flag.
  for (int i = 0; i < 5000 && m_forgetA.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return !m_forgetA.load();
}

// Reads A's socket until a read finds nothing, resetting length each time since the read
// overwrites it with the datagram's size; clearing the port makes Emit drop datagrams for A until
// A's next one names its port.
void CFtRelay::DropQueuedFromA() {
  uint8_t buffer[2048];
  char from[30];
  int length = sizeof(buffer), port = 0, flag = 0;
  while (m_facingA->ReceiveFrom(buffer, &length, from, &port, &flag)) length = sizeof(buffer);
  m_portA = 0;
  m_forgetA = false;
}

void CFtRelay::Run() {
  int idle = 0;
  while (!m_stop.load()) {
    if (m_forgetA.load()) DropQueuedFromA();
    // Slot 15 counts every datagram read, before rules and chances, so an unchanged value means
    // nothing arrived this round.
    const int before = m_forwarded[15].load();
    Take(m_facingA, true);
    Take(m_facingB, false);
    const uint64_t now = NowMs();
    // Erasing at i leaves i in place so the next element is not skipped.
    for (size_t i = 0; i < m_held.size();) {
      if (m_held[i].due <= now) {
        Emit(m_held[i].toB, m_held[i].bytes);
        m_held.erase(m_held.begin() + static_cast<long>(i));
      } else {
        ++i;
      }
    }
    ReleaseReordered(now);
    // Nothing moved: the next read of side A waits for a datagram (at most
    // 1 ms) instead of polling both sockets again at once. Under Wine every
    // read is a request to the prefix's one wineserver thread, and relays
    // polling without a pause kept it busy for every test beside them.
    idle = (m_forwarded[15].load() == before) ? idle + 1 : 0;
    // After three rounds without traffic A's reads wait 1 ms; the first datagram again makes them
    // return at once.
    m_facingA->SetReceiveTimeout(idle > 2 ? 1 : 0);
  }
}

void CFtRelay::Take(IUdpSocket* socket, bool toB) {
  uint8_t buffer[2048];
  char from[30];
  // At most 64 datagrams per side per round, so a flood on one side cannot starve the other.
  for (int burst = 0; burst < 64; ++burst) {
    int length = sizeof(buffer), port = 0, flag = 0;
    if (!socket->ReceiveFrom(buffer, &length, from, &port, &flag)) return;
    if (toB && m_portA.load() == 0) m_portA = static_cast<unsigned short>(port);
    ++m_forwarded[15];
    // The kind is the first two bytes, low byte first: {5, 0, ...} gives 5; a shorter datagram
    // gets -1.
    const int kind = length >= 2 ? (buffer[0] | (buffer[1] << 8)) : -1;
    {
      std::lock_guard<std::mutex> lock(m_ruleMutex);
      // The rule runs under the mutex so SetRule cannot swap it mid-call; a rule that called
      // SetRule would block on that same mutex.
      if (m_rule && m_rule(kind, buffer, length, toB)) continue;
    }
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    if (chance(m_random) < m_impairment.drop) continue;
    // Per-kind counts take only datagrams that passed rule and chance, once even when duplicated;
    // kinds of 15 and above are not counted by kind.
    if (kind >= 0 && kind < 15) ++m_forwarded[kind];
    // Only the first DataBlock since the reset is kept: bytes 2 to 5, low first, so {5, 0, 3, 0,
    // 0, 0} gives 3.
    if (kind == 5 && length >= 6 && m_firstDataBlock.load() < 0)
      m_firstDataBlock = buffer[2] | (buffer[3] << 8) | (buffer[4] << 16) | (static_cast<int64_t>(buffer[5]) << 24);
    std::vector<uint8_t> bytes(buffer, buffer + length);
    const uint64_t now = NowMs();
    Forward(toB, bytes, now);
    // The copy gets its own delay or reorder draw, so it may arrive in another order than the
    // first.
    if (chance(m_random) < m_impairment.duplicate) Forward(toB, bytes, now);
  }
}

void CFtRelay::Forward(bool toB, const std::vector<uint8_t>& bytes, uint64_t now) {
  std::uniform_real_distribution<double> chance(0.0, 1.0);
  // Delay and jitter take precedence: while either is set nothing is reordered. Jitter is 0 to
  // jitterMs, so delay 10 and jitter 5 make a datagram due 10 to 15 ms from now.
  if (m_impairment.delayMs > 0 || m_impairment.jitterMs > 0) {
    uint32_t jitter = m_impairment.jitterMs ? m_random() % (m_impairment.jitterMs + 1) : 0;
    m_held.push_back({now + m_impairment.delayMs + jitter, toB, bytes});
    return;
  }
  if (chance(m_random) < m_impairment.reorder) {
    // A depth below 1 acts as 1.
    m_reordered.push_back({std::max(m_impairment.reorderDepth, 1), now + m_impairment.reorderMaxMs, toB, bytes});
    return;
  }
  EmitCounted(toB, bytes, now);
}

// Sends a datagram and lets the held ones of its way that waited for it go.
void CFtRelay::EmitCounted(bool toB, const std::vector<uint8_t>& bytes, uint64_t now) {
  Emit(toB, bytes);
  // Only held datagrams of the same way count down; datagrams released from hold go out by plain
  // Emit and count down nothing.
  for (tagReordered& held : m_reordered)
    if (held.toB == toB) --held.after;
  ReleaseReordered(now);
}

void CFtRelay::ReleaseReordered(uint64_t now) {
  for (size_t i = 0; i < m_reordered.size();) {
    if (m_reordered[i].after <= 0 || m_reordered[i].due <= now) {
      // Moved out before the erase so its bytes outlive the slot.
      tagReordered held = std::move(m_reordered[i]);
      m_reordered.erase(m_reordered.begin() + static_cast<long>(i));
      Emit(held.toB, held.bytes);
    } else {
      ++i;
    }
  }
}

// Datagrams for A are dropped while its port is unknown.
void CFtRelay::Emit(bool toB, const std::vector<uint8_t>& bytes) {
  if (toB) m_facingB->SendTo(bytes.data(), static_cast<int>(bytes.size()), "127.0.0.1", m_portB);
  else if (m_portA.load() != 0)
    m_facingA->SendTo(bytes.data(), static_cast<int>(bytes.size()), "127.0.0.1", m_portA.load());
}
