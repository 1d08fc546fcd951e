#pragma once
// Resources of the find wizard, the request dialogs and the message manager.
// Control ids are the templates' own; several dialogs use one number for
// different controls, so each name says its dialog.

// ---- dialogs ----
#define IDD_FIND_MAIN 191
#define IDD_PER_FIND_MODE 192
#define IDD_PER_BASE_FIND 193
#define IDD_HIGH_FIND 194
#define IDD_BEVY_FIND 196
#define IDD_FIND_SHOW 210
#define IDD_ADD_FRIEND 218
#define IDD_GROUP_FRIEND 219
#define IDD_REQUEST_ADD_FRIEND 220
#define IDD_COMMENT_SEL 222
#define IDD_SET_BEVY 223
#define IDD_MSG_MANAGER 225
#define IDD_FIND_BEVY_SHOW 227
#define IDD_ADD_BEVY 232
#define IDD_ADD_BEVY_RS 233
#define IDD_FIND_MSG_TIP 236
#define IDD_FRIEND_INVITE 240

// ---- bitmaps of the message manager's tree ----
#define IDB_TREE_COLLAPSED 228
#define IDB_TREE_EXPANDED 229
#define IDB_TREE_FOLDER 230

// ---- find wizard frame (191) ----
#define IDC_FIND_STEP 1058
#define IDC_FIND_PREVIOUS 1059
#define IDC_FIND_TAB 1060

// ---- user search mode page (192) ----
#define IDC_MODE_BASIC 1059
#define IDC_MODE_ADVANCED 1060
#define IDC_MODE_FRAME 1061

// ---- basic user search page (193) ----
#define IDC_BASE_ONLINE 1061
#define IDC_BASE_BY_ID 1062
#define IDC_BASE_BY_NICK 1064
#define IDC_BASE_ID 1065
#define IDC_BASE_NICK 1031

// ---- advanced user search page (194) ----
#define IDC_HIGH_CAMERA 1068
#define IDC_HIGH_CHAT 1069
#define IDC_HIGH_PROVINCE 1070
#define IDC_HIGH_CITY 1071
#define IDC_HIGH_DISTRICT 1072
#define IDC_HIGH_SEX 1073
#define IDC_HIGH_AGE 1074

// ---- group search page (196) ----
#define IDC_BEVY_CREATE 1082
#define IDC_BEVY_EXACT 1083
#define IDC_BEVY_NUMBER 1084
#define IDC_BEVY_CONDITION 1085
#define IDC_BEVY_KEYWORD 1086
#define IDC_BEVY_ONLINE 1087
// The 23 category radios (196 and 222) have the ids of the category table.

// ---- result pages (210, 227) ----
#define IDC_RESULT_LIST 1153
#define IDC_RESULT_INFO 1154
#define IDC_RESULT_PREV 1155
#define IDC_RESULT_NEXT 1156
#define IDC_RESULT_CREATE 1082
#define IDC_RESULT_NOT_FOUND 1157

// ---- create-group settings page (223) ----
#define IDC_SET_PASSWORD 1028
#define IDC_SET_CONFIRM 1029
#define IDC_SET_HIDDEN 1196
#define IDC_SET_NAME 1197
#define IDC_SET_INTRO 1198
#define IDC_SET_ANYONE 1199
#define IDC_SET_VERIFY 1200
#define IDC_SET_NOBODY 1201

// ---- request dialogs (218, 219, 220, 232, 233, 236, 240) ----
#define IDC_REQ_FACE 1100
#define IDC_REQ_TEXT 1056
#define IDC_ADDFRD_NICK 1163
#define IDC_ADDFRD_ID 1164
#define IDC_GROUPFRD_TEXT 1164
#define IDC_GROUPFRD_GROUPS 1165
#define IDC_REQFRD_WHO 1154
#define IDC_REQFRD_MESSAGE 1027
#define IDC_REQFRD_AGREE_ADD 1167
#define IDC_REQFRD_AGREE 1168
#define IDC_REQFRD_REFUSE 1169
#define IDC_REQFRD_GROUPS 1170
#define IDC_ADDBEVY_GROUP 1003
#define IDC_ADDBEVY_CREATOR 1215
#define IDC_BEVYRS_WHO 1217
#define IDC_BEVYRS_GROUP 1218
#define IDC_BEVYRS_AGREE 1219
#define IDC_BEVYRS_REFUSE 1220
#define IDC_BEVYRS_ANSWER 1221
#define IDC_TIP_TEXT 1223
#define IDC_TIP_CHECK 1226
#define IDC_INVITE_TEXT 1217
#define IDC_INVITE_AGREE 1219
#define IDC_INVITE_REFUSE 1220

// ---- message manager (225) ----
#define IDC_MSG_FIRST 1022
#define IDC_MSG_PREV 1023
#define IDC_MSG_NEXT 1024
#define IDC_MSG_LAST 1025
#define IDC_MSG_PAGE 1208
#define IDC_MSG_PAGES 1209
#define IDC_MSG_DELETE 1227
#define IDC_MSG_EXPORT 1239
#define IDC_MSG_IMPORT 1240
#define IDC_MSG_RANGE 1241
#define IDC_MSG_TIME 1006
#define IDC_MSG_KEYWORD 1242
#define IDC_MSG_SEARCH 1058
#define IDC_MSG_TREE 1213
#define IDC_MSG_LIST 1032

// Menu entries of the message manager's context menu.
#define ID_MSG_EXPORT 10000
#define ID_MSG_IMPORT 10002
#define ID_MSG_USER_INFO 10004
#define ID_MSG_GROUP_INFO 10005
