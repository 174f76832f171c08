// The bars of the panes: the debug bars are the form designer's (NxdBarDebug.cpp).
#include "NxdPaneBars.h"
