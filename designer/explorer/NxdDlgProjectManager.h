// The Project Manager: the projects the designer knows, as a working copy
// of its project list. Deleting a project takes it off the list at once
// (its files stay); Add Exist and New Project add to the working copy, which
// OK merges into the list. The list work is NxdProjectManagerModel's.
#pragma once
#include <mfclayer.h>

#include "NxdAttributesPage.h"
#include "NxdBarDebug.h"
#include "NxdComponentsPage.h"
#include "NxdGeneralPage.h"
#include "NxdProjectManager.h"
#include <qz/QzXml.h>
#include <tk/resize.h>

#include <memory>
#include <string>

class CPropertyGrid;
class CXTPPropertyGridItem;
class CDlgProjectManager;

// What the Project Manager asks of the running designer, which implements it
// and hands it to the dialog. Messages and the program folder come from the
// designer's shell services (NxdShellServices.h).
class INxdProjectManagerHost {
 public:
  virtual ~INxdProjectManagerHost() = default;
  // The designer's device list (the text of "nxd_device.xml"); the Device
  // Manager replaces it at OK.
  virtual std::string& DeviceListXml() = 0;
  // The Start XML template as read from the start file "nxd_ci_main.xml".
  virtual const std::string& StartXmlTemplateText() = 0;
  // The folder whose component modules the add-component dialog offers.
  virtual CString GetComponentFolder() = 0;
  // The project open in the explorer, or null.
  virtual ProjectRecord* GetCurrentProject() = 0;
  // New Project: the designer's Project Wizard over parent; the new
  // project's record in the designer's project list, or null when none was made.
  virtual ProjectRecord* RunProjectWizard(CWnd* parent) = 0;
  // After a merged Start XML was applied to its runtime: every open form
  // takes its fonts again.
  virtual void ApplyFormFonts() = 0;
  // The open project's components read anew from its merged Start XML
  // (oldStartXml: the path its entry had before the merge).
  virtual void ReloadProjectComponents(const Qz_XmlDOM* startXml, LPCWSTR oldStartXml) = 0;
  // The explorer's Images of the open project filled again.
  virtual void RefreshProjectImages() = 0;
  // The open project's name and Start XML as the designer shows them.
  virtual void SetCurrentProject(LPCWSTR name, LPCWSTR startXml) = 0;
  // The option "lastproject", and setting it (the options saved at once; a
  // failed save is told).
  virtual CString GetLastProject() = 0;
  virtual void SetLastProject(LPCWSTR name) = 0;
};

// The General page: the selected project's name, description, paths,
// character set, ConnectGroup Title, Version and Initurl, and its Retry and
// Timeout in the registry (written when the page is applied).
class CDlgProjectInfo : public CDialog {
 public:
  CDlgProjectInfo() : CDialog(172) {}
  BOOL OnInitDialog() override;
  void ShowProject(ProjectRecord* record);
  void SetPageReadOnly(BOOL readOnly);
  void ClearPage();
  // 1 applied (or nothing shown), 0 refused with a box.
  int ApplyPage();
  ProjectRecord* Shown() const { return m_pShown; }
  void OnOK() override {}
  void OnCancel() override {}
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // The manager's working list, against which the Start XML path is checked.
  const QzProjectList* m_pWorking = nullptr;

 private:
  ProjectRecord* m_pShown = nullptr;
  BOOL m_bDocumentShown = FALSE, m_bReadOnly = FALSE;
};

// What the Device, Components and Attributes pages share: the project a page
// shows, whether its Start XML content is loaded and whether the page is
// read-only. Enter and Escape in a page are the manager's, never the page's.
class CDlgProjectPage : public CDialog {
 public:
  explicit CDlgProjectPage(UINT id) : CDialog(id) {}
  ProjectRecord* Shown() const { return m_pShown; }
  BOOL IsLoaded() const { return m_bLoaded; }
  void OnOK() override {}
  void OnCancel() override {}
  // The running designer, set by the manager before the page is made.
  INxdProjectManagerHost* m_pHost = nullptr;

 protected:
  ProjectRecord* m_pShown = nullptr;
  BOOL m_bLoaded = FALSE, m_bReadOnly = FALSE;
};

// The Device page: the project's device from the designer's
// device list, its width and height and its Caption, Menu and Status.
class CDlgProjectDevice : public CDlgProjectPage {
 public:
  CDlgProjectDevice() : CDlgProjectPage(5022) {}
  ~CDlgProjectDevice() override;
  BOOL OnInitDialog() override;
  void ShowProject(ProjectRecord* record);
  void SetPageReadOnly(BOOL readOnly);
  void ClearPage();
  // 1 applied (or nothing shown), 0 when the project has no Start XML.
  int ApplyPage();
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // The drop-down's entries in its order, and the device of one.
  std::vector<CString> EntryNames() const;
  const Qz_DOMElement* EntryElement(int entry) const;

 private:
  HWND Combo() const { return ::GetDlgItem(m_hWnd, 1218); }
  void FillDeviceCombo();
  void SelectDefault();
  const Qz_DOMElement* Selected() const;
  void ShowDevice();
  void OnDeviceManager();
  // The fields as the page shows them, and as it showed them for its project.
  NxdDeviceFields Fields() const;
  BOOL SameAsShown(const NxdDeviceFields& fields) const;

  Qz_XmlDOM* m_pDevices = nullptr;
  NxdDeviceFields m_shownFields;
};

// The device list dialog: similar devices for a project whose device is not
// in the device list (Add Exist).
class CDlgProjectDeviceList : public CDialog {
 public:
  CDlgProjectDeviceList(CWnd* parent) : CDialog(140, parent) {}
  BOOL OnInitDialog() override;
  void OnOK() override;
  // Inputs.
  CString m_strProject, m_strDevice;
  std::vector<int> m_candidates;
  const CDlgProjectDevice* m_pPage = nullptr;
  // Outputs after OK.
  CString m_strName, m_strWidth, m_strHeight;
};

// The Components page: the candidate components in a grid whose cells are
// edited in place ("Use" and the ActiveX flags as check boxes, "Image" and
// "Style" as drop-down lists); the ticked ones go into the Start XML's
// Container and ActiveX sections when the page is applied.
class CDlgProjectCompo : public CDlgProjectPage, public CXTResize {
 public:
  CDlgProjectCompo();
  BOOL OnInitDialog() override;
  void ShowProject(ProjectRecord* record);
  void SetPageReadOnly(BOOL readOnly);
  void ClearPage();
  // 1 applied, 0 when the project has no Start XML document.
  int ApplyPage();
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  // Enter in the grid opens the cell's editor (F2), never the manager's OK.
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // The controls follow their anchors as the page is sized.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  CDlgProjectManager* m_pManager = nullptr;
  CNxdGridWnd& GetGrid() { return m_grid; }
  const NxdComponentsModel& Model() const { return m_model; }

 private:
  BOOL IsGridWindow(HWND window) const;
  void FillGrid();
  void FillRow(int gridRow, const NxdComponentRow& r, const std::vector<CString>& styles);
  // The cells as edited, into the model's rows.
  void TakeCells();
  // The style template IDs of the selected project.
  std::vector<CString> StyleChoices() const;
  // The one row the selection lies in (or the focus row without a
  // selection), as a model index; -1 when none.
  int SelectedRow() const;
  void OnAddNew();
  void OnDelete();
  void UpdateDelete();

  // The image of a row's number: a component image, or a user icon
  // appended to the page's own list (image 23 without one).
  int RowImage(const CString& number);
  NxdComponentsModel m_model;
  // The page's images: the component images, then the user icons rows
  // needed (user icon index to image, -1 not yet appended). The grid draws
  // from it and does not own it.
  CImageList m_images;
  std::vector<int> m_userImages;
  CNxdGridWnd m_grid;
  // The rows and URL as shown: a page left as it was writes nothing.
  std::vector<NxdComponentRow> m_shownRows;
  CString m_strShownUrl;
};

// The Attributes page: ConnectGroup's attributes, its SessionOpenStyle
// pairs, Domaininfo, Resource and the application's event handlers in a
// property grid.
class CDlgProjectAttr : public CDlgProjectPage {
 public:
  CDlgProjectAttr();
  ~CDlgProjectAttr() override;
  BOOL OnInitDialog() override;
  void ShowProject(ProjectRecord* record);
  void SetPageReadOnly(BOOL readOnly);
  void ClearPage();
  // 1 applied; 0 without a Start XML document or refused with a box.
  int ApplyPage();
  CPropertyGrid* GetGrid() const { return m_grid.get(); }
  // Enter in the grid (or its editor) is the grid's, never the manager's OK.
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // The grid's value-changed notice: a charset whose code page is missing
  // is told in the output pane; an Id that is not a name is taken back.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void BuildGrid();

  std::unique_ptr<CPropertyGrid> m_grid;
  std::vector<CXTPPropertyGridItem*> m_items, m_eventItems;
  std::vector<CString> m_eventNames;
  // Every item's value as shown: a page left as it was writes nothing.
  std::vector<CString> ItemValues() const;
  std::vector<CString> m_shownValues;
  // The rows' texts as read from the Start XML: a font, colour or file row
  // left as shown keeps its text exactly.
  std::vector<CString> m_shownTexts;
  // A row's value to write: the picker's text, or the text shown.
  CString RowValue(int row) const;
  CString m_strResourceUrlShown;
  BOOL m_bFilling = FALSE;
};

class CDlgProjectManager : public CDialog {
 public:
  // app: the designer's project list and its file; host: the running designer.
  CDlgProjectManager(QzProjectList& app, LPCWSTR listPath, INxdProjectManagerHost& host, CWnd* parent);
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // The first selected row, or -1.
  int GetSelectedIndex() const;
  ProjectRecord* GetSelectedProject() { return m_general.Shown(); }
  NxdProjectManagerModel& Model() { return m_model; }

 private:
  HWND List() const { return ::GetDlgItem(m_hWnd, 1024); }
  void FillProjectList();
  // Appends the row of working entry index, first offering to read its
  // Start XML again when the file changed on disk.
  int AddProjectItem(int index);
  void AddTips();
  // The open projects OK merged: their Start XML, fonts and components
  // applied again; the title and "lastproject" follow a renamed project.
  void ReapplyOpenProjects(const std::vector<NxdReapplyProject>& merged, const CString& currentName);
  void ShowPages(ProjectRecord* entry, BOOL readOnly);
  void HandOverResourceUrl(ProjectRecord* record, BOOL current);
  // The entry's index in the working list, or -1.
  int WorkingIndex(const ProjectRecord* entry) const;
  void SelectRow(int row);
  void OnDeleteProject();
  void OnShortcut();
  void OnAddExist();
  void OnNewProject();
  // Add Exist's device check of a new entry.
  void CheckDevice(ProjectRecord& record);
  void Tell(LPCWSTR text, UINT type);
  // Applies the General page to the project it shows; 1 done.
  int ApplyPages();
  void OnSelectionChanged();
  void ShowTab(int tab);

  NxdProjectManagerModel m_model;
  INxdProjectManagerHost& m_host;
  CDlgProjectInfo m_general;
  CDlgProjectDevice m_device;
  CDlgProjectCompo m_compo;
  CDlgProjectAttr m_attr;
  BOOL m_bDeleting = FALSE;
  HWND m_tips = nullptr;
};
