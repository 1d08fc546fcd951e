// A user's level from the time they have been on line, and the level's icons
// as the tip cards show them (the panel's friend tip, the chat window's peer
// card). Portable.
#pragma once

#include <cstdint>
#include <string>

namespace userlevel {

// The largest n with 5n^2 + 15n <= minutes / 60 (whole hours); -1 when the
// hours are negative.
inline int LevelFromOnlineTime(int32_t minutes) {
  int64_t hours = minutes / 60;
  if (hours < 0) return -1;
  int level = 0;
  // T(n) = 5n^2 + 15n; bounded by the largest 32-bit value's hours.
  while (5LL * (level + 1) * (level + 1) + 15LL * (level + 1) <= hours) ++level;
  return level;
}

// L/16 sun, (L%16)/4 moon, L%4 star tags, then always the level tag
// (pictures 105 to 108 of "<folder>\Face\").
inline std::string LevelIconsHtml(const std::string& folder, int level) {
  auto tag = [&](int picture) {
    return "<IMG border=0 hspace=0 alt=\"\" align=baseline src=\"" + folder + "\\Face\\" + std::to_string(picture) +
           ".gif\">";
  };
  std::string html;
  if (level > 0) {
    for (int i = 0; i < level / 16; ++i) html += tag(105);
    for (int i = 0; i < (level % 16) / 4; ++i) html += tag(106);
    for (int i = 0; i < level % 4; ++i) html += tag(107);
  }
  return html + tag(108);
}

}  // namespace userlevel
