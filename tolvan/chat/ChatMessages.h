// Window messages between the chat manager, the chat windows and their bars
// and pages.
#pragma once

#include <windows.h>

#include <cstdint>

const UINT WM_CHAT_CLOSED = WM_USER + 10;        // window -> manager, wParam the window
const UINT WM_COMMENT_CLOSED = WM_USER + 20;     // group window -> manager
const UINT WM_FONT_CHANGED = WM_USER + 23;       // font bar -> its chat window
#include "EmoticonPick.h"  // WM_EMOTICON_PICKED: picker -> chat window, wParam 1 picked, 0 closed
const UINT WM_SIDE_RESIZED = WM_USER + 128;      // side panel -> chat window
const UINT WM_CLOSE_FILE_PAGE = WM_USER + 139;   // pages -> side panel
const UINT WM_CLOSE_VIDEO_PAGE = WM_USER + 140;
const UINT WM_CLOSE_AUDIO_PAGE = WM_USER + 141;
const UINT WM_CLOSE_HISTORY_PAGE = WM_USER + 142;
const UINT WM_INCOMING_CALL = WM_USER + 250;     // call controller -> manager (sent)
const UINT WM_CAPTURE_DONE = WM_USER + 260;      // capture window -> chat window
const UINT WM_SHOW_FRIEND_INFO = WM_USER + 1100;
const UINT WM_RING_VIDEO = WM_USER + 1101;       // manager -> chat window
const UINT WM_RING_AUDIO = WM_USER + 1102;
const UINT WM_REFRESH_PEER = WM_USER + 1103;
const UINT WM_REFRESH_HISTORY = WM_USER + 1111;  // chat window -> side panel
const UINT WM_SHOW_APPRAISAL = WM_USER + 1201;   // side panel -> chat window
const UINT WM_SPLIT_DROPDOWN = 0xBBE;            // split button -> parent, wParam the button
const UINT WM_NOTICE_CLOSED = 0x3D81;            // notice panel -> chat window

// An incoming call as the call controller hands it to the manager with
// WM_INCOMING_CALL: lParam points to this record for the duration of the
// (synchronous) SendMessage, so the caller's id keeps all 64 bits. The
// handler returns non-zero when a chat window took the call; on 0 the call
// controller refuses the invitation.
struct tagIncomingCall {
  int64_t i64CallerId = 0;
  uint8_t byVideo = 0;  // 0 voice, 1 video
};
