// What a view shows, listed for tests and tools: one entry per line, tip,
// inserted piece or page block, in order. Portable.
#pragma once

#include <string>
#include <vector>

namespace hestel {

// The page kind comes from the loaded file's name or the address.
enum HtmlPageKind {
  PAGE_NONE = 0,      // nothing loaded yet
  PAGE_INPUT,         // ChatIn.html: the editable input
  PAGE_MESSAGE,       // ChatOut.html: the conversation
  PAGE_HISTORY,       // Histroy.html: stored messages
  PAGE_FRIEND_INFO,   // FriendInfo.html: a friend's profile and appraisals
  PAGE_USER_TIP,      // UserTipInfo.html: the friend tip card
  PAGE_SYSTEM_NOTICE, // BombWnd.html: a system message
  PAGE_REMOTE,        // an http or https address: shown, never fetched
  PAGE_LOCAL          // any other local page: its text is shown as text
};

struct tagHtmlViewItem {
  enum Kind {
    MESSAGE,    // a chat message (AddRecord, AddHistoryMsg)
    TIP,        // a tip line (AddTipString)
    PIECE,      // inserted markup (InsertString)
    PROFILE,    // an information page's profile block
    APPRAISAL,  // one appraisal tag
    ADDRESS,    // a remote page's address
    INPUT       // the input's content (one entry)
  };
  Kind kind = MESSAGE;
  std::string name;      // MESSAGE: sender's name; PROFILE: the name line; APPRAISAL: the title
  std::string text;      // plain text: emoticons "[表情]", pictures "[图片]"
  bool own = false;      // MESSAGE: sent by the user
  int tipKind = -1;      // TIP: the kind given
  int time = 0;          // MESSAGE: seconds since 1970
  int top = 0, left = 0; // APPRAISAL: position in pixels
  std::vector<std::string> links;     // link targets, in order
  // Pictures in order: "face:N" for built-in emoticons, the local path of a
  // shown picture, "pending:<name>" for a picture not yet arrived,
  // "missing:<text>" for one that cannot be shown.
  std::vector<std::string> pictures;
};

}  // namespace hestel
