// The tool-bar actions' rules that need no window: when a shake may go out,
// where the emoticon picker goes, and the names of screenshot pictures.
// Portable.
#pragma once

#include <cstdint>
#include <string>

namespace chat {

// Whether a window shake may be sent now.
enum EShakeCheck {
  SHAKE_OK,
  SHAKE_PEER_OFFLINE,  // off-line, or invisible without having written lately
  SHAKE_TOO_OFTEN,     // less than kShakeSeconds after this window's last shake
};
// status: the peer's presence byte; active: the peer wrote lately; now and
// last: seconds (last 0 before the first shake).
EShakeCheck CheckShake(uint8_t peerStatus, bool peerActive, long long now, long long lastShake);

// The picker above the tool bar: x = left - width/2 + 15 (0 when negative),
// y = top - height.
struct tagPoint {
  int x, y;
};
tagPoint PickerPosition(int toolLeft, int toolTop, int pickerWidth, int pickerHeight);

// The screenshot picture's path: folder + seconds + ".jpg" for the first try
// of a second, folder + seconds + "_" + attempt + ".jpg" for the others, so a
// picture already made (and perhaps sent) is never overwritten.
std::string ScreenshotPath(const std::string& folder, long long seconds, int attempt);

}  // namespace chat
