// The internet classes first: they bring the sockets header before windows.h.
#include <mfclayer.h>

#include "NxdDlgOptionsRules.h"

#include <qz/QzBaseLib.h>
#include <qz/QzFile.h>
#include <qz/QzResult.h>
#include <wchar.h>

#include <memory>

namespace {

// Lookups run from the front, so a name entered twice would be found only at its first place, and
// NxdFindCharset's answer is an index into this order. Several names may share a code page ("l1",
// "latin1" and "cp819" all give 1252), so a code page does not lead back to one name.
const NxdCharsetEntry kCharsets[] = {
    {L"ansi_x3.4-1986", 1252}, {L"arabic", 28596}, {L"ascii", 1252}, {L"asmo-708", 28596}, {L"big5", 950},
    {L"chiness", 936}, {L"cn-gb", 936}, {L"cp1250", 1250}, {L"cp1251", 1251}, {L"cp1252", 1252},
    {L"cp1253", 1253}, {L"cp1254", 1254}, {L"cp1255", 1255}, {L"cp1256", 1256}, {L"cp1257", 1257},
    {L"cp1258", 1258}, {L"cp367", 1252}, {L"cp720", 720}, {L"cp819", 1252}, {L"cp850", 850}, {L"cp852", 852},
    {L"cp862", 862}, {L"cp866", 866}, {L"cp874", 874}, {L"cp932", 932}, {L"cp949", 949}, {L"cyrillic", 28595},
    {L"dos-720", 720}, {L"dos-862", 862}, {L"dos-874", 874}, {L"ecma-114", 28596}, {L"ecma-118", 28597},
    {L"elot_928", 28597}, {L"euc-jp", 51932}, {L"euc-kr", 949}, {L"euc_jp", 932}, {L"euc_kr", 949},
    {L"eucjp", 51932}, {L"euckr", 949}, {L"euctw", 874}, {L"gb2312", 936}, {L"gb_2312-80", 936}, {L"gbk", 936},
    {L"greek", 28597}, {L"greek8", 28597}, {L"hebrew", 28598}, {L"hz-gb-2312", 52936}, {L"ibm367", 1252},
    {L"ibm819", 1252}, {L"ibm850", 850}, {L"ibm852", 852}, {L"ibm866", 866}, {L"iso-2022-cn", 936},
    {L"iso-2022-jp", 50220}, {L"iso-5022-kr", 50225}, {L"iso-8859-1", 1252}, {L"iso-8859-11", 874},
    {L"iso-8859-2", 28592}, {L"iso-8859-3", 28593}, {L"iso-8859-4", 28594}, {L"iso-8859-5", 28595},
    {L"iso-8859-6", 28596}, {L"iso-8859-7", 28597}, {L"iso-8859-8", 28598}, {L"iso-8859-8-i", 38598},
    {L"iso-8859-9", 1254}, {L"iso-ir-100", 1252}, {L"iso-ir-101", 28592}, {L"iso-ir-109", 28593},
    {L"iso-ir-110", 28594}, {L"iso-ir-111", 28594}, {L"iso-ir-126", 28597}, {L"iso-ir-127", 28596},
    {L"iso-ir-138", 28598}, {L"iso-ir-144", 28595}, {L"iso-ir-148", 1254}, {L"iso-ir-149", 949},
    {L"iso-ir-159", 932}, {L"iso-ir-58", 936}, {L"iso-ir-6", 1252}, {L"iso_646.irv:1991", 1252},
    {L"iso_8859-1", 1252}, {L"iso_8859-2", 28592}, {L"iso_8859-3", 28593}, {L"iso_8859-4", 28594},
    {L"iso_8859-5", 28595}, {L"iso_8859-6", 28596}, {L"iso_8859-7", 28597}, {L"iso_8859-8", 28598},
    {L"iso_8859-9", 1254}, {L"iso2022jp", 932}, {L"iso2022kr", 949}, {L"iso646-us", 1252},
    {L"iso8859-1", 1252}, {L"iso8859-2", 28592}, {L"iso8859-3", 28593}, {L"iso8859-4", 28594},
    {L"iso8859-5", 28595}, {L"iso8859-6", 28596}, {L"iso8859-7", 28597}, {L"iso8859-8", 28598},
    {L"iso8859-9", 1254}, {L"iso8859_1", 1252}, {L"iso8859_2", 28592}, {L"iso8859_3", 28593},
    {L"iso8859_4", 28594}, {L"iso8859_5", 28595}, {L"iso8859_6", 28596}, {L"iso8859_7", 28597},
    {L"iso8859_8", 28598}, {L"iso8859_9", 1254}, {L"koi", 20866}, {L"koi8-r", 20866}, {L"koi8-ru", 21866},
    {L"koi8-u", 21866}, {L"koi8r", 20866}, {L"koi8u", 21866}, {L"korean", 949}, {L"ks_c_5601", 949},
    {L"ks_c_5601-1987", 949}, {L"ks_c_5601-1989", 949}, {L"ksc5601", 949}, {L"ksc_5601", 949}, {L"l1", 1252},
    {L"l2", 28592}, {L"l3", 28593}, {L"l4", 28594}, {L"l5", 1254}, {L"latin1", 1252}, {L"latin2", 28592},
    {L"latin3", 28593}, {L"latin4", 28594}, {L"latin5", 1254}, {L"logical", 1255}, {L"ms932", 932},
    {L"ms_kanji", 932}, {L"shift-jis", 932}, {L"shift_jis", 932}, {L"sjis", 932}, {L"tis-620", 874},
    {L"tis620", 874}, {L"us", 1252}, {L"us-ascii", 1252}, {L"utf-8", 65001}, {L"utf_8", 65001},
    {L"utf8", 65001}, {L"visual", 28598}, {L"windows-1250", 1250}, {L"windows-1251", 1251},
    {L"windows-1252", 1252}, {L"windows-1253", 1253}, {L"windows-1254", 1254}, {L"windows-1255", 1255},
    {L"windows-1256", 1256}, {L"windows-1257", 1257}, {L"windows-1258", 1258}, {L"windows-31j", 932},
    {L"windows-874", 874}, {L"x0201", 932}, {L"x0208", 932}, {L"x0212", 932}
};

// Compares the whole text without regard to case; b must not be null.
bool SameText(const std::wstring& a, const wchar_t* b) { return _wcsicmp(a.c_str(), b) == 0; }

// The format has to take a string and then an int, in that order. A longer result is cut at 511
// characters.
std::wstring Format(const wchar_t* format, const wchar_t* name, UINT codePage) {
  wchar_t text[512];
  // _snwprintf adds no terminator when the text fills the count, so the last element is kept out
  // of its reach and set to 0 below.
  _snwprintf(text, 511, format, name, (int)codePage);
  text[511] = 0;
  return text;
}

// The leading decimal digits of text, or 0.
int Number(const std::wstring& text) { return _wtoi(text.c_str()); }
// Stricter than Number, which accepts "12abc" as 12 and "-5" as -5: here an empty text, a sign, a
// space or a letter fails. Range checks call this first and so may rely on Number afterwards.
bool IsNumber(const std::wstring& text) {
  if (text.empty()) return false;
  for (wchar_t c : text)
    if (c < L'0' || c > L'9') return false;
  // Nine digits at most keep the value within an int (999999999 fits), so _wtoi cannot overflow.
  // Leading zeros count as digits too.
  return text.size() <= 9;
}

// Indexed by the style row constants, so the order here has to follow theirs. The leading blanks
// set a sub-style off below the row it takes its font from.
const wchar_t* const kDisplayNames[kStyleRowCount] = {
    L"General", L"Message", L"Script", L"    Keyword", L"    Comment", L"    Number", L"    String",
    L"Source", L"    Tag", L"    Comment", L"    Attribute", L"    Value"};

// This order is also the order of the vectors that Values returns and Store takes. The attribute
// names are what the profile file holds, so a changed one would no longer find the values of
// existing files.
const NxdProfileField kProfileFields[kProfileFieldCount] = {
    {L"Profile", L"Profile"}, {L"Host Addr", L"Host"}, {L"Id", L"Id"},
    {L"Password", L"Password"}, {L"Set Directory", L"Set_Dir"}, {L"Port", L"Port"}};
// The index of the Password entry above; it has to move along when the entries are reordered, or
// another field would be protected in its place.
const int kPasswordField = 3;

}  // namespace

// --- character sets ---

const NxdCharsetEntry* NxdCharsetTable(int* count) {
  // Callers that only index the table pass nullptr for count.
  if (count) *count = (int)(sizeof(kCharsets) / sizeof(kCharsets[0]));
  return kCharsets;
}

int NxdFindCharset(const wchar_t* name) {
  int n = 0;
  const NxdCharsetEntry* t = NxdCharsetTable(&n);
  // A null name skips the loop and gives -1, so the answer of a failed name lookup can be passed
  // in directly.
  for (int i = 0; name && i < n; ++i)
    if (_wcsicmp(t[i].name, name) == 0) return i;
  return -1;
}

// Ends with a line break, as the other text does, so that messages can be appended one after the
// other.
std::wstring NxdCharsetNotInstalledText(const wchar_t* name, UINT codePage) {
  return Format(L"Charset \"%s\" (%d) is not installed in this system. To use it, Open Regional and Language "
                L"Options in Control Panel, and Select a proper Language & Codepage on the Advanced tab.\n",
                name, codePage);
}

std::wstring NxdCharsetNotSupportedText(const wchar_t* name, UINT codePage) {
  return Format(L"Charset \"%s\" (%d) is not support. \n", name, codePage);
}

// --- General page ---

NxdGeneralValues NxdGeneralFromOptions(const NxdOptions& o, UINT localeCodePage) {
  NxdGeneralValues v;
  v.autoopen = o.autoopen, v.makebak = o.makebak, v.chkvent = o.chkvent;
  v.showtreetitle = o.showtreetitle, v.showtabtitle = o.showtabtitle, v.showtitlelist = o.showtitlelist;
  v.showforminfo = o.showforminfo, v.dots = o.dots, v.fitto = o.fitto, v.usetoolbox = o.usetoolbox;
  v.viewlinked = o.viewlinked;
  v.workFolder = o.workFolder, v.simulator = o.simulator;
  // The stored name comes first and the locale's name is the second choice. When the table has
  // neither, both charset texts stay empty, and NxdApplyGeneral then keeps defcharset.
  int i = NxdFindCharset(o.defcharset.c_str());
  if (i < 0) i = NxdFindCharset(qz_findcharset(localeCodePage));
  // The name is taken from the table and not from the options, so "EUC-KR" is shown as "euc-kr",
  // the way the list spells it.
  if (i >= 0) v.charsetSelected = v.charsetTyped = NxdCharsetTable(nullptr)[i].name;
  v.undoText = std::to_wstring(o.undomax);
  v.gridText = std::to_wstring(o.gridsize);
  v.dotsEnabled = o.gridsize != 1;
  return v;
}

// Works on text that may still be half typed: an empty field reads as 0 and leaves the dots
// allowed.
bool NxdGridAllowsDots(const std::wstring& gridText) { return Number(gridText) != 1; }

// Reports the first field that fails, so when both are wrong only the undo field is named.
int NxdCheckGeneralRanges(const NxdGeneralValues& v) {
  // IsNumber has already refused signs, so 0 is the lower bound: "0" and "1048576" pass, "1048577"
  // fails.
  if (!IsNumber(v.undoText) || Number(v.undoText) > 1048576) return kGeneralUndo;
  if (!IsNumber(v.gridText) || Number(v.gridText) < 1 || Number(v.gridText) > 128) return kGeneralGrid;
  return kGeneralFieldsOk;
}

// Makes no range check of its own: a text without leading digits would be stored as 0.
// NxdCheckGeneralRanges is to be passed first. A refused character set adds a line to messages but
// does not stop the other values from being stored.
void NxdApplyGeneral(const NxdGeneralValues& v, NxdOptions& o, std::wstring& messages) {
  o.autoopen = v.autoopen, o.makebak = v.makebak, o.chkvent = v.chkvent;
  o.showtreetitle = v.showtreetitle, o.showtabtitle = v.showtabtitle, o.showtitlelist = v.showtitlelist;
  o.showforminfo = v.showforminfo;
  o.workFolder = v.workFolder, o.simulator = v.simulator;
  // The list entry wins over the combo's text, which counts only when no entry is chosen.
  std::wstring name = v.charsetSelected.empty() ? v.charsetTyped : v.charsetSelected;
  if (!name.empty()) {
    // Only a chosen entry gets its code page from the table. A typed name goes to qz_findcodepageW
    // even when the table has it too.
    int i = v.charsetSelected.empty() ? -1 : NxdFindCharset(name.c_str());
    UINT cp = i >= 0 ? NxdCharsetTable(nullptr)[i].codePage : qz_findcodepageW(name.c_str());
    // Tested before IsValidCodePage, so that 1200 gets its own message and not the advice to
    // install a code page.
    if (cp == 1200)
      messages += NxdCharsetNotSupportedText(name.c_str(), cp);
    else if (!IsValidCodePage(cp))
      messages += NxdCharsetNotInstalledText(name.c_str(), cp);
    else
      o.defcharset = name;
  }
  o.viewlinked = v.viewlinked, o.usetoolbox = v.usetoolbox, o.fitto = v.fitto;
  // Has to come before the dots, which are decided by the new grid size.
  o.gridsize = Number(v.gridText);
  // A grid of 1 or a disabled box stores 0 whatever the box shows: grid "1" with the box checked
  // gives dots 0.
  o.dots = (!v.dotsEnabled || o.gridsize == 1) ? 0 : v.dots;
  o.undomax = Number(v.undoText);
}

// --- Editor page ---

const wchar_t* NxdStyleDisplayName(int row) { return row >= 0 && row < kStyleRowCount ? kDisplayNames[row] : L""; }

// Relies on the sub-style constants standing in one run each: Keyword to String belong to Script,
// XmlTag to XmlValue to Xml. A row outside both runs is its own source.
int NxdStyleFontSource(int row) {
  if (row >= kStyleKeyword && row <= kStyleString) return kStyleScript;
  if (row >= kStyleXmlTag && row <= kStyleXmlValue) return kStyleXml;
  return row;
}

bool NxdStyleEditsTabs(int row) { return NxdStyleRowHasTabs(row); }

void NxdStoreStyleRow(NxdStyleTable& t, int row, const NxdStyleControls& c) {
  if (row < 0 || row >= kStyleRowCount) return;
  int source = NxdStyleFontSource(row);
  // A row that is its own source takes the font from the controls; a sub-style ignores them.
  if (source == row) {
    t[row][kColName] = c.face, t[row][kColSize] = c.size, t[row][kColScript] = c.script;
    // The sub-styles stand directly below their source, so the copy starts at the next row and
    // ends at the first one with another source: from Script it covers Keyword to String and stops
    // at Xml. Copying at once keeps them in step without each being stored again.
    if (row == kStyleScript || row == kStyleXml)
      for (int sub = row + 1; sub < kStyleRowCount && NxdStyleFontSource(sub) == row; ++sub)
        for (int col : {kColName, kColSize, kColScript}) t[sub][col] = t[row][col];
  } else {
    // Reads what is stored in the source row. With "Courier New" in Script, storing Keyword keeps
    // "Courier New" even if the controls say "Arial".
    for (int col : {kColName, kColSize, kColScript}) t[row][col] = t[source][col];
  }
  t[row][kColBold] = c.bold ? L"1" : L"0";
  t[row][kColItalic] = c.italic ? L"1" : L"0";
  t[row][kColUnderline] = c.underline ? L"1" : L"0";
  t[row][kColStrikeout] = c.strikeout ? L"1" : L"0";
  t[row][kColForeColor] = c.foreColor, t[row][kColBackColor] = c.backColor;
  // In the other rows the tab columns keep what they held.
  if (NxdStyleEditsTabs(row)) {
    t[row][kColTabSize] = c.tabSize, t[row][kColIndentSize] = c.indentSize;
    t[row][kColUseTab] = c.keepTabs ? L"1" : L"0";
    t[row][kColViewIndentGuide] = c.indentGuide ? L"1" : L"0";
    t[row][kColAutoIndent] = c.autoIndent ? L"1" : L"0";
  }
}

// Starts at 1 because row 0 is the General row itself. The tab columns are not in the list, so
// Message, Script and Xml keep their tab settings.
void NxdSetGeneralStyle(NxdStyleTable& t) {
  for (int r = 1; r < kStyleRowCount; ++r)
    for (int col : {kColName, kColSize, kColScript, kColBold, kColItalic, kColUnderline, kColStrikeout,
                    kColForeColor, kColBackColor})
      t[r][col] = t[kStyleGeneral][col];
}

// --- Deploy/Update page ---

const NxdProfileField* NxdProfileFields() { return kProfileFields; }

NxdDeployProfiles::NxdDeployProfiles() : m_doc(65001) {}

// The path is kept even when reading fails, so Path still names the file asked for. What an
// earlier Load read is dropped first.
void NxdDeployProfiles::Load(const std::wstring& path) {
  m_path = path;
  m_doc.Clear();
  Qz_Buffer bytes;
  // All three have to succeed; an empty file fails too, since ReadFile must give more than 0.
  if (Qz_File::IsExist(path.c_str()) && Qz_File::ReadFile(path.c_str(), bytes) > 0 &&
      m_doc.LoadXML(bytes)) {
  } else {
    // Clears again, so that nothing of a failed parse is carried into the new document.
    m_doc.Clear();
    m_doc.AddDeclaration(L"1.0");
  }
  // Gives Add a list to append to. The search goes through the whole tree, so a list below another
  // root, such as Deploy, is used where it stands.
  if (!m_doc.FindTagRecurs(L"UrlList")) m_doc.GetRootList().AddElement(QZ_NODE_ELEMENT, L"UrlList");
}

// Searched anew at each call, so no pointer is kept that the Clear in Load would leave dangling.
Qz_DOMElement* NxdDeployProfiles::List() const { return m_doc.FindTagRecurs(L"UrlList"); }

int NxdDeployProfiles::Count() const {
  Qz_DOMElement* list = List();
  return list ? list->GetChildElementCount() : 0;
}

std::wstring NxdDeployProfiles::Name(int i) const {
  Qz_DOMElement* e = List() ? List()->GetChildElement(i) : nullptr;
  Qz_NamedStr* a = e ? e->GetAttrItem(L"Profile") : nullptr;
  return a ? std::wstring(a->GetValue()) : std::wstring();
}

// The vector has six entries in any case; a missing profile or attribute leaves its entry empty.
std::vector<std::wstring> NxdDeployProfiles::Values(int i) const {
  std::vector<std::wstring> values(kProfileFieldCount);
  Qz_DOMElement* e = List() ? List()->GetChildElement(i) : nullptr;
  for (int f = 0; e && f < kProfileFieldCount; ++f) {
    Qz_NamedStr* a = e->GetAttrItem(kProfileFields[f].attribute);
    if (!a) continue;
    if (f != kPasswordField) {
      values[f] = a->GetValue();
      continue;
    }
    Qz_WString plain;
    // A result of 0 or more is taken, which includes a password the file holds in the clear. On a
    // negative result the entry stays empty.
    if (QzUnprotectText(a->GetValue(), plain) >= 0) values[f] = plain;
  }
  return values;
}

// Virtual so that a derived class can make protection fail and show what Store does then.
int NxdDeployProfiles::ProtectPassword(const wchar_t* plain, Qz_WString& stored) const {
  return QzProtectText(plain, stored);
}

int NxdDeployProfiles::Store(int i, const std::vector<std::wstring>& values) {
  Qz_DOMElement* e = List() ? List()->GetChildElement(i) : nullptr;
  if (!e) return 0;
  Qz_WString password;
  // Protects before the first attribute is written, so that a failure leaves the profile as it
  // was. An empty password skips this step and is stored empty.
  if (kPasswordField < (int)values.size() && !values[kPasswordField].empty() &&
      !ProtectPassword(values[kPasswordField].c_str(), password))
    return 0;
  // A vector shorter than six sets only the attributes it has values for.
  for (int f = 0; f < kProfileFieldCount && f < (int)values.size(); ++f)
    e->AddAttrStr(kProfileFields[f].attribute, f == kPasswordField ? password.GetString() : values[f].c_str());
  return 1;
}

// Counts up from 0 and takes the first gap: "url0", "URL1" and "Url3" give "Url2". It ends because
// a finite list cannot hold every number.
std::wstring NxdDeployProfiles::NextName(const std::vector<std::wstring>& names) {
  for (int n = 0;; ++n) {
    std::wstring name = L"Url" + std::to_wstring(n);
    bool taken = false;
    for (const std::wstring& s : names) taken = taken || SameText(s, name.c_str());
    if (!taken) return name;
  }
}

int NxdDeployProfiles::Add() {
  Qz_DOMElement* list = List();
  if (!list) return -1;
  std::vector<std::wstring> names;
  for (int i = 0; i < Count(); ++i) names.push_back(Name(i));
  Qz_DOMElement* e = list->AddChildElement(QZ_NODE_EMPTY, L"item");
  if (!e) return -1;
  e->AddAttrStr(L"Profile", NextName(names).c_str());
  e->AddAttrStr(L"Set_Dir", L"/");
  // The new element is the last child, so its index is the count less one.
  return Count() - 1;
}

int NxdDeployProfiles::RemoveNamed(const std::wstring& name) {
  Qz_DOMElement* list = List();
  int removed = 0;
  // Goes backwards, so that a removal does not shift the entries still to be looked at.
  for (int i = Count() - 1; list && i >= 0; --i)
    if (SameText(Name(i), name.c_str()) && list->RemoveChild(list->GetChildElement(i))) ++removed;
  return removed;
}

// Works on a copy, so the document in memory keeps its values as they were read.
int NxdDeployProfiles::Save(const std::wstring& path, std::wstring* error) const {
  // A profile read with a clear password is written protected.
  Qz_XmlDOM copy(m_doc);
  Qz_DOMElement* list = copy.FindTagRecurs(L"UrlList");
  for (int i = 0; list && i < list->GetChildElementCount(); ++i) {
    Qz_NamedStr* a = list->GetChildElement(i)->GetAttrItem(L"Password");
    Qz_WString plain, stored;
    // Only a result of 0, a password in the clear, is converted; protecting an already protected
    // value again would make it unreadable to a single unprotect.
    if (a && QzUnprotectText(a->GetValue(), plain) == 0 && !plain.IsEmpty() && QzProtectText(plain, stored))
      a->SetValue(stored);
  }
  Qz_Buffer bytes;
  // The file is written only after the document has been turned into bytes. error may be null.
  if (!copy.SaveXML(bytes, 1, 65001) || Qz_File::WriteFile(path.c_str(), bytes) < 0) {
    if (error) *error = L"cannot write " + path;
    return 0;
  }
  return 1;
}

int NxdTestFtpConnection(const std::wstring& host, const std::wstring& user, const std::wstring& password,
                         const std::wstring& portText, DWORD timeoutMs) {
  // A text that is no number from 1 to 65535 falls back to the standard FTP port: "2121" is used,
  // while "" and "70000" give 21.
  INTERNET_PORT port = IsNumber(portText) && Number(portText) > 0 && Number(portText) < 65536
                           ? (INTERNET_PORT)Number(portText)
                           : INTERNET_DEFAULT_FTP_PORT;
  CInternetSession session;
  // Set on the session before the connection is opened, because a connection takes over the
  // options its session has at that moment.
  for (DWORD option : {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_RECEIVE_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT})
    session.SetOption(option, timeoutMs);
  // Declared after the session, so the connection is destroyed before the session it belongs to.
  std::unique_ptr<CFtpConnection> ftp(
      session.GetFtpConnection(host.c_str(), user.c_str(), password.c_str(), port, FALSE));
  if (!ftp) return 0;
  ftp->Close();
  return 1;
}

const wchar_t* NxdFtpTestText(int ok) { return ok ? L"Connect Success!" : L"Connect Fail!"; }

// --- SCM page ---

bool NxdScmAllowsChangeRequests(const std::wstring& type) { return SameText(type, L"ClearCase"); }

std::wstring NxdScmModuleName(const std::wstring& type, const NxdNameModuleList& list) {
  static const wchar_t* const kBuiltIn[][2] = {{L"ClearCase", L"NxdSCMAdpCC"}, {L"SourceSafe", L"NxdSCMAdpVSS"},
                                               {L"CVS", L"NxdSCMAdpCVS"}, {L"SVN", L"NxdSCMAdpSVN"}};
  std::wstring module;
  // The built-in name is only a start: the loop over the list runs afterwards and replaces it.
  // Neither loop stops at a match, so of two list entries for one type the later one counts.
  for (auto& b : kBuiltIn)
    if (SameText(type, b[0])) module = b[1];
  for (auto& entry : list)
    if (SameText(entry.first, type.c_str())) module = entry.second;
  // "NxdSCMAdpCC" becomes "NxdSCMAdpCCU.dll", while "MySvnAdaptor.dll" stays as it is. An unknown
  // type keeps the empty name.
  if (!module.empty() && module.find(L'.') == std::wstring::npos) module += L"U.dll";
  return module;
}

NxdScmValues NxdScmFromOptions(const NxdOptions& o) {
  NxdScmValues v;
  v.useScm = o.useScm, v.useCq = o.useCq, v.onlyUser = o.onlyUser, v.getFileOpen = o.getFileOpen;
  v.checkOutEdit = o.checkOutEdit, v.checkInClose = o.checkInClose, v.addFileInsert = o.addFileInsert;
  v.checkStatus = o.checkStatus, v.checkExpand = o.checkExpand;
  v.type = o.scmType, v.cvsPath = o.cvsExePath, v.runExe = o.runExe;
  return v;
}

int NxdApplyScm(const NxdScmValues& v, NxdOptions& o, std::wstring& module) {
  // Kept before the type is overwritten, for the comparison at the end.
  std::wstring previous = o.scmType;
  o.scmType = v.type;
  // Filled in even when the type stays the same.
  module = NxdScmModuleName(v.type, o.scmAdaptors);
  o.useScm = v.useScm;
  // Change requests exist for ClearCase only, so for another type the option is cleared even if
  // the box is still checked.
  o.useCq = NxdScmAllowsChangeRequests(v.type) ? v.useCq : 0;
  o.onlyUser = v.onlyUser, o.getFileOpen = v.getFileOpen, o.checkOutEdit = v.checkOutEdit;
  o.checkInClose = v.checkInClose, o.addFileInsert = v.addFileInsert;
  o.checkStatus = v.checkStatus, o.checkExpand = v.checkExpand;
  o.cvsExePath = v.cvsPath, o.runExe = v.runExe;
  // A change of case alone, "ClearCase" to "CLEARCASE", does not count as a new type.
  return SameText(previous, v.type.c_str()) ? 0 : 1;
}

// An existing CVS entry is left alone, so a module name set there is not overwritten.
int NxdAddCvsAdaptor(NxdNameModuleList& list) {
  for (auto& entry : list)
    if (SameText(entry.first, L"CVS")) return 0;
  list.push_back({L"CVS", L"NxdSCMAdpCVSU.dll"});
  return 1;
}
