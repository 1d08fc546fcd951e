// Figures of the message view under Wine: 1,000 messages appended one by one
// (each drawn as it arrives, as in a conversation), then a full repaint, then
// 1,000 stored messages put into a history view at once and drawn.
// Prints "name: value" lines.
#include <VeskAfx.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "CHtmlCtrlWnd.h"
#include "ChatRecordText.h"

namespace {

// Milliseconds since the given point, on the steady clock.
double Ms(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// Drains every pending message without waiting, so queued paint and layout work runs before a
// timer is read.
void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

// Drops the file name and one more folder from the executable's path, then appends "\bin". For
// example, "C:\app\tools\bench.exe" becomes "C:\app\tools", then "C:\app", then "C:\app\bin".
std::string ProgramFolder() {
  char exe[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, exe, MAX_PATH);
  std::string s = exe;
  s = s.substr(0, s.find_last_of('\\'));
  return s.substr(0, s.find_last_of('\\')) + "\\bin";
}

}  // namespace

int main() {
  const char* cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), nullptr, nullptr);
  CWnd frame;
  if (!frame.CreateEx(0, cls, "view bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 500, nullptr, nullptr))
    return 1;
  CHtmlCtrlWnd view;
  if (!view.Create(3005, &frame)) return 1;
  view.MoveWindow(0, 0, 580, 460);
  // The page is loaded and messages are pumped before timing starts, so loading is not counted as
  // adding messages.
  view.GetHtmlCtrl()->LoadHtmlFromFile((ProgramFolder() + "\\CSS\\ChatOut.html").c_str());
  Pump();
  const int kMessages = 1000;
  _STRU_TEXT_CHAT r;
  auto t = std::chrono::steady_clock::now();
  double worst = 0, adding = 0;
  // Each message is timed from its add through its drawing; worst keeps the slowest single
  // message.
  for (int n = 0; n < kMessages; ++n) {
    hestel::ResetTextChat(r);
    r.strNickName = n % 2 ? "回声" : "小维";
    r.nTime = 1700000000 + n;
    r.strText = "第" + std::to_string(n) + "条消息，带一个表情 {f105} 和一些文字 some text that wraps around the line";
    auto one = std::chrono::steady_clock::now();
    // The flag alternates with the nickname, so the two senders take turns.
    view.GetHtmlCtrl()->AddRecord(&r, n % 2 == 0, 0xFFFFFF);
    // adding holds only the AddRecord time; the rest of total is drawing and message handling.
    adding += Ms(one);
    view.UpdateWindow();
    Pump();
    double ms = Ms(one);
    if (ms > worst) worst = ms;
  }
  double total = Ms(t);
  printf("view_append_1000_ms: %.0f\n", total);
  printf("view_append_ms_per_message: %.2f (worst %.1f)\n", total / kMessages, worst);
  printf("view_append_add_only_ms_per_message: %.2f (the rest is drawing)\n", adding / kMessages);
  t = std::chrono::steady_clock::now();
  // Twenty forced, immediate repaints of the page window are averaged into one figure.
  for (int i = 0; i < 20; ++i) {
    view.GetHtmlCtrl()->Invalidate(FALSE);
    // The page is the first child window of the html control, and that window is the one
    // repainted.
    HWND page = GetWindow(view.GetHtmlCtrl()->GetSafeHwnd(), GW_CHILD);
    RedrawWindow(page, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  }
  printf("view_repaint_ms: %.2f\n", Ms(t) / 20);

  CHtmlCtrlWnd history;
  if (!history.Create(3005, &frame)) return 1;
  history.MoveWindow(0, 0, 580, 460);
  history.GetHtmlCtrl()->LoadHtmlFromFile((ProgramFolder() + "\\CSS\\Histroy.html").c_str());
  Pump();
  t = std::chrono::steady_clock::now();
  // History messages are added with no drawing in between and then drawn once, so this figure
  // measures a batch rather than a conversation.
  for (int n = 0; n < kMessages; ++n) {
    hestel::ResetTextChat(r);
    r.strNickName = n % 2 ? "回声" : "小维";
    // Stored messages are sixty seconds apart.
    r.nTime = 1700000000 + 60 * n;
    r.strText = "第" + std::to_string(n) + "条消息 {f105}";
    history.GetHtmlCtrl()->AddHistoryMsg(&r, n % 2 == 0);
  }
  // Drawn whole, the scroll bar included.
  RedrawWindow(history.GetSafeHwnd(), nullptr, nullptr,
               RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  printf("view_history_1000_at_once_ms: %.0f\n", Ms(t));
  frame.DestroyWindow();
  return 0;
}
