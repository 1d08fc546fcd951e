/*
 * Fills two of the settings dialogs: the read-only profile window takes a caption and a body text,
 * and the device dialog lists microphones and speakers from the waveform API and cameras from the
 * DirectShow system device enumerator. The chosen devices are stored in a Devices section of an
 * INI file beside the executable. Reload reads the saved names to preselect each combo box, and
 * OnOK writes the combo texts back and hides the dialog. Both dialogs return early without
 * touching controls when no window exists yet.
 */
#include <VeskAfx.h>
// The read-only profile of a friend or a group, and the sound and video
// device settings.
#include <dshow.h>
#include <mmsystem.h>

#include <cstdio>

#include "CSettingManager.h"
#include "PravelModule.h"
#include "SettingDialogs.h"

// The caption and text are stored before the window check, so they are kept even when the window
// has not been made yet. Only an existing window gets its title and text control updated.
void CProfileViewDlg::SetContent(const std::string& caption, const std::string& text) {
  m_strCaption = caption;
  m_strText = text;
  if (!GetSafeHwnd()) return;
  SetWindowText(caption.c_str());
  SetDlgItemText(IDC_PV_TEXT, text.c_str());
}

namespace {

// Rebuilt on every call from the executable's folder, so a program folder F reads
// F\AudioVideo.ini.
std::string IniPath() { return pravel::ProgramFolder() + "\\AudioVideo.ini"; }

// Replaces the list with the names in order, then selects the exact (case-insensitive) match of
// chosen. When nothing matches, for example an unplugged device or an empty INI value, index 0 is
// selected. With an empty list that selects nothing.
void FillCombo(HWND combo, const std::vector<std::string>& names, const std::string& chosen) {
  ::SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  for (const std::string& name : names) ::SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  // A start index of -1 searches the whole list from the top.
  LRESULT index = ::SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                 reinterpret_cast<LPARAM>(chosen.c_str()));
  ::SendMessageA(combo, CB_SETCURSEL, index >= 0 ? index : 0, 0);
}

std::vector<std::string> WaveInNames() {
  std::vector<std::string> names;
  // Lists at most 32 input devices. A device whose caps query fails is skipped, so a name's
  // position in the list need not equal its device id.
  for (UINT i = 0, n = ::waveInGetNumDevs(); i < n && i < 32; ++i) {
    WAVEINCAPSA caps = {};
    if (::waveInGetDevCapsA(i, &caps, sizeof caps) == MMSYSERR_NOERROR) names.push_back(caps.szPname);
  }
  return names;
}

// Same as WaveInNames, but for output devices.
std::vector<std::string> WaveOutNames() {
  std::vector<std::string> names;
  for (UINT i = 0, n = ::waveOutGetNumDevs(); i < n && i < 32; ++i) {
    WAVEOUTCAPSA caps = {};
    if (::waveOutGetDevCapsA(i, &caps, sizeof caps) == MMSYSERR_NOERROR) names.push_back(caps.szPname);
  }
  return names;
}

// The video capture devices DirectShow offers (what the video library opens).
std::vector<std::string> CameraNames() {
  std::vector<std::string> names;
  // CoUninitialize runs at the end only when this call succeeded (S_OK or S_FALSE). If the thread
  // is already in another apartment model the call fails, and enumeration runs on the existing COM
  // state.
  bool com = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  ICreateDevEnum* devices = nullptr;
  IEnumMoniker* monikers = nullptr;
  // CreateClassEnumerator returns S_FALSE with no enumerator when the category is empty, so only
  // S_OK goes on to enumerate.
  if (SUCCEEDED(::CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                                   reinterpret_cast<void**>(&devices))) &&
      devices->CreateClassEnumerator(CLSID_VideoInputDeviceCategory, &monikers, 0) == S_OK) {
    IMoniker* moniker = nullptr;
    // Reads at most 32 monikers, and releases each one whether or not its name could be read.
    for (int i = 0; i < 32 && monikers->Next(1, &moniker, nullptr) == S_OK; ++i) {
      IPropertyBag* bag = nullptr;
      if (SUCCEEDED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, reinterpret_cast<void**>(&bag)))) {
        VARIANT name;
        ::VariantInit(&name);
        // Only a string FriendlyName is used. It is converted to the ANSI code page into a zeroed
        // 256-byte buffer, and capping the output at 255 bytes keeps the final zero.
        if (SUCCEEDED(bag->Read(L"FriendlyName", &name, nullptr)) && name.vt == VT_BSTR) {
          char text[256] = {0};
          ::WideCharToMultiByte(CP_ACP, 0, name.bstrVal, -1, text, sizeof text - 1, nullptr, nullptr);
          names.push_back(text);
        }
        ::VariantClear(&name);
        bag->Release();
      }
      moniker->Release();
    }
  }
  // Released in reverse order of creation; either may still be null if its creation failed.
  if (monikers) monikers->Release();
  if (devices) devices->Release();
  if (com) ::CoUninitialize();
  return names;
}

// Reads key from the Devices section, with an empty default when the key is absent. A longer value
// is cut to 255 characters.
std::string IniText(const char* key) {
  char text[256] = {0};
  ::GetPrivateProfileStringA("Devices", key, "", text, sizeof text, IniPath().c_str());
  return text;
}

}  // namespace

// Devices are enumerated anew on every call, so devices plugged in since the last opening appear.
// The note line shows the three counts.
void CAVSettingDlg::Reload() {
  if (!GetSafeHwnd()) return;
  std::vector<std::string> mics = WaveInNames(), speakers = WaveOutNames(), cameras = CameraNames();
  FillCombo(::GetDlgItem(m_hWnd, IDC_AV_MIC), mics, IniText("Microphone"));
  FillCombo(::GetDlgItem(m_hWnd, IDC_AV_SPEAKER), speakers, IniText("Speaker"));
  FillCombo(::GetDlgItem(m_hWnd, IDC_AV_CAMERA), cameras, IniText("Camera"));
  char note[160];
  // "找到 %d 个麦克风、%d 个扬声器、%d 个摄像头"
  snprintf(note, sizeof note,
           "\xD5\xD2\xB5\xBD %d \xB8\xF6\xC2\xF3\xBF\xCB\xB7\xE7\xA1\xA2%d \xB8\xF6\xD1\xEF\xC9\xF9\xC6\xF7\xA1\xA2"
           "%d \xB8\xF6\xC9\xE3\xCF\xF1\xCD\xB7",
           static_cast<int>(mics.size()), static_cast<int>(speakers.size()), static_cast<int>(cameras.size()));
  SetDlgItemText(IDC_AV_NOTE, note);
}

// Writes whatever text each combo shows under the same keys that Reload reads. It then hides the
// window rather than destroying it, so the manager's dialog object can be shown again.
void CAVSettingDlg::OnOK() {
  const struct {
    int id;
    const char* key;
  } items[] = {{IDC_AV_MIC, "Microphone"}, {IDC_AV_SPEAKER, "Speaker"}, {IDC_AV_CAMERA, "Camera"}};
  for (const auto& item : items) {
    CString text;
    GetDlgItemText(item.id, text);
    ::WritePrivateProfileStringA("Devices", item.key, text, IniPath().c_str());
  }
  ShowWindow(SW_HIDE);
}
