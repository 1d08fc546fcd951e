/*
 * Converts chat text between its stored string form and a list of pieces: text, line break, face
 * and picture. It also packs and unpacks font settings and resets and copies chat records. In the
 * string form a face is {fN}, a picture is {pN}, a literal brace is doubled and a line break is
 * \n. GBK double-byte characters are copied whole, so their second byte is never read as a brace
 * or a control byte. EncodeChatText writes this form, DecodeChatText reads it back and
 * ChatTextToPlain turns it into display text.
 */
#include "ChatRecordText.h"

#include <cstdio>

#include "GbkText.h"
#include "PictureName.h"

namespace hestel {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads "{fN}" or "{pN}" at text[i]; on success stores the kind and number
// and the index just past the token.
bool ReadToken(const std::string& text, size_t i, char* kind, int* number, size_t* end) {
  // A token needs a brace, a kind, at least one digit and a closing brace, so i + 3 must lie
  // inside the text. At most four digits are read; for example, "{f12}" gives f and 12 with end at
  // i + 5, while "{f12345}" fails because the fifth digit is not '}'.
  if (i + 3 >= text.size() || text[i] != '{') return false;
  char k = text[i + 1];
  if (k != 'f' && k != 'p') return false;
  size_t j = i + 2;
  int value = 0;
  size_t digits = 0;
  while (j < text.size() && IsDigit(text[j]) && digits < 4) {
    value = value * 10 + (text[j] - '0');
    ++j;
    ++digits;
  }
  if (digits == 0 || j >= text.size() || text[j] != '}') return false;
  *kind = k;
  *number = value;
  *end = j + 1;
  return true;
}

// Consecutive text is merged into the last piece, so the decoder never yields two adjacent TEXT
// pieces.
void AppendText(std::vector<tagChatPiece>& out, const char* bytes, size_t n) {
  if (!out.empty() && out.back().kind == tagChatPiece::TEXT) {
    out.back().text.append(bytes, n);
    return;
  }
  tagChatPiece piece;
  piece.kind = tagChatPiece::TEXT;
  piece.text.assign(bytes, n);
  out.push_back(piece);
}

void AppendMark(std::vector<tagChatPiece>& out, tagChatPiece::Kind kind, int index) {
  tagChatPiece piece;
  piece.kind = kind;
  piece.index = index;
  out.push_back(piece);
}

}  // namespace

std::string EncodeChatText(const std::vector<tagChatPiece>& pieces) {
  std::string out;
  for (const tagChatPiece& piece : pieces) {
    switch (piece.kind) {
      case tagChatPiece::TEXT: {
        const std::string& s = piece.text;
        for (size_t i = 0; i < s.size();) {
          unsigned char c = static_cast<unsigned char>(s[i]);
          // A lead byte with its trail byte is copied as a pair. A lead byte at the very end is
          // kept here as a single byte, which the decoder later drops.
          if (gbk::IsLeadByte(c) && i + 1 < s.size()) {
            out.append(s, i, 2);
            i += 2;
            continue;
          }
          if (c == '{') {
            out += "{{";
          } else if (c == '\r') {
            // "\r\n" and a lone "\r" both become one "\n".
            out += '\n';
            if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
          } else if (c >= 0x20 || c == '\n' || c == '\t') {
            out += static_cast<char>(c);
          }
          ++i;
        }
        break;
      }
      case tagChatPiece::BREAK:
        out += '\n';
        break;
      case tagChatPiece::FACE:
        if (piece.index >= 0 && piece.index <= kMaxFaceIndex) {
          char token[16];
          snprintf(token, sizeof token, "{f%d}", piece.index);
          out += token;
        }
        break;
      case tagChatPiece::PICTURE:
        // The 9999 bound matches the four digits ReadToken accepts, so every written picture token
        // can be read back.
        if (piece.index >= 0 && piece.index <= 9999) {
          char token[16];
          snprintf(token, sizeof token, "{p%d}", piece.index);
          out += token;
        }
        break;
    }
  }
  return out;
}

// A {pN} becomes a picture only when N < pictureCount; otherwise its brace is kept as text and the
// rest follows as text. For example, "{p2}" with two pictures decodes to the text "{p2}". The same
// holds for faces above kMaxFaceIndex.
std::vector<tagChatPiece> DecodeChatText(const std::string& text, size_t pictureCount) {
  std::vector<tagChatPiece> out;
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (gbk::IsLeadByte(c)) {
      if (i + 1 < text.size()) AppendText(out, &text[i], 2);
      i += 2;  // a lone lead byte at the end is dropped
      continue;
    }
    if (c == '\n' || c == '\r') {
      AppendMark(out, tagChatPiece::BREAK, 0);
      // "\r\n" gives one break, and a lone "\r" or "\n" gives one each.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      ++i;
      continue;
    }
    if (c == '{') {
      // "{{" decodes to one brace, so the literal braces written by EncodeChatText read back
      // unchanged.
      if (i + 1 < text.size() && text[i + 1] == '{') {
        AppendText(out, "{", 1);
        i += 2;
        continue;
      }
      char kind = 0;
      int number = 0;
      size_t end = 0;
      if (ReadToken(text, i, &kind, &number, &end)) {
        if (kind == 'f' && number <= kMaxFaceIndex) {
          AppendMark(out, tagChatPiece::FACE, number);
          i = end;
          continue;
        }
        if (kind == 'p' && static_cast<size_t>(number) < pictureCount) {
          AppendMark(out, tagChatPiece::PICTURE, number);
          i = end;
          continue;
        }
      }
      AppendText(out, "{", 1);
      ++i;
      continue;
    }
    // Control bytes other than a tab are dropped.
    if (c >= 0x20 || c == '\t') AppendText(out, &text[i], 1);
    ++i;
  }
  return out;
}

// Faces and pictures become bracketed placeholders, and breaks become "\n".
std::string ChatTextToPlain(const std::string& text, size_t pictureCount) {
  std::string out;
  for (const tagChatPiece& piece : DecodeChatText(text, pictureCount)) {
    switch (piece.kind) {
      case tagChatPiece::TEXT: out += piece.text; break;
      case tagChatPiece::BREAK: out += '\n'; break;
      case tagChatPiece::FACE: out += "[表情]"; break;
      case tagChatPiece::PICTURE: out += "[图片]"; break;
    }
  }
  return out;
}

// Counts every byte except spaces, so a GBK character counts as two.
size_t CountedTextBytes(const std::string& text) {
  size_t n = 0;
  for (char c : text) {
    if (c != ' ') ++n;
  }
  return n;
}

// nColor keeps the colour in its low 24 bits and the size in its top 8, with an out-of-range size
// stored as 0. byStyle holds bold, italic and underline in bits 0 to 2 and the effect in bits 3
// and 4. For example, colour 0xFF0000 at size 12 in bold gives nColor 0x0CFF0000 and byStyle 1,
// provided 12 is in range.
void PackChatFont(const tagChatFontSpec& spec, _STRU_CHAT_FONT& font) {
  int size = spec.size;
  if (size < kMinFontSize || size > kMaxFontSize) size = 0;
  font.nColor = static_cast<int32_t>((spec.colour & 0x00FFFFFFu) | (static_cast<uint32_t>(size) << 24));
  int effect = (spec.effect >= 0 && spec.effect <= 3) ? spec.effect : 0;
  font.byStyle = static_cast<uint8_t>((spec.bold ? 1 : 0) | (spec.italic ? 2 : 0) |
                                      (spec.underline ? 4 : 0) | (effect << 3));
  font.strFaceName = spec.face;
}

// A null font gives a default spec. Sizes outside the range read as 0, and the face is taken only
// when it is non-empty, shorter than 64 bytes and free of control bytes.
tagChatFontSpec UnpackChatFont(const _STRU_CHAT_FONT* font) {
  tagChatFontSpec spec;
  if (!font) return spec;
  uint32_t colour = static_cast<uint32_t>(font->nColor);
  spec.colour = colour & 0x00FFFFFFu;
  int size = static_cast<int>(colour >> 24);
  spec.size = (size >= kMinFontSize && size <= kMaxFontSize) ? size : 0;
  spec.bold = (font->byStyle & 1) != 0;
  spec.italic = (font->byStyle & 2) != 0;
  spec.underline = (font->byStyle & 4) != 0;
  spec.effect = (font->byStyle >> 3) & 3;
  // A face name is a short printable name; anything else falls back.
  const std::string& face = font->strFaceName.str();
  bool usable = !face.empty() && face.size() < 64;
  for (char c : face) {
    if (static_cast<unsigned char>(c) < 0x20) usable = false;
  }
  if (usable) spec.face = gbk::Truncate(face, 63);
  return spec;
}

void CPictureDigest::Add(const void* data, size_t size) { m_value = picturename::AddToDigest(m_value, data, size); }

std::string CPictureDigest::Hex() const { return picturename::DigestHex(m_value); }

std::string PictureTravelName(const std::string& digestHex, const std::string& path) {
  return picturename::TravelName(digestHex, path);
}

bool IsPictureFileName(const std::string& name) { return picturename::IsPictureName(name); }

// The font is deleted here, so a record owns its pFont, which must come from new. Every reuse of a
// record should start with this reset.
void ResetTextChat(_STRU_TEXT_CHAT& record) {
  record.nReserved = 0;
  record.i64UserId = 0;
  record.nStatus = 0;
  record.strNickName.clear();
  record.nFace = 0;
  record.strText.clear();
  delete record.pFont;
  record.pFont = nullptr;
  record.lstPictures.Clear();
  record.nTime = 0;
  record.byAutoReply = 0;
  record.byExtra = 0;
}

void ResetCommChat(_STRU_CMM_CHAT_CM& record) {
  record.nCommunityId = 0;
  record.i64UserId = 0;
  record.byFlag = 0;
  ResetTextChat(record.oChat);
}

void CopyTextChat(const _STRU_TEXT_CHAT& from, _STRU_TEXT_CHAT& to) {
  // Copying a record onto itself returns early, because the reset would otherwise delete the
  // source's font before it is read.
  if (&from == &to) return;
  ResetTextChat(to);
  to.nReserved = from.nReserved;
  to.i64UserId = from.i64UserId;
  to.nStatus = from.nStatus;
  to.strNickName = from.strNickName.str();
  to.nFace = from.nFace;
  to.strText = from.strText.str();
  if (from.pFont) {
    // Font and pictures are copied into new objects, so either record can be reset without
    // touching the other; null picture entries are skipped.
    to.pFont = new _STRU_CHAT_FONT;
    to.pFont->nColor = from.pFont->nColor;
    to.pFont->byStyle = from.pFont->byStyle;
    to.pFont->strFaceName = from.pFont->strFaceName.str();
  }
  for (const _STRU_CHAT_PICTURE* p : from.lstPictures) {
    if (!p) continue;
    _STRU_CHAT_PICTURE* copy = new _STRU_CHAT_PICTURE;
    copy->strName = p->strName.str();
    copy->nValue = p->nValue;
    copy->strPath = p->strPath.str();
    copy->strKey = p->strKey.str();
    to.lstPictures.Add(copy);
  }
  to.nTime = from.nTime;
  to.byAutoReply = from.byAutoReply;
  to.byExtra = from.byExtra;
}

}  // namespace hestel
