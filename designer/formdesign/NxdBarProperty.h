// The property bar of the designer's Properties pane: the object selector
// of the bound view's objects, the property grid in its sorted, categorized
// and event modes, the common rows of a multi-selection, and the edits that
// go back through the bound view. The bar keeps no data of its own: it reads
// the shown objects through the object list and hands every change to the
// view it is bound to (INxdPropertyBarHost).
#pragma once

#include <tk/toolkit.h>

#include "propgrid/PropertyGrid.h"

#include "NxdCompList.h"
#include "NxdFormViewServices.h"

#include <vector>

// The bar's mode.
enum PropertyBarMode {
  NXD_PROPBAR_SORTED = 0,
  NXD_PROPBAR_CATEGORIZED = 1,
  NXD_PROPBAR_EVENTS = 2,
};

// The categories of the property rows, in the order the grid shows them
// (a row's category number indexes it).
const int NXD_PROPERTY_CATEGORY_COUNT = 6;
extern const wchar_t* const PropertyCategoryTable[NXD_PROPERTY_CATEGORY_COUNT];

// The word every property item carries: the property's type in the high
// half, the page flag in the low half.
inline DWORD_PTR NxdGridItemData(int type, int pageFlag) { return ((DWORD_PTR)(type & 0xFFFF) << 16) | (pageFlag & 0xFFFF); }
inline int NxdGridItemType(CXTPPropertyGridItem* item) { return (int)((item->GetItemData() >> 16) & 0xFFFF); }
inline int NxdGridItemPage(CXTPPropertyGridItem* item) { return (int)(item->GetItemData() & 0xFFFF); }

// Types that are never shown, as property or as event.
inline bool NxdIsHiddenRowType(int type) { return type == QZ_VT_HIDDEN || type == QZ_VT_HIDDENCONTENTS; }

class QzCeSvcWrapper;
// A tab page's contents as a contents editor takes them: the "TabPage"
// element (anywhere in the text) becomes a bare "Contents" element; other
// texts come back unchanged.
Qz_WString NxdTabPageAsContents(const Qz_WString& text, UINT codePage);

// The selector entry of an object: "path type".
Qz_WString NxdSelectorEntryText(const Qz_NxdCompItem* item);

// The object selector: an owner-drawn flat combo box whose entries show the
// path in bold and the type after it.
class Qz_PropCombo : public CXTFlatComboBox {
 public:
  Qz_PropCombo();
  virtual ~Qz_PropCombo();
  // The font of the entries (the editor's "General" row); the dialog's font
  // until set.
  void SetEntryFont(const LOGFONTW& font);
  // The index of the entry with exactly this text (letter case ignored), or -1.
  int FindEntry(const wchar_t* text) const;
  virtual void DrawItem(LPDRAWITEMSTRUCT dis) override;
  virtual void MeasureItem(LPMEASUREITEMSTRUCT mis) override;

 protected:
  afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
  afx_msg void OnDestroy();
  void MakeFonts(CDC* dc);
  CFont m_font, m_fontBold;
  CBrush m_brushBack;
  LOGFONTW m_lfEntry;
  BOOL m_bEntryFont = FALSE;
  DECLARE_MESSAGE_MAP()
};

// The bar's property grid; it knows the object it shows.
class Qz_NxdOpTree : public CPropertyGrid {
 public:
  Qz_NxdOpTree() = default;
  Qz_NxdCompItem* m_pCurrent = nullptr;  // not owned
};

class CBarProperty : public CXTResizeDialog {
 public:
  explicit CBarProperty(CWnd* parent = nullptr);
  virtual ~CBarProperty();
  // Makes the bar's window as a child of the frame (or a test's host).
  BOOL CreateBar(CWnd* parent);

  // Binding.
  int AttachFormView(INxdPropertyBarHost* view, int force);
  void AttachGlobalView(INxdPropertyBarHost* view);
  void SetObjectList(Qz_NxdCompList* list) { m_pList = list; }
  INxdPropertyBarHost* GetBoundView() const { return m_pFormView ? m_pFormView : m_pGlobalView; }

  // The selector.
  void AddObject(Qz_NxdCompItem* item, int select);
  void RemoveObject(const wchar_t* text, Qz_NxdCompItem* item);
  int RenameObject(Qz_NxdCompItem* item, const wchar_t* newName);
  void RenameChildEntries(Qz_NxdCompItem* container);

  // What is shown.
  void SelectObject(Qz_NxdCompItem* item, int force);
  int ShowMultiSelection(int kind);
  void Clear(int all);
  void RefreshValues();
  void RefreshEventValues();
  void RefreshPositionValues();
  void RefreshStyleCombos();
  void SetReadOnly(int flag);
  void SetMode(int mode);
  int GetMode() const { return m_nMode; }
  Qz_NxdCompItem* GetCurrentObject() const { return m_grid.m_pCurrent; }
  // The object of the selector's selected entry, or null.
  Qz_NxdCompItem* GetSelectorObject();

  // Edits.
  // What is typed in the grid's open editor goes to the bound view, as
  // leaving the field would (before a close asks about unsaved changes).
  // 0 when the view refused it: the row shows the kept value again and the
  // close stops, as leaving the field would stay in the bar.
  int ApplyPendingEdit();
  int OnValueChanged(int code, CXTPPropertyGridItem* item);
  int ApplyEditedValue(CXTPPropertyGridItem* item);
  int OnItemButton(CXTPPropertyGridItem* item);
  int PickDomain(CXTPPropertyGridItem* item);
  int EditTextProperty(CXTPPropertyGridItem* item);
  int EditPersistData(CXTPPropertyGridItem* item);
  int EditContentsProperty(CXTPPropertyGridItem* item);
  int EditContents(Qz_NxdCompItem* item, Qz_WString& xml);
  int OnEventValueChanged(CXTPPropertyGridItem* item, int create);
  int FindIdInSource(Qz_NxdCompItem* item, int from);
  // Contents and text editing: the editor module of the component's type, or
  // the plain dialog ("Contents Edit", "Text Edit"); IDOK or 1 when changed.
  int EditText(Qz_NxdCompItem* item, Qz_WString& text);
  int RunContentsDialog(Qz_WString& text, const wchar_t* title);
  int RunContentsEditor(QzCeSvcWrapper& editor, Qz_NxdCompItem* item, Qz_WString& xml);
  UINT EditorCodePage();
  Qz_WString ItemTextForEdit(CXTPPropertyGridItem* gridItem, Qz_WString& caption, int& pageFlag);
  int ApplyEditedText(const Qz_WString& caption, Qz_WString& text, int pageFlag);

  // The pieces, for the frame and the tests.
  Qz_PropCombo& GetSelector() { return m_selector; }
  Qz_NxdOpTree& GetGrid() { return m_grid; }
  CTkToolBar& GetToolBar() { return m_toolBar; }
  const std::vector<Qz_NxdCompItem*>& GetSelectedObjects() const { return m_selected; }
  // The first item with the caption (letter case ignored), at any depth.
  CXTPPropertyGridItem* FindItemByCaption(const wchar_t* caption);

  // Event handlers of the events mode: created with their default name,
  // bound, gone to; names checked; the handler a double click bound shown.
  int CreateEventHandler(CXTPPropertyGridItem* item, const wchar_t* eventName, const wchar_t* name,
                         const wchar_t* head);
  int GotoHandler(const wchar_t* name, int activate);
  int ValidateFunctionName(const wchar_t* name);
  void ShowEventHandler(Qz_NxdCompItem* entry, const wchar_t* eventName, const wchar_t* handler);
  Qz_WString MakeDefaultHandlerName(Qz_NxdCompItem* item, Qz_WString& head);
  int BindEventFunction(Qz_NxdCompItem* target, const wchar_t* eventName, const wchar_t* name, const wchar_t* head);
  void SetEventItemValue(CXTPPropertyGridItem* item, const wchar_t* name);
  CXTPPropertyGridItem* FindEventItem(CXTPPropertyGridItem* item, const wchar_t* eventName);

  virtual BOOL OnInitDialog() override;
  virtual BOOL PreTranslateMessage(MSG* msg) override;
  virtual void OnOK() override {}
  virtual void OnCancel() override {}

 protected:
  // Filling.
  void FillProperties(Qz_NxdCompItem* item);
  void FillCommonProperties();
  BOOL BeginFill(Qz_NxdCompItem* item, int mode, CString& remembered);
  void FillEvents(Qz_NxdCompItem* item);
  void FillCommonEvents();
  void FillHandlerChoices(CXTPPropertyGridItem* item);
  void AddCategories(const std::vector<int>& used);
  CXTPPropertyGridItem* CategoryItem(int category);
  CXTPPropertyGridItem* AddPropertyItem(Qz_NxdCompItem* item, const _EXPR_OBJPROP_INFO& row,
                                        CXTPPropertyGridItem* parent, int pageFlag);
  void AddTabPageItems(Qz_NxdCompItem* item);
  void AddDescriptionItem(Qz_NxdCompItem* item);
  int HasDescription(Qz_NxdCompItem* item) const;
  // Reading values.
  int ReadValue(Qz_NxdCompItem* item, const wchar_t* name, int pageFlag, Qz_Variant& out);
  Qz_Component* ObjectOfItems(Qz_NxdCompItem* item, int pageFlag);
  void RefreshItemValue(CXTPPropertyGridItem* item, int children);
  void ShowValue(CXTPPropertyGridItem* item, const Qz_WString& text);
  void SetBoolTexts(CXTPPropertyGridItemBool* item, Qz_NxdCompItem* object);
  void SelectItemByCaption(const CString& caption);
  void FinishShowing();
  void EmptyGrid();
  // Applying.
  Qz_WString ValueTextOf(CXTPPropertyGridItem* item, int* refuse);
  void AfterApplied(CXTPPropertyGridItem* item, const Qz_WString& caption);
  void ResetItem(CXTPPropertyGridItem* item, const Qz_WString& text);
  Qz_AppGroup* Group() const;
  Qz_PlatformGlobal* Global() const;
  int Kind() const;

  afx_msg void OnSortedMode();
  afx_msg void OnCategorizedMode();
  void ShowPropertiesIn(int mode, int sort);
  afx_msg void OnEventMode();
  afx_msg void OnUpdateSortedMode(CCmdUI* ui);
  afx_msg void OnUpdateCategorizedMode(CCmdUI* ui);
  afx_msg void OnUpdateEventMode(CCmdUI* ui);
  afx_msg void OnViewSource();
  afx_msg void OnSelectorChanged();
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg LRESULT OnGridNotify(WPARAM code, LPARAM item);
  void Layout(int cx, int cy);
  void UpdateModeButtons();
  DECLARE_MESSAGE_MAP()

  CXTButton m_btnViewSource;
  Qz_PropCombo m_selector;
  Qz_NxdOpTree m_grid;
  CTkToolBar m_toolBar;
  int m_nMode = NXD_PROPBAR_SORTED;
  HACCEL m_hAccel = nullptr;
  int m_nLastIndex = -1;
  std::vector<Qz_NxdCompItem*> m_selected;
  std::vector<const _EXPR_OBJPROP_INFO*> m_commonProps;
  std::vector<const _EXPR_OBJEVENT_INFO*> m_commonEvents;
  BOOL m_bIconSet = FALSE;
  BOOL m_bUpdating = FALSE;
  INxdPropertyBarHost* m_pFormView = nullptr;
  INxdPropertyBarHost* m_pGlobalView = nullptr;
  Qz_NxdCompList* m_pList = nullptr;
  int m_nRunFlag = 0;
  int m_bReadOnly = 0;
  CXTPPropertyGridItem* m_pPending = nullptr;
  BOOL m_bEditRefused = FALSE;
  CXTPPropertyGridItem* m_categories[NXD_PROPERTY_CATEGORY_COUNT] = {};
};
