// Resource and command ids of the frame, document and view tests.
#pragma once

#define IDR_TESTFRAME 100
#define IDR_SDI 128
#define IDR_FORM 129
#define IDR_GLOBAL 131
#define IDR_SCRIPT 132
#define IDR_SHELL_A 140
#define IDR_SHELL_B 141

#define IDD_TESTFORM 200
#define IDC_FORM_EDIT 201
#define IDC_FORM_CHECK 202

// The command route: each id names who handles it.
#define ID_R_VIEW 33001
#define ID_R_DOC 33002
#define ID_R_TEMPLATE 33003
#define ID_R_CHILD 33004
#define ID_R_FRAME 33005
#define ID_R_APP 33006
#define ID_R_ALL 33007
#define ID_R_DOC_CHILD_APP 33008
#define ID_R_CHILD_FRAME 33009
#define ID_R_FRAME_APP 33010
#define ID_R_NONE 33011

// Menu update.
#define ID_U_HANDLER_ONLY 33020
#define ID_U_ON 33021
#define ID_U_OFF 33022
#define ID_U_NONE 33023
#define ID_U_RANGE_FIRST 33024
#define ID_U_RANGE_MID 33025
#define ID_U_RANGE_LAST 33026

// Accelerators.
#define ID_K_FRAME 33030
#define ID_K_CHILD 33031

// Status-bar indicators and prompts.
#define ID_INDICATOR_LINE 33040
#define ID_INDICATOR_NOHANDLER 33041
#define ID_PROMPTED 33050

// A bar of the layout tests (inside the control-bar id range).
#define IDW_TEST_TOPBAR 0xE810
