// The protocol core's custom-picture sender and receiver (ICustomFileControl):
// a picture of an outgoing message is read whole (bounded), named by its
// digest as the input view names it, and its pieces go to the service from
// a thread of its own, a few every round, so a large picture neither blocks
// the window nor floods the link. Arriving pieces are put together; a
// picture whose bytes match its name is written under that name into the
// own picture folder (a temporary file renamed, so a view never reads half a
// picture), and the pictures of arriving messages are pointed there: the
// views show each one as soon as its file is there. Portable.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "CoreThread.h"
#include "ICustomFileControl.h"
#include "PictureChunks.h"
#include "ProtocolRecords.h"

namespace corvan {

// What the picture object needs of the core.
class IPictureChunkPort {
 public:
  virtual ~IPictureChunkPort() = default;
  // To the service (or the built-in service); false when it cannot go out.
  virtual bool SendPictureChunk(_STRU_PICTURE_CHUNK& chunk) = 0;
};

class CCustomPictures : public ICustomFileControl {
 public:
  enum { kPiecesPerRound = 5, kRoundMs = 100 };

  // ownThread false: no sending thread; the caller drives SendRound (tests,
  // which must know when pieces go).
  explicit CCustomPictures(IPictureChunkPort& port, bool ownThread = true);
  ~CCustomPictures();

  void SetEventCallback(PFN_CUSTOM_FILE_EVENT callback, void* user) override;
  void SetPictureFolder(const char* folder) override;
  int SendCustomFile(int64_t peerId, const char* path, long size) override;
  void CloseChat(int64_t peerId) override;
  int SendGroupCustomFile(int32_t communityId, const char* path, long size) override;
  void CloseGroupChat(int32_t communityId) override;

  // From the delivery thread: the logged-in account (its pictures' folder).
  void SetOwnId(int64_t own);
  // A piece from the service.
  void OnChunk(_STRU_PICTURE_CHUNK& chunk);
  // An arriving message (1310 or 1262): each picture's path is set to where
  // its file is (or will be) kept, or emptied when its name is not one a
  // picture may have. Other records are left alone.
  void PointPictures(_STRU_BASE* record);
  // "<parent of the picture folder>/<own id>/Images", empty while either is unknown.
  std::string OwnFolder();
  // Ends the sending thread; what waits is dropped.
  void Stop();
  // One round of the sending thread: up to max pieces go out.
  size_t SendRound(size_t max);

 private:
  int Queue(const tagPictureTarget& to, const char* path, long size);
  void Run();
  std::string OwnFolderLocked() const;

  IPictureChunkPort& m_port;
  std::mutex m_lock;
  std::condition_variable m_wake;
  PFN_CUSTOM_FILE_EVENT m_callback = nullptr;
  void* m_callbackUser = nullptr;
  std::string m_pictureFolder;
  int64_t m_own = 0;
  CPictureOutbox m_outbox;
  CPictureAssembler m_assembler;
  bool m_stop = false;
  const bool m_ownThread;
  CCoreThread m_thread{"pictures"};
  std::mutex m_sendLock;  // one round at a time
};

// Reads a whole picture file of at most kMaxPictureBytes; false when it
// cannot be read, is empty or is larger.
bool ReadPictureFile(const std::string& path, std::string& bytes);
// Writes bytes as folder/name through a temporary file renamed into place
// (the folder is made when missing); false when it could not.
bool WritePictureFile(const std::string& folder, const std::string& name, const std::string& bytes);

}  // namespace corvan
