#include "CDownloadReactions.h"

#include <windows.h>

#include <string>

#include "CDownLoadManager.h"
#include "CTabPurview.h"
#include "CUrlMsger.h"
#include "CoreGlobals.h"
#include "Dunmark.h"
#include "MainWndEnv.h"

namespace {

std::string AdvertFolder() {
  std::string folder = mainwnd::ProgramFolder() + "\\Images\\Advert";
  ::CreateDirectoryA((mainwnd::ProgramFolder() + "\\Images").c_str(), nullptr);
  ::CreateDirectoryA(folder.c_str(), nullptr);
  return folder + "\\";
}

}  // namespace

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
  QueueAdvertDownload("/Upload/Ver.XML", 6);
  QueueAdvertDownload("/Upload/TAB.XML", 5);
}

void CDownloadReactions::RequestAdvertXml() { QueueAdvertDownload("/Upload/advertise.xml", 1); }

void CDownloadReactions::OnDownloadEvent(uint8_t kind, uint8_t failed, int64_t*) {
  if (failed || !m_links.pTabPurview) return;
  // The domain list serves the appraisal pages.
  if (kind == 7)
    m_links.pTabPurview->ReadDomainXML((mainwnd::ProgramFolder() + "\\Images\\Advert\\Domain.XML").c_str());
}
