// The workbench's one application object.
#include "WqbApp.h"

CWQBApp theApp;
