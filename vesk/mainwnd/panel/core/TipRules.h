// The friend tip card's appraisal line (the level and its icons are
// include/UserLevel.h's). Outside texts (names, signatures, appraisals) are
// escaped before they join the card's markup (include/MarkupText.h). Portable.
#pragma once

#include <string>
#include <vector>

namespace panel {

// The appraisals, newest first (the list is in file order): at most 20,
// comma separated, each in a span; once the plain text so far (with its
// commas) reaches 39 bytes a "..." span ends the line.
std::string AppraisalHtml(const std::vector<std::string>& appraisals);
// The line when the appraisal file could not be read.
extern const char kNoAppraisal[];

}  // namespace panel
