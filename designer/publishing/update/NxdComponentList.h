// A component update list: which files the update machinery fetches, from
// where, where it puts them and what it does with each, in the platform's
// dataset-exchange layout (root, params, one dataset "win32"). A basic list
// names the platform's component modules the project uses; an extended list
// is a free list of files.
#pragma once
#include <mfclayer.h>

#include <vector>

class Qz_XmlDOM;

// The actions a row may carry ("DOWN" first, the default).
const std::vector<CString>& NxdComponentActions();

// A module file's base name: the first of "330U.dll", "320U.dll", "U.dll"
// that occurs after its first character is cut off there, else ".dll"
// ("QzGrid320U.dll" gives "QzGrid").
CString NxdModuleBaseName(LPCWSTR fileName);
// The component type of a module base name ("QzGrid" gives "Grid"), empty
// when the table has none; without regard to case.
CString NxdModuleComponentType(LPCWSTR baseName);
// The file's version text, empty when the file is not there or has none.
CString NxdFileVersionText(LPCWSTR path);
// An installer package's "ProductVersion" and "ProductCode" (Windows
// Installer); FALSE, both empty, when the package cannot be opened.
BOOL NxdReadPackageInfo(LPCWSTR path, CString& version, CString& productCode);

// The class ids a cabinet offers: the "clsid" of every section of its setup
// information, else those of the updater control for a cabinet whose name
// begins "Velquin_Updater320" or "DiVirized320" (without regard to case).
std::vector<CString> NxdCabinetClassIds(LPCWSTR cabinetPath);
// The class ids of an ActiveX control file by its title.
std::vector<CString> NxdControlClassIds(LPCWSTR controlPath);
// The "FileVersion" of the cabinet's setup section whose "clsid" is clsid
// (without regard to case); empty when none.
CString NxdCabinetVersionFor(LPCWSTR cabinetPath, LPCWSTR clsid);

struct NxdComponentHeader {
  CString device = L"Win32", source, target, fileName, version, action = L"DOWN";
  BOOL system = FALSE;  // the version is written with "System::" before it
};

struct NxdComponentRow {
  BOOL written = TRUE;  // basic lists: the row's tick
  CString device = L"Win32", action = L"DOWN", target, fileName, version, source, argument, oldVersion,
          patchFileName;
  BOOL system = FALSE, oldSystem = FALSE;  // "Sys" of Version and Old Version
};

class NxdComponentList {
 public:
  BOOL basic = TRUE;
  NxdComponentHeader header;
  std::vector<NxdComponentRow> rows;

  // The document in code page cp: the seven parameters, the ten column
  // descriptions and one record per written row (basic: ticked rows only).
  void Build(Qz_XmlDOM& doc, UINT cp) const;
  // Writes the document whole; FALSE with the reason.
  BOOL Write(LPCWSTR path, UINT cp, CString& error) const;
  // Reads a list file's header and appends its rows; FALSE with the reason
  // (nothing changes) when it does not read whole or has no "root".
  BOOL Read(LPCWSTR path, CString& error);
};
