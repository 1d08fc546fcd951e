// The one call controller of the chat library (owned by the chat manager):
// starts, answers and ends one-to-one voice and video calls through the
// protocol core's call object, and turns the core's call events into window
// messages: WM_INCOMING_CALL (sent) to the manager for an invitation,
// WM_CALL_EVENT (posted) to the page of the current call. At most one call
// at a time in the process. It also rings for the chat windows.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "CCallRing.h"
#include "IAVCallObject.h"
#include "TolvanApi.h"

class CWnd;
class IMsgtoIM;

// Call events to the page (wParam the code, lParam 0 or a text of 512 bytes
// made with new[] that the page frees with delete[]).
const UINT WM_CALL_EVENT = WM_USER + 251;
enum {
  CALL_EVENT_STATUS = 2,      // lParam: a text to show
  CALL_EVENT_CONNECTED = 3,   // lParam: a text the page only frees
  CALL_EVENT_INVITED = 10,
  CALL_EVENT_ACCEPTED = 11,
  CALL_EVENT_REFUSED = 12,
  CALL_EVENT_BUSY = 14,
  CALL_EVENT_HUNG_UP = 15,
  CALL_EVENT_REFUSED2 = 16,
  CALL_EVENT_ERROR = 21,
};
const int kCallTextBytes = 512;

class TOLVAN_API CAVChatControl {
 public:
  CAVChatControl();
  ~CAVChatControl();

  void SetManagerWnd(CWnd* owner) { m_pOwner = owner; }
  // Picks the call object by "VideoType" of "AudioVideo.ini" beside the
  // library and registers the event callback with it.
  void Init(IMsgtoIM* core);
  // Before the controller is deleted: a running call ends, the call
  // object no longer calls back and the ring has stopped.
  void Shutdown();
  // Rings once with the sound file; a ring still playing stops first.
  void PlayRing(const std::string& file);

  bool IsInCall() const { return m_bInCall; }
  void Invite(int64_t ownId, int64_t peerId, uint8_t media1, uint8_t media2);
  void Reply(uint8_t code);
  void HangUp();
  int StartMedia();
  void SetMediaCallback(uint8_t kind, MediaCallback callback, void* user);
  CPlayerLibrary* GetPlayer();
  void SetMediaMode(int mode);
  void GetMediaFormat(uint8_t kind, void* out);
  bool IsVideoType() const { return m_byVideoType != 0; }
  bool SetVideoWindows(HWND first, HWND second);
  void EnableVoice(int on);
  // The page of the current call; a page clears it when it goes away.
  void SetNotifyWindow(HWND page) { m_hNotify = page; }
  HWND GetNotifyWindow() const { return m_hNotify; }
  int64_t GetPeerId() const { return m_i64PeerId; }

  // The registered event callback (the core's thread); user is the controller.
  static int OnCallEvent(void* user, uint16_t event, void* packet);

 private:
  template <class F>
  auto WithObject(F f, decltype(f(static_cast<IAVCallObject*>(nullptr))) none)
      -> decltype(f(static_cast<IAVCallObject*>(nullptr)));
  void OnInvitation(const _STRU_AV_INVITE& invite);
  void OnReplied(const _STRU_AV_REPLY& reply);
  void OnHungUp(const _STRU_AV_HANGUP* hangup);
  // Posts a code to the page; a text goes as a fresh 512-byte copy, freed
  // here when it cannot be posted.
  void PostToPage(UINT code, const char* text);

  std::atomic<bool> m_bInCall{false};
  uint8_t m_byVideoType = 0;
  CWnd* m_pOwner = nullptr;
  IAVCallObject* m_pCallObject = nullptr;
  ITAudioVideo* m_pAudioVideo = nullptr;
  IMsgtoIM* m_pCore = nullptr;
  std::atomic<HWND> m_hNotify{nullptr};
  std::atomic<int64_t> m_i64OwnId{-1};
  std::atomic<int64_t> m_i64PeerId{-1};
  uint8_t m_byMedia1 = 0;
  uint8_t m_byMedia2 = 0;
  CCallRing m_ring;
};
