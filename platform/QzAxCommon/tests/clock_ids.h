// The fixture project's test control "FixtureClock.Ctrl.1" (the Clock entry
// of its ActiveX section): its class, property page, interfaces and members.
#pragma once

#define CLOCK_PROGID L"FixtureClock.Ctrl.1"

#include <guiddef.h>

inline constexpr GUID CLSID_FixtureClock = {0xF660ED0C, 0x1B1F, 0x4985, {0x8C, 0xE2, 0x01, 0xB5, 0x81, 0x5B, 0x93, 0xFA}};
inline constexpr GUID CLSID_FixtureClockPage = {0x1F32330F, 0xFD3E, 0x4DC9, {0xAB, 0x77, 0x60, 0x9A, 0x98, 0xEA, 0xF5, 0x4E}};
inline constexpr GUID DIID_FixtureClock = {0x575FD241, 0x86EC, 0x46EE, {0x85, 0x64, 0x82, 0x8F, 0x83, 0xB5, 0x33, 0x34}};
inline constexpr GUID DIID_FixtureClockEvents = {0x776668A5, 0xEE79, 0x4BDF, {0x9E, 0xB7, 0x86, 0x77, 0x83, 0xD0, 0x7D, 0x62}};
inline constexpr GUID LIBID_FixtureClock = {0xB5D226A9, 0xD383, 0x4A7F, {0x8F, 0x04, 0xE0, 0xA3, 0x90, 0x7E, 0x65, 0xEB}};

// Members of the control's dispinterface.
enum {
  CLOCK_CAPTION = 1,      // BSTR, default "Clock"
  CLOCK_SHOWSECONDS = 2,  // VARIANT_BOOL, default TRUE
  CLOCK_FACECOLOR = 3,    // OLE_COLOR, default 0x00FFFFFF
  CLOCK_HOURS = 4,        // long, default 12
  CLOCK_ADDHOURS = 10,    // method (long) -> long: the hours after adding
};
// Events.
enum { CLOCK_EVT_TICK = 1 };  // Tick(long hours), fired by AddHours
// The custom verb (after the standard ones): every member back to its default.
enum { CLOCK_VERB_RESET = 1 };
// The property page's controls.
enum { CLOCK_PAGE_CAPTION = 101, CLOCK_PAGE_SECONDS = 102 };
