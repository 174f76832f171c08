// The designer's options: the record that the application object keeps,
// and the reader and writer of "nxd_options.xml" in the program folder.
// The simulator and the updater read the same file.
#pragma once
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

class Qz_DOMElement;

// The editor style rows of font_info, in their fixed order.
enum NxdStyleRow {
  kStyleGeneral, kStyleMessage, kStyleScript, kStyleKeyword, kStyleComment, kStyleNumber,
  kStyleString, kStyleXml, kStyleXmlTag, kStyleXmlComment, kStyleXmlAttribute, kStyleXmlValue,
  kStyleRowCount
};
// The text columns of a style row.
enum NxdStyleColumn {
  kColId, kColName, kColSize, kColScript, kColBold, kColItalic, kColUnderline, kColStrikeout,
  kColForeColor, kColBackColor, kColTabSize, kColIndentSize, kColUseTab, kColViewIndentGuide,
  kColAutoIndent, kStyleColumnCount
};

const wchar_t* NxdStyleRowId(int row);
const wchar_t* NxdStyleColumnName(int column);
// Rows Message, Script and Xml carry the tab attributes.
bool NxdStyleRowHasTabs(int row);

// Where the options live and what the machine says; filled from the system
// by NxdOptionsPlace::Current(), by hand in tests.
struct NxdOptionsPlace {
  std::wstring programFolder;    // without a trailing backslash
  std::wstring documentsFolder;  // empty when the system has none
  UINT ansiCodePage = 0;         // GetACP()
  UINT localeCodePage = 0;       // the locale's code page (default charset)
  static NxdOptionsPlace Current();
  std::wstring OptionsPath() const;  // programFolder + "\nxd_options.xml"
};

typedef std::vector<std::pair<std::wstring, std::wstring>> NxdNameModuleList;

struct NxdOptions {
  // general_info
  int autoopen = 0, makebak = 0;
  std::wstring lastproject, lastappgroup;
  int showpropinfo = 0;  // read, never written back
  std::wstring defcharset;
  std::wstring workFolder;  // deffolder as it is used
  std::wstring simulator;   // empty: the default program (SimulatorPath)
  int showtabtitle = 0, showtreetitle = 0, showtitlelist = 0;
  int sortdsorder = 1, viewdsbig = 1;
  std::wstring eventprefix;
  int focustrace = 1;
  // toolbar_info
  int toolbarstatus = 3;
  // design_info
  int dots = 1, fitto = 1, chkvent = 0, gridsize = 8, undomax = 1024;
  int viewlinked = 0, usetoolbox = 0, showforminfo = 0;
  // update_info
  int updatechk = 0, updateask = 0;
  std::wstring updateurl, whatsnew;
  int show_whatsnew = 0;
  // proptree_info
  int sortCol = -1, kindCol = -1, eventCol = -1;
  // print_info
  std::wstring printHeader, printHeaderStyle, printFooter;
  int marginLeft = 0, marginRight = 0, marginTop = 0, marginBottom = 0;
  // font_info
  std::wstring fontRows[kStyleRowCount][kStyleColumnCount];
  // Adaptors and SCMAdaptors: names and module base names
  NxdNameModuleList adaptors, scmAdaptors;
  // SCM
  int useScm = 0;
  std::wstring scmType;
  int useCq = 0, onlyUser = 1, getFileOpen = 0, checkOutEdit = 0, checkInClose = 0, addFileInsert = 0;
  int checkStatus = 1, checkExpand = 1;
  std::wstring runExe;
  // The CVS program, kept in the registry beside the file.
  std::wstring cvsExePath;

  // The record before the file is read.
  static NxdOptions Presets(const NxdOptionsPlace& place);
  // The simulator program to start: the option, else the default beside the designer.
  std::wstring SimulatorPath(const NxdOptionsPlace& place) const;
};

// The built-in copy of the file, written when the file is missing and used
// when it does not parse (the program carries the same text as its HTML
// resource 192).
const char* NxdBuiltInOptions();

// The attribute readers. ReadIntAttribute: the attribute as a decimal
// integer (leading digits, else 0) when it exists, else def.
// ReadStringAttribute: the trimmed attribute when it exists, else def, or
// value unchanged when def is null.
void ReadIntAttribute(const Qz_DOMElement* element, const wchar_t* name, int& value, int def);
void ReadStringAttribute(const Qz_DOMElement* element, const wchar_t* name, std::wstring& value,
                         const wchar_t* def);

// Module names of the option lists: the version and build endings removed
// from the end of the name only.
std::wstring StripAdaptorModule(const std::wstring& module);
std::wstring StripScmAdaptorModule(const std::wstring& module);

enum NxdOptionsLoad {
  kOptionsRead = 1,       // the file was read
  kOptionsExtracted = 2,  // the file was missing: the built-in copy was written and read
  kOptionsBuiltIn = 3,    // the file did not parse: the built-in copy was read, the file left alone
  kOptionsPresets = 0     // neither file nor built-in copy could be read: presets only
};

// Reads the options into opt (which should hold the presets); warnings get
// the lines to show in the output ("" when all went well).
int LoadOptionsFile(const NxdOptionsPlace& place, NxdOptions& opt, std::wstring& warnings,
                    const char* builtIn = nullptr);
// Reads the options from XML bytes already in memory; 0 when they do not parse.
int ReadOptionsXml(const char* bytes, int len, const NxdOptionsPlace& place, NxdOptions& opt,
                   std::wstring* parseError);
// The file's XML bytes for the record.
std::string WriteOptionsXml(const NxdOptions& opt);
// Writes the file through a temporary file that then replaces it, and the
// CVS path into the registry. 1, or 0 with the reason in error (the old
// file is then kept).
int SaveOptionsFile(const NxdOptionsPlace& place, const NxdOptions& opt, std::wstring* error);

// The CVS setting key under HKEY_CURRENT_USER.
extern const wchar_t kNxdCvsSettingKey[];

// Font, colours and tab settings of a style row (id without regard to case).
struct NxdEditorSettings {
  LOGFONTW font;
  COLORREF foreColor, backColor;
  int tabSize, useTabs, indentGuides, autoIndent;
};
// 0 and nothing written when id is empty or no row has it. toPixels converts
// the point size with the screen's vertical resolution.
int GetEditorSettings(const NxdOptions& opt, const wchar_t* id, NxdEditorSettings& out, bool toPixels);
