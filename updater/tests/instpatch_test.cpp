// The install patcher as a real process on a fixture folder: growing and
// shrinking files, a UTF-16 file, two blanks between paths, a read-only file,
// a file in use, quoting; every result compared byte for byte with an
// independent patch.
#include <gtest/gtest.h>

#include "InstallPatcher.h"
#include "updater_test_util.h"

#include <string>

namespace {

using updtest::ReadBytes;
using updtest::WriteBytes;

std::string Patched(std::string text, const std::string& folder) {
  const std::string placeholder = "%INSTALLDIR%";
  for (size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + folder.size()))
    text.replace(at, placeholder.size(), folder);
  return text;
}

std::string Narrow(const std::wstring& s) {
  int n = WideCharToMultiByte(CP_ACP, 0, s.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? n - 1 : 0, '\0');
  WideCharToMultiByte(CP_ACP, 0, s.c_str(), -1, &out[0], n, nullptr, nullptr);
  return out;
}

std::wstring InstallPatcher() { return updtest::ProgramDirectory() + L"\\instpatch.exe"; }

TEST(InstallPatcher, PatchesTheFixtureFolderByteForByte) {
  updtest::TempFolder folder(L"patch");
  const std::string three = "path=%INSTALLDIR%\\bin\r\nlib=%INSTALLDIR%\\lib;%INSTALLDIR%\r\n";
  const std::string utf16("p\0a\0t\0h\0=\0%\0I\0N\0S\0T\0A\0L\0L\0D\0I\0R\0%\0", 34);
  const std::string latin = "x=%INSTALLDIR%;y=%installdir%;z=%INSTALLDIR%%INSTALLDIR%";
  struct File {
    const wchar_t* name;
    std::string contents;
    bool readOnly;
    bool patched;  // otherwise left as it was
  } files[] = {
      {L"grow.ini", three, false, true},
      {L"shrink.ini", three, false, true},
      {L"plain.txt", "no placeholder here\r\n", false, true},
      {L"empty.txt", "", false, true},
      {L"case.txt", latin, false, true},
      {L"wide.txt", utf16, false, false},
      {L"locked.ini", three, true, false},
      {L"busy.ini", three, false, false},
  };
  for (const File& f : files) {
    WriteBytes(folder / f.name, f.contents);
    if (f.readOnly) SetFileAttributesW((folder / f.name).c_str(), FILE_ATTRIBUTE_READONLY);
  }

  // A long folder with blanks (quoted) grows the files, a short one (apostrophes) shrinks them.
  const std::wstring longDir = L"C:\\Program Files\\Orvantek\\Velquin Suite 3.2";
  const std::wstring shortDir = L"D:\\V";
  struct Run {
    std::wstring args;
    std::wstring dir;
    std::vector<const wchar_t*> names;
    DWORD exitCode;
    const wchar_t* held;  // kept open, unshared, while the patcher runs
  } runs[] = {
      // Two blanks between two paths: the empty item is skipped.
      {L"\"" + longDir + L"\" grow.ini  plain.txt \"empty.txt\" case.txt wide.txt locked.ini missing.txt", longDir,
       {L"grow.ini", L"plain.txt", L"empty.txt", L"case.txt", L"wide.txt", L"locked.ini"}, 1, nullptr},
      // A file in use is skipped like a missing one: no failure.
      {L"'" + shortDir + L"' busy.ini 'shrink.ini'", shortDir, {L"shrink.ini", L"busy.ini"}, 0, L"busy.ini"},
  };
  for (const Run& r : runs) {
    HANDLE held = INVALID_HANDLE_VALUE;
    if (r.held) {
      held = CreateFileW((folder / r.held).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
      ASSERT_NE(INVALID_HANDLE_VALUE, held);
    }
    updtest::Child patcher(InstallPatcher(), r.args, folder.Path());
    ASSERT_TRUE(patcher.Started());
    EXPECT_EQ(r.exitCode, patcher.Wait(15000)) << r.args;
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    for (const wchar_t* name : r.names) {
      const File* f = nullptr;
      for (const File& candidate : files)
        if (std::wstring(candidate.name) == name) f = &candidate;
      ASSERT_NE(f, nullptr);
      std::string expected = f->patched ? Patched(f->contents, Narrow(r.dir)) : f->contents;
      EXPECT_EQ(expected, ReadBytes(folder / name)) << name;
    }
  }
  std::string grown = ReadBytes(folder / L"grow.ini");
  EXPECT_EQ(three.size() + 3 * (Narrow(longDir).size() - 12), grown.size());
  EXPECT_EQ(three.size() - 3 * (12 - Narrow(shortDir).size()), ReadBytes(folder / L"shrink.ini").size());
  // The read-only file kept its attribute, and no temporary file was left.
  EXPECT_TRUE(GetFileAttributesW((folder / L"locked.ini").c_str()) & FILE_ATTRIBUTE_READONLY);
  WIN32_FIND_DATAW fd;
  HANDLE find = FindFirstFileW((folder / L"*").c_str(), &fd);
  int count = 0;
  do {
    if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++count;
  } while (FindNextFileW(find, &fd));
  FindClose(find);
  EXPECT_EQ(8, count);
  SetFileAttributesW((folder / L"locked.ini").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(InstallPatcher, TooFewArgumentsAndTheProgramName) {
  EXPECT_EQ(0, PatchInstallFolder(""));
  EXPECT_EQ(0, PatchInstallFolder("C:\\only-a-folder"));
  EXPECT_STREQ("a b", ArgumentsAfterProgram("\"C:\\Program Files\\instpatch.exe\"  a b"));
  EXPECT_STREQ("a b", ArgumentsAfterProgram("instpatch.exe a b"));
  EXPECT_STREQ("", ArgumentsAfterProgram("instpatch.exe"));
}

}  // namespace
