// What the voice and the video call pages share: placing and showing their
// controls, the two volume sliders over the mixer, the answer to an
// incoming call and their white background.
#pragma once

#include <windows.h>

#include "CMixerVolume.h"

class CAVChatControl;

namespace callpage {

void PlaceAt(HWND page, int id, int x, int y, int width, int height);
void PlaceRect(HWND page, int id, int left, int top, int right, int bottom);
void Show(HWND page, int id, bool show);
// The microphone at full scale less 5, the speakers as they are; the
// sliders at 50 (speaker) and 100 (microphone) of 100.
void InitVolume(HWND page, CMixerVolume& speaker, CMixerVolume& mike);
// A moved slider sets its mixer's volume in hundredths of full scale.
void OnVolumeSlider(HWND page, HWND slider, CMixerVolume& speaker, CMixerVolume& mike);
// True (after a box) while the audio and video settings are being edited:
// no call may be accepted then.
bool SettingsBlockAccept(HWND boxOwner);
// The incoming call is accepted and its media start.
void Accept(CAVChatControl* control);
void FillWhite(HWND page, HDC dc);

}  // namespace callpage
