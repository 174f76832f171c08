// Resource ids shared by the core tests and their test DLLs.
#pragma once

#define IDD_CLASH 133          // defined by the program and by both test DLLs
#define IDS_CLASH 61451        // likewise, with different texts
#define IDS_EXT_ONLY 61452     // only in the extension DLL
#define IDS_INSERTS 61460      // only in the program: "%1" inserts
#define IDS_FORMAT 61461       // only in the program: a printf format

#define EXT_CLASS_NAME L"MflTestExtWindow"
#define EXT_WINDOW_ANSWER 0x5A5A
