/*
 * Carries out the main menu's commands by code number. Dialogs go to the host, web pages open in
 * the browser with the own id and login key, the help file opens through the shell, and the about
 * box opens modally over the panel. A static hook, shared by all instances, can take over every
 * shell open.
 */
#include "CPanelMenuCommands.h"

#include <shellapi.h>

#include "CCurrentUser.h"
#include "CPanelDialogs.h"
#include "CUrlMsger.h"
#include "CoreGlobals.h"
#include "IMainPanelHost.h"
#include "PanelBehaviour.h"

namespace {

// A function-local static, so the hook exists on first use and is shared by every instance.
CPanelMenuCommands::ShellOpenHook& OpenHook() {
  static CPanelMenuCommands::ShellOpenHook hook;
  return hook;
}

}  // namespace

void CPanelMenuCommands::SetShellOpenHook(ShellOpenHook hook) { OpenHook() = std::move(hook); }

void CPanelMenuCommands::OpenLink(const std::string& link) {
  if (link.empty()) return;
  // While a hook is set, it receives the program name and the link and the shell is not called.
  if (OpenHook()) {
    OpenHook()("IEXPLORE", link);
    return;
  }
  ::ShellExecuteA(nullptr, "open", "IEXPLORE", link.c_str(), nullptr, SW_SHOWDEFAULT);
}

void CPanelMenuCommands::Run(uint8_t code) {
  CCurrentUser* user = GetCurrentUser();
  // A user without profile data stops every command. With no user at all the commands still run,
  // with id 0 and key 0.
  if (user && (!user->GetUserInfo() || !user->GetUserInfo()->GetUserPrimaryInfo())) return;
  int64_t id = user ? user->GetUserInfo()->GetUserPrimaryInfo()->GetUserId() : 0;
  int32_t key = user ? user->GetLoginKey() : 0;
  IMainPanelHost* host = m_pHost;
  // The home link is read once per call and serves codes 203 and 204 through panel::WebPage.
  std::string home = CUrlMsger::GetHomePageLink();
  switch (code) {
    case 11: if (host) host->ShowSetPersonalInfoDlg(); break;
    case 12: if (host) host->ShowSetSysInfoDlg(); break;
    case 13: if (host) host->ShowMsgManagerDlg(); break;
    case 14: OpenLink(CUrlMsger::GetHomePageLink(id, key)); break;
    case 100: {
      std::string help = m_strFolder + "\\Help.chm";
      // The hook gets an empty program name and the help file's full path.
      if (OpenHook())
        OpenHook()("", help);
      else
        ::ShellExecuteA(nullptr, "open", help.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
      break;
    }
    case 101: OpenLink(CUrlMsger::GetQuestionLink(id, key)); break;
    case 102: ShowAboutBox(); break;
    // An empty link opens nothing (the browser would start on no page).
    case 200: OpenLink(CUrlMsger::GetRigestAccountLink()); break;
    case 201: OpenLink(CUrlMsger::GetPassSafeLink(id, key)); break;
    case 202: OpenLink(CUrlMsger::GetGetPassWordLink()); break;
    case 203: OpenLink(panel::WebPage(home, "default.aspx")); break;
    case 204: OpenLink(panel::WebPage(home, "postidea.aspx")); break;
    default: break;
  }
}

void CPanelMenuCommands::ShowAboutBox() {
  CAboutDialog about(m_pPanel);
  about.DoModal();
}
