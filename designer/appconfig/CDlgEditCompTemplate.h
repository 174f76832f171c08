// "Component Template": the project's component templates by category in a
// grid on the left, the selected template's ID, type, icon and properties on
// the right. The editor works on its own copy of the list; OK writes the
// project's template file, Cancel writes nothing. A template file that does
// not read whole is refused with a message and the editor does not open, so
// it is never written over. With the project's runtime global the
// template's component is made on a preview form and the right grid holds
// the component's properties (each change captured into the template);
// without one the right grid shows the template's saved property texts.
// "New Component Template" asks for the category, type and ID of a new one.
#pragma once
#include <mfclayer.h>
#include <qz/QzPlatformEventHandler.h>
#include <tk/resize.h>

#include <memory>

#include "NxdAppConfigRes.h"
#include "NxdCompTemplateList.h"

class CPropertyGrid;
class CXTPPropertyGridItem;
class Qz_RegCompList;
class Qz_MainForm;
class Qz_PlatformGlobal;
class Qz_ComponentWrapper;

class CDlgEditCompTemplateNew : public CDialog {
 public:
  enum { IDD = IDD_EDIT_COMP_TEMPLATE_NEW };
  // categories: the editor's category captions; current: the category to
  // select; templates: the editor's list (for the proposals and the
  // duplicate check).
  CDlgEditCompTemplateNew(CWnd* parent, const Qz_RegCompList* registry, const Qz_NxdCompTemplateList& templates,
                          const std::vector<CString>& categories, LPCWSTR current);

  CString m_strCategory, m_strTitle, m_strComponent;
  // The type the next new template starts with (the one last added).
  static CString s_strLastType;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnTypeChanged();
  afx_msg void OnIdChanged();
  DECLARE_MESSAGE_MAP()

 private:
  CString Text(UINT id) const;
  const Qz_RegCompList* m_registry;
  const Qz_NxdCompTemplateList& m_templates;
  std::vector<CString> m_categories;
  CString m_strCurrent, m_strProposed;
  BOOL m_bInit, m_bOwnId;
};

class CDlgEditCompTemplate : public CXTResizeDialog, public Qz_PlatformEventHandler {
 public:
  enum { IDD = IDD_EDIT_COMP_TEMPLATE };
  CDlgEditCompTemplate(CWnd* parent, LPCWSTR projectName, UINT codePage, const Qz_RegCompList* registry);
  ~CDlgEditCompTemplate() override;

  const Qz_NxdCompTemplateList& GetTemplates() const { return m_templates; }
  // Before DoModal: the designer's add and delete icons for + and - (kept
  // by the opener; without them the buttons keep their texts).
  void SetButtonIcons(HICON add, HICON remove) {
    m_hAddIcon = add;
    m_hDeleteIcon = remove;
  }
  // Before DoModal: the project's runtime global the preview form is made on.
  void SetPreviewGlobal(Qz_PlatformGlobal* global) { m_pGlobal = global; }
  // The preview component of the current template, null when none.
  Qz_ComponentWrapper* GetPreviewComponent() const { return m_pPreview; }
  // The left grid's item of a category (template null) or of a template.
  CXTPPropertyGridItem* ListItem(LPCWSTR category, LPCWSTR title = nullptr) const;
  // The right grid's item of a property, null when none.
  CXTPPropertyGridItem* PropertyItem(LPCWSTR name) const;
  CPropertyGrid* GetListGrid() const { return m_list.get(); }
  CPropertyGrid* GetPropertyGrid() const { return m_props.get(); }
  ComponentTemplate* GetCurrent() const { return m_current; }
  // The preview form, null when there is none.
  Qz_MainForm* GetPreviewForm() const { return m_form.get(); }

  // The preview form's notifications: the loads in the main window's
  // status bar, errors and texts in the Message pane.
  void OnItemLoaded(const Qz_WString& type, const Qz_WString& id, const Qz_WString& url) override;
  void OnLoadError(const Qz_WString& type, const Qz_WString& url, const Qz_Result& result) override;
  void OnError(int code, const Qz_WString& text) override;
  void OnAddLog(const Qz_WString& text, int flag) override;

  // The refusal shown when the file did not read whole (empty when none).
  const CString& GetLoadError() const { return m_strLoadError; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  afx_msg void OnDestroy();
  // After a resize the preview component is centred again.
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg LRESULT OnGridNotify(WPARAM code, LPARAM item);
  afx_msg void OnIdKillFocus();
  afx_msg void OnAdd();
  afx_msg void OnDelete();
  afx_msg void OnPickImage();
  DECLARE_MESSAGE_MAP()

 private:
  BOOL CreateGrids();
  void FillList();
  CXTPPropertyGridItem* CategoryItem(LPCWSTR category, BOOL create);
  CXTPPropertyGridItem* AddTemplateItem(const ComponentTemplate& t);
  void SelectListItem(CXTPPropertyGridItem* item);
  void ShowSelection(CXTPPropertyGridItem* item);
  void ShowProperties();
  void EnableEditing(BOOL on);
  void ShowImage();
  void SetButtonIcon(HICON icon, BOOL owned);
  void PropertyChanged(CXTPPropertyGridItem* item);
  BOOL Rename();
  std::vector<CString> CategoryCaptions() const;
  void CreatePreviewForm();
  BOOL RecreatePreview();
  RECT PreviewRect(int width, int height) const;
  void CentrePreview();
  void FillFromPreview();
  void CaptureFromPreview();
  void DestroyPreviewForm();

  CString m_strProject;
  UINT m_nCodePage;
  const Qz_RegCompList* m_registry;
  Qz_NxdCompTemplateList m_templates;
  std::unique_ptr<CPropertyGrid> m_list, m_props;
  ComponentTemplate* m_current;
  CXTPPropertyGridItem* m_currentItem;
  CString m_strLoadError;
  HICON m_hIcon;
  BOOL m_bOwnIcon;
  BOOL m_bFilling;
  Qz_PlatformGlobal* m_pGlobal = nullptr;
  HICON m_hAddIcon = nullptr, m_hDeleteIcon = nullptr;
  std::unique_ptr<Qz_MainForm> m_form;
  Qz_ComponentWrapper* m_pPreview = nullptr;
};
