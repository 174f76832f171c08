// Where a debug run's script comes from (shared by the debuggee and its
// line-walking stand-in).
#pragma once
#include <windows.h>
#include <string>

struct DebuggeeScript {
  std::wstring source;  // the normalized absolute path the designer names
  std::wstring text;    // the script's text
};

bool FullPath(const std::wstring& path, std::wstring& full);
// A UTF-8 text file (a byte-order mark is dropped).
bool ReadTextFile(const std::wstring& path, std::wstring& text);
// A script file.
bool LoadScript(const std::wstring& path, DebuggeeScript& out);
// The script of the form "group::file" in the Start XML's groups: the
// form file's Script element, or the file its root's "tml" names.
bool LoadFormScript(const std::wstring& startXml, const std::wstring& formUrl, DebuggeeScript& out);
// The form a project run starts: the Start XML's "Initurl".
bool LoadStartScript(const std::wstring& startXml, DebuggeeScript& out);
