// The controller's downloads: the lists a login asks for ("Domain.XML",
// "Ver.XML", "TAB.XML", "advertise.xml") are queued with the download
// manager, and finished downloads come back here. The advert and version
// reactions come with their issue; until then a finished download only
// refreshes the domain list the appraisal pages use.
#pragma once

#include <cstdint>

#include "CoreLinks.h"
#include "IDownloadSink.h"

class CDownloadReactions : public IDownloadSink {
 public:
  explicit CDownloadReactions(tagCoreLinks& links) : m_links(links) {}
  virtual ~CDownloadReactions() = default;

  void RequestDomainXml();
  void RequestVersionXml();
  void RequestAdvertXml();

  // IDownloadSink
  void OnDownloadEvent(uint8_t kind, uint8_t failed, int64_t* id) override;

 private:
  void QueueAdvertDownload(const char* path, uint8_t kind);

  tagCoreLinks& m_links;
};
