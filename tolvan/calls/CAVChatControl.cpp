/*
 * Routes every call operation to one of two call objects, chosen in Init from the ini file,
 * through WithObject. It also turns the core's call events into messages for the window that shows
 * the call. Invite and OnInvitation store the ids and media of the call under way. Reply and
 * HangUp build their packets from those stored values. OnCallEvent runs on the core's thread and
 * dispatches to OnInvitation, OnReplied or OnHungUp. These update m_bInCall and post codes to the
 * page held in m_hNotify through PostToPage. Init must run before the other calls, and Shutdown
 * must run before destruction.
 */
#include "CAVChatControl.h"

#include <VeskAfx.h>

#include <cstring>

#include "ChatMessages.h"
#include "IMsgtoIM.h"
#include "TolvanFolders.h"

CAVChatControl::CAVChatControl() = default;

CAVChatControl::~CAVChatControl() = default;

// Calls f on the object m_byVideoType selects, or returns none when that pointer is null. Every
// wrapper therefore does nothing, or returns 0, null or false, before Init or after Shutdown.
// Because none has f's return type, wrappers around void calls return 0 through a comma
// expression.
template <class F>
auto CAVChatControl::WithObject(F f, decltype(f(static_cast<IAVCallObject*>(nullptr))) none)
    -> decltype(f(static_cast<IAVCallObject*>(nullptr))) {
  if (m_byVideoType) return m_pAudioVideo ? f(m_pAudioVideo) : none;
  return m_pCallObject ? f(m_pCallObject) : none;
}

void CAVChatControl::Init(IMsgtoIM* core) {
  m_pCore = core;
  if (!core) return;
  std::string ini = TolvanFolder() + "\\AudioVideo.ini";
  // Any nonzero VideoType picks the audio-video object; a missing file or key reads as 0 and picks
  // the call object.
  m_byVideoType = ::GetPrivateProfileIntA("video", "VideoType", 0, ini.c_str()) != 0 ? 1 : 0;
  if (m_byVideoType) m_pAudioVideo = core->GetAudioVideo();
  else m_pCallObject = core->GetAVCallObject();
  // The controller itself is the user pointer, so OnCallEvent can find its way back to this
  // instance.
  WithObject([this](auto* o) { return o->SetEventCallback(&CAVChatControl::OnCallEvent, this), 0; }, 0);
}

void CAVChatControl::Shutdown() {
  // The call is ended while the object is still set, so the hang-up packet still goes out.
  if (m_bInCall) HangUp();
  m_hNotify = nullptr;
  WithObject([](auto* o) { return o->SetEventCallback(nullptr, nullptr), 0; }, 0);
  m_pCallObject = nullptr;
  m_pAudioVideo = nullptr;
  m_ring.Stop();
}

void CAVChatControl::PlayRing(const std::string& file) { m_ring.Play(file); }

void CAVChatControl::Invite(int64_t ownId, int64_t peerId, uint8_t media1, uint8_t media2) {
  // A second Invite during a call is dropped. Setting m_bInCall before sending makes any
  // invitation that arrives meanwhile get a busy reply.
  if (m_bInCall) return;
  m_bInCall = true;
  m_i64OwnId = ownId;
  m_i64PeerId = peerId;
  m_byMedia1 = media1;
  m_byMedia2 = media2;
  _STRU_AV_INVITE invite;
  invite.i64CallerId = ownId;
  invite.i64CalleeId = peerId;
  invite.byMedia1 = media1;
  invite.byMedia2 = media2;
  WithObject([&](auto* o) { return o->Invite(&invite), 0; }, 0);
}

void CAVChatControl::Reply(uint8_t code) {
  _STRU_AV_REPLY reply;
  reply.i64OwnId = m_i64OwnId;
  reply.i64PeerId = m_i64PeerId;
  reply.byCode = code;
  reply.byMedia1 = m_byMedia1;
  reply.byMedia2 = m_byMedia2;
  // Only ACCEPTED keeps the controller in a call; any other code, such as a refusal from the page,
  // frees it for the next call.
  m_bInCall = code == _STRU_AV_REPLY::ACCEPTED;
  WithObject([&](auto* o) { return o->Reply(&reply), 0; }, 0);
}

void CAVChatControl::HangUp() {
  _STRU_AV_HANGUP hangup;
  hangup.i64OwnId = m_i64OwnId;
  hangup.i64PeerId = m_i64PeerId;
  m_bInCall = false;
  WithObject([&](auto* o) { return o->HangUp(&hangup), 0; }, 0);
}

int CAVChatControl::StartMedia() {
  // The controller counts as in a call whatever the object returns.
  m_bInCall = true;
  return WithObject([](auto* o) { return o->StartMedia(); }, 0);
}

void CAVChatControl::SetMediaCallback(uint8_t kind, MediaCallback callback, void* user) {
  WithObject([&](auto* o) { return o->SetMediaCallback(kind, callback, user), 0; }, 0);
}

CPlayerLibrary* CAVChatControl::GetPlayer() {
  return WithObject([](auto* o) { return o->GetPlayer(); }, static_cast<CPlayerLibrary*>(nullptr));
}

void CAVChatControl::SetMediaMode(int mode) {
  WithObject([&](auto* o) { return o->SetMediaMode(mode), 0; }, 0);
}

void CAVChatControl::GetMediaFormat(uint8_t kind, void* out) {
  WithObject([&](auto* o) { return o->GetMediaFormat(kind, out), 0; }, 0);
}

bool CAVChatControl::SetVideoWindows(HWND first, HWND second) {
  return WithObject([&](auto* o) { return o->SetVideoWindows(first, second); }, false);
}

void CAVChatControl::EnableVoice(int on) {
  WithObject([&](auto* o) {
    if (ICallVoiceControl* voice = o->GetVoiceControl()) voice->EnableVoice(on);
    return 0;
  }, 0);
}

void CAVChatControl::PostToPage(UINT code, const char* text) {
  HWND page = m_hNotify;
  if (!page) return;
  char* copy = nullptr;
  if (text) {
    // The copy is always 512 zero-filled bytes with at most 511 characters copied, so it stays
    // terminated. A successful post hands it to the page.
    copy = new char[kCallTextBytes];
    memset(copy, 0, kCallTextBytes);
    strncpy(copy, text, kCallTextBytes - 1);
  }
  // A page that is gone (or a full queue) does not take the text.
  if (!::IsWindow(page) || !::PostMessageA(page, WM_CALL_EVENT, code, reinterpret_cast<LPARAM>(copy))) delete[] copy;
}

// Returns 0 in every case. Invite and reply events without a packet are dropped, while a hang-up
// is handled even with no packet.
int CAVChatControl::OnCallEvent(void* user, uint16_t event, void* packet) {
  auto* self = static_cast<CAVChatControl*>(user);
  if (!self) return 0;
  switch (event) {
    case _STRU_AV_INVITE::COMMAND:
      if (packet) self->OnInvitation(*static_cast<const _STRU_AV_INVITE*>(packet));
      break;
    case _STRU_AV_REPLY::COMMAND:
      if (packet) self->OnReplied(*static_cast<const _STRU_AV_REPLY*>(packet));
      break;
    case _STRU_AV_HANGUP::COMMAND:
      self->OnHungUp(static_cast<const _STRU_AV_HANGUP*>(packet));
      break;
    case CALL_EVENT_STATUS:
    case CALL_EVENT_CONNECTED:
      // A null text still posts an empty copy, so the page always receives a buffer it can free.
      self->PostToPage(event, packet ? static_cast<const char*>(packet) : "");
      break;
    default:
      break;
  }
  return 0;
}

void CAVChatControl::OnInvitation(const _STRU_AV_INVITE& invite) {
  if (m_bInCall) {
    // Already in a call: the caller hears busy at once, and the stored ids
    // of the call under way stay as they are.
    _STRU_AV_REPLY busy;
    // Our own id is the invite's callee, so the two ids swap places in the reply.
    busy.i64OwnId = invite.i64CalleeId;
    busy.i64PeerId = invite.i64CallerId;
    busy.byCode = _STRU_AV_REPLY::BUSY;
    WithObject([&](auto* o) { return o->Reply(&busy), 0; }, 0);
    return;
  }
  m_i64OwnId = invite.i64CalleeId;
  m_i64PeerId = invite.i64CallerId;
  m_byMedia1 = invite.byMedia1;
  m_byMedia2 = invite.byMedia2;
  m_bInCall = true;
  // The manager gets the caller's whole id; the delivered flag 0 stands for
  // a video call, 1 for a voice call.
  tagIncomingCall call;
  call.i64CallerId = invite.i64CallerId;
  // For example, byMedia1 0 gives byVideo 1, and any other value gives 0.
  call.byVideo = invite.byMedia1 == 0 ? 1 : 0;
  // SendMessage waits for the manager's answer, and a nonzero result means the call is shown.
  LRESULT taken = 0;
  if (m_pOwner && m_pOwner->GetSafeHwnd())
    taken = ::SendMessageA(m_pOwner->GetSafeHwnd(), WM_INCOMING_CALL, 0, reinterpret_cast<LPARAM>(&call));
  // Nobody shows the call (a black-listed caller, no window): it is refused,
  // so the caller stops ringing and later calls are not blocked.
  if (!taken) {
    Reply(_STRU_AV_REPLY::REFUSED);
    return;
  }
  PostToPage(CALL_EVENT_INVITED, nullptr);
}

void CAVChatControl::OnReplied(const _STRU_AV_REPLY& reply) {
  // With no page, the reply is dropped and m_bInCall stays as it was.
  if (!m_hNotify) return;
  // Replies from anyone other than the stored peer are ignored; a stored peer id of 0 accepts any
  // sender.
  if (m_i64PeerId != 0 && reply.i64OwnId != m_i64PeerId) return;
  switch (reply.byCode) {
    case _STRU_AV_REPLY::ACCEPTED:
      PostToPage(CALL_EVENT_ACCEPTED, nullptr);
      break;
    // The call is over before the page hears it: once the page has gone,
    // a new call must not find this one still under way.
    case _STRU_AV_REPLY::REFUSED:
      m_bInCall = false;
      PostToPage(CALL_EVENT_REFUSED, nullptr);
      break;
    case _STRU_AV_REPLY::BUSY:
      m_bInCall = false;
      PostToPage(CALL_EVENT_BUSY, nullptr);
      break;
    case _STRU_AV_REPLY::REFUSED2:
    case _STRU_AV_REPLY::REFUSED3:
      m_bInCall = false;
      PostToPage(CALL_EVENT_REFUSED2, nullptr);
      break;
    case _STRU_AV_REPLY::FAILED:
      m_bInCall = false;
      PostToPage(CALL_EVENT_ERROR, nullptr);
      break;
    default:
      break;
  }
}

void CAVChatControl::OnHungUp(const _STRU_AV_HANGUP* hangup) {
  // A hang-up without a packet always ends the call.
  if (hangup && m_i64PeerId != 0 && hangup->i64OwnId != m_i64PeerId) return;
  m_bInCall = false;
  PostToPage(CALL_EVENT_HUNG_UP, nullptr);
}
