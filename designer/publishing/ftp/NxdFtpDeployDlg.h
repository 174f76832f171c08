// The "Ftp Upload" dialog: the server profiles of "Nxd_Deploy.xml" as rows
// to tick, each with the folder to upload below (editable for this upload)
// and the result of the run; "Upload" sends the same files to every ticked
// server, one connection at a time, and the dialog then stays open showing
// every row's result until "Exit".
#pragma once
#include <mfclayer.h>

#include <vector>

#include "NxdCellEdit.h"
#include "NxdFtpUpload.h"
#include "NxdStartXmlEditor.h"

// One file of an upload: the local file, its folder on the server (below
// the row's folder; QzRemoteFolder's rules), the name the messages give it.
struct NxdUploadEntry {
  CString local;
  CString remoteFolder;
  CString displayName;
  CString remoteName;  // the name on the server when not the local file's
  // What the file is to the project (NxdUploadRole) and its application
  // group's prefix: the corrections of the Start XML URL editor and the
  // upload list's prescribed folders are found by them.
  int role = kUploadRoleNone;
  CString group;
};

// A file of the project below projectFolder goes to the same folder below
// the server's folder, a file beside it to its folders below the common one
// (NxdRelativeUrl: never above the server's folder). group names the file in the messages ("%s :: name.ext";
// none: "name.ext").
NxdUploadEntry NxdUploadEntryFor(LPCWSTR projectFolder, LPCWSTR local, LPCWSTR group);

// The registry key of the deploy settings below HKEY_CURRENT_USER.
extern const wchar_t kNxdDeploySettingsKey[];

class CDlgFtpDeploy : public CDialog {
 public:
  enum { IDD = 32014 };
  enum Column { kColumnCheck, kColumnProfile, kColumnSetDirectory, kColumnResult };

  // programFolder holds "Nxd_Deploy.xml"; title goes into "Ftp Upload - [%s]".
  CDlgFtpDeploy(LPCWSTR programFolder, LPCWSTR title, std::vector<NxdUploadEntry> files, INxdUploadSink* sink,
                CWnd* parent = nullptr);
  ~CDlgFtpDeploy() override;

  // The project the files belong to: its name in the upload list and its
  // Start XML. wholeProject: Upload runs the Start XML URL editor first and
  // sends its corrected copy (the entry of role kUploadRoleStartXml).
  void SetProject(LPCWSTR name, LPCWSTR startXmlPath, BOOL wholeProject);

  INT_PTR DoModal() override;
  // Modeless, for a caller that drives the dialog itself.
  BOOL CreateModeless(CWnd* parent);

  // The rows as the user sees them.
  int RowCount() const;
  CString CellText(int row, int column) const;
  BOOL IsRowTicked(int row) const;
  void TickRow(int row, BOOL tick);
  void SetRowDirectory(int row, LPCWSTR folder);
  // The answer of the last run: how many ticked rows were sent whole.
  int SucceededRows() const { return m_succeeded; }
  BOOL RanToTheEnd() const { return m_ranToEnd; }

  // Time-outs of connecting, sending and receiving on the FTP connections
  // in milliseconds: no wait on a silent server lasts longer.
  static const DWORD kDefaultTimeoutMs = 30000;
  void SetTimeouts(DWORD ms) { m_timeouts = ms ? ms : kDefaultTimeoutMs; }
  DWORD Timeouts() const { return m_timeouts; }

 protected:
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnCancel() override;
  afx_msg void OnUpload();
  afx_msg void OnExit();
  afx_msg void OnDestroy();
  afx_msg void OnGridDoubleClick(NMHDR* header, LRESULT* result);
  afx_msg void OnEditKillFocus();
  DECLARE_MESSAGE_MAP()

 private:
  void FillProfileGrid();
  void LoadUploadList();
  // The editor before a project-wide upload; FALSE: nothing is to be sent.
  BOOL RunStartXmlEditor();
  void RunUpload();
  int SendFiles(NxdFtpUploader& up);
  void SetResult(int row, LPCWSTR text);
  void SaveDeploySettings();
  void BeginEdit(int row);
  void EndEdit(BOOL keep);
  void Pump();
  std::vector<WORD> BuildTemplate() const;

  class Sink : public INxdUploadSink {
   public:
    explicit Sink(CDlgFtpDeploy* owner) : m_owner(owner) {}
    void PrintUploadMessage(LPCWSTR text) override;
    void PumpUploadMessages() override { m_owner->Pump(); }
    CDlgFtpDeploy* m_owner;
  };

  CString m_programFolder, m_title, m_deployPath, m_lastProfile;
  std::vector<NxdUploadEntry> m_files;
  INxdUploadSink* m_pOuterSink;
  Sink m_sink{this};
  NxdDeployProfileFile m_profiles;
  CString m_project, m_startXmlPath, m_editedCopy;
  BOOL m_wholeProject = FALSE;
  // The upload list's entry of the project ("Use the prescribed path").
  BOOL m_hasPrescribed = FALSE;
  NxdUploadProject m_prescribed;
  // The editor's corrections of the last project-wide Upload.
  BOOL m_useCorrected = FALSE;
  NxdCorrectedUrls m_corrected;
  std::vector<WORD> m_template;
  CListCtrl m_grid;
  NxdCellEdit m_cell;
  BOOL m_running = FALSE;
  int m_succeeded = 0;
  BOOL m_ranToEnd = FALSE;
  BOOL m_ranOnce = FALSE;
  DWORD m_timeouts = kDefaultTimeoutMs;
};
