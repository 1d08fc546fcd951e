/*
 * Sends frames to a list of destinations and receives, filters and orders arriving datagrams over
 * one IRtpSocket made by the factory. Bind must succeed before sending or receiving; Close undoes
 * it. Sending and destination changes take m_lock; receiving takes the recursive m_receiveLock;
 * Bind and Close take both, receive lock first, so the socket is never replaced under a receive
 * pass. AddDatagram sets raw self-data aside for DeliverSelfData, gives fragments to the
 * reassembly table and puts whole packets and rebuilt frames into the ordered list that PopPacket
 * drains.
 */
#include "RtpTransport.h"

#include "KadrelTrace.h"

#include <chrono>
#include <cstring>
#include <ctime>
#include <new>

using namespace rtp;

namespace {

const int kReceiveBufferBytes = 5242880;
// One pass reads at most this many datagrams, so that complete frames are
// handed on even while a sender floods the socket.
const int kMaxDatagramsPerPass = 4096;

// Mixes wall time, the object's address, steady-clock ticks and processor time, then folds the
// high 32 bits into the low ones.
uint32_t SeedFromClock(const void* identity) {
  uint64_t now = static_cast<uint64_t>(std::time(nullptr));
  uint64_t ticks = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  uint64_t mixed = now * 0x9E3779B97F4A7C15ull ^ reinterpret_cast<uintptr_t>(identity) ^ ticks ^
                   static_cast<uint64_t>(std::clock());
  return static_cast<uint32_t>(mixed ^ (mixed >> 32));
}

}  // namespace

// Seeded per object; Bind draws the first sequence number and timestamp from m_random.
RtpTransport::RtpTransport(RtpSocketFactory factory)
    : m_factory(factory), m_random(SeedFromClock(this)) {}

RtpTransport::~RtpTransport() { Close(); }

// With a nonzero port a failed bind moves to the next port up, each try on a new socket (the
// assignment at the top of the loop drops the failed one); e.g. Bind(5000) with 5000 taken tries
// 5001. Port 0 gets a single try.
int RtpTransport::Bind(uint16_t port) {
  std::lock_guard<std::recursive_mutex> receiving(m_receiveLock);
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_open) return RTP_ERR_ALREADY_OPEN;
  uint32_t candidate = port;
  for (;;) {
    m_socket.reset(m_factory ? m_factory() : nullptr);
    m_lastSocketError = 0;
    if (!m_socket || !m_socket->Open()) {
      if (m_socket) m_lastSocketError = m_socket->LastError();
      m_socket.reset();
      return RTP_ERR_NO_SOCKET;
    }
    if (!m_socket->SetReceiveBuffer(kReceiveBufferBytes)) {
      m_lastSocketError = m_socket->LastError();
      m_socket.reset();
      return RTP_ERR_RECEIVE_BUFFER;
    }
    if (m_socket->Bind(static_cast<uint16_t>(candidate))) break;
    // candidate is 32-bit, so stepping past 65535 is seen instead of wrapping to 0.
    if (++candidate >= 65536 || port == 0) {
      m_lastSocketError = m_socket->LastError();
      m_socket.reset();
      return RTP_ERR_NO_PORT;
    }
  }
  uint16_t bound = m_socket->LocalPort();
  // When LocalPort reports 0, the port that was asked for is kept.
  m_boundPort = bound ? bound : static_cast<uint16_t>(candidate);
  // Fresh random starting numbers on each bind; SetNextNumbers may replace them afterwards.
  m_sequence = static_cast<uint16_t>(m_random());
  m_timestamp = static_cast<uint32_t>(m_random());
  m_open = true;
  return RTP_OK;
}

// The receive lock comes first, as in Bind, so no receive pass is using the socket when it is
// destroyed. Pending self-data is dropped; packets in the ordered list and the reassembly table
// stay.
int RtpTransport::Close() {
  std::lock_guard<std::recursive_mutex> receiving(m_receiveLock);
  std::lock_guard<std::mutex> guard(m_lock);
  if (!m_open) return RTP_ERR_NOT_OPEN;
  m_socket.reset();
  m_destinations.clear();
  // A new version makes the receive side refresh its copy of the senders at the next datagram.
  ++m_destinationsVersion;
  m_selfData.clear();
  m_open = false;
  return RTP_OK;
}

void RtpTransport::SetNextNumbers(uint16_t sequence, uint32_t timestamp) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_sequence = sequence;
  m_timestamp = timestamp;
}

// A listed address and port is not added twice; new ones go to the front, so each frame reaches
// the newest destination first.
int RtpTransport::AddDestination(uint32_t ip, uint16_t port) {
  std::lock_guard<std::mutex> guard(m_lock);
  for (const tagRtpDestination& d : m_destinations)
    if (d.ip == ip && d.port == port) return RTP_OK;
  try {
    m_destinations.insert(m_destinations.begin(), tagRtpDestination{ip, port});
  } catch (const std::bad_alloc&) {
    return RTP_ERR_NO_MEMORY;
  }
  ++m_destinationsVersion;
  return RTP_OK;
}

void RtpTransport::ClearDestinations() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_destinations.clear();
  ++m_destinationsVersion;
}

std::vector<tagRtpDestination> RtpTransport::Destinations() {
  std::lock_guard<std::mutex> guard(m_lock);
  // A copy made under the lock: the caller may walk it while others change the list.
  return m_destinations;
}

// Sends the bytes as they are, with no RTP header, to one address; -1 for null bytes or a length
// outside 1 to 614400.
int RtpTransport::SendRaw(const uint8_t* bytes, int length, uint32_t ip, uint16_t port) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (!m_open) return RTP_ERR_NOT_OPEN;
  if (!bytes || length < 1 || length > kMaxFrameLength) return -1;
  m_socket->SendTo(bytes, length, ip, port);
  ++m_counters.datagramsSent;
  return RTP_OK;
}

// Called with m_lock held: the socket and destination list are used without locking here.
void RtpTransport::SendToAll(const uint8_t* datagram, int length) {
  for (const tagRtpDestination& d : m_destinations) {
    m_socket->SendTo(datagram, length, d.ip, d.port);
    ++m_counters.datagramsSent;
  }
}

// Cuts the frame into 500-byte pieces sharing one sequence number and timestamp, both advanced
// once after the last piece. A frame of at most 500 bytes goes as one datagram without extension;
// e.g. 1200 bytes become datagrams of 24 + 500, 24 + 500 and 24 + 200 bytes. An empty or oversized
// frame is skipped with RTP_OK and uses no sequence number.
int RtpTransport::SendFragmented(const uint8_t* frame, int length, uint8_t payloadType, uint8_t marker,
                                 uint32_t timestampStep) {
  if (!m_open) return RTP_ERR_NOT_OPEN;
  if (!frame || length < 1 || length > kMaxFrameLength) return RTP_OK;
  const bool extension = length > kFragmentPayload;
  const int count = FragmentCount(length);
  for (int index = 0; index < count; ++index) {
    const int offset = index * kFragmentPayload;
    const int size = length - offset < kFragmentPayload ? length - offset : kFragmentPayload;
    // One fragment at a time under the lock: a Close in between ends the frame.
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_open) return RTP_ERR_NOT_OPEN;
    // m_sendBuffer is shared, so it is written and sent within one lock hold.
    WriteHeader(m_sendBuffer, extension, marker, payloadType, m_sequence, m_timestamp);
    int header = kHeaderSize;
    if (extension) {
      WriteFragmentExtension(m_sendBuffer + kHeaderSize, m_sequence, static_cast<uint32_t>(length),
                             static_cast<uint16_t>(count), static_cast<uint16_t>(index));
      header = kFragmentHeaderSize;
    }
    memcpy(m_sendBuffer + header, frame + offset, size);
    SendToAll(m_sendBuffer, header + size);
  }
  // Reached only when every piece went out; a Close midway returns above and leaves the numbers as
  // they were.
  std::lock_guard<std::mutex> guard(m_lock);
  m_sequence = static_cast<uint16_t>(m_sequence + 1);
  m_timestamp += timestampStep;
  ++m_counters.framesSent;
  return RTP_OK;
}

// A lock of its own lets DeliverSelfData read the entry without holding the transport's locks.
void RtpTransport::SetSelfDataEntry(SelfDataEntry entry, void* context) {
  std::lock_guard<std::mutex> guard(m_entryLock);
  m_selfDataEntry = entry;
  m_selfDataContext = context;
}

// waitMs 0 reads without waiting; otherwise it waits once for readability. It then reads until
// nothing is pending, the socket fails or 4096 datagrams were read, and delivers self-data only
// after the receive lock is released.
int RtpTransport::ProcessIncoming(uint32_t waitMs) {
  {
    std::lock_guard<std::recursive_mutex> receiving(m_receiveLock);
    if (!m_open || !m_socket) return RTP_ERR_NOT_OPEN;
    if (waitMs == 0 || m_socket->WaitReadable(waitMs)) {
      for (int pass = 0; pass < kMaxDatagramsPerPass; ++pass) {
        uint32_t ip = 0;
        uint16_t port = 0;
        int got = m_socket->ReceiveFrom(m_receiveBuffer, sizeof(m_receiveBuffer), &ip, &port);
        if (got < 0) break;   // nothing more pending, or the socket failed
        if (got == 0) continue;  // an empty datagram carries nothing
        AddDatagram(m_receiveBuffer, got, ip, port);
      }
    }
  }
  DeliverSelfData();
  return RTP_OK;
}

void RtpTransport::DeliverSelfData() {
  std::vector<tagSelfData> pending;
  {
    std::lock_guard<std::recursive_mutex> receiving(m_receiveLock);
    if (m_selfData.empty()) return;
    // Swapped out under the receive lock, so datagrams arriving during delivery start a new list.
    pending.swap(m_selfData);
  }
  SelfDataEntry entry;
  void* context;
  {
    std::lock_guard<std::mutex> guard(m_entryLock);
    entry = m_selfDataEntry;
    context = m_selfDataContext;
  }
  // Called without the transport's locks: the entry may call back into it.
  if (entry)
    for (const tagSelfData& data : pending)
      entry(context, data.bytes.data(), static_cast<int>(data.bytes.size()), data.ip, data.port);
}

// Runs under the receive lock. m_knownSenders is a private copy refreshed only when the version
// moved, so most datagrams do not take m_lock; the version is read again under the lock so the
// copy and its version agree.
bool RtpTransport::FromKnownSender(uint32_t ip, uint16_t port) {
  uint32_t version = m_destinationsVersion.load();
  if (version != m_knownSendersVersion) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_knownSenders = m_destinations;
    m_knownSendersVersion = m_destinationsVersion.load();
  }
  // Before any destination is given (receiving only) every sender is heard;
  // afterwards only the peers this side sends to.
  if (m_knownSenders.empty()) return true;
  for (const tagRtpDestination& d : m_knownSenders)
    if (d.ip == ip && d.port == port) return true;
  return false;
}

// Checks run in order: size, self-data copy, RTP parse, sender filter, then fragment or whole
// packet. The lock is recursive because ProcessIncoming already holds it when it calls this.
void RtpTransport::AddDatagram(const uint8_t* bytes, int length, uint32_t ip, uint16_t port) {
  std::lock_guard<std::recursive_mutex> receiving(m_receiveLock);
  if (!bytes || length <= 0) return;
  ++m_counters.datagramsReceived;
  if (length > kMaxDatagram) {
    KadrelTrace("接收数据长度错误 len2=%d,len=%d\n", length, kMaxDatagram);
    ++m_counters.oversized;
    return;
  }
  // Self-data is known by its first two bytes alone and copied before the other checks, so it is
  // delivered even from senders the filter drops; a copy that cannot be allocated is skipped.
  if (length > kHeaderSize && bytes[0] == kVersionByte && bytes[1] == kPayloadSelfData) {
    try {
      m_selfData.push_back(tagSelfData{std::vector<uint8_t>(bytes, bytes + length), ip, port});
    } catch (const std::bad_alloc&) {
    }
  }
  tagRtpView view;
  if (!ParseDatagram(bytes, length, &view)) {
    ++m_counters.notRtp;
    return;
  }
  if (!FromKnownSender(ip, port)) {
    ++m_counters.unknownSender;
    return;
  }
  // Every extension goes to the table; one without 2 words is counted as an invalid fragment.
  if (view.hasExtension) {
    std::unique_ptr<RtpPacket> frame;
    RtpFragmentResult result = m_table.Reassemble(view, ip, port, &frame);
    // The table's gauges are copied after each fragment so Stats can report them.
    m_counters.slotsInUse = m_table.SlotsInUse();
    m_counters.framesEvicted = m_table.FramesEvicted();
    switch (result) {
      case RTP_FRAGMENT_COMPLETE:
        ++m_counters.framesCompleted;
        InsertOrdered(std::move(frame));
        break;
      case RTP_FRAGMENT_DUPLICATE: ++m_counters.duplicateFragments; break;
      case RTP_FRAGMENT_INVALID: ++m_counters.invalidFragments; break;
      // Stored fragments and out-of-memory drops are not counted.
      default: break;
    }
    return;
  }
  // A copy is needed because m_receiveBuffer is reused for the next datagram; MakeRtpPacket parses
  // it again so the view points into the copy.
  std::unique_ptr<uint8_t[]> copy(new (std::nothrow) uint8_t[length]);
  if (!copy) return;
  memcpy(copy.get(), bytes, length);
  InsertOrdered(MakeRtpPacket(std::move(copy), length, ip, port));
}

void RtpTransport::InsertOrdered(std::unique_ptr<RtpPacket> packet) {
  // A null packet from a failed parse or allocation is ignored; a duplicate from the same sender
  // is released and counted.
  if (packet && !m_ordered.InsertOrdered(std::move(packet))) ++m_counters.duplicatePackets;
}

std::unique_ptr<RtpPacket> RtpTransport::PopPacket() {
  std::lock_guard<std::recursive_mutex> receiving(m_receiveLock);
  // Lowest waiting sequence number first, in serial-number order across the 16-bit wrap.
  return m_ordered.PopLowest();
}

tagRtpTransportStats RtpTransport::Stats() const {
  tagRtpTransportStats s;
  s.framesSent = m_counters.framesSent;
  s.datagramsSent = m_counters.datagramsSent;
  s.datagramsReceived = m_counters.datagramsReceived;
  s.oversized = m_counters.oversized;
  s.notRtp = m_counters.notRtp;
  s.unknownSender = m_counters.unknownSender;
  s.invalidFragments = m_counters.invalidFragments;
  s.duplicateFragments = m_counters.duplicateFragments;
  s.duplicatePackets = m_counters.duplicatePackets;
  s.framesCompleted = m_counters.framesCompleted;
  s.framesEvicted = m_counters.framesEvicted;
  // slotsInUse and framesEvicted are as of the last fragment handled, not read from the table now.
  s.slotsInUse = m_counters.slotsInUse;
  return s;
}
