// The rules behind the Options dialog, kept apart from its windows: the
// character-set table, the General page's values and checks, the editor
// style rows, the deploy profiles, the source-control choices and the FTP
// connection test.
#pragma once
#include <windows.h>

#include <qz/QzXml.h>

#include <string>
#include <utility>
#include <vector>

#include "NxdOptions.h"

// --- character sets ---

struct NxdCharsetEntry {
  const wchar_t* name;
  UINT codePage;
};
// The names every character-set list of the designer offers, by name.
const NxdCharsetEntry* NxdCharsetTable(int* count);
// The index of the entry named name (without regard to case), or -1.
int NxdFindCharset(const wchar_t* name);

// The Message pane lines of the character-set checks.
std::wstring NxdCharsetNotInstalledText(const wchar_t* name, UINT codePage);
std::wstring NxdCharsetNotSupportedText(const wchar_t* name, UINT codePage);

// --- General page ---

struct NxdGeneralValues {
  int autoopen = 0, makebak = 0, chkvent = 0, showtreetitle = 0, showtabtitle = 0, showtitlelist = 0;
  int showforminfo = 0, dots = 0, fitto = 0, usetoolbox = 0, viewlinked = 0;
  int dotsEnabled = 1;
  std::wstring workFolder, simulator;
  std::wstring charsetSelected;  // the chosen list entry, empty when none
  std::wstring charsetTyped;     // the combo's text
  std::wstring undoText, gridText;
};
// The page's controls as the options fill them.
NxdGeneralValues NxdGeneralFromOptions(const NxdOptions& opt, UINT localeCodePage);
// Display Dots can be used unless the grid size typed is 1.
bool NxdGridAllowsDots(const std::wstring& gridText);
// The ranges the page checks when its values are taken.
enum NxdGeneralField { kGeneralFieldsOk = 0, kGeneralUndo = 1, kGeneralGrid = 2 };
int NxdCheckGeneralRanges(const NxdGeneralValues& v);
// Stores the values; lines for the Message pane go to messages. The
// character set is dropped (defcharset kept) when it is empty, of code page
// 1200, or not installed.
void NxdApplyGeneral(const NxdGeneralValues& v, NxdOptions& opt, std::wstring& messages);

// --- Editor page: the style rows ---

const wchar_t* NxdStyleDisplayName(int row);
// The row that gives the face, size and script of row.
int NxdStyleFontSource(int row);
// Rows Message, Script and Xml edit their tab settings.
bool NxdStyleEditsTabs(int row);

struct NxdStyleControls {
  std::wstring face, size, script;  // size and script as the lists' item data
  int bold = 0, italic = 0, underline = 0, strikeout = 0;
  std::wstring foreColor, backColor;
  std::wstring tabSize, indentSize;  // as typed
  int keepTabs = 0, indentGuide = 0, autoIndent = 0;
};
typedef std::wstring NxdStyleTable[kStyleRowCount][kStyleColumnCount];
// Stores the controls into row, passing the face, size and script of the
// source rows on to their sub-styles.
void NxdStoreStyleRow(NxdStyleTable& table, int row, const NxdStyleControls& c);
// "Set General": font and colours of the General row into every row.
void NxdSetGeneralStyle(NxdStyleTable& table);

// --- Deploy/Update page: the profile file ---

// The six grid items: caption and the attribute each edits.
struct NxdProfileField {
  const wchar_t* caption;
  const wchar_t* attribute;
};
enum { kProfileFieldCount = 6 };
const NxdProfileField* NxdProfileFields();

class NxdDeployProfiles {
 public:
  NxdDeployProfiles();
  // Reads path; a file that is missing or cannot be read gives an empty list.
  void Load(const std::wstring& path);
  int Count() const;
  std::wstring Name(int i) const;
  // The six values (grid order) of profile i, the password in clear.
  std::vector<std::wstring> Values(int i) const;
  // Sets the six values as the attributes of profile i, the password
  // protected; attributes of other names stay as they are. 0, with nothing
  // changed, when the password cannot be protected (a password is never
  // stored in the clear or dropped silently); 1 otherwise.
  int Store(int i, const std::vector<std::wstring>& values);
  // The first free "Url%d" name (without regard to case).
  static std::wstring NextName(const std::vector<std::wstring>& names);
  // Appends a profile with the next free name and Set_Dir "/"; its index.
  int Add();
  // Removes every profile named name (without regard to case); the count removed.
  int RemoveNamed(const std::wstring& name);
  // Writes the document, passwords protected. 1, or 0 with the reason.
  int Save(const std::wstring& path, std::wstring* error) const;
  const std::wstring& Path() const { return m_path; }
  virtual ~NxdDeployProfiles() = default;

 protected:
  // The stored form of a password (the user's data protection); 0 when it
  // cannot be made.
  virtual int ProtectPassword(const wchar_t* plain, Qz_WString& stored) const;

 private:
  Qz_DOMElement* List() const;
  Qz_XmlDOM m_doc;
  std::wstring m_path;
};

// Opens an FTP connection (active mode) and closes it again. Every wait of
// the attempt ends after timeoutMs. 1 when the server took the login.
int NxdTestFtpConnection(const std::wstring& host, const std::wstring& user, const std::wstring& password,
                         const std::wstring& portText, DWORD timeoutMs);
// The message box text of a connection test.
const wchar_t* NxdFtpTestText(int ok);

// --- SCM page ---

bool NxdScmAllowsChangeRequests(const std::wstring& type);
// The adaptor module of a type: the built-in name, replaced by the list's
// entry, with "U.dll" appended to a name without a dot.
std::wstring NxdScmModuleName(const std::wstring& type, const NxdNameModuleList& scmAdaptors);

struct NxdScmValues {
  int useScm = 0, useCq = 0, onlyUser = 1, getFileOpen = 0, checkOutEdit = 0, checkInClose = 0;
  int addFileInsert = 0, checkStatus = 0, checkExpand = 0;
  std::wstring type, cvsPath, runExe;
};
NxdScmValues NxdScmFromOptions(const NxdOptions& opt);
// Stores the values; answers 1 when the type changed (the client is then
// to load module).
int NxdApplyScm(const NxdScmValues& v, NxdOptions& opt, std::wstring& module);
// Adds "CVS" to the list once the CVS program has been chosen; 1 when added.
int NxdAddCvsAdaptor(NxdNameModuleList& scmAdaptors);
