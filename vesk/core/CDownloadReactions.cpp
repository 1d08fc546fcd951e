/*
 * Queues list downloads with the download manager and reacts when they finish. The kind number
 * given when queueing comes back in OnDownloadEvent and chooses the handler: 7 Domain.xml, 6
 * Ver.XML, 5 TAB.XML, 1 advertise.xml, 4 advert pictures. Every file is saved to and read from the
 * program's Images\Advert folder. The version check may start the updater through a replaceable
 * launcher and then quit the main panel. Each step reads the current user and the shared link
 * table, and becomes a no-op when a piece it needs is missing.
 */
#include "CDownloadReactions.h"

#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "CDownLoadManager.h"
#include "CDownloadXML.h"
#include "CPictureReactions.h"
#include "CTabPurview.h"
#include "CUrlMsger.h"
#include "CoreGlobals.h"
#include "Dunmark.h"
#include "FaceRules.h"
#include "GbkText.h"
#include "IChatManager.h"
#include "IMainPanel.h"
#include "MainWndEnv.h"
#include "OrnalSkin.h"
#include "Scrivel.h"
#include "VersionCheck.h"

namespace {

// Creates Images first and then Images\Advert on every call, because CreateDirectoryA makes only
// the last level. Errors for existing folders are ignored. The trailing backslash lets callers
// append a bare file name.
std::string AdvertFolder() {
  std::string folder = mainwnd::ProgramFolder() + "\\Images\\Advert";
  ::CreateDirectoryA((mainwnd::ProgramFolder() + "\\Images").c_str(), nullptr);
  ::CreateDirectoryA(folder.c_str(), nullptr);
  return folder + "\\";
}

CDownloadReactions::Launcher& LauncherHook() {
  // One launcher for the whole process. While it is empty, Launch uses CreateProcessA.
  static CDownloadReactions::Launcher launcher;
  return launcher;
}

bool Launch(const std::string& program, const std::string& commandLine) {
  if (LauncherHook()) return LauncherHook()(program, commandLine);
  // The program is always named on its own: nothing of the command line
  // can choose what runs. No handle of the client goes to the updater.
  std::string line = "\"" + program + "\" " + commandLine;
  // CreateProcessA may write into its command line, so the text is copied into a writable buffer
  // with a terminating zero.
  std::vector<char> buffer(line.begin(), line.end());
  buffer.push_back('\0');
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!::CreateProcessA(program.c_str(), buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
    return false;
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return true;
}

}  // namespace

void CDownloadReactions::SetLauncher(Launcher launcher) { LauncherHook() = std::move(launcher); }

void CDownloadReactions::QueueAdvertDownload(const char* path, uint8_t kind) {
  CCurrentUser* user = GetCurrentUser();
  if (!m_links.pDownloadManager || !user) return;
  std::string url = "http://" + CUrlMsger::GetWebDowloadLink() + path;
  for (char& c : url)
    if (c == '\\') c = '/';
  m_links.pDownloadManager->AddDownLoadMession(url.c_str(), AdvertFolder().c_str(),
                                               user->GetUserInfo()->GetUserPrimaryInfo()->GetUserId(), kind);
}

void CDownloadReactions::RequestDomainXml() { QueueAdvertDownload("/Upload/Domain.xml", 7); }

void CDownloadReactions::RequestVersionXml() {
  CCurrentUser* user = GetCurrentUser();
  if (!user || !user->GetUserInfo()) return;
  if (m_links.pMainPanel) m_links.pMainPanel->RecalcLayout();
  QueueAdvertDownload("/Upload/Ver.XML", 6);
  QueueAdvertDownload("/Upload/TAB.XML", 5);
}

void CDownloadReactions::RequestAdvertXml() { QueueAdvertDownload("/Upload/advertise.xml", 1); }

// Runs Renova.exe from the program folder. Its command line is built from the version text, the
// mode and the folder's Renova path. Callers pass 2 for the quiet update and 1 after the user
// agrees.
bool CDownloadReactions::StartUpdater(const std::string& text, int mode) {
  std::string folder = mainwnd::ProgramFolder();
  return Launch(folder + "\\Renova.exe", versioncheck::UpdaterCommandLine(text, mode, folder + "\\Renova"));
}

void CDownloadReactions::CheckVersion() {
  CCurrentUser* user = GetCurrentUser();
  if (!m_links.pTabPurview || !user) return;
  // Ver.XML is read into the controller's tab rights object, which then yields the version fields.
  if (!m_links.pTabPurview->ReadVerXML((AdvertFolder() + "Ver.XML").c_str())) return;
  tagVersionInfo info;
  if (!m_links.pTabPurview->GetVersionInfo(info)) return;
  versioncheck::EAction action = versioncheck::Compare(user->GetVersion(), info.major, info.minor);
  if (action == versioncheck::EAction::kNone) return;
  // A version text that could change the updater's command line is refused.
  bool safe = versioncheck::IsSafeVersionText(info.text);
  if (!safe) WriteLog(LOG_ERROR, "update", "version file refused: its version text is not a plain version");
  // A quiet update starts the updater and lets the client go on running.
  if (action == versioncheck::EAction::kUpdateQuietly) {
    if (safe) StartUpdater(info.text, 2);
    return;
  }
  // "您的客户端版本太低，已不能使用，是否立即升级?" / "系统提示"
  int answer = dsSkinMessageBox(nullptr,
                                "\xC4\xFA\xB5\xC4\xBF\xCD\xBB\xA7\xB6\xCB\xB0\xE6\xB1\xBE\xCC\xAB\xB5\xCD\xA3\xAC\xD2\xD1"
                                "\xB2\xBB\xC4\xDC\xCA\xB9\xD3\xC3\xA3\xAC\xCA\xC7\xB7\xF1\xC1\xA2\xBC\xB4\xC9\xFD\xBC\xB6?",
                                "\xCF\xB5\xCD\xB3\xCC\xE1\xCA\xBE", MB_YESNO | MB_ICONEXCLAMATION);
  if (answer == IDYES && safe) StartUpdater(info.text, 1);
  // The panel quits whatever the answer, even when the text was refused and no updater started.
  if (m_links.pMainPanel) m_links.pMainPanel->QuitNow();
}

// A new "TAB.XML": the controller's tab rights take it and the main panel's
// tab column follows at once; the tab pictures not shipped are fetched.
void CDownloadReactions::OnTabRights() {
  // The file is first parsed into a local copy, so a file that does not parse changes nothing. The
  // layout is recalculated only when the controller's own copy took the file.
  const std::string folder = AdvertFolder();
  CTabPurview rights;
  if (!rights.ReadTabXML((folder + "TAB.XML").c_str())) return;
  if (m_links.pTabPurview && m_links.pTabPurview->ReadTabXML((folder + "TAB.XML").c_str()) && m_links.pMainPanel)
    m_links.pMainPanel->RecalcLayout();
  for (int i = 0; i < rights.GetCount(); ++i) {
    const tagTabPurview* entry = rights.GetTabPur(i);
    if (!entry || entry->ownImage != 0) continue;
    if (!m_links.pDownloadManager) return;
    // Queued with id 0 and kind 0. Kind 0 falls to the default case of OnDownloadEvent, so nothing
    // reacts when it arrives.
    m_links.pDownloadManager->AddDownLoadMession(("http://" + entry->image).c_str(), folder.c_str(), 0, 0);
  }
}

void CDownloadReactions::ReadAdvertList() {
  CCurrentUser* user = GetCurrentUser();
  CAdvertDownloadInfo* adverts = user ? user->GetAdvertDownloadInfo() : nullptr;
  if (!adverts) return;
  const std::string folder = AdvertFolder();
  CDownloadXML list;
  list.loadAdvertXML((folder + "advertise.xml").c_str());  // a bad file lists nothing
  // The file is the whole list: a second download replaces the first.
  adverts->Clear();
  for (int i = 0; i < list.GetAdvertCount(); ++i) {
    tagAdvertDownloadEx entry;
    // Only kind "0" (text) and "1" (picture) entries are kept. The place goes through atoi, so a
    // place that is not a number becomes 0.
    if (!list.ReadAdvertXML(i, entry) || (entry.kind != "0" && entry.kind != "1")) continue;
    tagAdvertDownload advert;
    advert.nKind = static_cast<int16_t>(std::atoi(entry.place.c_str()));
    advert.bPicture = entry.kind == "1";
    advert.strName = advert.bPicture ? gbk::FileNameOf(entry.picture) : entry.name;
    advert.strText = entry.text;
    advert.strLink = entry.link;
    if (advert.bPicture) {
      // The picture keeps its own name in the advert folder, so only a bare
      // file name may name it.
      if (!gbk::IsBareFileName(advert.strName)) continue;
      // An advert is added even while its picture is still downloading, with bDownloaded false
      // until kind 4 arrives.
      advert.bDownloaded = ::GetFileAttributesA((folder + advert.strName).c_str()) != INVALID_FILE_ATTRIBUTES;
      if (!advert.bDownloaded) {
        if (!m_links.pDownloadManager) return;
        std::string url = "http://" + entry.picture;
        for (char& c : url)
          if (c == '\\') c = '/';
        // The advert's place is passed as the id. It returns as the key of MarkAdvertPictures.
        m_links.pDownloadManager->AddDownLoadMession(url.c_str(), folder.c_str(), advert.nKind, 4);
      }
    }
    adverts->Add(advert);
  }
  if (m_links.pMainPanel) m_links.pMainPanel->LoadAdvertLine();
}

// The key is a place, not one advert. When the picture for place 3 arrives, every picture advert
// of place 3 is marked.
void CDownloadReactions::MarkAdvertPictures(int64_t place) {
  CCurrentUser* user = GetCurrentUser();
  CAdvertDownloadInfo* adverts = user ? user->GetAdvertDownloadInfo() : nullptr;
  for (int i = 0; adverts && i < adverts->Size(); ++i) {
    tagAdvertDownload* advert = adverts->GetAdvert(i);
    if (advert && advert->bPicture && advert->nKind == place) advert->bDownloaded = true;
  }
}

// Failed downloads and events arriving before the user's info exists are dropped. A null id reads
// as 0.
void CDownloadReactions::OnDownloadEvent(uint8_t kind, uint8_t failed, int64_t* id) {
  CCurrentUser* user = GetCurrentUser();
  if (failed || !user || !user->GetUserInfo()) return;
  int64_t key = id ? *id : 0;
  switch (kind) {
    case 1:
      ReadAdvertList();
      break;
    case 4:
      MarkAdvertPictures(key);
      break;
    case 2:
    case 3:
      // Kinds 2 and 3 are the picture reactions' own downloads.
      m_pictures.OnPictureDownloaded(kind, key);
      break;
    case 5:
      OnTabRights();
      break;
    case 6:
      CheckVersion();
      break;
    case 7:
      if (m_links.pTabPurview) m_links.pTabPurview->ReadDomainXML((AdvertFolder() + "Domain.XML").c_str());
      break;
    case 8:
      // The key is a user id here.
      if (m_links.pChatManager) m_links.pChatManager->UpdateUserInfo(key);
      break;
    default:
      break;
  }
}
