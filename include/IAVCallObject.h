// The protocol core's call objects: IAVCallObject (IMsgtoIM slot 6) and
// ITAudioVideo (slot 8) take the same operations in the same slot order; the
// chat library's call controller uses one of them, chosen by "VideoType".
// Events and frames arrive on the core's threads. Portable header (no
// <windows.h>): window handles cross as void*.
#pragma once

#include <cstdint>

#include "ImCallRecords.h"

class CPlayerLibrary;

// Events: 1280 invitation, 1281 reply, 1282 hang-up (packet = the record,
// owned by the core), 2 status text, 3 media connected (packet = a
// zero-terminated text). The result is ignored.
typedef int (*CallEventCallback)(void* user, uint16_t event, void* packet);

// A video frame, valid during the callback only.
struct VideoFrameInfo {
  void* pPixels = nullptr;
  int nSize = 0;  // bytes at pPixels
  int nWidth = 0;
  int nHeight = 0;  // negative: top-down rows
  uint16_t wBits = 0;  // 16, 24 or 32
};
typedef int (*MediaCallback)(void* user, VideoFrameInfo* frame);

// Kinds of SetMediaCallback.
enum { CALL_MEDIA_STATUS = 0, CALL_MEDIA_LOCAL_FRAMES = 1, CALL_MEDIA_PEER_FRAMES = 3 };
// Modes of SetMediaMode: a movie or a song starts or stops playing into the call.
enum { CALL_PLAY_MOVIE = 1, CALL_PLAY_SONG = 2, CALL_STOP_MOVIE = 3, CALL_STOP_SONG = 4 };
// Kind of GetMediaFormat that fills an 18-byte WAVEFORMATEX.
enum { CALL_FORMAT_AUDIO = 11 };

// The voice control of a call (GetVoiceControl): only slot 18 is used.
class ICallVoiceControl {
 public:
  virtual void Unused0() {}
  virtual void Unused1() {}
  virtual void Unused2() {}
  virtual void Unused3() {}
  virtual void Unused4() {}
  virtual void Unused5() {}
  virtual void Unused6() {}
  virtual void Unused7() {}
  virtual void Unused8() {}
  virtual void Unused9() {}
  virtual void Unused10() {}
  virtual void Unused11() {}
  virtual void Unused12() {}
  virtual void Unused13() {}
  virtual void Unused14() {}
  virtual void Unused15() {}
  virtual void Unused16() {}
  virtual void Unused17() {}
  // 1: the local voice goes out; 0: it is muted.
  virtual void EnableVoice(int on) = 0;  // 18

 protected:
  ~ICallVoiceControl() = default;
};

#define VESK_CALL_OBJECT_SLOTS                                                                   \
  virtual void SetEventCallback(CallEventCallback callback, void* user) = 0;       /* 0 */     \
  virtual void SetMediaCallback(uint8_t kind, MediaCallback callback, void* user) = 0; /* 1 */ \
  virtual void Invite(_STRU_AV_INVITE* invite) = 0;                                /* 2 */     \
  virtual void Reply(_STRU_AV_REPLY* reply) = 0;                                   /* 3 */     \
  virtual void HangUp(_STRU_AV_HANGUP* hangup) = 0;                                /* 4 */     \
  virtual int StartMedia() = 0;                                                    /* 5 */     \
  virtual CPlayerLibrary* GetPlayer() = 0;                                         /* 6 */     \
  virtual void SetMediaMode(int mode) = 0;                                         /* 7 */     \
  virtual void GetMediaFormat(uint8_t kind, void* out) = 0;                        /* 8 */     \
  virtual ICallVoiceControl* GetVoiceControl() = 0;                                /* 9 */     \
  virtual int Reserved10() = 0;                                                    /* 10 */    \
  /* true: the core draws the local video in the first window, the peer's in the second */     \
  virtual bool SetVideoWindows(void* localWindow, void* peerWindow) = 0;           /* 11 */

class IAVCallObject {
 public:
  VESK_CALL_OBJECT_SLOTS
 protected:
  ~IAVCallObject() = default;
};

class ITAudioVideo {
 public:
  VESK_CALL_OBJECT_SLOTS
 protected:
  ~ITAudioVideo() = default;
};
