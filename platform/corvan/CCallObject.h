// The protocol core's call: the invitation, reply and hang-up travel through
// the service to the peer's core; once a call is accepted each side opens
// its media, tells the other where it receives them (_STRU_AV_MEDIA_ADDR,
// relayed by the service) and the voice (and video, with a video engine)
// flows directly between the two clients. One call at a time: an invitation
// during a call is answered busy by the core itself. Incoming invitations
// reach the client with the media flag inverted (a video call as 0, a voice
// call as 1), which is what the chat library's pages expect.
//
// The client sees the call through one of two objects: IAVCallObject, which
// hands it the decoded frames of the camera and of the peer to draw
// (SetMediaCallback, kinds 1 and 3), or ITAudioVideo, which draws the video
// into the client's two windows itself (SetVideoWindows). The object the
// client last registered its events with (or called or answered through)
// picks the video engine of the next call. Portable.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "CVoiceLink.h"
#include "CPlayerLibrary.h"
#include "CallMediaRecord.h"
#include "IAVCallObject.h"

namespace corvan {

// The sound devices of a call: Sonvel on Windows, the tests' own elsewhere.
class ICallAudioSink {
 public:
  virtual ~ICallAudioSink() = default;
  virtual void OnCaptured(const int16_t* samples, int count) = 0;
  virtual void FillPlayback(int16_t* samples, int count) = 0;
};
class ICallAudio {
 public:
  virtual ~ICallAudio() = default;
  // Capture and playback in 20-ms frames; false when no device started.
  virtual bool Start(ICallAudioSink* sink) = 0;
  virtual void Stop() = 0;
};

// The video of a call: the camera and the peer's picture drawn in the
// windows of the page (Kadrel on Windows).
class ICallVideo {
 public:
  virtual ~ICallVideo() = default;
  // The port the peer's video is received on; 0 when there is no video.
  virtual uint16_t Start(void* localWindow, void* peerWindow) = 0;
  virtual void SetPeer(const std::string& address, uint16_t port) = 0;
  virtual void Stop() = 0;
};

// Where a frame engine hands its decoded frames (kind CALL_MEDIA_LOCAL_FRAMES
// or CALL_MEDIA_PEER_FRAMES; the frame is valid during the call only), on
// the engine's threads.
class ICallFrameSink {
 public:
  virtual ~ICallFrameSink() = default;
  virtual void OnVideoFrame(uint8_t kind, VideoFrameInfo& frame) = 0;
};

// What the call object needs of the core.
class ICallSignalPort {
 public:
  virtual ~ICallSignalPort() = default;
  // A call record to the service; false when it cannot go out.
  virtual bool SendCallRecord(_STRU_BASE& record) = 0;
};

// The call as one of the client's two objects (defined with the call).
template <class Interface, int Path>
class CCallFace;

class CCallObject : private ICallVoiceControl, private ICallAudioSink, private ICallFrameSink {
 public:
  enum EState { IDLE, CALLING, RINGING, ACTIVE };
  // The two ways the client sees the video.
  enum EVideoPath { FRAMES_TO_CLIENT = 0, DRAWN_IN_WINDOWS = 1 };

  explicit CCallObject(ICallSignalPort& port);
  ~CCallObject();

  void SetAudio(std::unique_ptr<ICallAudio> audio);
  // The engine that draws into the client's windows (ITAudioVideo).
  void SetVideo(std::unique_ptr<ICallVideo> video);
  // The engine whose decoded frames go to the client (IAVCallObject); it
  // hands them to FrameSink().
  void SetFrameVideo(std::unique_ptr<ICallVideo> video);
  ICallFrameSink& FrameSink() { return *this; }
  // The media player the pages play songs and movies with (before any call);
  // while one plays into the call its sound is mixed into what is sent.
  void SetPlayer(std::shared_ptr<CPlayerLibrary> player) { m_player = std::move(player); }
  // A call record from the service (on the core's delivery thread); false
  // when it was none.
  bool OnRecord(_STRU_BASE* record);
  // The core is going away: media stop, no further event.
  void Close();

  EState State();
  int64_t Peer();
  EVideoPath VideoPath();
  CVoiceLink& Voice() { return m_voice; }

  // The call as IMsgtoIM slot 6 and slot 8 hand it out.
  IAVCallObject* FramesObject();
  ITAudioVideo* WindowsObject();

  // The operations of both objects; path: the object they came through.
  void SetEventCallback(EVideoPath path, CallEventCallback callback, void* user);
  void SetMediaCallback(EVideoPath path, uint8_t kind, MediaCallback callback, void* user);
  void Invite(EVideoPath path, _STRU_AV_INVITE* invite);
  void Reply(EVideoPath path, _STRU_AV_REPLY* reply);
  void HangUp(_STRU_AV_HANGUP* hangup);
  int StartMedia();
  CPlayerLibrary* GetPlayer() { return m_player.get(); }
  void SetMediaMode(int mode);
  void GetMediaFormat(uint8_t kind, void* out);
  ICallVoiceControl* GetVoiceControl() { return this; }
  bool SetVideoWindows(EVideoPath path, void* localWindow, void* peerWindow);

 private:
  void EnableVoice(int on) override { m_voice.SetMuted(on == 0); }
  void OnCaptured(const int16_t* samples, int count) override;
  void FillPlayback(int16_t* samples, int count) override;
  void OnVideoFrame(uint8_t kind, VideoFrameInfo& frame) override;

  void OnInvite(_STRU_AV_INVITE& invite);
  void OnReply(_STRU_AV_REPLY& reply);
  void OnHangUp(_STRU_AV_HANGUP& hangup);
  void OnMediaAddress(const _STRU_AV_MEDIA_ADDR& address);
  // Opens this side's media and tells the peer where they arrive.
  void BeginMedia();
  void EndMedia();
  // With m_mediaLock held: the peer's addresses go to the open media.
  void ApplyPeerMedia();
  void SendMediaAddress(uint8_t kind, uint16_t port);
  // Calls the client's event callback (never under m_lock).
  void Notify(uint16_t event, void* packet);
  void NotifyText(uint16_t event, const char* text);

  ICallSignalPort& m_port;
  std::mutex m_lock;  // the state below
  EState m_state = IDLE;
  int64_t m_own = 0;
  int64_t m_peer = 0;
  uint8_t m_media1 = 0;  // as on the wire: 1 video call, 0 voice call
  uint8_t m_media2 = 0;
  bool m_mediaOpen = false;
  bool m_closed = false;
  EVideoPath m_path = FRAMES_TO_CLIENT;
  void* m_localWindow = nullptr;
  void* m_peerWindow = nullptr;
  std::atomic<int> m_mediaMode{0};
  std::mutex m_callbackLock;
  CallEventCallback m_callback = nullptr;
  void* m_callbackUser = nullptr;
  // The client's frame callbacks (kinds 0 to 3); a frame is handed over
  // under the lock, so none reaches a callback after it was replaced.
  // Declared before the engines, which hand frames in until they stop.
  std::mutex m_frameLock;
  struct tagMediaCallback {
    MediaCallback callback = nullptr;
    void* user = nullptr;
  } m_frameCallbacks[4];
  // Media: opened and closed only with m_mediaLock held, never m_lock.
  std::mutex m_mediaLock;
  std::unique_ptr<ICallAudio> m_audio;
  std::unique_ptr<ICallVideo> m_video;       // draws into the windows
  std::unique_ptr<ICallVideo> m_frameVideo;  // hands frames to the client
  ICallVideo* m_activeVideo = nullptr;       // the engine of the call under way
  std::unique_ptr<CCallFace<IAVCallObject, FRAMES_TO_CLIENT>> m_framesObject;
  std::unique_ptr<CCallFace<ITAudioVideo, DRAWN_IN_WINDOWS>> m_windowsObject;
  CVoiceLink m_voice;
  std::shared_ptr<CPlayerLibrary> m_player;
  // The song's frames sent to the peer, played here too (the player has no
  // sound device of its own); a few at most, older ones dropped.
  std::mutex m_songLock;
  std::deque<std::array<int16_t, kVoiceFrameSamples>> m_songPlayback;
  struct tagPeerMedia {
    std::string address;
    uint16_t port = 0;
  };
  tagPeerMedia m_peerVoice, m_peerVideo;
};

}  // namespace corvan
