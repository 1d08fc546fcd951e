/*
 * Compares the client's packed major/minor version with a published one to choose an update
 * action, checks a version text before it is handed to the updater, and builds the updater's
 * command line. UpdaterCommandLine joins the text unchecked, so IsSafeVersionText has to come
 * first.
 */
#include "VersionCheck.h"

namespace versioncheck {

EAction Compare(uint32_t own, uint16_t major, uint16_t minor) {
  // The high 16 bits are the major number and the low 16 the minor. Example: own 0x00020003 is
  // 2.3; a published 2.4 gives kUpdateQuietly, and a published 3.0 gives kAskThenQuit.
  uint16_t ownMajor = static_cast<uint16_t>(own >> 16), ownMinor = static_cast<uint16_t>(own & 0xFFFF);
  if (ownMajor != major) return EAction::kAskThenQuit;
  if (ownMinor != minor) return EAction::kUpdateQuietly;
  return EAction::kNone;
}

bool IsSafeVersionText(const std::string& text) {
  if (text.empty() || text.size() > 32) return false;
  // A byte above 127 fails every range whatever the signedness of char, so only these ASCII
  // characters pass.
  for (char c : text) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
              c == '-';
    if (!ok) return false;
  }
  return true;
}

std::string UpdaterCommandLine(const std::string& text, int mode, const std::string& folder) {
  // Example: text "1.2", mode 2 and folder "D:\app" give "1.2@2@D:\app\"; '@' separates the
  // fields, which is why the text may not contain it.
  return text + "@" + std::to_string(mode) + "@" + folder + "\\";
}

}  // namespace versioncheck
