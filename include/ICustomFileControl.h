// The protocol core's sender of custom pictures (IMsgtoIM slot 7): the
// pictures a chat message carries go to the peer before the message itself.
// Operations in slot order; called on the GUI thread.
//
// A group's pictures go through the group operations at the end: a group id
// passed as a user id could name a user of the same number.
#pragma once

#include <cstdint>

// A picture event (id: the peer or the group; code: one of ECustomFileEvent;
// text: the picture's file name). Called on the core's own thread.
typedef int (*PFN_CUSTOM_FILE_EVENT)(void* user, int64_t id, int code, const char* text);

enum ECustomFileEvent {
  CUSTOM_FILE_ARRIVED = 1,  // a picture from the peer is now in the picture folder
};

// Results of the send operations.
enum ECustomFileResult {
  CUSTOM_FILE_FAILED = 0,   // no picture, unreadable, too large, or not a picture file
  CUSTOM_FILE_QUEUED = 1,   // on its way
  CUSTOM_FILE_ALREADY = 2,  // sent to this peer in this chat before: not sent again
};

class ICustomFileControl {
 public:
  virtual void SetEventCallback(PFN_CUSTOM_FILE_EVENT callback, void* user) = 0;
  // Where received pictures are kept: the core keeps each account's apart,
  // in "<parent of folder>\<own id>\Images" (the folder given is
  // "<program folder>\Users\Images").
  virtual void SetPictureFolder(const char* folder) = 0;
  // Sends one picture of a message to the peer (a user).
  virtual int SendCustomFile(int64_t peerId, const char* path, long size) = 0;
  // The chat with the peer closed: pictures still on their way are dropped.
  virtual void CloseChat(int64_t peerId) = 0;
  // The same for a group's chat: to every member of the group.
  virtual int SendGroupCustomFile(int32_t communityId, const char* path, long size) = 0;
  virtual void CloseGroupChat(int32_t communityId) = 0;
};
