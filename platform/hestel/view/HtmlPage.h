// One loaded page of a view: what CHtmlCtrl hands its operations to. Each
// page kind implements the operations that make sense for it; the others do
// nothing (false).
#pragma once

#include <afxwin.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "HtmlViewContent.h"
#include "ImChatRecords.h"

class CHtmlCtrl;

namespace hestel {

// Where a page reports to: its control (for the sink and the view window).
class IPageHost {
 public:
  virtual HWND ViewWindow() = 0;  // the CHtmlCtrlWnd, as the sink's events name it
  virtual long CallProgram(const std::vector<std::string>& args) = 0;  // JsFuncCall
  virtual bool DropFile(int index, const char* path) = 0;             // OnAcceptDropFile
  virtual bool FontMenu() = 0;                                         // OnFontSet
  virtual bool BeforeEdit(MSG* msg) = 0;                               // OnBeforeEdit
 protected:
  ~IPageHost() = default;
};

class CHtmlPage {
 public:
  virtual ~CHtmlPage() = default;
  virtual HtmlPageKind Kind() const = 0;
  // Makes the page's window as a child of parent, filling rect.
  virtual bool Create(CWnd* parent, const RECT& rect, IPageHost* host) = 0;
  virtual HWND Window() const = 0;
  virtual void Move(const RECT& rect) = 0;

  virtual void ResetInput() {}
  virtual void ClearBody() {}
  virtual void AddTip(int kind, const std::string& text, COLORREF ground) { (void)kind, (void)text, (void)ground; }
  virtual void AddMessage(const _STRU_TEXT_CHAT& record, bool own, COLORREF ground, bool history) {
    (void)record, (void)own, (void)ground, (void)history;
  }
  virtual void InsertMarkup(const std::string& html) { (void)html; }
  virtual bool InsertPicture(const std::string& path) { (void)path; return false; }
  virtual void SetInputFont(const std::string& face, int size, COLORREF colour, bool bold, bool italic,
                            bool underline) {
    (void)face, (void)size, (void)colour, (void)bold, (void)italic, (void)underline;
  }
  virtual void SetInputEffect(int effect) { (void)effect; }
  virtual bool FillRecord(_STRU_TEXT_CHAT& record) { (void)record; return false; }
  virtual bool CustomPictures(std::vector<std::string>& paths) { (void)paths; return false; }
  // A script function of the page; false when the page has none of that name.
  virtual bool CallFunction(const std::string& name, const std::vector<std::string>& args, std::string* result) {
    (void)name, (void)args, (void)result;
    return false;
  }
  virtual void SetSwitches(bool drop, bool menu, bool editable) { (void)drop, (void)menu, (void)editable; }
  virtual void SetFrame(int border, int marginX, int marginY) { (void)border, (void)marginX, (void)marginY; }
  virtual std::vector<tagHtmlViewItem> Content() const = 0;
  virtual HWND Editor() const { return nullptr; }
  virtual bool ClickLink(int index) { (void)index; return false; }
  virtual std::string Selection() const { return std::string(); }
};

// Hands every file of a drop to the host (when drops are allowed) and
// frees the drop.
void DeliverDrop(HDROP drop, IPageHost* host, bool allowed);

// The page kind a file name or address stands for.
HtmlPageKind PageKindOf(const std::string& address);

}  // namespace hestel
