// The settings manager's dialogs: personal information, the face chooser,
// the system settings, a read-only profile of a friend or a group, and the
// audio and video devices. Each is made once by the manager, shown again on
// every request, and reports what the user changed through the manager's
// ISettingEventSink.
#pragma once

#include <VeskAfx.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../res/PravelResource.h"
#include "PravelApi.h"

class CSettingManager;

// What every settings dialog shares: its manager and its creation from
// Pravel's own resources.
class PRAVEL_API CSettingDialog : public CDialog {
 public:
  CSettingDialog(UINT idd, CSettingManager* manager) : CDialog(idd, nullptr), m_pManager(manager), m_nIDD(idd) {}
  // Made on first use (modeless, no parent), then filled and shown.
  bool ShowDialog();
  // Fills the controls from the data model.
  virtual void Reload() {}

 protected:
  CSettingManager* m_pManager;
  UINT m_nIDD;
};

class CFaceChooserDlg;

class PRAVEL_API CPersonalInfoDlg : public CSettingDialog {
 public:
  explicit CPersonalInfoDlg(CSettingManager* manager) : CSettingDialog(IDD_PERSONAL_INFO, manager) {}
  ~CPersonalInfoDlg() override;
  void Reload() override;
  // Stores the controls into the data model and reports them; false (with
  // a message) when the nickname is not accepted.
  bool Apply();
  void RefreshFace();
  void RefreshSignature();

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override { ShowWindow(SW_HIDE); }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void FillCities(int province, int city);
  void FillAreas(int city, int area);
  HBITMAP m_hFace = nullptr;
};

class PRAVEL_API CFaceChooserDlg : public CSettingDialog {
 public:
  explicit CFaceChooserDlg(CSettingManager* manager) : CSettingDialog(IDD_FACE_CHOOSER, manager) {}
  ~CFaceChooserDlg() override;
  void Reload() override;
  // The chosen standard face (0..19), or -1 with a custom picture chosen.
  int GetChoice() const { return m_nFace; }
  // Copies a picture into the custom face folder under a safe name and
  // chooses it; false (with a message) for another file type or a failed copy.
  bool ChooseCustomPicture(const std::string& path);
  void ChooseFace(int face);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override { ShowWindow(SW_HIDE); }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void ShowPreview();
  int m_nFace = 0;
  std::string m_strCustom;
  HBITMAP m_faces[20] = {};
  HBITMAP m_hPreview = nullptr;
};

class PRAVEL_API CSysSettingDlg : public CSettingDialog {
 public:
  explicit CSysSettingDlg(CSettingManager* manager) : CSettingDialog(IDD_SYS_SETTING, manager) {}
  void Reload() override;
  bool Apply();

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override { ShowWindow(SW_HIDE); }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

// A friend's or a group's data, read only.
class PRAVEL_API CProfileViewDlg : public CSettingDialog {
 public:
  explicit CProfileViewDlg(CSettingManager* manager) : CSettingDialog(IDD_PROFILE_VIEW, manager) {}
  void SetContent(const std::string& caption, const std::string& text);

 protected:
  void OnOK() override { ShowWindow(SW_HIDE); }
  void OnCancel() override { ShowWindow(SW_HIDE); }

 private:
  std::string m_strCaption, m_strText;
};

// The sound and video devices; the chosen ones are kept in "AudioVideo.ini".
class PRAVEL_API CAVSettingDlg : public CSettingDialog {
 public:
  explicit CAVSettingDlg(CSettingManager* manager) : CSettingDialog(IDD_AV_SETTING, manager) {}
  void Reload() override;

 protected:
  void OnOK() override;
  void OnCancel() override { ShowWindow(SW_HIDE); }
};
