// The UDP socket object of the socket manager Portly. Callers reach it only
// through this operation table, so the slot order is fixed: position n of the
// table is the n-th virtual function below. Slots that the file-transfer
// library does not use are kept as reserved entries to hold the positions.
// Portable header (no <windows.h>): the host build implements it natively.
#pragma once

class IUdpSocket {
 public:
  virtual int GetKind() = 0;                                        // 0: 1 for UDP
  virtual void Release() = 0;                                       // 1
  virtual int SetProxyType(unsigned short type) = 0;                // 2
  virtual bool SetProxyServer(const char* host, unsigned short port,
                              const char* user, const char* password) = 0;  // 3
  virtual bool Create() = 0;                                        // 4
  virtual bool IsCreated() = 0;                                     // 5
  virtual bool Bind(const char* address, unsigned short port) = 0;  // 6
  virtual bool SendTo(const void* data, int length, const char* address,
                      unsigned short port) = 0;                     // 7
  virtual int GetLastSocketError() = 0;                             // 8
  virtual bool SendToViaProxy(const void* data, int length, const char* address,
                              unsigned short port) = 0;             // 9
  virtual bool SetReceiveTimeout(int milliseconds) = 0;             // 10
  // length: in the buffer size, out the bytes received; fromAddress holds at
  // least 30 bytes; flag 0 for a direct datagram. False when none arrived
  // within the receive timeout.
  virtual bool ReceiveFrom(void* buffer, int* length, char* fromAddress, int* fromPort,
                           int* flag) = 0;                          // 11
  virtual bool GetOption(int level, int option, int* value, int* size) = 0;        // 12
  virtual bool SetOption(int level, int option, const int* value, int size) = 0;   // 13
  virtual void Shutdown() = 0;                                      // 14
  virtual void CloseSocket() = 0;                                   // 15
  virtual int Reserved16() = 0;
  virtual int Reserved17() = 0;
  virtual int Reserved18() = 0;
  virtual int Reserved19() = 0;
  virtual int Reserved20() = 0;
  virtual int Reserved21() = 0;
  virtual int Reserved22() = 0;
  virtual unsigned short GetProxyPort() = 0;                        // 23
  virtual int Reserved24() = 0;
  virtual int Reserved25() = 0;
  virtual int Reserved26() = 0;
  virtual int Reserved27() = 0;
  virtual int Reserved28() = 0;
  virtual unsigned short GetLocalPort() = 0;                        // 29
};

// Socket levels and options as Winsock numbers them; Portly maps them to the
// native ones.
enum {
  PORTLY_SOL_SOCKET = 0xffff,
  PORTLY_SO_SNDBUF = 0x1001,
  PORTLY_SO_RCVBUF = 0x1002,
};

// Creates a UDP socket object (not yet created as an OS socket). Null on failure.
IUdpSocket* PortlyCreateUdpSocket();
