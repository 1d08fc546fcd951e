/*
 * Controls a wave-out line's volume and mute through the mixer of a wave-out device. OpenLine
 * creates a hidden window, opens the mixer with that window as its callback, and finds the line of
 * the given component type with its volume control. It also looks for a mute control, which may be
 * absent. The mixer then posts control changes to the window; WindowProc finds this object in the
 * window's user data and calls OnControlChange, which re-reads the value and hands it to the
 * callback.
 */
#include "OutputVolumeControl.h"

#include <vector>

#include "DeviceFailure.h"
#include "MixerDetails.h"

namespace {
const char kWindowClass[] = "Output Volume Msg Wnd Class";
const char kWindowName[] = "Output Volume Msg Wnd";

// The module holding this code, found from a function's own address without changing its reference
// count; the window class is registered to it.
HINSTANCE ThisModule() {
  HMODULE module = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&ThisModule), &module);
  return module;
}
}  // namespace

OutputVolumeControl::~OutputVolumeControl() { Close(); }

int OutputVolumeControl::Enabled() { return open_ && enabled_ ? 1 : 0; }
int OutputVolumeControl::Steps() { return open_ ? static_cast<int>(steps_) : -1; }
int OutputVolumeControl::Minimum() { return open_ ? static_cast<int>(minimum_) : -1; }
int OutputVolumeControl::Maximum() { return open_ ? static_cast<int>(maximum_) : -1; }

int OutputVolumeControl::GetVolume() {
  std::vector<DWORD> values;
  if (!open_ || volumeId_ == -1 || !mixer_details::ReadValues(mixer_, static_cast<DWORD>(volumeId_), channels_, &values))
    return -1;
  // Each line channel yields one value and the loudest is returned, so 40000 left and 20000 right
  // reads as 40000.
  DWORD loudest = 0;
  for (DWORD v : values) loudest = v > loudest ? v : loudest;
  return static_cast<int>(loudest);
}

void OutputVolumeControl::SetVolume(int v) {
  if (!open_ || !enabled_ || volumeId_ == -1 || v < static_cast<int>(minimum_) || v > static_cast<int>(maximum_))
    return;
  // Writes v to every channel, so unequal channels end up equal.
  mixer_details::WriteValues(mixer_, static_cast<DWORD>(volumeId_), channels_, static_cast<DWORD>(v));
}

void OutputVolumeControl::SetCallback(MixerValueCallback callback, void* user) {
  volumeCallback_ = callback;
  volumeUser_ = user;
}

void OutputVolumeControl::SetMuteCallback(MixerValueCallback callback, void* user) {
  muteCallback_ = callback;
  muteUser_ = user;
}

void OutputVolumeControl::SetMute(int on) {
  // Mute is written and read as one uniform value.
  if (open_ && muteId_ != -1) mixer_details::WriteValues(mixer_, static_cast<DWORD>(muteId_), 1, on ? 1 : 0);
}

int OutputVolumeControl::GetMute() {
  std::vector<DWORD> values;
  if (!open_ || muteId_ == -1 || !mixer_details::ReadValues(mixer_, static_cast<DWORD>(muteId_), 1, &values)) return -1;
  return values[0] ? 1 : 0;
}

int OutputVolumeControl::Open(int device, DWORD componentType) {
  // Close also destroys any window, so every Open creates a fresh one in the calling thread.
  Close();
  device_ = device;
  return OpenLine(componentType);
}

bool OutputVolumeControl::CreateMessageWindow() {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = &OutputVolumeControl::WindowProc;
  wc.hInstance = ThisModule();
  wc.lpszClassName = kWindowClass;
  // A class already registered by an earlier open is accepted.
  if (!RegisterClassA(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
  window_ = CreateWindowExA(0, kWindowClass, kWindowName, WS_POPUP | WS_DISABLED, 0, 0, 0, 0, nullptr, nullptr,
                            wc.hInstance, nullptr);
  if (!window_) return false;
  ShowWindow(window_, SW_HIDE);
  // The pointer that WindowProc reads back to reach this object.
  SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  return true;
}

int OutputVolumeControl::OpenLine(DWORD componentType) {
  if (mixerGetNumDevs() == 0) return 0;
  if (!window_ && !CreateMessageWindow()) return 0;
  const DWORD flags = MIXER_OBJECTF_WAVEOUT | CALLBACK_WINDOW;
  const DWORD_PTR callback = reinterpret_cast<DWORD_PTR>(window_);
  // device_ is passed as a wave-out device ID, WAVE_MAPPER included, and MIXER_OBJECTF_WAVEOUT
  // maps it to its mixer.
  MMRESULT result = mixerOpen(&mixer_, static_cast<UINT>(device_), callback, 0, flags);
  // Not every system maps the wave mapper to a mixer; its first device's
  // mixer then stands for it.
  if (result != MMSYSERR_NOERROR && static_cast<UINT>(device_) == WAVE_MAPPER)
    result = mixerOpen(&mixer_, 0, callback, 0, flags);
  if (result != MMSYSERR_NOERROR) {
    mixer_ = nullptr;
    return DeviceFailedMm("speaker mixer", "opening the mixer device", result);
  }
  MIXERLINEA line = {};
  line.cbStruct = sizeof(line);
  line.dwComponentType = componentType;
  // A failed lookup from here on returns 0 with the mixer still open and open_ false; Close
  // releases it.
  if (mixerGetLineInfoA(reinterpret_cast<HMIXEROBJ>(mixer_), &line,
                        MIXER_GETLINEINFOF_COMPONENTTYPE | MIXER_OBJECTF_HMIXER) != MMSYSERR_NOERROR)
    return 0;
  MIXERCONTROLA volume = {};
  if (!mixer_details::FindControl(mixer_, line.dwLineID, MIXERCONTROL_CONTROLTYPE_VOLUME, &volume)) return 0;
  // A disabled volume control is still recorded, but SetVolume then refuses every value.
  enabled_ = (volume.fdwControl & MIXERCONTROL_CONTROLF_DISABLED) == 0;
  channels_ = static_cast<int>(line.cChannels);
  lineId_ = line.dwLineID;
  volumeId_ = static_cast<long>(volume.dwControlID);
  minimum_ = volume.Bounds.dwMinimum;
  maximum_ = volume.Bounds.dwMaximum;
  steps_ = volume.Metrics.cSteps;
  MIXERCONTROLA mute = {};
  // Without a mute control muteId_ stays -1 and GetMute returns -1.
  muteId_ = mixer_details::FindControl(mixer_, lineId_, MIXERCONTROL_CONTROLTYPE_MUTE, &mute)
                ? static_cast<long>(mute.dwControlID)
                : -1;
  open_ = true;
  return 1;
}

void OutputVolumeControl::OnControlChange(DWORD controlId) {
  if (volumeId_ != -1 && controlId == static_cast<DWORD>(volumeId_)) {
    const int volume = GetVolume();
    if (volume != -1 && volumeCallback_) volumeCallback_(volume, volumeUser_);
  } else if (muteId_ != -1 && controlId == static_cast<DWORD>(muteId_)) {
    const int mute = GetMute();
    // Reported even when GetMute returns -1.
    if (muteCallback_) muteCallback_(mute, muteUser_);
  }
}

LRESULT CALLBACK OutputVolumeControl::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == MM_MIXM_CONTROL_CHANGE) {
    // The lParam of MM_MIXM_CONTROL_CHANGE carries the changed control's ID. User data is 0 after
    // Close, so late messages are dropped.
    auto* control = reinterpret_cast<OutputVolumeControl*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (control) control->OnControlChange(static_cast<DWORD>(lParam));
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

void OutputVolumeControl::Close() {
  if (mixer_) mixerClose(mixer_);
  mixer_ = nullptr;
  open_ = enabled_ = false;
  volumeId_ = muteId_ = -1;
  channels_ = 0;
  if (window_) {
    // The window belongs to the thread that opened the control; from any
    // other thread it is asked to close and no longer knows this control.
    SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
    if (!DestroyWindow(window_)) PostMessageA(window_, WM_CLOSE, 0, 0);
    window_ = nullptr;
  }
}
