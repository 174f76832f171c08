// Readers of the workbench's configuration files. They never write: a file
// that cannot be used stays on disk as it is, and the reason is kept for the
// caller (and shown, for the adaptor list).
#include <mfclayer.h>
#include <qz/QzXml.h>
#include <qz/QzResult.h>
#include "qzwqinfo/WQConfig.h"
#include "qzwqinfo/WQFile.h"
#include "qzwqinfo/Registry.h"
#include "XmlCheck.h"

namespace {

// Turns the workbench's XML configuration files into lists of heap records. A reader loads its
// file from the working folder through ConfigFile, finds the containing element and converts its
// children one by one, appending each accepted record to the caller's list. The working folder is
// shared by the whole process and must be set before the first read. The caller owns the records
// and frees them with the Clear function for their type, also after a failure, since records read
// before it stay in the list.
Qz_WString g_workingDir;
int g_timeout = 10;
// Kept per thread, so the reason must be fetched on the thread that ran the reader. Readers empty
// it at their start.
thread_local Qz_WString t_lastError;

const wchar_t kSettingsKey[] = L"SOFTWARE\\AppDataLow\\SoftWare\\Orvantek\\velquin320U\\Settings";

Qz_WString ConfigPath(const wchar_t* file)
{
  Qz_WString path = g_workingDir;
  path += L"\\";
  path += file;
  return path;
}

// Builds texts such as "folder\wqb_adaptor.xml: the file is not valid XML (detail)". A later error
// replaces an earlier one, so only the last is kept.
void SetError(const Qz_WString& path, const wchar_t* reason, const Qz_WString& detail = Qz_WString())
{
  t_lastError = path;
  t_lastError += L": ";
  t_lastError += reason;
  if (!detail.IsEmpty()) {
    t_lastError += L" (";
    t_lastError += detail;
    t_lastError += L")";
  }
  // The text is passed as an argument, not as the format, because paths and attribute values may
  // contain percent signs.
  QzDebugMsg(L"%s", t_lastError.GetString());
}

// A parsed configuration file.
class ConfigFile {
 public:
  enum Status { ok, unreadable, invalid };

  Status Load(const wchar_t* file)
  {
    // The path is set before anything can fail, so that error texts can name the file.
    path_ = ConfigPath(file);
    Qz_Buffer bytes;
    if (!qz_GetTextFileSource(path_.GetString(), bytes)) {
      SetError(path_, L"the file cannot be read");
      return unreadable;
    }
    Qz_WString why;
    // The check supplies the reason; if only the parser refuses the file, why stays empty and the
    // message has no detail.
    if (!WqCheckCompleteXml(bytes, &why) || !dom_.LoadXML(bytes)) {
      SetError(path_, L"the file is not valid XML", why);
      return invalid;
    }
    return ok;
  }

  // The element of that name, at the top of the document first.
  Qz_DOMElement* Find(const wchar_t* tag) const
  {
    const Qz_DOMElemList& root = dom_.GetRootList();
    for (int i = 0; i < root.Count(); ++i) {
      Qz_DOMElement* e = root.GetItem(i);
      // Processing instructions also stand in the root list and are passed over. If no top element
      // matches, the search goes through the whole document and may return null.
      if (e && e->GetType() != QZ_NODE_PI && e->GetTag().CompareNoCase(tag) == 0) return e;
    }
    return dom_.FindTagRecurs(tag);
  }

  const Qz_WString& Path() const { return path_; }

 private:
  Qz_WString path_;
  Qz_XmlDOM dom_;
};

// Required attribute: present (it may be empty).
bool Required(Qz_DOMElement* e, const wchar_t* name, Qz_WString& out)
{
  Qz_NamedStr* a = e->GetAttrItem(name);
  if (!a) return false;
  out = a->value;
  return true;
}

// The default stands in for a missing attribute, not for an empty one: without bindmethod a server
// entry gets "Replace", with bindmethod="" it gets the empty text.
void Optional(Qz_DOMElement* e, const wchar_t* name, Qz_WString& out, const wchar_t* def = nullptr)
{
  Qz_NamedStr* a = e->GetAttrItem(name);
  if (a)
    out = a->value;
  else if (def)
    out = def;
  else
    out.Empty();
}

// Accepts ASCII digits only: "320" passes; "-1", "3.2" and the empty text do not.
bool IsDecimal(const Qz_WString& text)
{
  if (text.IsEmpty()) return false;
  for (int i = 0; i < text.GetLength(); ++i)
    if (text.GetString()[i] < L'0' || text.GetString()[i] > L'9') return false;
  return true;
}

void ShowMessage(const wchar_t* text)
{
  Qz_WString msg = text;
  msg += L"\n\n";
  // The detail comes from t_lastError, so SetError has to run before this call.
  msg += t_lastError;
  MessageBoxW(nullptr, msg.GetString(), L"QzWQInfo320U", MB_OK | MB_ICONWARNING);
}

bool ReadAdapter(Qz_DOMElement* e, ADAPTER_INFO& info, Qz_WString& why)
{
  // Names and fields are matched by index, so both arrays and the loop limit must change together.
  // "moudle" is the spelling expected in the file.
  static const wchar_t* names[] = {L"adaptor", L"moudle", L"name", L"id", L"type", L"ver"};
  Qz_WString* fields[] = {&info.adaptor, &info.moudle, &info.name, &info.id, &info.type, &info.ver};
  for (int i = 0; i < 6; ++i) {
    if (!Required(e, names[i], *fields[i])) {
      why.Format(L"an adaptor has no \"%s\" attribute", names[i]);
      return false;
    }
  }
  // The attributes may be empty except for this one, since IsDecimal refuses an empty text.
  if (!IsDecimal(info.ver)) {
    why.Format(L"the adaptor \"%s\" has the version \"%s\", not a number", info.adaptor.GetString(),
               info.ver.GetString());
    return false;
  }
  // A provisional value: qz_GetAdapterInfo replaces it with the component folder from the
  // registry.
  info.folder = g_workingDir;
  return true;
}

// The clear password of a stored DBPass value (protected or clear).
bool ReadPassword(Qz_DOMElement* e, SERVER_INFO& info, const Qz_WString& path)
{
  Qz_WString stored;
  Optional(e, L"DBPass", stored);
  if (stored.IsEmpty()) {
    info.DBPass.Empty();
    return true;
  }
  Qz_WString plain;
  int rc = QzUnprotectText(stored.GetString(), plain);
  if (rc < 0) {
    Qz_WString what;
    what.Format(L"the stored password of \"%s\" cannot be unprotected for this user", info.name.GetString());
    SetError(path, what.GetString());
    // The entry goes on without a password, and the false result makes ReadEntry report
    // entryKeptWithError.
    info.DBPass.Empty();
    return false;
  }
  info.DBPass = plain;
  return true;
}

// Outcome of one entry: kept (perhaps with a password that could not be
// unprotected, which is reported), or refused.
enum EntryResult { entryOk, entryKeptWithError, entryRefused };

enum Section { serverSection, localSection, aspJspSection };

EntryResult ReadEntry(Qz_DOMElement* e, Section kind, SERVER_INFO& info, const Qz_WString& path)
{
  if (!Required(e, L"name", info.name)) {
    SetError(path, L"an entry has no \"name\" attribute");
    return entryRefused;
  }
  info.number = 0;
  switch (kind) {
    case serverSection:
      Optional(e, L"grpname", info.grpname);
      Optional(e, L"ip", info.ip);
      Optional(e, L"port", info.port);
      Optional(e, L"adaptor", info.adaptor);
      Optional(e, L"TimeOut", info.TimeOut);
      Optional(e, L"bindmethod", info.bindmethod, L"Replace");
      Optional(e, L"PrgmType", info.PrgmType, L"C++");
      Optional(e, L"DBUser", info.DBUser);
      info.remote = 1;
      // A missing or empty port is accepted here; one such as "80a" refuses the entry and thereby
      // ends the reading of the section.
      if (!info.port.IsEmpty() && !IsDecimal(info.port)) {
        Qz_WString what;
        what.Format(L"the server \"%s\" has the port \"%s\", not a number", info.name.GetString(),
                    info.port.GetString());
        SetError(path, what.GetString());
        return entryRefused;
      }
      return ReadPassword(e, info, path) ? entryOk : entryKeptWithError;
    case localSection:
      Optional(e, L"connection_str", info.connection_str);
      Optional(e, L"svc_forder", info.svc_forder);
      Optional(e, L"adaptor", info.adaptor, L"ADO");
      Optional(e, L"bindmethod", info.bindmethod, L"Replace");
      Optional(e, L"DBUser", info.DBUser);
      info.remote = 0;
      return ReadPassword(e, info, path) ? entryOk : entryKeptWithError;
    case aspJspSection:
      Optional(e, L"connection_str", info.connection_str);
      Optional(e, L"baseurl", info.baseurl);
      Optional(e, L"PrgmType", info.PrgmType, L"ASP");
      Optional(e, L"DbType", info.DbType);
      info.remote = 1;
      return entryOk;
  }
  return entryRefused;
}

// False does not mean an empty list. If the second of three entries has a password that cannot be
// unprotected, all three are added and the result is false; if the second is refused, only the
// first is there.
bool ReadSection(Qz_PtrList& list, const wchar_t* sectionName, Section kind)
{
  t_lastError.Empty();
  ConfigFile file;
  if (file.Load(L"wqb_serverenv.xml") != ConfigFile::ok) return false;
  Qz_DOMElement* root = file.Find(L"environments");
  if (!root) {
    SetError(file.Path(), L"the file has no \"environments\" element");
    return false;
  }
  Qz_DOMElement* section = root->GetChildElement(sectionName);
  // A file without this section is valid and simply adds nothing.
  if (!section) return true;
  bool allRead = true;
  for (int i = 0; i < section->GetChildElementCount(); ++i) {
    Qz_DOMElement* e = section->GetChildElement(i);
    SERVER_INFO* info = new (std::nothrow) SERVER_INFO;
    if (!info) return false;
    EntryResult r = ReadEntry(e, kind, *info, file.Path());
    if (r == entryRefused) {
      delete info;
      return false;
    }
    // A password that cannot be unprotected is reported, not passed on as
    // if it were right; the other entries are still read.
    if (r == entryKeptWithError) allRead = false;
    list.Add(info);
  }
  return allRead;
}

} // namespace

void qz_SetWorkingDir(const wchar_t* folder)
{
  // ConfigPath puts the backslash before the file name, so the folder is given without one at its
  // end.
  g_workingDir = folder ? folder : L"";
}

void qz_SetTimeout(int seconds)
{
  g_timeout = seconds;
}

int qz_GetTimeout()
{
  return g_timeout;
}

void qz_GetLangStr(CString& text)
{
  CRegistry reg;
  text.Empty();
  if (reg.OpenKey(CRegistry::currentUser, kSettingsKey)) reg.GetValue(L"Lang", text);
  reg.CloseKey();
  // This covers a missing key, a missing value and an empty value alike.
  if (text.IsEmpty()) text = L"KOR";
}

int qz_ReadAdapterInformation(Qz_PtrList& list)
{
  t_lastError.Empty();
  ConfigFile file;
  switch (file.Load(L"wqb_adaptor.xml")) {
    case ConfigFile::unreadable:
      ShowMessage(L"XML load failed");
      return -1;
    case ConfigFile::invalid:
      ShowMessage(L"Invalid XML");
      return -1;
    case ConfigFile::ok:
      break;
  }
  Qz_DOMElement* root = file.Find(L"adaptors");
  if (!root) {
    SetError(file.Path(), L"the file has no \"adaptors\" element");
    return -1;
  }
  for (int i = 0; i < root->GetChildElementCount(); ++i) {
    ADAPTER_INFO* info = new (std::nothrow) ADAPTER_INFO;
    // Set in advance for the case that the allocation fails: ReadAdapter is then not called and
    // could not give a reason.
    Qz_WString why = L"out of memory";
    if (!info || !ReadAdapter(root->GetChildElement(i), *info, why)) {
      delete info;
      SetError(file.Path(), why.GetString());
      ShowMessage(L"Invalid XML");
      return -1;
    }
    list.Add(info);
  }
  return 0;
}

void qz_ClearAdapterInfoList(Qz_PtrList& list)
{
  for (int i = 0; i < list.Count(); ++i) delete (ADAPTER_INFO*)list.GetItem(i);
  list.Clear();
}

int qz_GetAdapterInfo(const wchar_t* adaptor, ADAPTER_INFO& info)
{
  CString folder;
  CRegistry reg;
  if (reg.OpenKey(CRegistry::currentUser, kSettingsKey)) reg.GetValue(L"ComponentPath", folder);
  reg.CloseKey();
  // Without a registry entry the folder is the current directory.
  if (folder.IsEmpty()) folder = L".";

  Qz_PtrList list;
  // The result is ignored, so an adaptor listed before a faulty record is still found. The file is
  // read anew on each call, and a reading error may bring up its message box here.
  qz_ReadAdapterInformation(list);
  int result = -1;
  for (int i = 0; i < list.Count(); ++i) {
    ADAPTER_INFO* a = (ADAPTER_INFO*)list.GetItem(i);
    // Unlike the element lookup, this comparison respects case. Without a match info is left
    // untouched and -1 is returned.
    if (a && a->adaptor.Compare(adaptor ? adaptor : L"") == 0) {
      // Copied before the list is cleared, which deletes the record.
      info = *a;
      info.folder = folder.GetString();
      result = 0;
      break;
    }
  }
  qz_ClearAdapterInfoList(list);
  return result;
}

bool qz_ReadServerList(Qz_PtrList& list)
{
  return ReadSection(list, L"server", serverSection);
}

bool qz_ReadLocalList(Qz_PtrList& list)
{
  return ReadSection(list, L"local", localSection);
}

bool qz_ReadAspJspList(Qz_PtrList& list)
{
  return ReadSection(list, L"AspJsp", aspJspSection);
}

bool qz_ReadEnvironmentList(Qz_PtrList& list)
{
  t_lastError.Empty();
  ConfigFile file;
  if (file.Load(L"wqb_environment.xml") != ConfigFile::ok) return false;
  Qz_DOMElement* root = file.Find(L"adaptors");
  // A file without the element counts as having no modules, whereas the adaptor list treats the
  // same case as an error.
  if (!root) return true;
  for (int i = 0; i < root->GetChildElementCount(); ++i) {
    Qz_DOMElement* e = root->GetChildElement(i);
    EnvironmentEntry* entry = new (std::nothrow) EnvironmentEntry;
    if (!entry) return false;
    if (!Required(e, L"name", entry->name) || !Required(e, L"module", entry->module)) {
      delete entry;
      SetError(file.Path(), L"an adaptor module has no \"name\" or \"module\" attribute");
      return false;
    }
    // The file names the module without this suffix: "abc" becomes "abc320".
    entry->module += L"320";
    list.Add(entry);
  }
  return true;
}

void qz_ClearServerInformation(Qz_PtrList& list)
{
  // The list holds untyped pointers, so this is for lists of the server, local and AspJsp readers;
  // environment entries and adaptor records are other types and must not be deleted through this
  // cast.
  for (int i = 0; i < list.Count(); ++i) delete (SERVER_INFO*)list.GetItem(i);
  list.Clear();
}

void qz_GetConfigErrorStr(CString& text)
{
  // Empty when the last reader on this thread recorded no error. An adaptor name that is not in
  // the list records none either.
  text = t_lastError.GetString();
}
