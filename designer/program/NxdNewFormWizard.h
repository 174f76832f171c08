// The Form Wizard: the page "Select Template" (CDlgFormTemplate) and the
// page "Form Properties" (CDlgFormProperty) in a wizard sheet titled "Form
// Wizard". The names, checks and files are NxdNewForm's; the pages only
// show them.
#pragma once
#include <mfclayer.h>
#include <commctrl.h>

#include <memory>
#include <vector>

#include "NxdNewForm.h"

class CNxdTreeView;
class ProjectGroupItem;
class ProjectRecord;
class Qz_XmlDOM;

// What the wizard needs of the designer around it.
class INxdFormWizardHost {
 public:
  virtual ~INxdFormWizardHost() = default;
  virtual ProjectRecord* GetProject() = 0;
  // The explorer's Applications tree (its top-level items are the groups).
  virtual CNxdTreeView* GetApplicationsTree() = 0;
  virtual CString GetProgramFolder() = 0;
  virtual UINT GetDefaultCodePage() = 0;
  virtual void PrintMessage(LPCWSTR text) = 0;
  virtual void SetStatusText(LPCWSTR text) = 0;
  // Adds the form item (fileName with ".xml") under the group's item, sorts
  // the group's children and opens the form; 1 when it was added.
  virtual int AddAndOpenForm(HTREEITEM groupItem, ProjectGroupItem* group, LPCWSTR fileName) = 0;
};

class CNxdFormWizardSheet : public CPropertySheet {
 public:
  CNxdFormWizardSheet(INxdFormWizardHost& host, CWnd* parent);
  ~CNxdFormWizardSheet() override;
  INxdFormWizardHost& Host() { return m_host; }
  CString TemplateFolder();
  // The template document, made on first use in the project's code page.
  Qz_XmlDOM* TemplateDocument(BOOL create);

  int m_nTemplate = -1;
  CString m_strTemplateTitle;

 private:
  INxdFormWizardHost& m_host;
  std::unique_ptr<Qz_XmlDOM> m_doc;
};

class CDlgFormTemplate : public CPropertyPage {
 public:
  CDlgFormTemplate();
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

 private:
  CNxdFormWizardSheet* WizardSheet() const;
  HWND List() const { return ::GetDlgItem(m_hWnd, 5301); }
  int LoadTemplate(int index, const CString& file);
  int CustomPicture(HIMAGELIST pictures, const NxdCustomTemplate& t);
  std::vector<NxdCustomTemplate> m_custom;
};

class CDlgFormProperty : public CPropertyPage {
 public:
  CDlgFormProperty();
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnWizardFinish() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // Writes the form, adds its tree item and opens it; TRUE when written and added.
  BOOL CreateFormFile(Qz_XmlDOM* doc, BOOL embed);

 private:
  struct Group {
    HTREEITEM item;
    ProjectGroupItem* group;
  };
  CNxdFormWizardSheet* WizardSheet() const;
  void Prepare();
  void RefreshGroup();
  void RefreshPath();
  void RefreshScriptState();
  void DropForbiddenChars();
  Group* CurrentGroup();
  CString FormFolder();
  CString ScriptFolder();
  CString Text(int id) const;
  std::vector<Group> m_groups;
  int m_nPrepared = -2;
  BOOL m_bUpdating = FALSE;
};

// The "Make New ..." dialog: pages Application, Data and Global; on OK the
// page and the selection code (-1: nothing to create).
class CDlgFileNew : public CDialog {
 public:
  CDlgFileNew(INxdFormWizardHost& host, CWnd* parent);
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

  int m_nPage = 0;
  int m_nCode = -1;

 private:
  void ShowPage(int page);
  int SelectedCode() const;
  INxdFormWizardHost& m_host;
  int m_selected[3] = {1, 18, 9};
};

// Runs the wizard modally; ID_WIZFINISH when a form was made.
INT_PTR NxdRunFormWizard(INxdFormWizardHost& host, CWnd* parent);
// Whether the Applications tree holds a top-level group of type "form".
BOOL NxdHasFormGroup(CNxdTreeView* tree);
// The main frame's host: its explorer, output pane and status bar.
INxdFormWizardHost& NxdMainFrameFormWizardHost();
