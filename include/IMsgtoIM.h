// The protocol core's boundary: its entry, its interface IMsgtoIM and the
// queue sink through which it delivers notices.
#pragma once

#include <cstdint>

#include "ImRecordBase.h"

// Objects the core hands out; their operations belong to the call and
// file-transfer pages.
class IFileTransfer;
class IAVCallObject;
class ICustomFileControl;
class ITAudioVideo;

// Implemented by the client's event queue; called on the core's own thread.
class IMsgQueueSink {
 public:
  // The first argument is ignored (the command is read from the record).
  // Returns non-zero when the wake-up of the GUI thread was posted.
  virtual int OnCoreMsg(int command, _STRU_BASE* record) = 0;
};

// The core's interface, in its slot order (slots 1 and 3 are not used by the
// client). No virtual destructor: the core releases itself through Release.
class IMsgtoIM {
 public:
  // The record lives on the caller's stack; the core copies what it keeps.
  virtual int SendCommand(int command, _STRU_BASE* record) = 0;
  virtual int Reserved1() = 0;
  // No further calls into the core and no further notices after this.
  virtual void Release() = 0;
  virtual int Reserved3() = 0;
  virtual IFileTransfer* CreateFileTransfer() = 0;
  virtual void ReleaseFileTransfer(int64_t transferId) = 0;
  virtual IAVCallObject* GetAVCallObject() = 0;
  virtual ICustomFileControl* GetCustomFileControl() = 0;
  virtual ITAudioVideo* GetAudioVideo() = 0;
};

// The entry, exported as "_KDIMDLLInit@8": keeps the sink and stores the
// core's interface through the second argument. Its result is not used.
#if defined(_WIN32)
#define IM_CORE_CALL __stdcall
#else
#define IM_CORE_CALL
#endif
typedef int(IM_CORE_CALL* PFN_KDIMDLLINIT)(IMsgQueueSink* sink, IMsgtoIM** core);
#define IM_CORE_ENTRY_NAME "_KDIMDLLInit@8"
