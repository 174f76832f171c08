// Resource ids of the toolkit's frame tests.
#pragma once
#define IDR_TKFRAME 300
#define IDR_TKSECOND 301
#define IDR_TKDOC 310
#define IDR_TKOTHERDOC 311
#define IDR_TKPOPUP 320

#define ID_TK_NEW 3001     // disabled by its update handler
#define ID_TK_SAVE 3002    // handled and checked
#define ID_TK_PRINT 3003   // a hidden command of the menus
#define ID_TK_FOURTH 3004  // handled
#define ID_TK_FIFTH 3005   // handled
#define ID_TK_SIXTH 3006   // no handler
#define ID_TK_WHATSNEW 3010
#define ID_TK_ABOUT 3011
