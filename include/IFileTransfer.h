// The protocol core's transfer object: one per file a user sends or is
// offered, handed out by IMsgtoIM slot 4 and released by slot 5 with the id
// that slot 0 gave. Operations in their fixed slot order. Status codes are
// the transfer library's (1110 ... 1300, the answers 2110/2120 to 1220 and
// the last errors 3110 ... 3140) plus the core's own below.
// Portable header (no <windows.h>).
#pragma once

#include <cstdint>

// The same type as the transfer library's status callback: the result counts
// only for the question 1220 (the file exists: 2110 overwrite, 2120 resume).
typedef int (*TransferStatusCallback)(void* user, int id, int code, const char* fileName);
// The second callback the rows register; the core never needs its answer.
typedef int (*TransferSecondCallback)(void* user, int id, int code, const char* text);

enum {
  FT_CORE_UNDER_WAY = 4110,       // the offer went out, the peer has not answered yet
  FT_CORE_PEER_REFUSED = 4120,    // the peer refused the file
  FT_CORE_PEER_CANCELLED = 4130,  // the peer cancelled before or while the data flowed
};

enum { FT_ANSWER_ACCEPT_OFFER = 1, FT_ANSWER_REFUSE_OFFER = 2 };

class IFileTransfer {
 public:
  // A new transfer with the peer; the id (never 0 on success) names it to
  // IMsgtoIM::ReleaseFileTransfer.
  virtual int64_t Open(int64_t peer, bool send) = 0;                                  // 0
  // Sender: the file's full path and size. Receiver: the offered name and size.
  virtual void SetFile(const char* pathOrName, int size) = 0;                          // 1
  // Sender: offers the file. Receiver (after accepting): the data starts.
  virtual void Start() = 0;                                                            // 2
  // nothingYet: 1 when no status has been reported yet.
  virtual void Cancel(int nothingYet) = 0;                                             // 3
  virtual void SetStatusCallback(TransferStatusCallback callback, void* user) = 0;     // 4
  virtual void SetSecondCallback(TransferSecondCallback callback, void* user) = 0;     // 5
  // The last error of this transfer (3110 ... 3140), 0 when none.
  virtual int GetLastError() = 0;                                                      // 6
  // Receiver: answer (FT_ANSWER_*) to the offer of that request id and tag.
  virtual void AnswerOffer(uint8_t answer, int64_t requestId, uint16_t tag) = 0;       // 7
  // Receiver: the folder the file is stored in.
  virtual void SetFolder(const char* folder) = 0;                                      // 8
  // Speed in KB/s and fraction done (0 to 1); false (outputs untouched)
  // while no data flows.
  virtual bool GetProgress(float* speed, float* fraction, int* secondsLeft) = 0;       // 9
  // Ends the transfer before the object is released: no callback afterwards.
  virtual void Close() = 0;                                                            // 10

 protected:
  ~IFileTransfer() = default;
};
