// Resource ids of the layer's window and dialog tests.
#pragma once

// Dialog ids 100–105. IDD_COLLIDING shares 100 with the string, menu and bitmap ids below.
#define IDD_DATA 101
#define IDD_NESTED_OUTER 102
#define IDD_NESTED_INNER 103
#define IDD_MODELESS 104
#define IDD_CLASSED 105
#define IDD_COLLIDING 100

// Control ids start at 1001, clear of every dialog id above.
#define IDC_NAME 1001
#define IDC_NUMBER 1002
#define IDC_CHECK 1003
#define IDC_RADIO1 1004
#define IDC_RADIO2 1005
#define IDC_RADIO3 1006
#define IDC_COMBO 1007
#define IDC_LABEL 1008
#define IDC_ACCOUNT 1009
#define IDC_RUN_NESTED 1010
#define IDC_EDIT 1011

// Same number as IDD_COLLIDING, but for a string resource.
#define IDS_COLLIDING 100
#define IDS_LIBRARIES_ONLY 101
#define IDM_COLLIDING 100
#define IDB_COLLIDING 100
#define IDD_ONLY_IN_B 200
#define IDD_ONLY_IN_EXE 300
