// The user folders of the Wine prefix the tests run in (Documents, Desktop,
// Downloads, Music, Pictures, Videos, Templates, the profile, the application
// data and the temporary folder) are folders of the prefix: a file written into each
// appears nowhere in the host's home folder, neither at its top nor in one
// of the folders there. Run on the shared prefix and on a window test's own.
#include <gtest/gtest.h>

#include <knownfolders.h>
#include <shlobj.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

std::wstring KnownFolder(REFKNOWNFOLDERID id) {
  PWSTR path = nullptr;
  std::wstring out;
  if (SUCCEEDED(::SHGetKnownFolderPath(id, KF_FLAG_CREATE, nullptr, &path)) && path) out = path;
  ::CoTaskMemFree(path);
  return out;
}

std::wstring TempFolder() {
  wchar_t path[MAX_PATH] = {};
  const DWORD n = ::GetTempPathW(MAX_PATH, path);
  std::wstring out(path, n);
  if (!out.empty() && out.back() == L'\\') out.pop_back();
  return out;
}

bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The host's home folder as Wine's Z: drive sees it (Wine names it in
// WINEHOMEDIR, for example \??\Z:\root), and the folders in it.
std::vector<std::wstring> HomeFolders() {
  wchar_t home[MAX_PATH] = {};
  if (!::GetEnvironmentVariableW(L"WINEHOMEDIR", home, MAX_PATH)) return {};
  std::wstring z = home;
  if (z.compare(0, 4, L"\\??\\") == 0) z.erase(0, 4);
  if (z.size() < 3 || z[1] != L':') return {};
  if (z.back() == L'\\') z.pop_back();
  std::vector<std::wstring> out{z};
  WIN32_FIND_DATAW found;
  HANDLE h = ::FindFirstFileW((z + L"\\*").c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return out;
  do {
    const std::wstring name = found.cFileName;
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name != L"." && name != L"..") out.push_back(z + L"\\" + name);
  } while (::FindNextFileW(h, &found));
  ::FindClose(h);
  return out;
}

}  // namespace

TEST(PrefixFolders, FilesWrittenToTheUserFoldersStayInThePrefix) {
  const std::vector<std::wstring> home = HomeFolders();
  ASSERT_FALSE(home.empty()) << "Wine names no home folder (WINEHOMEDIR)";
  struct Folder {
    const wchar_t* what;
    std::wstring path;
  } const folders[] = {
      {L"Documents", KnownFolder(FOLDERID_Documents)}, {L"Desktop", KnownFolder(FOLDERID_Desktop)},
      {L"Downloads", KnownFolder(FOLDERID_Downloads)}, {L"Music", KnownFolder(FOLDERID_Music)},
      {L"Pictures", KnownFolder(FOLDERID_Pictures)},   {L"Videos", KnownFolder(FOLDERID_Videos)},
      {L"Templates", KnownFolder(FOLDERID_Templates)},
      {L"Profile", KnownFolder(FOLDERID_Profile)},     {L"RoamingAppData", KnownFolder(FOLDERID_RoamingAppData)},
      {L"LocalAppData", KnownFolder(FOLDERID_LocalAppData)}, {L"Temp", TempFolder()},
  };
  const std::wstring name = L"vq_prefix_probe_" + std::to_wstring(::GetCurrentProcessId()) + L".txt";
  for (const Folder& f : folders) {
    SCOPED_TRACE(f.what);
    ASSERT_FALSE(f.path.empty());
    const std::wstring file = f.path + L"\\" + name;
    HANDLE h = ::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, h) << file;
    ::CloseHandle(h);
    std::wstring seen;
    for (const std::wstring& folder : home)
      if (Exists(folder + L"\\" + name)) seen = folder;
    ::DeleteFileW(file.c_str());
    EXPECT_TRUE(seen.empty()) << "written into " << f.path << ", it shows in the host's " << seen;
  }
}
