// The runtime settings' paths: the machine's Windows and shell folders, and
// the leading "%NAME%" placeholder of a path (its name, its code, and the
// folder a plain code names). The designer's and the plug-in's settings
// readers build their own folders on these.
#pragma once
#include <windows.h>

#include <shlobj.h>

#include <string>

struct Qz_MachineFolders {
  std::wstring root, windows, system, programFiles, roamingData, localData, lowData, desktop, startMenu, programs,
      personal;  // every folder ends in a backslash
};

namespace qzpath {

enum { kNoPlaceholder = 0, kUnclosed = 0xFFFF, kAlias = 12298 };
const int kMaxDepth = 8;
const size_t kComponentLength = 11;  // "%COMPONENT%"

std::wstring Slashed(std::wstring s);
std::wstring Upper(std::wstring s);
// A shell folder by its CSIDL or known-folder id, slashed; empty when the
// shell has none.
std::wstring ShellFolder(int csidl);
std::wstring KnownFolder(REFKNOWNFOLDERID id);

// The leading placeholder of path: its code (kAlias for a name the table
// does not know), with rest where the text after it starts. kNoPlaceholder
// for a path without one (out is path, unless it stands in braces), kUnclosed
// when the "%" is not closed (out is path).
int FindPlaceholder(const std::wstring& path, std::wstring& out, size_t& rest);

// The machine folder a plain code names (%ROOT%, %WINDOW%, %SYSTEM%,
// %PROGRAMFILES%, the application data folders, %DESKTOP%, %STARTMENU%,
// %PROGRAMS%, %PERSONAL%), nullptr for any other code.
const std::wstring* MachineFolder(const Qz_MachineFolders& f, int code);

// text expanded by resolve(text, out), at most kMaxDepth deep: a value that
// names itself ends the expansion.
template <class Resolve>
std::wstring Expand(const std::wstring& text, int& depth, Resolve resolve) {
  if (depth >= kMaxDepth) return text;
  ++depth;
  std::wstring out = text;
  resolve(text, out);
  --depth;
  return out;
}

}  // namespace qzpath
