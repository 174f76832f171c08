// "Make Shortcut / .mpl / .Reg" (153), the shortcut dialog of a project
// record: the target folder (made when missing), Start XML, update URL,
// type, reinstall and launch flags, window position, and which of the .mpl
// file, the registry script under the older runtime key and the updater
// shortcut to write. OK moves the focus to the first missing field; a file
// that cannot be written is said and the dialog stays open.
#pragma once
#include <mfclayer.h>
#include <tk/resize.h>

#include <vector>

#include "NxdLaunchFiles.h"

class ProjectRecord;

class CDlgProjectShortCut : public CXTResizeDialog {
 public:
  enum { IDD = 153 };
  enum : WORD {
    kIdPath = 1010, kIdBrowse = 1122, kIdStartXml = 1137, kIdUpdateUrl = 1146, kIdType = 1139, kIdReinstall = 1275,
    kIdLaunch = 1277, kIdLeft = 1205, kIdTop = 1208, kIdShortcut = 1119, kIdReg = 1127, kIdMpl = 1125
  };

  CDlgProjectShortCut(ProjectRecord* project, CWnd* parent = nullptr);
  ~CDlgProjectShortCut() override;

  INT_PTR DoModal() override;
  BOOL CreateModeless(CWnd* parent);

  // The device text of a Type entry: "Deploy" WIN32, "Develop" SIM, "PDA" PDA.
  static CString DeviceOf(LPCWSTR type);
  // The values as the controls hold them.
  NxdUpdaterLaunch Launch() const;
  const std::vector<CString>& Written() const { return m_written; }

 protected:
  virtual BOOL ChooseFolder(CString& folder);
  virtual void Tell(LPCWSTR text);

  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnBrowse();
  afx_msg void OnTypeChanged();
  DECLARE_MESSAGE_MAP()

 private:
  std::vector<WORD> BuildTemplate() const;
  CString ComboText(UINT id) const;
  void Focus(UINT id) { SendMessage(WM_NEXTDLGCTL, (WPARAM)::GetDlgItem(m_hWnd, id), TRUE); }
  BOOL WriteFiles(const CString& folder);

  ProjectRecord* m_project;
  std::vector<WORD> m_template;
  CString m_folder;
  std::vector<CString> m_written;
};
