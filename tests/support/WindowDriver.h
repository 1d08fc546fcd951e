// Helpers a window test needs under Wine: pump messages until something holds,
// find windows, read and drive controls, and save screenshots for people to see.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// Runs the calling thread's message loop until cond() holds or timeoutMs
// passes; returns whether cond() held.
bool PumpUntil(const std::function<bool()>& cond, DWORD timeoutMs);
// Runs the message loop for ms milliseconds.
void PumpFor(DWORD ms);
// Runs the message loop until every message posted or sent to this thread
// so far has been handled (and what their handlers posted on in turn), for
// up to timeoutMs; whether the queue came to rest.
bool PumpUntilHandled(DWORD timeoutMs = 5000);

// A top-level window of this process by class and/or text (null means any);
// waits up to timeoutMs while pumping messages.
HWND WaitForTopWindow(const char* className, const char* text, DWORD timeoutMs);
// A descendant of parent by class and/or text (null means any).
HWND FindDescendant(HWND parent, const char* className, const char* text);
// A child control by its id.
HWND FindChildById(HWND parent, int id);
// A descendant at any depth by its id (windows of other processes too).
HWND FindDescendantById(HWND parent, int id);

// Tests that start the real programs: the program folder (build/bin) beside
// the test programs' folder (build/tests).
std::string ProgramFolder();
// Removes a folder with everything in it.
void RemoveTree(const std::string& folder);
// A top-level window of another process for which match() holds, looked for
// every 100 ms for up to timeoutMs; gives up early once process (when given)
// has ended.
HWND WaitForProcessWindow(DWORD pid, const std::function<bool(HWND)>& match, DWORD timeoutMs,
                          HANDLE process = nullptr);

std::string GetText(HWND hwnd);
// What a control holds, a control of another process too (GetWindowText
// gives only the caption of another process's window), in the ANSI code
// page; up to 511 characters. Read as UTF-16: an ANSI read across processes
// comes back empty or unconverted under Wine.
std::string ControlText(HWND control);
// The rows of a list box, of another process too, read as ControlText
// reads; a row of 255 characters or more reads empty.
std::vector<std::string> ListRows(HWND list);
std::string GetClassNameOf(HWND hwnd);
bool IsChecked(HWND button);
// Clicks a button as a user would (BM_CLICK when it can take input, else the
// WM_COMMAND its parent would receive).
void Click(HWND button);
// Types text into an edit control, replacing what was there.
void SetText(HWND edit, const std::string& text);
// Clicks the middle of a window with the mouse, as a user does (its
// top-level window raised first), so that it takes the keyboard focus; the
// windows of other processes too.
void MouseClick(HWND window);
// Types text as key events that carry Unicode characters, as a keyboard
// layout or an input method gives them, into whatever has the focus.
void TypeUnicode(const std::wstring& text);
// Presses and lets go of a key (VK_RETURN ...) as the keyboard gives it, to
// whatever has the focus.
void PressKey(WORD vk);

// Folder where tests write what a person may look at (screenshots, logs):
// $VESK_TEST_OUTPUT, or "test-output" beside the test program.
std::string OutputDir();
// Waits until what the display shows of the window has stayed the same for
// quietMs (windows of other processes included: data they receive keeps
// repainting them), at most timeoutMs; returns whether it settled.
bool WaitUntilPictureSettles(HWND hwnd, DWORD quietMs, DWORD timeoutMs);
// Waits until what the display shows of the window has taken `pictures`
// different looks, at most timeoutMs; returns whether it did. An animation
// playing shows one look after another however slowly a busy machine lets
// it; a picture that changes once (a redraw, a scroll) is not moving.
bool WaitUntilPictureMoves(HWND hwnd, size_t pictures, DWORD timeoutMs);
// Saves the window as OutputDir()/screenshots/<name>.png; returns the path or
// an empty string on failure.
// With redraw false the display is taken as it stands: a video view that
// draws only when a frame comes would show empty right after a redraw.
std::string SaveScreenshot(HWND hwnd, const std::string& name, bool redraw = true);

}  // namespace testsupport
