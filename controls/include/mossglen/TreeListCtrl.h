// The tree list control: a tree whose rows carry one text per column, with
// check and lock boxes, item images, an own header and selection, reporting
// to its parent through WM_NOTIFY.
#pragma once
#include <mfclayer.h>
#include "mossglen/export.h"

// Item state bits.
#define ITEMSTATE_SELECTED 0x00000001
#define ITEMSTATE_EXPANDED 0x00000002
#define ITEMSTATE_EXPANDEDONCE 0x00000004
// The three HAS bits tell which parts a row has; the value of its check or lock box is kept apart
// from them, in the upper half of the state.
#define ITEMSTATE_HASCHECK 0x00000010
#define ITEMSTATE_HASLOCK 0x00000020
#define ITEMSTATE_HASIMAGE 0x00000040
// On and off are two bits instead of one, which leaves room for a value that is neither; GetCheck
// has 2 for mixed. Code that sets one of the pair has to remove the other.
#define ITEMSTATE_CHECKED 0x00010000
#define ITEMSTATE_UNCHECKED 0x00020000
#define ITEMSTATE_LOCKED 0x01000000
#define ITEMSTATE_UNLOCKED 0x02000000

// Style bits.
#define TLSTYLE_TREE 0x00000001
#define TLSTYLE_BKBITMAP 0x00000002
#define TLSTYLE_BKCOLOR 0x00000004
#define TLSTYLE_ALTROWS 0x00000008
#define TLSTYLE_MULTISELECT 0x00000010
#define TLSTYLE_SELCOLUMN 0x00000020
#define TLSTYLE_SELUNFOCUSED 0x00000040
#define TLSTYLE_SELROW 0x00000080
#define TLSTYLE_HEADER 0x00000100
#define TLSTYLE_HGRID 0x00000200
#define TLSTYLE_VGRID 0x00000400
#define TLSTYLE_TREEGRID 0x00000800
#define TLSTYLE_HGRIDEMPTY 0x00001000
#define TLSTYLE_VGRIDEMPTY 0x00002000
#define TLSTYLE_HGRIDFULL 0x00004000
#define TLSTYLE_READONLY 0x00008000
#define TLSTYLE_LINES 0x00010000
#define TLSTYLE_ROOTLINES 0x00020000
#define TLSTYLE_BUTTONS 0x00040000
#define TLSTYLE_CHECKBOX 0x00080000
#define TLSTYLE_LOCKBOX 0x00100000
#define TLSTYLE_IMAGE 0x00200000
#define TLSTYLE_DRAG 0x01000000
#define TLSTYLE_DROP 0x02000000
#define TLSTYLE_DROPSELF 0x04000000
#define TLSTYLE_DROPROOT 0x08000000
// From here up the values coincide with window style bits: 0x10000000 is also WS_VISIBLE and
// 0x80000000 is WS_POPUP. The two sets must therefore never be mixed in one DWORD.
#define TLSTYLE_HEADERDRAG 0x10000000
#define TLSTYLE_HEADERFREEDRAG 0x20000000
#define TLSTYLE_NOCHECKPROPAGATE 0x40000000
#define TLSTYLE_NOLOCKPROPAGATE 0x80000000

// Control state bits.
#define CTRLSTATE_CREATED 0x01
#define CTRLSTATE_BUFFERED 0x02
#define CTRLSTATE_FOCUSED 0x04
#define CTRLSTATE_CAPTURED 0x08
#define CTRLSTATE_MODIFYING 0x10
#define CTRLSTATE_ENDING 0x20
#define CTRLSTATE_DRAGGING 0x40

class CTreeListItem;
class CTreeListCtrl;
class CTreeListHeaderCtrl;
class CTreeListTipCtrl;
class CTLCDragWnd;
class CTLCDropWnd;

// Item handles with a meaning of their own.
#define ITEM_ROOT ((CTreeListItem*)(ULONG_PTR)0xFFFF0001)
// These handles are marks, not addresses: nothing may be read through them. The inline getters
// below test for null alone, so a mark has to be turned into a real row before it reaches them.
#define ITEM_LAST ((CTreeListItem*)(ULONG_PTR)0xFFFF0002)
#define ITEM_FIRST ((CTreeListItem*)(ULONG_PTR)0xFFFF0003)
#define ITEM_SORT ((CTreeListItem*)(ULONG_PTR)0xFFFF0004)

// Expand codes.
#define TLEXPAND_EXPAND 0
// The expand codes are plain values, not bits. TLEXPAND_EXPAND is 0, so a code must be compared
// with ==; a test with & would never find it.
#define TLEXPAND_COLLAPSE 1
#define TLEXPAND_TOGGLE 2
#define TLEXPAND_COLLAPSERESET 3

// Hit flags.
#define TLHT_ONITEM 0x01
#define TLHT_ONITEMBUTTON 0x02
#define TLHT_ONITEMCHECK 0x04
#define TLHT_ONITEMLOCK 0x08
#define TLHT_ONITEMIMAGE 0x10
#define TLHT_ONITEMTEXT 0x20

// Column formats.
#define COLFMT_CAPTIONLEFT 0x00000001
// Each hexadecimal digit of the low half is one choice: caption across, caption down, text across,
// text down. The bits within a digit are alternatives, so a new alignment goes in together with
// the removal of the old one.
#define COLFMT_CAPTIONRIGHT 0x00000002
#define COLFMT_CAPTIONCENTER 0x00000004
#define COLFMT_CAPTIONTOP 0x00000010
#define COLFMT_CAPTIONBOTTOM 0x00000020
#define COLFMT_CAPTIONVCENTER 0x00000040
#define COLFMT_TEXTLEFT 0x00000100
#define COLFMT_TEXTRIGHT 0x00000200
#define COLFMT_TEXTCENTER 0x00000400
#define COLFMT_TEXTTOP 0x00001000
#define COLFMT_TEXTBOTTOM 0x00002000
#define COLFMT_TEXTVCENTER 0x00004000
#define COLFMT_IMAGELEFT 0x00010000
#define COLFMT_IMAGERIGHT 0x00020000
#define COLFMT_IMAGECENTER 0x00040000
#define COLFMT_CAPTION 0x00100000
#define COLFMT_SORTABLE 0x00200000
#define COLFMT_IMAGE 0x00400000
#define COLFMT_SORTASC 0x01000000
#define COLFMT_SORTDESC 0x02000000
#define COLFMT_HIDDEN 0x10000000
#define COLFMT_FIXEDWIDTH 0x20000000
// This is CAPTION (0x00100000), TEXTVCENTER (0x4000), TEXTLEFT (0x100), CAPTIONVCENTER (0x40) and
// CAPTIONCENTER (0x4) together: a centred caption over left-aligned text, with neither sorting nor
// an image. Right-aligned text in its place would be 0x00104244.
#define COLFMT_DEFAULT 0x00104144

// In-place modify kinds.
#define MODIFY_STATIC 0
#define MODIFY_EDIT 1
#define MODIFY_COMBO 2

// Notification codes.
#define TLNOTIFY_UPDATECELL ((UINT)-420)
// The cast matches the unsigned code field of NMHDR: -420 becomes 0xFFFFFE5C. Without it, a
// comparison would set a signed number against an unsigned one.
#define TLNOTIFY_UPDATEITEM ((UINT)-421)
#define TLNOTIFY_ENDMODIFY ((UINT)-422)
#define TLNOTIFY_DRAGENTER ((UINT)-423)
#define TLNOTIFY_DRAGLEAVE ((UINT)-424)
#define TLNOTIFY_DRAGOVER ((UINT)-425)
#define TLNOTIFY_DROP ((UINT)-426)
#define TLNOTIFY_CHECKING ((UINT)-427)
#define TLNOTIFY_LOCKING ((UINT)-428)
// From here down the codes equal those of the common tree view in its Unicode form, -450 being
// TVN_SELCHANGINGW for instance. The records differ, though: a handler must not read NMTREEVIEW
// from a message of this control.
#define TLNOTIFY_SELCHANGING ((UINT)-450)
#define TLNOTIFY_SELCHANGED ((UINT)-451)
#define TLNOTIFY_EXPANDING ((UINT)-454)
#define TLNOTIFY_EXPANDED ((UINT)-455)
#define TLNOTIFY_BEGINDRAG ((UINT)-456)
#define TLNOTIFY_BEGINCONTROL ((UINT)-459)
#define TLNOTIFY_ENDCONTROL ((UINT)-460)

// The header comes first so that the address in lParam serves both as an NMHDR pointer and as a
// pointer to the whole record. A handler looks at the code first and casts afterwards.
struct TreeListNotifyRecord {
  NMHDR hdr;
  CTreeListItem* pItem;
  int iCol;
};

// Here the source control stands where the other record has its item. Reading one record as the
// other would take a control for a row, so the handler has to know which of the two a code brings.
struct TreeListDropNotifyRecord {
  NMHDR hdr;
  CTreeListCtrl* pSource;
  CTreeListItem* pItem;
};

// One row of the tree.
class MOSSGLEN_API CTreeListItem {
 public:
  explicit CTreeListItem(int texts);
  virtual ~CTreeListItem();

  // Applies the state rule: expanded brings expanded-once, losing
  // expanded-once loses expanded.
  void SetState(DWORD add, DWORD remove);
  // Answers the bits themselves, not a yes or no: with a mask of several bits the result is
  // nonzero as soon as one is set. To ask for check and lock box together, compare the result with
  // the whole mask, 0x30.
  DWORD GetState(DWORD mask = 0xFFFFFFFF) const { return m_dwState & mask; }
  int GetCheck() const;  // 0, 1, 2 (mixed)
  int GetLock() const;
  // Null for a column the item has no text for.
  LPCWSTR GetText(int col) const;
  BOOL SetText(int col, LPCWSTR text);
  // The text a column shows: empty where the item has none.
  LPCWSTR GetShownText(int col) const;
  // Counts the item's own texts, which need not match the control's column count; that is why
  // GetText can answer null for a column that exists.
  int GetTextCount() const { return (int)m_arTexts.GetSize(); }

  // A row links to its parent, to one child and to both neighbours; further children are reached
  // from that child through the sibling links. Whoever inserts, moves or removes a row has to keep
  // all four links in agreement.
  CTreeListItem* m_pParent;
  CTreeListItem* m_pChild;
  CTreeListItem* m_pPrev;
  CTreeListItem* m_pNext;
  int m_nLevel;
  // The row itself is included, as GetCount() shows by taking one off the root's number.
  int m_nChild;  // total count of the subtree
  // Kept beside the total because the rows of a collapsed branch still count there but not here.
  // StatChildAdd and StatChildDel therefore take the two numbers separately.
  int m_nVisibleChild;  // shown count of the subtree
  DWORD m_dwState;
  DWORD_PTR m_dwData;
  // Entry 0 is the normal image and doubles as the item's type. The value -1 stands for no image
  // of its own.
  int m_nImage[4];
  CStringArray m_arTexts;
};

// One column.
class MOSSGLEN_API CTreeListColumnInfo {
 public:
  CTreeListColumnInfo();
  virtual ~CTreeListColumnInfo();

  // The DrawText format of the cell texts and of the caption.
  UINT GetTextFormat() const;
  UINT GetCaptionFormat() const;

  DWORD m_dwFormat;
  DWORD m_dwModify;
  int m_nMinWidth;
  int m_nMaxWidth;
  int m_nWidth;
  CString m_strCaption;
  int m_nImage;
  CString m_strDefault;
  int m_nTrackWidth;
  int m_nTrackPos;
};

// Points the resource handle at the control library while it lives.
class MOSSGLEN_API CTreeListResource {
 public:
  // Has to be a named local variable: a temporary would end with its own statement, and the
  // resources loaded after it would again be sought through the previous handle.
  CTreeListResource();
  virtual ~CTreeListResource();

 private:
  // The handle to put back. Nested objects must end in the reverse order of their creation, as
  // scopes do, or an inner handle would stay in force.
  HINSTANCE m_hPrevious;
};

// Rows can be named in two ways, by item pointer or by row number, and many methods exist in both
// forms. GetTreeListItem converts between them. A pointer names the same row until that row is
// deleted, whereas a number may mean another row after an insertion, a deletion or an expansion.
class MOSSGLEN_API CTreeListCtrl : public CWnd {
  DECLARE_DYNCREATE(CTreeListCtrl)
 public:
  CTreeListCtrl();
  ~CTreeListCtrl() override;

  // Creation and set-up.
  virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // This and GetFont() hide the CWnd methods of the same names. CWnd's SetFont, which takes a
  // font, can be called on this type only with the CWnd:: qualifier.
  void SetFont();
  CFont* GetFont();
  CTreeListHeaderCtrl* GetHeaderCtrl();
  CImageList* SetImageList(CImageList* list);
  CImageList* GetImageList();
  int SetItemHeight(int height = -1);
  int GetItemHeight() const { return m_nItemHeight; }
  COLORREF SetBkColor(COLORREF c, int index = 0);
  COLORREF GetBkColor(int index = 0) const;
  COLORREF SetTextColor(COLORREF c);
  COLORREF GetTextColor() const;
  int GetStringWidth(LPCWSTR text);

  // Style and state.
  DWORD SetStyle(DWORD style);
  // Hides CWnd::GetStyle(): the answer is made of TLSTYLE_ bits. The window's WS_ bits need
  // CWnd::GetStyle() by its full name, and a call through a CWnd pointer gives those too, since
  // the method is not virtual.
  DWORD GetStyle() const { return m_dwStyle; }
  DWORD SetState(DWORD add, DWORD remove = 0);
  DWORD GetState(DWORD mask = 0xFFFFFFFF) const { return m_dwState & mask; }

  // Columns.
  BOOL InsertColumn(LPCWSTR caption, DWORD format = COLFMT_DEFAULT, int width = 30, int image = -1,
                    int minWidth = 0, int maxWidth = 0);
  BOOL DeleteColumn(int col);
  int GetColumnCount() const { return (int)m_arColumns.GetSize(); }
  int GetColumns() const { return GetColumnCount(); }
  DWORD SetColumnFormat(int col, DWORD add, DWORD remove);
  DWORD GetColumnFormat(int col, DWORD mask = 0xFFFFFFFF);
  DWORD SetColumnModify(int col, DWORD kind);
  DWORD GetColumnModify(int col);
  int SetColumnWidth(int col, int width, int minWidth = 0, int maxWidth = 0);
  int GetColumnWidth(int col);
  int SetColumnImage(int col, int image);
  int GetColumnImage(int col);
  BOOL SetColumnText(int col, LPCWSTR text);
  LPCWSTR GetColumnText(int col);
  BOOL SetColumnDefaultText(int col, LPCWSTR text);
  LPCWSTR GetColumnDefaultText(int col);
  // Answers 0 and changes nothing when an index names no column.
  BOOL SetColumnOrderArray(int count, const int* order);
  // Copies at most count entries; answers the number copied.
  int GetColumnOrderArray(int* out, int count);
  // The number of entries in the display order, kept in an array apart from the columns. Use it,
  // not GetColumnCount(), to size the buffer for GetColumnOrderArray().
  int GetColumnOrderCount() const { return (int)m_arShows.GetSize(); }
  int GetSortCount() const { return (int)m_arSorts.GetSize(); }
  // i is a position among the sort columns, from 0 to GetSortCount() - 1, and the answer is a
  // column index. The range is not tested here, so ask for the count first.
  int GetSortColumn(int i) const { return m_arSorts[i]; }

  // Items and the tree.
  CTreeListItem* InsertItem(LPCWSTR text, CTreeListItem* parent = ITEM_ROOT, CTreeListItem* after = ITEM_LAST);
  int InsertItem(int row, LPCWSTR text);
  // The default argument is the root handle, so a call without arguments addresses the whole tree
  // and not some current row.
  BOOL DeleteItem(CTreeListItem* item = ITEM_ROOT);
  // A literal 0, and NULL where it is defined as 0, selects this overload and so means the first
  // row. A null item has to be written as nullptr; the same holds for the other pairs that take an
  // item or a row.
  BOOL DeleteItem(int row);
  BOOL DeleteAllItems();
  int Expand(CTreeListItem* item, int code);
  CTreeListItem* GetRootItem() const;
  // The first shown row and the root item are the same answer, so a walk over the shown rows can
  // start here and go on with GetNextVisibleItem() until null.
  CTreeListItem* GetFirstVisibleItem() const { return GetRootItem(); }
  CTreeListItem* GetChildItem(CTreeListItem* item) const;
  CTreeListItem* GetNextSiblingItem(CTreeListItem* item) const { return item ? item->m_pNext : nullptr; }
  CTreeListItem* GetPrevSiblingItem(CTreeListItem* item) const { return item ? item->m_pPrev : nullptr; }
  CTreeListItem* GetParentItem(CTreeListItem* item) const;
  BOOL ItemHasChildren(CTreeListItem* item) const { return item && item->m_pChild; }
  CTreeListItem* GetNextVisibleItem(CTreeListItem* item) const { return GetNextVisibleItem(item, TRUE); }
  // The second argument selects the protected overload. Without it the call would find this very
  // method again and recurse without end.
  CTreeListItem* GetPrevVisibleItem(CTreeListItem* item) const { return GetPrevVisibleItem(item, TRUE); }
  CTreeListItem* GetNextItem(CTreeListItem* item, UINT code) const;
  int GetNextItem(int row, int flags) const;
  // The root counts itself in its total but is no row of the list, hence the minus one: with three
  // rows, nested or not, the root holds 4 and the answer is 3. Rows in collapsed branches are
  // included. The root item must exist.
  int GetCount() const { return m_pRootItem->m_nChild - 1; }
  int GetItemCount() const { return GetCount(); }
  int GetVisibleCount() const { return GetVisibleCount(m_pRootItem); }
  LPCWSTR GetItemText(CTreeListItem* item, int col = 0);
  BOOL SetItemText(CTreeListItem* item, LPCWSTR text, int col = 0);
  LPCWSTR GetItemText(int row, int col = 0);
  BOOL SetItemText(int row, int col, LPCWSTR text);
  // A null item reads as 0, which cannot be told from a stored 0; SetItemData below ignores a null
  // item.
  DWORD_PTR GetItemData(CTreeListItem* item) const { return item ? item->m_dwData : 0; }
  void SetItemData(CTreeListItem* item, DWORD_PTR data) { if (item) item->m_dwData = data; }
  DWORD_PTR GetItemData(int row) const;
  BOOL SetItemData(int row, DWORD_PTR data);
  BOOL GetItemImage(CTreeListItem* item, int& normal, int& expanded, int& selected, int& expandedSelected) const;
  BOOL SetItemImage(CTreeListItem* item, int normal, int expanded, int selected, int expandedSelected);
  // The type has no field of its own. Setting it writes the normal image and passes -1 for the
  // other three, so images given earlier through SetItemImage are lost; a later SetItemImage
  // changes the type in turn.
  BOOL SetItemType(CTreeListItem* item, int type) { return SetItemImage(item, type, -1, -1, -1); }
  int GetItemType(CTreeListItem* item) const { return item ? item->m_nImage[0] : -1; }
  DWORD GetItemState(CTreeListItem* item, DWORD mask = 0xFFFFFFFF) const;
  void SetItemState(CTreeListItem* item, DWORD add, DWORD remove = 0);
  DWORD GetItemState(int row, DWORD mask = 0xFFFFFFFF) const;
  void SetItemState(int row, DWORD add, DWORD remove = 0);
  int GetCheck(CTreeListItem* item) const { return item ? item->GetCheck() : 0; }
  int GetLock(CTreeListItem* item) const { return item ? item->GetLock() : 0; }
  void SetCheck(CTreeListItem* item, BOOL check = TRUE);
  void SetLock(CTreeListItem* item, BOOL lock = TRUE);
  void ExchangeItem(CTreeListItem* a, CTreeListItem* b);
  void MoveAfterItem(CTreeListItem* item, CTreeListItem* after = nullptr);

  // Selection.
  BOOL SelectItem(CTreeListItem* item, int col = 0, BOOL exclusive = TRUE);
  void ActiveItem(CTreeListItem* item, int col = 0);
  BOOL Select(CTreeListItem* item, int);
  CTreeListItem* GetSelectedItem() const;
  int GetSelectedCount() const { return (int)m_arSelects.GetSize(); }
  CTreeListItem* GetNextSelectedItem(CTreeListItem* item) const;
  POSITION GetFirstSelectedItemPosition() const;
  CTreeListItem* GetNextSelectedItem(POSITION& pos) const;
  int GetSelectionMark();
  int SetSelectionMark(int row);
  int GetSelectColumn() const { return m_iSelCol; }
  // Anchor and focus are one field: whatever moves the focus row moves the anchor of a range
  // selection with it.
  CTreeListItem* GetAnchorItem() const { return m_pFocusItem; }

  // Geometry and input.
  CTreeListItem* HitTest(CPoint pt, int* flags = nullptr, int* col = nullptr, CRect* rect = nullptr);
  BOOL GetItemRect(CTreeListItem* item, LPRECT rect);
  BOOL GetItemRect(CTreeListItem* item, int col, LPRECT rect, BOOL textOnly);
  BOOL EnsureVisible(CTreeListItem* item, int col);
  int GetTopIndex() const;
  int GetCountPerPage() const;
  BOOL GetViewRect(LPRECT rect) const;
  BOOL GetOrigin(LPPOINT pt) const;
  BOOL SetCtrlFocus(CWnd* other, BOOL gaining);
  // MFC's message loop calls this before a message is dispatched. Under a loop that does not do
  // so, the key and mouse handling reached from here stays idle.
  BOOL PreTranslateMessage(MSG* msg) override;

  // In-place modification.
  BOOL BeginModify(CTreeListItem* item, int col);
  BOOL FinishModify();
  BOOL UpdateModify();
  BOOL CancelModify();
  void InitiateCellEditIfSensible();
  CWnd* GetControl(CTreeListItem* item, int col);
  CTreeListItem* GetModifyItem() const { return m_pModifyItem; }
  int GetModifyColumn() const { return m_iModifyCol; }

  // Item drag and drop: the source side, then the target side.
  BOOL BeginDraging(CPoint pt);
  BOOL DoDraging(CPoint pt);
  BOOL EndDraging(CPoint pt);
  BOOL EndDraging();
  // The target side is told the source each time, because a drag may come from another control or
  // from this one. Points are in screen coordinates there, as the two controls have different
  // client areas.
  BOOL DragEnter(CTreeListCtrl* source);
  int DragOver(CTreeListCtrl* source, CPoint screen, CTreeListItem** hover = nullptr);
  BOOL DragLeave(CTreeListCtrl* source);
  BOOL Drop(CTreeListCtrl* source, CPoint screen);
  void SetTargetItem(CTreeListItem* item);
  void SetHoverItem(CTreeListItem* item);
  CTreeListItem* GetTargetItem() const { return m_pTargetItem; }
  CTreeListItem* GetHoverItem() const { return m_pHoverItem; }

  // Row lookup.
  CTreeListItem* GetTreeListItem(int row) const;
  int GetTreeListItem(CTreeListItem* item) const;
  CTreeListItem* GetFirstShowItem(int row) const { return GetTreeListItem(row); }

 protected:
  // MFC runs this both for a window it creates and for one from a dialog template that is
  // subclassed later. The second kind has had its WM_CREATE before this class is attached, so
  // set-up tied to that message would miss it.
  void PreSubclassWindow() override;
  BOOL Create();
  BOOL CreateEditors();
  // WM_NOTIFY is sent, not posted: the parent's handler has finished when this returns, and it may
  // have changed the tree meanwhile.
  LRESULT Notify(DWORD code, CTreeListItem* item, int col);
  LRESULT NotifyDrop(DWORD code, CTreeListCtrl* source, CTreeListItem* item);
  int Expand(CTreeListItem* item, int code, int col);
  CTreeListItem* InsertItemNew(LPCWSTR text, CTreeListItem* parent);
  CTreeListItem* InsertItemFirst(LPCWSTR text, CTreeListItem* parent);
  CTreeListItem* InsertItemNext(LPCWSTR text, CTreeListItem* parent, CTreeListItem* after);
  CTreeListItem* InsertItemX(CTreeListItem* parent, CTreeListItem* item);
  BOOL DeleteItemX(CTreeListItem* item);
  void DeleteItemFast(CTreeListItem* item);
  // Since each row holds the totals of its subtree, a change has to reach every ancestor up to the
  // root; if one were left out, GetCount() or the shown count would drift.
  void StatChildAdd(CTreeListItem* item, int total, int shown);
  void StatChildDel(CTreeListItem* item, int total, int shown);
  void StatExpand(CTreeListItem* item);
  void StatCollapse(CTreeListItem* item);
  BOOL SetItemCheck(CTreeListItem* item, BOOL toggle = TRUE);
  BOOL SetItemLock(CTreeListItem* item, BOOL toggle = TRUE);
  void SetItemChildStatus(CTreeListItem* item, DWORD add, DWORD remove);
  void SetItemParentStatus(CTreeListItem* item, DWORD bits);
  CTreeListItem* GetNextVisibleItem(CTreeListItem* item, BOOL descend) const;
  CTreeListItem* GetPrevVisibleItem(CTreeListItem* item, int) const;
  CTreeListItem* GetLastVisibleItem(CTreeListItem* item) const;
  CTreeListItem* GetLastChildItem(CTreeListItem* parent) const;
  // Compares no texts: the place for a sorted insertion is simply the last child.
  CTreeListItem* GetSortChildItem(CTreeListItem* parent) const { return GetLastChildItem(parent); }
  CTreeListItem* GetValidChildItem(CTreeListItem* parent, CTreeListItem* item) const;
  int GetVisibleCount(CTreeListItem* item) const;
  CTreeListColumnInfo* Column(int col) const;
  BOOL IsDisplayed(int col) const;
  void RepaintAll();
  void CancelModifyIfIn(CTreeListItem* item);

  // Drawing.
  void DrawCtrl(CDC* dc);
  void DrawBkgnd(CDC* dc, CRect box);
  void DrawBkgndBmp(CDC* dc, CRect box, CBitmap* bitmap);
  void DrawItems(CDC* dc, CRect box);
  void DrawGrid(CDC* dc, CRect row);
  void DrawItem(CDC* dc, CRect row, CTreeListItem* item);
  void DrawItemBkgnd(CDC* dc, CRect row, CTreeListItem* item);
  void DrawItemExclude(CDC* dc, CRect row, CTreeListItem* item);
  void DrawItemTree(CDC* dc, CRect cell, CTreeListItem* item, int col);
  void DrawItemMain(CDC* dc, CRect cell, CTreeListItem* item, int col);
  void DrawItemList(CDC* dc, CRect cell, CTreeListItem* item, int col);
  void DrawItemTreeText(CDC* dc, CRect cell, CTreeListItem* item, int col);
  // List cells and tree cells share one text routine, so a change to DrawItemTreeText shows in
  // both.
  void DrawItemListText(CDC* dc, CRect cell, CTreeListItem* item, int col) { DrawItemTreeText(dc, cell, item, col); }
  void DrawItemBoxes(CDC* dc, CRect cell, CTreeListItem* item, int& x);
  void DrawItemTreeLine(CDC* dc, CRect cell, CRect box, DWORD parts);
  void DrawItemTreeButton(CDC* dc, CRect cell, CRect box, DWORD kind);
  COLORREF RowFill(int row) const;
  // The item drag image: the rows around the press point drawn into a
  // picture of the given size with the press point at its centre, or the
  // first selected item's row alone.
  void DrawDragImage(CDC* dc, CRect picture);
  void DrawDragRow(CDC* dc, CRect row);
  void DrawDragRows(CDC* dc, int firstRow, int count, int rowZeroTop, int left);
  // Hands out the pen and font that were selected before. EndRowPainting needs the same device
  // context and these same handles, because a GDI object must not be deleted while it is still
  // selected.
  void BeginRowPainting(HDC dc, HGDIOBJ* oldPen, HGDIOBJ* oldFont);
  void EndRowPainting(HDC dc, HGDIOBJ oldPen, HGDIOBJ oldFont);
  BOOL HasSelectedAncestor(CTreeListItem* item) const;

  // Layout and scrolling.
  void Layout();
  void SetAllScroll();
  void SetVertScroll(CRect* rect);
  void SetHorzScroll(CRect* rect);
  int GetWidth() const;
  int GetHeight() const;
  int ColumnLeft(int col) const;
  int HitTestRow(CPoint pt, CRect row, CTreeListItem* item, int* flags, int* col, CRect* rect);
  int TreeTextLeft(CTreeListItem* item, int left) const;
  BOOL PreTranslateKeyDownMessage(MSG* msg);
  void SelectRow(int row, int col);
  void HideTip();
  void EndDragWindows();
  void PlaceDropMarker(int result, CTreeListCtrl* target, CTreeListItem* hover);
  BOOL PreTranslateKeyDownMessage2(MSG* msg);
  BOOL PreTranslateMouse(MSG* msg);

  // In-place modification steps.
  BOOL BeginControl(CTreeListItem* item, int col);
  BOOL RestoreControl(CTreeListItem* item, int col);
  void CancelControl();
  BOOL UpdateModifyColumn();
  BOOL UpdateModifyColumns();
  void EndModify();
  BOOL CellChanged(int col) const;
  int GetNextModifyCol();
  int GetPrevModifyCol();
  CWnd* EditorOf(int col);

 public:
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnPaint();
  afx_msg void OnEnable(BOOL enable);
  afx_msg void OnNcCalcSize(BOOL calcValid, NCCALCSIZE_PARAMS* params);
  afx_msg void OnNcPaint();
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
  // The message carries only 16 bits of the thumb position, so pos cannot exceed 65535;
  // GetScrollInfo gives the full value for longer ranges.
  afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
  afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint pt);
  afx_msg void OnMouseMove(UINT flags, CPoint pt);
  afx_msg void OnLButtonDown(UINT flags, CPoint pt);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint pt);
  afx_msg void OnLButtonUp(UINT flags, CPoint pt);
  afx_msg void OnRButtonDown(UINT flags, CPoint pt);
  afx_msg void OnRButtonUp(UINT flags, CPoint pt);
  afx_msg void OnSetFocus(CWnd* old);
  afx_msg void OnKillFocus(CWnd* next);
  afx_msg void OnDestroy();
  // Windows sends this when, for example, a message box appears during a drag, and expects the
  // window to give up the mouse capture; the button-up that would end the drag may never arrive.
  afx_msg void OnCancelMode();
  afx_msg void OnTimer(UINT_PTR id);
  DECLARE_MESSAGE_MAP()

 protected:
  COLORREF m_crColors[19];
  DWORD m_dwStyle;
  DWORD m_dwState;
  CFont m_Font;
  CPalette m_Palette;
  HCURSOR m_hCursors[6];
  CRect m_rcClient;
  CRect m_rcHeader;
  CRect m_rcTreeList;
  CTreeListHeaderCtrl* m_pHeader;
  CTreeListTipCtrl* m_pTip;
  CBitmap m_bmpBkgnd;
  CBitmap m_bmpBkDisable;
  CImageList m_imgCheck;
  CImageList m_imgLock;
  CImageList m_imgTree;
  // Held by pointer, unlike the check, lock and tree images above, which are members and end with
  // the control.
  CImageList* m_pImageList;
  // Holds pointers, and CArray does not delete what they point to: taking an entry out does not
  // free the column.
  CArray<CTreeListColumnInfo*, CTreeListColumnInfo*> m_arColumns;
  CArray<int, int> m_arShows;
  CArray<int, int> m_arSorts;
  CArray<CTreeListItem*, CTreeListItem*> m_arSelects;
  int m_iSelCol;
  int m_nItemHeight;
  CTreeListItem* m_pRootItem;
  // This pointer, those to the modified, target and hover items and the entries of m_arSelects
  // refer to rows without owning them. Before a row is deleted, each one that names it or a row
  // below it must be cleared or moved.
  CTreeListItem* m_pFocusItem;
  int m_iModifyCol;
  CTreeListItem* m_pModifyItem;
  CTreeListItem* m_pTargetItem;
  CTreeListItem* m_pHoverItem;
  // Fine wheels report less than the usual step of 120 at a time. Keeping the rest lets three
  // deltas of 40 add up to one step instead of being lost.
  int m_nWheelRest;  // wheel delta not yet turned into a scroll
  // One window per modify kind, shared by the cells. Together with the single item and column
  // above, this means that one cell at most is being modified at a time.
  CWnd* m_pStaticCtrl;
  CWnd* m_pEditCtrl;
  CWnd* m_pComboCtrl;
  CTreeListItem* m_pUpdateItem;  // the texts before the modification
  CWnd* m_pDragWnd;
  CWnd* m_pDropWnd;
  CPoint m_ptPress;
  CPoint m_ptOffset;
  CTreeListCtrl* m_pTargetCtrl;
  int m_nHoverRow;
  BOOL m_bDrawDrag;  // painting the item drag image

  friend class CTreeListHeaderCtrl;
  friend class CTLCDragWnd;
  friend class CTLCDropWnd;
  friend class CTreeListTipCtrl;
};
