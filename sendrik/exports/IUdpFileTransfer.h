// Sendrik's transfer object: the 27 operations that CreateSendrik's object
// offers, in their fixed slot order (slot n is the n-th virtual function), the
// two callback types and the status, answer and last-error codes.
// Portable header (no <windows.h>).
#pragma once

class IUdpSocket;

// fileName is the object's current file name. The result counts only for the
// question FT_STATUS_FILE_EXISTS (answer FT_ANSWER_*).
typedef int (*TransferStatusCallback)(void* user, int id, int code, const char* fileName);
typedef void (*UserDataCallback)(void* user, int id, const void* data, int len,
                                 const char* fromAddress, unsigned short fromPort, int flag);

enum {
  FT_STATUS_SEND_STARTED = 1100,
  FT_STATUS_SENT = 1110,
  FT_STATUS_SEND_FAILED = 1120,
  FT_STATUS_RECEIVE_STARTED = 1200,
  FT_STATUS_RECEIVED = 1210,
  FT_STATUS_FILE_EXISTS = 1220,
  FT_STATUS_PEER_REFUSED = 1250,
  FT_STATUS_PEER_SIZE_DIFFERS = 1260,
  FT_STATUS_RECEIVE_FAILED = 1270,
  FT_STATUS_CANCELLED_BY_PEER = 1300,

  FT_ANSWER_OVERWRITE = 2110,
  FT_ANSWER_RESUME = 2120,
  FT_ANSWER_RENAME = 2130,

  // Last errors (GetLastError): why the object's last file could not be
  // started or went wrong; 0 when it did not fail. The log line of each
  // failure gives the system's code (GetLastError, WSAGetLastError or errno)
  // beside it.
  FT_ERROR_CANNOT_READ_SOURCE = 3110,    // the sender cannot open its file (missing, held, no right)
  FT_ERROR_DISK_FULL = 3120,             // the receiver's disk is full
  FT_ERROR_CANNOT_READ_TARGET = 3130,    // the receiver cannot read the file that exists
  FT_ERROR_CANNOT_CREATE_TARGET = 3140,  // the receiver cannot create or write its files
  FT_ERROR_CANNOT_OPEN_SOCKET = 3150,    // Open could not make or bind the socket
  FT_ERROR_CANNOT_READ_BLOCK = 3160,     // the sender could not read a block of its file
  FT_ERROR_CANNOT_SEND = 3170,           // a block could not be sent to the peer
  FT_ERROR_NO_REQUEST = 3180,            // the receiver never asked for the file within 60 s
  FT_ERROR_RECEIVER_SILENT = 3190,       // 60 s without an acknowledgement from the receiver
  FT_ERROR_SENDER_SILENT = 3200,         // 60 s without a block from the sender
  FT_ERROR_PEER_NEVER_ANSWERED = 3210,   // the peer never answered the keep-alive within 60 s
};

class IUdpFileTransfer {
 public:
  virtual int Init() = 0;                                                        // 0
  virtual void Release() = 0;                                                    // 1
  virtual bool Open(const char* bindAddress, unsigned short port, bool isSender) = 0;  // 2
  virtual void Close() = 0;                                                      // 3
  virtual bool StartFile(const char* path, int size) = 0;                        // 4
  virtual bool Cancel() = 0;                                                     // 5
  virtual void SetCallback(TransferStatusCallback callback, void* user) = 0;     // 6
  virtual void SetUserDataCallback(UserDataCallback callback, void* user) = 0;   // 7
  virtual int GetLastError() = 0;                                                // 8
  virtual bool GetProgress(float* kilobytesPerSecond, float* fraction, int* secondsLeft) = 0;  // 9
  virtual bool SetProxy(unsigned char type, const char* host, unsigned short port,
                        const char* user, const char* password) = 0;             // 10
  virtual bool IsOpen() = 0;                                                     // 11
  virtual bool SetPeer(const char* address, unsigned short port, int viaProxy) = 0;  // 12
  virtual bool GetLocalPort(unsigned short* out) = 0;                            // 13
  virtual bool GetProxyPort(unsigned short* out) = 0;                            // 14
  virtual void Reserved15(int, int) = 0;                                         // 15
  virtual bool SetSaveFolder(const char* folder) = 0;                            // 16
  virtual const char* GetSaveFolder() = 0;                                       // 17
  virtual bool SendUserData(const void* data, int len, const char* address,
                            unsigned short port, int viaProxy) = 0;              // 18
  virtual int GetId() = 0;                                                       // 19
  virtual const char* GetFileName() = 0;                                         // 20
  virtual IUdpSocket* GetSocket() = 0;                                           // 21
  virtual bool OpenSecondChannel(unsigned short port) = 0;                       // 22
  virtual bool SendUserDataSecond(const void* data, int len, const char* address,
                                  unsigned short port) = 0;                      // 23
  virtual bool SetSecondPeer(const char* address, unsigned short port) = 0;      // 24
  virtual bool EnableSecondChannel() = 0;                                        // 25
  virtual bool GetSecondLocalPort(unsigned short* out) = 0;                      // 26
};

// The library's only export (a plain C name): tag must be "FT_INIT" with its NUL.
extern "C" bool CreateSendrik(const char* tag, IUdpFileTransfer** out);
