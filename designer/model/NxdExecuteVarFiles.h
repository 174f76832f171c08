// The temporary copies that runs with execution variables use (a copy of a
// form file or of the Start XML, "~<name>_TempVar<n>.<ext>" beside it), the
// record of those copies in the registry, their clean-up, and the argument
// text of a project launch in the simulator.
#pragma once
#include <mfclayer.h>

// The record's key under HKEY_CURRENT_USER. It lies outside "AppDataLow",
// so that programs of low integrity cannot add paths for the clean-up to
// delete.
extern const wchar_t kNxdExecuteVarKey[];

// The first free copy name beside file: "~" + title + "_TempVar" + n + the
// file's extension, n the lowest number from 0 for which nothing of that
// name exists. Empty when file has no name or no number is free.
CString NxdChooseTempVarPath(LPCWSTR file);

// Whether path is a full path of such a copy: a file "~X_TempVarN.ext"
// (N one or more digits) with the file "X.ext" it was made from beside it.
BOOL NxdIsTempVarCopy(LPCWSTR path);

// The record of the copies: one text value per copy holding its path.
class NxdExecuteVarFiles {
 public:
  explicit NxdExecuteVarFiles(LPCWSTR key = kNxdExecuteVarKey) : m_strKey(key) {}

  // Stores path under prefix + the time text ("yyyyMMddHHmmssfff"); when a
  // value of that name exists already, "_1", "_2", ... is appended. The key
  // is made when missing. 1 recorded, 0 not.
  int Record(LPCWSTR prefix, LPCWSTR path);
  // Removes every value of the key; a value's file is deleted only when it
  // is a copy (NxdIsTempVarCopy), other paths are left where they are.
  // Answers the number of files deleted; nothing without the key.
  int DeleteAll();

  const CString& GetKey() const { return m_strKey; }

 private:
  CString m_strKey;
};

// The launch arguments "-k \"name\" -x \"startXml\" -Wd w -Ht h " (the
// trailing blank is part of them). 0 when name or path holds '"', which
// would end its quoted text early and let the rest pass as switches.
int NxdBuildLaunchArguments(LPCWSTR name, LPCWSTR startXml, int width, int height, CString& arguments);

// The whole simulator command line of a launch: the arguments, " -Q" with
// the main window's handle and, when a component folder is given, " -C"
// with it in quotes. 0 when the folder holds '"'.
int NxdBuildLaunchCommandLine(const CString& arguments, HWND mainWindow, LPCWSTR componentFolder, CString& line);
