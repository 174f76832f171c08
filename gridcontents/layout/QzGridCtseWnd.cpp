// The layout window: creation, the owner side of the editing commands,
// scrolling and the mouse and keys.
#include "QzGridCtseWnd.h"

#include <algorithm>
#include <iterator>

namespace {
int KeyHeld(int vk) { return (::GetKeyState(vk) & 0x8000) != 0; }
}  // namespace

BEGIN_MESSAGE_MAP(QzGridCtseWnd, CWnd)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_SIZE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_RBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_TIMER()
  ON_WM_HSCROLL()
  ON_WM_VSCROLL()
  ON_COMMAND_RANGE(32771, 32798, OnEditCommand)
END_MESSAGE_MAP()

QzGridCtseWnd::QzGridCtseWnd(UINT codePage)
    : m_editor(this, &m_clipboard), m_codePage(codePage ? codePage : GetACP())
{
}

QzGridCtseWnd::~QzGridCtseWnd()
{
    if (GetSafeHwnd()) DestroyWindow();
    DestroyImages();
}

HBITMAP QzGridCtseWnd::GetImage(const wchar_t* imageId)
{
    if (!m_images || !imageId || !*imageId) return nullptr;
    for (const auto& b : m_bitmaps)
        if (b.first.CompareNoCase(imageId) == 0) return b.second;
    HBITMAP made = m_images->CreateBitmap(imageId);
    if (made) m_bitmaps.push_back({Qz_WString(imageId), made});
    return made;
}

void QzGridCtseWnd::DestroyImages()
{
    for (const auto& b : m_bitmaps)
        if (m_images) m_images->DestroyBitmap(b.second);
    m_bitmaps.clear();
}

BOOL QzGridCtseWnd::Create(const RECT& rect, CWnd* parent, UINT id, DWORD style)
{
    // The fixed-area bars are children: the double-buffered paint leaves them be.
    if (!CWnd::Create(nullptr, L"", style | WS_CLIPCHILDREN, rect, parent, id)) return FALSE;
    ModifyStyleEx(0, WS_EX_CLIENTEDGE | WS_EX_WINDOWEDGE, SWP_FRAMECHANGED);
    return m_hbar.Create(this, 1012) && m_vbar.Create(this, 1013);
}

// ---------------------------------------------------------------------------
// Fixed-area bars
// ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(QzGridCtseScrollWnd, CWnd)
  ON_WM_HSCROLL()
  ON_WM_VSCROLL()
END_MESSAGE_MAP()

BOOL QzGridCtseScrollWnd::Create(CWnd* parent, UINT id)
{
    RECT client;
    ::GetClientRect(parent->GetSafeHwnd(), &client);
    const RECT r = m_vertical ? RECT{client.right - 17, 0, client.right, client.bottom}
                              : RECT{0, client.bottom - 17, client.right, client.bottom};
    return CWnd::Create(nullptr, L"", WS_CHILD | (m_vertical ? WS_VSCROLL : WS_HSCROLL), r, parent, id);
}

void QzGridCtseScrollWnd::Place(const GridFixedBar& bar)
{
    if (!GetSafeHwnd()) return;
    if (!bar.shown) {
        ShowWindow(SW_HIDE);
        return;
    }
    const RECT& p = bar.place;
    ::MoveWindow(GetSafeHwnd(), p.left, p.top, p.right - p.left, p.bottom - p.top, FALSE);
    SCROLLINFO si = {sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, bar.rangeMax, (UINT)bar.page, bar.pos, 0};
    ::SetScrollInfo(GetSafeHwnd(), m_vertical ? SB_VERT : SB_HORZ, &si, TRUE);
    if (!IsWindowVisible()) ShowWindow(SW_SHOWNA);
}

void QzGridCtseScrollWnd::SetPos(int pos)
{
    if (GetSafeHwnd()) ::SetScrollPos(GetSafeHwnd(), m_vertical ? SB_VERT : SB_HORZ, pos, TRUE);
}

void QzGridCtseScrollWnd::OnHScroll(UINT code, UINT, CScrollBar*)
{
    if (!m_vertical) Scroll(code);
}

void QzGridCtseScrollWnd::OnVScroll(UINT code, UINT, CScrollBar*)
{
    if (m_vertical) Scroll(code);
}

void QzGridCtseScrollWnd::Scroll(UINT code)
{
    GridFixedBar& bar = m_vertical ? m_owner->Geometry().VertBar() : m_owner->Geometry().HorzBar();
    if (!bar.shown) return;
    const int line = m_vertical ? 1 : 8;
    const int bar_kind = m_vertical ? SB_VERT : SB_HORZ;
    SCROLLINFO si = {sizeof si, SIF_ALL};
    ::GetScrollInfo(GetSafeHwnd(), bar_kind, &si);
    int p = bar.pos;
    switch (code) {
    case SB_LINEUP: p -= line; break;
    case SB_LINEDOWN: p += line; break;
    case SB_PAGEUP: p -= bar.backStep; break;
    case SB_PAGEDOWN: p += bar.forwardStep; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: p = si.nTrackPos; break;
    default: return;
    }
    p = std::max(0, std::min(p, bar.rangeMax + 1 - bar.page));
    if (p == bar.pos) return;
    bar.pos = p;
    ::SetScrollPos(GetSafeHwnd(), bar_kind, p, TRUE);
    m_owner->Invalidate();
}

void QzGridCtseWnd::SetForm(QzGridCtseForm* form)
{
    m_editor.SetForm(form);
    m_geometry.SetForm(form);
    m_formShown = 1;
    if (GetSafeHwnd()) Invalidate();
}

// ---------------------------------------------------------------------------
// The editor's owner
// ---------------------------------------------------------------------------

int QzGridCtseWnd::AskRetainMergedCells()
{
    if (m_dialog) return m_dialog->AskRetainMergedCells();
    return ::MessageBoxW(GetSafeHwnd(),
                         L"The selected cells have some attribute which value is not same as default.\r\n"
                         L"Would you like to save the information of these cells?",
                         AfxGetAppName(), MB_YESNOCANCEL | MB_ICONINFORMATION);
}

int QzGridCtseWnd::ChooseEditMode(int command, int columnsEnabled, int rowsEnabled)
{
    return m_dialog ? m_dialog->ChooseEditMode(command, columnsEnabled, rowsEnabled) : GMC_CANCEL;
}

int QzGridCtseWnd::ChoosePasteMode() { return m_dialog ? m_dialog->ChoosePasteMode() : GMC_CANCEL; }

void QzGridCtseWnd::ShowInformation(const wchar_t* text)
{
    if (m_dialog) m_dialog->ShowInformation(text);
    else ::MessageBoxW(GetSafeHwnd(), text, AfxGetAppName(), MB_OK | MB_ICONINFORMATION);
}

void QzGridCtseWnd::Notify(int code, int band, int index, int value)
{
    m_notify.hdr.hwndFrom = GetSafeHwnd();
    m_notify.hdr.idFrom = GetSafeHwnd() ? ::GetDlgCtrlID(GetSafeHwnd()) : 0;
    m_notify.hdr.code = code;
    m_notify.band = band;
    m_notify.index = index;
    m_notify.value = value;
    HWND parent = GetSafeHwnd() ? ::GetParent(GetSafeHwnd()) : nullptr;
    if (parent) ::SendMessageW(parent, WM_NOTIFY, m_notify.hdr.idFrom, reinterpret_cast<LPARAM>(&m_notify));
}

void QzGridCtseWnd::Redraw()
{
    if (!GetSafeHwnd()) return;
    UpdateHorzScroll();
    UpdateVertScroll();
    Invalidate();
}

QzGridCtseForm* QzGridCtseWnd::SelectFormatById(const wchar_t* id)
{
    QzGridCtseForm* f = m_dialog ? m_dialog->SelectFormatById(id) : nullptr;
    if (f && f != GetForm()) SetForm(f);
    return f;
}

QzGridCtseForm* QzGridCtseWnd::DeleteCurrentFormat(qgcUndoItem* undo)
{
    QzGridCtseForm* f = m_dialog ? m_dialog->DeleteCurrentFormat(undo) : nullptr;
    if (f) SetForm(f);
    return f;
}

QzGridCtseForm* QzGridCtseWnd::AddFormatFromElement(const wchar_t* id, const Qz_DOMElement& format, qgcUndoItem* undo)
{
    QzGridCtseForm* f = m_dialog ? m_dialog->AddFormatFromElement(id, format, undo) : nullptr;
    if (f) SetForm(f);
    return f;
}

// ---------------------------------------------------------------------------
// Scrolling
// ---------------------------------------------------------------------------

void QzGridCtseWnd::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    RECT client;
    ::GetClientRect(GetSafeHwnd(), &client);
    m_geometry.SetClient(client);
    Invalidate();
    UpdateHorzScroll();
    UpdateVertScroll();
}

void QzGridCtseWnd::UpdateHorzScroll()
{
    QzGridCtseForm* f = GetForm();
    if (!f || !GetSafeHwnd()) return;
    int maximum, page;
    const int needed = m_geometry.HorzScrollNeeded(maximum, page);
    SCROLLINFO si = {sizeof si, SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL, 0, maximum, (UINT)page, 0, 0};
    if (!needed || maximum < page) {
        ::SetScrollInfo(GetSafeHwnd(), SB_HORZ, &si, TRUE);
        ::EnableScrollBar(GetSafeHwnd(), SB_HORZ, ESB_DISABLE_BOTH);
        ::SetScrollPos(GetSafeHwnd(), SB_HORZ, 0, TRUE);
        f->SetScrollX(0);
        m_geometry.SetWindowScroll(0, m_geometry.VertInUse());
        return;
    }
    ::EnableScrollBar(GetSafeHwnd(), SB_HORZ, ESB_ENABLE_BOTH);
    ::SetScrollInfo(GetSafeHwnd(), SB_HORZ, &si, TRUE);
    f->SetScrollX(::GetScrollPos(GetSafeHwnd(), SB_HORZ));
    m_geometry.SetWindowScroll(1, m_geometry.VertInUse());
}

void QzGridCtseWnd::UpdateVertScroll()
{
    QzGridCtseForm* f = GetForm();
    if (!f || !GetSafeHwnd()) return;
    m_geometry.UpdateFixedAreas();
    int maximum, page;
    const int needed = m_geometry.VertScrollNeeded(maximum, page);
    SCROLLINFO si = {sizeof si, SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL, 0, maximum, (UINT)page, 0, 0};
    ::SetScrollInfo(GetSafeHwnd(), SB_VERT, &si, TRUE);
    if (!needed) {
        ::EnableScrollBar(GetSafeHwnd(), SB_VERT, ESB_DISABLE_BOTH);
        ::SetScrollPos(GetSafeHwnd(), SB_VERT, 0, TRUE);
        f->SetScrollY(0);
        m_geometry.SetWindowScroll(m_geometry.HorzInUse(), 0);
        return;
    }
    ::EnableScrollBar(GetSafeHwnd(), SB_VERT, ESB_ENABLE_BOTH);
    f->SetScrollY(::GetScrollPos(GetSafeHwnd(), SB_VERT));
    m_geometry.SetWindowScroll(m_geometry.HorzInUse(), 1);
}

void QzGridCtseWnd::OnHScroll(UINT code, UINT pos, CScrollBar*)
{
    QzGridCtseForm* f = GetForm();
    if (!f) return;
    SCROLLINFO si = {sizeof si, SIF_ALL};
    ::GetScrollInfo(GetSafeHwnd(), SB_HORZ, &si);
    int p = si.nPos;
    const int width = m_geometry.GetClient().right;
    switch (code) {
    case SB_LINELEFT: p = std::max(0, p - 8); break;
    case SB_LINERIGHT: if (f->GetStep(2) != 0) p += 8; break;
    case SB_PAGELEFT: p = std::max(0, p - f->GetStep(0)); break;
    case SB_PAGERIGHT: p += f->GetStep(2); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: p = si.nTrackPos; break;
    default: return;
    }
    p = std::min(p, std::max(0, si.nMax - width));
    ::SetScrollPos(GetSafeHwnd(), SB_HORZ, p, TRUE);
    f->SetScrollX(::GetScrollPos(GetSafeHwnd(), SB_HORZ));
    Invalidate();
}

void QzGridCtseWnd::OnVScroll(UINT code, UINT pos, CScrollBar*)
{
    QzGridCtseForm* f = GetForm();
    if (!f) return;
    SCROLLINFO si = {sizeof si, SIF_ALL};
    ::GetScrollInfo(GetSafeHwnd(), SB_VERT, &si);
    int p = si.nPos;
    switch (code) {
    case SB_LINEUP:
    case SB_PAGEUP: p = std::max(0, p - f->GetStep(1)); break;
    case SB_LINEDOWN: if (f->GetStep(3) != 0) p += f->GetStep(3); break;
    case SB_PAGEDOWN: p += f->GetStep(3); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: p = si.nTrackPos; break;
    default: return;
    }
    ::SetScrollPos(GetSafeHwnd(), SB_VERT, p, TRUE);
    f->SetScrollY(::GetScrollPos(GetSafeHwnd(), SB_VERT));
    Invalidate();
}

// ---------------------------------------------------------------------------
// Selection
// ---------------------------------------------------------------------------

int QzGridCtseWnd::GetAnchorBand() const
{
    int band = -2, index = -2;
    if (GetForm()) GetForm()->GetAnchor(band, index);
    return band;
}

int QzGridCtseWnd::GetAnchorIndex() const
{
    int band = -2, index = -2;
    if (GetForm()) GetForm()->GetAnchor(band, index);
    return index;
}

int QzGridCtseWnd::SetAnchorBand(int band)
{
    const int former = GetAnchorBand();
    if (GetForm()) GetForm()->SetAnchor(band, GetAnchorIndex());
    return former;
}

int QzGridCtseWnd::SetAnchorIndex(int index)
{
    const int former = GetAnchorIndex();
    if (GetForm()) GetForm()->SetAnchor(GetAnchorBand(), index);
    return former;
}

int QzGridCtseWnd::GetCellCount(int band) const
{
    const Qz_GridCellList* cells = GetForm() ? GetForm()->GetBandCells(band) : nullptr;
    return cells ? cells->Count() : -1;
}

int QzGridCtseWnd::SelectItem(int band, int index, int select, int setAnchor, int notify)
{
    QzGridCtseForm* f = GetForm();
    if (!f) return 0;
    const int done = f->SelectItem(band, index, select, m_headerPress, setAnchor);
    m_headerPress = 0;
    if (notify) Notify(GNC_SELECTION, band, index, -1);
    return done;
}

void QzGridCtseWnd::ClearSelection()
{
    if (GetForm()) GetForm()->ClearSelection();
}

int QzGridCtseWnd::SelectRange()
{
    QzGridCtseForm* f = GetForm();
    if (!f) return 0;
    const int done = f->SelectRange();
    m_dragSelect = 0;
    Invalidate();
    int band, index;
    f->GetAnchor(band, index);
    Notify(GNC_SELECTION, band, index, -1);
    return done;
}

int QzGridCtseWnd::IsInSelection(int band, int index) const
{
    QzGridCtseForm* f = GetForm();
    if (!f) return 0;
    return m_dragSelect ? f->IsInRange(band, index) : f->IsSelected(band, index);
}

int QzGridCtseWnd::ClickSelect(UINT keys, CPoint pt, UINT message)
{
    QzGridCtseForm* f = GetForm();
    if (!f) return 0;
    int band, index;
    if (!m_geometry.HitTest(pt.x, pt.y, band, index)) {
        f->SetAnchor(-2, -2);
        ClearSelection();
        Notify(GNC_SELECTION, -2, -2, -1);
        Invalidate();
        return 0;
    }
    int ab, ai;
    f->GetAnchor(ab, ai);
    const int right = message == WM_RBUTTONDOWN;
    const int shift = (keys & MK_SHIFT) != 0, ctrl = (keys & MK_CONTROL) != 0;
    int keep = 0;
    if (right) {
        keep = IsInSelection(band, index);
    } else if (shift || ctrl) {
        const int sameBand = band == ab || ((band == GB_BODY || band == GB_SUMMARY) && (ab == GB_BODY || ab == GB_SUMMARY));
        keep = sameBand && (index == ai || (index != -1 && ai != -1));
    }
    if (!keep) ClearSelection();
    if (band == GB_COLUMNS && pt.y < 17 && pt.x >= 49) m_headerPress = 1;
    if (!right && shift && keep) {
        ClearSelection();
        int eb, ei;
        f->GetRangeEnd(eb, ei);
        if (eb == -2) f->SetRangeEndItem(ab, ai);
        f->SetAnchor(band, index);
        m_dragSelect = 1;
        SelectRange();
    } else if (!right && ctrl) {
        if (band != ab) f->SetMultiBand(1);
        SelectItem(band, index, !f->IsSelected(band, index), 1, 1);
    } else {
        SelectItem(band, index, 1, !(right && keep), 1);
    }
    Invalidate();
    return 1;
}

void QzGridCtseWnd::OnLButtonDown(UINT keys, CPoint pt)
{
    SetFocus();
    int column;
    if (HitColumnBorder(pt, column)) {
        RECT r;
        m_geometry.GetHeaderRect(column, r);
        m_resizeColumn = column;
        m_resizeX = GetForm()->GetColumn(column)->fix == QZ_GRIDFIX_RIGHT ? r.left : r.right;
        DrawSizingLine();
        SetTimer(RESIZE_TIMER, 10, nullptr);
        Notify(GNC_SIZING, GB_COLUMNS, column, GetForm()->GetColumn(column)->width);
        return;
    }
    RecordDragZones(pt);
    if (ClickSelect(keys, pt, WM_LBUTTONDOWN)) SetCapture();
}

void QzGridCtseWnd::RecordDragZones(CPoint pt)
{
    const int sx = m_geometry.HorzInUse() && GetForm() ? GetForm()->GetScrollX() : 0;
    const int sy = m_geometry.VertInUse() && GetForm() ? GetForm()->GetScrollY() : 0;
    m_zoneH = pt.x < m_geometry.L() - sx ? 1 : pt.x > m_geometry.R() - sx ? 2 : 0;
    m_zoneV = pt.y < m_geometry.T() - sy ? 1 : pt.y > m_geometry.B() - sy ? 3 : 2;
}

// One fixed area's part of AutoScroll: coord is the point along the bar, lo
// and hi the area's edges; zone is 1 before the area, beyond past it and inside
// within it.
static void AutoScrollBar(GridFixedBar& bar, int& zone, LONG& coord, int lo, int hi, int inside, int beyond)
{
    const int last = std::max(0, bar.rangeMax + 1 - bar.page);
    if (zone == 1) {
        bar.pos = 0;
        if (coord > lo) zone = inside;
    } else if (zone == beyond) {
        if (coord < hi) {
            bar.pos = last;
            zone = inside;
        }
    } else if (coord < lo) {
        bar.pos -= lo - coord;
        if (bar.pos <= 0) {
            bar.pos = 0;
            zone = 1;
        }
        coord = lo + 1;
    } else if (coord > hi) {
        bar.pos += coord - hi;
        if (bar.pos >= last) {
            bar.pos = last;
            zone = beyond;
        }
        coord = hi;
    }
}

// While a drag selection runs, a point beyond a fixed area's edge scrolls
// that area and is placed at the edge.
void QzGridCtseWnd::AutoScroll(CPoint& pt)
{
    const int sx = m_geometry.HorzInUse() ? GetForm()->GetScrollX() : 0;
    const int sy = m_geometry.VertInUse() ? GetForm()->GetScrollY() : 0;
    GridFixedBar& h = m_geometry.HorzBar();
    if (h.shown && m_zoneH >= 0) {
        AutoScrollBar(h, m_zoneH, pt.x, m_geometry.L() - sx, m_geometry.R() - sx, 0, 2);
        m_hbar.SetPos(h.pos);
    }
    GridFixedBar& v = m_geometry.VertBar();
    if (v.shown && m_zoneV >= 0) {
        AutoScrollBar(v, m_zoneV, pt.y, m_geometry.T() - sy, m_geometry.B() - sy, 2, 3);
        m_vbar.SetPos(v.pos);
    }
}

void QzGridCtseWnd::OnMouseMove(UINT keys, CPoint pt)
{
    QzGridCtseForm* f = GetForm();
    if (!f || IsResizing()) return;
    int band, index, ab, ai;
    f->GetAnchor(ab, ai);
    if (!(keys & MK_LBUTTON)) {
        int column;
        const int border = HitColumnBorder(pt, column);
        const int header = !border && m_geometry.HitTest(pt.x, pt.y, band, index) && band == GB_COLUMNS && index >= 0;
        ::SetCursor(::LoadCursorW(nullptr, border ? IDC_SIZEWE : header ? IDC_HAND : IDC_ARROW));
        return;
    }
    if (m_dragSelect) AutoScroll(pt);
    const int hit = m_geometry.HitTest(pt.x, pt.y, band, index);
    if (m_dragSelect) {
        f->SetRangeEndItem(ab, ai);
        if (hit && band == ab && index == ai) {
            m_dragSelect = 0;
            f->SetRangeEndItem(-2, -2);
        } else if (hit) {
            const int sameBand = band == ab || ((band == GB_BODY || band == GB_SUMMARY) && (ab == GB_BODY || ab == GB_SUMMARY));
            if (sameBand && (index == ai || (index != -1 && ai != -1))) f->SetRangeEndItem(band, index);
        }
    } else if (!hit) {
        f->SetRangeEndItem(-2, -2);
    } else if (band == ab && index == ai) {
        f->SetRangeEndItem(-2, -2);
    } else {
        m_dragSelect = 1;
        f->SetRangeEndItem(band, index);
    }
    Invalidate();
}

void QzGridCtseWnd::OnLButtonUp(UINT, CPoint)
{
    if (::GetCapture() == GetSafeHwnd()) ::ReleaseCapture();
    QzGridCtseForm* f = GetForm();
    m_zoneH = m_zoneV = -1;
    if (!f || IsResizing() || !m_dragSelect) return;
    int ab, ai, eb, ei;
    f->GetAnchor(ab, ai);
    f->GetRangeEnd(eb, ei);
    if (ab == GB_COLUMNS && eb == GB_COLUMNS) {
        ClearSelection();
        const int last = ei == -1 ? f->GetColumnCount() - 1 : ei;
        for (int c = std::min(ai, last); c <= std::max(ai, last); ++c) f->SelectColumn(c);
        f->SetAnchor(GB_COLUMNS, last);
        m_dragSelect = 0;
        Notify(GNC_SELECTION, GB_COLUMNS, last, -1);
    } else if (eb != -2) {
        ClearSelection();
        SelectRange();
    }
    m_dragSelect = 0;
    Invalidate();
}

namespace {
struct MenuItem {
  UINT id;
  const wchar_t* text;
};
const MenuItem kCellMenu[] = {
    {32792, L"Cut\tCtrl+&X"}, {32793, L"Copy\tCtrl+&C"}, {32794, L"Paste\tCtrl+&V"}, {0, nullptr},
    {32779, L"Add\tCtrl+&N"}, {32777, L"Insert\tCtrl+&I"}, {32778, L"Delete\tCtrl+&D"}, {0, nullptr},
    {32775, L"Merge Cells\tCtrl+&M"}, {32776, L"Divid&e Cell\tCtrl+Shift+M"}, {32771, L"Same Width\tCtrl+&W"},
    {0, nullptr}, {32795, L"Undo\tCtrl+&Z"}, {32796, L"Redo\tCtrl+&Y"}, {0, nullptr},
    {32798, L"Edit Properties\tF&2"}};
const MenuItem kEmptyMenu[] = {
    {32772, L"Add Column\tCtrl+&0"}, {32780, L"Add Head Row\tCtrl+&1"}, {32781, L"Add Body Row\tCtrl+&2"},
    {32782, L"Add Sum Row\tCtrl+&3"}};
const MenuItem kSubCellMenu[] = {
    {32793, L"Copy Property"}, {32794, L"Paste Property"}, {0, nullptr}, {32775, L"Merge Cells\tCtrl+&M"},
    {32776, L"Divid&e Cell\tCtrl+Shift+M"}};

void Enable(HMENU menu, UINT id, int on) { ::EnableMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED)); }
}  // namespace

HMENU QzGridCtseWnd::BuildPopupMenu(int which)
{
    const MenuItem* items = which == 1007 ? kEmptyMenu : which == 2000 ? kSubCellMenu : kCellMenu;
    const size_t count = which == 1007 ? std::size(kEmptyMenu) : which == 2000 ? std::size(kSubCellMenu) : std::size(kCellMenu);
    HMENU menu = ::CreatePopupMenu();
    for (size_t i = 0; menu && i < count; ++i) {
        if (items[i].id) ::AppendMenuW(menu, MF_STRING, items[i].id, items[i].text);
        else ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    }
    return menu;
}

void QzGridCtseWnd::UpdatePopupMenu(HMENU menu)
{
    QzGridCtseForm* f = GetForm();
    int band, index;
    if (!f) return;
    f->GetAnchor(band, index);
    if (band == -2) return;
    const int sameWidth = m_editor.PrepareSameWidth();
    if (sameWidth) {
        wchar_t text[64];
        swprintf(text, 64, L"Same Width: %d", m_editor.GetSameWidth());
        ::ModifyMenuW(menu, 32771, MF_BYCOMMAND | MF_STRING, 32771, text);
    }
    Enable(menu, 32771, sameWidth);
    Enable(menu, 32775, m_editor.CanMerge());
    Enable(menu, 32776, f->CanDivideSelection());
    Enable(menu, 32779, m_editor.CanAddInsert());
    Enable(menu, 32777, m_editor.CanAddInsert());
    Enable(menu, 32792, m_editor.CanCut());
    Enable(menu, 32794, m_editor.HasClipboardData());
    Enable(menu, 32795, m_editor.CanUndo());
    Enable(menu, 32796, m_editor.CanRedo());
    Enable(menu, 32793, 1);
    ::RemoveMenu(menu, 32798, MF_BYCOMMAND);
}

void QzGridCtseWnd::UpdateSubCellMenu(HMENU menu)
{
    QzGridCtseForm* f = GetForm();
    if (!f) return;
    int band, index;
    f->GetAnchor(band, index);
    Enable(menu, 32793, band != GB_COLUMNS);
    Enable(menu, 32794, band != GB_COLUMNS && m_editor.HasClipboardData());
    Enable(menu, 32775, m_editor.CanMerge());
    Enable(menu, 32776, f->CanDivideSelection());
}

void QzGridCtseWnd::OnRButtonDown(UINT keys, CPoint pt)
{
    SetFocus();
    const int hit = ClickSelect(keys, pt, WM_RBUTTONDOWN);
    if (!m_mainLayout && !hit) return;
    QzGridCtseForm* f = GetForm();
    int band = -2, index = -2;
    if (f) f->GetAnchor(band, index);
    Notify(GNC_SELECTION, band, index, -1);
    HMENU menu = BuildPopupMenu(!m_mainLayout ? 2000 : hit ? 1006 : 1007);
    if (!menu) return;
    if (!m_mainLayout) UpdateSubCellMenu(menu);
    else if (hit) UpdatePopupMenu(menu);
    m_popupCommand = 1;
    POINT at = {pt.x + 2, pt.y + 2};
    ::ClientToScreen(GetSafeHwnd(), &at);
    const UINT chosen = ::TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_NONOTIFY | TPM_RETURNCMD, at.x, at.y, 0,
                                         GetSafeHwnd(), nullptr);
    ::DestroyMenu(menu);
    if (chosen) OnEditCommand(chosen);
    // A command given later by its key runs its own precondition test.
    m_popupCommand = 0;
}

// ---------------------------------------------------------------------------
// Column borders
// ---------------------------------------------------------------------------

int QzGridCtseWnd::HitColumnBorder(CPoint pt, int& column) const
{
    QzGridCtseForm* f = GetForm();
    if (!f || m_editor.IsSubCellMode() || f->GetColumnCount() == 0 || pt.y > 16 || pt.x < 49) return 0;
    for (int c = f->GetColumnCount() - 1; c >= 0; --c) {
        RECT r;
        if (!m_geometry.GetHeaderRect(c, r)) continue;
        const int nearRight = abs(pt.x - r.right) <= 5, nearLeft = abs(pt.x - r.left) <= 5;
        if (f->GetColumn(c)->fix == QZ_GRIDFIX_RIGHT) {
            // A right-fixed column is sized by its left edge only.
            if (nearLeft) {
                column = c;
                return 1;
            }
            if (nearRight) return 0;
            continue;
        }
        if (!nearRight) continue;
        column = c;
        if (f->GetColumn(c)->width == 0 && pt.x < r.right && c > 0) column = c - 1;
        return 1;
    }
    return 0;
}

void QzGridCtseWnd::DrawSizingLine()
{
    HDC dc = ::GetDC(GetSafeHwnd());
    RECT client;
    ::GetClientRect(GetSafeHwnd(), &client);
    const int old = ::SetROP2(dc, R2_XORPEN);
    HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    HGDIOBJ before = ::SelectObject(dc, pen);
    ::MoveToEx(dc, m_resizeX, client.top, nullptr);
    ::LineTo(dc, m_resizeX, client.bottom);
    ::SelectObject(dc, before);
    ::DeleteObject(pen);
    ::SetROP2(dc, old);
    ::ReleaseDC(GetSafeHwnd(), dc);
}

void QzGridCtseWnd::OnTimer(UINT_PTR id)
{
    if (id != RESIZE_TIMER) return;
    if (!IsResizing()) {
        KillTimer(RESIZE_TIMER);
        return;
    }
    POINT pt;
    ::GetCursorPos(&pt);
    ::ScreenToClient(GetSafeHwnd(), &pt);
    const int primary = ::GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
    if (!(::GetAsyncKeyState(primary) & 0x8000)) {
        EndResize(pt);
        return;
    }
    RECT r;
    m_geometry.GetHeaderRect(m_resizeColumn, r);
    const int rightFixed = GetForm()->GetColumn(m_resizeColumn)->fix == QZ_GRIDFIX_RIGHT;
    int x = rightFixed ? std::min((int)pt.x, (int)r.right - 1) : std::max((int)pt.x, (int)r.left + 1);
    if (x != m_resizeX) {
        DrawSizingLine();
        m_resizeX = x;
        DrawSizingLine();
    }
    const int change = rightFixed ? r.left - m_resizeX : m_resizeX - r.right;
    Notify(GNC_SIZING, GB_COLUMNS, m_resizeColumn, std::max(0, GetForm()->GetColumn(m_resizeColumn)->width + change));
}

void QzGridCtseWnd::EndResize(CPoint)
{
    DrawSizingLine();
    KillTimer(RESIZE_TIMER);
    const int column = m_resizeColumn;
    m_resizeColumn = -1;
    QzGridCtseForm* f = GetForm();
    RECT r;
    if (!f || !m_geometry.GetHeaderRect(column, r)) return;
    const int rightFixed = f->GetColumn(column)->fix == QZ_GRIDFIX_RIGHT;
    const int change = rightFixed ? r.left - m_resizeX : m_resizeX - r.right;
    if (change == 0) return;
    const int width = f->GetColumn(column)->width + change;
    f->SetColumnWidth(&m_editor.Pending(), column, width, 0);
    f->LayoutColumns(Settings().componentWidth);
    m_editor.CommitUndoStep();
    UpdateHorzScroll();
    Invalidate();
    Notify(GNC_WIDTH_SET, GB_COLUMNS, column, width);
    int band, index;
    f->GetAnchor(band, index);
    Notify(GNC_SELECTION, band, index, -1);
}

// ---------------------------------------------------------------------------
// Keys
// ---------------------------------------------------------------------------

int QzGridCtseWnd::OnNavigationKey(UINT vk) { return OnNavigationKey(vk, KeyHeld(VK_SHIFT), KeyHeld(VK_CONTROL)); }

int QzGridCtseWnd::NavigationTarget(UINT vk, int ctrl, int& row, int& col) const
{
    QzGridCtseForm* f = GetForm();
    const int lastRow = f->GetRowCount(-2), lastCol = f->GetColumnCount();
    int ab, ai;
    f->GetAnchor(ab, ai);
    auto sameIndex = [&](int r, int c) {
        int b, i;
        return m_editor.GridPosToItem(r, c, b, i) && i == ai;
    };
    auto isAnchor = [&](int r, int c) {
        int b, i;
        return m_editor.GridPosToItem(r, c, b, i) && b == ab && i == ai;
    };
    switch (vk) {
    case VK_PRIOR: row = std::max(0, row - 6); break;
    case VK_NEXT: row = std::min(lastRow, row + 6); break;
    case VK_HOME: col = ctrl ? 0 : 1; break;
    case VK_END: col = lastCol; break;
    case VK_LEFT:
        col = std::max(1, col - 1);
        while (col > 1 && sameIndex(row, col)) --col;
        break;
    case VK_RIGHT:
        col = std::min(lastCol, col + 1);
        while (col < lastCol && sameIndex(row, col)) ++col;
        break;
    case VK_UP:
        row = std::max(0, row - 1);
        while (row > 0 && isAnchor(row, col)) --row;
        break;
    case VK_DOWN:
        row = std::min(lastRow, row + 1);
        while (row < lastRow && isAnchor(row, col)) ++row;
        break;
    }
    return 1;
}

int QzGridCtseWnd::OnNavigationKey(UINT vk, int shift, int ctrl)
{
    if (vk < VK_PRIOR || vk > VK_DOWN) return 0;
    QzGridCtseForm* f = GetForm();
    if (!f || f->GetColumnCount() == 0) return 1;
    if (f->GetSelectedCount() == 0 || (f->GetColumnCount() == 1 && f->GetRowCount(-2) == 0)) {
        m_headerPress = 1;
        SelectItem(GB_COLUMNS, 0, 1, 1, 1);
        Invalidate();
        return 1;
    }
    int ab, ai, col, row;
    f->GetAnchor(ab, ai);
    if (ab == GB_COLUMNS && ai == -1) col = row = 0;
    else if (!m_editor.ItemToGridPos(ab, ai, col, row)) return 1;
    NavigationTarget(vk, ctrl, row, col);
    int band, index;
    if (col == 0) {
        if (row == 0) {
            band = GB_COLUMNS;
            index = -1;
        } else {
            int b, i;
            if (!m_editor.GridPosToItem(row, 1, b, i)) return 1;
            band = b;
            index = -1;
        }
    } else if (!m_editor.GridPosToItem(row, col, band, index)) {
        return 1;
    }
    const int sameBand = band == ab || ((band == GB_BODY || band == GB_SUMMARY) && (ab == GB_BODY || ab == GB_SUMMARY));
    if (shift && sameBand && (index == ai || (index != -1 && ai != -1))) {
        int eb, ei;
        f->GetRangeEnd(eb, ei);
        if (eb == -2) f->SetRangeEndItem(ab, ai);
        f->SetAnchor(band, index);
        m_dragSelect = 1;
        SelectRange();
    } else {
        ClearSelection();
        f->SetRangeEndItem(-2, -2);
        if (band == GB_COLUMNS && index >= 0) m_headerPress = 1;
        SelectItem(band, index, 1, 1, 1);
    }
    Invalidate();
    return 1;
}

// ---------------------------------------------------------------------------
// Commands
// ---------------------------------------------------------------------------

void QzGridCtseWnd::OnEditCommand(UINT id)
{
    QzGridCtseForm* f = GetForm();
    if (!f) return;
    int band, index;
    f->GetAnchor(band, index);
    // A command chosen from the popup menu was tested when the menu opened.
    const int tested = m_popupCommand;
    if (id != 32795 && id != 32796 && id != 32798) {
        m_popupCommand = 0;
        SetFocus();
    }
    switch (id) {
    case 32792: if (tested || m_editor.CanCut()) m_editor.Cut(); break;
    case 32793: m_editor.Copy(); break;
    case 32794: if (tested || m_editor.HasClipboardData()) m_editor.Paste(); break;
    case 32779: if (tested || m_editor.CanEditRows()) m_editor.Add(); break;
    case 32777: if (tested || m_editor.CanEditRows()) m_editor.Insert(); break;
    case 32778: if (tested || m_editor.CanEditRows()) m_editor.Delete(); break;
    case 32775: if ((tested || m_editor.CanMerge()) && band >= GB_HEAD && band <= GB_SUMMARY) m_editor.MergeCells(band); break;
    case 32776: if (tested || f->CanDivideSelection()) m_editor.DivideAll(); break;
    case 32771: if (m_editor.PrepareSameWidth()) m_editor.SameWidth(); break;
    case 32772: m_editor.AddColumn(); break;
    case 32780: m_editor.AddRow(GB_HEAD); break;
    case 32781: m_editor.AddRow(GB_BODY); break;
    case 32782: m_editor.AddRow(GB_SUMMARY); break;
    case 32795: m_editor.Undo(); break;
    case 32796: m_editor.Redo(); break;
    case 32798: Notify(GNC_EDIT_PROPERTIES, band, index, -1); break;
    default: break;
    }
    Redraw();
}
