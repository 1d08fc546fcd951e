// Test hooks: scripted answers for boxes and system dialogs, the modal
// responder, and the records a test reads back.
#include "AfxTestHooks.h"
#include "AfxInternal.h"

#include <deque>
#include <mutex>

namespace {

// One queued answer for a system dialog: ok is what the dialog reports, text the path or folder,
// color the picked colour.
struct tagScriptedResult {
  bool ok;
  CString text;
  COLORREF color;
};

// Every field is read and written only while holding lock. The queues are consumed front first,
// and the record vectors grow by one entry per hooked call while enabled.
struct CHooks {
  std::mutex lock;
  bool enabled = false;
  std::deque<int> boxAnswers;
  std::vector<tagAfxBoxRecord> boxes;
  std::deque<tagScriptedResult> files, colors, folders;
  std::vector<tagAfxDialogRecord> dialogs;
  AFX_MODAL_RESPONDER responder;
};

// The object is never deleted, so hook calls made while other statics are being destroyed still
// find it.
CHooks& Hooks() {
  static CHooks* hooks = new CHooks;
  return *hooks;
}

// The button a box's style makes the default.
int DefaultAnswer(UINT type) {
  static const int buttons[][3] = {
      {IDOK, 0, 0},                  // MB_OK
      {IDOK, IDCANCEL, 0},           // MB_OKCANCEL
      {IDABORT, IDRETRY, IDIGNORE},  // MB_ABORTRETRYIGNORE
      {IDYES, IDNO, IDCANCEL},       // MB_YESNOCANCEL
      {IDYES, IDNO, 0},              // MB_YESNO
      {IDRETRY, IDCANCEL, 0},        // MB_RETRYCANCEL
      {IDCANCEL, IDTRYAGAIN, IDCONTINUE},
  };
  // Worked example: MB_YESNOCANCEL|MB_DEFBUTTON2 gives set 3 and index 1, so the answer is IDNO. A
  // set past the table gives IDOK. MB_DEFBUTTON4 (index 3), or a default naming an empty slot,
  // falls back to the first button.
  UINT set = type & MB_TYPEMASK;
  UINT index = (type & MB_DEFMASK) >> 8;
  if (set >= sizeof(buttons) / sizeof(buttons[0])) return IDOK;
  if (index > 2 || buttons[set][index] == 0) index = 0;
  return buttons[set][index];
}

// Nothing is recorded while hooks are disabled. record is taken by value so answered can be filled
// in before it is stored. An empty queue still records the dialog and answers not-OK with empty
// text and colour 0.
bool TakeDialog(std::deque<tagScriptedResult>& queue, tagAfxDialogRecord record, tagScriptedResult* out) {
  CHooks& h = Hooks();
  std::lock_guard<std::mutex> guard(h.lock);
  if (!h.enabled) return false;
  record.answered = !queue.empty();
  if (record.answered) {
    *out = queue.front();
    queue.pop_front();
  } else {
    *out = tagScriptedResult{false, CString(), 0};
  }
  h.dialogs.push_back(record);
  return true;
}

}  // namespace

void AfxTestHooksEnable(bool bOn) {
  std::lock_guard<std::mutex> guard(Hooks().lock);
  Hooks().enabled = bOn;
}

bool AfxTestHooksEnabled() {
  std::lock_guard<std::mutex> guard(Hooks().lock);
  return Hooks().enabled;
}

// The enabled flag is left as it is; only queued answers, records and the responder are cleared.
void AfxTestHooksReset() {
  CHooks& h = Hooks();
  std::lock_guard<std::mutex> guard(h.lock);
  h.boxAnswers.clear();
  h.boxes.clear();
  h.files.clear();
  h.colors.clear();
  h.folders.clear();
  h.dialogs.clear();
  h.responder = nullptr;
}

void AfxTestPushBoxAnswer(int nAnswer) {
  std::lock_guard<std::mutex> guard(Hooks().lock);
  Hooks().boxAnswers.push_back(nAnswer);
}

std::vector<tagAfxBoxRecord> AfxTestGetBoxes() {
  std::lock_guard<std::mutex> guard(Hooks().lock);
  return Hooks().boxes;
}

void AfxTestPushFileResult(bool bOK, const char* pszPath) {
  std::lock_guard<std::mutex> guard(Hooks().lock);
  Hooks().files.push_back({bOK, CString(pszPath), 0});
}

void AfxTestPushColorResult(bool bOK, COLORREF clr) {
  std::lock_guard<std::mutex> guard(Hooks().lock);
  Hooks().colors.push_back({bOK, CString(), clr});
}

void AfxTestPushFolderResult(bool bOK, const char* pszFolder) {
  std::lock_guard<std::mutex> guard(Hooks().lock);
  Hooks().folders.push_back({bOK, CString(pszFolder), 0});
}

std::vector<tagAfxDialogRecord> AfxTestGetDialogs() {
  std::lock_guard<std::mutex> guard(Hooks().lock);
  return Hooks().dialogs;
}

void AfxTestSetModalResponder(AFX_MODAL_RESPONDER responder) {
  std::lock_guard<std::mutex> guard(Hooks().lock);
  Hooks().responder = std::move(responder);
}

// A queued answer wins over the style's default button. Every box is recorded with the answer
// actually returned.
bool AfxHookAnswerBox(HWND hWndOwner, LPCTSTR text, LPCTSTR caption, UINT type, int* pAnswer) {
  CHooks& h = Hooks();
  std::lock_guard<std::mutex> guard(h.lock);
  if (!h.enabled) return false;
  int answer = DefaultAnswer(type);
  if (!h.boxAnswers.empty()) {
    answer = h.boxAnswers.front();
    h.boxAnswers.pop_front();
  }
  h.boxes.push_back({hWndOwner, CString(text), CString(caption), type, answer});
  *pAnswer = answer;
  return true;
}

// The responder is copied under the lock and called after it is released. The mutex is not
// recursive, so a responder that pushes answers or reads records would otherwise deadlock.
void AfxHookRunModalResponder(CDialog* pDialog) {
  AFX_MODAL_RESPONDER responder;
  {
    std::lock_guard<std::mutex> guard(Hooks().lock);
    if (!Hooks().enabled) return;
    responder = Hooks().responder;
  }
  if (responder) AfxGuard("modal responder", [&] { responder(pDialog); });
}

bool AfxHookFileDialog(bool bOpen, const char* title, const char* filter, const char* initial, bool* pOK,
                       CString* pPath) {
  tagScriptedResult r;
  tagAfxDialogRecord rec{bOpen ? tagAfxDialogRecord::OpenFile : tagAfxDialogRecord::SaveFile, CString(title),
                         CString(filter), CString(initial), false};
  if (!TakeDialog(Hooks().files, rec, &r)) return false;
  *pOK = r.ok;
  *pPath = r.text;
  return true;
}

bool AfxHookColorDialog(COLORREF initial, bool* pOK, COLORREF* pColor) {
  tagScriptedResult r;
  CString init;
  // The initial colour is recorded as six hex digits of the COLORREF, e.g. RGB(255,0,0) is
  // 0x0000FF and is stored as "0000FF".
  init.Format("%06lX", static_cast<unsigned long>(initial));
  tagAfxDialogRecord rec{tagAfxDialogRecord::Color, CString(), CString(), init, false};
  if (!TakeDialog(Hooks().colors, rec, &r)) return false;
  *pOK = r.ok;
  *pColor = r.color;
  return true;
}

bool AfxHookFolderDialog(const char* title, bool* pOK, CString* pFolder) {
  tagScriptedResult r;
  tagAfxDialogRecord rec{tagAfxDialogRecord::Folder, CString(title), CString(), CString(), false};
  if (!TakeDialog(Hooks().folders, rec, &r)) return false;
  *pOK = r.ok;
  *pFolder = r.text;
  return true;
}
