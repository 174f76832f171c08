// The project's user colours 0 to 63: the Start XML's "UserColor", one
// attribute User<i> per defined colour, in slot order, whose value is the
// colour's text. A slot without an attribute is the default colour.
#pragma once
#include <mfclayer.h>

class Qz_DOMElement;
class Qz_XmlDOM;
class Qz_PlatformGlobal;

enum { kNxdUserColorCount = 64 };

class NxdUserColorEdit {
 public:
  // The extended colour value of each slot as the section holds it
  // (0xFFFFFFFF, the default colour, for a slot without an attribute or
  // without a section); the document is not changed.
  static void Read(const Qz_XmlDOM* startXml, Qz_PlatformGlobal* global, DWORD colors[kNxdUserColorCount]);
  // The section's attributes rewritten from the slots (the section
  // appended when missing). 0 without a ConnectGroup.
  static int Write(Qz_XmlDOM* startXml, const DWORD colors[kNxdUserColorCount]);
  // Every slot of the runtime told its colour (the default ones too).
  static void ApplyToRuntime(Qz_PlatformGlobal* global, const DWORD colors[kNxdUserColorCount]);
  // "User0" to "User63".
  static CString SlotName(int slot);
};
