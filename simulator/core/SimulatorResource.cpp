/*
 * Locates the application's XML resource file, loads messages and icon paths from it, and expands
 * folder placeholders in such paths. SimulatorResourcePaths makes two candidate paths, and
 * SimulatorLoadResourceFile reads the first usable one. The icon texts come out raw;
 * SimulatorExpandPath is the separate step that resolves a path against a set of folders.
 */
#include "SimulatorResource.h"

#include <windows.h>
#include <shlwapi.h>

#include <qz/QzDataset.h>
#include <qz/QzVariant.h>

#include <cwchar>
#include <cwctype>
#include <fstream>
#include <iterator>

namespace {

std::wstring Joined(const std::wstring& folder, const std::wstring& name) {
  if (folder.empty()) return std::wstring();
  return folder.back() == L'\\' ? folder + name : folder + L"\\" + name;
}

bool NamesXml(const std::wstring& path) {
  std::wstring lower = path;
  for (wchar_t& c : lower) c = (wchar_t)towlower(c);
  return lower.find(L".xml") != std::wstring::npos;
}

bool Exists(const std::wstring& path) {
  DWORD a = ::GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring CellText(const Qz_Dataset& ds, int row, const wchar_t* column) {
  Qz_Variant v;
  // A cell that cannot be read becomes an empty text, so its row still enters the message table.
  if (ds.GetColumn(row, column, v) < 0) return std::wstring();
  return v.ToString().GetString();
}

}  // namespace

void SimulatorResourcePaths(const std::wstring& resource, const std::wstring& identityComponent,
                            const std::wstring& settingsComponent, std::wstring& primary, std::wstring& fallback) {
  primary = resource;
  fallback.clear();
  if (resource.find(L':') != std::wstring::npos) {
    if (_wcsnicmp(resource.c_str(), L"file://", 7) == 0) primary = resource.substr(7);
    return;
  }
  // Without an identity folder, primary stays the bare resource text.
  if (!identityComponent.empty()) primary = Joined(identityComponent, resource);
  if (!settingsComponent.empty()) fallback = Joined(settingsComponent, resource);
}

int SimulatorLoadResourceFile(const std::wstring& primary, const std::wstring& fallback, SimulatorResourceData& out) {
  std::wstring path;
  // The choice is made on name and existence alone: if the chosen file then fails to load, the
  // other one is not tried.
  if (!primary.empty() && NamesXml(primary) && Exists(primary)) path = primary;
  else if (!fallback.empty() && NamesXml(fallback) && Exists(fallback)) path = fallback;
  else return 0;
  std::ifstream in(path.c_str(), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Catches a file that could not be opened, which sets the fail bit without the end-of-file bit.
  if (!in.good() && !in.eof()) return 0;
  if (bytes.empty()) return 0;
  Qz_VariableList vars;
  Qz_DatasetList datasets;
  UINT cp = 0;
  if (QzXmlStreamLoad(bytes.data(), (int)bytes.size(), &vars, &datasets, &cp) < 0) return 0;
  if (datasets.GetCount() > 0) {
    const Qz_Dataset* table = datasets.GetItem(0);
    for (int row = 0; table && row < table->GetRowCount(); ++row)
      out.messages.emplace_back(CellText(*table, row, L"Code"), CellText(*table, row, L"Msg"));
  }
  // Presence is recorded apart from the text, so a variable that is there but empty differs from
  // one that is missing.
  if (vars.FindId(L"MainICon") >= 0) {
    out.hasMainIcon = true;
    out.mainIcon = vars.GetSafeItem(L"MainICon").ToString().GetString();
  }
  if (vars.FindId(L"SubICon") >= 0) {
    out.hasSubIcon = true;
    out.subIcon = vars.GetSafeItem(L"SubICon").ToString().GetString();
  }
  return 1;
}

std::wstring SimulatorExpandPath(const std::wstring& path, const SimulatorFolders& f) {
  if (path.empty()) return path;
  std::wstring p = path;
  for (wchar_t& c : p)
    if (c == L'/') c = L'\\';
  std::wstring base = f.defaultFolder, rest = p;
  if (p[0] == L'%') {
    size_t end = p.find(L'%', 1);
    std::wstring token;
    if (end != std::wstring::npos) {
      // Blanks are dropped from the token only: "% system %\a.ico" gives "%system%" and the rest
      // "\a.ico".
      for (size_t i = 0; i <= end; ++i)
        if (p[i] != L' ') token += p[i];
      rest = p.substr(end + 1);
    }
    struct Place {
      const wchar_t* token;
      const std::wstring* folder;
    } places[] = {{L"%SYSTEM%", &f.system},       {L"%PROGRAMFILES%", &f.programFiles},
                  {L"%ORVAN%", &f.maker},         {L"%WINDOW%", &f.windows},
                  {L"%ALIAS%", &f.defaultFolder}, {L"%VELQUIN%", &f.defaultFolder},
                  {L"%COMPONENT%", &f.component}, {L"%USERAPP%", &f.userApp}};
    // Stays in force when no token matches, also when the closing '%' is missing; then the whole
    // text is the rest.
    base = f.maker;
    for (const Place& place : places)
      if (_wcsicmp(token.c_str(), place.token) == 0) base = *place.folder;
    // A rest with a leading backslash would count as absolute below and lose its folder.
    if (!rest.empty() && rest[0] == L'\\') rest.erase(0, 1);
  }
  if (!::PathIsRelativeW(rest.c_str())) return rest;
  // Leaves room in the MAX_PATH buffer for a separator and the terminating null.
  if (base.size() + rest.size() + 1 >= MAX_PATH) return std::wstring();
  wchar_t joined[MAX_PATH] = L"";
  wcscpy(joined, base.c_str());
  if (!::PathAppendW(joined, rest.c_str())) return std::wstring();
  return joined;
}
