// "Edit - Style Template": the project's style templates as a list with the
// selected template's ID, fonts and colours in a property grid. OK writes
// "GlobalStyle", refills the runtime's templates and saves the Start XML
// through the project's hold; Cancel writes nothing. With a preview set up,
// a sample form in the dialog shows the selected template as it is being
// edited: the form belongs to a temporary project of the platform (the
// designer's Start XML template), whose one style template is the selected
// row's; without one, or when that project fails to load, the preview area
// says there is none.
#pragma once
#include <mfclayer.h>
#include <tk/resize.h>

#include <qz/QzPlatformEventHandler.h>

#include <memory>
#include <string>

#include "NxdAppConfigRes.h"
#include "NxdStyleEdit.h"

class ProjectRecord;
class CPropertyGrid;
class CXTPPropertyGridItem;
class Qz_MainForm;
class Qz_PlatformGlobal;
class Qz_StyleTemplate;

// The preview's temporary project and sample form.
struct NxdStylePreviewSetup {
  std::wstring startXml;  // the Start XML the temporary project loads
  std::wstring formXml;   // the sample form's text
  std::wstring cacheFolder, scriptFolder, componentFolder;
};

// The icons the dialog shows (kept by the opener while it runs): the style
// items' icon (window and rows) and the Add, Delete and Copy buttons'.
struct NxdStyleIcons {
  HICON item = nullptr, add = nullptr, remove = nullptr, copy = nullptr;
};

class CDlgNewStyle : public CXTResizeDialog, public Qz_PlatformEventHandler {
 public:
  enum { IDD = IDD_NEW_STYLE };
  // select: the style to select at start (a partial match), else row 0.
  CDlgNewStyle(CWnd* parent, ProjectRecord* project, LPCWSTR select = nullptr);
  ~CDlgNewStyle() override;

  const NxdStyleWorkList& GetRows() const { return m_rows; }
  int GetSelectedRow() const { return m_nSelected; }
  // The grid item of a caption, null when none.
  CXTPPropertyGridItem* GridItem(LPCWSTR caption) const;
  // Before DoModal: the preview to show (none without).
  void SetPreview(const NxdStylePreviewSetup& setup) { m_preview = setup; }
  // Before DoModal: the icons (none without: the buttons keep their texts).
  void SetIcons(const NxdStyleIcons& icons) { m_icons = icons; }
  // The sample form once it is shown, else null.
  Qz_MainForm* GetPreviewForm() const { return m_form.get(); }

  // The temporary project's notifications.
  void OnItemLoaded(const Qz_WString& type, const Qz_WString& id, const Qz_WString& url) override;
  void OnJobComplete(const Qz_WString& type, const Qz_WString& id, const Qz_WString& url) override;
  void OnLoadError(const Qz_WString& type, const Qz_WString& url, const Qz_Result& result) override;
  void OnError(int code, const Qz_WString& text) override;
  void OnAddLog(const Qz_WString& text, int flag) override;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnDestroy();
  afx_msg void OnItemChanged(NMHDR* header, LRESULT* result);
  afx_msg void OnEndLabelEdit(NMHDR* header, LRESULT* result);
  afx_msg void OnListKeyDown(NMHDR* header, LRESULT* result);
  afx_msg LRESULT OnGridNotify(WPARAM code, LPARAM item);
  afx_msg void OnAdd();
  afx_msg void OnDelete();
  afx_msg void OnCopy();
  afx_msg void OnSetDefault();
  DECLARE_MESSAGE_MAP()

 private:
  HWND List() const { return ::GetDlgItem(m_hWnd, IDC_STYLE_LIST); }
  BOOL CreateGrid();
  void FillList(int select);
  void ShowStyle(int row);
  void ReleaseHold();
  void StartStylePreview();
  void CreatePreviewForm();
  void ShowPreviewStyle(const Qz_StyleTemplate* style);
  void DestroyPreview();

  ProjectRecord* m_project;
  CString m_strSelect;
  NxdStyleWorkList m_rows;
  std::unique_ptr<CPropertyGrid> m_grid;
  int m_nSelected;
  BOOL m_bReadOnly;
  BOOL m_bHeld;
  BOOL m_bFilling;
  NxdStylePreviewSetup m_preview;
  NxdStyleIcons m_icons;
  // The rows' icon at 32 x 32 and 16 x 16 (the list shares them; owned here).
  HIMAGELIST m_images[2] = {};
  void SetUpIcons();
  Qz_PlatformGlobal* m_pPreviewGlobal = nullptr;
  std::unique_ptr<Qz_MainForm> m_form;
};
