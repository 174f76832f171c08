// The fake VOB of the ClearCase stand-ins.
#include "FakeVob.h"

#include <cwctype>

namespace fakecc {

namespace {

// Keeps elements and their check-outs in an ini file, one section per element, with nothing held
// in memory between calls. The operations share one path: ViewOf finds the view's root, Read loads
// the section into an Element, the rules are checked, and the changed copy goes back through
// Write, or Erase drops the section. Paths pass through Normal on the way to a section name, so
// different spellings of the slashes reach the same element. An operation answers an empty string
// when done, else the error text.
std::wstring Env(const wchar_t* name) {
  wchar_t value[1024];
  DWORD n = GetEnvironmentVariableW(name, value, 1024);
  // For a value that does not fit, the call returns the size it needs, which is above 1024, so a
  // value that long counts as unset.
  return n && n < 1024 ? std::wstring(value, n) : std::wstring();
}

// The "E:" prefix keeps element sections apart from [Views]. "C:/v/a/" and "C:\v\a" both give
// "E:C:\v\a".
std::wstring Section(const std::wstring& path) { return L"E:" + Normal(path); }

// A missing section or key reads as an empty string, and a value is cut at 4095 characters.
std::wstring IniText(const std::wstring& section, const wchar_t* key) {
  std::vector<wchar_t> buffer(4096);
  GetPrivateProfileStringW(section.c_str(), key, L"", buffer.data(), (DWORD)buffer.size(), VobFile().c_str());
  return buffer.data();
}

bool SameText(const std::wstring& a, const std::wstring& b) { return _wcsicmp(a.c_str(), b.c_str()) == 0; }

// The character after the folder must be a backslash, so "C:\v" holds "C:\v\a" but not "C:\view".
// Letter case is ignored, and a folder counts as being under itself.
bool UnderFolder(const std::wstring& path, const std::wstring& folder) {
  if (folder.empty() || path.size() < folder.size() || _wcsnicmp(path.c_str(), folder.c_str(), folder.size()) != 0)
    return false;
  return path.size() == folder.size() || path[folder.size()] == L'\\';
}

std::wstring NotInView(const std::wstring& path) { return L"Unable to access \"" + path + L"\": not in a view."; }

}  // namespace

std::wstring VobFile() {
  std::wstring dir = Env(L"QZ_STANDIN_DIR");
  return dir.empty() ? dir : dir + L"\\ccvob.ini";
}

// Stops stripping at three characters so that a drive root such as "C:\" keeps its backslash.
// Letter case stays as given.
std::wstring Normal(const std::wstring& path) {
  std::wstring out = path;
  for (wchar_t& c : out)
    if (c == L'/') c = L'\\';
  while (out.size() > 3 && out.back() == L'\\') out.pop_back();
  return out;
}

std::wstring FolderOf(const std::wstring& path) {
  std::wstring p = Normal(path);
  size_t slash = p.rfind(L'\\');
  return slash == std::wstring::npos ? std::wstring() : p.substr(0, slash);
}

std::wstring NameOf(const std::wstring& path) {
  std::wstring p = Normal(path);
  size_t slash = p.rfind(L'\\');
  return slash == std::wstring::npos ? p : p.substr(slash + 1);
}

std::wstring CurrentUser() {
  std::wstring user = Env(L"QZ_FAKECC_USER");
  if (!user.empty()) return user;
  wchar_t name[256];
  DWORD n = 256;
  return GetUserNameW(name, &n) ? std::wstring(name) : std::wstring();
}

std::wstring CurrentHost() {
  std::wstring host = Env(L"QZ_FAKECC_HOST");
  if (!host.empty()) return host;
  wchar_t name[MAX_COMPUTERNAME_LENGTH + 1];
  DWORD n = MAX_COMPUTERNAME_LENGTH + 1;
  return GetComputerNameW(name, &n) ? std::wstring(name) : std::wstring();
}

std::wstring ViewOf(const std::wstring& path, bool* snapshot) {
  std::vector<wchar_t> keys(32768);
  // With a null key the call lists the key names of the section, each ended by a null and the list
  // by one more, which is what the loop below steps through.
  DWORD n = GetPrivateProfileStringW(L"Views", nullptr, L"", keys.data(), (DWORD)keys.size(), VobFile().c_str());
  std::wstring p = Normal(path), best;
  for (const wchar_t* key = keys.data(); key < keys.data() + n && *key; key += wcslen(key) + 1) {
    std::wstring root = Normal(key);
    // The longest root wins, so with views at "C:\v" and "C:\v\sub" the path "C:\v\sub\a" belongs
    // to the second.
    if (UnderFolder(p, root) && root.size() > best.size()) best = root;
  }
  if (snapshot && !best.empty()) {
    wchar_t kind[32] = {};
    GetPrivateProfileStringW(L"Views", best.c_str(), L"", kind, 32, VobFile().c_str());
    *snapshot = _wcsicmp(kind, L"snapshot") == 0;
  }
  return best;
}

Element Read(const std::wstring& path) {
  Element e;
  std::wstring s = Section(path);
  std::wstring kind = IniText(s, L"Kind");
  // Kind marks that an element exists: Write sets it for files and folders alike, and without it
  // the default Element goes back with exists false.
  if (kind.empty()) return e;
  e.exists = true;
  e.folder = kind == L"folder";
  e.version = _wtol(IniText(s, L"Version").c_str());
  e.checkedOut = IniText(s, L"CheckedOut") == L"1";
  e.reserved = IniText(s, L"Reserved") == L"1";
  e.changed = IniText(s, L"Changed") == L"1";
  e.user = IniText(s, L"User");
  e.host = IniText(s, L"Host");
  e.hash = IniText(s, L"Hash");
  return e;
}

// The exists flag is not stored, as writing the section is what makes the element exist. User,
// host and hash are blanked unless the element is checked out, so callers ending a check-out need
// not clear them.
void Write(const std::wstring& path, const Element& e) {
  std::wstring s = Section(path), file = VobFile();
  auto set = [&](const wchar_t* key, const std::wstring& value) {
    WritePrivateProfileStringW(s.c_str(), key, value.c_str(), file.c_str());
  };
  set(L"Kind", e.folder ? L"folder" : L"file");
  set(L"Version", std::to_wstring(e.version));
  set(L"CheckedOut", e.checkedOut ? L"1" : L"0");
  set(L"Reserved", e.reserved ? L"1" : L"0");
  set(L"Changed", e.changed ? L"1" : L"0");
  set(L"User", e.checkedOut ? e.user : L"");
  set(L"Host", e.checkedOut ? e.host : L"");
  set(L"Hash", e.checkedOut ? e.hash : L"");
}

// A null key makes the call delete the whole section of this path; other sections stay.
void Erase(const std::wstring& path) {
  WritePrivateProfileStringW(Section(path).c_str(), nullptr, nullptr, VobFile().c_str());
}

// A folder cannot be opened without backup semantics, so it takes the same empty answer as a
// missing file. An empty file still gives 16 hex digits and can be told from both.
std::wstring HashOf(const std::wstring& path) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::wstring();
  unsigned long long hash = 1469598103934665603ull;  // FNV-1a
  unsigned char chunk[4096];
  DWORD n = 0;
  while (ReadFile(h, chunk, sizeof(chunk), &n, nullptr) && n)
    for (DWORD i = 0; i < n; ++i) hash = (hash ^ chunk[i]) * 1099511628211ull;
  CloseHandle(h);
  wchar_t text[24];
  swprintf(text, 24, L"%016llx", hash);
  return text;
}

// Folders have no bytes to hash and rely on the changed flag. A new file's stored hash is "new",
// which can never equal 16 hex digits, so it differs until it is checked in.
bool Differs(const std::wstring& path, const Element& e) {
  if (e.folder) return e.changed;
  return e.checkedOut && HashOf(Normal(path)) != e.hash;
}

bool IsMine(const Element& e) { return e.checkedOut && SameText(e.user, CurrentUser()); }

std::wstring CheckOut(const std::wstring& path, bool reserved) {
  if (ViewOf(path).empty()) return NotInView(path);
  Element e = Read(path);
  if (!e.exists) return L"Element \"" + path + L"\" is not a ClearCase element.";
  // A second check-out is refused even for the same user, whether or not the first one was
  // reserved.
  if (e.checkedOut) return L"Element \"" + path + L"\" is already checked out by " + e.user + L".";
  e.checkedOut = true;
  e.reserved = reserved;
  e.changed = false;
  e.user = CurrentUser();
  e.host = CurrentHost();
  // The baseline for Differs: the file's bytes as they are on disk at this moment.
  e.hash = HashOf(Normal(path));
  Write(path, e);
  return std::wstring();
}

std::wstring CheckIn(const std::wstring& path) {
  if (ViewOf(path).empty()) return NotInView(path);
  Element e = Read(path);
  // A path that is no element reads as not checked out, so it ends here too.
  if (!e.checkedOut) return L"Element \"" + path + L"\" is not checked out.";
  if (!IsMine(e)) return L"Element \"" + path + L"\" is checked out by " + e.user + L".";
  e.version += 1;
  e.checkedOut = false;
  e.changed = false;
  Write(path, e);
  return std::wstring();
}

std::wstring UnCheckOut(const std::wstring& path, bool keepCopy) {
  if (ViewOf(path).empty()) return NotInView(path);
  Element e = Read(path);
  if (!e.checkedOut) return L"Element \"" + path + L"\" is not checked out.";
  if (!IsMine(e)) return L"Element \"" + path + L"\" is checked out by " + e.user + L".";
  // FALSE lets the copy replace an earlier ".keep" file.
  if (keepCopy && !e.folder) CopyFileW(Normal(path).c_str(), (Normal(path) + L".keep").c_str(), FALSE);
  e.checkedOut = false;
  e.changed = false;
  Write(path, e);
  return std::wstring();
}

// Recurses upward when folders are missing. With root "C:\v", makePath and nothing recorded yet,
// "C:\v\a\b.txt" first makes "C:\v\a", which records and checks out "C:\v"; then "a" is checked
// out as a new element, and last comes "b.txt".
std::wstring MakeElement(const std::wstring& path, bool makePath) {
  std::wstring p = Normal(path), root = ViewOf(p);
  if (root.empty()) return NotInView(p);
  if (Read(p).exists) return L"Element \"" + p + L"\" already exists.";
  if (GetFileAttributesW(p.c_str()) == INVALID_FILE_ATTRIBUTES) return L"\"" + p + L"\" does not exist.";
  std::wstring folder = FolderOf(p);
  Element parent = Read(folder);
  if (!parent.exists && folder != root) {
    if (!makePath) return L"Folder \"" + folder + L"\" is not a ClearCase element.";
    std::wstring made = MakeElement(folder, true);
    if (!made.empty()) return made;
    parent = Read(folder);
  } else if (!parent.exists) {
    // The view's root is a folder element of its own.
    parent.exists = parent.folder = true;
    Write(folder, parent);
  }
  // An existing folder that is not checked out gets checked out here, whatever makePath says.
  if (!parent.checkedOut) {
    std::wstring out = CheckOut(folder, true);
    if (!out.empty()) return out;
    // CheckOut wrote to the file, so the parent is read again; writing the older copy below would
    // undo the check-out.
    parent = Read(folder);
  } else if (!IsMine(parent)) {
    return L"Folder \"" + folder + L"\" is checked out by " + parent.user + L".";
  }
  parent.changed = true;
  Write(folder, parent);
  Element e;
  e.exists = true;
  e.folder = (GetFileAttributesW(p.c_str()) & FILE_ATTRIBUTE_DIRECTORY) != 0;
  // The version stays 0, so the first CheckIn makes it 1.
  e.checkedOut = e.reserved = true;
  e.user = CurrentUser();
  e.host = CurrentHost();
  e.hash = e.folder ? std::wstring() : L"new";  // a new element differs from its empty first version
  Write(p, e);
  return std::wstring();
}

std::wstring RemoveName(const std::wstring& path) {
  std::wstring p = Normal(path);
  if (ViewOf(p).empty()) return NotInView(p);
  if (!Read(p).exists) return L"Element \"" + p + L"\" is not a ClearCase element.";
  Element parent = Read(FolderOf(p));
  // Unlike MakeElement, this does not check the folder out itself; the caller must have done so as
  // the same user.
  if (!parent.checkedOut || !IsMine(parent)) return L"Folder \"" + FolderOf(p) + L"\" is not checked out.";
  parent.changed = true;
  Write(FolderOf(p), parent);
  Erase(p);
  return std::wstring();
}

// Needs no checked-out folder and leaves the folder's changed flag alone, unlike RemoveName.
std::wstring RemoveElement(const std::wstring& path) {
  std::wstring p = Normal(path);
  if (ViewOf(p).empty()) return NotInView(p);
  if (!Read(p).exists) return L"Element \"" + p + L"\" is not a ClearCase element.";
  Erase(p);
  return std::wstring();
}

}  // namespace fakecc
