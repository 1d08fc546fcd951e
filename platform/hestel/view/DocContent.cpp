// What the display pages make of tips, messages, inserted markup and web
// addresses. A record's text is only ever read as ChatRecordText.h says, and
// markup only as MarkupFilter.h says; pictures come only from the places
// listed at PictureFor*.
#include <ctime>

#include "ChatRecordText.h"
#include "DocPage.h"
#include "FileBytes.h"
#include "GbkText.h"
#include "HestelModule.h"
#include "MarkupFilter.h"

namespace hestel {

namespace {

// Name colours for the user's own messages and for a peer's, and the grey of ordinary tips.
const COLORREF kOwnName = RGB(0, 128, 64);
const COLORREF kPeerName = RGB(0, 64, 200);
const COLORREF kTipText = RGB(90, 90, 90);

// Converts to local time. History records get the date as well. A time localtime can't convert
// gives an empty string.
std::string FormatTime(int seconds, bool withDate) {
  time_t t = static_cast<time_t>(seconds);
  struct tm* local = localtime(&t);
  if (!local) return std::string();
  char buf[32];
  strftime(buf, sizeof buf, withDate ? "%Y-%m-%d %H:%M:%S" : "%H:%M:%S", local);
  return buf;
}

// Takes the part after whichever separator, backslash or slash, comes last.
std::string BaseName(const std::string& path) {
  long slash = gbk::FindLast(path.c_str(), '\\');
  long fwd = gbk::FindLast(path.c_str(), '/');
  long cut = slash > fwd ? slash : fwd;
  return path.substr(static_cast<size_t>(cut + 1));
}

// The address as shown: the value of a "key" parameter (the web-login key
// the program appends for the service's pages) is masked; the link keeps it.
std::string WithoutKey(const std::string& address) {
  size_t query = address.find('?');
  if (query == std::string::npos) return address;
  std::string shown = address.substr(0, query + 1);
  size_t at = query + 1;
  // The loop runs up to and including the end, so an empty item after a trailing '&' is still
  // visited and the separator is kept.
  while (at <= address.size()) {
    size_t end = address.find_first_of("&#", at);
    if (end == std::string::npos) end = address.size();
    std::string item = address.substr(at, end - at);
    size_t equals = item.find('=');
    std::string name = item.substr(0, equals);
    // The name matches "key" in any case. For example, "a?uin=1&KEY=5#top" shows as
    // "a?uin=1&KEY=***#top". A "key" with no '=' is copied as it is.
    bool key = equals != std::string::npos && name.size() == 3 && (name[0] | 0x20) == 'k' &&
               (name[1] | 0x20) == 'e' && (name[2] | 0x20) == 'y';
    shown += key ? name + "=***" : item;
    if (end == address.size()) break;
    shown += address[end];
    // Everything after '#' is copied unchanged.
    if (address[end] == '#') {
      shown += address.substr(end + 1);
      break;
    }
    at = end + 1;
  }
  return shown;
}

// Folds only ASCII letters; strings of different length never match.
bool SameNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// The label is prefixed "missing:", and an empty alt becomes the picture placeholder.
tagDocPicture Missing(const std::string& label, const std::string& alt) {
  tagDocPicture p;
  p.state = tagDocPicture::MISSING;
  p.label = "missing:" + label;
  p.alt = alt.empty() ? "[图片]" : alt;
  return p;
}

// A title line in the page's accent colour, then a line break.
void AddTitle(CDocPage& page, tagDocBlock& block, const char* text) {
  tagDocStyle title;
  title.bold = true;
  title.colour = RGB(40, 60, 140);
  tagDocRun head;
  head.text = text;
  head.style = page.AddStyle(title);
  block.runs.push_back(head);
  tagDocRun br;
  br.kind = tagDocRun::BREAK;
  block.runs.push_back(br);
}

// A shown picture's label is its path.
tagDocPicture Shown(const std::string& path) {
  tagDocPicture p;
  p.state = tagDocPicture::SHOWN;
  p.path = path;
  p.label = path;
  return p;
}

}  // namespace

// A built-in emoticon: the program's Face folder.
tagDocPicture PictureForFace(int index) {
  // The label is "face:<index>" whether or not the file exists, and both size limits are 96.
  std::string path = ModuleFolder() + "\\Face\\" + std::to_string(index) + ".gif";
  tagDocPicture p = FileExists(path.c_str()) ? Shown(path) : Missing("face", "[表情]");
  p.label = "face:" + std::to_string(index);
  p.maxWidth = p.maxHeight = 96;
  return p;
}

// A picture of a record. The user's own messages show their files where
// they are; a peer's picture is shown only from the program's "Users" tree,
// under the name it travels with, and waits there until it has arrived.
tagDocPicture PictureForRecord(const _STRU_CHAT_PICTURE& item, bool own) {
  const std::string& path = item.strPath.str();
  const std::string& name = item.strName.str();
  std::string normal;
  bool local = NormalizeLocalPath(path, &normal);
  // A user's own picture is shown from its normalized path when that is an existing picture file.
  // Otherwise it falls through to the same rules as a peer's picture.
  if (own && local && IsPictureFileName(normal) && FileExists(normal.c_str())) return Shown(normal);
  std::string users = ModuleFolder() + "\\Users";
  // The path must normalize, the travelling name must be a bare picture file name, the path must
  // lie inside Users, and its base name must equal that name without regard to case.
  bool acceptable = local && gbk::IsBareFileName(name) && IsPictureFileName(name) && PathIsInside(normal, users) &&
                    SameNoCase(BaseName(normal), name);
  // The label carries the name only when the name is bare.
  if (!acceptable) return Missing(gbk::IsBareFileName(name) ? name : "picture", "[图片]");
  if (FileExists(normal.c_str())) {
    tagDocPicture shown = Shown(normal);
    shown.arrives = true;
    return shown;
  }
  // Not arrived yet: the picture waits as PENDING and keeps the normalized path.
  tagDocPicture p;
  p.state = tagDocPicture::PENDING;
  p.path = normal;
  p.label = "pending:" + name;
  return p;
}

// A picture named in markup: a local file (absolute, or relative to the
// program's CSS folder, inside the program folder); nothing is fetched.
tagDocPicture PictureForMarkup(const std::string& src, const std::string& alt) {
  std::string s = src;
  // "file:" and any slashes after it are stripped only when something follows the five characters.
  if (s.size() > 5 && SameNoCase(s.substr(0, 5), "file:")) {
    s = s.substr(5);
    while (!s.empty() && (s[0] == '/' || s[0] == '\\')) s.erase(0, 1);
  }
  std::string normal;
  // A path that is not absolute is tried as ModuleFolder\CSS\<src>, so "x.gif" becomes
  // ModuleFolder\CSS\x.gif. It must stay inside the program folder, so "..\..\x" is refused.
  if (!NormalizeLocalPath(s, &normal)) {
    std::string folder = ModuleFolder();
    if (!NormalizeLocalPath(folder + "\\CSS\\" + s, &normal) || !PathIsInside(normal, folder))
      return Missing(src.empty() ? "picture" : src, alt);
  }
  if (!IsPictureFileName(normal) || !FileExists(normal.c_str())) return Missing(src, alt);
  return Shown(normal);
}

void BuildTip(CDocPage& page, int kind, const std::string& text, COLORREF ground) {
  tagDocBlock block;
  tagDocStyle style;
  style.size = 9;
  // Kind 2 tips are red. Kind 4 gets a title and black 10-point text.
  style.colour = kind == 2 ? RGB(180, 30, 30) : kTipText;
  if (kind == 4) {
    // A system message: a title line and the text in the page's size.
    AddTitle(page, block, "系统消息");
    style.size = 10;
    style.colour = RGB(0, 0, 0);
    block.padTop = block.padBottom = 6;
  }
  int styleIndex = page.AddStyle(style);
  std::string line;
  std::string plain;
  // The loop runs one step past the end with a virtual '\n', so the last line is flushed without
  // adding a break.
  for (size_t i = 0; i <= text.size(); ++i) {
    unsigned char c = i < text.size() ? static_cast<unsigned char>(text[i]) : '\n';
    // GBK pairs are copied whole, so their trail byte is never read as a line end or a control
    // character.
    if (i < text.size() && gbk::IsLeadByte(c) && i + 1 < text.size()) {
      line.append(text, i, 2);
      ++i;
      continue;
    }
    if (c == '\n' || c == '\r') {
      if (!line.empty()) {
        tagDocRun run;
        run.text = line;
        run.style = styleIndex;
        block.runs.push_back(run);
      }
      // CRLF gives one break. The '\r' emits none because a '\n' follows, and that '\n' emits it.
      // For example, "a\r\nb" gives runs "a", break, "b" and plain text "a\nb". A lone '\r' breaks
      // the display but adds nothing to the plain text.
      if (i < text.size() && !(c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
        tagDocRun br;
        br.kind = tagDocRun::BREAK;
        block.runs.push_back(br);
      }
      plain += line;
      if (i < text.size() && c == '\n') plain += '\n';
      line.clear();
      continue;
    }
    // Control characters other than tab are dropped.
    if (c >= 0x20 || c == '\t') line += static_cast<char>(c);
  }
  block.icon = kind;
  block.ground = ground;
  block.item.kind = tagHtmlViewItem::TIP;
  block.item.tipKind = kind;
  block.item.text = plain;
  page.Append(std::move(block));
}

// Each message becomes two blocks. The header carries the reported item (name, side and time). The
// indented body continues it, holds the text, emoticons and pictures, and adds the text and
// picture labels to its own item.
void BuildMessage(CDocPage& page, const _STRU_TEXT_CHAT& record, bool own, COLORREF ground, bool history) {
  // The header: who and when.
  tagDocBlock header;
  tagDocStyle nameStyle;
  nameStyle.size = 9;
  nameStyle.colour = own ? kOwnName : kPeerName;
  tagDocRun name;
  // The nickname is cut to 64 bytes with gbk::Truncate and its control characters become spaces.
  // An empty name shows the user id.
  std::string shownName = gbk::Truncate(record.strNickName.str(), 64);
  for (char& c : shownName)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  name.text = shownName.empty() ? std::to_string(record.i64UserId) : shownName;
  name.style = page.AddStyle(nameStyle);
  header.runs.push_back(name);
  tagDocRun time;
  // The date is shown only for history records.
  time.text = "  " + FormatTime(record.nTime, history);
  time.style = name.style;
  header.runs.push_back(time);
  header.ground = ground;
  header.padTop = 4;
  header.padBottom = 0;
  header.item.kind = tagHtmlViewItem::MESSAGE;
  header.item.name = name.text;
  header.item.own = own;
  header.item.time = record.nTime;

  // The body: the text in the message's font, emoticons and pictures.
  tagDocBlock body;
  body.indent = 12;
  body.ground = ground;
  body.padTop = 1;
  body.padBottom = 3;
  body.report = false;
  body.continuation = true;
  tagChatFontSpec font = UnpackChatFont(record.pFont);
  tagDocStyle textStyle;
  textStyle.face = font.face;
  // A font size of 0 or less falls back to kDefaultFontSize.
  textStyle.size = font.size > 0 ? font.size : kDefaultFontSize;
  textStyle.colour = font.colour;
  textStyle.bold = font.bold;
  textStyle.italic = font.italic;
  textStyle.underline = font.underline;
  textStyle.effect = font.effect;
  int styleIndex = page.AddStyle(textStyle);
  std::vector<const _STRU_CHAT_PICTURE*> items;
  for (const _STRU_CHAT_PICTURE* p : record.lstPictures) items.push_back(p);
  // DecodeChatText is given the count of the record's pictures, and a PICTURE piece's index picks
  // from that list. A null entry shows as missing.
  for (const tagChatPiece& piece : DecodeChatText(record.strText.str(), items.size())) {
    tagDocRun run;
    switch (piece.kind) {
      case tagChatPiece::TEXT:
        run.text = piece.text;
        run.style = styleIndex;
        body.item.text += piece.text;
        break;
      case tagChatPiece::BREAK:
        run.kind = tagDocRun::BREAK;
        body.item.text += "\n";
        break;
      case tagChatPiece::FACE: {
        tagDocPicture p = PictureForFace(piece.index);
        body.item.pictures.push_back(p.label);
        body.item.text += "[表情]";
        run.kind = tagDocRun::PICTURE;
        run.picture = page.AddPicture(p);
        break;
      }
      case tagChatPiece::PICTURE: {
        const _STRU_CHAT_PICTURE* item = items[static_cast<size_t>(piece.index)];
        tagDocPicture p = item ? PictureForRecord(*item, own) : Missing("picture", "[图片]");
        body.item.pictures.push_back(p.label);
        body.item.text += "[图片]";
        run.kind = tagDocRun::PICTURE;
        run.picture = page.AddPicture(p);
        break;
      }
    }
    body.runs.push_back(run);
  }
  page.Append(std::move(header));
  page.Append(std::move(body));
}

void BuildMarkup(CDocPage& page, const std::string& html, const std::string& slot) {
  // The list starts with one block so that text before any div has a place to go.
  std::vector<tagDocBlock> blocks(1);
  tagHtmlViewItem whole;
  whole.kind = tagHtmlViewItem::PIECE;
  int plainStyle = page.AddStyle(tagDocStyle());
  int link = -1;
  // Opens a new block only when the current one already has runs; otherwise it restyles the
  // current one. "indent" indents by 16, and "wrap" is tinted and padded.
  auto newBlock = [&](const std::string& cls) {
    if (!blocks.back().runs.empty()) blocks.emplace_back();
    tagDocBlock& b = blocks.back();
    b.indent = cls == "indent" ? 16 : 0;
    if (cls == "wrap") {
      b.ground = RGB(244, 247, 252);
      b.padTop = b.padBottom = 4;
    }
  };
  for (const tagMarkupNode& node : ParseMarkup(html)) {
    tagDocRun run;
    // Every run made while a link is open carries that link's index. LINK_START itself adds no
    // run, and LINK_END clears the index.
    run.link = link;
    switch (node.kind) {
      case tagMarkupNode::TEXT:
        run.text = node.text;
        run.style = plainStyle;
        whole.text += node.text;
        blocks.back().runs.push_back(run);
        break;
      case tagMarkupNode::BREAK:
        run.kind = tagDocRun::BREAK;
        whole.text += "\n";
        blocks.back().runs.push_back(run);
        break;
      case tagMarkupNode::IMAGE: {
        tagDocPicture p = PictureForMarkup(node.target, node.title);
        whole.pictures.push_back(p.label);
        run.kind = tagDocRun::PICTURE;
        run.picture = page.AddPicture(p);
        blocks.back().runs.push_back(run);
        break;
      }
      case tagMarkupNode::LINK_START: {
        tagDocLink l;
        l.kind = node.linkKind == LINK_FILE ? tagDocLink::FILE_LINK : tagDocLink::WEB_LINK;
        l.target = node.target;
        link = page.AddLink(l);
        whole.links.push_back(node.target);
        break;
      }
      case tagMarkupNode::LINK_END:
        link = -1;
        break;
      case tagMarkupNode::BLOCK_START:
        newBlock(node.cls);
        break;
      // After a div ends, the text that follows goes into a plain block.
      case tagMarkupNode::BLOCK_END:
        newBlock(std::string());
        break;
      case tagMarkupNode::SPAN_START:
      case tagMarkupNode::SPAN_END:
        break;
    }
  }
  // The first block carries the item; the others continue it.
  std::vector<tagDocBlock> kept;
  // Empty blocks after the first are dropped. The first is always kept, so kept[0] exists. For
  // example, the file block from the tests gives a wrap block and an indent block; the plain block
  // opened after the last div has no runs and is dropped.
  for (tagDocBlock& b : blocks) {
    if (b.runs.empty() && !kept.empty()) continue;
    b.report = kept.empty();
    b.continuation = false;
    kept.push_back(std::move(b));
  }
  kept[0].item = whole;
  // With a slot name, the blocks replace that slot; otherwise they are appended to the page.
  if (!slot.empty()) {
    page.ReplaceSlot(slot, std::move(kept));
    return;
  }
  for (tagDocBlock& b : kept) page.Append(std::move(b));
}

void BuildAddress(CDocPage& page, const std::string& address) {
  tagDocBlock block;
  AddTitle(page, block, "网页");
  tagDocRun br;
  br.kind = tagDocRun::BREAK;
  tagDocStyle note;
  note.size = 9;
  note.colour = RGB(90, 90, 90);
  tagDocRun text;
  text.text = "这个网页在外部网站上，没有在这里打开。";
  text.style = page.AddStyle(note);
  block.runs.push_back(text);
  block.runs.push_back(br);
  // The shown text has the key masked and is cut to 512 bytes. The link target comes from
  // ClassifyLink on the full address, so it keeps the key. The item's text is the masked form.
  std::string shown = gbk::Truncate(WithoutKey(address), 512);
  tagDocRun addr;
  addr.text = shown;
  std::string target;
  // Only an address that ClassifyLink accepts as web becomes a link. Anything else is shown as
  // text only.
  if (ClassifyLink(address, &target) == LINK_WEB) {
    tagDocLink l;
    l.kind = tagDocLink::WEB_LINK;
    l.target = target;
    addr.link = page.AddLink(l);
    block.item.links.push_back(target);
  }
  block.runs.push_back(addr);
  block.padTop = block.padBottom = 8;
  block.item.kind = tagHtmlViewItem::ADDRESS;
  block.item.text = shown;
  page.Append(std::move(block));
}

}  // namespace hestel
