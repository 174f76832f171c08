// The WYSIWYG layout window of one format: it paints the column header
// row, the head, body and summary bands with their cells at the grid
// component's sizes, lets the user select with the mouse and the keys and
// size columns by their header borders, carries the editing commands and
// tells its parent dialog through GridLayoutNotify.
#pragma once

#include <mfclayer.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "QzGridCtseClipboard.h"
#include "QzGridCtseEditor.h"
#include "QzGridCtseGeometry.h"
#include "QzGridCtsePreview.h"

// WM_NOTIFY from the layout window (control id 1104).
struct GridLayoutNotify {
  NMHDR hdr;
  int32_t band;
  int32_t index;
  int32_t value;
};

// The memory device context: drawing goes into a bitmap of the target's
// clip box, copied back in one piece when it is destroyed.
class CMemDC : public CDC {
 public:
  explicit CMemDC(CDC* target);
  ~CMemDC() override;
  const RECT& GetRect() const { return m_rect; }
  int IsMemory() const { return m_memory; }

 private:
  CDC* m_target;
  HBITMAP m_bitmap = nullptr;
  HGDIOBJ m_oldBitmap = nullptr;
  RECT m_rect = {0, 0, 0, 0};
  int m_memory;
};

// The number of lines of a text: CR LF and LF CR count as one break.
int CountTextLines(const wchar_t* text);

class QzGridCtseWnd;

// Where the bitmaps of image cells come from (the grid component's
// container); the layout keeps each by id and gives it back at the end.
class QzGridImageSource {
 public:
  virtual ~QzGridImageSource() {}
  virtual HBITMAP CreateBitmap(const wchar_t* imageId) = 0;
  virtual void DestroyBitmap(HBITMAP bitmap) = 0;
};

// A fixed-area scroll window: a bar of its own over the scrolling middle
// columns (horizontal) or the body rows between head and summary (vertical).
class QzGridCtseScrollWnd : public CWnd {
 public:
  QzGridCtseScrollWnd(QzGridCtseWnd* owner, int vertical) : m_owner(owner), m_vertical(vertical) {}
  BOOL Create(CWnd* parent, UINT id);
  // Places and shows the bar as the geometry says, or hides it.
  void Place(const GridFixedBar& bar);
  void SetPos(int pos);

 protected:
  afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
  afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
  DECLARE_MESSAGE_MAP()

 private:
  void Scroll(UINT code);
  QzGridCtseWnd* m_owner;
  int m_vertical;
};

class QzGridCtseWnd : public CWnd, private QzGridCtseOwner {
 public:
  enum { CONTROL_ID = 1104, RESIZE_TIMER = 1 };

  explicit QzGridCtseWnd(UINT codePage = 0);
  ~QzGridCtseWnd() override;

  BOOL Create(const RECT& rect, CWnd* parent, UINT id = CONTROL_ID,
              DWORD style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP);
  // The editor dialog that answers the questions and keeps the formats.
  void SetOwnerDialog(QzGridCtseOwner* dialog) { m_dialog = dialog; }
  void SetForm(QzGridCtseForm* form);
  QzGridCtseForm* GetForm() const { return m_editor.GetForm(); }
  QzGridCtseEditor& Editor() { return m_editor; }
  QzGridCtseGeometry& Geometry() { return m_geometry; }
  GridLayoutSettings& Settings() { return m_geometry.Settings(); }
  void SetHeadBorder(int style) { m_headBorder = style; }
  void SetBoldHead(int on) { m_boldHead = on; }
  void SetUseSelColor(int on) { m_useSelColor = on; }
  void SetLineColor(COLORREF c) { m_lineColor = c; }
  void SetSubCellMode(int on) { m_editor.SetSubCellMode(on); }
  void SetDoubleBuffer(int on) { m_doubleBuffer = on; }
  const GridLayoutNotify& LastNotify() const { return m_notify; }

  // Queries and edits for the dialogs.
  int GetSelectedCount() const { return GetForm() ? GetForm()->GetSelectedCount() : -1; }
  int GetAnchorBand() const;
  int GetAnchorIndex() const;
  // Each answers the former value.
  int SetAnchorBand(int band);
  int SetAnchorIndex(int index);
  int IsMultiBandSelection() const { return GetForm() && GetForm()->GetMultiBand(); }
  int GetColumnCount() const { return GetForm() ? GetForm()->GetColumnCount() : 0; }
  int GetCellCount(int band) const;
  int IsColumnSelected(int column) const { return GetForm() && GetForm()->IsSelected(GB_COLUMNS, column); }
  int IsSelected(int band, int index) const { return GetForm() && GetForm()->IsSelected(band, index); }
  int GetColumnsProperty(const wchar_t* name, Qz_WString& text) const { return m_editor.GetColumnsProperty(name, text); }
  int GetCellsProperty(const wchar_t* name, Qz_WString& text) const { return m_editor.GetCellsProperty(name, text); }
  int SetColumnsProperty(const wchar_t* name, const wchar_t* value) { return m_editor.SetColumnsProperty(name, value); }
  int SetCellsProperty(const wchar_t* name, const wchar_t* value) { return m_editor.SetCellsProperty(name, value); }
  int CanUndo() const { return m_editor.CanUndo(); }
  int CanRedo() const { return m_editor.CanRedo(); }
  int IsModified() const { return m_editor.IsModified(); }
  void MarkSaved() { m_editor.MarkSaved(); }
  void ClearUndo() { m_editor.ClearUndo(); }
  int HasClipboardData() { return m_editor.HasClipboardData(); }

  // Selection, as the mouse and keys change it.
  int ClickSelect(UINT keys, CPoint pt, UINT message);
  // 1 for the eight navigation keys (also when nothing moves), else 0.
  int OnNavigationKey(UINT vk);
  int OnNavigationKey(UINT vk, int shift, int ctrl);
  int SelectItem(int band, int index, int select, int setAnchor, int notify);
  void ClearSelection();
  int SelectRange();
  int IsInSelection(int band, int index) const;
  int HitColumnBorder(CPoint pt, int& column) const;
  int IsResizing() const { return m_resizeColumn >= 0; }

  // The popup menus: 1006 "Cell", 1007 "Empty", 2000 "Sub Cell".
  static HMENU BuildPopupMenu(int menu);
  // Disables what the selection does not allow; the Same Width item shows
  // the width; Edit Properties goes.
  void UpdatePopupMenu(HMENU menu);
  void UpdateSubCellMenu(HMENU menu);
  void SetMainLayout(int on) { m_mainLayout = on; }

  void Draw(HDC dc);
  QzGridCtseScrollWnd& HorzFixedBar() { return m_hbar; }
  QzGridCtseScrollWnd& VertFixedBar() { return m_vbar; }
  void UpdateHorzScroll();
  void UpdateVertScroll();

  // Colours of the extended colour convention for drawing.
  COLORREF ResolveBackColor(int kind, DWORD value) const;
  COLORREF ResolveForeColor(int kind, DWORD value) const;
  // The grid component's form for the cell preview (null: cells show
  // their plain texts, expressions of no form).
  void SetPreviewForm(QzGridPreviewForm* form) { m_preview.SetForm(form); }
  QzGridCtsePreview& Preview() { return m_preview; }
  void SetImageSource(QzGridImageSource* source) { m_images = source; }
  // The bitmap of an image id, made on first use; null without a source.
  HBITMAP GetImage(const wchar_t* imageId);
  void DestroyImages();

 protected:
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnLButtonDown(UINT keys, CPoint pt);
  afx_msg void OnLButtonUp(UINT keys, CPoint pt);
  afx_msg void OnRButtonDown(UINT keys, CPoint pt);
  afx_msg void OnMouseMove(UINT keys, CPoint pt);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
  afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
  afx_msg void OnEditCommand(UINT id);
  DECLARE_MESSAGE_MAP()

 private:
  // The editor's owner: notifications and repaints here, the rest asked of
  // the editor dialog.
  int AskRetainMergedCells() override;
  int ChooseEditMode(int command, int columnsEnabled, int rowsEnabled) override;
  int ChoosePasteMode() override;
  void ShowInformation(const wchar_t* text) override;
  void Notify(int code, int band, int index, int value) override;
  void Redraw() override;
  QzGridCtseForm* SelectFormatById(const wchar_t* id) override;
  QzGridCtseForm* DeleteCurrentFormat(qgcUndoItem* undo) override;
  QzGridCtseForm* AddFormatFromElement(const wchar_t* id, const Qz_DOMElement& format, qgcUndoItem* undo) override;

  void DrawGuides(HDC dc);
  void DrawColumns(HDC dc);
  void DrawColumnHeader(HDC dc, int column);
  void DrawCell(HDC dc, int band, int index);
  void DrawCellFrame(HDC dc, const RECT& r, int selected, int anchor, int band, const Qz_GridCell* cell);
  void DrawCellContent(HDC dc, COLORREF text, const RECT& r, int band, const Qz_GridCell* cell);
  void DrawFixedRules(HDC dc);
  COLORREF GetTextColor(int band, int selected, int anchor, const Qz_GridCell* cell);
  COLORREF GetBackColor(int band, int selected, int anchor, const Qz_GridCell* cell);
  void DrawSizingLine();
  void EndResize(CPoint pt);
  int NavigationTarget(UINT vk, int ctrl, int& row, int& col) const;
  void RecordDragZones(CPoint pt);
  void AutoScroll(CPoint& pt);

  QzGridWinClipboard m_clipboard;
  QzGridCtseEditor m_editor;
  QzGridCtseGeometry m_geometry;
  QzGridCtsePreview m_preview;
  QzGridImageSource* m_images = nullptr;
  std::vector<std::pair<Qz_WString, HBITMAP>> m_bitmaps;
  QzGridCtseScrollWnd m_hbar{this, 0}, m_vbar{this, 1};
  QzGridCtseOwner* m_dialog = nullptr;
  UINT m_codePage;
  int m_doubleBuffer = 1;
  int m_formShown = 0;
  int m_headBorder = 2;
  int m_boldHead = 0;
  int m_useSelColor = 1;
  COLORREF m_lineColor = 0;
  int m_headerPress = 0;
  int m_mainLayout = 1;
  int m_popupCommand = 0;
  int m_dragSelect = 0;
  int m_zoneH = -1, m_zoneV = -1;
  int m_resizeColumn = -1;
  int m_resizeX = 0;
  GridLayoutNotify m_notify = {};
};
