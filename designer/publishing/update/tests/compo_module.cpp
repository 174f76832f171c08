// A stand-in component module: only its file name and version resource count.
#include <windows.h>

extern "C" __declspec(dllexport) int GetFrameObjectVersion() { return 1000; }
