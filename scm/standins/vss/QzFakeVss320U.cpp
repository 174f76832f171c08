// QzFakeVss320U.dll: a stand-in of the SourceSafe automation server for the
// adaptor's tests, an in-process server under the ProgID "SourceSafe" whose
// objects are reached by member name only.
//
// The database is a folder: "srcsafe.ini" (section [Users]: name=password)
// and "data", the root project "$/". A project is a folder holding
// "_project.ini"; a file item is a folder holding "_item.ini" and its
// versions as numbered copies ("1", "2", ...). An ini holds the item's state
// (Deleted, CheckedOutBy, Local, Versions) and one section per version
// (User, Date, Action, Comment, Label, LabelComment). Every call is logged to
// "vss.log" in QZ_STANDIN_DIR (passwords masked). QZ_FAKEVSS_DATE
// ("yyyy/MM/dd") fixes the date of new versions.
#include "FakeDispatch.h"

#include <oleauto.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace fakeauto;

namespace {

// A class id of our own; the adaptor finds the class by its ProgID.
const CLSID kFakeVssClsid = {0x5b6c0e61, 0x3f2a, 0x4d7e, {0x9a, 0x41, 0x2c, 0x77, 0x10, 0x8e, 0x3b, 0x51}};
const wchar_t kLog[] = L"vss.log";

// Get tests only this bit of its flags argument; the whole value still goes to the log, and on to
// the children of a project.
constexpr long kFlagRecursYes = 0x2000;

// Used to build the sort key in CItem::Items, so that the order of items does not depend on the
// case of folder names.
std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) c = (wchar_t)towlower(c);
  return text;
}

// User names are compared with this. Open refuses an empty user name, so an item that nobody has
// checked out (CheckedOutBy empty) never matches the current user.
bool SameText(const std::wstring& a, const std::wstring& b) { return _wcsicmp(a.c_str(), b.c_str()) == 0; }

// False for a folder as well as for a path that does not exist, so a folder named like a version
// copy or an ini does not count as one.
bool IsFile(const std::wstring& path) {
  DWORD a = GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// Goes through unsigned long so that a negative value prints as its bit pattern: 8192 gives
// "0x2000", -1 gives "0xffffffff". The longest text is ten characters.
std::wstring Hex(long value) {
  wchar_t text[16];
  swprintf(text, 16, L"0x%lx", (unsigned long)value);
  return text;
}

// A missing file, section or key reads as empty text, the same as an empty value. The callers
// build on that: no Deleted key means not deleted, no CheckedOutBy means free, no Versions means
// 0.
std::wstring Ini(const std::wstring& file, const wchar_t* section, const wchar_t* key) {
  std::vector<wchar_t> buffer(8192);
  GetPrivateProfileStringW(section, key, L"", buffer.data(), (DWORD)buffer.size(), file.c_str());
  return buffer.data();
}

// Creates the ini when it does not exist yet. An empty value leaves the key in place with nothing
// behind it, which Ini() reads back as empty; that is how a check-out is cleared.
void SetIni(const std::wstring& file, const wchar_t* section, const wchar_t* key, const std::wstring& value) {
  WritePrivateProfileStringW(section, key, value.c_str(), file.c_str());
}

// *ok tells only whether the file could be opened, so an empty file gives empty bytes with *ok
// true, while a missing one gives empty bytes with *ok false.
std::string ReadAll(const std::wstring& path, bool* ok) {
  std::string bytes;
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  *ok = h != INVALID_HANDLE_VALUE;
  if (!*ok) return bytes;
  char chunk[4096];
  DWORD n = 0;
  while (ReadFile(h, chunk, sizeof(chunk), &n, nullptr) && n) bytes.append(chunk, n);
  CloseHandle(h);
  return bytes;
}

bool WriteCopy(const std::wstring& from, const std::wstring& to, bool readOnly) {
  // CopyFileW refuses to overwrite a read-only file, and earlier gets leave the target read-only.
  // When there is no target yet this call fails, which does not matter.
  SetFileAttributesW(to.c_str(), FILE_ATTRIBUTE_NORMAL);
  if (!CopyFileW(from.c_str(), to.c_str(), FALSE)) return false;
  // CopyFileW carries the attributes of the source over, so the wanted state is set explicitly
  // after the copy in both cases.
  SetFileAttributesW(to.c_str(), readOnly ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL);
  return true;
}

// The local time as an OLE automation date: whole days, with the time of day as the fraction. With
// QZ_FAKEVSS_DATE set to a date the time becomes noon, so the value always ends in .5; a text that
// does not parse as three numbers leaves the current time.
double NewVersionDate() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  wchar_t fixed[32];
  if (GetEnvironmentVariableW(L"QZ_FAKEVSS_DATE", fixed, 32)) {
    int y = 0, m = 0, d = 0;
    if (swscanf(fixed, L"%d/%d/%d", &y, &m, &d) == 3) {
      now.wYear = (WORD)y;
      now.wMonth = (WORD)m;
      now.wDay = (WORD)d;
      now.wHour = 12;
      now.wMinute = now.wSecond = 0;
    }
  }
  double date = 0;
  SystemTimeToVariantTime(&now, &date);
  return date;
}

// What every object of one opened database shares.
struct Database {
  // The first reference belongs to the CDatabase that created this; each CItem adds one of its
  // own. Items therefore stay usable after their database object is gone or has opened another
  // database.
  LONG refs = 1;
  std::wstring ini;   // srcsafe.ini
  std::wstring data;  // the root project's folder
  // The name given to Open. It is written as the User of new versions and as CheckedOutBy, and
  // decides whether a check-out is the caller's own.
  std::wstring user;
  void AddRef() { InterlockedIncrement(&refs); }
  // Deletes the object with its last reference, so a Database must be created with new and not
  // touched after the caller's own Release.
  void Release() {
    if (InterlockedDecrement(&refs) == 0) delete this;
  }
};

// One numbered section of a state file, as CItem::Record reads it. Keys that are missing there
// leave empty texts and a date of 0.
struct VersionRecord {
  long number = 0;
  std::wstring user, action, comment, label, labelComment;
  double date = 0;
};

// Holds a copy of its record, so it needs neither the database nor the item afterwards, and does
// not show later changes to the ini.
class CVersion : public CFakeDispatch {
 public:
  explicit CVersion(VersionRecord record) : m_record(std::move(record)) {}

 protected:
  HRESULT Member(const std::wstring& name, WORD, const std::vector<VARIANT*>&, VARIANT* result) override {
    if (name == L"username") ResultText(result, m_record.user);
    else if (name == L"versionnumber") ResultLong(result, m_record.number);
    else if (name == L"action") ResultText(result, m_record.action);
    else if (name == L"date") ResultDate(result, m_record.date);
    else if (name == L"comment") ResultText(result, m_record.comment);
    else if (name == L"label") ResultText(result, m_record.label);
    else if (name == L"labelcomment") ResultText(result, m_record.labelComment);
    else return DISP_E_MEMBERNOTFOUND;
    return S_OK;
  }

 private:
  VersionRecord m_record;
};

// A collection: Count, Item(1-based) and the enumerator.
class CCollection : public CFakeDispatch {
 public:
  // Takes over one reference for each item passed in; the destructor gives them back. The caller
  // must not release them itself.
  explicit CCollection(std::vector<IDispatch*> items) : m_items(std::move(items)) {}
  ~CCollection() override {
    for (IDispatch* item : m_items) item->Release();
  }

 protected:
  HRESULT Member(const std::wstring& name, WORD, const std::vector<VARIANT*>& args, VARIANT* result) override {
    if (name == L"count") {
      ResultLong(result, (long)m_items.size());
    } else if (name == L"item") {
      // Without an argument the index is 0, which the range check below refuses like any other
      // number outside 1 to Count.
      long index = args.empty() ? 0 : ArgLong(args[0]);
      if (index < 1 || index > (long)m_items.size()) return Fail(L"Index out of range", DISP_E_BADINDEX);
      // The caller gets a reference of its own, since the collection keeps its one until it is
      // destroyed.
      m_items[index - 1]->AddRef();
      ResultObject(result, m_items[index - 1]);
    } else if (name == L"_newenum") {
      // One more reference per item goes with the enumerator, because the collection releases only
      // those it was given.
      for (IDispatch* item : m_items) item->AddRef();
      VariantClear(result);
      result->vt = VT_UNKNOWN;
      result->punkVal = new CFakeEnum(m_items);
    } else {
      return DISP_E_MEMBERNOTFOUND;
    }
    return S_OK;
  }

 private:
  std::vector<IDispatch*> m_items;
};

// A project or file item, found by its path and optionally fixed to one version. It caches no
// state: every question reads the ini again, so two objects for the same path see each other's
// changes at once.
class CItem : public CFakeDispatch {
 public:
  // spec "$/..." (no trailing slash but for the root); version 0 is the latest.
  CItem(Database* db, std::wstring spec, long version) : m_db(db), m_spec(std::move(spec)), m_version(version) {
    m_db->AddRef();
    // Turns the spec into a folder below the data folder: "$/a/b.txt" becomes "a\b.txt" there, and
    // the root "$/", with nothing after its two characters, is the data folder itself.
    std::wstring relative = m_spec.size() > 2 ? m_spec.substr(2) : L"";
    for (wchar_t& c : relative) c = c == L'/' ? L'\\' : c;
    m_folder = relative.empty() ? m_db->data : m_db->data + L"\\" + relative;
  }
  ~CItem() override { m_db->Release(); }

  bool IsProject() const { return IsFile(m_folder + L"\\_project.ini"); }
  bool Exists() const { return IsProject() || IsFile(m_folder + L"\\_item.ini"); }
  // Names _item.ini for anything that has no _project.ini yet, even when nothing exists there. A
  // new project must therefore have its _project.ini before this is used to write to it.
  std::wstring StateFile() const { return m_folder + (IsProject() ? L"\\_project.ini" : L"\\_item.ini"); }
  bool Deleted() const { return Ini(StateFile(), L"Item", L"Deleted") == L"1"; }

 protected:
  HRESULT Member(const std::wstring& name, WORD flags, const std::vector<VARIANT*>& args, VARIANT* result) override;

 private:
  // 0 when the item has no Versions entry yet, so the first AddVersion writes number 1.
  long Latest() const { return _wtol(Ini(StateFile(), L"Item", L"Versions").c_str()); }
  long Shown() const { return m_version ? m_version : Latest(); }
  // The last part of the spec: "$/a/b.txt" gives "b.txt". The root has no name and gives empty
  // text.
  std::wstring Name() const {
    size_t slash = m_spec.rfind(L'/');
    return slash == std::wstring::npos || m_spec.size() <= 2 ? std::wstring() : m_spec.substr(slash + 1);
  }
  // "$/a/b.txt" gives "$/a". For "$/a" the last slash is the one of the root, at index 1, so the
  // result is "$/" with its slash kept, not "$".
  std::wstring Parent() const {
    size_t slash = m_spec.rfind(L'/');
    return slash <= 1 ? std::wstring(L"$/") : m_spec.substr(0, slash);
  }
  // The root already ends in a slash; adding another would give "$//name", which would no longer
  // match the form the constructor expects.
  std::wstring Child(const std::wstring& name) const { return m_spec.size() > 2 ? m_spec + L"/" + name : L"$/" + name; }
  // The copy holding version n's text (a label version has none of its own).
  std::wstring ContentOf(long n) const {
    // Walks down from n to the nearest number that has a copy. Empty when there is none, as for a
    // project, whose versions are only entries in its ini; WriteCopy then fails on the empty
    // source.
    for (; n > 0; --n)
      if (IsFile(m_folder + L"\\" + std::to_wstring(n))) return m_folder + L"\\" + std::to_wstring(n);
    return std::wstring();
  }
  VersionRecord Record(long n) const {
    VersionRecord r;
    std::wstring section = std::to_wstring(n), file = StateFile();
    r.number = n;
    r.user = Ini(file, section.c_str(), L"User");
    r.action = Ini(file, section.c_str(), L"Action");
    r.comment = Ini(file, section.c_str(), L"Comment");
    r.label = Ini(file, section.c_str(), L"Label");
    r.labelComment = Ini(file, section.c_str(), L"LabelComment");
    r.date = _wtof(Ini(file, section.c_str(), L"Date").c_str());
    return r;
  }
  // Records a version in the ini only; the text, if the version has any, must be put in the
  // numbered copy by the caller under the same number, Latest() + 1.
  void AddVersion(const std::wstring& action, const std::wstring& comment, const std::wstring& label = L"",
                  const std::wstring& labelComment = L"") {
    std::wstring file = StateFile();
    long n = Latest() + 1;
    std::wstring section = std::to_wstring(n);
    wchar_t date[64];
    // Eight decimals of a day are less than a millisecond, so Record() gets the time back without
    // a visible loss.
    swprintf(date, 64, L"%.8f", NewVersionDate());
    SetIni(file, section.c_str(), L"User", m_db->user);
    SetIni(file, section.c_str(), L"Date", date);
    SetIni(file, section.c_str(), L"Action", action);
    SetIni(file, section.c_str(), L"Comment", comment);
    SetIni(file, section.c_str(), L"Label", label);
    SetIni(file, section.c_str(), L"LabelComment", labelComment);
    // Written last: until the count is raised, Latest() and the version list do not reach the new
    // section.
    SetIni(file, L"Item", L"Versions", std::to_wstring(n));
  }
  std::wstring CheckedOutBy() const { return Ini(StateFile(), L"Item", L"CheckedOutBy"); }
  HRESULT NotFile(const wchar_t* what) { return Fail(std::wstring(what) + L": " + m_spec + L" is a project"); }
  HRESULT Get(const std::vector<VARIANT*>& args);
  HRESULT Items(bool withDeleted, VARIANT* result);

  Database* m_db;
  std::wstring m_spec;
  std::wstring m_folder;
  long m_version;
};

// Copies the shown version of a file to the path in the first argument, or calls itself for the
// children of a project, with the second argument as flags.
HRESULT CItem::Get(const std::vector<VARIANT*>& args) {
  std::wstring local = args.empty() ? std::wstring() : ArgText(args[0]);
  long flags = args.size() > 1 ? ArgLong(args[1]) : 0;
  LogLine(kLog, L"Get " + m_spec + (m_version ? L";" + std::to_wstring(m_version) : L"") + L" " + local + L" " +
                    Hex(flags));
  if (IsProject()) {
    // Every file of the project into the folder; sub-projects only with the recursive flag.
    CreateDirectoryW(local.c_str(), nullptr);
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((m_folder + L"\\*").c_str(), &found);
    for (BOOL more = search != INVALID_HANDLE_VALUE; more; more = FindNextFileW(search, &found)) {
      std::wstring child = found.cFileName;
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || child == L"." || child == L"..") continue;
      // Children are taken at their latest version, whatever version this object is fixed to. The
      // item lives on the stack and is not handed out; its destructor drops its database
      // reference.
      CItem item(m_db, Child(child), 0);
      if (!item.Exists() || item.Deleted() || (item.IsProject() && !(flags & kFlagRecursYes))) continue;
      VARIANT path;
      VariantInit(&path);
      path.vt = VT_BSTR;
      path.bstrVal = SysAllocString((local + L"\\" + child).c_str());
      // The caller's flags go on to the child, so that the recursive flag holds at every depth.
      // Without flags the empty second place is removed again, because Get goes by the number of
      // arguments and would read the null pointer.
      std::vector<VARIANT*> childArgs = {&path, args.size() > 1 ? args[1] : nullptr};
      if (!childArgs[1]) childArgs.pop_back();
      item.Get(childArgs);
      VariantClear(&path);
    }
    if (search != INVALID_HANDLE_VALUE) FindClose(search);
    return S_OK;
  }
  std::wstring content = ContentOf(Shown());
  // Only the user who has the file checked out gets a writable copy; for anybody else, and when
  // nobody has it, the copy is read-only.
  bool mine = SameText(CheckedOutBy(), m_db->user);
  if (content.empty() || !WriteCopy(content, local, !mine)) return Fail(L"Unable to write " + local);
  if (!args.empty()) SetByRefText(args[0], local);
  return S_OK;
}

HRESULT CItem::Items(bool withDeleted, VARIANT* result) {
  if (!IsProject()) return Fail(m_spec + L" is not a project");
  std::vector<IDispatch*> items;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((m_folder + L"\\*").c_str(), &found);
  for (BOOL more = search != INVALID_HANDLE_VALUE; more; more = FindNextFileW(search, &found)) {
    std::wstring child = found.cFileName;
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || child == L"." || child == L"..") continue;
    // The new object's reference passes to the collection below; an object that is left out must
    // be released here instead.
    auto* item = new CItem(m_db, Child(child), 0);
    if (!item->Exists() || (!withDeleted && item->Deleted())) {
      item->Release();
      continue;
    }
    items.push_back(item);
  }
  if (search != INVALID_HANDLE_VALUE) FindClose(search);
  // The search returns folders in whatever order the file system has, so sorting gives tests a
  // fixed order. The casts hold because only CItem objects were put in the list.
  std::sort(items.begin(), items.end(), [](IDispatch* a, IDispatch* b) {
    return Lower(static_cast<CItem*>(a)->StateFile()) < Lower(static_cast<CItem*>(b)->StateFile());
  });
  ResultObject(result, new CCollection(items));
  return S_OK;
}

// Handles every member of an item. The actions write their log line before their checks, so an
// attempt that is refused shows in the log as well.
HRESULT CItem::Member(const std::wstring& name, WORD flags, const std::vector<VARIANT*>& args, VARIANT* result) {
  auto arg = [&](size_t i) { return i < args.size() ? ArgText(args[i]) : std::wstring(); };
  auto argLong = [&](size_t i) { return i < args.size() ? ArgLong(args[i]) : 0L; };
  if (!Exists()) return Fail(m_spec + L" is not an existing file or project");
  if (name == L"type") {
    ResultLong(result, IsProject() ? 0 : 1);
  } else if (name == L"name") {
    ResultText(result, Name());
  } else if (name == L"spec") {
    ResultText(result, m_spec);
  } else if (name == L"versionnumber") {
    ResultLong(result, Shown());
  } else if (name == L"ischeckedout") {
    std::wstring by = CheckedOutBy();
    // 0 when nobody has the item checked out, 2 when the current user has, 1 when somebody else
    // has.
    ResultLong(result, by.empty() ? 0 : SameText(by, m_db->user) ? 2 : 1);
  } else if (name == L"localspec") {
    std::wstring local = Ini(StateFile(), L"Item", L"Local");
    if (local.empty()) return Fail(L"No working folder is set for " + m_spec);
    ResultText(result, local);
  } else if (name == L"deleted") {
    if (flags & DISPATCH_PROPERTYPUT) {
      // The new value of a property put is taken from the last argument. Only the mark in the ini
      // changes; the folder and its copies stay, so the item can be brought back.
      bool deleted = !args.empty() && ArgBool(args.back());
      LogLine(kLog, L"Deleted " + m_spec + (deleted ? L" true" : L" false"));
      SetIni(StateFile(), L"Item", L"Deleted", deleted ? L"1" : L"0");
    } else {
      ResultBool(result, Deleted());
    }
  } else if (name == L"items") {
    return Items(!args.empty() && ArgBool(args[0]), result);
  } else if (name == L"versions") {
    LogLine(kLog, L"Versions " + m_spec + L" " + Hex(argLong(0)));
    std::vector<IDispatch*> versions;
    // Newest first, starting at the version this object shows: an item fixed to version 3 of 5
    // lists 3, 2, 1.
    for (long n = Shown(); n >= 1; --n) versions.push_back(new CVersion(Record(n)));
    ResultObject(result, new CCollection(versions));
  } else if (name == L"version") {
    long n = argLong(0);
    // Version 0 must be refused here, because a CItem takes 0 as the latest version.
    if (n < 1 || n > Latest()) return Fail(L"Version " + std::to_wstring(n) + L" of " + m_spec + L" does not exist");
    ResultObject(result, new CItem(m_db, m_spec, n));
  } else if (name == L"isdifferent") {
    bool ok = false;
    std::string local = ReadAll(arg(0), &ok);
    if (!ok) return Fail(L"File " + arg(0) + L" not found");
    std::string stored = ReadAll(ContentOf(Shown()), &ok);
    LogLine(kLog, L"IsDifferent " + m_spec + L" " + arg(0));
    // Compares byte for byte, so a difference in line ends alone counts as different.
    ResultBool(result, local != stored);
  } else if (name == L"get") {
    return Get(args);
  } else if (name == L"checkout") {
    LogLine(kLog, L"CheckOut " + m_spec + L" \"" + arg(0) + L"\" " + arg(1) + L" " + Hex(argLong(2)));
    if (IsProject()) return NotFile(L"CheckOut");
    std::wstring by = CheckedOutBy();
    if (SameText(by, m_db->user)) return Fail(L"You currently have file " + m_spec + L" checked out");
    if (!by.empty()) return Fail(L"File " + m_spec + L" is checked out by " + by);
    std::wstring local = arg(1);
    // The copy is made before the check-out is recorded, so a path that cannot be written leaves
    // the item free.
    if (!WriteCopy(ContentOf(Shown()), local, false)) return Fail(L"Unable to write " + local);
    SetIni(StateFile(), L"Item", L"CheckedOutBy", m_db->user);
    SetIni(StateFile(), L"Item", L"Local", local);
  } else if (name == L"checkin") {
    LogLine(kLog, L"CheckIn " + m_spec + L" \"" + arg(0) + L"\" " + arg(1) + L" " + Hex(argLong(2)));
    // Refuses projects too: they cannot be checked out, so their CheckedOutBy stays empty.
    if (!SameText(CheckedOutBy(), m_db->user)) return Fail(L"File " + m_spec + L" is not checked out to you");
    std::wstring local = arg(1);
    // Must be the number that AddVersion works out again below, so nothing may add a version in
    // between. With two versions the text goes to "3" and Versions then becomes 3. Copying first
    // means that a missing local file adds no version.
    long n = Latest() + 1;
    if (!WriteCopy(local, m_folder + L"\\" + std::to_wstring(n), false)) return Fail(L"File " + local + L" not found");
    AddVersion(L"Checked in " + Parent(), arg(0));
    SetIni(StateFile(), L"Item", L"CheckedOutBy", L"");
    // The working file goes back to read-only, as it was writable only for the check-out.
    SetFileAttributesW(local.c_str(), FILE_ATTRIBUTE_READONLY);
  } else if (name == L"undocheckout") {
    LogLine(kLog, L"UndoCheckout " + m_spec + L" " + arg(0) + L" " + Hex(argLong(1)));
    if (!SameText(CheckedOutBy(), m_db->user)) return Fail(L"File " + m_spec + L" is not checked out to you");
    SetIni(StateFile(), L"Item", L"CheckedOutBy", L"");
    // Puts the latest stored text over the local changes and makes the file read-only. A call
    // without a path still clears the check-out, as the result of the copy is not checked.
    WriteCopy(ContentOf(Latest()), arg(0), true);
  } else if (name == L"add") {
    LogLine(kLog, L"Add " + m_spec + L" " + arg(0) + L" \"" + arg(1) + L"\" " + Hex(argLong(2)));
    if (!IsProject()) return Fail(m_spec + L" is not a project");
    std::wstring local = arg(0);
    size_t slash = local.find_last_of(L"\\/");
    // The item is named after the last part of the local path: "C:\w\a.txt" added to "$/p" becomes
    // "$/p/a.txt".
    std::wstring file = slash == std::wstring::npos ? local : local.substr(slash + 1);
    CItem* added = new CItem(m_db, Child(file), 0);
    if (added->Exists() && !added->Deleted()) {
      added->Release();
      return Fail(Child(file) + L" already exists");
    }
    CreateDirectoryW(added->m_folder.c_str(), nullptr);
    // The folder has to exist before this copy, and the ini comes only after it: when the local
    // file is missing, a new item is left without _item.ini and Exists() still says no.
    if (!WriteCopy(local, added->m_folder + L"\\1", false)) {
      added->Release();
      return Fail(L"File " + local + L" not found");
    }
    std::wstring state = added->m_folder + L"\\_item.ini";
    SetIni(state, L"Item", L"Deleted", L"0");
    SetIni(state, L"Item", L"Local", local);
    added->AddVersion(L"Created", arg(1));
    SetFileAttributesW(local.c_str(), FILE_ATTRIBUTE_READONLY);
    // The project gets a version of its own for the added file; it has no numbered copy, only the
    // entry in _project.ini.
    AddVersion(L"Added " + file, arg(1));
    ResultObject(result, added);
  } else if (name == L"newsubproject") {
    LogLine(kLog, L"NewSubproject " + m_spec + L" " + arg(0) + L" \"" + arg(1) + L"\"");
    CItem* created = new CItem(m_db, Child(arg(0)), 0);
    if (arg(0).empty() || created->Exists()) {
      created->Release();
      return Fail(Child(arg(0)) + L" already exists");
    }
    CreateDirectoryW(created->m_folder.c_str(), nullptr);
    // Must come before AddVersion: only once _project.ini exists does StateFile() name it,
    // otherwise the first version would go into an _item.ini.
    SetIni(created->m_folder + L"\\_project.ini", L"Item", L"Deleted", L"0");
    created->AddVersion(L"Created", arg(1));
    ResultObject(result, created);
  } else if (name == L"label") {
    LogLine(kLog, L"Label " + m_spec + L" " + arg(0));
    // Makes a version without a copy: labelling an item with two versions gives version 3, whose
    // text ContentOf(3) finds in "2".
    AddVersion(L"Labeled", L"", arg(0), arg(1));
  } else {
    return DISP_E_MEMBERNOTFOUND;
  }
  return S_OK;
}

// The object a client creates first. It has no Database until Open succeeds, and hands that one on
// to the items it returns.
class CDatabase : public CFakeDispatch {
 public:
  ~CDatabase() override {
    if (m_db) m_db->Release();
  }

 protected:
  HRESULT Member(const std::wstring& name, WORD, const std::vector<VARIANT*>& args, VARIANT* result) override {
    auto arg = [&](size_t i) { return i < args.size() ? ArgText(args[i]) : std::wstring(); };
    if (name == L"open") {
      std::wstring ini = arg(0), user = arg(1), password = arg(2);
      LogLine(kLog, L"Open " + ini + L" " + user + L" " + (password.empty() ? L"(none)" : L"********"));
      if (!IsFile(ini)) return Fail(L"The SourceSafe database " + ini + L" does not exist");
      wchar_t stored[256] = L"";
      // The default value tells a missing user from one with an empty password: a missing user
      // gives one character with code 1, an empty password gives length 0.
      DWORD n = GetPrivateProfileStringW(L"Users", user.c_str(), L"\x1", stored, 256, ini.c_str());
      if (user.empty() || (n == 1 && stored[0] == 1)) return Fail(L"User \"" + user + L"\" not found");
      if (password != stored) return Fail(L"Invalid password for " + user);
      // Reached only after the checks have passed, so a failed Open leaves the database opened
      // before in use. Items of the former database keep it alive through their own references.
      if (m_db) m_db->Release();
      m_db = new Database;
      m_db->ini = ini;
      // The data folder lies beside the ini: "C:\db\srcsafe.ini" gives "C:\db\data".
      m_db->data = ini.substr(0, ini.find_last_of(L'\\')) + L"\\data";
      m_db->user = user;
      return S_OK;
    }
    // Everything but Open needs the database, so Open has to be the first call.
    if (!m_db) return Fail(L"The database is not open");
    if (name == L"srcsafeini") {
      ResultText(result, m_db->ini);
    } else if (name == L"username") {
      ResultText(result, m_db->user);
    } else if (name == L"vssitem") {
      std::wstring spec = arg(0);
      bool withDeleted = args.size() > 1 && ArgBool(args[1]);
      while (spec.size() > 2 && spec.back() == L'/') spec.pop_back();
      // The loop above has cut trailing slashes, so "$/a/" arrives here as "$/a", the form CItem
      // expects; its length check keeps the root as "$/".
      if (spec.compare(0, 2, L"$/") != 0) return Fail(spec + L" is not a valid SourceSafe path");
      auto* item = new CItem(m_db, spec, 0);
      // A deleted item is reported as not existing unless the second argument asks for deleted
      // ones too.
      if (!item->Exists() || (!withDeleted && item->Deleted())) {
        item->Release();
        return Fail(spec + L" is not an existing file or project");
      }
      ResultObject(result, item);
    } else {
      return DISP_E_MEMBERNOTFOUND;
    }
    return S_OK;
  }

 private:
  Database* m_db = nullptr;
};

// Each object made here starts closed and opens a Database of its own, so two clients can work as
// different users on the same folder.
IDispatch* CreateDatabase() { return new CDatabase; }

}  // namespace

FAKEAUTO_INPROC_SERVER(kFakeVssClsid, CreateDatabase, L"SourceSafe", L"Velquin test stand-in of a source-safe database")
