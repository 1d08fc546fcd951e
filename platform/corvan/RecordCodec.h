// Records as text: the capture of requests (passwords masked) and the notices
// a script describes. Portable; bounded on every input.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ProtocolRecords.h"

namespace corvan {

typedef std::map<std::string, std::string> FieldMap;
// Items of the record's lists: (list name, fields), in order.
typedef std::vector<std::pair<std::string, FieldMap>> ItemList;

// A new record of the type the command carries (its number set to command),
// or null for a number without record (1900 included: it has no base).
_STRU_BASE* NewRecord(int command);
// Whether the record is alive and of the type the command carries.
bool RecordMatches(int command, const _STRU_BASE* record);
// "name=value ..." of the record's fields; passwords as "***". Values are
// escaped (see EscapeValue). 1900 is read as the server-settings record.
std::string DescribeRecord(int command, const void* record);
// A notice built from fields and list items; unknown names are ignored.
_STRU_BASE* BuildRecord(int command, const FieldMap& fields, const ItemList& items);

// Space, '%', '=', brackets, braces, comma and control bytes become %XX;
// GBK double-byte characters stay as they are.
std::string EscapeValue(const std::string& text);
std::string UnescapeValue(const std::string& text);
// Splits "a=1 b=x%20y" into fields (values unescaped); false on a token
// without '='.
bool ParseFields(const std::string& text, FieldMap& fields);

}  // namespace corvan
