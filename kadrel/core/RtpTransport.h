// Kadrel's network layer: one UDP socket, bound from a requested port
// upward, that sends every video frame as RTP to all destinations (frames
// longer than 500 bytes in 500-byte fragments), sends single raw datagrams
// (keep-alive, self data), and reads arriving datagrams: self data goes to
// the self-data entry, fragments are rebuilt in the reassembly table, and
// complete packets wait in sequence order to be taken.
//
// Threads: the sending side (SendFragmented, SendRaw, the destinations) works
// under one lock; the receiving side (ProcessIncoming, PopPacket) belongs to
// one receive thread. Bind and Close may come from any thread.
#pragma once

#include "IRtpSocket.h"
#include "RtpOrderedList.h"
#include "RtpPacket.h"
#include "RtpReassemblyTable.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <random>
#include <vector>

// Results of the transport's operations.
enum {
  RTP_OK = 0,
  RTP_ERR_NO_MEMORY = -1,
  RTP_ERR_NO_SOCKET = -4,
  RTP_ERR_NO_PORT = -5,
  RTP_ERR_NOT_OPEN = -25,
  RTP_ERR_ALREADY_OPEN = -26,
  RTP_ERR_RECEIVE_BUFFER = -29,
};

struct tagRtpDestination {
  uint32_t ip;    // host order
  uint16_t port;
};

// What the transport counted since it was built (read from any thread).
struct tagRtpTransportStats {
  uint64_t framesSent;
  uint64_t datagramsSent;       // every datagram to every destination, raw ones included
  uint64_t datagramsReceived;   // non-empty datagrams read from the socket
  uint64_t oversized;           // longer than 1500 bytes: dropped
  uint64_t notRtp;              // did not parse: dropped
  uint64_t unknownSender;       // from no destination while destinations exist: dropped
  uint64_t invalidFragments;
  uint64_t duplicateFragments;
  uint64_t duplicatePackets;
  uint64_t framesCompleted;     // frames rebuilt from fragments
  uint64_t framesEvicted;       // incomplete frames dropped to make room
  int slotsInUse;
};

class RtpTransport {
 public:
  typedef void (*SelfDataEntry)(void* context, const uint8_t* bytes, int length, uint32_t ip,
                                uint16_t port);

  // Sockets come from factory (the native socket, or a test's).
  explicit RtpTransport(RtpSocketFactory factory);
  ~RtpTransport();
  RtpTransport(const RtpTransport&) = delete;
  RtpTransport& operator=(const RtpTransport&) = delete;

  // Binds from port upward (port 0: any free port). RTP_OK or an RTP_ERR_ code.
  int Bind(uint16_t port);
  // Closes the socket and forgets the destinations; RTP_ERR_NOT_OPEN when closed.
  int Close();
  // One datagram as it stands to ip:port. RTP_OK also when the send fails;
  // -1 for a length outside 1 to 614400.
  int SendRaw(const uint8_t* bytes, int length, uint32_t ip, uint16_t port);
  // One frame to every destination (newest first). A frame outside 1 to
  // 614400 bytes sends nothing and is RTP_OK.
  int SendFragmented(const uint8_t* frame, int length, uint8_t payloadType, uint8_t marker,
                     uint32_t timestampStep);
  // RTP_OK (also when present) or RTP_ERR_NO_MEMORY.
  int AddDestination(uint32_t ip, uint16_t port);
  void ClearDestinations();
  std::vector<tagRtpDestination> Destinations();

  // Receive thread: waits up to waitMs for datagrams, then reads every one
  // pending. RTP_OK or RTP_ERR_NOT_OPEN.
  int ProcessIncoming(uint32_t waitMs);
  // Receive thread: the waiting packet with the lowest sequence number, or null.
  std::unique_ptr<RtpPacket> PopPacket();
  // Handles one datagram as if it had been read from ip:port (the receive
  // thread's path after the socket; also for tests and fuzzing).
  void AddDatagram(const uint8_t* bytes, int length, uint32_t ip, uint16_t port);

  bool IsOpen() const { return m_open.load(); }
  // The socket's system code behind the latest failed Bind (0: none given).
  int LastSocketError() const { return m_lastSocketError.load(); }
  uint16_t BoundPort() const { return m_boundPort.load(); }
  void SetSelfDataEntry(SelfDataEntry entry, void* context);
  tagRtpTransportStats Stats() const;
  // The numbers of the next frame (normally random at each bind).
  void SetNextNumbers(uint16_t sequence, uint32_t timestamp);

 private:
  void SendToAll(const uint8_t* datagram, int length);
  bool FromKnownSender(uint32_t ip, uint16_t port);
  void InsertOrdered(std::unique_ptr<RtpPacket> packet);
  void DeliverSelfData();

  RtpSocketFactory m_factory;

  // Sending side and destinations.
  std::mutex m_lock;
  std::unique_ptr<IRtpSocket> m_socket;
  std::vector<tagRtpDestination> m_destinations;  // newest first
  std::atomic<uint32_t> m_destinationsVersion{0};
  uint16_t m_sequence = 0;
  uint32_t m_timestamp = 0;
  std::mt19937 m_random;
  uint8_t m_sendBuffer[rtp::kFragmentHeaderSize + rtp::kFragmentPayload];

  // Receiving side: one thread at a time (Bind and Close take this lock too).
  std::recursive_mutex m_receiveLock;
  uint8_t m_receiveBuffer[rtp::kMaxDatagram + 1];
  RtpReassemblyTable m_table;
  RtpOrderedList m_ordered;
  std::vector<tagRtpDestination> m_knownSenders;   // copy of the destinations
  uint32_t m_knownSendersVersion = ~0u;
  struct tagSelfData {
    std::vector<uint8_t> bytes;
    uint32_t ip;
    uint16_t port;
  };
  std::vector<tagSelfData> m_selfData;  // read in this pass, handed out after it

  std::mutex m_entryLock;
  SelfDataEntry m_selfDataEntry = nullptr;
  void* m_selfDataContext = nullptr;

  std::atomic<bool> m_open{false};
  std::atomic<int> m_lastSocketError{0};
  std::atomic<uint16_t> m_boundPort{0};

  struct tagCounters {
    std::atomic<uint64_t> framesSent{0}, datagramsSent{0}, datagramsReceived{0}, oversized{0},
        notRtp{0}, unknownSender{0}, invalidFragments{0}, duplicateFragments{0},
        duplicatePackets{0}, framesCompleted{0}, framesEvicted{0};
    std::atomic<int> slotsInUse{0};
  } m_counters;
};
