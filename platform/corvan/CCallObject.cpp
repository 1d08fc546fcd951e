/*
 * Runs one call's signalling and media for two client-facing faces, which forward every slot here
 * tagged with their video path. Client actions (Invite, Reply, HangUp, StartMedia) and records
 * from the port (through OnRecord) move the state between IDLE, CALLING, RINGING and ACTIVE, and
 * each change starts media with BeginMedia or stops them with EndMedia. m_lock guards call state,
 * m_callbackLock the event callback, m_frameLock the frame callbacks, m_mediaLock the engines and
 * peer addresses, and m_songLock the song queue. m_mediaLock may be taken before m_lock
 * (BeginMedia reaches SendMediaAddress), but every method here releases m_lock before it takes
 * m_mediaLock.
 */
#include "CCallObject.h"

#include <algorithm>
#include <cstring>

namespace corvan {
namespace {

const char kVoiceConnected[] = "\xD3\xEF\xD2\xF4\xD2\xD1\xBD\xD3\xCD\xA8";  // "语音已接通"
// "没有可用的声音设备，通话没有声音"
const char kNoSoundDevice[] =
    "\xC3\xBB\xD3\xD0\xBF\xC9\xD3\xC3\xB5\xC4\xC9\xF9\xD2\xF4\xC9\xE8\xB1\xB8\xA3\xAC\xCD\xA8\xBB\xB0\xC3\xBB\xD3\xD0"
    "\xC9\xF9\xD2\xF4";

// Song frames waiting to be played here (80 ms).
const size_t kMaxSongFrames = 4;

// Writes value low byte first; for example, 0x3E80 written as 4 bytes gives 80 3E 00 00.
void PutLe(uint8_t* out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[i] = uint8_t(value >> (8 * i));
}

}  // namespace

// One of the client's two objects: every slot goes to the call, with the
// object it came through where that matters.
template <class Interface, int Path>
class CCallFace final : public Interface {
 public:
  // Holds a reference only; the call owns both faces through unique_ptrs, so each face lives
  // exactly as long as its call.
  explicit CCallFace(CCallObject& call) : m_call(call) {}

  void SetEventCallback(CallEventCallback callback, void* user) override {
    m_call.SetEventCallback(kPath, callback, user);
  }
  void SetMediaCallback(uint8_t kind, MediaCallback callback, void* user) override {
    m_call.SetMediaCallback(kPath, kind, callback, user);
  }
  void Invite(_STRU_AV_INVITE* invite) override { m_call.Invite(kPath, invite); }
  void Reply(_STRU_AV_REPLY* reply) override { m_call.Reply(kPath, reply); }
  void HangUp(_STRU_AV_HANGUP* hangup) override { m_call.HangUp(hangup); }
  int StartMedia() override { return m_call.StartMedia(); }
  CPlayerLibrary* GetPlayer() override { return m_call.GetPlayer(); }
  void SetMediaMode(int mode) override { m_call.SetMediaMode(mode); }
  void GetMediaFormat(uint8_t kind, void* out) override { m_call.GetMediaFormat(kind, out); }
  ICallVoiceControl* GetVoiceControl() override { return m_call.GetVoiceControl(); }
  int Reserved10() override { return 0; }
  bool SetVideoWindows(void* localWindow, void* peerWindow) override {
    return m_call.SetVideoWindows(kPath, localWindow, peerWindow);
  }

 private:
  // Each instantiation turns its template number into the path, so every slot that cares tells the
  // call which face it came through.
  static constexpr CCallObject::EVideoPath kPath = static_cast<CCallObject::EVideoPath>(Path);
  CCallObject& m_call;
};

// Both faces are built up front, one per path, and share this single call state.
CCallObject::CCallObject(ICallSignalPort& port)
    : m_port(port),
      m_framesObject(new CCallFace<IAVCallObject, FRAMES_TO_CLIENT>(*this)),
      m_windowsObject(new CCallFace<ITAudioVideo, DRAWN_IN_WINDOWS>(*this)) {}

// Close clears the client's callbacks before media stop, so tearing down produces no client
// events.
CCallObject::~CCallObject() { Close(); }

IAVCallObject* CCallObject::FramesObject() { return m_framesObject.get(); }

ITAudioVideo* CCallObject::WindowsObject() { return m_windowsObject.get(); }

// Takes ownership under m_mediaLock, the lock BeginMedia and EndMedia hold while they use the
// engines; SetVideo and SetFrameVideo work the same way.
void CCallObject::SetAudio(std::unique_ptr<ICallAudio> audio) {
  std::lock_guard<std::mutex> guard(m_mediaLock);
  m_audio = std::move(audio);
}

void CCallObject::SetVideo(std::unique_ptr<ICallVideo> video) {
  std::lock_guard<std::mutex> guard(m_mediaLock);
  m_video = std::move(video);
}

void CCallObject::SetFrameVideo(std::unique_ptr<ICallVideo> video) {
  std::lock_guard<std::mutex> guard(m_mediaLock);
  m_frameVideo = std::move(video);
}

// Callbacks are cleared first, then m_closed and IDLE make later invites, replies and hang-ups
// return early, and only then are media stopped.
void CCallObject::Close() {
  {
    std::lock_guard<std::mutex> guard(m_callbackLock);
    m_callback = nullptr;
    m_callbackUser = nullptr;
  }
  {
    std::lock_guard<std::mutex> guard(m_frameLock);
    for (tagMediaCallback& c : m_frameCallbacks) c = tagMediaCallback();
  }
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_closed = true;
    m_state = IDLE;
  }
  EndMedia();
}

CCallObject::EState CCallObject::State() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_state;
}

int64_t CCallObject::Peer() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_peer;
}

CCallObject::EVideoPath CCallObject::VideoPath() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_path;
}

// A null callback leaves m_path as it was; a non-null one makes the calling face the path used by
// the next call.
void CCallObject::SetEventCallback(EVideoPath path, CallEventCallback callback, void* user) {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (callback) m_path = path;
  }
  std::lock_guard<std::mutex> guard(m_callbackLock);
  m_callback = callback;
  m_callbackUser = user;
}

// Only the object that hands frames to the client takes frame callbacks:
// the other one draws the video itself.
void CCallObject::SetMediaCallback(EVideoPath path, uint8_t kind, MediaCallback callback, void* user) {
  // kind indexes m_frameCallbacks, so values from 4 up are dropped; clearing a callback also
  // clears its user pointer.
  if (path != FRAMES_TO_CLIENT || kind >= 4) return;
  std::lock_guard<std::mutex> guard(m_frameLock);
  m_frameCallbacks[kind].callback = callback;
  m_frameCallbacks[kind].user = callback ? user : nullptr;
}

void CCallObject::OnVideoFrame(uint8_t kind, VideoFrameInfo& frame) {
  // Only local and peer frames are forwarded; the callback runs under m_frameLock, so
  // SetMediaCallback and Close wait until it returns.
  if (kind != CALL_MEDIA_LOCAL_FRAMES && kind != CALL_MEDIA_PEER_FRAMES) return;
  std::lock_guard<std::mutex> guard(m_frameLock);
  const tagMediaCallback& c = m_frameCallbacks[kind];
  if (c.callback) c.callback(c.user, &frame);
}

// The callback is copied under the lock and called outside it, so the client may call back into
// this object from the callback without blocking on m_callbackLock.
void CCallObject::Notify(uint16_t event, void* packet) {
  CallEventCallback callback;
  void* user;
  {
    std::lock_guard<std::mutex> guard(m_callbackLock);
    callback = m_callback;
    user = m_callbackUser;
  }
  if (callback) callback(user, event, packet);
}

void CCallObject::NotifyText(uint16_t event, const char* text) {
  // Notify passes a writable pointer, so the constant text is first copied into a buffer the
  // callback may touch.
  std::string copy(text);
  Notify(event, &copy[0]);
}

// Returns true for all four call commands, even when the cast fails, and false for any record that
// is not a call record.
bool CCallObject::OnRecord(_STRU_BASE* record) {
  if (!record) return false;
  switch (record->nCommand) {
    case _STRU_AV_INVITE::COMMAND:
      if (auto* invite = dynamic_cast<_STRU_AV_INVITE*>(record)) OnInvite(*invite);
      return true;
    case _STRU_AV_REPLY::COMMAND:
      if (auto* reply = dynamic_cast<_STRU_AV_REPLY*>(record)) OnReply(*reply);
      return true;
    case _STRU_AV_HANGUP::COMMAND:
      if (auto* hangup = dynamic_cast<_STRU_AV_HANGUP*>(record)) OnHangUp(*hangup);
      return true;
    case _STRU_AV_MEDIA_ADDR::COMMAND:
      if (auto* address = dynamic_cast<_STRU_AV_MEDIA_ADDR*>(record)) OnMediaAddress(*address);
      return true;
    default:
      return false;
  }
}

void CCallObject::OnInvite(_STRU_AV_INVITE& invite) {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_closed) return;
    // IDLE becomes RINGING and the ids are stored from this side's view: own is the callee, peer
    // is the caller.
    if (m_state == IDLE) {
      m_state = RINGING;
      m_own = invite.i64CalleeId;
      m_peer = invite.i64CallerId;
      m_media1 = invite.byMedia1;
      m_media2 = invite.byMedia2;
    } else {
      // Already in a call: the caller hears at once that this side is busy,
      // and the call under way is not touched.
      _STRU_AV_REPLY busy;
      busy.i64OwnId = invite.i64CalleeId;
      busy.i64PeerId = invite.i64CallerId;
      busy.byCode = _STRU_AV_REPLY::BUSY;
      busy.byMedia1 = invite.byMedia1;
      busy.byMedia2 = invite.byMedia2;
      m_port.SendCallRecord(busy);
      return;
    }
  }
  // The video flag is inverted before the client sees it; Reply sends back the stored original.
  invite.byMedia1 = invite.byMedia1 ? 0 : 1;
  Notify(_STRU_AV_INVITE::COMMAND, &invite);
}

void CCallObject::OnReply(_STRU_AV_REPLY& reply) {
  bool begin = false, end = false;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    // A reply counts only when it comes from the peer of a live call.
    if (m_closed || m_state == IDLE || reply.i64OwnId != m_peer) return;
    if (reply.byCode == _STRU_AV_REPLY::ACCEPTED) {
      // ACCEPTED completes only an outgoing call; in any other state it is dropped, and the client
      // is not told.
      if (m_state != CALLING) return;
      m_state = ACTIVE;
      begin = true;
    } else {
      // Any other code ends the call from any non-idle state.
      m_state = IDLE;
      end = true;
    }
  }
  // Media start after m_lock is released, since BeginMedia takes m_mediaLock and then m_lock.
  if (begin) BeginMedia();
  if (end) EndMedia();
  Notify(_STRU_AV_REPLY::COMMAND, &reply);
}

void CCallObject::OnHangUp(_STRU_AV_HANGUP& hangup) {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_closed || m_state == IDLE || hangup.i64OwnId != m_peer) return;
    m_state = IDLE;
  }
  EndMedia();
  Notify(_STRU_AV_HANGUP::COMMAND, &hangup);
}

void CCallObject::OnMediaAddress(const _STRU_AV_MEDIA_ADDR& address) {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    // Addresses count only during an active call and only from its peer.
    if (m_state != ACTIVE || address.i64FromId != m_peer) return;
  }
  std::lock_guard<std::mutex> media(m_mediaLock);
  // Kept when this side's media are not open yet: they are applied then.
  tagPeerMedia& peer = address.byKind == _STRU_AV_MEDIA_ADDR::VOICE ? m_peerVoice : m_peerVideo;
  peer.address = address.strAddress.str();
  peer.port = address.wPort;
  if (m_mediaOpen) ApplyPeerMedia();
}

// The caller holds m_mediaLock; a zero port is skipped, and video is applied only to an engine
// that started.
void CCallObject::ApplyPeerMedia() {
  if (m_peerVoice.port) m_voice.SetPeer(m_peerVoice.address, m_peerVoice.port);
  if (m_peerVideo.port && m_activeVideo) m_activeVideo->SetPeer(m_peerVideo.address, m_peerVideo.port);
}

// Only an idle, open call can start; the face's path is recorded for BeginMedia.
void CCallObject::Invite(EVideoPath path, _STRU_AV_INVITE* invite) {
  if (!invite) return;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_closed || m_state != IDLE) return;
    m_path = path;
    m_state = CALLING;
    m_own = invite->i64CallerId;
    m_peer = invite->i64CalleeId;
    m_media1 = invite->byMedia1;
    m_media2 = invite->byMedia2;
  }
  // A fresh record carries just the ids and media flags to the port.
  _STRU_AV_INVITE out;
  out.i64CallerId = invite->i64CallerId;
  out.i64CalleeId = invite->i64CalleeId;
  out.byMedia1 = invite->byMedia1;
  out.byMedia2 = invite->byMedia2;
  if (m_port.SendCallRecord(out)) return;
  // Not sent (off line): the call fails at once, as the service would say.
  {
    std::lock_guard<std::mutex> guard(m_lock);
    // Only the state is reset; the client then gets a FAILED reply written as if it came from the
    // callee.
    m_state = IDLE;
  }
  _STRU_AV_REPLY failed;
  failed.i64OwnId = out.i64CalleeId;
  failed.i64PeerId = out.i64CallerId;
  failed.byCode = _STRU_AV_REPLY::FAILED;
  Notify(_STRU_AV_REPLY::COMMAND, &failed);
}

void CCallObject::Reply(EVideoPath path, _STRU_AV_REPLY* reply) {
  if (!reply) return;
  bool end = false;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    // Answers only a ringing call, and only one addressed to its caller.
    if (m_closed || m_state != RINGING || reply->i64PeerId != m_peer) return;
    m_path = path;
    if (reply->byCode == _STRU_AV_REPLY::ACCEPTED) {
      m_state = ACTIVE;
    } else {
      m_state = IDLE;
      end = true;
    }
  }
  _STRU_AV_REPLY out;
  out.i64OwnId = reply->i64OwnId;
  out.i64PeerId = reply->i64PeerId;
  out.byCode = reply->byCode;
  // The page hands back the flags it was given, which are inverted.
  out.byMedia1 = m_media1;
  out.byMedia2 = m_media2;
  // The media start with StartMedia, after the answer: the service passes
  // media addresses only for a call it saw accepted.
  m_port.SendCallRecord(out);
  // A declined call never began media; EndMedia still clears peer addresses, media mode and song
  // queue, then returns early.
  if (end) EndMedia();
}

void CCallObject::HangUp(_STRU_AV_HANGUP* hangup) {
  if (!hangup) return;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_state == IDLE) return;  // the peer ended it already
    m_state = IDLE;
  }
  // Media stop before the hang-up is sent to the peer.
  EndMedia();
  _STRU_AV_HANGUP out;
  out.i64OwnId = hangup->i64OwnId;
  out.i64PeerId = hangup->i64PeerId;
  m_port.SendCallRecord(out);
}

int CCallObject::StartMedia() {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    // Returns 1 only for an active call; BeginMedia does nothing a second time while media are
    // open.
    if (m_state != ACTIVE) return 0;
  }
  BeginMedia();
  return 1;
}

// EndMedia puts this back to 0 when a call ends.
void CCallObject::SetMediaMode(int mode) { m_mediaMode = mode; }

// While a song or a movie plays into the call, the player's sound (in the
// call's format, which the pages gave it) is added to the voice; it goes out
// even while the voice itself is off.
void CCallObject::OnCaptured(const int16_t* samples, int count) {
  const int mode = m_mediaMode;
  // Outside song or movie mode, without a player, or with a frame of another length, the captured
  // samples go out unchanged.
  if (!m_player || (mode != CALL_PLAY_MOVIE && mode != CALL_PLAY_SONG) || !samples || count != kVoiceFrameSamples) {
    m_voice.SendFrame(samples, count);
    return;
  }
  std::array<int16_t, kVoiceFrameSamples> song{};
  const int bytes = m_player->GetAudioData(reinterpret_cast<uint8_t*>(song.data()), int(sizeof(int16_t) * song.size()));
  // Odd byte counts round down: 101 bytes give 50 samples, capped at one frame; samples past n add
  // nothing.
  const int n = bytes > 0 ? std::min(bytes / 2, kVoiceFrameSamples) : 0;
  if (n > 0) {
    std::lock_guard<std::mutex> guard(m_songLock);
    // The oldest song frame is dropped when the queue is full, so local playback never falls
    // further behind.
    if (m_songPlayback.size() >= kMaxSongFrames) m_songPlayback.pop_front();
    m_songPlayback.push_back(song);
  }
  const bool voiceOn = !m_voice.IsMuted();
  int16_t mixed[kVoiceFrameSamples];
  for (int i = 0; i < kVoiceFrameSamples; ++i) {
    // Sums are clamped to 16 bits, for example 30000 + 10000 gives 32767.
    int v = (voiceOn ? samples[i] : 0) + (i < n ? song[size_t(i)] : 0);
    mixed[i] = int16_t(std::max(-32768, std::min(32767, v)));
  }
  m_voice.SendFrame(mixed, kVoiceFrameSamples, true);
}

// The peer's voice, with the song this side plays into the call.
void CCallObject::FillPlayback(int16_t* samples, int count) {
  // The peer's voice fills the buffer first; then one queued song frame per playback frame is
  // added, so this side hears what it sends.
  m_voice.NextFrame(samples, count);
  if (!samples || count != kVoiceFrameSamples) return;
  std::array<int16_t, kVoiceFrameSamples> song;
  {
    std::lock_guard<std::mutex> guard(m_songLock);
    if (m_songPlayback.empty()) return;
    song = m_songPlayback.front();
    m_songPlayback.pop_front();
  }
  for (int i = 0; i < kVoiceFrameSamples; ++i)
    samples[i] = int16_t(std::max(-32768, std::min(32767, samples[i] + song[size_t(i)])));
}

// 16-kHz 16-bit mono PCM, the call's own format, as a WAVEFORMATEX.
void CCallObject::GetMediaFormat(uint8_t kind, void* out) {
  if (kind != CALL_FORMAT_AUDIO || !out) return;
  uint8_t* f = static_cast<uint8_t*>(out);
  // 18 bytes cover the whole record, with its trailing size field left at zero.
  memset(f, 0, 18);
  PutLe(f, 1, 2);                          // PCM
  PutLe(f + 2, 1, 2);                      // one channel
  PutLe(f + 4, kVoiceSampleRate, 4);       // samples per second
  // Two bytes per sample for 16-bit mono.
  PutLe(f + 8, kVoiceSampleRate * 2, 4);   // bytes per second
  PutLe(f + 12, 2, 2);                     // block align
  PutLe(f + 14, 16, 2);                    // bits per sample
}

// True only for the object that draws into the windows, when it has an
// engine to draw with; the other one hands frames to the client instead.
bool CCallObject::SetVideoWindows(EVideoPath path, void* localWindow, void* peerWindow) {
  // The frames face always gets false.
  if (path != DRAWN_IN_WINDOWS) return false;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_localWindow = localWindow;
    m_peerWindow = peerWindow;
  }
  std::lock_guard<std::mutex> media(m_mediaLock);
  // Reports only whether a window engine is set, not whether drawing has begun.
  return m_video != nullptr;
}

void CCallObject::SendMediaAddress(uint8_t kind, uint16_t port) {
  _STRU_AV_MEDIA_ADDR address;
  address.byKind = kind;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    address.i64FromId = m_own;
    address.i64ToId = m_peer;
  }
  address.strAddress = "127.0.0.1";  // the service puts in what it sees
  address.wPort = port;
  m_port.SendCallRecord(address);
}

// Call state is snapshotted under m_lock; m_mediaOpen then makes the rest run once until EndMedia.
void CCallObject::BeginMedia() {
  bool video;
  EVideoPath path;
  void *localWindow, *peerWindow;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    video = m_media1 != 0;
    path = m_path;
    localWindow = m_localWindow;
    peerWindow = m_peerWindow;
  }
  bool noSound = false;
  {
    std::lock_guard<std::mutex> media(m_mediaLock);
    if (m_mediaOpen) return;
    m_mediaOpen = true;
    // Port 0 means the voice did not start, so no address is sent; the lambda tells the client
    // (event 3) once the voice connects.
    uint16_t port = m_voice.Start([this] { NotifyText(3, kVoiceConnected); });
    if (port) SendMediaAddress(_STRU_AV_MEDIA_ADDR::VOICE, port);
    // A missing or failing sound device does not stop the call; the client hears of it after the
    // lock is released.
    if (!m_audio || !m_audio->Start(this)) noSound = true;
    // The engine is chosen by the path of the face that placed or answered the call.
    ICallVideo* engine = path == FRAMES_TO_CLIENT ? m_frameVideo.get() : m_video.get();
    if (video && engine) {
      // The frame engine draws nowhere: its frames go to the client.
      uint16_t videoPort = path == FRAMES_TO_CLIENT ? engine->Start(nullptr, nullptr)
                                                    : engine->Start(localWindow, peerWindow);
      // m_activeVideo is set only for an engine that started, so EndMedia and ApplyPeerMedia touch
      // nothing else.
      if (videoPort) {
        m_activeVideo = engine;
        SendMediaAddress(_STRU_AV_MEDIA_ADDR::VIDEO, videoPort);
      }
    }
    // Addresses that arrived before media opened are applied now.
    ApplyPeerMedia();
  }
  if (noSound) NotifyText(2, kNoSoundDevice);
}

void CCallObject::EndMedia() {
  std::lock_guard<std::mutex> media(m_mediaLock);
  // Cleared even when media never opened, so addresses from one call never reach the next.
  m_peerVoice = tagPeerMedia();
  m_peerVideo = tagPeerMedia();
  m_mediaMode = 0;
  {
    std::lock_guard<std::mutex> guard(m_songLock);
    m_songPlayback.clear();
  }
  if (!m_mediaOpen) return;
  m_mediaOpen = false;
  // The devices first: their callbacks feed the link.
  if (m_audio) m_audio->Stop();
  if (m_activeVideo) m_activeVideo->Stop();
  m_activeVideo = nullptr;
  // The voice link stops last, after the devices that feed it.
  m_voice.Stop();
}

}  // namespace corvan
