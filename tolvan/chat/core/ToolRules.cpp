/*
 * Implements the tool-bar rules that need no window: the gate on sending a shake, where the
 * emoticon picker sits, and numbered screenshot file names.
 */
#include "ToolRules.h"

#include "ChatRules.h"

namespace chat {

EShakeCheck CheckShake(uint8_t peerStatus, bool peerActive, long long now, long long lastShake) {
  // Status 1 counts as off-line only while the peer has not written lately; any status above 1
  // passes this check.
  if (peerStatus == 0 || (peerStatus == 1 && !peerActive)) return SHAKE_PEER_OFFLINE;
  if (now - lastShake < kShakeSeconds) return SHAKE_TOO_OFTEN;
  return SHAKE_OK;
}

tagPoint PickerPosition(int toolLeft, int toolTop, int pickerWidth, int pickerHeight) {
  // Example: left 100 and width 300 give 100 - 150 + 15 = -35, which is clamped to 0.
  int x = toolLeft - pickerWidth / 2 + 15;
  return {x < 0 ? 0 : x, toolTop - pickerHeight};
}

std::string ScreenshotPath(const std::string& folder, long long seconds, int attempt) {
  std::string path = folder + std::to_string(seconds);
  if (attempt > 0) path += "_" + std::to_string(attempt);
  return path + ".jpg";
}

}  // namespace chat
