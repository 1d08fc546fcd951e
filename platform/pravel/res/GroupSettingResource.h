// Resource ids of Pravel's group settings dialog.
#pragma once

#define IDD_GROUP_SETTING 3190

#define IDC_GS_ID 3900
#define IDC_GS_OWNER 3901
#define IDC_GS_NAME 3902
#define IDC_GS_INTRO 3903
#define IDC_GS_BULLETIN 3904
#define IDC_GS_SAVE_INFO 3905
#define IDC_GS_JOIN_ANY 3906  // the three join policies in order: 0, 1, 2
#define IDC_GS_JOIN_VERIFY 3907
#define IDC_GS_JOIN_NONE 3908
#define IDC_GS_SAVE_JOIN 3909
#define IDC_GS_MSG_ALL 3910  // the three message settings in order: 0, 1, 2
#define IDC_GS_MSG_FILTER 3911
#define IDC_GS_MSG_BLOCK 3912
#define IDC_GS_FILTER_FOLLOWED 3913
#define IDC_GS_FILTER_MANAGERS 3914
#define IDC_GS_RECV_MODE 3915
#define IDC_GS_SAVE_MSG 3916
#define IDC_GS_MEMBERS 3917
#define IDC_GS_MANAGER 3918
#define IDC_GS_FOLLOW 3919
#define IDC_GS_HAND_OVER 3920
#define IDC_GS_STATUS 3921
#define IDC_GS_CARD 3922
#define IDC_GS_SAVE_CARD 3923
