// Records and folders the store's tests share.
#pragma once

#include <string>

#include "ChatRecordText.h"
#include "HistoryBlob.h"
#include "HistoryDb.h"
#include "TestOutput.h"

namespace historytest {

// A fresh folder under the test output (files of an earlier run removed).
inline std::string FreshFolder(const std::string& name) {
  std::string folder = testoutput::Path("hestel_history_" + name);
  hestel::MakeFolder(folder);
  for (const char* account : {"7", "8"}) {
    std::string db = folder + "/Users/" + account + "/History.db";
    for (const char* suffix : {"", "-wal", "-shm"}) std::remove((db + suffix).c_str());
    for (int n = 1; n < 5; ++n)
      for (const char* kind : {".damaged-", ".foreign-"})
        for (const char* suffix : {"", "-wal", "-shm"})
          std::remove((db + kind + std::to_string(n) + suffix).c_str());
  }
  return folder;
}

// A message with every field set, a font and two pictures.
inline void FillText(_STRU_TEXT_CHAT& r, int64_t user, int n) {
  hestel::ResetTextChat(r);
  r.nReserved = 3;
  r.i64UserId = user;
  r.nStatus = 2;
  r.strNickName = "nick" + std::to_string(n);
  r.nFace = 7;
  r.strText = "msg " + std::to_string(n) + " {p0}\n\\ \xD5\x5C {f3}{p1}";
  r.pFont = new _STRU_CHAT_FONT;
  r.pFont->nColor = static_cast<int32_t>(0x0C0000FFu);
  r.pFont->byStyle = 5;
  r.pFont->strFaceName = "Arial";
  for (int k = 0; k < 2; ++k) {
    _STRU_CHAT_PICTURE* p = new _STRU_CHAT_PICTURE;
    p->strName = "00000000000000" + std::to_string(10 + k) + ".gif";
    p->nValue = 100 + k;
    p->strPath = "C:\\pics\\" + std::to_string(k) + ".gif";
    p->strKey = "key" + std::to_string(k);
    r.lstPictures.Add(p);
  }
  r.nTime = 1700000000 + n;
  r.byAutoReply = static_cast<uint8_t>(n & 1);
  r.byExtra = 9;
}

inline void FillComm(_STRU_CMM_CHAT_CM& r, int32_t group, int64_t sender, int n) {
  hestel::ResetCommChat(r);
  r.nCommunityId = group;
  r.i64UserId = sender;
  r.byFlag = 1;
  FillText(r.oChat, sender, n);
}

// Two records are the same when their stored forms are.
inline bool Same(const _STRU_TEXT_CHAT& a, const _STRU_TEXT_CHAT& b) {
  return hestel::PackTextChat(a) == hestel::PackTextChat(b);
}
inline bool Same(const _STRU_CMM_CHAT_CM& a, const _STRU_CMM_CHAT_CM& b) {
  return hestel::PackCommChat(a) == hestel::PackCommChat(b);
}

}  // namespace historytest
