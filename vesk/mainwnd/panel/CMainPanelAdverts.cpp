// The advert line at the bottom of the panel.
#include "CCurrentUser.h"
#include "CMainPanelDlg.h"
#include "CoreGlobals.h"

// "IM已有新的版本，请各位同事重新下载新版"
const char* const CMainPanelDlg::kBuiltInAdvert =
    "IM\xD2\xD1\xD3\xD0\xD0\xC2\xB5\xC4\xB0\xE6\xB1\xBE\xA3\xAC\xC7\xEB\xB8\xF7\xCE\xBB"
    "\xCD\xAC\xCA\xC2\xD6\xD8\xD0\xC2\xCF\xC2\xD4\xD8\xD0\xC2\xB0\xE6";

namespace {
const int kAdvertLinePlace = 3;  // the list's place number of this line
}

void CMainPanelDlg::LoadAdvertLine() {
  // A list downloaded again replaces what an earlier one put on the line
  // instead of adding its adverts a second time.
  // The built-in entry is on the line exactly when the last call took no advert.
  const bool builtInShown = m_advertTexts.empty();
  for (const std::string& text : m_advertTexts) m_advert.DelAdvertInfo(text.c_str());
  m_advertTexts.clear();
  CCurrentUser* user = GetCurrentUser();
  CAdvertDownloadInfo* adverts = user ? user->GetAdvertDownloadInfo() : nullptr;
  for (int i = 0; adverts && i < adverts->Size(); ++i) {
    const tagAdvertDownload* advert = adverts->GetAdvert(i);
    if (!advert || advert->bPicture || advert->nKind != kAdvertLinePlace) continue;
    if (m_advertTexts.empty() && builtInShown) m_advert.DelAdvertInfo(kBuiltInAdvert);
    m_advert.AddAdvertInfo(advert->strText.c_str(), advert->strName.c_str(), advert->strLink.c_str());
    m_advertTexts.push_back(advert->strText);
  }
  if (m_advertTexts.empty() && !builtInShown) m_advert.AddAdvertInfo(kBuiltInAdvert, "", "");
}
