// The workbench's settings without windows: the program folder, code page,
// stream type, log options, the editor style table and its options file
// "wqb_options.xml", and the start server taken from the command line or
// from the last service group of the previous run.
#pragma once
#include <winsock2.h>
#include <windows.h>

#include <qz/QzDataset.h>
#include <qzwqinfo/WQConfig.h>

// Columns of the editor style table, in order.
enum EditorStyleColumn {
  kStyleId, kStyleName, kStyleSize, kStyleScript, kStyleBold, kStyleItalic, kStyleUnderline,
  kStyleStrikeout, kStyleForecolor, kStyleBackcolor, kStyleIndentGuide, kStyleAutoIndent,
  kStyleColumnCount
};
#define WQB_STYLE_ROWS 14

// The 14 editor styles (id, caption shown by the options page).
const wchar_t* EditorStyleId(int row);
const wchar_t* EditorStyleCaption(int row);
// Rows 1, 2 and 8 carry the indentation columns.
int EditorStyleHasIndent(int row);

// The module path an environment module name gives: a name without "."
// gets "U" (unless empty) and ".DLL".
Qz_WString CompleteModulePath(const Qz_WString& moduleName);
// The help file for a system country number: 82 the plain name, 81 with
// "_JPN", any other with "_ENG" before the extension.
Qz_WString HelpFileName(int country);
// The adaptor module path of an entry (kept in its spare text).
inline Qz_WString& EntryModulePath(SERVER_INFO& e) { return e.reserved; }
inline const Qz_WString& EntryModulePath(const SERVER_INFO& e) { return e.reserved; }
// A copy of an entry: texts, number and remote flag; no service requests.
SERVER_INFO* CopyServerEntry(const SERVER_INFO& e);

class WqbSettings {
 public:
  WqbSettings();
  ~WqbSettings();

  // Program folder, stream type, start files, options and adaptor list;
  // programFile null takes this process's file. 0 or more, negative on
  // failure (the message was shown).
  int LoadSettings(const wchar_t* programFile = nullptr);
  // Both start files exist; otherwise message 531 with the first missing.
  bool CheckStartFiles();

  // 0 on success (also for a missing file, and for a file that cannot be
  // read: message 542, the style defaults), -1 on failure (message 534 or
  // 532). A file that is there but not taken in whole is kept: the save at
  // exit leaves it as it is.
  int LoadOptions();
  // The user's save of the options: 0 when written; -1 when the file could
  // not be written (message 539).
  int SaveOptions();
  // The save at exit: as SaveOptions, or 1 with nothing written while the
  // options file is kept.
  int SaveOptionsAtExit();
  // The options file is there but was not taken in whole.
  int OptionsFileKept() const { return optionsFileKept_; }
  void SetStyleDefaults(int row);

  // One style row into a font record and colours (see the options file).
  void GetEditorStyle(const wchar_t* styleId, LOGFONTW* font, COLORREF* fore, COLORREF* back,
                      int* indentGuide, int* autoIndent, int scaleToPixels) const;

  // The start server of a raw command line (without the program name):
  // six parts give a new application-server entry, five parts an entry of
  // the environments file. Answers 1 when a start server was set.
  int ReadStartServer(const wchar_t* commandLine);
  // autoopen: the entry of the last service group with its module path.
  // Answers 1 when found.
  int FindLastServiceGroup();
  void ClearStartServer();

  // Fields, in the order the application keeps them.
  Qz_WString programFolder;
  int codePage = 65001;
  int fontSize = 9;
  Qz_WString fontName = L"Fixedsys";
  int access = 0, error = 0, general = 0, sendpacket = 0, recvpacket = 0, servicelog = 0;
  int autoopen = 0;
  Qz_WString lastServiceGroup;
  int lastServiceGroupKind = 0;
  Qz_WString streamType = L"BIN";
  SERVER_INFO* startServer = nullptr;
  Qz_PtrList adaptors;  // ADAPTER_INFO
  int startedWithServer = 0;
  Qz_WString startService;
  Qz_Dataset styles;    // EditorStyleTable

  Qz_WString OptionsPath() const { return programFolder + L"\\wqb_options.xml"; }
  // "<program folder>\Help\<help file of the country>".
  Qz_WString HelpFilePath(int country) const;

 private:
  int optionsFileKept_ = 0;
  WqbSettings(const WqbSettings&) = delete;
  WqbSettings& operator=(const WqbSettings&) = delete;
  int ReadOptionElements(Qz_DOMElement* options);
  void SetStartServer(SERVER_INFO* entry, const Qz_WString& service);
};
