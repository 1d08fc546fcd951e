// Calls from and to the one-to-one chat window: the voice and video buttons
// (and menus), and the rings the chat manager posts for an incoming call.
// A voice call opens the voice page in the side panel and invites the peer
// through the shared call controller; an incoming one rings and shows the
// page with accept and refuse.
#include <windows.h>

#include "CAVChatControl.h"
#include "CChatSideDlg.h"
#include "CIMChatDlg.h"
#include "ChatTexts.h"
#include "Dunmark.h"
#include "OrnalSkin.h"
#include "TolvanFolders.h"
#include "TolvanGlobals.h"

namespace {

const char kAudioSettingsOpen[] = "你正在进行音视频设置，不能音频聊天，请先关闭视频设置窗口";
const char kVideoSettingsOpen[] = "你正在进行音视频设置，不能视频聊天，请先关闭视频设置窗口";

CUserPrimaryInfo* PeerInfo(int64_t peer) {
  CCurrentUser* user = TolvanCurrentUser();
  CUser* entry = user ? user->GetUser(peer) : nullptr;
  CFriendUser* f = entry ? entry->GetFriendUser() : nullptr;
  return f ? f->GetUserPrimaryInfo() : nullptr;
}

bool SettingsOpen() {
  CCurrentUser* user = TolvanCurrentUser();
  return user && user->GetConfig()->get_moChatCfg()->get_mbAVSetting();
}

}  // namespace

// The call controller rings, so that the ring stops with it.
void CIMChatDlg::PlayRing() {
  if (m_pAVControl) m_pAVControl->PlayRing(TolvanFolder() + "\\sound\\call.wav");
}

void CIMChatDlg::OnVideoChat() {
  CUserPrimaryInfo* own = TolvanOwnInfo();
  CUserPrimaryInfo* peer = PeerInfo(m_i64PeerId);
  if (!own || !peer) return;
  if (peer->GetStatus() == 0 || peer->GetStatus() == 1) {
    Tip(2, TXT_VIDEO_OFFLINE);
    return;
  }
  if (!m_pAVControl || m_pAVControl->IsInCall() || !m_pSide) return;
  if (SettingsOpen()) {
    dsSkinMessageBox(m_hWnd, kVideoSettingsOpen, "提示", MB_ICONERROR);
    return;
  }
  m_pSide->ShowVideoPage(m_i64PeerId, m_pAVControl, this, true);
  m_pAVControl->Invite(own->GetUserId(), m_i64PeerId, 1, 0);
  PlayRing();
  if (m_bSideHidden) OnBtnSpliterChecked();
}

void CIMChatDlg::OnAudioChat() {
  CUserPrimaryInfo* own = TolvanOwnInfo();
  CUserPrimaryInfo* peer = PeerInfo(m_i64PeerId);
  if (!own || !peer) return;
  if (peer->GetStatus() == 0 || peer->GetStatus() == 1) {
    Tip(2, TXT_AUDIO_OFFLINE);
    return;
  }
  if (!m_pAVControl || m_pAVControl->IsInCall() || !m_pSide) return;
  if (SettingsOpen()) {
    dsSkinMessageBox(m_hWnd, kAudioSettingsOpen, "提示", MB_ICONERROR);
    return;
  }
  m_pSide->ShowAudioPage(m_i64PeerId, m_pAVControl, this, true);
  m_pAVControl->Invite(own->GetUserId(), m_i64PeerId, 0, 0);
  PlayRing();
  if (m_bSideHidden) OnBtnSpliterChecked();
}

// An incoming voice call: the page with accept and refuse, in a side panel
// that is opened when hidden, so the buttons can be reached.
LRESULT CIMChatDlg::OnRingAudio() {
  PlayRing();
  if (m_pSide) m_pSide->ShowAudioPage(m_i64PeerId, m_pAVControl, this, false);
  if (m_bSideHidden) OnBtnSpliterChecked();
  return 0;
}

// An incoming video call: the video page with accept and refuse, in a side
// panel that is opened when hidden.
LRESULT CIMChatDlg::OnRingVideo() {
  PlayRing();
  OnResizeWidth();
  if (m_pSide) m_pSide->ShowVideoPage(m_i64PeerId, m_pAVControl, this, false);
  if (m_bSideHidden) OnBtnSpliterChecked();
  return 0;
}
