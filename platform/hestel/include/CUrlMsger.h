// Addresses of the service's web pages. They are settings of the deployment:
// section [Web] of "Urls.ini" in the program folder, with loopback defaults
// for a local installation.
//   Register=<account application page>   GetPassword=<password recovery page>
//   Download=<web download host[:port]>    Home=<home page of the adverts>
//   Sns=<social web site: friends' news>   Appraise=<appraisal web server>
//   Site=<the service's web site, where groups are created>: empty by
//   default, as the built-in service has none
#pragma once

#include <cstdint>
#include <string>

#include "HestelApi.h"

class HESTEL_API CUrlMsger {
 public:
  static std::string GetRigestAccountLink();
  static std::string GetGetPassWordLink();
  // Host (and port) without scheme; callers put "http://" before it.
  static std::string GetWebDowloadLink();
  static std::string GetHomePageLink();
  // Pages of the home page's site for a logged-in user: the address carries
  // the web login "uin=<id>&key=<key>". Empty when no home page is set.
  static std::string GetHomePageLink(int64_t id, long key);
  static std::string GetQuestionLink(int64_t id, long key);  // "question.aspx"
  static std::string GetPassSafeLink(int64_t id, long key);  // "passsafe.aspx"
  // Scheme and host (and port) without a trailing slash; https by default.
  static std::string GetSnsLink();
  static std::string GetAppraiseLink();
  // Scheme and host (and port) without a trailing slash; empty when the
  // service has no web site.
  static std::string GetWebSiteLink();
  // The settings file read by the operations above.
  static std::string GetSettingsPath();
};
