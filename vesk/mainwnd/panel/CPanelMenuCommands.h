// What the main menu's commands do: the settings dialogs and the message
// manager through the host, the home site's pages in the browser with the
// web login (an empty link opens nothing), the help file and the about box.
// GUI thread only.
#pragma once

#include <VeskAfx.h>

#include <cstdint>
#include <functional>
#include <string>

class IMainPanelHost;

class CPanelMenuCommands {
 public:
  // Where pages and files are opened (the shell by default); tests record.
  // The arguments are the program ("IEXPLORE" or empty) and the target.
  using ShellOpenHook = std::function<void(const std::string& program, const std::string& target)>;
  static void SetShellOpenHook(ShellOpenHook hook);

  // panel: the about box's parent; host: kept, not owned; folder: the
  // program's, where the help file lies.
  CPanelMenuCommands(CWnd* panel, IMainPanelHost* host, std::string folder)
      : m_pPanel(panel), m_pHost(host), m_strFolder(std::move(folder)) {}

  // Runs the command of a main menu entry (nothing for an unknown code, or
  // while the own data are missing).
  void Run(uint8_t code);
  void ShowAboutBox();

 private:
  // Pages open in the browser with the address as its parameter.
  void OpenLink(const std::string& link);

  CWnd* m_pPanel = nullptr;
  IMainPanelHost* m_pHost = nullptr;
  std::string m_strFolder;
};
