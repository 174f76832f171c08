// The preferences dialog, its environment pages (the server entries of
// "wqb_serverenv.xml", one page per environment of the environment list)
// and its options page (the editor styles and the log and start options).
#pragma once
#include <qz/QzGridWnd.h>
#include <tk/toolkit.h>

#include <memory>
#include <vector>

#include <mossglen/ColorPickerCombo.h>
#include <mossglen/FontPreviewCombo.h>

#include "QzWqAdaptor.h"
#include "WqbOptionsPage.h"
#include "WqbServerEnv.h"

class CDlgPreference;

// The entries of one environment in a list, the selected entry's fields in
// a value grid.
class CWqbEnvironment : public CXTResizeDialog {
 public:
  CWqbEnvironment(CDlgPreference* owner, int kind);
  ~CWqbEnvironment() override;
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
  // 0, or -1 when the environment's module does not load (the page stays
  // empty and its stored entries are kept as they are in the file).
  int InitEnvironment(const EnvironmentEntry& environment);
  int Loaded() const { return m_loaded; }
  int Kind() const { return m_kind; }
  Qz_PtrList& Entries() { return m_entries; }
  SERVER_INFO* Entry(int i) const { return (SERVER_INFO*)m_entries.GetItem(i); }
  int SelectedRow() const;
  void SelectRow(int row);
  void ShowEntry(const SERVER_INFO* entry);
  // The entry the grid shows (an edit belongs to it, whichever row the list
  // has selected by then), and its row; null and -1 for none.
  SERVER_INFO* ShownEntry() const { return m_shown; }
  int RowOf(const SERVER_INFO* entry) const;
  void ForgetShown(const SERVER_INFO* entry)
  {
    if (m_shown == entry) m_shown = nullptr;
  }
  void SetEntryRowTexts(int row, const SERVER_INFO& entry);
  // Copies the grid's values into the entry and its list row.
  void StoreEntryFromGrid(int row, SERVER_INFO& entry);
  CListCtrl& List() { return m_list; }
  QzGridWnd& Grid() { return m_grid; }

 protected:
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  DECLARE_MESSAGE_MAP()

  // The typed value of a grid row (from 1): 1 accepted, 0 refused.
  int CheckEdit(int row, CString& text);
  void ReadEntries();
  void UpdateGridState();

  CDlgPreference* m_owner;
  int m_kind;
  int m_loaded = 0;
  QzWqAdaptor m_adaptor;
  Qz_PtrList m_entries;
  SERVER_INFO* m_shown = nullptr;
  std::vector<Qz_WString> m_rows;  // the grid's captions
  CListCtrl m_list;
  QzGridWnd m_grid;
};

// The "Option" tab: the fonts and colours of the fourteen editor styles, the
// editing flags of the source and SQL editors, the logs fetched after an
// execution and the reopening of the last group. It works on a copy that
// ApplyOptions hands to the application.
class COptionsPage : public CXTResizeDialog {
 public:
  // The owner-drawn preview of the selected style.
  class CPreviewButton : public CButton {
   public:
    ~CPreviewButton() override;
    void SetLook(COLORREF text, COLORREF back, HFONT font);
    void DrawItem(LPDRAWITEMSTRUCT dis) override;

   protected:
    afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    DECLARE_MESSAGE_MAP()
    COLORREF m_text = 0, m_back = RGB(255, 255, 255);
    HFONT m_font = nullptr;
  };

  // A colour box that shows a style's colour as its own choice (the colour
  // dialog's Cancel goes back to it, not to a colour chosen for another
  // style) and tells a change its colour dialog gave from one of its list.
  class CStyleColourCombo : public CColorPickerCombo {
   public:
    void ShowChoice(int at)
    {
      SetCurSel(at);
      m_nLastSel = at;
    }
    // The change being told is the colour dialog's answer.
    int FromDialog() const { return m_fromDialog; }

   protected:
    afx_msg BOOL OnChoiceEnded();
    DECLARE_MESSAGE_MAP()
    int m_fromDialog = 0;
  };

  COptionsPage();
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
  // The page's options to the application: the options file written and the
  // open editors restyled (nothing when nothing changed). 0, or -1 when the
  // file was not written (said).
  int ApplyOptions();
  const OptionsPageModel& Model() const { return m_model; }

 protected:
  afx_msg void OnStyleSelected() { LoadStyle(); }
  afx_msg void OnFontChanged();
  afx_msg void OnChanged();
  afx_msg void OnForeChanged() { OnColourChanged(0); }
  afx_msg void OnBackChanged() { OnColourChanged(1); }
  afx_msg void OnSetGeneral() { m_model.SetGeneral(); }
  DECLARE_MESSAGE_MAP()

  int SelectedRow() const;
  void LoadStyle();
  void SetDefaultStyle();
  void UpdatePreview(bool store);
  void FillFontLists();
  void OnColourChanged(int which);
  void SelectColour(CStyleColourCombo& box, DWORD value);
  Qz_WString SelectedFont() const;
  int SelectedData(int id, int fallback) const;
  int Checked(int id) const { return IsDlgButtonChecked(id) == BST_CHECKED; }
  void ShowFlags();
  void ReadFlags();

  OptionsPageModel m_model;
  Qz_WString m_generalFont;
  HFONT m_previewFont = nullptr;
  int m_loading = 1;
  DWORD m_customSeen[2] = {0, 0};  // the "Custom..." entries' colours last taken
  XFontPreviewCombo m_font;
  CStyleColourCombo m_colours[2];
  CPreviewButton m_preview;

 public:
  ~COptionsPage() override;
};

class CDlgPreference : public CXTResizeDialog {
 public:
  explicit CDlgPreference(CWnd* parent);
  ~CDlgPreference() override;
  BOOL OnInitDialog() override;

  // Whether a name is used by an entry of any page (without case).
  int IsNameTaken(const wchar_t* name) const;
  // The edit of the current page's selected entry: 0, or -1 when refused.
  int ApplyEntryEdit(CWqbEnvironment* page);
  // Writes "wqb_serverenv.xml" of the program folder: 0, or -1 (said).
  int WriteServerEnvironments();
  void OnNewService();
  void OnDeleteService();
  int Modified() const { return m_modified; }

 protected:
  afx_msg void OnOkButton();
  afx_msg void OnCancelButton() { EndDialog(IDCANCEL); }
  afx_msg void OnTabChange(NMHDR* nm, LRESULT* result);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  CWqbEnvironment* CurrentPage() const;
  void OnTabButtons();

  CXTTabCtrl m_tabs;
  std::vector<EnvironmentEntry> m_environments;
  std::vector<std::unique_ptr<CWqbEnvironment>> m_pages;
  COptionsPage m_options;
  int m_modified = 0;
};
