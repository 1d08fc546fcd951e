// The controller's downloads: the lists a login asks for ("Domain.XML",
// "Ver.XML", "TAB.XML") are queued with the download manager, and finished
// downloads come back here: the domain list of the appraisal pages, the
// version check that starts the updater Renova, the tab pictures, show
// pictures and custom faces, friends' appraisal pages and the advert list.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "CoreLinks.h"
#include "IDownloadSink.h"

class CPictureReactions;

class CDownloadReactions : public IDownloadSink {
 public:
  CDownloadReactions(tagCoreLinks& links, CPictureReactions& pictures) : m_links(links), m_pictures(pictures) {}
  virtual ~CDownloadReactions() = default;

  void RequestDomainXml();
  void RequestVersionXml();
  void RequestAdvertXml();

  // IDownloadSink
  void OnDownloadEvent(uint8_t kind, uint8_t failed, int64_t* id) override;

  // Starts a program (the updater); CreateProcess by default, tests record.
  using Launcher = std::function<bool(const std::string& program, const std::string& commandLine)>;
  static void SetLauncher(Launcher launcher);

 private:
  void QueueAdvertDownload(const char* path, uint8_t kind);
  void CheckVersion();
  void OnTabRights();
  // "advertise.xml" arrived: the advert list, its missing pictures queued,
  // the panel's line rebuilt.
  void ReadAdvertList();
  // An advert picture arrived for the adverts of this place.
  void MarkAdvertPictures(int64_t place);
  bool StartUpdater(const std::string& text, int mode);

  tagCoreLinks& m_links;
  CPictureReactions& m_pictures;
};
