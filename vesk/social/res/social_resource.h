#pragma once
// Resources of the search, request and message windows (grown by the search
// and request subsystem).
#define IDD_FIND_MAIN 191
#define IDD_ADD_FRIEND 218
#define IDD_GROUP_FRIEND 219
#define IDD_REQUEST_ADD_FRIEND 220
#define IDD_MSG_MANAGER 225
#define IDD_ADD_BEVY 232
#define IDD_ADD_BEVY_RS 233
#define IDD_FIND_MSG_TIP 236
#define IDD_FRIEND_INVITE 240

#define IDC_SOCIAL_TEXT 1001
#define IDC_SOCIAL_LIST 1002
#define IDC_FIND_NEXT 1003
