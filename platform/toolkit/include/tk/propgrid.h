// The property grid: a window of categories and items with a caption column
// and a value column, in-place editing through a shared edit, a button and a
// drop-down list, notifications to the owner, and the item kinds.
#pragma once
#include "controls.h"
#include <memory>
#include <vector>

class CXTPPropertyGrid;
class CTkPropertyGridView;
class CXTPPropertyGridItem;
class CXTPPropertyGridInplaceEdit;

// Notification codes of XTPWM_PROPERTYGRID_NOTIFY (wParam; lParam = the item).
// 4, 15 and 16 are never sent by the toolkit: they belong to editors built on it.
#define TKPGN_SORTCHANGED 1
#define TKPGN_SELCHANGED 2
#define XTP_PGN_ITEMVALUE_CHANGED 3
#define TKPGN_INPLACEBUTTON 5
#define TKPGN_EXPANDCHANGED 7
#define TKPGN_ROWDBLCLICK 9
#define TKPGN_EDITENDED 12

// Sort modes.
#define TK_SORT_CATEGORIZED 0
#define TK_SORT_ALPHABETICAL 1
#define TK_SORT_NONE 2

// Item flags.
#define TK_PGI_EDIT 1
#define TK_PGI_EXPANDBUTTON 2
#define TK_PGI_COMBOBUTTON 4

// One entry of an item's choice list.
class TK_API CXTPPropertyGridItemConstraint {
 public:
  CXTPPropertyGridItemConstraint(LPCWSTR name, DWORD data, int image, int index);
  const CString& GetName() const { return m_strName; }
  void SetName(LPCWSTR name) { m_strName = name; }
  DWORD GetData() const { return m_dwData; }
  void SetData(DWORD data) { m_dwData = data; }
  int GetImage() const { return m_nImage; }
  int GetIndex() const { return m_nIndex; }

 private:
  friend class CXTPPropertyGridItemConstraints;
  CString m_strName;
  DWORD m_dwData;
  int m_nImage;
  int m_nIndex;
};

// The choice list of an item.
class TK_API CXTPPropertyGridItemConstraints {
 public:
  explicit CXTPPropertyGridItemConstraints(CXTPPropertyGridItem* item);
  ~CXTPPropertyGridItemConstraints();
  // Adds an entry at the end; the item's OnConstraintsChanged runs once after it.
  CXTPPropertyGridItemConstraint* AddConstraint(LPCWSTR text, DWORD data = 0, int image = -1);
  int GetCount() const { return (int)m_entries.size(); }
  CXTPPropertyGridItemConstraint* GetAt(int i) const;
  // Index of the first entry whose text equals text, or -1.
  int FindConstraint(LPCWSTR text, BOOL noCase = TRUE) const;
  // The current entry (-1 none).
  int GetCurrent() const { return m_nCurrent; }
  void SetCurrent(int index);
  void RemoveAll();
  CXTPPropertyGridItem* GetItem() const { return m_pItem; }

 private:
  CXTPPropertyGridItem* m_pItem;
  std::vector<CXTPPropertyGridItemConstraint*> m_entries;
  int m_nCurrent = -1;
};

// The ordered children of a grid or an item.
class TK_API CTkPropertyGridItems {
 public:
  int GetCount() const { return (int)m_items.size(); }
  CXTPPropertyGridItem* GetAt(int i) const;
  int Find(const CXTPPropertyGridItem* item) const;

 private:
  friend class CXTPPropertyGridItem;
  friend class CXTPPropertyGrid;
  std::vector<CXTPPropertyGridItem*> m_items;
};

// Tells whether an item still exists in its grid after its owner heard of
// something: an owner may rebuild the grid inside its notification handler.
class TK_API CTkItemWatch {
 public:
  explicit CTkItemWatch(CXTPPropertyGridItem* item);
  BOOL Alive() const;

 private:
  std::shared_ptr<bool> m_alive;
  CXTPPropertyGridItem* m_pItem;
  CXTPPropertyGrid* m_pGrid;
};

// The grid's in-place edit. One object serves many items: Create places it
// over the value cell of an item of any grid.
class TK_API CXTPPropertyGridInplaceEdit : public CEdit {
  DECLARE_DYNAMIC(CXTPPropertyGridInplaceEdit)
 public:
  CXTPPropertyGridInplaceEdit();
  virtual ~CXTPPropertyGridInplaceEdit();

  // Shows the edit over rect of the item's grid view with its value as text.
  // An edit another grid holds is committed there and taken over.
  virtual void Create(CXTPPropertyGridItem* item, CRect rect);
  // The text Esc restores.
  virtual void SetValue(LPCWSTR value);
  const CString& GetValue() const { return m_strValue; }
  virtual void HideWindow();
  CXTPPropertyGridItem* GetItem() const { return m_pItem; }
  // The grid view the edit is placed in now (null when none).
  CTkPropertyGridView* GetView() const { return m_pView; }
  BOOL IsOpen() const;
  // The text as a value: the line breaks of a multi-line edit as "\n".
  CString GetEditText() const;
  // Forgets the item (it is going away); the window is hidden.
  void ClearItem();
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // Handlers a derived edit falls back to.
  virtual void OnChar(UINT ch, UINT repeat, UINT flags);
  virtual void OnKeyDown(UINT key, UINT repeat, UINT flags);
  virtual void OnSetFocus(CWnd* old);
  virtual void OnLButtonDblClk(UINT flags, CPoint point);

 protected:
  void MaskCut() { Default(); }
  void MaskPaste() { Default(); }
  void MaskClear() { Default(); }
  void MaskUndo() { Default(); }
  void MaskCopy() { Default(); }
  // Picks the next entry of a locked list that begins with ch (0: any).
  BOOL PickNextConstraint(wchar_t ch);

  CXTPPropertyGridItem* m_pItem = nullptr;
  CTkPropertyGridView* m_pView = nullptr;
  CString m_strValue;
  BOOL m_bMultiLine = FALSE;
};

// The button at the right of the value cell: "..." or a drop-down arrow.
class TK_API CTkInplaceButton : public CWnd {
  DECLARE_DYNAMIC(CTkInplaceButton)
 public:
  CTkInplaceButton();
  virtual ~CTkInplaceButton();
  void Create(CXTPPropertyGridItem* item, CRect rect);
  void HideWindow();
  CXTPPropertyGridItem* GetItem() const { return m_pItem; }
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Paint();
  CXTPPropertyGridItem* m_pItem = nullptr;
  BOOL m_bPressed = FALSE;
};

// The drop-down list of an item's entries, under the value cell (above when
// there is no room), at most 12 rows. It never takes the focus or the
// activation: the editor (or the view) keeps both and hands it its keys.
class TK_API CTkInplaceList : public CWnd {
  DECLARE_DYNAMIC(CTkInplaceList)
 public:
  CTkInplaceList();
  virtual ~CTkInplaceList();
  void Create(CXTPPropertyGridItem* item, CRect valueRect);
  void Close();
  BOOL IsOpen() const { return m_hWnd && ::IsWindowVisible(m_hWnd); }
  // Chooses entry i as if the user clicked it (commits).
  void Pick(int index);
  // A key the window with the focus got while the list is open: TRUE when
  // the list took it (moving, choosing, closing).
  BOOL OnOwnerKey(UINT key, BOOL alt);
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // Draws an entry through the item (the owner reflects WM_DRAWITEM here).
  virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void DrawEntry(const DRAWITEMSTRUCT* dis);

 private:
  CXTPPropertyGridItem* m_pItem = nullptr;
  BOOL m_bClosing = FALSE;
};

// One row of the grid: a category or an item. Items derive from it and
// override the hooks below.
class TK_API CXTPPropertyGridItem : public CCmdTarget {
  DECLARE_DYNAMIC(CXTPPropertyGridItem)
 public:
  CXTPPropertyGridItem(const CString& caption, LPCWSTR value = nullptr, CString* bind = nullptr);
  CXTPPropertyGridItem(UINT id, LPCWSTR value = nullptr, CString* bind = nullptr);
  virtual ~CXTPPropertyGridItem();

  // Structure
  CXTPPropertyGridItem* AddChildItem(CXTPPropertyGridItem* item);
  CTkPropertyGridItems* GetChildren() { return &m_children; }
  BOOL HasChildren() const { return m_children.GetCount() > 0; }
  BOOL HasChilds() const { return HasChildren(); }
  CXTPPropertyGridItem* GetParentItem() const { return m_pParent; }
  CXTPPropertyGrid* GetGrid() const { return m_pGrid; }
  BOOL IsCategory() const { return m_bCategory; }
  void Expand();
  void Collapse();
  BOOL IsExpanded() const { return m_bExpanded; }
  // Selects the item and shows its editor.
  void Select();
  BOOL IsSelected() const;
  // Removes and deletes the item (and its children).
  void Remove();
  // Nesting level: 0 for categories and for items at the root of the rows.
  int GetIndent() const;

  // Texts and state
  UINT GetID() const { return m_nID; }
  const CString& GetCaption() const { return m_strCaption; }
  void SetCaption(LPCWSTR caption);
  const CString& GetDescription() const { return m_strDescription; }
  void SetDescription(LPCWSTR description) { m_strDescription = description; }
  const CString& GetValue() const { return m_strValue; }
  // Sets the value text by program: never notifies; writes the bound string.
  virtual void SetValue(CString value);
  const CString& GetDefaultValue() const { return m_strDefaultValue; }
  void SetDefaultValue(LPCWSTR value) { m_strDefaultValue = value; }
  virtual void ResetValue();
  DWORD_PTR GetItemData() const { return m_dwData; }
  void SetItemData(DWORD_PTR data) { m_dwData = data; }
  UINT GetFlags() const { return m_nFlags; }
  void SetFlags(UINT flags);
  BOOL GetReadOnly() const { return m_bReadOnly; }
  void SetReadOnly(BOOL readOnly = TRUE);
  CXTPPropertyGridItemConstraints* GetConstraints() { return &m_constraints; }
  // On: only entries of the list may be chosen (the edit is locked).
  void SetConstraintEdit(BOOL on) { m_bConstraintEdit = on; }
  BOOL GetConstraintEdit() const { return m_bConstraintEdit; }
  // On (default): Delete/Backspace in a locked edit commit an empty value.
  void SetComboTextDelete(BOOL on) { m_bComboTextDelete = on; }
  BOOL GetComboTextDelete() const { return m_bComboTextDelete; }
  void SetMultiLinesCount(int lines);
  int GetMultiLinesCount() const { return m_nLines; }
  // The text the editor opens with this time (instead of the value text).
  void SetEditText(LPCWSTR text) { m_strEditText = text; m_bEditText = TRUE; }
  void EnableAutomation() {}

  // Hooks
  virtual CRect GetValueRect();
  virtual BOOL OnDrawItemValue(CDC& dc, CRect rect);
  virtual void OnDrawItemConstraint(CDC* dc, CXTPPropertyGridItemConstraint* constraint, CRect rect, BOOL selected);
  virtual BOOL OnRequestEdit();
  virtual BOOL OnAfterEdit(CString& text);
  virtual void OnSelect();
  virtual void OnDeselect();
  virtual void OnConstraintsChanged();
  virtual void OnInplaceButtonDown();
  virtual void OnValueChanged(CString value);
  virtual void OnCancelEdit();
  virtual CXTPPropertyGridInplaceEdit& GetInplaceEdit();

  // The commit sequence for a text the user confirmed (editor, list or an
  // item's dialog): 12, OnAfterEdit, OnValueChanged (3) when it changed.
  // One commit at a time per grid; afterwards the editor shows the value the
  // item kept. Nothing of the item is touched once its owner removed it.
  void CommitText(const CString& text);
  CTkPropertyGridView* GetGridView() const;
  // The editing text of this session (edit text, else the value text).
  CString GetEditingText() const { return m_bEditText ? m_strEditText : m_strValue; }

 protected:
  friend class CXTPPropertyGrid;
  friend class CTkPropertyGridView;
  friend class CTkItemWatch;
  void Init(LPCWSTR value, CString* bind);
  void SetGridRecursive(CXTPPropertyGrid* grid);

  // Turns false when the item is deleted (see CTkItemWatch).
  std::shared_ptr<bool> m_pAlive = std::make_shared<bool>(true);

  CXTPPropertyGrid* m_pGrid = nullptr;
  CXTPPropertyGridItem* m_pParent = nullptr;
  CTkPropertyGridItems m_children;
  CXTPPropertyGridItemConstraints m_constraints;
  CString m_strCaption, m_strDescription, m_strValue, m_strDefaultValue, m_strEditText;
  CString* m_pBind = nullptr;
  UINT m_nID = 0;
  DWORD_PTR m_dwData = 0;
  UINT m_nFlags = TK_PGI_EDIT;
  BOOL m_bReadOnly = FALSE;
  BOOL m_bConstraintEdit = FALSE;
  BOOL m_bComboTextDelete = TRUE;
  BOOL m_bCategory = FALSE;
  BOOL m_bExpanded = FALSE;
  BOOL m_bEditText = FALSE;
  int m_nLines = 1;
};

// The rows of a grid.
class TK_API CTkPropertyGridView : public CWnd {
  DECLARE_DYNAMIC(CTkPropertyGridView)
 public:
  CTkPropertyGridView();
  virtual ~CTkPropertyGridView();
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // Sends the notification to the grid's owner and answers its result.
  LRESULT SendNotifyMessage(WPARAM code, LPARAM item);
  CXTPPropertyGrid* GetGrid() const { return m_pGrid; }
  // The row rectangle of a shown item (empty when not shown).
  CRect GetItemRect(CXTPPropertyGridItem* item);
  int GetRowCount() { return (int)Rows().size(); }
  CXTPPropertyGridItem* GetRow(int i) { return Rows()[i]; }
  int GetRowHeight() const { return m_nRowHeight; }
  int GetDividerPos() const { return m_nDivider; }
  // Moves the divider, kept inside the view.
  void SetDividerPos(int x);
  int GetTopIndex() const { return m_nTop; }
  CXTPPropertyGridItem* HitTest(CPoint pt);
  CTkInplaceButton& GetInplaceButton() { return m_button; }
  CTkInplaceList& GetInplaceList() { return m_list; }
  CXTPPropertyGridInplaceEdit& GetInplaceEdit() { return m_edit; }
  // The edit now placed in this view (null when none is shown).
  CXTPPropertyGridInplaceEdit* GetActiveEdit() const { return m_pActiveEdit; }

  // Internals used by the items and in-place pieces.
  // Marks the rows for a rebuild; they are rebuilt once, when next needed,
  // so a batch of additions costs one rebuild.
  void Refresh();
  void SelectItem(CXTPPropertyGridItem* item, BOOL notify = TRUE);
  // Commits the open editor's text (12, 3 when it changed).
  void CommitEdit();
  BOOL IsCommitting() const { return m_bCommitting; }
  // Hides the editor, button and list without commit.
  void HideEditors();
  // Places the selected item's editor again (after a move, a size or a
  // change of its flags), keeping what the user typed. Without always, only
  // when the editor or the button is shown.
  void ReopenEditor(BOOL always = FALSE);
  // The editor shows the item's value again (after a commit).
  void SyncEditor(CXTPPropertyGridItem* item);
  // The button of the selected item as F4 or Alt+Down press it: nothing for
  // a category or a read-only item.
  void PressButton(CXTPPropertyGridItem* item);
  void MoveSelection(int delta);
  void ToggleByUser(CXTPPropertyGridItem* item);
  void EnsureVisible(CXTPPropertyGridItem* item);
  void SetActiveEdit(CXTPPropertyGridInplaceEdit* edit);
  // Another grid takes the shared edit: what was typed here is committed
  // and the edit is no longer this view's.
  void EditTaken(CXTPPropertyGridInplaceEdit* edit);
  void ItemRemoved(CXTPPropertyGridItem* item);
  int IndexOf(CXTPPropertyGridItem* item);
  CFont* GetItemFont() { return &m_font; }
  CFont* GetBoldFont() { return &m_fontBold; }

 protected:
  friend class CXTPPropertyGrid;
  friend class CXTPPropertyGridItem;
  const std::vector<CXTPPropertyGridItem*>& Rows();
  void RebuildRows();
  void Paint(CDC& dc);
  void DrawRow(CDC& dc, CXTPPropertyGridItem* item, CRect rc);
  void UpdateScroll();
  int RowHeightOf(CXTPPropertyGridItem* item) const;
  int ClientHeight() const;
  // The greatest top row: the rows from it to the end fill the view.
  int MaxTop();
  // Whether the item's row is at least partly in the view when top is the top row.
  BOOL RowShownFrom(CXTPPropertyGridItem* item, int top);
  // The editor of this view is open for item.
  BOOL EditorOpenFor(CXTPPropertyGridItem* item) const;
  void OnLButtonDown(CPoint pt);
  void OnLButtonDblClk(CPoint pt);
  BOOL OnKey(UINT key);
  void OnCharKey(UINT ch);
  void OnWheel(int delta);
  void Scroll(int rows);
  void SetTop(int top);
  void EndDividerDrag();
  void MakeFonts();
  CRect ExpandBoxRect(CXTPPropertyGridItem* item, const CRect& row) const;

  CXTPPropertyGrid* m_pGrid = nullptr;
  std::vector<CXTPPropertyGridItem*> m_rows;
  BOOL m_bRowsDirty = FALSE;
  CXTPPropertyGridItem* m_pSelected = nullptr;
  CXTPPropertyGridInplaceEdit m_edit;
  CXTPPropertyGridInplaceEdit* m_pActiveEdit = nullptr;
  CTkInplaceButton m_button;
  CTkInplaceList m_list;
  CFont m_font, m_fontBold;
  int m_nRowHeight = 18;
  // The divider put inside the client from the place asked for.
  void FitDivider();
  int m_nDivider = -1;
  // The place asked for (a drag, the auto-fit, half the first width): the
  // divider is kept inside the client from it, so a view made narrow for a
  // moment (a pane sliding out) gets its column back when it widens.
  int m_nWantedDivider = -1;
  int m_nTop = 0;
  int m_nWheel = 0;  // wheel turns not yet worth a row
  BOOL m_bDragDivider = FALSE;
  BOOL m_bCommitting = FALSE;
};

// The grid window: the row view and the help pane below it.
class TK_API CXTPPropertyGrid : public CWnd {
  DECLARE_DYNAMIC(CXTPPropertyGrid)
 public:
  CXTPPropertyGrid();
  virtual ~CXTPPropertyGrid();
  virtual BOOL Create(const RECT& rect, CWnd* parent, UINT id,
                      DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER);
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  CXTPPropertyGridItem* AddCategory(LPCWSTR caption);
  CXTPPropertyGridItem* AddCategory(UINT id);
  CTkPropertyGridItems* GetCategories() { return &m_categories; }
  // Removes every category and item; an open editor is discarded unnotified.
  void ResetContent();
  CXTPPropertyGridItem* GetSelectedItem() const { return m_view.m_pSelected; }
  void SetPropertySort(int sort);
  int GetPropertySort() const { return m_nSort; }
  void ShowHelp(BOOL show = TRUE);
  BOOL IsHelpVisible() const { return m_bHelp; }
  void SetHelpHeight(int height);
  // Moves the divider so the widest shown caption fits (15-70 % of the width);
  // flag non-zero repaints and re-places an open editor.
  void AutoFitColumnSize(int flag = 1);
  CTkPropertyGridView& GetGridView() { return m_view; }
  // The window notifications go to (the parent unless set).
  void SetOwner(CWnd* owner) { m_hOwner = owner ? owner->GetSafeHwnd() : nullptr; }
  HWND GetNotifyWindow() const;
  virtual void Reposition(int cx, int cy);

 protected:
  friend class CTkPropertyGridView;
  friend class CXTPPropertyGridItem;
  void PaintHelp(CDC& dc);
  CRect HelpRect() const;
  CTkPropertyGridView m_view;
  CTkPropertyGridItems m_categories;
  int m_nSort = TK_SORT_CATEGORIZED;
  BOOL m_bHelp = TRUE;
  int m_nHelpHeight = 58;
  HWND m_hOwner = nullptr;
  BOOL m_bResetting = FALSE;
};

// ---------------------------------------------------------------------------
// Item kinds
// ---------------------------------------------------------------------------

// True/false: a locked list of the two texts.
class TK_API CXTPPropertyGridItemBool : public CXTPPropertyGridItem {
  DECLARE_DYNAMIC(CXTPPropertyGridItemBool)
 public:
  CXTPPropertyGridItemBool(const CString& caption, BOOL value = FALSE, BOOL* bind = nullptr);
  CXTPPropertyGridItemBool(UINT id, BOOL value = FALSE, BOOL* bind = nullptr);
  void SetTrueFalseText(LPCWSTR trueText, LPCWSTR falseText);
  // -1 empty, 0 the false text (no case) or "0", 1 otherwise.
  int GetBool() const;
  // -1 empty, 0 the false text, else the true text.
  void SetBool(int value);
  virtual void SetValue(CString value) override;

 protected:
  void InitBool(BOOL value, BOOL* bind);
  CString m_strTrue = L"True", m_strFalse = L"False";
  BOOL* m_pBindBool = nullptr;
};

// A list of entries with data; the value is the current entry's data.
class TK_API CXTPPropertyGridItemEnum : public CXTPPropertyGridItem {
  DECLARE_DYNAMIC(CXTPPropertyGridItemEnum)
 public:
  CXTPPropertyGridItemEnum(const CString& caption, long value = 0, long* bind = nullptr);
  CXTPPropertyGridItemEnum(UINT id, long value = 0, long* bind = nullptr);
  long GetEnum() const;
  void SetEnum(long value);
  virtual void SetValue(CString value) override;
  virtual void OnConstraintsChanged() override;

 protected:
  long m_nValue;
  long* m_pBindEnum = nullptr;
  // The value was given as a number whose entry does not exist yet: it shows
  // once the entry is added. A value text set by program ends the wait.
  BOOL m_bEnumPending = TRUE;
};

// A whole number; an empty value text is allowed and reads 0.
class TK_API CXTPPropertyGridItemNumber : public CXTPPropertyGridItem {
  DECLARE_DYNAMIC(CXTPPropertyGridItemNumber)
 public:
  CXTPPropertyGridItemNumber(const CString& caption, long value = 0, long* bind = nullptr);
  CXTPPropertyGridItemNumber(UINT id, long value = 0, long* bind = nullptr);
  long GetNumber() const;
  void SetNumber(long value);
  virtual BOOL OnAfterEdit(CString& text) override;
  virtual void SetValue(CString value) override;

 protected:
  long* m_pBindNumber = nullptr;
};

// A real number, shown with format or the shortest text that reads back.
class TK_API CXTPPropertyGridItemDouble : public CXTPPropertyGridItem {
  DECLARE_DYNAMIC(CXTPPropertyGridItemDouble)
 public:
  CXTPPropertyGridItemDouble(const CString& caption, double value = 0, LPCWSTR format = nullptr,
                             double* bind = nullptr);
  CXTPPropertyGridItemDouble(UINT id, double value = 0, LPCWSTR format = nullptr, double* bind = nullptr);
  double GetDouble() const;
  void SetDouble(double value);
  virtual BOOL OnAfterEdit(CString& text) override;
  virtual void SetValue(CString value) override;

 protected:
  CString Format(double value) const;
  CString m_strFormat;
  double* m_pBindDouble = nullptr;
};

// An RGB colour shown as "#RRGGBB" after a swatch; "..." opens the colour dialog.
class TK_API CXTPPropertyGridItemColor : public CXTPPropertyGridItem {
  DECLARE_DYNAMIC(CXTPPropertyGridItemColor)
 public:
  CXTPPropertyGridItemColor(const CString& caption, COLORREF value = 0, COLORREF* bind = nullptr);
  CXTPPropertyGridItemColor(UINT id, COLORREF value = 0, COLORREF* bind = nullptr);
  COLORREF GetColor() const { return m_clrValue; }
  void SetColor(COLORREF value);
  // "#RRGGBB" or "r,g,b": TRUE and the colour.
  static BOOL StringToColor(const CString& text, COLORREF* colour);
  static CString ColorToString(COLORREF colour);
  virtual BOOL OnDrawItemValue(CDC& dc, CRect rect) override;
  virtual BOOL OnAfterEdit(CString& text) override;
  virtual void OnInplaceButtonDown() override;
  virtual void SetValue(CString value) override;
  virtual CRect GetValueRect() override;

 protected:
  COLORREF m_clrValue;
  COLORREF* m_pBindColor = nullptr;
};

// A file path; "..." opens the open-file dialog at the value.
class TK_API CXTPPropertyGridItemFileBox : public CXTPPropertyGridItem {
  DECLARE_DYNAMIC(CXTPPropertyGridItemFileBox)
 public:
  CXTPPropertyGridItemFileBox(const CString& caption, LPCWSTR value = nullptr, CString* bind = nullptr);
  CXTPPropertyGridItemFileBox(UINT id, LPCWSTR value = nullptr, CString* bind = nullptr);
  // filter: "Desc|*.x||"; empty = all files.
  void SetFilter(LPCWSTR defaultExt, LPCWSTR filter);
  virtual void OnInplaceButtonDown() override;

 protected:
  CString m_strDefExt, m_strFilter;
};

// A folder; "..." opens the folder browser at the value.
class TK_API CXTPPropertyGridItemFolder : public CXTPPropertyGridItem {
  DECLARE_DYNAMIC(CXTPPropertyGridItemFolder)
 public:
  CXTPPropertyGridItemFolder(const CString& caption, LPCWSTR value = nullptr, CString* bind = nullptr);
  CXTPPropertyGridItemFolder(UINT id, LPCWSTR value = nullptr, CString* bind = nullptr);
  virtual void OnInplaceButtonDown() override;
};
