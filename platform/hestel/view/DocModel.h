// The document a display page shows: blocks of runs (text in a style,
// pictures, line breaks), some with a ground colour, an icon or tags at
// fixed places; and the layout of each block into lines.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "HtmlViewContent.h"

namespace hestel {

class CPictureImage;

struct tagDocStyle {
  std::string face = "宋体";
  int size = 10;  // points
  COLORREF colour = RGB(0, 0, 0);
  bool bold = false;
  bool italic = false;
  bool underline = false;
  int effect = 0;  // 0..3, see ChatRecordText.h
  bool operator==(const tagDocStyle& o) const {
    return face == o.face && size == o.size && colour == o.colour && bold == o.bold && italic == o.italic &&
           underline == o.underline && effect == o.effect;
  }
};

struct tagDocLink {
  enum Kind { FILE_LINK, WEB_LINK, COMMAND };
  Kind kind = WEB_LINK;
  std::string target;              // FILE_LINK: a path; WEB_LINK: an address
  std::vector<std::string> args;   // COMMAND: the program call, command first
};

struct tagDocPicture {
  enum State { SHOWN, PENDING, MISSING };
  State state = MISSING;
  std::string path;      // SHOWN and PENDING: the file
  std::string label;     // what GetContent reports ("face:N", a path, "pending:..", "missing:..")
  std::string alt;       // MISSING: the text shown instead
  int maxWidth = 0, maxHeight = 0;  // 0: the view's limits
  CPictureImage* image = nullptr;
  // A peer's picture that its transfer puts in place: one that cannot be
  // read yet is waited for, not given up.
  bool arrives = false;
};

struct tagDocRun {
  enum Kind { TEXT, PICTURE, BREAK };
  Kind kind = TEXT;
  std::string text;  // TEXT
  int style = 0;
  int picture = -1;  // PICTURE: index into the page's pictures
  int link = -1;     // index into the page's links, -1 none
};

// A word, a double-byte character or a picture placed on a line.
struct tagDocPiece {
  int run = 0;
  size_t from = 0, to = 0;  // byte range of a TEXT run
  int x = 0, width = 0, height = 0;
};

struct tagDocLine {
  int y = 0;       // from the block's top
  int height = 0;
  int ascent = 0;
  std::vector<tagDocPiece> pieces;
};

// A tag at a fixed place (an appraisal).
struct tagDocTag {
  std::string text, title, cls;
  int top = 0, left = 0;
  RECT rect = {0, 0, 0, 0};  // laid out, from the block's top-left
};

struct tagDocBlock {
  std::vector<tagDocRun> runs;
  std::vector<tagDocTag> tags;
  int tagAreaHeight = 0;
  COLORREF ground = CLR_INVALID;  // filled behind the block
  COLORREF bar = CLR_INVALID;     // a bar at the left edge
  int indent = 0;
  int padTop = 1, padBottom = 1;
  int icon = -1;         // a tip's kind: its icon at the left
  int leftPicture = -1;  // a picture beside the lines (a face)
  bool report = true;    // listed by GetContent
  bool continuation = false;  // adds its links and pictures to the item before it
  std::string slot;      // information pages replace their blocks by slot
  tagHtmlViewItem item;
  // layout
  int y = 0, height = 0, laidWidth = -1;
  std::vector<tagDocLine> lines;
};

}  // namespace hestel
