// The Project Wizard: four pages on the sheet CPageWizProject that ask for
// a new project's name, character set and folder, its device, its
// component update URL and its paths, then make it (from the Start XML
// template, or as a copy of a listed project). The rules and the making
// are NxdNewProject's; the pages only show and collect.
#pragma once
#include <mfclayer.h>

#include <string>
#include <vector>

class Qz_AppGroup;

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

// The data-group wizard's steps: the prefix and type (for a local database
// its protocol and application group), then the base URL, cache level and
// extension. Finish adds the DataGroup element to the open project's Start
// XML, the group to its runtime objects and its item to the Data tree.
class INxdDataGroupHost {
 public:
  virtual ~INxdDataGroupHost() = default;
  virtual ProjectRecord* GetProject() = 0;
  // The texts of the Applications tree's top-level groups that have a type.
  virtual std::vector<CString> GetApplicationGroups() = 0;
  // Adds the group's item to the Data tree.
  virtual void AddDataGroupItem(Qz_AppGroup* group, LPCWSTR type) = 0;
  // The protocol editor on the project, modal over parent, and the
  // explorer's Protocols branch read again after it (its OK saved the Start
  // XML; a Cancel after a failed description write may follow a save too).
  virtual int RunProtocolEditor(CWnd* parent) = 0;
  // The application group editor on the project, modal over parent.
  virtual int RunAppGroupEditor(CWnd* parent) = 0;
  virtual void NotAvailable(LPCWSTR what) = 0;
};

class CPageWizDataGroup1 : public CPropertyPage {
 public:
  explicit CPageWizDataGroup1(INxdDataGroupHost& host) : CPropertyPage(5014), m_host(host) {}
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  CString m_strPrefix, m_strType, m_strBaseUrl;
  BOOL m_bHeld = TRUE;  // the wizard's hold on the Start XML

 private:
  void OnTypeChange();
  void FillProtocolList();
  // The protocol editor runs without the wizard's hold (it saves through
  // the project's own); the list is filled again after its OK.
  void OnProtocolEditor();
  // The application group editor, run the same way; the group list is
  // filled again after it (the chosen group kept).
  void OnAppGroupEditor();
  void FillAppGroupList();
  INxdDataGroupHost& m_host;
};

class CPageWizDataGroup2 : public CPropertyPage {
 public:
  CPageWizDataGroup2(INxdDataGroupHost& host, CPageWizDataGroup1& step1)
      : CPropertyPage(5015), m_host(host), m_step1(step1) {}
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnWizardFinish() override;

 private:
  INxdDataGroupHost& m_host;
  CPageWizDataGroup1& m_step1;
};

// Runs the data-group wizard on the open project; ID_WIZFINISH when a group
// was added. The prefix of the new group goes to prefix.
// held: whether the caller's hold on the Start XML is still taken (the
// save goes through the project's own hold).
INT_PTR NxdRunDataGroupWizard(INxdProjectWizardHost& sheetHost, INxdDataGroupHost& host, CWnd* parent,
                              CString& prefix, BOOL& held);

// Runs the wizard modally; the new project's index in the list, or -1.
// open tells whether the user asked to open it.
int NxdRunProjectWizard(INxdProjectWizardHost& host, CWnd* parent, BOOL& open);
