// What the road tests do with a real Vesk.exe under Wine: start it in the
// program folder, log in through its login dialog until the main panel shows
// a presence, wait for its windows (giving up once the program has ended),
// write into a chat window, open the tray's notice, and end it as a user
// does (the main menu's or the tray's 退出) or as a crash does.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace vesktest {

// Polls cond every 100 ms for up to ms; whether it held.
bool WaitUntil(const std::function<bool()>& cond, DWORD ms);

class CVeskRoad {
 public:
  CVeskRoad();
  CVeskRoad(const CVeskRoad&) = delete;
  CVeskRoad& operator=(const CVeskRoad&) = delete;
  ~CVeskRoad() { End(); }

  // Starts Vesk.exe without saved login settings and with the built-in
  // service's data of its settings file (what earlier roads changed is
  // gone), or as the last run left it, as a user starts it again (the
  // account used last, the server, what the built-in service keeps).
  bool Start(bool keepLoginSettings = false);
  // Removes the account's saved settings, so a road starts from defaults.
  void ForgetSettings(const char* account) const;
  // The protocol core of the programs started from now on runs a script
  // instead of the built-in service: text, kept in the program folder as
  // <name>.script. What the program asks is captured to the file whose path
  // is returned, emptied first.
  std::string UseScript(const std::string& name, const std::string& text);
  // The built-in service again; the script is removed.
  void ForgetScript();

  const std::string& Folder() const { return m_folder; }
  DWORD Pid() const { return m_pi.dwProcessId; }
  HANDLE Process() const { return m_pi.hProcess; }
  bool IsRunning() const;
  HWND Panel() const { return m_panel; }

  // A visible top-level window of the program for which match() holds, up
  // to ms; null at once when the program has ended.
  HWND WaitFor(const std::function<bool(HWND)>& match, DWORD ms = 30000) const;
  HWND WaitForTitle(const std::string& title, DWORD ms = 30000) const;

  // Types the account and password into the login dialog and presses its
  // OK; the dialog, else null.
  HWND SubmitLogIn(const char* account, const char* password) const;
  // Logs in through the login dialog; the main panel once it shows the
  // presence 在线 (the notice of a finished login was handled), else null.
  HWND LogIn(const char* account, const char* password);

  // 退出 from the main menu; true when the program ended within 20 s.
  bool QuitFromMainMenu();
  // The tray's 退出; true when the program ended within ms.
  bool QuitFromTray(DWORD ms = 15000);
  // Ends the program the hard way, as a crash or a killed process would.
  void Kill();
  // Ends a program still running (the tray's 退出, else Kill) and lets go
  // of it.
  void End();

  // Opens the tray's first notice (a message, a request ...).
  void OpenTrayNotice() const;
  // Double-clicks the first friend of the panel's list (an on-line friend
  // leads it), again while no chat window shows (a double-click that comes
  // while the list still settles is lost); his chat window of that caption,
  // else null.
  HWND OpenChatWithFirstFriend(const std::string& caption) const;

  // A button press as its dialog receives it (posted: the dialog may open a
  // modal window).
  static void Press(HWND dialog, int id);
  // The visible control of that id below parent (pages of a wizard may
  // share ids); null when none shows.
  static HWND VisibleControl(HWND parent, int id);
  // The find wizard's group creation: picks the category radio on the
  // category page, then names the group on the settings page and presses
  // 确定; with a password the group asks for verification. False when the
  // page's control did not show.
  static bool ChooseGroupCategory(HWND wizard, int radio);
  static bool NameNewGroup(HWND wizard, const char* name, const char* password = nullptr);
  // A control of one of a chat window's bars. The bars reuse ids of the
  // window's own controls, so the bar is found first by a control only it
  // has (marker).
  static HWND BarControl(HWND chat, int marker, int id);
  // The editable RichEdit of a chat window: its input view's editor.
  static HWND InputEditor(HWND chat);
  // The conversation view of a chat window: its document view nearest the
  // window's top left corner.
  static HWND ConversationView(HWND chat);
  // What the conversation shows, as its menu's 全选 and a copy put it on the
  // clipboard; empty when that failed.
  static std::string ConversationText(HWND chat);
  // Enter in a chat window's input, sending what it holds.
  static bool PressEnter(HWND chat);
  // Writes text into a chat window's input and presses Enter.
  static bool Send(HWND chat, const char* text);
  // Types text from the keyboard into window as a user does: clicks it once
  // it has come to rest, so that it takes the focus (else a test failure
  // says where the focus went), then types; whether it then holds expected
  // (GBK).
  static bool TypeInto(HWND window, const std::wstring& text, const std::string& expected);
  // Whether window holds its process's keyboard focus.
  static bool HasFocus(HWND window);

 protected:
  // Drivers for other ways in (e.g. through a shared service) start the
  // program and find its panel themselves.
  std::string m_folder, m_script;
  PROCESS_INFORMATION m_pi = {};
  HWND m_panel = nullptr;
};

}  // namespace vesktest
