// The input page (ChatIn.html): a RichEdit in the whole-input font and effect,
// with pictures at the caret, key-down messages shown to the host first,
// files dropped handed to the host, and a context menu with the font item.
// GetRecord turns its content into a record (ChatRecordText.h).
#include <afxwin.h>

#include <algorithm>
#include <vector>

#include "ChatRecordText.h"
#include "DocPage.h"
#include "FileBytes.h"
#include "GbkText.h"
#include "HestelModule.h"
#include "HtmlPage.h"
#include "MarkupFilter.h"
#include "OlePicture.h"
#include "PageFactory.h"
#include "PictureCache.h"

namespace hestel {

namespace {

// Pictures are scaled down by FitPicture to fit within 200 by 160 before they enter the editor.
const int kMaxInputPictureWidth = 200;
const int kMaxInputPictureHeight = 160;
// DigestOf refuses files over 64 MiB, so such custom pictures cannot be inserted.
const size_t kMaxDigestBytes = 64u * 1024u * 1024u;
// Menu ids start at 1 because TrackPopupMenu with TPM_RETURNCMD returns 0 when the menu is
// dismissed.
enum { MENU_CUT = 1, MENU_COPY, MENU_PASTE, MENU_SELECT_ALL, MENU_FONT };

// One picture inserted into the input; its object's dwUser is its index + 1.
struct tagInputPicture {
  std::string path;
  int face = -1;           // a built-in emoticon's number, -1 for a custom picture
  std::string travelName;  // custom: the name it travels under
  // Hex digest of the file's bytes; it and size, the byte count, are filled only for custom
  // pictures and travel in the record.
  std::string digest;
  long size = 0;
};

// A built-in emoticon's number when path names "<program>\Face\N.gif".
int FaceIndexOf(const std::string& normal) {
  // The last backslash must sit exactly at the end of the Face folder path, so files in its
  // subfolders are refused. The stem is one to three digits before the first dot, followed by
  // exactly ".gif" or ".GIF". "12.gif" gives 12, while "1.2.gif", "1234.gif" and "12.Gif" give -1,
  // as does any number above kMaxFaceIndex.
  std::string faces = ModuleFolder() + "\\Face";
  if (!PathIsInside(normal, faces)) return -1;
  long slash = gbk::FindLast(normal.c_str(), '\\');
  std::string name = normal.substr(static_cast<size_t>(slash + 1));
  if (static_cast<size_t>(slash) != faces.size()) return -1;  // not directly in Face
  size_t dot = name.find('.');
  if (dot == 0 || dot == std::string::npos || dot > 3) return -1;
  std::string ext = name.substr(dot);
  if (ext != ".gif" && ext != ".GIF") return -1;
  int index = 0;
  for (size_t i = 0; i < dot; ++i) {
    if (name[i] < '0' || name[i] > '9') return -1;
    index = index * 10 + (name[i] - '0');
  }
  return index <= kMaxFaceIndex ? index : -1;
}

bool DigestOf(const std::string& path, std::string* hex, long* size) {
  // Reads in 64 KiB chunks and stops as soon as the total passes kMaxDigestBytes. An open failure,
  // a read error or a file that is too large returns false with hex and size untouched.
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return false;
  CPictureDigest digest;
  char buf[65536];
  size_t total = 0, n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) {
    digest.Add(buf, n);
    total += n;
    if (total > kMaxDigestBytes) break;
  }
  bool ok = !ferror(f) && total <= kMaxDigestBytes;
  fclose(f);
  if (!ok) return false;
  *hex = digest.Hex();
  *size = static_cast<long>(total);
  return true;
}

// A RichEdit window that is also the page. The text and each picture's dwUser tag live in the
// editor, while m_pictures holds what each tag stands for.
class CInputPage : public CWnd, public CHtmlPage {
 public:
  HtmlPageKind Kind() const override { return PAGE_INPUT; }

  bool Create(CWnd* parent, const RECT& rect, IPageHost* host) override {
    m_host = host;
    // RichEdit20A is the class riched20.dll registers, so the library must load first. m_host is
    // set even when creation fails.
    if (!LoadLibraryA("riched20.dll")) return false;
    if (!CreateEx(0, "RichEdit20A", "",
                  WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN |
                      ES_NOHIDESEL,
                  rect, parent, 1003))
      return false;
    // With an event mask of 0 the editor sends no EN_ notifications to its parent.
    SendMessage(EM_SETEVENTMASK, 0, 0);
    // Caps the text at 64K characters.
    SendMessage(EM_SETLIMITTEXT, 64 * 1024, 0);
    SendMessage(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(4, 4));
    ApplyFont();
    return true;
  }
  HWND Window() const override { return m_hWnd; }
  void Move(const RECT& rect) override {
    if (m_hWnd) MoveWindow(&rect);
  }
  HWND Editor() const override { return m_hWnd; }

  void ResetInput() override {
    if (!m_hWnd) return;
    SetWindowText("");
    // The pictures left with the text, so their records can go too. The font is applied again so
    // that new typing gets the whole-input format.
    m_pictures.clear();
    ApplyFont();
  }
  void ClearBody() override { ResetInput(); }

  void InsertMarkup(const std::string& text) override {
    if (!m_hWnd) return;
    // Text goes in as text: a quick reply, a pasted phrase.
    std::string clean;
    // A lead byte keeps its following byte, so a two-byte character is never split. Other bytes
    // below 0x20, except tab, CR and LF, are dropped.
    for (size_t i = 0; i < text.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(text[i]);
      if (gbk::IsLeadByte(c) && i + 1 < text.size()) {
        clean.append(text, i, 2);
        ++i;
      } else if (c >= 0x20 || c == '\t' || c == '\r' || c == '\n') {
        clean += static_cast<char>(c);
      }
    }
    // TRUE makes the insertion undoable; it replaces the selection at the caret.
    SendMessage(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(clean.c_str()));
  }

  bool InsertPicture(const std::string& path) override {
    if (!m_hWnd) return false;
    std::string normal;
    // The path must normalise and name an existing file. Built-in emoticons need no digest, while
    // a custom picture needs one and its travel name is built from it.
    if (!NormalizeLocalPath(path, &normal) || !FileExists(normal.c_str())) return false;
    tagInputPicture picture;
    picture.path = normal;
    picture.face = FaceIndexOf(normal);
    if (picture.face < 0) {
      if (!DigestOf(normal, &picture.digest, &picture.size)) return false;
      picture.travelName = PictureTravelName(picture.digest, normal);
    }
    CPictureImage* image = CPictureCache::Instance().Get(normal);
    if (!image) return false;
    SIZE size = FitPicture(image->Width(), image->Height(), kMaxInputPictureWidth, kMaxInputPictureHeight);
    HBITMAP bitmap = image->MakeBitmap(size.cx, size.cy);
    // Pushed before inserting so that m_pictures.size() is this picture's index + 1, the dwUser
    // tag; it is popped again if the insertion fails. Entries stay when the user deletes a
    // picture, so tags remain valid until ResetInput.
    m_pictures.push_back(picture);
    if (!InsertOlePicture(m_hWnd, bitmap, size.cx, size.cy, static_cast<DWORD>(m_pictures.size()))) {
      m_pictures.pop_back();
      return false;
    }
    SetFocus();
    return true;
  }

  void SetInputFont(const std::string& face, int size, COLORREF colour, bool bold, bool italic,
                    bool underline) override {
    // An empty face falls back to the default spec's face. Other faces are cut to 31 bytes, which
    // fits a 32-byte face name with its terminator.
    m_font.face = face.empty() ? tagChatFontSpec().face : gbk::Truncate(face, 31);
    // A size out of range becomes 0, which ApplyFont shows as kDefaultFontSize; the colour's top
    // byte is cleared.
    m_font.size = (size >= kMinFontSize && size <= kMaxFontSize) ? size : 0;
    m_font.colour = colour & 0x00FFFFFF;
    m_font.bold = bold;
    m_font.italic = italic;
    m_font.underline = underline;
    ApplyFont();
  }

  void SetInputEffect(int effect) override {
    // Effects 1 to 3 are shadow with italic, a pale background and emboss (see ApplyFont); any
    // other value becomes 0.
    m_font.effect = (effect >= 0 && effect <= 3) ? effect : 0;
    ApplyFont();
  }

  bool FillRecord(_STRU_TEXT_CHAT& record) override {
    std::vector<tagChatPiece> pieces;
    std::vector<const tagInputPicture*> custom;
    Collect(&pieces, &custom);
    // The picture list is rebuilt from the content, one entry per custom picture in content order,
    // so a picture inserted twice is listed twice. Faces travel inside the encoded text.
    record.lstPictures.Clear();
    for (size_t i = 0; i < custom.size(); ++i) {
      _STRU_CHAT_PICTURE* item = new _STRU_CHAT_PICTURE;
      item->strName = custom[i]->travelName;
      item->nValue = static_cast<int32_t>(custom[i]->size);
      item->strPath = custom[i]->path;
      item->strKey = custom[i]->digest;
      record.lstPictures.Add(item);
    }
    record.strText = EncodeChatText(pieces);
    // The old font is deleted and replaced by the current input font.
    delete record.pFont;
    record.pFont = new _STRU_CHAT_FONT;
    PackChatFont(m_font, *record.pFont);
    return true;
  }

  bool CustomPictures(std::vector<std::string>& paths) override {
    std::vector<tagChatPiece> pieces;
    std::vector<const tagInputPicture*> custom;
    Collect(&pieces, &custom);
    // Appends to paths without clearing it, in content order.
    for (const tagInputPicture* p : custom) paths.push_back(p->path);
    return true;
  }

  void SetSwitches(bool drop, bool menu, bool editable) override {
    m_menu = menu;
    m_drop = drop;
    // The flags are stored first, but drop acceptance and read-only reach the editor only when the
    // window exists, so a call made before Create does not apply them. The menu flag is read at
    // each context menu.
    if (!m_hWnd) return;
    DragAcceptFiles(drop);
    SendMessage(EM_SETREADONLY, editable ? FALSE : TRUE, 0);
  }

  std::vector<tagHtmlViewItem> Content() const override {
    tagHtmlViewItem item;
    item.kind = tagHtmlViewItem::INPUT;
    std::vector<tagChatPiece> pieces;
    std::vector<const tagInputPicture*> custom;
    // Collect only reads the editor and fills the local vectors.
    const_cast<CInputPage*>(this)->Collect(&pieces, &custom);
    // PICTURE pieces and custom entries come out of Collect in the same order, so one running
    // index pairs each piece with its path.
    size_t customIndex = 0;
    for (const tagChatPiece& p : pieces) {
      switch (p.kind) {
        case tagChatPiece::TEXT: item.text += p.text; break;
        case tagChatPiece::BREAK: item.text += "\n"; break;
        case tagChatPiece::FACE:
          item.text += "[表情]";
          item.pictures.push_back("face:" + std::to_string(p.index));
          break;
        case tagChatPiece::PICTURE:
          item.text += "[图片]";
          if (customIndex < custom.size()) item.pictures.push_back(custom[customIndex++]->path);
          break;
      }
    }
    return std::vector<tagHtmlViewItem>(1, item);
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN: {
        // The MSG carries the message time and the cursor position. The casts sign-extend the
        // position, so points left of or above the primary screen stay negative. When the host's
        // BeforeEdit returns true the key is eaten and never reaches the editor.
        MSG msg = {m_hWnd, message, wParam, lParam, static_cast<DWORD>(GetMessageTime()), {0, 0}};
        DWORD pos = GetMessagePos();
        msg.pt.x = static_cast<short>(LOWORD(pos));
        msg.pt.y = static_cast<short>(HIWORD(pos));
        if (m_host && m_host->BeforeEdit(&msg)) return 0;
        break;
      }
      case WM_DROPFILES:
        // Drops skip the editor's default handling; DeliverDrop gets the drop switch.
        DeliverDrop(reinterpret_cast<HDROP>(wParam), m_host, m_drop);
        return 0;
      case WM_CONTEXTMENU:
        // With the menu switched off, the editor's own handling runs.
        if (m_menu) {
          ShowMenu(lParam);
          return 0;
        }
        break;
      case WM_NCDESTROY:
        m_pictures.clear();
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }

 private:
  // The pieces of the content in order, and the custom pictures among them.
  void Collect(std::vector<tagChatPiece>* pieces, std::vector<const tagInputPicture*>* custom) {
    // Without a window nothing is added. Each embedded object takes one character position, so
    // text is read between objects and the next read starts at cp + 1. At most 256 objects are
    // looked at.
    if (!m_hWnd) return;
    GETTEXTLENGTHEX lengthInfo = {GTL_NUMCHARS | GTL_PRECISE, CP_ACP};
    LONG chars = static_cast<LONG>(SendMessage(EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&lengthInfo), 0));
    std::vector<tagInputObject> objects(256);
    int n = ListOlePictures(m_hWnd, objects.data(), static_cast<int>(objects.size()));
    objects.resize(static_cast<size_t>(n));
    LONG at = 0;
    auto addText = [&](LONG from, LONG to) {
      if (to <= from) return;
      // Two bytes per character plus room for the terminator holds any ANSI text of that range;
      // the buffer is then cut to the count returned.
      std::string buffer(static_cast<size_t>(to - from) * 2 + 2, '\0');
      TEXTRANGEA range = {{from, to}, &buffer[0]};
      LRESULT got = SendMessage(EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&range));
      buffer.resize(static_cast<size_t>(std::max<LRESULT>(got, 0)));
      std::string line;
      for (size_t i = 0; i < buffer.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(buffer[i]);
        if (gbk::IsLeadByte(c) && i + 1 < buffer.size()) {
          line.append(buffer, i, 2);
          ++i;
          continue;
        }
        // CR, LF and 0x0B each end a line and give one BREAK, with CR LF counting once. Other
        // bytes below 0x20, except tab, are dropped. For example "a\r\nb" gives TEXT "a", BREAK,
        // TEXT "b".
        if (c == '\r' || c == '\n' || c == 0x0B) {
          if (!line.empty()) pieces->push_back(tagChatPiece{tagChatPiece::TEXT, line, 0});
          line.clear();
          pieces->push_back(tagChatPiece{tagChatPiece::BREAK, std::string(), 0});
          if (c == '\r' && i + 1 < buffer.size() && buffer[i + 1] == '\n') ++i;
          continue;
        }
        if (c >= 0x20 || c == '\t') line += static_cast<char>(c);
      }
      if (!line.empty()) pieces->push_back(tagChatPiece{tagChatPiece::TEXT, line, 0});
    };
    for (const tagInputObject& o : objects) {
      addText(at, o.cp);
      at = o.cp + 1;
      // An object tagged 0 or beyond m_pictures gives no piece, but its position is still skipped.
      if (o.user == 0 || o.user > m_pictures.size()) continue;  // not one of ours (pasted)
      const tagInputPicture& p = m_pictures[o.user - 1];
      if (p.face >= 0) {
        pieces->push_back(tagChatPiece{tagChatPiece::FACE, std::string(), p.face});
      } else {
        // A PICTURE piece's index is its place in custom, counting from 0.
        pieces->push_back(tagChatPiece{tagChatPiece::PICTURE, std::string(), static_cast<int>(custom->size())});
        custom->push_back(&p);
      }
    }
    // Reads the text after the last object. The loop below then removes every trailing break, not
    // only the editor's final one, so "hi" followed by two empty lines leaves just TEXT "hi".
    addText(at, chars);
    // The editor's closing paragraph mark is not part of the message.
    while (!pieces->empty() && pieces->back().kind == tagChatPiece::BREAK) pieces->pop_back();
  }

  void ApplyFont() {
    if (!m_hWnd) return;
    CHARFORMAT2A cf = {};
    cf.cbSize = sizeof cf;
    cf.dwMask = CFM_FACE | CFM_SIZE | CFM_COLOR | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_CHARSET |
                CFM_BACKCOLOR | CFM_SHADOW | CFM_EMBOSS;
    gbk::CopyBounded(cf.szFaceName, sizeof cf.szFaceName, m_font.face.c_str());
    // Points to twips: size 10 gives a height of 200.
    cf.yHeight = (m_font.size > 0 ? m_font.size : kDefaultFontSize) * 20;
    cf.crTextColor = m_font.colour;
    cf.bCharSet = GB2312_CHARSET;
    // Shadow and emboss are in the mask, so effects not chosen are cleared. Effect 1 forces italic
    // as well as shadow.
    cf.dwEffects = (m_font.bold ? CFE_BOLD : 0) | ((m_font.italic || m_font.effect == 1) ? CFE_ITALIC : 0) |
                   (m_font.underline ? CFE_UNDERLINE : 0) | (m_font.effect == 1 ? CFE_SHADOW : 0) |
                   (m_font.effect == 3 ? CFE_EMBOSS : 0);
    if (m_font.effect == 2) {
      COLORREF c = m_font.colour;
      // Effect 2 moves each channel 82% of the way to 255, giving a pale background in the text
      // colour. A red of 100 becomes 100 + 155 * 82 / 100 = 227, and black gives 209 in each
      // channel. Other effects use the automatic background.
      cf.crBackColor = RGB(GetRValue(c) + (255 - GetRValue(c)) * 82 / 100, GetGValue(c) + (255 - GetGValue(c)) * 82 / 100,
                           GetBValue(c) + (255 - GetBValue(c)) * 82 / 100);
    } else {
      cf.dwEffects |= CFE_AUTOBACKCOLOR;
    }
    // The format is applied to all text, the default and the selection, so existing text, new text
    // and typing at the caret all share it.
    SendMessage(EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&cf));
    SendMessage(EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&cf));
    SendMessage(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
  }

  void ShowMenu(LPARAM lParam) {
    POINT at = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    // A menu opened from the keyboard sends -1, -1, so the cursor position is used instead.
    if (at.x == -1 && at.y == -1) GetCursorPos(&at);
    CHARRANGE sel;
    SendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&sel));
    bool selected = sel.cpMax > sel.cpMin;
    bool editable = !(GetStyle() & ES_READONLY);
    HMENU menu = CreatePopupMenu();
    // Cut needs a selection and an editable input, copy needs a selection, and paste needs an
    // editable input.
    AppendMenuA(menu, MF_STRING | (selected && editable ? 0 : MF_GRAYED), MENU_CUT, "剪切(&T)");
    AppendMenuA(menu, MF_STRING | (selected ? 0 : MF_GRAYED), MENU_COPY, "复制(&C)");
    AppendMenuA(menu, MF_STRING | (editable ? 0 : MF_GRAYED), MENU_PASTE, "粘贴(&P)");
    AppendMenuA(menu, MF_STRING, MENU_SELECT_ALL, "全选(&A)");
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING, MENU_FONT, "字体(&F)...");
    int command = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, m_hWnd, nullptr);
    DestroyMenu(menu);
    switch (command) {
      case MENU_CUT: SendMessage(WM_CUT); break;
      case MENU_COPY: SendMessage(WM_COPY); break;
      // Menu paste asks for CF_TEXT only, so only plain text arrives this way.
      case MENU_PASTE: SendMessage(EM_PASTESPECIAL, CF_TEXT, 0); break;
      case MENU_SELECT_ALL: SendMessage(EM_SETSEL, 0, -1); break;
      case MENU_FONT:
        if (m_host) m_host->FontMenu();
        break;
    }
  }

  // May be null. Key-downs then go straight to the editor, and the font item does nothing.
  IPageHost* m_host = nullptr;
  // Indexed by an object's dwUser - 1; cleared only by ResetInput and window destruction.
  std::vector<tagInputPicture> m_pictures;
  tagChatFontSpec m_font;
  bool m_menu = false, m_drop = false;
};

}  // namespace

CHtmlPage* NewInputPage() { return new CInputPage(); }

CHtmlPage* NewDocumentPage(HtmlPageKind kind, const std::string& address) { return new CDocPage(kind, address); }

CHtmlPage* NewPage(HtmlPageKind kind, const std::string& address) {
  // Every kind other than PAGE_INPUT gets a document page for the address.
  return kind == PAGE_INPUT ? NewInputPage() : NewDocumentPage(kind, address);
}

}  // namespace hestel
