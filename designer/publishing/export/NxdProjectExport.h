// One project documentation export: the tables of the selected groups
// built, combined when asked, and written as XML files or CSV files into
// the output folder (the project's name and a table suffix name each
// file), with its progress shown step by step and a failure turned into
// one error code and message.
#pragma once
#include <mfclayer.h>

#include <functional>

#include "NxdExportTables.h"

// Error texts.
extern const wchar_t kNxdExportNoDescription[];
extern const wchar_t kNxdExportNotReplaced[];

class CProjectExport {
 public:
  CProjectExport(CExportOptionTree* tree, const NxdExportProject* project);

  // The tables as a new workbook of the spreadsheet program, left open and
  // shown there (CWorkbookExport through CExcelAutomation); 1 when filled
  // and shown, 0 on failure.
  int MakeExcel(int includeStartXml, int includeForms, int includeFunctions, int allInOnePage);
  int MakeXml(CString folder, int includeStartXml, int includeForms, int includeFunctions, int allInOnePage);
  int MakeCsv(CString folder, int includeStartXml, int includeForms, int includeFunctions, int allInOnePage);
  // The stage's message; after a file or folder that failed, a second line
  // names it with the system's reason.
  CString GetErrorText() const;
  // One step: shown when both targets are set and percent is in 0..100.
  void SetProgress(const CString& text, int percent);

  int errorStage = 0;
  HWND progressText = nullptr;
  HWND progressBar = nullptr;
  UINT codePage = 0;  // the files' code page (the designer's default)
  // Where existing files may be replaced: asked once per run with the
  // names of the files of that run that are already there; 0 stops the run.
  std::function<int(const std::vector<CString>& existing)> confirmReplace;
  // Where a file is written (whole, through a temporary file of its folder
  // when not set); tests inject failures here.
  std::function<int(LPCWSTR path, const Qz_Buffer& bytes)> writeFile;

  GeneralFileTable generalFileTable;
  AppGroupTable appGroupTable;
  StartXmlTables startXmlTables;
  FormScriptTables formScriptTables;
  EventListTable eventListTable;
  FunctionListTables functionListTables;

  // The file name of a project name: characters a file name may not hold
  // become "_", and a name of dots only becomes "_".
  static CString SafeFileName(const CString& name);

 private:
  int Fail(int code) {
    errorStage = code;
    return 0;
  }
  int Cancelled() {
    m_cancelText = kNxdExportNotReplaced;
    return 0;
  }
  CString PathOf(LPCWSTR suffix) const { return m_folder + SafeFileName(m_project->name) + suffix; }
  // Whether the output folder is there; the folder and the reason kept when not.
  int CheckFolder();
  int WriteBytes(const CString& path, const Qz_Buffer& bytes);
  int WriteXml(const Qz_DOMElement& content, LPCWSTR suffix);
  int WriteCsv(Qz_Dataset& table, LPCWSTR suffix, int header);
  int ConfirmFiles(const std::vector<CString>& suffixes);
  const NxdExportProject* m_project;
  CString m_folder;
  CString m_cancelText;
  CString m_failure;  // the file or folder that failed and why
};
