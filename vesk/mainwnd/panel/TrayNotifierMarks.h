// What the tray notifier shows those who watch it from outside (another
// process cannot ask the window's objects).
#pragma once

// Window property of the tray notifier's window (child IDC_PANEL_TRAY of the
// main panel): how many notices wait in its queue; absent while none does.
#define TRAY_WAITING_NOTICES_PROP "VeskTrayWaitingNotices"
