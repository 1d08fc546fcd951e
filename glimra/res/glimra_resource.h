// Resource ids of Glimra.dll. They overlap other modules' ids: the library
// finds its own through the resource chain with its module made current.
#pragma once

// Dialogs
#define IDD_GLIMRA_DEMO 3000
#define IDD_EXPRESSION_MANAGER 3001
#define IDD_EXPRESSION_SHOW 3004
#define IDD_GROUP 3005
#define IDD_IMAGE_ADD 3007

// Controls of the picker (3004)
#define IDC_SHOW_PAGE 3011
#define IDC_SHOW_PREV 3013
#define IDC_SHOW_MANAGE 3014
#define IDC_SHOW_NEXT 3015

// Controls of the manager (3001); 3001 is also the demo dialog's button
#define IDC_MANAGER_ADD 3001
#define IDC_MANAGER_MODIFY 3003
#define IDC_MANAGER_DELETE 3004
#define IDC_MANAGER_MOVE 3006
#define IDC_MANAGER_GROUP 3008
#define IDC_MANAGER_SELECT_ALL 3012
#define IDC_DEMO_BUTTON 3001

// Controls of the group (3005) and add-image (3007) dialogs
#define IDC_BROWSE 3001
#define IDC_NAME_EDIT 3009
#define IDC_PATH_EDIT 3009
#define IDC_GROUP_COMBO 3010
#define IDC_PREVIEW 3011

// Child windows the picker and the manager create
#define IDC_GROUP_TABS 2000
#define IDC_IMAGE_GRID 2000
#define IDC_HOVER_PREVIEW 2000

// Bitmaps of the tab strips
#define IDB_TAB_SELECTED 132
#define IDB_TAB_BACK 133
#define IDB_ADDTAB 134
#define IDB_TAB_HOT 135
#define IDB_ADDTAB_HOT 136
#define IDB_ADDTAB_PRESSED 137
#define IDB_LEFT_NORMAL 140
#define IDB_LEFT_HOT 141
#define IDB_RIGHT_NORMAL 142
#define IDB_RIGHT_HOT 143
#define IDB_LEFT_DISABLED 144
#define IDB_RIGHT_DISABLED 145

// Menu commands
#define ID_GRID_FIRST 1000
#define ID_GRID_LAST 1500
#define ID_GROUP_RENAME 2000
#define ID_GROUP_FORWARD 2001
#define ID_GROUP_BACK 2002
#define ID_GROUP_DELETE 2003
#define ID_MOVETO_FIRST 5000
#define ID_MOVETO_LAST 5500

// Timers
#define GLIMRA_HOVER_TIMER 2000
#define GLIMRA_SCROLL_DOWN_TIMER 2001
#define GLIMRA_SCROLL_UP_TIMER 2002

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
