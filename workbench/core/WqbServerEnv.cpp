// The server environments file and the checks of its entries.
#include "WqbServerEnv.h"

#include <qz/QzFile.h>
#include <qz/QzResult.h>
#include <qzwqinfo/WQFile.h>

#include "WqbMessages.h"

namespace {

// These tables and kSections are indexed by environment kind, so their order has to match the kind
// constants and each other. This one gives the rows of an entry, the next the list columns, and
// kFileAttributes the order of attributes in the file.
const std::vector<const wchar_t*> kRows[kEnvKindCount] = {
    {L"name", L"grpname", L"ip", L"port", L"DBUser", L"DBPass", L"adaptor", L"bindmethod", L"PrgmType", L"TimeOut"},
    {L"name", L"svc_forder", L"connection_str", L"DBUser", L"DBPass", L"adaptor", L"bindmethod"},
    {L"name", L"baseurl", L"PrgmType", L"DbType"},
};
const std::vector<const wchar_t*> kListColumns[kEnvKindCount] = {
    {L"grpname", L"ip", L"port", L"adaptor", L"TimeOut"},
    {L"connection_str", L"svc_forder", L"adaptor"},
    {L"baseurl", L"PrgmType", L"DbType"},
};
// Each name here must also be known to EntryField, because AddEntryElement dereferences its result
// without a null test.
const std::vector<const wchar_t*> kFileAttributes[kEnvKindCount] = {
    {L"name", L"grpname", L"ip", L"port", L"adaptor", L"bindmethod", L"PrgmType", L"TimeOut", L"DBUser", L"DBPass"},
    {L"name", L"connection_str", L"svc_forder", L"adaptor", L"bindmethod", L"DBUser", L"DBPass"},
    {L"name", L"baseurl", L"PrgmType", L"DbType"},
};
const wchar_t* const kSections[kEnvKindCount] = {L"server", L"local", L"AspJsp"};

struct Choice {
  int kind;
  const wchar_t* row;
  std::vector<const wchar_t*> values;
};
// Rows not listed here get an empty choice list from EntryRowChoices; the adaptor of a local entry
// is one of them.
const Choice kChoices[] = {
    {kEnvServer, L"adaptor", {L"TCP", L"UDP"}},
    {kEnvServer, L"bindmethod", {L"Named", L"Ordered", L"Replace"}},
    {kEnvServer, L"PrgmType", {L"C++", L"Script"}},
    {kEnvLocal, L"bindmethod", {L"Named", L"Ordered", L"Replace"}},
    {kEnvAspJsp, L"PrgmType", {L"ASP", L"JSP"}},
    {kEnvAspJsp, L"DbType", {L"Default", L"DB2", L"SAP-BW", L"SAP-R3"}},
};

// An empty text counts as digits; CheckEntryPort relies on that to accept a blank port.
bool IsDigits(const Qz_WString& text)
{
  for (int i = 0; i < text.GetLength(); ++i)
    if (text.GetString()[i] < L'0' || text.GetString()[i] > L'9') return false;
  return true;
}

const SERVER_INFO* Entry(const Qz_PtrList& list, int i) { return (const SERVER_INFO*)list.GetItem(i); }

// The stored password of the entry of that name in the kept section when it
// cannot be unprotected here (another user's, or damaged): the reader gave
// the entry no password, and writing it empty would lose it.
Qz_WString UnreadablePassword(const Qz_DOMElement* keptSection, const Qz_WString& name)
{
  for (int i = 0; keptSection && i < keptSection->GetChildElementCount(); ++i) {
    const Qz_DOMElement* info = keptSection->GetChildElement(i);
    if (!info || info->GetAttrStr(L"name") != name) continue;
    Qz_WString stored = info->GetAttrStr(L"DBPass"), plain;
    // Only a negative result keeps the stored text. The first element with the name decides, and
    // the search ends there.
    if (!stored.IsEmpty() && QzUnprotectText(stored, plain) < 0) return stored;
    return Qz_WString();
  }
  return Qz_WString();
}

// Writes one info element. The two password cases exclude each other by testing e.DBPass and not
// value: a kept text is already protected and must not be protected a second time. Answers -1 if
// protecting fails, and the caller then gives up the whole document.
int AddEntryElement(Qz_DOMElement* section, int kind, const SERVER_INFO& e, const Qz_DOMElement* keptSection)
{
  Qz_DOMElement* info = section->AddChildElement(QZ_NODE_ELEMENT, L"info");
  for (const wchar_t* name : kFileAttributes[kind]) {
    Qz_WString value = *EntryField(e, name);
    if (lstrcmpW(name, L"DBPass") == 0 && e.DBPass.IsEmpty()) value = UnreadablePassword(keptSection, e.name);
    if (lstrcmpW(name, L"DBPass") == 0 && !e.DBPass.IsEmpty()) {
      Qz_WString stored;
      if (!QzProtectText(e.DBPass, stored) || stored.IsEmpty()) return -1;  // never written in clear
      value = stored;
    }
    info->AddAttrStr(name, value);
  }
  return 0;
}

}  // namespace

int EnvironmentKindOfName(const wchar_t* name)
{
  static const wchar_t* names[kEnvKindCount] = {L"Server", L"Local", L"Asp/Jsp"};
  for (int k = 0; k < kEnvKindCount; ++k)
    if (name && lstrcmpiW(name, names[k]) == 0) return k;
  return -1;
}

const std::vector<const wchar_t*>& EntryRowNames(int kind)
{
  // Static, because the function returns a reference that must stay valid for an unknown kind.
  static const std::vector<const wchar_t*> none;
  return kind >= 0 && kind < kEnvKindCount ? kRows[kind] : none;
}

std::vector<const wchar_t*> EntryRowChoices(int kind, const wchar_t* row)
{
  for (const Choice& c : kChoices)
    if (c.kind == kind && row && lstrcmpW(c.row, row) == 0) return c.values;
  return {};
}

const std::vector<const wchar_t*>& EntryListColumns(int kind)
{
  static const std::vector<const wchar_t*> none;
  return kind >= 0 && kind < kEnvKindCount ? kListColumns[kind] : none;
}

// Looks up a member by its attribute name and returns a pointer into e, so callers can read or
// write the field; it lives as long as the entry. An unknown or null name gives null.
Qz_WString* EntryField(SERVER_INFO& e, const wchar_t* name)
{
  struct Field {
    const wchar_t* name;
    Qz_WString SERVER_INFO::*member;
  };
  static const Field fields[] = {
      {L"name", &SERVER_INFO::name},         {L"grpname", &SERVER_INFO::grpname},
      {L"ip", &SERVER_INFO::ip},             {L"port", &SERVER_INFO::port},
      {L"DBUser", &SERVER_INFO::DBUser},     {L"DBPass", &SERVER_INFO::DBPass},
      {L"connection_str", &SERVER_INFO::connection_str}, {L"svc_forder", &SERVER_INFO::svc_forder},
      {L"adaptor", &SERVER_INFO::adaptor},   {L"bindmethod", &SERVER_INFO::bindmethod},
      {L"PrgmType", &SERVER_INFO::PrgmType}, {L"TimeOut", &SERVER_INFO::TimeOut},
      {L"baseurl", &SERVER_INFO::baseurl},   {L"DbType", &SERVER_INFO::DbType},
  };
  for (const Field& f : fields)
    if (name && lstrcmpW(f.name, name) == 0) return &(e.*f.member);
  return nullptr;
}

const Qz_WString* EntryField(const SERVER_INFO& e, const wchar_t* name)
{
  // The cast only reuses the lookup above; nothing is written, and the result is const again.
  return EntryField(const_cast<SERVER_INFO&>(e), name);
}

// The remote flag comes first: an entry with remote 0 is local whatever its programming type says.
int EntryShowKind(const SERVER_INFO& e)
{
  if (e.remote == 0) return kEnvLocal;
  if (e.PrgmType == L"ASP" || e.PrgmType == L"JSP") return kEnvAspJsp;
  return kEnvServer;
}

// Hands back the trimmed text even when the check fails. Exactly four parts of one to three digits
// pass, each at most 255, so leading zeros are accepted.
int CheckEntryIp(const wchar_t* text, Qz_WString& trimmed)
{
  trimmed = text ? text : L"";
  trimmed.Trim();
  int n = trimmed.GetLength();
  if (n == 0 || trimmed.GetAt(0) == L'.' || trimmed.GetAt(n - 1) == L'.') return 0;
  int parts = 0;
  Qz_WString part;
  // Runs one step past the end, so the last part is closed like those before a dot. Two dots in a
  // row leave an empty part and fail.
  for (int i = 0; i <= n; ++i) {
    if (i == n || trimmed.GetAt(i) == L'.') {
      if (part.IsEmpty() || part.GetLength() > 3 || part.ToInteger() > 255) return 0;
      ++parts;
      part.Empty();
      continue;
    }
    if (trimmed.GetAt(i) < L'0' || trimmed.GetAt(i) > L'9') return 0;
    part += trimmed.GetAt(i);
  }
  return parts == 4;
}

int CheckEntryPort(const wchar_t* text)
{
  Qz_WString port = text ? text : L"";
  if (!IsDigits(port)) return 0;
  if (port.IsEmpty()) return 1;
  // The length is limited before the conversion, so a long digit string never reaches ToInteger.
  // 65535 passes and 65536 fails.
  if (port.GetLength() > 5) return 0;
  return port.ToInteger() <= 65535;
}

int IsValidEntryName(const wchar_t* name)
{
  Qz_WString text = name ? name : L"";
  return !text.IsEmpty() && qz_ValidationSpecialChar(text, L"`~!@#$%^&*()-=+[]{}\\|;:'\",.<>/? \t", 0, 1, 0);
}

// Compares without regard to case and across all kinds, so names are unique over the whole set. A
// null page is skipped, which means its names are not checked.
int IsEntryNameTaken(const wchar_t* name, const Qz_PtrList* const pages[kEnvKindCount])
{
  for (int k = 0; k < kEnvKindCount; ++k) {
    if (!pages[k]) continue;
    for (int i = 0; i < pages[k]->Count(); ++i)
      if (Entry(*pages[k], i) && Entry(*pages[k], i)->name.CompareNoCase(name) == 0) return 1;
  }
  return 0;
}

Qz_WString NextEntryName(const wchar_t* environment, const Qz_PtrList& entries)
{
  Qz_WString base = environment ? environment : L"";
  // The slash is among the characters listed in IsValidEntryName, so "Asp/Jsp" becomes "AspJsp0".
  base.Remove(L'/');
  // Only the given list is searched. Which slot holds it does not matter, as IsEntryNameTaken
  // treats all pages alike.
  const Qz_PtrList* one[kEnvKindCount] = {&entries, nullptr, nullptr};
  Qz_WString name;
  // Takes the lowest free number: with Server0 and Server2 present the result is Server1. The loop
  // ends because the list is finite.
  for (int n = 0;; ++n) {
    name.Format(L"%s%d", base.GetString(), n);
    if (!IsEntryNameTaken(name, one)) return name;
  }
}

// The caller owns the new entry. Its number starts at 1 and is set to 0 by WriteServerEnvironments
// once the file has been written.
SERVER_INFO* NewEnvironmentEntry(int kind, const wchar_t* name)
{
  SERVER_INFO* e = new SERVER_INFO;
  e->name = name;
  e->number = 1;
  e->remote = kind == kEnvLocal ? 0 : 1;
  return e;
}

// A null page and an empty page mean different things. Null stands for a page that was not read,
// and its old section is copied unchanged; an empty page drops its section from the file. After -1
// the document is incomplete and must not be saved.
int BuildServerEnvironments(const Qz_PtrList* const pages[kEnvKindCount], const Qz_XmlDOM* kept, int codePage,
                            Qz_XmlDOM& out)
{
  out.Clear();
  out.AddDeclaration(L"1.0", qz_findcharset(codePage));
  Qz_DOMElement* root = out.GetRootList().AddElement(QZ_NODE_ELEMENT, L"environments");
  const Qz_DOMElement* keptRoot = nullptr;
  if (kept) keptRoot = kept->GetRootList().GetSafeItem(L"environments");
  for (int k = 0; k < kEnvKindCount; ++k) {
    if (!pages[k]) {
      const Qz_DOMElement* old = keptRoot ? keptRoot->GetChildElement(kSections[k]) : nullptr;
      if (old) root->AddChildElement(*old);
      continue;
    }
    if (pages[k]->Count() == 0) continue;
    Qz_DOMElement section(QZ_NODE_ELEMENT, kSections[k]);
    const Qz_DOMElement* old = keptRoot ? keptRoot->GetChildElement(kSections[k]) : nullptr;
    for (int i = 0; i < pages[k]->Count(); ++i)
      if (Entry(*pages[k], i) && AddEntryElement(&section, k, *Entry(*pages[k], i), old) < 0) return -1;
    root->AddChildElement(section);
  }
  return 0;
}

Qz_WString ServerEnvironmentsPath(const wchar_t* folder)
{
  Qz_WString path = folder ? folder : L"";
  // An empty folder gets no backslash, so the result is the bare file name and not a path from the
  // drive root.
  if (!path.IsEmpty() && path.Right(1) != L"\\") path += L"\\";
  path += L"wqb_serverenv.xml";
  return path;
}

// Reads the old file before writing, since unread sections and undecodable passwords are carried
// over from it. The new document is built completely in memory first, so a failure while building
// or encoding leaves the old file as it was.
int WriteServerEnvironments(const wchar_t* folder, const Qz_PtrList* const pages[kEnvKindCount], int codePage)
{
  Qz_WString path = ServerEnvironmentsPath(folder);
  Qz_XmlDOM kept(codePage), doc(codePage);
  Qz_Buffer old;
  bool anyUnread = !pages[0] || !pages[1] || !pages[2];
  const int read = Qz_File::ReadFile(path, old);
  // A failed read alone may just mean that there is no file yet; only an existing file that cannot
  // be read counts as unreadable.
  const bool unreadable = read < 0 && ::GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
  if ((unreadable || (read > 0 && !kept.LoadXML(old))) && anyUnread) {
    // An unread page's entries live only in the file: never drop them.
    ShowMessageBox(544, path);
    return -1;
  }
  Qz_Buffer bytes;
  if (BuildServerEnvironments(pages, &kept, codePage, doc) < 0 ||
      !doc.SaveXML(bytes, 1, codePage) || Qz_File::WriteFile(path, bytes) < 0) {
    ShowMessageBox(544, path);
    return -1;
  }
  // Reset only after the write succeeded, so after a failure the entries keep their numbers.
  for (int k = 0; k < kEnvKindCount; ++k) {
    if (!pages[k]) continue;
    for (int i = 0; i < pages[k]->Count(); ++i)
      if (Entry(*pages[k], i)) const_cast<SERVER_INFO*>(Entry(*pages[k], i))->number = 0;
  }
  return 0;
}

// Compares the number of entries the caller read with the elements stored for that kind. Five
// stored and four read gives false; a section that is absent counts as whole.
bool IsWholeEntryList(const wchar_t* folder, int kind, int read)
{
  if (kind < 0 || kind >= kEnvKindCount) return false;
  Qz_Buffer bytes;
  if (Qz_File::ReadFile(ServerEnvironmentsPath(folder), bytes) <= 0) return true;  // nothing stored
  Qz_XmlDOM doc(65001);
  if (!doc.LoadXML(bytes)) return false;
  const Qz_DOMElement* root = doc.GetRootList().GetSafeItem(L"environments");
  if (!root) return false;
  const Qz_DOMElement* section = root->GetChildElement(kSections[kind]);
  return !section || section->GetChildElementCount() <= read;
}
