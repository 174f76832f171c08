// Resource identifiers of the tree list in the control library.
#pragma once

// Cursors.
#define IDC_TL_RESIZE 8002
#define IDC_TL_BUTTON 8005
#define IDC_TL_CHECK 8006
#define IDC_TL_LOCK 8007
#define IDC_TL_RESIZEZERO 8011
#define IDC_TL_DROP 8015
#define IDC_TL_NODROP 8016

// Bitmaps.
#define IDB_TL_BKGND 8000
#define IDB_TL_CHECK 8003
#define IDB_TL_LOCK 8004
#define IDB_TL_ITEMS 8008
#define IDB_TL_SORT 8009
#define IDB_TL_COLUMN 8010
#define IDB_TL_BKDISABLE 8011
