// The application's resource file: where it is looked for (the registry's
// Resource value beside a ComponentPath), what the simulator takes from it
// (the first dataset as the message table, the variables MainICon and
// SubICon), and the path placeholders of those variables.
#pragma once
#include <string>
#include <utility>
#include <vector>

typedef std::vector<std::pair<std::wstring, std::wstring>> SimulatorMessageTable;  // Code, Msg

// resource: the Resource value; a text with ':' is taken as it is (less a
// leading "file://"); else it is joined to the identity's ComponentPath
// (primary) and to the Settings ComponentPath (fallback).
void SimulatorResourcePaths(const std::wstring& resource, const std::wstring& identityComponent,
                            const std::wstring& settingsComponent, std::wstring& primary, std::wstring& fallback);

struct SimulatorResourceData {
  SimulatorMessageTable messages;
  bool hasMainIcon = false, hasSubIcon = false;
  std::wstring mainIcon, subIcon;  // as the file has them (not expanded)
};
// The first candidate that names ".xml" (any case) and exists, read whole
// as the platform's XML stream of variables and datasets. 1 when a file was
// read as a stream; 0 when none was there or it is not a stream (nothing
// is taken then).
int SimulatorLoadResourceFile(const std::wstring& primary, const std::wstring& fallback, SimulatorResourceData& out);

// The folders the placeholders stand for.
struct SimulatorFolders {
  std::wstring system, programFiles, maker, windows, defaultFolder, component, userApp;
};
// "%SYSTEM%", "%PROGRAMFILES%", "%ORVAN%", "%WINDOW%", "%ALIAS%",
// "%VELQUIN%", "%COMPONENT%", "%USERAPP%" (any case, blanks ignored; any
// other token the maker folder) at the start of a path; a relative rest is
// joined to the token's folder, or to the default folder without a token.
// '/' becomes '\'. A joined path longer than MAX_PATH is not made: the
// path comes back empty.
std::wstring SimulatorExpandPath(const std::wstring& path, const SimulatorFolders& folders);
