// The dispatch ids of the runtime controls (VelquinX320U.ocx): the members
// of the X control (one form), of the P control (the application), of the
// definition elements and image objects the P control hands out, and the
// events of both with their argument types. Hosts call the members by these
// ids only; the members have no names that hosts rely on.
#pragma once

#include <windows.h>

namespace QzRuntime {

// X control, properties (put; 2 and 12 also get, every stored one answers a get).
enum XProperty : DISPID {
  kXAppKey = 1, kXStartXml = 2, kXFormUrl = 3, kXSessionText = 4, kXComponentText = 6,
  kXFlag10 = 10, kXFlag11 = 11, kXDialogResult = 12, kXText13 = 13, kXFlag14 = 14, kXFlag15 = 15,
  kXFlag16 = 16, kXText17 = 17, kXSiteKey = 18, kXText21 = 21, kXSingleForm = 24, kXShared = 25,
  kXEnvText = 62
};

// X control, methods.
enum XMethod : DISPID {
  kXStart = 31, kXTitle = 34, kXSource = 35, kXReload = 37, kXQueryValue = 38, kXQuery39 = 39,
  kXSetLong41 = 41, kXRunScript = 44, kXCanClose = 45, kXMoved = 47, kXFormId = 51, kXActivate = 52,
  kXWindowState = 57, kXRaiseEvent = 58, kXFormPath = 59, kXHostKind = 61
};

// P control, methods.
enum PMethod : DISPID {
  kPElement = 1, kPImage = 2, kPGiveImageBack = 3, kPFormObject = 4, kPRunScript = 5, kPNotify6 = 6,
  kPNotify8 = 8, kPCanExit = 9, kPStart = 11, kPFrameName = 12, kPCanClose = 15, kPRaiseEvent = 16,
  kPShared = 18
};

// Definition element (all get).
enum ElementMember : DISPID {
  kElemValue = 0, kElemName = 1, kElemChildCount = 3, kElemAttribute = 5, kElemChild = 6
};
// Image object: DISPID 0 (get) is the bitmap handle as I4; convert it with
// QzRuntimeBitmap.
enum ImageMember : DISPID { kImageHandle = 0 };
inline HBITMAP QzRuntimeBitmap(LONG value) { return (HBITMAP)(LONG_PTR)value; }

// Event signatures: one letter per argument in order. Lower case is an
// argument in, upper case an out argument (passed by reference):
//   o dispatch (the form, or a definition element), s/S text, i/I I4,
//   b/B BOOL, v/V VARIANT, h 16-bit integer.
struct EventSignature {
  DISPID dispid;
  const char* args;
};

inline constexpr EventSignature kXEvents[] = {
    {1, "oiiB"}, {2, "ob"}, {3, "os"}, {4, "os"}, {5, "ossssiiiiBI"}, {6, "osssiiiiBI"},
    {7, "osssiiiiVB"}, {8, "osss"}, {9, "oB"}, {10, "ob"}, {11, "osss"}, {12, "o"}, {13, "os"},
    {14, "ob"}, {15, "ob"}, {16, "I"}, {17, "B"}, {18, "oiii"}, {19, "osss"}, {20, "o"}, {21, "o"},
    {22, "ii"}, {23, "is"}, {24, "o"}, {25, "ois"}, {26, "o"}, {27, "oiii"}, {28, "ossssssiiiiBI"},
    {29, ""}, {30, ""}, {31, "os"}, {32, "b"}, {33, "sb"}, {34, "sI"}, {35, "si"}, {36, "iiii"},
    {37, "ssS"}, {38, "S"}, {39, "s"}, {40, "ss"}, {42, "oiii"}, {43, "B"}, {44, "B"},
    {45, "ossiiiisiisBI"}, {46, "ossssiiiisiisBI"}, {-606, "hhii"}, {-609, ""}};

inline constexpr EventSignature kPEvents[] = {
    {1, "osss"}, {2, "ob"}, {3, "os"}, {4, "ob"}, {5, "ob"}, {6, "osss"}, {7, "osss"}, {8, "o"},
    {9, "ois"}, {10, "ob"}, {11, "o"}, {12, "ossssiiiiBI"}, {13, "ossssssiiiiBI"}, {14, "osss"},
    {15, "osssiiiiBI"}, {16, "osssiiiiVB"}, {17, ""}, {18, "os"}, {20, "sI"}, {21, "si"},
    {22, "iiii"}, {23, "ssS"}, {24, "S"}, {25, "s"}, {26, "is"}, {27, "ss"}, {29, "B"},
    {30, "ossiiiisiisBI"}, {31, "ossssiiiisiisBI"}};

// The signature of an event, or null when the control has no such event.
template <size_t N>
inline const char* QzFindEventSignature(const EventSignature (&table)[N], DISPID dispid) {
  for (const EventSignature& e : table)
    if (e.dispid == dispid) return e.args;
  return nullptr;
}

}  // namespace QzRuntime
