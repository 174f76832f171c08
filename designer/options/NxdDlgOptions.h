// Tools > Options: the sheet and its pages General, Editor, Deploy/Update
// and SCM. The pages show the options of the context and store them back
// only when the sheet is closed with OK.
#pragma once
#include <mfclayer.h>
#include <tk/controls.h>
#include <tk/resize.h>

#include <functional>
#include <memory>
#include <string>

#include "NxdDlgOptionsRules.h"
#include "NxdDlgOptionsRes.h"

class CPropertyGrid;
class CXTPPropertyGridItem;
class XFontPreviewCombo;
class CColorPickerCombo;

// What the dialog works on: the options record, the program folder, whether
// source-control adaptors were found, and the shell's services.
struct NxdOptionsContext {
  NxdOptions* options = nullptr;
  std::wstring programFolder;
  bool scmFound = false;
  HICON icon = nullptr;
  std::function<void(const std::wstring&)> print;     // a line for the Message pane
  std::function<void(bool)> showScmBar;               // the "Source Control" command bar
  std::function<void(const std::wstring&)> loadScm;   // the client is to load this adaptor
  void Print(const std::wstring& text) const {
    if (print && !text.empty()) print(text);
  }
};

// A page: a child dialog whose own OK and Cancel do nothing.
class CNxdOptionsPage : public CXTResizeDialog {
 public:
  CNxdOptionsPage(UINT templateId, const NxdOptionsContext& context) : CXTResizeDialog(templateId), m_ctx(context) {}
  // Takes the values; 0 keeps the sheet open (the page shows why).
  virtual BOOL Validate() { return TRUE; }
  virtual void Apply() = 0;

 protected:
  virtual void OnOK() override {}
  virtual void OnCancel() override {}
  BOOL Checked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED; }
  void Check(int id, int on) { ::CheckDlgButton(m_hWnd, id, on ? BST_CHECKED : BST_UNCHECKED); }
  std::wstring Text(int id) const;
  void SetText(int id, const std::wstring& text) { ::SetDlgItemTextW(m_hWnd, id, text.c_str()); }
  void Enable(int id, BOOL on) { ::EnableWindow(::GetDlgItem(m_hWnd, id), on); }
  const NxdOptionsContext& m_ctx;
};

class CDlgOptionsGen : public CNxdOptionsPage {
 public:
  explicit CDlgOptionsGen(const NxdOptionsContext& context) : CNxdOptionsPage(IDD_OPTIONS_GENERAL, context) {}
  virtual BOOL OnInitDialog() override;
  virtual BOOL Validate() override;
  virtual void Apply() override;
  NxdGeneralValues Values() const;

 protected:
  afx_msg void OnGridChanged();
  afx_msg void OnCharsetSelected();
  afx_msg void OnBrowseFolder();
  afx_msg void OnBrowseSimulator();
  afx_msg void OnLeaveUndo();
  afx_msg void OnLeaveGrid();
  void CheckLeaving(int id);
  DECLARE_MESSAGE_MAP()
};

class CDlgOptionsEdit : public CNxdOptionsPage {
 public:
  class CPreviewButton : public CXTButton {
   public:
    virtual void DrawItem(LPDRAWITEMSTRUCT dis) override;
    COLORREF m_fore = 0, m_back = RGB(255, 255, 255);
    HFONT m_font = nullptr;
   protected:
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    DECLARE_MESSAGE_MAP()
  };
  explicit CDlgOptionsEdit(const NxdOptionsContext& context);
  virtual ~CDlgOptionsEdit();
  virtual BOOL OnInitDialog() override;
  virtual void Apply() override;
  // The page's copy of the style table.
  NxdStyleTable& Styles() { return m_styles; }
  void SelectRow(int row);
  void SetDefaultStyle();

 protected:
  afx_msg void OnStyleSelected();
  afx_msg void OnFaceChanged();
  afx_msg void OnChanged();
  afx_msg void OnSetGeneral();
  void FillSizesAndScripts(const std::wstring& face);
  void SelectColor(int id, const std::wstring& text, COLORREF fallback);
  std::wstring ColorText(int id) const;
  NxdStyleControls Controls() const;
  void UpdatePreview(bool store);
  std::wstring SelectedData(int id) const;
  std::unique_ptr<XFontPreviewCombo> m_face;
  std::unique_ptr<CColorPickerCombo> m_fore, m_back;
  CPreviewButton m_preview;
  NxdStyleTable m_styles;
  int m_row = 0;
  HFONT m_previewFont = nullptr;  // the font of the row shown
  HFONT m_referenceFont = nullptr;  // the General row's last preview font
  bool m_loading = false;
  DECLARE_MESSAGE_MAP()
};

class CDlgOptionDeploy : public CNxdOptionsPage {
 public:
  explicit CDlgOptionDeploy(const NxdOptionsContext& context);
  virtual ~CDlgOptionDeploy();
  virtual BOOL OnInitDialog() override;
  virtual void Apply() override;
  NxdDeployProfiles& Profiles() { return m_profiles; }
  // The connection test of the shown profile; 1 on success. Shows the box.
  int RunConnectionTest();
  void AddProfile();
  void DeleteProfile();
  int ShownProfile() const { return m_shown; }

 protected:
  virtual BOOL PreTranslateMessage(MSG* msg) override;
  afx_msg void OnCheckChanged();
  afx_msg void OnAdd() { AddProfile(); }
  afx_msg void OnDelete() { DeleteProfile(); }
  afx_msg void OnTest() { RunConnectionTest(); }
  afx_msg void OnTreeSelChanged(NMHDR* nm, LRESULT* result);
  void FillTree(int select);
  void StoreGrid();
  void ShowProfile(int i);
  void EnableProfiles();
  std::vector<std::wstring> GridValues() const;
  std::unique_ptr<CPropertyGrid> m_grid;
  CXTPPropertyGridItem* m_items[kProfileFieldCount] = {};
  CXTButton m_add, m_delete;
  CImageList m_images;
  NxdDeployProfiles m_profiles;
  std::wstring m_password;  // the shown profile's password, never put on screen
  int m_shown = -1;
  bool m_filling = false;
  DECLARE_MESSAGE_MAP()
};

class CDlgOptionsSCM : public CNxdOptionsPage {
 public:
  explicit CDlgOptionsSCM(const NxdOptionsContext& context) : CNxdOptionsPage(IDD_OPTIONS_SCM, context) {}
  virtual BOOL OnInitDialog() override;
  virtual void Apply() override;
  // Verifies a chosen CVS program and adds its adaptor; 1 when it is a file.
  int SetCvsPath(const std::wstring& path);

 protected:
  afx_msg void OnUseScm();
  afx_msg void OnTypeSelected();
  afx_msg void OnBrowseCvs();
  afx_msg void OnBrowseClient();
  void EnableAll();
  DECLARE_MESSAGE_MAP()
};

class CDlgOptions : public CXTResizeDialog {
 public:
  CDlgOptions(CWnd* parent, const NxdOptionsContext& context);
  virtual ~CDlgOptions();
  virtual BOOL OnInitDialog() override;
  int PageCount() const { return m_pageCount; }
  CNxdOptionsPage* Page(int i) const { return i >= 0 && i < m_pageCount ? m_pages[i] : nullptr; }
  void ShowPage(int i);

 protected:
  virtual void OnOK() override;
  afx_msg void OnTabChanged(NMHDR* nm, LRESULT* result);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnDestroy();
  void PlacePages();
  void AddTip(int id, const wchar_t* text);
  const NxdOptionsContext& m_ctx;
  CDlgOptionsGen m_gen;
  CDlgOptionsEdit m_edit;
  CDlgOptionDeploy m_deploy;
  CDlgOptionsSCM m_scm;
  CNxdOptionsPage* m_pages[4] = {};
  int m_pageCount = 0;
  HWND m_tip = nullptr;
  DECLARE_MESSAGE_MAP()
};

// What the Options command does after OK before the windows take the new
// values: the toolbar status follows the toolbox option, then the options
// file is written. 1, or 0 with the reason.
int NxdStoreOptionsAfterOk(const NxdOptionsPlace& place, NxdOptions& options, std::wstring* error);
