// Holds the desktop of a Wine prefix open for a whole test session.
//
// Wine closes a desktop a second after the last program using it has ended,
// and the next program that needs one starts the desktop's process again.
// That process keeps the output of the program that started it open, and
// ctest waits for a test's output to close: the test that happened to start
// it was counted as running until no program used the desktop any more (a
// 1-s registration took 30-75 s beside other tests). scripts/wine-session.sh
// starts this program in every prefix of a session, with its output on
// /dev/null, before any test; the session's wineserver ends it.
//
// Usage: desktop_keeper.exe <file>  — the file is made once the desktop is
// there, so the session can wait for it.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
  ::GetDesktopWindow();  // joins the desktop, starting its process if none runs
  if (commandLine && *commandLine) {
    HANDLE ready = ::CreateFileA(commandLine, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (ready != INVALID_HANDLE_VALUE) ::CloseHandle(ready);
  }
  for (;;) ::Sleep(INFINITE);
}
