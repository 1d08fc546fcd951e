/*
 * Writes an account's chat and group history into an XML backup document and reads such a document
 * back into the store. StartBackup makes a root element with owner and version;
 * WriteBackupConversation then appends one Chat or Comm element per conversation with a Msg child
 * per readable row. ImportBackup walks those elements inside one store transaction, counts damaged
 * and duplicate messages, and rolls everything back on a store failure. Message text passes
 * through EscapeBackupText so control bytes survive as attribute values, and every number is
 * parsed strictly on the way back.
 */
#include "HistoryBackup.h"

#include <cstdio>
#include <cstdlib>
#include <map>

#include "ChatRecordText.h"
#include "GbkText.h"
#include "HistoryBlob.h"
#include "XmlMarkup.h"

namespace hestel {

using xmldoc::CXmlMarkup;

namespace {

const char kRoot[] = "VeskHistory";
const char kProlog[] = "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n";
// Rows fetched per store read while writing a backup.
const int kReadBatch = 1024;

// A whole decimal 64-bit number; false for anything else.
bool ParseInt64(const std::string& text, int64_t* value) {
  // More than 20 characters cannot be a signed 64-bit number ("-9223372036854775808" is exactly
  // 20), so longer text is refused before the loop.
  if (text.empty() || text.size() > 20) return false;
  size_t i = 0;
  bool negative = text[0] == '-';
  if (negative) i = 1;
  if (i == text.size()) return false;
  uint64_t v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    uint64_t next = v * 10 + static_cast<uint64_t>(text[i] - '0');
    // Dividing back detects a wrap past 2^64: if v * 10 overflowed, next / 10 no longer equals v.
    if (next / 10 != v) return false;
    v = next;
  }
  // The negative range reaches one further than the positive: -9223372036854775808 is accepted,
  // 9223372036854775808 is not.
  if (negative) {
    if (v > 9223372036854775808ull) return false;
    *value = static_cast<int64_t>(0 - v);
  } else {
    if (v > 9223372036854775807ull) return false;
    *value = static_cast<int64_t>(v);
  }
  return true;
}

bool ParseInt32(const std::string& text, int32_t* value) {
  int64_t v;
  // Accepts signed values and unsigned ones up to 4294967295, which wrap: 4294967295 reads back as
  // -1.
  if (!ParseInt64(text, &v) || v < INT32_MIN || v > 4294967295LL) return false;
  *value = static_cast<int32_t>(static_cast<uint32_t>(v));  // colours are written unsigned
  return true;
}

bool ParseByte(const std::string& text, uint8_t* value) {
  int64_t v;
  if (!ParseInt64(text, &v) || v < 0 || v > 255) return false;
  *value = static_cast<uint8_t>(v);
  return true;
}

// Writes a text record's fields as attributes of the current element and its pictures as Pic
// children; font attributes appear only when there is a font, and ReadTextFields uses fcolor's
// presence to decide whether to make one.
void WriteTextFields(CXmlMarkup& xml, const _STRU_TEXT_CHAT& r) {
  xml.SetAttrib("user", static_cast<long long>(r.i64UserId));
  xml.SetAttrib("nick", r.strNickName.str());
  xml.SetAttrib("status", static_cast<long long>(r.nStatus));
  xml.SetAttrib("face", static_cast<long long>(r.nFace));
  xml.SetAttrib("time", static_cast<long long>(r.nTime));
  xml.SetAttrib("auto", static_cast<long long>(r.byAutoReply));
  xml.SetAttrib("extra", static_cast<long long>(r.byExtra));
  xml.SetAttrib("reserved", static_cast<long long>(r.nReserved));
  xml.SetAttrib("text", EscapeBackupText(r.strText.str()));
  if (r.pFont) {
    xml.SetAttrib("fcolor", static_cast<long long>(static_cast<uint32_t>(r.pFont->nColor)));
    xml.SetAttrib("fstyle", static_cast<long long>(r.pFont->byStyle));
    xml.SetAttrib("fface", r.pFont->strFaceName.str());
  }
  for (const _STRU_CHAT_PICTURE* p : r.lstPictures) {
    if (!p) continue;
    xml.AddChildElem("Pic");
    xml.SetChildAttrib("name", p->strName.str());
    xml.SetChildAttrib("value", std::to_string(p->nValue));
    xml.SetChildAttrib("path", p->strPath.str());
    xml.SetChildAttrib("key", p->strKey.str());
  }
}

// Reads the current element (a Msg) into a text record; false for a
// missing or malformed field.
bool ReadTextFields(CXmlMarkup& xml, _STRU_TEXT_CHAT& r) {
  // Reset first, so fields of an earlier record never remain when the record is reused.
  ResetTextChat(r);
  std::string text;
  bool ok = ParseInt64(xml.GetAttrib("user"), &r.i64UserId) && ParseInt32(xml.GetAttrib("status"), &r.nStatus) &&
            ParseInt32(xml.GetAttrib("face"), &r.nFace) && ParseInt32(xml.GetAttrib("time"), &r.nTime) &&
            ParseByte(xml.GetAttrib("auto"), &r.byAutoReply) && ParseByte(xml.GetAttrib("extra"), &r.byExtra) &&
            ParseInt32(xml.GetAttrib("reserved"), &r.nReserved) &&
            UnescapeBackupText(xml.GetAttrib("text"), &text);
  if (!ok) return false;
  // Nick and font face are taken as they stand; only the message text is escaped.
  r.strNickName = xml.GetAttrib("nick");
  r.strText = text;
  std::string colour = xml.GetAttrib("fcolor");
  // No fcolor means no font; with one, fstyle must parse too.
  if (!colour.empty()) {
    r.pFont = new _STRU_CHAT_FONT;
    if (!ParseInt32(colour, &r.pFont->nColor) || !ParseByte(xml.GetAttrib("fstyle"), &r.pFont->byStyle))
      return false;
    r.pFont->strFaceName = xml.GetAttrib("fface");
  }
  while (xml.FindChildElem("Pic")) {
    // More pictures than kMaxBlobPictures make the whole record damaged rather than cut short.
    if (r.lstPictures.size() >= kMaxBlobPictures) return false;
    _STRU_CHAT_PICTURE* p = new _STRU_CHAT_PICTURE;
    r.lstPictures.Add(p);
    p->strName = xml.GetChildAttrib("name");
    p->strPath = xml.GetChildAttrib("path");
    p->strKey = xml.GetChildAttrib("key");
    if (!ParseInt32(xml.GetChildAttrib("value"), &p->nValue)) return false;
  }
  return true;
}

// Moves to the top level and finds the root; each entry point starts here, so a position left by
// an earlier call does not matter.
bool FindRoot(CXmlMarkup& xml) {
  xml.ResetPos();
  return xml.FindElem(kRoot);
}

}  // namespace

// Example: "a\nb" becomes "a\\nb" and byte 0x01 becomes "\\x01". A GBK lead byte with a following
// byte is copied as a pair, so a trail byte equal to '\\' is never escaped.
std::string EscapeBackupText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (gbk::IsLeadByte(c) && i + 1 < text.size()) {
      out.append(text, i, 2);
      i += 2;
      continue;
    }
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else if (c < 0x20 || c == 0x7F || gbk::IsLeadByte(c)) {
      char hex[8];
      snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
    ++i;
  }
  return out;
}

// Reverses EscapeBackupText; false for a lone backslash, an unknown escape or a bad hex pair,
// which makes the record count as damaged.
bool UnescapeBackupText(const std::string& text, std::string* out) {
  out->clear();
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (gbk::IsLeadByte(c) && i + 1 < text.size()) {
      out->append(text, i, 2);
      i += 2;
      continue;
    }
    if (c != '\\') {
      *out += static_cast<char>(c);
      ++i;
      continue;
    }
    if (i + 1 >= text.size()) return false;
    char e = text[i + 1];
    if (e == '\\') *out += '\\';
    else if (e == 'n') *out += '\n';
    else if (e == 'r') *out += '\r';
    else if (e == 't') *out += '\t';
    else if (e == 'x') {
      // \x needs two more characters, at i + 2 and i + 3.
      if (i + 3 >= text.size()) return false;
      int value = 0;
      for (int k = 2; k <= 3; ++k) {
        char h = text[i + k];
        int d = (h >= '0' && h <= '9') ? h - '0' : (h >= 'A' && h <= 'F') ? h - 'A' + 10
                : (h >= 'a' && h <= 'f') ? h - 'a' + 10 : -1;
        if (d < 0) return false;
        value = value * 16 + d;
      }
      *out += static_cast<char>(value);
      i += 4;
      continue;
    } else {
      return false;
    }
    i += 2;
  }
  return true;
}

// Replaces the whole document, so any earlier content of xml is lost.
bool StartBackup(CXmlMarkup& xml, int64_t owner) {
  std::string doc = std::string(kProlog) + "<" + kRoot + " owner=\"" + std::to_string(owner) +
                    "\" version=\"1\"/>";
  return xml.SetDoc(doc) && FindRoot(xml);
}

bool WriteBackupConversation(CXmlMarkup& xml, CHistoryDb& db, bool group, int64_t conversation) {
  if (!FindRoot(xml)) return false;
  // The new conversation goes after the root's last child.
  while (xml.FindChildElem()) {
  }
  if (!xml.AddChildElem(group ? "Comm" : "Chat")) return false;
  xml.SetChildAttrib(group ? "group" : "peer", std::to_string(conversation));
  xml.IntoElem();  // the conversation is now the current element
  HistoryTable table = group ? TABLE_COMM_HISTORY : TABLE_CHAT_HISTORY;
  std::vector<tagStoredRow> rows;
  int64_t after = 0;
  _STRU_TEXT_CHAT text;
  _STRU_CMM_CHAT_CM comm;
  for (;;) {
    // A read error leaves the conversation partly written and returns false with the position
    // reset.
    if (!db.ReadAfter(table, conversation, after, kReadBatch, &rows)) {
      xml.ResetPos();
      return false;
    }
    if (rows.empty()) break;
    for (const tagStoredRow& row : rows) {
      // Advances even for damaged rows, so each batch starts past the last row seen.
      after = row.seq;
      // A row that cannot be read stays in the store and out of the backup.
      if (group) {
        if (!UnpackCommChat(row.blob.data(), row.blob.size(), comm)) continue;
      } else if (!UnpackTextChat(row.blob.data(), row.blob.size(), text)) {
        continue;
      }
      xml.AddChildElem("Msg");
      xml.IntoElem();  // the message is now the current element
      if (group) {
        // Group messages add community, sender and flag before the shared text fields;
        // ImportBackup reads them back and checks the community against the conversation.
        xml.SetAttrib("community", static_cast<long long>(comm.nCommunityId));
        xml.SetAttrib("sender", static_cast<long long>(comm.i64UserId));
        xml.SetAttrib("flag", static_cast<long long>(comm.byFlag));
      }
      WriteTextFields(xml, group ? comm.oChat : text);
      xml.OutOfElem();
    }
  }
  xml.ResetPos();
  return true;
}

bool ReadBackupOwner(CXmlMarkup& xml, int64_t* owner) {
  *owner = 0;
  // owner stays 0 when the root or its attribute is missing or malformed.
  if (!FindRoot(xml)) return false;
  return ParseInt64(xml.GetAttrib("owner"), owner);
}

bool ImportBackup(CXmlMarkup& xml, CHistoryDb& db, bool group, tagHistoryImportResult* result) {
  if (!FindRoot(xml)) return false;
  HistoryTable table = group ? TABLE_COMM_HISTORY : TABLE_CHAT_HISTORY;
  const char* element = group ? "Comm" : "Chat";
  const char* key = group ? "group" : "peer";
  // All additions for the file run in one transaction, so a store failure part way through adds
  // nothing.
  if (!db.Begin()) return false;
  bool ok = true;
  xml.IntoElem();
  while (ok && xml.FindElem(element)) {
    int64_t conversation = 0;
    // A conversation whose id does not parse counts once as damaged and is skipped with all its
    // messages.
    if (!ParseInt64(xml.GetAttrib(key), &conversation)) {
      ++result->nDamaged;
      continue;
    }
    // A message is added only when the store holds it fewer times than the
    // file has so far (digests of the stored form; 64 bits make a false match
    // between different messages practically impossible).
    std::map<int64_t, int> stored;
    if (!db.CountDigests(table, conversation, &stored)) {
      ok = false;
      break;
    }
    std::map<int64_t, int> seen;
    xml.IntoElem();
    while (ok && xml.FindElem("Msg")) {
      std::string blob;
      _STRU_TEXT_CHAT text;
      _STRU_CMM_CHAT_CM comm;
      bool read;
      if (group) {
        read = ReadTextFields(xml, comm.oChat) && ParseInt32(xml.GetAttrib("community"), &comm.nCommunityId) &&
               ParseInt64(xml.GetAttrib("sender"), &comm.i64UserId) && ParseByte(xml.GetAttrib("flag"), &comm.byFlag);
        // A group message filed under another community counts as damaged.
        if (read && comm.nCommunityId != conversation) read = false;
        if (read) blob = PackCommChat(comm);
      } else {
        read = ReadTextFields(xml, text);
        if (read) blob = PackTextChat(text);
      }
      if (!read) {
        ++result->nDamaged;
        continue;
      }
      // The digest is taken of the packed form, the same blob Append stores, so the file's
      // attribute layout does not affect matching.
      int64_t digest = BlobDigest(blob);
      // Example: the file holds a message twice and the store once; the first copy has seen 1, not
      // above stored 1, and is a duplicate; the second has seen 2 and is added.
      int copy = ++seen[digest];
      if (stored[digest] >= copy) {
        ++result->nDuplicates;
        continue;
      }
      int64_t sender = group ? comm.i64UserId : text.i64UserId;
      int32_t time = group ? comm.oChat.nTime : text.nTime;
      if (db.Append(table, conversation, sender, time, blob)) ++result->nAdded;
      else ok = false;
    }
    xml.OutOfElem();
  }
  xml.ResetPos();
  // nAdded is zeroed because the rollback undid those rows; damaged and duplicate counts are kept.
  if (!ok) {
    db.Rollback();
    result->nAdded = 0;
    return false;
  }
  // Success also depends on the commit.
  return db.Commit();
}

}  // namespace hestel
