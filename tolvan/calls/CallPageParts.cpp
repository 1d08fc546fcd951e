/*
 * Thin helpers over a page's child controls, each looked up by id with GetDlgItem, so a missing
 * control makes the helper do nothing. The volume helpers tie two mixer controls to two 0–100
 * trackbars, and the answer path has two steps: SettingsBlockAccept checks the current user's
 * settings flag first, then Accept replies to the call and starts its media.
 */
#include "CallPageParts.h"

#include <commctrl.h>

#include "CAVChatControl.h"
#include "CCurrentUser.h"
#include "OrnalSkin.h"
#include "TolvanGlobals.h"
#include "../res/tolvan_resource.h"

namespace callpage {
namespace {

const char kSettingsOpen[] = "你正在进行音视频设置，不能接受视频聊天，请先关闭视频设置窗口";

// A page size of 1 makes each page-up or page-down click move the thumb by one step.
void SetSlider(HWND page, int id, int low, int high, int pos) {
  HWND s = ::GetDlgItem(page, id);
  if (!s) return;
  ::SendMessageA(s, TBM_SETRANGE, TRUE, MAKELPARAM(low, high));
  ::SendMessageA(s, TBM_SETPAGESIZE, 0, 1);
  ::SendMessageA(s, TBM_SETPOS, TRUE, pos);
}

}  // namespace

void PlaceAt(HWND page, int id, int x, int y, int width, int height) {
  if (HWND c = ::GetDlgItem(page, id)) ::MoveWindow(c, x, y, width, height, TRUE);
}

void PlaceRect(HWND page, int id, int left, int top, int right, int bottom) {
  PlaceAt(page, id, left, top, right - left, bottom - top);
}

void Show(HWND page, int id, bool show) {
  if (HWND c = ::GetDlgItem(page, id)) ::ShowWindow(c, show ? SW_SHOW : SW_HIDE);
}

void InitVolume(HWND page, CMixerVolume& speaker, CMixerVolume& mike) {
  // Only a microphone mixer that initialised gets a volume; both sliders are set to fixed
  // positions either way, whatever the mixers hold.
  if (mike.Init(kMixerMicrophone, MIXERCONTROL_CONTROLTYPE_VOLUME, 1)) mike.SetVolume(mike.GetMax() - 5);
  speaker.Init(kMixerNoSource, MIXERCONTROL_CONTROLTYPE_VOLUME, 1);
  SetSlider(page, IDC_AV_SPEAKER, 0, 100, 50);
  SetSlider(page, IDC_AV_MIKE, 0, 100, 100);
}

void OnVolumeSlider(HWND page, HWND slider, CMixerVolume& speaker, CMixerVolume& mike) {
  if (!slider) return;
  int pos = int(::SendMessageA(slider, TBM_GETPOS, 0, 0));
  // The slider's 0–100 is scaled to the mixer's range: with a maximum of 65535 and position 50 the
  // volume is 32767, because the fraction is dropped.
  if (slider == ::GetDlgItem(page, IDC_AV_SPEAKER)) speaker.SetVolume(int(speaker.GetMax() / 100.0f * pos));
  else if (slider == ::GetDlgItem(page, IDC_AV_MIKE)) mike.SetVolume(int(mike.GetMax() / 100.0f * pos));
}

bool SettingsBlockAccept(HWND boxOwner) {
  CCurrentUser* user = TolvanCurrentUser();
  // Without a current user nothing blocks the answer.
  if (!user || !user->GetConfig()->get_moChatCfg()->get_mbAVSetting()) return false;
  dsSkinMessageBox(boxOwner, kSettingsOpen, "提示", MB_ICONSTOP);
  return true;
}

void Accept(CAVChatControl* control) {
  if (!control) return;
  control->Reply(11);
  control->StartMedia();
}

void FillWhite(HWND page, HDC dc) {
  RECT rc;
  ::GetClientRect(page, &rc);
  ::FillRect(dc, &rc, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
}

}  // namespace callpage
