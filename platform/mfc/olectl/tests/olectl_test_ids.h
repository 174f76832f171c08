// Resource ids of the OLE tests.
#pragma once
#define IDD_CONTROL_EX 120
#define IDD_CONTROL_OLD 121
#define IDC_TEST_BEFORE 900
#define IDC_TEST_CONTROL 1000
#define IDC_TEST_AFTER 901
