// Resource ids of the main panel, the friend list page, the tray notifier and
// their small dialogs.
#pragma once

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

#define IDD_MAIN_PANEL 102
#define IDD_SYS_TIP 130
#define IDR_STATUS_MENU 133
#define IDD_USER_LIST 190
#define IDR_TRAY_MENU 209
#define IDR_MENU_GROUPITEM 211
#define IDR_MENU_USERITEM 212
#define IDR_MENU_COMMENTITEM 213
#define IDR_MENU_TABFRIEND 214
#define IDR_MENU_TABCOMMENT 215
#define IDR_MENU_TABLASTFRIEND 216
#define IDR_FACE_MENU 237
#define IDR_MENU_LASTITEM 241
#define IDD_MODIFY_TOOL 242

#define IDI_CONNECT_FIRST 262
#define IDI_STATUS_OFFLINE 268
#define IDI_STATUS_INVISIBLE 269
#define IDI_STATUS_ONLINE 270
#define IDI_STATUS_BUSY 272
#define IDI_STATUS_BLINK 273
#define IDI_STATUS_AWAY 274

// Child windows the panel creates itself.
#define IDC_PANEL_FACE 102
#define IDC_PANEL_TRAY 104

// Controls of the main panel's template.
#define IDC_MAIN_MENU 1000
#define IDC_SIGNATURE_EDIT 1001
#define IDC_STATUS_BUTTON 1002
#define IDC_NICKNAME 1003
#define IDC_MAP_BUTTON 1004
#define IDC_PERSONAL_BUTTON 1005
#define IDC_SYSTEM_BUTTON 1006
#define IDC_GAME_BUTTON 1007
#define IDC_VOIP_BUTTON 1008
#define IDC_SIGNATURE_BUTTON 1009
#define IDC_MESSAGE_BUTTON 1013
#define IDC_MEETING_BUTTON 1015
#define IDC_FIND_BUTTON 1016
#define IDC_COLOR_BUTTON 1017
#define IDC_SEARCH_EDIT 1026
#define IDC_MAX_BUTTON 1152
#define IDC_MIN_BUTTON 1153
#define IDC_RESTORE_BUTTON 1154
#define IDC_HIDE_LEFT 1260
#define IDC_TAB_UP 1261
#define IDC_TAB_DOWN 1262
#define IDC_ADVERT_LEFT 1263
#define IDC_ADVERT_RIGHT 1264
#define IDC_ADVERT_LINE 1265
#define IDC_LOGIN_ANIMATION 1271
#define IDC_CANCEL_LOGIN 1273
#define IDC_LOGIN_STATE 1272
#define IDC_FRIEND_TAB 3000
#define IDC_WEB_TAB_FIRST 3001

// The notice pop-up's text.
#define IDC_SYS_TIP_TEXT 1223

// The friend list page.
#define IDC_TAB_FRIENDS 1037
#define IDC_TAB_GROUPS 1039
#define IDC_TAB_RECENT 1040
#define IDC_FRIEND_TREE 2100
#define IDC_GROUP_TREE 2110
#define IDC_RECENT_TREE 2120

// The one-line edit dialog.
#define IDC_MODIFY_EDIT 1026

// Status menu, face menu and tray menu commands.
#define ID_STATUS_ONLINE 0x8030
#define ID_STATUS_AWAY 0x8031
#define ID_STATUS_BUSY 0x8032
#define ID_STATUS_INVISIBLE 0x8033
#define ID_STATUS_OFFLINE 0x8034
#define ID_STATUS_SYSSET 0x8035
#define ID_STATUS_MYINFO 0x8036
#define ID_FACE_MYINFO 0x80A6
#define ID_FACE_CHANGE 0x80A7
#define ID_FACE_SYSSET 0x80A8
#define ID_TRAY_ONLINE 0x8028
#define ID_TRAY_AWAY 0x8029
#define ID_TRAY_BUSY 0x802A
#define ID_TRAY_INVISIBLE 0x802B
#define ID_TRAY_OFFLINE 0x802C
#define ID_TRAY_SOUND 0x802D
#define ID_TRAY_SHOWPANEL 0x802E
#define ID_TRAY_EXIT 0x802F

// Friend list menu commands handled here.
#define ID_GROUP_NEW 0x8094
#define ID_GROUP_DELETE 0x8095
#define ID_GROUP_RENAME 0x8096
#define ID_USER_CHAT 0x8097
#define ID_USER_REMARK 0x809B
// The group item's invitation of friends into the group.
#define ID_GROUP_INVITE 0x80E0

// The main menu window and its two sub-menus.
#define IDD_MAIN_MENU 247
#define IDD_MENU_SERVICE 250
#define IDD_MENU_HELP 251
#define IDC_MENU_SERVICE 1248
#define IDC_MENU_PERSONAL 1249
#define IDC_MENU_SYSTEM 1250
#define IDC_MENU_MESSAGES 1251
#define IDC_MENU_HOMEPAGE 1252
#define IDC_MENU_HELP 1253
#define IDC_MENU_REGISTER 1254
#define IDC_MENU_PASSPROTECT 1255
#define IDC_MENU_GETPASSWORD 1256
#define IDC_MENU_SUGGEST 1252
#define IDC_MENU_HELPFILE 1257
#define IDC_MENU_ABOUT 1259

// The about box and the ask-on-close dialog.
#define IDD_ABOUT 245
#define IDI_PROGRAM 260
#define IDC_ABOUT_ICON 1246
#define IDD_ASK_QUIT 217
#define IDC_ASK_MINIMIZE 1037
#define IDC_ASK_QUIT 1039
#define IDC_ASK_DONTASK 1000
#define ID_APP_ABOUT_CMD 32838

// The skin colour dialog.
#define IDD_COLOR 198
#define IDC_COLOR_TAB 1014
#define IDC_TEXTURE_TAB 1015
#define IDC_HUE_SLIDER 1016
#define IDC_SAT_SLIDER 1018
#define IDC_LIGHT_SLIDER 1040
#define IDC_COLOR_FIRST 100
#define IDC_TEXTURE_FIRST 200

// The search drop-down.
#define IDD_SEARCH 239
#define IDC_SEARCH_TREE 1224

// The friend tip card, the map window and the news pop-up.
#define IDD_USER_TIP 259
#define IDD_MAP 257
#define IDD_BOMB 103
#define IDC_MAP_FIX 1000
#define IDC_MAP_SPACE 1020
#define IDC_MAP_MAP 1021
#define IDC_MAP_FACE 1031
#define IDC_MAP_HELP 1267
#define IDC_MAP_NEW 1268
#define IDC_MAP_REFRESH 1270
#define IDC_MAP_LOGO 1271
#define IDC_MAP_NAME 1274
#define IDC_MAP_NUMBER 1275

// The create-group window (the web site's page, no controls of its own).
#define IDD_CREATE_GROUP 275
