// Resource ids of the dummy contents editor.
#pragma once
#define IDD_DUMMY_CTSE 1000
#define IDC_DUMMY_XML 1001
#define IDC_DUMMY_SAVE 3
