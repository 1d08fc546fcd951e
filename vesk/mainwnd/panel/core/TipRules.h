// What the friend tip card shows: the level from the online time, its
// level icons, and the appraisal line. Outside texts (names, signatures,
// appraisals) are escaped before they join the card's markup. Portable.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace panel {

// The largest n with 5n^2 + 15n <= value / 60 (whole hours); -1 when the
// hours are negative.
int LevelFromOnlineTime(int32_t value);
// L/16 sun, (L%16)/4 moon, L%4 star tags, then always the level tag
// (pictures 105 to 108 of "<folder>\Face\").
std::string LevelIconsHtml(const std::string& folder, int level);
// "&", "<", ">", '"' and "'" as entities.
std::string HtmlEscape(const std::string& text);
// The appraisals, newest first (the list is in file order): at most 20,
// comma separated, each in a span; once the plain text so far (with its
// commas) reaches 39 bytes a "..." span ends the line.
std::string AppraisalHtml(const std::vector<std::string>& appraisals);
// The line when the appraisal file could not be read.
extern const char kNoAppraisal[];

}  // namespace panel
