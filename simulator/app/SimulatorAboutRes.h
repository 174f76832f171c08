// Resource ids of the simulator's about box.
#pragma once
#define IDD_ABOUTBOX 100
#define IDC_ABOUT_LINK 1008
#define IDC_ABOUT_SCROLL 1011
#define IDC_ABOUT_VERSION 1013
#define IDB_LOGO 2500
