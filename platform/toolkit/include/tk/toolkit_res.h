// Resource ids of the toolkit layer.
#pragma once
#define TK_IDS_NEWMENU 9314
#define TK_IDS_ALLCOMMANDS 9337
#define TK_IDS_BUILTINMENUS 9350

// The pages of the customise sheet and their controls.
#define TK_IDD_CUSTOMIZE_COMMANDS 9400
#define TK_IDD_CUSTOMIZE_KEYBOARD 9401
#define TK_IDD_CUSTOMIZE_OPTIONS 9402
#define TK_IDC_CATEGORY 9410
#define TK_IDC_COMMANDS 9411
#define TK_IDC_KEYS 9412
#define TK_IDC_HOTKEY 9413
#define TK_IDC_ASSIGN 9414
#define TK_IDC_REMOVE 9415
#define TK_IDC_RESETALL 9416
#define TK_IDC_DESCRIPTION 9417
#define TK_IDC_OPTION_FIRST 9420  // + option number (1, 2, 3, 4, 7)
#define TK_IDS_CUSTOMIZE 9430
