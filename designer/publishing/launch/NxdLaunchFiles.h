// Launch files of a project: the launch-option file (.mpl, .mpl2), the
// registry script (.reg) and the shell link (.lnk) that start one of the
// platform's runtime programs on the project's Start XML.
//
// Every value that goes into a registry script is escaped ("\" and the
// quotation mark), and a value with a line break is refused, so that no
// value can end its line and add a key or a value of its own. Every value
// on a command line is one argument by the Windows rules. Files are written
// whole (a temporary file renamed into place) and a failed write is said.
#pragma once
#include <mfclayer.h>

#include <vector>

class Qz_VqpConfiguration;

// ----- the options of the Make Shortcut dialog -----

enum NxdLaunchKind { kLaunchNumber, kLaunchText, kLaunchBool, kLaunchFolder, kLaunchFile, kLaunchChoice };
enum : int {
  kLaunchOnCommandLine = 0x1,
  kLaunchInMpl2 = 0x2,
  kLaunchInReg = 0x4,
  kLaunchCeOnly = 0x8,        // on the command line only for the device type "Ce"
  kLaunchNotForRuntime = 0x10 // left off the command line of "Velquin320U.exe"
};

struct NxdLaunchOption {
  LPCWSTR name;     // caption in the dialog
  LPCWSTR label;    // name in the .mpl2 and .reg files
  LPCWSTR option;   // command-line switch
  int kind;         // NxdLaunchKind
  LPCWSTR choices;  // choice rows: comma-separated; file rows: the filter; else the start value
  int flags;
};

enum : int {
  kLaunchDeviceType = 0, kLaunchReInstall, kLaunchKey, kLaunchLaunch, kLaunchStartXml, kLaunchUpdateUrl,
  kLaunchVersion, kLaunchComponentPath, kLaunchLeft, kLaunchTop, kLaunchWidth, kLaunchHeight,
  kLaunchOptionCount = 32
};

const NxdLaunchOption& NxdLaunchOptionAt(int row);
// The row of a name (without regard to case), or -1.
int NxdFindLaunchOption(LPCWSTR name);
// The comma-separated choices of a choice row.
std::vector<CString> NxdLaunchChoices(int row);

// The runtime programs a shortcut can start.
enum NxdLaunchTarget { kTargetUpdater, kTargetSimulator, kTargetRuntime };
LPCWSTR NxdLaunchProgramName(int target);
// The runtime folder: the user's local application data folder,
// "ORVANTEK\Velquin320U\"; empty when that folder is not known.
CString NxdRuntimeFolder();
// The system folder with a trailing backslash.
CString NxdSystemFolder();

// ----- shared writers -----

// The value as it stands in a registry script line (backslashes and
// quotation marks escaped); FALSE for a value with a line break.
BOOL NxdRegEscape(LPCWSTR value, CString& out);
// Writes the registry script text in the system's ANSI code page, whole.
// FALSE (with the reason) when a character has no ANSI form or the file
// cannot be written.
BOOL NxdWriteRegScript(LPCWSTR path, const CString& text, CString& error);
// Writes a shell link at folder + name + ".lnk" (the target's file title
// when name is empty) that starts target with arguments in the target's
// folder; linkPath receives the link's path. FALSE with the reason.
BOOL NxdCreateShortcut(LPCWSTR target, LPCWSTR arguments, LPCWSTR folder, LPCWSTR name, LPCWSTR description,
                       CString& linkPath, CString& error);
// Writes an XML launch-option file whole; FALSE with the reason.
class Qz_XmlDOM;
BOOL NxdWriteLaunchXml(LPCWSTR path, const Qz_XmlDOM& doc, UINT codePage, CString& error);

// ----- the shortcut dialog's files (the updater, eleven options) -----

struct NxdUpdaterLaunch {
  CString key;        // the project's name
  CString startXml, updateUrl;
  CString device;     // "WIN32", "SIM" or "PDA"
  CString left, top;  // may be empty
  int width = 0, height = 0;
  BOOL launch = TRUE, reinstall = FALSE;

  // The .mpl document: ROOT/DATASET@ID/COLUMN@ID, eleven columns.
  void BuildMpl(Qz_XmlDOM& doc, UINT codePage) const;
  // The .reg text under HKEY_CURRENT_USER\Software\Orvantek\Velquin320U\<key>;
  // FALSE (with the reason) when a value holds a line break.
  BOOL BuildReg(CString& text, CString& error) const;
  // "-D .. -R .. -K .. -L .. -X .. -V 3.1" [-U ..] [-Lf ..] [-Tp ..].
  CString BuildArguments() const;
};

// ----- the Make Shortcut dialog's files (the option table) -----

class NxdMakeShortcutLaunch {
 public:
  CString values[kLaunchOptionCount];  // the grid's texts, by table row
  CString deviceType = L"Win32U";
  CString shortcutName;
  BOOL runtimeTarget = FALSE;  // the "Velquin" radio button
  // Resolves leading placeholders (null: values stay as typed).
  Qz_VqpConfiguration* locator = nullptr;

  // The program the shortcut starts: the simulator for "Sim"/"SimU", else
  // the runtime when chosen, else the updater.
  int Target() const;
  // The .mpl2 document: Root/Dataset@Id/Column@Id for flagged, filled rows.
  void BuildMpl2(Qz_XmlDOM& doc, UINT codePage) const;
  // The .reg text under the runtime key of the AppDataLow root, named after
  // the shortcut; FALSE when a value holds a line break.
  BOOL BuildReg(CString& text, CString& error) const;
  // One "switch value " per flagged, filled row.
  CString BuildArguments(int target) const;
  // A value's leading "%NAME%" replaced by its folder (every occurrence).
  CString Resolve(const CString& value) const;
};

// What the Make Shortcut dialog's OK checks, in order; the first failure
// gives its message and the row (or -1 for the path, -2 for the check boxes).
struct NxdMakeShortcutChoice {
  CString path;
  BOOL shortcut = TRUE, mpl = FALSE, reg = FALSE;
};
BOOL NxdCheckMakeShortcut(const NxdMakeShortcutLaunch& launch, const NxdMakeShortcutChoice& choice, CString& message,
                          int& field);
