// The file-transfer rows' rules that need no window: the size and speed
// texts, what a row does for each status code of its transfer object, and
// the duplicate test of the list. Portable.
#pragma once

#include <cstdint>
#include <string>

namespace files {

// How a transfer ended, as the row reports it to its list and the list to
// the chat window (the chat window's notice texts are keyed by it).
enum EEndReason {
  END_NONE = 0,
  END_SEND_CANCELLED = 1,
  END_OFFER_REFUSED = 3,
  END_PEER_STOPPED_SENDING = 4,
  END_PEER_REFUSED = 6,
  END_ERROR = 7,
  END_RECEIVE_CANCELLED = 8,
  END_PEER_STOPPED_RECEIVING = 9,
  END_SENT = 10,
  END_RECEIVED = 11,
};

// Results of adding a row (the side panel's message box by result).
enum EAddResult {
  ADD_OK = 0,
  ADD_NO_TRANSFER = 1,    // the transfer object gave id 0
  ADD_TOO_BIG = 2,        // 2048 MiB or more
  ADD_EMPTY = 3,          // below 1 byte
  ADD_CANNOT_OPEN = 4,    // the file cannot be opened (a folder, a missing file)
  ADD_DUPLICATE = 5,      // a row of the same name is listed
};

// "大小 %.2fGB" / "大小 %.2fMB" / "大小 %.2fKB".
std::string SizeText(int64_t bytes);
// "速度 %.1fKB/s" below 1024 KB/s, else "速度 %.1fMB/s".
std::string SpeedText(unsigned kilobytesPerSecond);
// The add result for a file of that many bytes (-1: it cannot be opened).
EAddResult SizeCheck(int64_t bytes);

// What a row does with a status code of its transfer.
enum EErrorBox { BOX_NONE, BOX_IN_USE, BOX_DISK_FULL, BOX_NOT_CREATED };
struct tagStatusAction {
  bool cancel = false;        // slot 3 with 0
  bool closePrompt = false;   // the open resume prompt ends as with OK
  EErrorBox box = BOX_NONE;
  int teardown = END_NONE;    // END_NONE: the row goes on
};
tagStatusAction ActionForStatus(int code, bool sendRow, int lastError);
// The box text (GBK) for an error box, formatted with the file name.
std::string ErrorBoxText(EErrorBox box, const std::string& name);

// The name and extension of a path: the part after its last backslash or
// slash, cut at a whole GBK character.
std::string FileNameOf(const std::string& path);

}  // namespace files
