// What start-up hands the simulator's frame: the switches as start-up
// settled them, the frame's placement and the trace target.
#pragma once
#include <mfclayer.h>

#include "SimulatorOptionsFonts.h"
#include "SimulatorResource.h"
#include "SimulatorStartup.h"

struct SimulatorSettings {
  CString key;        // -K before any ';' ("Demo" when empty)
  CString startXml;   // -X, or the StartXML value under the key
  CString form;       // -I: one form alone
  CString component;  // -C
  CString env;        // -EV
  CString debug;      // -D
  CString traceTarget;  // -Q
  SimulatorPlacement placement;  // cx = cy = 0: the default size
  CString siteKey;    // -sk
  CString startImage;  // -G, else the StartImage value: the start dialog's picture
  CString mainIcon;                // the resource file's MainICon, expanded
  CString subIcon;                 // its SubICon, expanded
  SimulatorMessageTable messages;  // the resource file's first dataset (Code, Msg)
  SimulatorFontTable fonts;        // the options file's text styles
};
