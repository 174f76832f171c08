// Resource ids of the ClearCase adaptor plug-in.
#pragma once

// The labels (not -1, which message boxes give their text).
#define IDC_CC_STATIC 2099

// Dialogs
#define IDD_CC_CHECKOUT 2000
#define IDD_CC_CHECKIN 2002
#define IDD_CC_ADDSOURCE 2004
#define IDD_CC_UPDATE 2005

// Controls
#define IDC_CC_SELECT_ALL 2001
#define IDC_CC_DIFFERENCES 2003
#define IDC_CC_KEEP 2005
#define IDC_CC_ONE_PER_FILE 2006
#define IDC_CC_UNRESERVED_IF_RESERVED 2008
#define IDC_CC_LIST 2009
#define IDC_CC_RESERVED 2010
#define IDC_CC_COMMENT 2011
#define IDC_CC_CHECKOUT_AFTER_ADD 2012
