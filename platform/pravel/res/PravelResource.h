// Resource ids of Pravel's settings dialogs.
#pragma once

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

#define IDD_PERSONAL_INFO 3101
#define IDD_SYS_SETTING 3102
#define IDD_FACE_CHOOSER 3103
#define IDD_PROFILE_VIEW 3104
#define IDD_AV_SETTING 3105

// Personal information.
#define IDC_PI_ID 3200
#define IDC_PI_NICK 3201
#define IDC_PI_SIGNATURE 3202
#define IDC_PI_SEX 3203
#define IDC_PI_BIRTHDAY 3204
#define IDC_PI_PROVINCE 3205
#define IDC_PI_CITY 3206
#define IDC_PI_AREA 3207
#define IDC_PI_FACE 3208
#define IDC_PI_FACE_BUTTON 3209
#define IDC_PI_INTEREST_FIRST 3220  // eight check boxes
#define IDC_PI_APPLY 3230

// System settings.
#define IDC_SS_AUTOPOP 3301
#define IDC_SS_REMARK 3302
#define IDC_SS_TOPMOST 3303
#define IDC_SS_AUTOHIDE 3304
#define IDC_SS_ONLINE_ONLY 3305
#define IDC_SS_LARGE 3306
#define IDC_SS_HIDE_STRANGERS 3307
#define IDC_SS_HIDE_BLACK 3308
#define IDC_SS_ENTER 3309
#define IDC_SS_CTRL_ENTER 3310
#define IDC_SS_SOUND 3311
#define IDC_SS_NOTIFY_ONLINE 3312
#define IDC_SS_NOTIFY_OFFLINE 3313
#define IDC_SS_FOLDER 3314
#define IDC_SS_BROWSE 3315
#define IDC_SS_AUTOREPLY 3316
#define IDC_SS_AWAY_TEXT 3317
#define IDC_SS_BUSY_TEXT 3318
#define IDC_SS_CLOSE_MIN 3319
#define IDC_SS_CLOSE_QUIT 3320
#define IDC_SS_CLOSE_ASK 3321
#define IDC_SS_QUICK_REPLY 3322

// Face chooser: twenty faces, then the custom picture.
#define IDC_FC_FIRST 3400
#define IDC_FC_CUSTOM 3430
#define IDC_FC_PREVIEW 3431

// Read-only profile of a friend or a group.
#define IDC_PV_TEXT 3501

// Audio and video settings.
#define IDC_AV_MIC 3601
#define IDC_AV_SPEAKER 3602
#define IDC_AV_CAMERA 3603
#define IDC_AV_NOTE 3604
// Inviting friends into a group.
#define IDD_INVITE_MEMBERS 3130
#define IDC_IM_GROUP 3901
#define IDC_IM_FRIENDS 3902
#define IDC_IM_TEXT 3903
#define IDC_IM_NOTE 3904
