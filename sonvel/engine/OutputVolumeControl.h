#pragma once
#include <windows.h>
#include <mmsystem.h>

#include "IVolumeControl.h"
#include "MixerCallback.h"

// The volume and mute of a wave-out line (the speakers by default). The
// mixer reports changes to a hidden window of the thread that opened it,
// which passes them on to the callbacks.
class OutputVolumeControl : public IVolumeControl {
 public:
  OutputVolumeControl() = default;
  ~OutputVolumeControl() override;
  OutputVolumeControl(const OutputVolumeControl&) = delete;
  OutputVolumeControl& operator=(const OutputVolumeControl&) = delete;

  int Enabled() override;
  int Steps() override;
  int Minimum() override;
  int Maximum() override;
  // The loudest channel of the line; -1 when it cannot be read.
  int GetVolume() override;
  void SetVolume(int v) override;
  virtual void SetCallback(MixerValueCallback callback, void* user);
  virtual int Open(int device, DWORD componentType);
  virtual void Close();
  virtual void SetMuteCallback(MixerValueCallback callback, void* user);
  virtual void SetMute(int on);
  // 1 muted, 0 not, -1 without a mute control.
  virtual int GetMute();
  virtual int OpenLine(DWORD componentType);
  virtual void OnControlChange(DWORD controlId);

  bool IsOpen() const { return open_; }
  bool HasMute() const { return muteId_ != -1; }

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  bool CreateMessageWindow();

  bool open_ = false;
  bool enabled_ = false;
  int device_ = -1;
  HMIXER mixer_ = nullptr;
  DWORD lineId_ = 0;
  int channels_ = 0;
  long volumeId_ = -1;
  long muteId_ = -1;
  DWORD minimum_ = 0, maximum_ = 0, steps_ = 0;
  HWND window_ = nullptr;
  MixerValueCallback volumeCallback_ = nullptr;
  void* volumeUser_ = nullptr;
  MixerValueCallback muteCallback_ = nullptr;
  void* muteUser_ = nullptr;
};
