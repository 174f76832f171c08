// The designer's application object: its options and folders, the start-up
// (splash, options, start files, main frame) and the services every part of
// the designer calls (output, status texts, built-in files).
#pragma once
#include <mfclayer.h>

#include <string>

#include "CrashReport.h"
#include "NxdOptions.h"
#include "NxdWebServiceList.h"

class CMainFrame;
class CSciTE;
class QzSplashWnd;
struct NxdPageRange;

// The registered messages the designer's windows answer with their own id
// (the updater finds the designer's windows by them).
extern const UINT UWM_NXD;
extern const UINT UWM_NXD_END;

// The main frame, set just before it is loaded.
extern CMainFrame* g_pMainFrame;

// Output panes (PrintMessage, PrintDebug, PrintFindResult).
enum NxdOutputPane { kPaneMessage = 0, kPaneDebug = 1, kPaneFind1 = 2, kPaneFind2 = 3 };
// Status-bar panes.
enum NxdStatusPane { kStatusMessage = 0, kStatusPos = 1, kStatusSize = 2, kStatusReadOnly = 3, kStatusInsert = 4 };

// The seven clipboard formats of the designer.
enum NxdClipFormat { kClipComp, kClipDataset, kClipConst, kClipColumn, kClipRow, kClipDataObject, kClipWebSvcObject,
                     kClipFormatCount };
extern UINT g_nxdClipFormats[kClipFormatCount];

// The web-service list with its reports in a message box of the application.
class NxdAppWebServiceList : public NxdWebServiceList {
 public:
  NxdAppWebServiceList() : NxdWebServiceList(CP_UTF8) {}

 protected:
  void Report(const std::wstring& text) override;
};

class CNxd320App : public CWinApp, public IExceptionHandler {
 public:
  CNxd320App();
  virtual ~CNxd320App();
  virtual BOOL InitInstance() override;
  virtual int ExitInstance() override;
  // The crash handler's receiver.
  virtual void ReportCrash(std::wstring report) override;

  // Start-up.
  BOOL LoadStartupSettings();
  BOOL LoadCiMainFile();
  BOOL LoadDeviceFile();
  BOOL EnsureFormTemplateFile();
  // The image lists of the trees (NxdAppImages.cpp): the component images
  // when the frame has not loaded them yet, then the tree images. 1, or 0
  // when the tree images could not be made (the trees then show none).
  BOOL BuildImageLists();
  // The dialogs' 16 x 16 button icons (0 Add, 1 Delete, 2 Copy), made once and kept
  // while the designer runs; null when the strip cannot be read.
  HICON GetButtonIcon(int index);
  // Writes the built-in HTML resource to path when the file is missing, then
  // reads it whole. 0 with "Fail to read file ..." noted for the start-up.
  BOOL LoadTemplateFile(const std::wstring& path, UINT resourceId, std::string& bytes);
  // LoadTemplateFile of a start file in the program folder that must be XML.
  BOOL LoadXmlStartFile(const wchar_t* name, UINT resourceId, std::string& bytes);
  // Writes the options file; 0 with the reason on the Message pane.
  BOOL SaveOptions();
  // Tools > Options (NxdDlgOptionsCommand.cpp).
  afx_msg void OnToolsOptions();
  // File > New, the new script file and Help > About (NxdAppCommands.cpp).
  // File > New: "Make New ..." with a project open, then the editor of the
  // chosen item as far as it is built (the Form Wizard, the new script file).
  afx_msg void OnFileNew();
  afx_msg void OnAppAbout();
  // File > the recent-file list: the file opens in the open project; a file
  // that is gone leaves the list.
  afx_msg BOOL OnOpenRecentProjectFile(UINT id);
  // The recent-file list (sixteen entries, newest first): its size and an entry.
  int GetRecentFileCount() const { return m_pRecentFileList ? m_pRecentFileList->GetSize() : 0; }
  CString GetRecentFile(int index) const {
    return index >= 0 && index < GetRecentFileCount() ? (*m_pRecentFileList)[index] : CString();
  }
  // A file of the list was renamed: its entry names the new file, in its
  // place (once: an entry the new name already had goes).
  void RenameRecentFile(LPCWSTR oldPath, LPCWSTR newPath);
  // "New JsScript File", then the file written in the group's script folder
  // (never over an existing file), added under the group and opened.
  void NewScriptFile();
  // The Project Wizard (NxdAppProjectWizard.cpp): the new project is listed,
  // and opened when the user asked for it (open starts the box's state)
  // and no other project stays open. The new index, or -1.
  int RunProjectWizard(BOOL open, CWnd* parent = nullptr);
  // The Data Group Wizard on the open project (File > New, Data Group).
  void RunDataGroupWizard();
  // Tools > Project Manager.
  afx_msg void OnProjectManager();
  // Tools > Device Manager.
  afx_msg void OnDeviceManager();
  // The explorer's "Export Item List" (32159): the export-item wizard.
  afx_msg void OnExportItemList();
  afx_msg void OnUpdateExportItemList(CCmdUI* cmd);

  // Output (printf style, wide %s); nothing happens before the main frame exists.
  // Each answers the pane's line count after the text (0 when nothing was printed).
  int PrintMessage(LPCWSTR format, ...);
  int PrintDebug(LPCWSTR format, ...);
  int PrintFindResult(BOOL second, LPCWSTR format, ...);
  int PrintToPane(int pane, LPCWSTR format, va_list args);
  // The project model's messages and boxes through the panes and the main frame.
  void InstallShellServices(BOOL install);
  // Status bar.
  void SetStatusText(int pane, LPCWSTR format, ...);
  void UpdateInsertIndicator(HWND window = nullptr);
  BOOL HasClipboardData(UINT format);

  // Splash texts of the start-up.
  void ShowSplashText(LPCWSTR text);
  void CloseSplash();

  // The product text: string 128 followed by " Unicode".
  CString ProductText() const;

  NxdOptionsPlace m_place;
  NxdOptions m_options;
  std::wstring m_programFolder;
  std::wstring m_componentFolder, m_scriptFolder, m_cacheFolder;
  std::wstring m_projectComponentFolder;
  std::wstring m_cvsExePath;
  std::string m_ciMainXml, m_deviceXml, m_formXml;  // the start files as read
  std::wstring m_startWarnings;  // what went wrong while the start files were read
  // The tree images: the images of the item kinds (bitmap 145, images 0 to
  // 55, then bitmap 217, the checked-out images 56 to 63), from
  // m_treeComponentBase on the component images (the standard images, then
  // the user images, as the component registry numbers them), then the
  // same component images again with the mark of a bound dataset.
  CImageList m_treeImages;
  int m_treeComponentBase = 0;
  int m_treeComponentCount = 0;
  int m_exitCode = 0;

  // The web-service list, the user-icon file and the update check of the
  // start-up (NxdAppUpdate.cpp).
  BOOL LoadWebServiceList();
  BOOL SaveWebServiceList();
  BOOL ResetWebServiceList();
  BOOL ConvertWebServiceSchema(Qz_DOMElement* entry, const NxdWsdlDescription& description);
  // Loads the address's WSDL and registers it under the name (the entry of
  // that name in any case takes the address): the entry, or null after the
  // Message pane's "Fail to load web service" line. A list file that cannot
  // be written is said there too.
  const Qz_DOMElement* AddWebService(LPCWSTR name, LPCWSTR url);
  BOOL CreateUserIconFile(LPCWSTR path);
  BOOL CheckForUpdate();
  BOOL StartUpdater();
  // With "updatechk": the check, the question and the updater's start; 1
  // when the updater started (the start-up then ends).
  BOOL RunStartupUpdateCheck();
  std::wstring WebServiceListPath() const;
  // Printing and help (NxdAppPrint.cpp).
  // Prints the editor's text, or its selection when the user chooses it in
  // the print dialog, with header as the page header (null: the option
  // header; the option is not changed). 1 when pages were printed.
  int PrintScript(CSciTE* editor, LPCWSTR header = nullptr);
  // The same on a printer's device context without the dialog; "Could not
  // start print" with the system's reason when the document cannot start.
  int PrintScriptOn(HDC dc, CSciTE* editor, BOOL selection, const NxdPageRange& range, LPCWSTR header);
  // Page Setup (the framework's printer set-up dialog) and its state.
  afx_msg void OnPageSetup();
  afx_msg void OnUpdatePageSetup(CCmdUI* ui);
  // Shows the help file's contents, or brings an open help window back.
  void ShowHelp();
  // The program folder's "Help\" and the help file's name for the system's country.
  CString HelpFilePath() const;
  HWND m_hHelpWindow = nullptr;
  HMODULE m_hHtmlHelp = nullptr;

  NxdAppWebServiceList m_webServices;
  Qz_XmlDOM m_userIconDocument{CP_UTF8};
  UINT m_userIconCodePage = CP_UTF8;

 protected:
  // The call points that the module-reading daemon, the crash report and
  // the protocol-module loading fill (NxdAppHooks.cpp).
  BOOL RunDaemonIfAsked(BOOL& ran);
  void InstallCrashReceiver();
  void LoadProtocolModules();

  BOOL CreateMainFrame();
  // Keeps a start-up failure for the Message pane (printed once the frame exists).
  void NoteStartupFailure(const std::wstring& line);
  QzSplashWnd* m_pSplash = nullptr;
  DECLARE_MESSAGE_MAP()
  // Constructed last: installs the top-level exception filter.
  CExceptionHandler m_crashHandler;
};

extern CNxd320App theApp;
