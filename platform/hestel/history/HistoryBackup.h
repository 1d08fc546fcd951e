// Backup files of the message store (".imbf"): an XML document that names its
// owner and holds conversations with every field of every message:
//
//   <?xml version="1.0" encoding="GBK"?>
//   <VeskHistory owner="10001" version="1">
//     <Chat peer="10002">
//       <Msg user="10002" nick="回声" status="2" face="3" time="1700000000"
//            auto="0" extra="0" reserved="0" text="..." fcolor=".." fstyle=".."
//            fface="宋体">
//         <Pic name="..." value="..." path="..." key="..."/>
//       </Msg>
//     </Chat>
//     <Comm group="20001">
//       <Msg community="20001" sender="10003" flag="0" user=... (as above)/>
//     </Comm>
//   </VeskHistory>
//
// A message text keeps its bytes; line breaks and other control bytes are
// written as "\n", "\r", "\t", "\xHH" and a backslash as "\\" (GBK-aware, so
// a trail byte 0x5C stays as it is). Portable.
#pragma once

#include <cstdint>
#include <string>

#include "CHistoryMsger.h"
#include "HistoryDb.h"

namespace xmldoc {
class CXmlMarkup;
}

namespace hestel {

bool StartBackup(xmldoc::CXmlMarkup& xml, int64_t owner);
bool WriteBackupConversation(xmldoc::CXmlMarkup& xml, CHistoryDb& db, bool group, int64_t conversation);
bool ReadBackupOwner(xmldoc::CXmlMarkup& xml, int64_t* owner);
// Adds the backup's messages of one kind in one transaction; a message the
// store already holds as often as the file does is not added again.
bool ImportBackup(xmldoc::CXmlMarkup& xml, CHistoryDb& db, bool group, tagHistoryImportResult* result);

std::string EscapeBackupText(const std::string& text);
bool UnescapeBackupText(const std::string& text, std::string* out);

}  // namespace hestel
