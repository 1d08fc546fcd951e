// The protocol core's call object behind IAVCallObject and ITAudioVideo: the
// invitation, reply and hang-up travel through the service to the peer's
// core; once a call is accepted each side opens its media, tells the other
// where it receives them (_STRU_AV_MEDIA_ADDR, relayed by the service) and
// the voice (and video, with a video engine) flows directly between the two
// clients. One call at a time: an invitation during a call is answered busy
// by the core itself. Incoming invitations reach the client with the media
// flag inverted (a video call as 0, a voice call as 1), which is what the
// chat library's pages expect. Portable.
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

// What the call object needs of the core.
class ICallSignalPort {
 public:
  virtual ~ICallSignalPort() = default;
  // A call record to the service; false when it cannot go out.
  virtual bool SendCallRecord(_STRU_BASE& record) = 0;
};

class CCallObject : public IAVCallObject, public ITAudioVideo, private ICallVoiceControl, private ICallAudioSink {
 public:
  enum EState { IDLE, CALLING, RINGING, ACTIVE };

  explicit CCallObject(ICallSignalPort& port);
  ~CCallObject();

  void SetAudio(std::unique_ptr<ICallAudio> audio);
  void SetVideo(std::unique_ptr<ICallVideo> video);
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
  CVoiceLink& Voice() { return m_voice; }

  void SetEventCallback(CallEventCallback callback, void* user) override;
  void SetMediaCallback(uint8_t kind, MediaCallback callback, void* user) override;
  void Invite(_STRU_AV_INVITE* invite) override;
  void Reply(_STRU_AV_REPLY* reply) override;
  void HangUp(_STRU_AV_HANGUP* hangup) override;
  int StartMedia() override;
  CPlayerLibrary* GetPlayer() override { return m_player.get(); }
  void SetMediaMode(int mode) override;
  void GetMediaFormat(uint8_t kind, void* out) override;
  ICallVoiceControl* GetVoiceControl() override { return this; }
  int Reserved10() override { return 0; }
  bool SetVideoWindows(void* localWindow, void* peerWindow) override;

 private:
  void EnableVoice(int on) override { m_voice.SetMuted(on == 0); }
  void OnCaptured(const int16_t* samples, int count) override;
  void FillPlayback(int16_t* samples, int count) override;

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
  void* m_localWindow = nullptr;
  void* m_peerWindow = nullptr;
  std::atomic<int> m_mediaMode{0};
  std::mutex m_callbackLock;
  CallEventCallback m_callback = nullptr;
  void* m_callbackUser = nullptr;
  // Media: opened and closed only with m_mediaLock held, never m_lock.
  std::mutex m_mediaLock;
  std::unique_ptr<ICallAudio> m_audio;
  std::unique_ptr<ICallVideo> m_video;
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
