// The protocol core's sender of custom pictures (IMsgtoIM slot 7): the
// pictures a chat message carries go to the peer before the message itself.
// Operations in slot order; GUI thread only.
#pragma once

#include <cstdint>

// A picture event (id: the peer; code and text are the core's).
typedef int (*PFN_CUSTOM_FILE_EVENT)(void* user, int64_t id, int code, const char* text);

class ICustomFileControl {
 public:
  virtual void SetEventCallback(PFN_CUSTOM_FILE_EVENT callback, void* user) = 0;
  // Where received pictures are kept.
  virtual void SetPictureFolder(const char* folder) = 0;
  // Sends one picture of a message to the peer; the result is the core's.
  virtual int SendCustomFile(int64_t peerId, const char* path, long size) = 0;
  // The chat with the peer closed: pictures still on their way are dropped.
  virtual void CloseChat(int64_t peerId) = 0;
};
