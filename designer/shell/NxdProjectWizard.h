// The Project Wizard: four pages on the sheet CPageWizProject that ask for
// a new project's name, character set and folder, its device, its
// component update URL and its paths, then make it (from the Start XML
// template, or as a copy of a listed project). The rules and the making
// are NxdNewProject's; the pages only show and collect.
#pragma once
#include <mfclayer.h>

#include <string>

#include "NxdNewProject.h"
#include "NxdProject.h"

// What the wizard needs of the designer around it.
class INxdProjectWizardHost {
 public:
  virtual ~INxdProjectWizardHost() = default;
  virtual QzProjectList* GetProjectList() = 0;
  // The project list file the wizard rewrites.
  virtual CString GetProjectListPath() = 0;
  virtual CString GetProgramFolder() = 0;
  // The option deffolder (the default folder of new projects).
  virtual CString GetDefaultFolder() = 0;
  virtual UINT GetLocaleCodePage() = 0;
  // The device list document's text.
  virtual std::string GetDeviceListXml() = 0;
  virtual int GetStatusBarHeight() = 0;
  virtual void PrintMessage(LPCWSTR text) = 0;
  // The Device Manager over the designer's device list; TRUE after OK (the
  // list was replaced).
  virtual BOOL RunDeviceManager(CWnd* parent, LPCWSTR requested) = 0;
};

class CPageWizProject : public CPropertySheet {
 public:
  CPageWizProject(INxdProjectWizardHost& host, LPCWSTR title, CWnd* parent);
  ~CPageWizProject() override;
  BOOL OnInitDialog() override;
  INxdProjectWizardHost& Host() { return m_host; }
  // The device list's device elements (the document is the sheet's).
  Qz_XmlDOM& DeviceList();
  // The device list is read again from the host at the next use.
  void ReloadDeviceList();
  // Makes the project from what the steps stored; the new index, or -1.
  int CreateProject();

  int m_nNewIndex = -1;
  ProjectRecord m_record;
  BOOL m_bCopy = FALSE;
  int m_nSource = -1;
  BOOL m_bResize = FALSE;
  CString m_strPrefix;
  BOOL m_bOpen = FALSE;
  CString m_strBaseUrl, m_strScriptUrl;
  CString m_strSourceStartXml;

 private:
  INxdProjectWizardHost& m_host;
  Qz_XmlDOM* m_pDevices = nullptr;
};

class CPageWizProject1 : public CPropertyPage {
 public:
  CPageWizProject1();
  BOOL OnInitDialog() override;
  LRESULT OnWizardNext() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  CPageWizProject* Wizard() const { return static_cast<CPageWizProject*>(Sheet()); }
  void FillCharsetList();
  void FillProjectList();
  void OnNameChange();
  void OnBrowseFolder();
  void OnCopyFromExisting();
  void OnSourceProjectChange();
  void OnCharsetChange();
  LRESULT Refuse(int focusId, LPCWSTR text, UINT icon);
  BOOL m_bFilling = FALSE;
};

class CPageWizProject2 : public CPropertyPage {
 public:
  CPageWizProject2();
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  CPageWizProject* Wizard() const { return static_cast<CPageWizProject*>(Sheet()); }
  void FillDeviceList();
  void OnDeviceChange();
  const Qz_DOMElement* SelectedDevice() const;
  void OnDeviceManager();
  NxdWizardDevice ReadSelected() const;
};

class CPageWizProject3 : public CPropertyPage {
 public:
  CPageWizProject3();
  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;

 private:
  CPageWizProject* Wizard() const { return static_cast<CPageWizProject*>(Sheet()); }
};

class CPageWizProject4 : public CPropertyPage {
 public:
  CPageWizProject4();
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnWizardFinish() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  CPageWizProject* Wizard() const { return static_cast<CPageWizProject*>(Sheet()); }
  void UpdateDefaultUrls();
  void OnBrowseStartXml();
  // The name of another listed project with this Start XML path, or "".
  CString ProjectWithStartXml(LPCWSTR path) const;
};

// Runs the wizard modally; the new project's index in the list, or -1.
// open tells whether the user asked to open it.
int NxdRunProjectWizard(INxdProjectWizardHost& host, CWnd* parent, BOOL& open);
