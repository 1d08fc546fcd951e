/*
 * Reads the web links from the "Web" section of Urls.ini beside the module. Each key falls back to
 * a built-in address when the key or the file is absent. Every call reads the file again, and the
 * logged-in pages are built from the home link.
 */
#include "CUrlMsger.h"

#include <windows.h>

#include "HestelModule.h"
#include "WebLogin.h"

using hestel::ThisModule;

namespace {

// GetPrivateProfileStringA writes at most 1023 characters plus a terminator into value, so a
// longer setting comes back cut.
std::string Setting(const char* key, const char* fallback) {
  char value[1024] = {0};
  GetPrivateProfileStringA("Web", key, fallback, value, sizeof value,
                           CUrlMsger::GetSettingsPath().c_str());
  return value;
}

}  // namespace

std::string CUrlMsger::GetSettingsPath() {
  return hestel::ModuleFolder() + "\\Urls.ini";
}

std::string CUrlMsger::GetRigestAccountLink() {
  return Setting("Register", "http://127.0.0.1/register.html");
}

std::string CUrlMsger::GetGetPassWordLink() {
  return Setting("GetPassword", "http://127.0.0.1/getpassword.html");
}

std::string CUrlMsger::GetWebDowloadLink() { return Setting("Download", "127.0.0.1"); }

std::string CUrlMsger::GetHomePageLink() { return Setting("Home", "http://127.0.0.1/"); }

// The home link is read from the settings on each call, and WebLoginPage adds the page, id and key
// to it.
std::string CUrlMsger::GetHomePageLink(int64_t id, long key) {
  return hestel::WebLoginPage(GetHomePageLink(), "", id, key);
}

std::string CUrlMsger::GetQuestionLink(int64_t id, long key) {
  return hestel::WebLoginPage(GetHomePageLink(), "question.aspx", id, key);
}

std::string CUrlMsger::GetPassSafeLink(int64_t id, long key) {
  return hestel::WebLoginPage(GetHomePageLink(), "passsafe.aspx", id, key);
}

std::string CUrlMsger::GetSnsLink() { return Setting("Sns", "https://127.0.0.1"); }

std::string CUrlMsger::GetAppraiseLink() { return Setting("Appraise", "https://127.0.0.1"); }

std::string CUrlMsger::GetWebSiteLink() {
  std::string site = Setting("Site", "");
  while (!site.empty() && site.back() == '/') site.pop_back();
  return site;
}
