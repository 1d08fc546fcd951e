// Makes the page object for a page kind (the input, or a document page of
// that kind); address is what was loaded (shown by web pages).
#pragma once

#include <string>

#include "HtmlPage.h"

namespace hestel {

CHtmlPage* NewPage(HtmlPageKind kind, const std::string& address);
CHtmlPage* NewInputPage();
CHtmlPage* NewDocumentPage(HtmlPageKind kind, const std::string& address);

}  // namespace hestel
