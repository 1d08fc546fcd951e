// The information pages' script functions, drawn by the view itself:
//   FriendInfo.html   fnCallVcFuncBaseInfo, fnCallVcFuncAppraise; a "查看" link
//   UserTipInfo.html  setpage; links 地图, 摄像头, 相册, 空间, 资料 (its name
//                     and signature are markup text: entities read, tags dropped)
// The strings they are given may carry the markup MarkupFilter.h reads
// (level icons, appraisal spans); everything else in them is text.
#include <algorithm>

#include "DocPage.h"
#include "GbkText.h"
#include "MarkupFilter.h"

namespace hestel {

namespace {

const char kProfile[] = "profile";
const char kAppraisals[] = "appraisals";
const char kCard[] = "card";
const char kFrame[] = "frame";

tagDocRun TextRun(const std::string& text, int style) {
  tagDocRun run;
  run.text = text;
  run.style = style;
  return run;
}

tagDocRun Break() {
  tagDocRun run;
  run.kind = tagDocRun::BREAK;
  return run;
}

// Only text, with line breaks and tabs made blanks.
std::string Line(const std::string& s, size_t max) {
  // Truncation runs first and the replacement keeps each byte in place, so the length stays the
  // truncated one; every byte below 0x20 becomes a blank, not only breaks and tabs.
  std::string out = gbk::Truncate(s, max);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  return out;
}

// The pictures of markup (level icons), each a small picture run.
void AddIcons(CDocPage& page, tagDocBlock& block, const std::string& html) {
  // Only IMAGE nodes count; text and spans in the markup are dropped. Each picture is capped at 18
  // by 18, its label goes into the block's item, and the run points at the index AddPicture
  // returns.
  for (const tagMarkupNode& node : ParseMarkup(html)) {
    if (node.kind != tagMarkupNode::IMAGE) continue;
    tagDocPicture p = PictureForMarkup(node.target, "*");
    p.maxWidth = p.maxHeight = 18;
    block.item.pictures.push_back(p.label);
    tagDocRun run;
    run.kind = tagDocRun::PICTURE;
    run.picture = page.AddPicture(p);
    block.runs.push_back(run);
  }
}

// Registers a command link whose single argument is command and returns a run pointing at it; the
// caller must still push that run. The block's item records the link as "command:" plus the
// command, e.g. "command:查看".
tagDocRun CommandLink(CDocPage& page, tagDocBlock& block, const std::string& text, const std::string& command,
                      int style) {
  tagDocLink link;
  link.kind = tagDocLink::COMMAND;
  link.args.push_back(command);
  tagDocRun run = TextRun(text, style);
  run.link = page.AddLink(link);
  block.item.links.push_back("command:" + command);
  return run;
}

void BaseInfo(CDocPage& page, const std::vector<std::string>& a) {
  // Missing arguments read as empty strings, so a short list shows empty fields instead of
  // failing. Arguments: 0 name, 1 the part in parentheses, 2 level icon markup, 3 level text, 4
  // gender, 5 age, 6 mood, 7 hobbies.
  auto arg = [&](size_t i) { return i < a.size() ? a[i] : std::string(); };
  tagDocStyle nameStyle;
  nameStyle.size = 11;
  nameStyle.bold = true;
  tagDocStyle label;
  label.size = 9;
  label.colour = RGB(100, 100, 100);
  tagDocStyle value;
  value.size = 9;
  int n = page.AddStyle(nameStyle), l = page.AddStyle(label), v = page.AddStyle(value);
  tagDocBlock block;
  block.padTop = 6;
  block.padBottom = 4;
  std::string name = Line(arg(0), 64);
  block.runs.push_back(TextRun(name, n));
  block.runs.push_back(TextRun(" (" + Line(arg(1), 24) + ")", l));
  block.runs.push_back(Break());
  block.runs.push_back(TextRun("等级: ", l));
  AddIcons(page, block, arg(2));
  block.runs.push_back(TextRun(" " + Line(arg(3), 8), v));
  block.runs.push_back(Break());
  block.runs.push_back(TextRun("性别: ", l));
  block.runs.push_back(TextRun(Line(arg(4), 8), v));
  block.runs.push_back(TextRun("   年龄: ", l));
  block.runs.push_back(TextRun(Line(arg(5), 8), v));
  block.runs.push_back(Break());
  block.runs.push_back(TextRun("心情: ", l));
  block.runs.push_back(TextRun(Line(arg(6), 256), v));
  block.runs.push_back(Break());
  block.runs.push_back(TextRun("爱好: ", l));
  block.runs.push_back(TextRun(Line(arg(7), 512), v));
  block.item.kind = tagHtmlViewItem::PROFILE;
  // The item repeats the fields as plain text; name "Li" with argument 1 "1001" gives the name
  // "Li(1001)".
  block.item.name = name + "(" + Line(arg(1), 24) + ")";
  block.item.text = "等级 " + Line(arg(3), 8) + "\n性别 " + Line(arg(4), 8) + "\n年龄 " + Line(arg(5), 8) +
                    "\n心情 " + Line(arg(6), 256) + "\n爱好 " + Line(arg(7), 512);
  std::vector<tagDocBlock> blocks;
  blocks.push_back(std::move(block));
  page.ReplaceSlot(kProfile, std::move(blocks));
}

void Appraisals(CDocPage& page, const std::string& spans) {
  tagDocStyle title;
  title.bold = true;
  title.size = 9;
  title.colour = RGB(40, 60, 140);
  tagDocBlock block;
  block.report = false;
  block.padTop = 6;
  block.runs.push_back(TextRun("好友评价", page.AddStyle(title)));
  // The tag that text nodes are added to. It is set right after each push_back, so it only ever
  // names the last tag and is never left pointing into storage the vector has moved.
  tagDocTag* open = nullptr;
  for (const tagMarkupNode& node : ParseMarkup(spans)) {
    // At most 40 tags are kept. Later span starts are ignored, and their text is dropped once the
    // previous span has ended.
    if (node.kind == tagMarkupNode::SPAN_START && block.tags.size() < 40) {
      tagDocTag tag;
      tag.title = Line(node.title, 512);
      tag.cls = node.cls;
      // Offsets are clamped to 0..400. A missing (negative) top becomes 0, and a missing left
      // spreads tags 8 apart by index, so the third tag gets left 16.
      tag.top = node.top >= 0 ? std::min(node.top, 400) : 0;
      tag.left = node.left >= 0 ? std::min(node.left, 400) : static_cast<int>(block.tags.size()) * 8;
      block.tags.push_back(tag);
      open = &block.tags.back();
    } else if (node.kind == tagMarkupNode::SPAN_END) {
      // Text after an end is dropped until the next span starts, so text between spans, after
      // them, or after a nested span's end is not shown.
      open = nullptr;
    } else if (node.kind == tagMarkupNode::TEXT && open) {
      // Each text node is truncated to 64 on its own, so a tag built from several nodes can be
      // longer.
      open->text += Line(node.text, 64);
    }
  }
  // With no tags a grey note says there are no appraisals; otherwise a fixed area 150 high is kept
  // for the tags.
  if (block.tags.empty()) {
    tagDocStyle note;
    note.size = 9;
    note.colour = RGB(120, 120, 120);
    block.runs.push_back(Break());
    block.runs.push_back(TextRun("还没有好友评价", page.AddStyle(note)));
  } else {
    block.tagAreaHeight = 150;
  }
  std::vector<tagDocBlock> blocks;
  blocks.push_back(std::move(block));
  page.ReplaceSlot(kAppraisals, std::move(blocks));
}

void SetPage(CDocPage& page, const std::vector<std::string>& a) {
  // Arguments: 0 face picture markup, 1 name markup, 2 signature markup, 3 level icon markup, 4
  // appraisal markup, 5 camera flag; missing ones read as empty.
  auto arg = [&](size_t i) { return i < a.size() ? a[i] : std::string(); };
  tagDocStyle nameStyle;
  nameStyle.bold = true;
  nameStyle.size = 10;
  tagDocStyle grey;
  grey.size = 9;
  grey.colour = RGB(100, 100, 100);
  tagDocStyle small;
  small.size = 9;
  int n = page.AddStyle(nameStyle), g = page.AddStyle(grey), s = page.AddStyle(small);

  tagDocBlock card;
  card.padTop = 4;
  tagDocPicture face = PictureForMarkup(arg(0), "头像");
  // The face sits at the card's left, at most 40 by 40.
  face.maxWidth = face.maxHeight = 40;
  card.item.pictures.push_back(face.label);
  card.leftPicture = page.AddPicture(face);
  // The name and the signature come as text of the page's markup: their
  // entities are read, nothing else.
  std::string name = Line(MarkupToPlain(arg(1)), 96);
  std::string signature = Line(MarkupToPlain(arg(2)), 256);
  card.runs.push_back(TextRun(name, n));
  card.runs.push_back(Break());
  card.runs.push_back(TextRun(signature, g));
  card.runs.push_back(Break());
  AddIcons(page, card, arg(3));
  card.runs.push_back(Break());
  std::string appraisals;
  // Only the text nodes of the appraisal markup are joined, with no separator, and tags are
  // dropped.
  for (const tagMarkupNode& node : ParseMarkup(arg(4)))
    if (node.kind == tagMarkupNode::TEXT) appraisals += node.text;
  card.runs.push_back(TextRun(Line(appraisals, 256), s));
  card.item.kind = tagHtmlViewItem::PROFILE;
  card.item.name = name;
  card.item.text = signature + "\n" + Line(appraisals, 256);

  tagDocBlock links;
  links.report = false;
  // The links follow the card as a continuation and are left out of the report.
  links.continuation = true;
  links.padTop = 2;
  tagDocStyle linkStyle;
  linkStyle.size = 9;
  int ls = page.AddStyle(linkStyle);
  // Only an exact "1" shows the camera link; any other value, empty included, hides it.
  bool camera = arg(5) == "1";
  const char* commands[] = {"地图", "摄像头", "相册", "空间", "资料"};
  for (const char* command : commands) {
    if (std::string(command) == "摄像头" && !camera) continue;
    // Two blanks separate the links and none come before the first; each link's label is also its
    // command.
    if (!links.runs.empty()) links.runs.push_back(TextRun("  ", ls));
    links.runs.push_back(CommandLink(page, links, command, command, ls));
  }
  std::vector<tagDocBlock> blocks;
  blocks.push_back(std::move(card));
  blocks.push_back(std::move(links));
  page.ReplaceSlot(kCard, std::move(blocks));
}

}  // namespace

void BuildInfoFrame(CDocPage& page) {
  // Only the friend information page gets the frame; pages of other kinds are left untouched.
  if (page.Kind() != PAGE_FRIEND_INFO) return;
  tagDocStyle linkStyle;
  linkStyle.size = 9;
  tagDocBlock block;
  block.report = false;
  block.padTop = 6;
  block.runs.push_back(CommandLink(page, block, "查看全部评价", "查看", page.AddStyle(linkStyle)));
  block.item.kind = tagHtmlViewItem::PIECE;
  block.item.text = "查看全部评价";
  block.report = true;
  std::vector<tagDocBlock> blocks;
  blocks.push_back(std::move(block));
  // Slots filled later go before the frame (ReplaceSlot), so the link stays last.
  page.ReplaceSlot(kFrame, std::move(blocks));
}

// Dispatches by page kind and function name and returns true when one of the three functions ran;
// any other name, or a name on the wrong page kind, returns false with the page unchanged.
bool CallInfoFunction(CDocPage& page, const std::string& name, const std::vector<std::string>& args) {
  if (page.Kind() == PAGE_FRIEND_INFO) {
    if (name == "fnCallVcFuncBaseInfo") {
      BaseInfo(page, args);
      return true;
    }
    if (name == "fnCallVcFuncAppraise") {
      // Only the first argument is read. With no arguments the list is empty, which shows the
      // no-appraisals note.
      Appraisals(page, args.empty() ? std::string() : args[0]);
      return true;
    }
  }
  if (page.Kind() == PAGE_USER_TIP && name == "setpage") {
    SetPage(page, args);
    return true;
  }
  return false;
}

}  // namespace hestel
