// The road of a message the service did not take, walked in a chat or group
// window of the real Vesk.exe whose protocol core runs a script: the script
// answers the first request that carries the message with notice 1311 (the
// reason and the text), as the core does for a refusal of the service or a
// message whose receipt never came before the link was lost.
#pragma once

#include <windows.h>

#include <string>

namespace vesktest {

// How many requests of that command the script's core captured (a line each)
// with text in them, as the capture writes it: a space as %20 (other
// characters the capture escapes are not looked for).
int CapturedRequests(const std::string& capture, int command, const std::string& text = std::string());

// The user types typed (gbk in the ANSI code page) into the window's input
// and presses Enter: the request goes; the window tells "消息未能发送" with
// why, and the text is back in the input; Enter again sends the same text
// once more, and the input empties. Each step that does not come is a
// failure of the calling test; shot names the screenshot of the window
// telling.
void WalkMessageNotSent(HWND window, const std::wstring& typed, const std::string& gbk, const std::string& why,
                        const std::string& capture, int command, const std::string& shot);

}  // namespace vesktest
