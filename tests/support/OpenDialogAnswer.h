// Answers the player's open dialog from another thread, as a user would:
// the file name typed, then "Open" (or "Cancel" for an empty path).
#pragma once

#include <windows.h>

#include <atomic>
#include <string>
#include <thread>

#include "ControlIds.h"

namespace vidrotest {

const char kOpenDialogTitle[] = "选择要播放的声音文件";

class COpenDialogAnswer {
 public:
  explicit COpenDialogAnswer(const std::string& path)
      : m_thread([this, path] {
          for (int i = 0; i < 300 && !m_stop; ++i) {
            HWND dlg = ::FindWindowA("#32770", kOpenDialogTitle);
            if (dlg && ::IsWindowVisible(dlg)) {
              // The dialog fills its lists and name box before its loop
              // runs; a message sent to it is taken only then.
              DWORD_PTR ignored = 0;
              ::SendMessageTimeoutA(dlg, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &ignored);
              // The name box is a combo box (with an edit inside) or an edit.
              for (int id : {testids::kFileDialogNameCombo, testids::kFileDialogNameEdit}) ::SetDlgItemTextA(dlg, id, path.c_str());
              if (HWND combo = ::GetDlgItem(dlg, testids::kFileDialogNameCombo))
                if (HWND edit = ::FindWindowExA(combo, nullptr, "Edit", nullptr)) ::SetWindowTextA(edit, path.c_str());
              const int button = path.empty() ? IDCANCEL : IDOK;
              ::PostMessageA(dlg, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), LPARAM(::GetDlgItem(dlg, button)));
              m_answered = true;
              return;
            }
            ::Sleep(50);
          }
        }) {}
  ~COpenDialogAnswer() {
    m_stop = true;
    m_thread.join();
  }
  bool Answered() const { return m_answered; }

 private:
  std::atomic<bool> m_stop{false}, m_answered{false};
  std::thread m_thread;
};

}  // namespace vidrotest
