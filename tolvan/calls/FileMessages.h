// Window messages of the file-transfer rows and their list.
#pragma once

#include <windows.h>

const UINT WM_FILE_STATUS = WM_USER + 400;      // engine -> row: wParam code, lParam 512-byte text (row frees)
const UINT WM_FILE_PROGRESS = WM_USER + 401;    // progress thread -> row: wParam percent, lParam KB/s
const UINT WM_FILE_ASK_RESUME = WM_USER + 402;  // engine -> row (sent): result 2120 resume or 2110 overwrite
const UINT WM_FILE_ROW_ENDED = WM_USER + 212;   // row -> list: wParam the row, lParam the reason
