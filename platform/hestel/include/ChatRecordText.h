// How a chat message travels in a _STRU_TEXT_CHAT record: the compact message
// text, the font item and the picture list. The input view writes records
// with these rules (CHtmlCtrl::GetRecord) and every view reads them back
// (AddRecord, AddHistoryMsg); nothing in a record is ever run or taken as
// markup. Portable (no <windows.h>).
//
// Message text (strText), GBK:
//   - what the user typed, byte for byte; a line break is "\n";
//   - "{{" is one literal "{";
//   - "{fN}" is built-in emoticon N (the picture "<program folder>\Face\N.gif",
//     0 <= N <= 999);
//   - "{pN}" is item N (0-based) of the record's picture list.
//   Anything else that starts with "{" (an unknown or broken token, a picture
//   index past the list) reads as plain text. Tokens are only recognised at
//   character boundaries, so a GBK trail byte equal to '{' is never one.
//   An empty input gives an empty text.
//
// Font item (pFont), null for the default font:
//   - nColor: bits 0-23 the text colour (a COLORREF, 0x00BBGGRR); bits 24-31
//     the size in points (0, or anything below kMinFontSize, is the default);
//   - byStyle: bit 0 bold, bit 1 italic, bit 2 underline, bits 3-4 the text
//     effect (0 none, 1 slanted shadow, 2 watercolour ground, 3 hollow relief);
//   - strFaceName: the font face ("宋体" when empty).
//
// Picture list (lstPictures), one item per custom picture (pictures that are
// not built-in emoticons: picture files, screenshots, formulas, the user's own
// emoticons), in the order of their "{pN}" tokens:
//   - strName: the name the picture travels under, "<16 hex digits>.<ext>":
//     a digest of the file's bytes and its lower-case extension, so different
//     pictures never share a name;
//   - nValue: the file size in bytes;
//   - strPath: the full path of the file. The sender's input fills its own
//     path; the receiving core saves the arriving file as strName in the
//     receiver's picture folder ("<program folder>\Users\<own id>\Images\")
//     and puts that path here. Views show only files inside the program
//     folder's "Users" tree whose file name is strName; until the file is
//     there they show a placeholder, and the picture appears when it arrives;
//   - strKey: the 16 hex digits of the digest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "HestelApi.h"
#include "ImChatRecords.h"
#include "PictureName.h"

namespace hestel {

// One piece of a message, in reading order.
struct tagChatPiece {
  enum Kind { TEXT, BREAK, FACE, PICTURE };
  Kind kind = TEXT;
  std::string text;  // TEXT: GBK text without line breaks
  int index = 0;     // FACE: emoticon number; PICTURE: index into the picture list
};

// The font of a message, unpacked.
struct tagChatFontSpec {
  std::string face = "宋体";
  int size = 0;          // points; 0 = the default size
  uint32_t colour = 0;   // COLORREF
  bool bold = false;
  bool italic = false;
  bool underline = false;
  int effect = 0;        // 0..3
};

const int kMinFontSize = 8;
const int kMaxFontSize = 72;
const int kDefaultFontSize = 10;
const int kMaxFaceIndex = 999;

HESTEL_API std::string EncodeChatText(const std::vector<tagChatPiece>& pieces);
// Never fails: what is not a valid token is text. Control bytes other than
// line breaks and tabs are dropped; a lone lead byte at the end is dropped.
HESTEL_API std::vector<tagChatPiece> DecodeChatText(const std::string& text, size_t pictureCount);
// The text with emoticons as "[表情]" and pictures as "[图片]", for previews.
HESTEL_API std::string ChatTextToPlain(const std::string& text, size_t pictureCount);
// Bytes of the text that the 700-byte send limit counts (blanks excluded).
HESTEL_API size_t CountedTextBytes(const std::string& text);

HESTEL_API void PackChatFont(const tagChatFontSpec& spec, _STRU_CHAT_FONT& font);
// Defaults for a null font; a size outside kMinFontSize..kMaxFontSize is 0.
HESTEL_API tagChatFontSpec UnpackChatFont(const _STRU_CHAT_FONT* font);

// 64-bit FNV-1a digest of a picture's bytes, fed in pieces.
class HESTEL_API CPictureDigest {
 public:
  void Add(const void* data, size_t size);
  std::string Hex() const;  // 16 lower-case hex digits
 private:
  uint64_t m_value = picturename::kDigestStart;
};

// "<hex>.<ext>" for a picture at path (extension lower-cased, at most 5
// letters or digits; "img" when it has none).
HESTEL_API std::string PictureTravelName(const std::string& digestHex, const std::string& path);
// True for the picture extensions the views show (gif, jpg, jpeg, png, bmp, ico).
HESTEL_API bool IsPictureFileName(const std::string& name);

// Frees and resets every field of a record that the store or a view fills,
// so one record can be filled again and again (font and pictures freed once).
HESTEL_API void ResetTextChat(_STRU_TEXT_CHAT& record);
HESTEL_API void ResetCommChat(_STRU_CMM_CHAT_CM& record);
// Deep copy of the message fields (font and pictures copied).
HESTEL_API void CopyTextChat(const _STRU_TEXT_CHAT& from, _STRU_TEXT_CHAT& to);

}  // namespace hestel
