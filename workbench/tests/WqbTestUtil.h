// Shared pieces of the workbench tests: a message recorder, a scratch
// program folder and small file helpers.
#pragma once
#include <winsock2.h>
#include <windows.h>

#include <qz/QzBaseLib.h>
#include <qz/QzFile.h>

#include <cstdio>
#include <string>
#include <vector>

#include "WqbMessages.h"

namespace wqbtest {

// Records every box and message-bar line while it exists.
class RecordingSink : public WqbMessageSink {
 public:
  RecordingSink() : previous_(WqbGetMessageSink()) { WqbSetMessageSink(this); }
  ~RecordingSink() override { WqbSetMessageSink(previous_); }
  void ShowBox(const wchar_t* text) override { boxes.push_back(text); }
  void PrintLine(const wchar_t* text) override { lines.push_back(text); }
  std::vector<std::wstring> boxes;
  std::vector<std::wstring> lines;

 private:
  WqbMessageSink* previous_;
};

// Outside a test's own recorder a box is written to the error output
// instead of waiting for a click that never comes.
class UnexpectedBoxSink : public WqbMessageSink {
 public:
  UnexpectedBoxSink() { WqbSetMessageSink(this); }
  void ShowBox(const wchar_t* text) override { fwprintf(stderr, L"unexpected message box: %ls\n", text); }
  void PrintLine(const wchar_t*) override {}
};
inline UnexpectedBoxSink g_unexpectedBoxes;

inline std::wstring ExeFolder()
{
  wchar_t path[MAX_PATH] = {0};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring p = path;
  return p.substr(0, p.rfind(L'\\'));
}

// A fresh folder under the temp folder, removed with its files at the end.
class ScratchFolder {
 public:
  explicit ScratchFolder(const wchar_t* name)
  {
    wchar_t tmp[MAX_PATH] = {0};
    GetTempPathW(MAX_PATH, tmp);
    path_ = std::wstring(tmp) + name + L"_" + std::to_wstring(GetCurrentProcessId());
    Remove();
    CreateDirectoryW(path_.c_str(), nullptr);
  }
  ~ScratchFolder() { Remove(); }
  const std::wstring& Path() const { return path_; }
  std::wstring File(const std::wstring& name) const { return path_ + L"\\" + name; }
  void Write(const std::wstring& name, const std::string& utf8) const
  {
    std::wstring full = File(name);
    size_t cut = full.rfind(L'\\');
    CreateDirectoryW(full.substr(0, cut).c_str(), nullptr);
    Qz_Buffer b(utf8.data(), (int)utf8.size());
    Qz_File::WriteFile(full.c_str(), b);
  }
  std::string Read(const std::wstring& name) const
  {
    Qz_Buffer b;
    if (Qz_File::ReadFile(File(name).c_str(), b) < 0) return std::string();
    return std::string(b.GetData(), b.GetLength());
  }

 private:
  void Remove()
  {
    std::wstring list = path_;
    list.push_back(L'\0');
    SHFILEOPSTRUCTW op = {};
    op.wFunc = FO_DELETE;
    op.pFrom = list.c_str();
    op.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
    SHFileOperationW(&op);
  }
  std::wstring path_;
};

inline std::wstring W(const Qz_WString& s) { return std::wstring(s.GetString()); }
inline std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

}  // namespace wqbtest
