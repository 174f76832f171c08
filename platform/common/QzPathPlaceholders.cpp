// The runtime settings' paths.
#include "QzPathPlaceholders.h"

#include <shlobj.h>

#include <cwctype>

namespace qzpath {

namespace {

// One row of the name table. A name carries both percent signs and is in upper case, since
// FindPlaceholder compares it with the upper-cased text of the path.
struct Placeholder {
  const wchar_t* name;
  int code;
};

// Searched from the top by exact comparison. Two spellings may share a code, as both program files
// names share 4. %ALIAS% has the value of kAlias, so FindPlaceholder gives the same code for it as
// for a name not listed here.
const Placeholder kPlaceholders[] = {
    {L"%ROOT%", 1},           {L"%WINDOW%", 2},         {L"%SYSTEM%", 3},        {L"%PROGRAMFILES%", 4},
    {L"%PROGRAM FILES%", 4},  {L"%ORVAN%", 4101},       {L"%VELQUIN%", 4102},    {L"%INSTALL%", 12295},
    {L"%COMPONENT%", 12296},  {L"%SETUP%", 4105},       {L"%ALIAS%", 12298},     {L"%APPDATAROM%", 32779},
    {L"%APPDATA%", 32780},    {L"%APPDATALOW%", 32781}, {L"%EXECPATH%", 12304},  {L"%ENGINE%", 4113},
    {L"%TOOL%", 4114},        {L"%USERAPP%", 12307},    {L"%DESKTOP%", 49172},   {L"%STARTMENU%", 49173},
    {L"%PROGRAMS%", 49174},   {L"%PERSONAL%", 49175},   {L"%USER%", 32792},      {L"%USERAPP_ORVAN%", 32800},
    {L"%USERAPP_VQP%", 49185},
};

}  // namespace

std::wstring Slashed(std::wstring s) {
  // An empty string stays empty: a lone backslash would turn a missing folder into the root of the
  // current drive.
  if (!s.empty() && s.back() != L'\\') s += L'\\';
  return s;
}

std::wstring Upper(std::wstring s) {
  for (auto& c : s) c = static_cast<wchar_t>(std::towupper(c));
  return s;
}

std::wstring ShellFolder(int csidl) {
  wchar_t path[MAX_PATH] = {};
  // The shell can report a folder that does not exist with a success code, so the buffer is tested
  // too.
  if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path)) || !path[0]) return L"";
  return Slashed(path);
}

std::wstring KnownFolder(REFKNOWNFOLDERID id) {
  PWSTR path = nullptr;
  std::wstring result;
  if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path)) && path && *path) result = Slashed(path);
  // Runs after a failed call as well, where path may still be null; result holds its own copy by
  // then.
  CoTaskMemFree(path);
  return result;
}

int FindPlaceholder(const std::wstring& path, std::wstring& out, size_t& rest) {
  rest = 0;
  if (path.empty()) {
    out = path;
    return kNoPlaceholder;
  }
  // Here out is left as the caller set it, so a caller that reads it must have given it a value.
  if (path.front() == L'{' && path.back() == L'}') return kNoPlaceholder;
  if (path.front() != L'%') {
    out = path;
    return kNoPlaceholder;
  }
  size_t close = path.find(L'%', 1);
  if (close == std::wstring::npos) {
    out = path;
    return kUnclosed;
  }
  // For "%APPDATA%\x" the closing sign is at 8, so rest is 9 and points at the backslash. The
  // earlier returns leave rest at 0.
  rest = close + 1;
  const std::wstring name = Upper(path.substr(0, rest));
  for (const Placeholder& p : kPlaceholders)
    if (name == p.name) return p.code;
  return kAlias;
}

// The pointer leads into f and is good only as long as f is; the string it names may be empty.
const std::wstring* MachineFolder(const Qz_MachineFolders& f, int code) {
  switch (code) {
    case 1: return &f.root;
    case 2: return &f.windows;
    case 3: return &f.system;
    case 4: return &f.programFiles;
    case 32779: return &f.roamingData;
    case 32780: return &f.localData;
    case 32781: case 12307: return &f.lowData;
    case 49172: return &f.desktop;
    case 49173: return &f.startMenu;
    case 49174: return &f.programs;
    case 49175: return &f.personal;
    default: return nullptr;
  }
}

}  // namespace qzpath
