// The test control of the OLE tests: its class, events and members.
#pragma once

#define TESTCTL_CLSID_TEXT "{AE40B8CE-56D3-4ECF-85B8-967DEB9170A5}"
#define TESTCTL_PROGID L"MfcLayerTest.Control"

#ifndef RC_INVOKED
#include <guiddef.h>
inline constexpr GUID CLSID_MfcTestControl = {0xAE40B8CE, 0x56D3, 0x4ECF, {0x85, 0xB8, 0x96, 0x7D, 0xEB, 0x91, 0x70, 0xA5}};
inline constexpr GUID DIID_MfcTestControlEvents = {0x1581AE75, 0xAD74, 0x41A9, {0x96, 0x7D, 0xEA, 0x7D, 0x19, 0x1D, 0xC9, 0xC8}};

// Members.
enum {
  TESTCTL_CAPTION = 1,     // text, put and get
  TESTCTL_COUNT = 2,       // long, put and get
  TESTCTL_ADD = 3,         // method (long, long) -> long
  TESTCTL_ASK = 4,         // method (text) -> bool: fires ASK and CHANGE, answers ASK's answer
  TESTCTL_USERMODE = 5,    // get: the ambient user mode seen when the site was set
  TESTCTL_LASTLONG = 6,    // get: the long that CHANGE wrote back
  TESTCTL_LASTTEXT = 7,    // get: the text that CHANGE wrote back
  TESTCTL_BACKCOLOR = 8,   // get: the ambient back colour seen when the site was set
  TESTCTL_MOVE = 9,        // method: fires the stock mouse-move event; answers the sinks reached
  TESTCTL_UNMAPPED = 10,   // method: fires UNMAPPED; answers the sinks that took it
  TESTCTL_FAIL = 11,       // method: fails with an exception text
};
// Events.
enum {
  TESTEVT_ASK = 1,         // (text, long 7, bool* answer)
  TESTEVT_CHANGE = 2,      // (long* value, text* text)
  TESTEVT_UNMAPPED = 3,    // ()
};
#endif
