// The designer's one application object (a test program that runs the
// frame in its own process defines it the same way).
#include "NxdApp.h"

CNxd320App theApp;
