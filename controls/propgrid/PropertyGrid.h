// The control library's property grid: the grid with typed adders and value
// access by property type, its plain, event-list, font and colour items, the
// shared in-place edit, and the font and colour dialogs.
#pragma once
#include <tk/toolkit.h>
#include <qz/QzPlatform.h>
#include "mossglen/export.h"

// Codes the library's in-place edit sends to the grid's owner.
#define PGN_EDIT_ENTER_EMPTY 4
#define PGN_EDIT_DBLCLICK 15
#define PGN_EDIT_ENTER_TEXT 16

// ---------------------------------------------------------------------------
// Dialogs
// ---------------------------------------------------------------------------

// The font dialog with a "Default" button (id 1456) that puts the controls
// back to a default font and remembers that the user asked for it.
class MOSSGLEN_API CNxdFontDlg : public CFontDialog {
  DECLARE_DYNAMIC(CNxdFontDlg)
 public:
  CNxdFontDlg(LOGFONTW* initial = nullptr, DWORD flags = CF_SCREENFONTS | CF_EFFECTS, CDC* printer = nullptr,
              CWnd* parent = nullptr);
  void SetDefaultFont(CString face, long height);
  void SetDefaultFont(LOGFONTW lf);
  void SetDefaultFont(const Qz_FontInfo& font);
  virtual INT_PTR DoModal() override;
  LRESULT OnButtonDefault(WPARAM = 0, LPARAM = 0);
  // The dialog being shown (one at a time per process).
  static CNxdFontDlg* GetShown();

  LOGFONTW m_lfDefault;
  CButton m_btnDefault;
  BOOL m_bDefault;

 protected:
  static UINT_PTR CALLBACK HookProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
  void OnInit(HWND wnd);
  HWND m_hDlg = nullptr;
};

// The colour dialog that starts on m_clrInit (-1: the constructed colour).
class MOSSGLEN_API CColorDialogEx : public CColorDialog {
  DECLARE_DYNAMIC(CColorDialogEx)
 public:
  CColorDialogEx(COLORREF initial = 0, DWORD flags = 0, CWnd* parent = nullptr);
  virtual INT_PTR DoModal() override;
  COLORREF m_clrInit;
};

// Text values as the grid shows them on one line: "\\" for a backslash,
// "\n" for a line feed, "\t" for a tab; Unescape reverses it exactly.
MOSSGLEN_API CString PropertyTextEscape(const CString& text);
MOSSGLEN_API CString PropertyTextUnescape(const CString& shown);

// Font description <-> LOGFONT (the screen's LOGPIXELSY).
MOSSGLEN_API void FontInfoToLogFont(const Qz_FontInfo& font, LOGFONTW* lf);
MOSSGLEN_API int ScreenDpiY();

// ---------------------------------------------------------------------------
// Items
// ---------------------------------------------------------------------------

// The shared in-place edit: double click (15) and Enter (16 with text, 4
// empty) go to the owner first; an answer >= 0 means handled.
class MOSSGLEN_API CPropertyGridInplaceEdit : public CXTPPropertyGridInplaceEdit {
  DECLARE_DYNAMIC(CPropertyGridInplaceEdit)
 public:
  CPropertyGridInplaceEdit();
  virtual ~CPropertyGridInplaceEdit();
  virtual void OnLButtonDblClk(UINT flags, CPoint point) override;
  virtual void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
  static CPropertyGridInplaceEdit& Shared();
};

class MOSSGLEN_API CPropertyGridItem : public CXTPPropertyGridItem {
  DECLARE_DYNAMIC(CPropertyGridItem)
 public:
  CPropertyGridItem(const CString& caption, LPCWSTR value = nullptr, CString* bind = nullptr);
  CPropertyGridItem(UINT id, LPCWSTR value = nullptr, CString* bind = nullptr);
  virtual CXTPPropertyGridInplaceEdit& GetInplaceEdit() override;
};

class MOSSGLEN_API CPropertyGridItemEventCombo : public CPropertyGridItem {
  DECLARE_DYNAMIC(CPropertyGridItemEventCombo)
 public:
  CPropertyGridItemEventCombo(const CString& caption, LPCWSTR value = nullptr, CString* bind = nullptr);
  CPropertyGridItemEventCombo(UINT id, LPCWSTR value = nullptr, CString* bind = nullptr);
  int SetCurSel(int index);
  int SetCurSel(LPCWSTR text, int noCase);
  int FindString(LPCWSTR text, int noCase);
  int FindStringExact(LPCWSTR text, int noCase);
};

// A font property: the description text, an optional colour swatch, the
// font dialog behind "...". The default value text holds the default font.
class MOSSGLEN_API CPropertyGridItemFont : public CXTPPropertyGridItem {
  DECLARE_DYNAMIC(CPropertyGridItemFont)
 public:
  CPropertyGridItemFont(const CString& caption, LOGFONTW& font);
  CPropertyGridItemFont(UINT id, LOGFONTW& font);
  CPropertyGridItemFont(const CString& caption, LOGFONTW& font, LOGFONTW& defaultFont);
  CPropertyGridItemFont(UINT id, LOGFONTW& font, LOGFONTW& defaultFont);

  virtual CRect GetValueRect() override;
  virtual BOOL OnDrawItemValue(CDC& dc, CRect rect) override;
  virtual BOOL OnRequestEdit() override;
  virtual BOOL OnAfterEdit(CString& text) override;
  virtual void OnInplaceButtonDown() override;

  virtual void SetFont(LOGFONTW& font);
  virtual void GetFont(LOGFONTW* out);
  virtual void SetColor(COLORREF colour);
  virtual COLORREF GetColor();
  CString GetFontString();
  void GetDefaultFont(LOGFONTW* out);
  // TRUE when the item has a default font and text is NOT the default
  // marker "Default,-1" (the name keeps its historical, inverted meaning).
  BOOL IsDefaultFont(CString text);
  // Runs the font dialog; the test seam replaces the modal run.
  virtual INT_PTR RunFontDialog(CNxdFontDlg& dlg);

  CString m_strFontText;
  LOGFONTW m_lfFont;
  COLORREF m_clrFont;

 protected:
  virtual CString FontToString(const LOGFONTW& font);
  void InitFont(LOGFONTW& font, LOGFONTW* defaultFont);
  // The dialog's choice, applied by OnAfterEdit in the commit it starts.
  BOOL m_bDialogChoice = FALSE;
  LOGFONTW m_lfChosen;
  COLORREF m_clrChosen;
};

class Qz_PlatformGlobal;
class Qz_AppGroup;
class Qz_DomainElemList;

// A colour property over the extended colour value, with the list of
// colours ending in "Custom...".
class MOSSGLEN_API CPropertyGridItemColorCombo : public CXTPPropertyGridItem {
  DECLARE_DYNAMIC(CPropertyGridItemColorCombo)
 public:
  CPropertyGridItemColorCombo(const CString& caption, LPCWSTR value = nullptr, CString* bind = nullptr);
  CPropertyGridItemColorCombo(UINT id, LPCWSTR value = nullptr, CString* bind = nullptr);

  int GetColorIdx(COLORREF value);
  int GetColorIdx(CString text);
  void SetDefaultColor(COLORREF value, BOOL select);
  BOOL SetCurrentColor(COLORREF value, CString text = CString());
  COLORREF GetCurrentColor();
  Qz_WString GetCurrentREALColor();
  // Runs the colour dialog on "Custom..."; answers IDOK with the colour.
  virtual INT_PTR RunColorDialog(COLORREF* colour);

  virtual BOOL OnDrawItemValue(CDC& dc, CRect rect) override;
  virtual void OnDrawItemConstraint(CDC* dc, CXTPPropertyGridItemConstraint* c, CRect rect, BOOL selected) override;
  virtual BOOL OnRequestEdit() override;
  virtual BOOL OnAfterEdit(CString& text) override;
  virtual void OnSelect() override;
  virtual void OnConstraintsChanged() override;

  CString m_strFallback;
  Qz_PlatformGlobal* m_pPlatformGlobal;
  COLORREF m_clrDefault;

 protected:
  void InitColor();
  // The entry matching the value: the current one, else the one named like it.
  int MatchingEntry();
  COLORREF Resolve(DWORD value, BOOL forEntry);
  BOOL TakeEntry(int index, CString& text);
  void ShowColourText(const CString& colourText);
};

// ---------------------------------------------------------------------------
// Grid
// ---------------------------------------------------------------------------

class MOSSGLEN_API CPropertyGrid : public CXTPPropertyGrid {
  DECLARE_DYNCREATE(CPropertyGrid)
 public:
  CPropertyGrid();
  virtual ~CPropertyGrid();

  CXTPPropertyGridItem* AddCategory(CString caption, int expand);
  virtual CXTPPropertyGridItem* AddCategory(CString caption);
  void SetReadOnly(int readOnly);
  void RemoveAllItems();
  void ClearAllValues();
  void Expand(int index);
  void Collapse(int index);
  void ExpandAll();
  void CollapseAll();
  void AutoFitColumnSize(int flag);

  CXTPPropertyGridItemBool* AddChildItemBool(CXTPPropertyGridItem* parent, CString caption, CString description);
  CXTPPropertyGridItem* AddChildItemString(CXTPPropertyGridItem* parent, CString caption, CString description,
                                           CString value);
  CXTPPropertyGridItemEnum* AddChildItemCombo(CXTPPropertyGridItem* parent, CString caption, CString description);
  CXTPPropertyGridItemNumber* AddChildItemNumber(CXTPPropertyGridItem* parent, CString caption, CString description,
                                                 long value);
  CXTPPropertyGridItemColor* AddChildItemColor(CXTPPropertyGridItem* parent, CString caption, CString description,
                                               COLORREF value);
  CXTPPropertyGridItemFileBox* AddChildItemFileBox(CXTPPropertyGridItem* parent, CString caption,
                                                   CString description, CString value, CString filter,
                                                   CString filter2);
  CXTPPropertyGridItemFolder* AddChildItemFolder(CXTPPropertyGridItem* parent, CString caption, CString description,
                                                 CString value);
  CPropertyGridItemFont* AddChildItemFont(CXTPPropertyGridItem* parent, CString caption, CString description,
                                          CString face, long height);
  CPropertyGridItemFont* AddChildItemFont(CXTPPropertyGridItem* parent, CString caption, CString description,
                                          LOGFONTW font);
  CPropertyGridItemFont* AddChildItemFont(CXTPPropertyGridItem* parent, CString caption, CString description,
                                          LOGFONTW font, LOGFONTW defaultFont);
  CPropertyGridItemColorCombo* AddChildItemColorCombo(CXTPPropertyGridItem* parent, CString caption,
                                                      CString description);
  CPropertyGridItemColorCombo* AddChildItemColorComboDefault(CXTPPropertyGridItem* parent, CString caption,
                                                             CString description);
  CPropertyGridItemColorCombo* AddChildItemColorComboUserColor(CXTPPropertyGridItem* parent, CString caption,
                                                               CString description, Qz_PlatformGlobal* global);
  CXTPPropertyGridItem* AddChildItem(CXTPPropertyGridItem* parent, QZ_VARTYPE type, CString caption,
                                     CString description, Qz_WString value);

  CXTPPropertyGridItemConstraint* AddConstraint(CXTPPropertyGridItem* item, CString text, DWORD data);
  CXTPPropertyGridItemConstraint* AddConstraintColorCombo(CXTPPropertyGridItem* item, COLORREF value, CString text,
                                                          DWORD index);
  BOOL MakeColorCombo(CXTPPropertyGridItemConstraints* list, Qz_PlatformGlobal* global);
  int GetItemConstraintCount(CXTPPropertyGridItem* item);
  void GetItemConstraintValue(CXTPPropertyGridItem* item, int index, Qz_WString& out);
  void GetItemConstraintData(CXTPPropertyGridItem* item, int index, DWORD& out);
  void GetItemConstraintCurrentValue(CXTPPropertyGridItem* item, Qz_WString& out);
  void GetItemConstraintCurrentData(CXTPPropertyGridItem* item, DWORD& out);

  void SetItemString(CXTPPropertyGridItem* item, CString value) { item->SetValue(value); }
  void GetItemString(CXTPPropertyGridItem* item, CString& out) { out = item->GetValue(); }
  void SetItemBool(CXTPPropertyGridItemBool* item, int value) { item->SetBool(value); }
  void GetItemBool(CXTPPropertyGridItemBool* item, int& out) { out = item->GetBool(); }
  void SetItemColor(CXTPPropertyGridItemColor* item, COLORREF value) { item->SetColor(value); }
  void GetItemColor(CXTPPropertyGridItemColor* item, COLORREF& out) { out = item->GetColor(); }
  void SetItemFont(CPropertyGridItemFont* item, LOGFONTW value) { item->SetFont(value); }
  void GetItemFont(CPropertyGridItemFont* item, LOGFONTW& out) { item->GetFont(&out); }

  BOOL SetItemValue(CXTPPropertyGridItem* item, QZ_VARTYPE type, Qz_WString text);
  BOOL GetItemValue(CXTPPropertyGridItem* item, QZ_VARTYPE type, Qz_WString& out);

  // Choice lists from the project model: each first removes the list's
  // entries, and answers FALSE (changing nothing) for a null list.
  // Domains by their full names ("a", "a.b", ...), depth first.
  BOOL MakeDomainCombo(CXTPPropertyGridItemConstraints* list, Qz_PlatformGlobal* global);
  // The form's dataset components, then the global's, each id once; type
  // 11 ends with "__VARBIND__" except for grids and tree views.
  BOOL MakeDatasetCombo(CXTPPropertyGridItemConstraints* list, QZ_VARTYPE type, Qz_Component* component,
                        Qz_PlatformGlobal* global);
  // The columns of the dataset the component's dataset row (13 for type
  // 14, else 11) names, or the variable ids for "__VARBIND__".
  BOOL MakeColumnCombo(CXTPPropertyGridItemConstraints* list, QZ_VARTYPE type, Qz_Component* component,
                       Qz_AppGroup* group, Qz_PlatformGlobal* global);
  BOOL MakeStyleCombo(CXTPPropertyGridItemConstraints* list, Qz_PlatformGlobal* global);
  BOOL MakeImeModeCombo(CXTPPropertyGridItemConstraints* list);
  // The form's images, the group's (with a global) and the project's, each
  // id once with its index in its own list.
  BOOL MakeImageCombo(CXTPPropertyGridItemConstraints* list, Qz_PlatformGlobal* global, Qz_AppGroup* group,
                      Qz_Component* component);
  // Data objects of the form and the global, then their dataset components
  // without a data object (m_strObjectID left out).
  BOOL MakeDataObjectCombo(CXTPPropertyGridItemConstraints* list, Qz_Component* component,
                           Qz_PlatformGlobal* global);

  // One property of a component as one item (by its type code), under
  // parent; the item data is (type << 16) | (index & 0xFFFF), a font's
  // 0x60000 | index. Null when nothing was added.
  CXTPPropertyGridItem* AddProp(QZ_VARTYPE type, LPCWSTR name, LPCWSTR description, Qz_Variant value,
                                CXTPPropertyGridItem* parent, int index, LPCWSTR enumText, Qz_Component* component,
                                Qz_AppGroup* group, Qz_PlatformGlobal* global, Qz_Variant* defaultValue = nullptr);
  CXTPPropertyGridItem* AddPropGen(QZ_VARTYPE type, LPCWSTR name, LPCWSTR description, Qz_Variant value,
                                   CXTPPropertyGridItem* parent, int index, Qz_Component* component,
                                   Qz_AppGroup* group, Qz_PlatformGlobal* global, Qz_Variant* defaultValue = nullptr);
  CXTPPropertyGridItem* AddPropEnum(QZ_VARTYPE type, LPCWSTR name, LPCWSTR description, Qz_Variant value,
                                    CXTPPropertyGridItem* parent, int index, LPCWSTR enumText,
                                    Qz_Component* component, Qz_AppGroup* group, Qz_PlatformGlobal* global);
  CXTPPropertyGridItem* AddPropFont(QZ_VARTYPE type, LPCWSTR name, LPCWSTR description, Qz_Variant value,
                                    CXTPPropertyGridItem* parent, int index, Qz_Component* component,
                                    Qz_AppGroup* group, Qz_PlatformGlobal* global);

  int m_bReadOnly;
  Qz_WString m_strObjectID;

 private:
  void SetDomainList(Qz_DomainElemList* elements, Qz_WStrList& names, Qz_WString prefix);
  void FinishPropItem(CXTPPropertyGridItem* item, QZ_VARTYPE type, LPCWSTR description, int index);
  CPropertyGridItemColorCombo* AddColorProp(LPCWSTR name, LPCWSTR description, const Qz_WString& text,
                                            CXTPPropertyGridItem* parent, Qz_Component* component,
                                            Qz_PlatformGlobal* global, Qz_Variant* defaultValue);
};
