/*
 * Splits the updater's command line into version, mode and folder, and formats the line that
 * records each start.
 */
#include "RenovaCommand.h"

namespace renova {

bool ParseCommand(const std::string& args, tagRenovaCommand* out) {
  size_t first = args.find('@');
  if (first == std::string::npos) return false;
  size_t second = args.find('@', first + 1);
  if (second == std::string::npos) return false;
  std::string mode = args.substr(first + 1, second - first - 1);
  // The mode must be exactly one character, so "12", "" or "x" refuse the line.
  if (mode != "1" && mode != "2") return false;
  std::string folder = args.substr(second + 1);
  if (folder.empty()) return false;
  // The fields are written only after every check passes, so a refused line leaves out untouched.
  out->version = args.substr(0, first);
  out->mode = mode[0] - '0';
  out->folder = folder;
  return true;
}

std::string FormatRecord(const std::string& args, bool ok, const tagRenovaCommand& command) {
  if (!ok) return "refused args=" + args + "\r\n";
  return "started mode=" + std::to_string(command.mode) + " version=" + command.version +
         " folder=" + command.folder + "\r\n";
}

}  // namespace renova
