/*
 * Turns a transfer's byte count, speed and status codes into the texts and actions its file row
 * uses. Every function takes plain values and returns a string, enum or struct and keeps no state,
 * so they can be called in any order. The texts are GBK and are cut only at whole characters.
 */
#include "FileRowRules.h"

#include <cstdio>

#include "GbkText.h"

namespace files {

std::string SizeText(int64_t bytes) {
  char text[32];
  // The units are binary: 1073741824 is 1 GiB and 1048576 is 1 MiB, so 1536 bytes give 1.50KB and
  // 0 bytes give 0.00KB.
  if (bytes >= 1073741824LL) snprintf(text, sizeof text, "大小 %.2fGB", double(bytes) / 1073741824.0);
  else if (bytes >= 1048576) snprintf(text, sizeof text, "大小 %.2fMB", double(bytes) / 1048576.0);
  else snprintf(text, sizeof text, "大小 %.2fKB", double(bytes) / 1024.0);
  return text;
}

std::string SpeedText(unsigned kilobytesPerSecond) {
  char text[32];
  if (kilobytesPerSecond < 1024) snprintf(text, sizeof text, "速度 %.1fKB/s", double(kilobytesPerSecond));
  else snprintf(text, sizeof text, "速度 %.1fMB/s", double(kilobytesPerSecond) / 1024.0);
  return text;
}

EAddResult SizeCheck(int64_t bytes) {
  // Order matters here: -1 must be caught before the empty test, which would also match it.
  // 2147483648 (2 GiB) and above is too big.
  if (bytes < 0) return ADD_CANNOT_OPEN;
  if (bytes >= 2147483648LL) return ADD_TOO_BIG;
  if (bytes < 1) return ADD_EMPTY;
  return ADD_OK;
}

tagStatusAction ActionForStatus(int code, bool sendRow, int lastError) {
  tagStatusAction a;
  switch (code) {
    case 1110: a.teardown = END_SENT; break;
    case 1120:
      if (lastError == 3110) a.box = BOX_IN_USE;
      a.cancel = true;
      a.teardown = END_ERROR;
      break;
    case 1210: a.teardown = END_RECEIVED; break;
    case 1250:
    case 1260:
      a.cancel = true;
      a.teardown = END_ERROR;
      break;
    case 1270:
      if (lastError == 3120) a.box = BOX_DISK_FULL;
      else if (lastError == 3130) a.box = BOX_IN_USE;
      else if (lastError == 3140) a.box = BOX_NOT_CREATED;
      a.cancel = true;
      a.teardown = END_ERROR;
      break;
    case 1300:
      a.cancel = true;
      // The reason names the other side's step: a sending row whose peer stops has lost its
      // receiver, and a receiving row has lost its sender.
      a.teardown = sendRow ? END_PEER_STOPPED_RECEIVING : END_PEER_STOPPED_SENDING;
      break;
    case 4120:
      a.cancel = true;
      a.teardown = END_PEER_REFUSED;
      break;
    case 4130:
      a.closePrompt = true;
      a.cancel = true;
      a.teardown = sendRow ? END_PEER_STOPPED_RECEIVING : END_PEER_STOPPED_SENDING;
      break;
    default: break;  // 4110 and anything else: the row goes on
  }
  return a;
}

std::string ErrorBoxText(EErrorBox box, const std::string& name) {
  char text[260];
  switch (box) {
    case BOX_IN_USE: snprintf(text, sizeof text, "%s文件正在使用, 不能传输进行! ", name.c_str()); break;
    case BOX_DISK_FULL: snprintf(text, sizeof text, "磁盘空间不足!"); break;
    case BOX_NOT_CREATED: snprintf(text, sizeof text, "%s文件创建失败! ", name.c_str()); break;
    // BOX_NONE and any other value give an empty text.
    default: return std::string();
  }
  // A cut inside a double-byte character would leave half of it.
  return gbk::Truncate(text, 259);
}

std::string FileNameOf(const std::string& path) {
  // The backslash is searched GBK-aware because the second byte of a double-byte character can be
  // 0x5C; '/' (0x2F) never is one, so plain rfind is enough. For C:\dir\a.txt the cut is 6 and the
  // result is a.txt; with no separator the whole path is kept.
  long back = gbk::FindLast(path.c_str(), '\\');
  size_t slash = path.rfind('/');
  long cut = back;
  if (slash != std::string::npos && long(slash) > cut) cut = long(slash);
  return gbk::Truncate(cut < 0 ? path : path.substr(size_t(cut) + 1), 255);
}

}  // namespace files
