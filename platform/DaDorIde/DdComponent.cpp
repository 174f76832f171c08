// The base of the module's classes: values by their rows, windows and
// their parts, list entries from the inner dataset, the common methods.
#include "DdComponents.h"

namespace {
bool IsDefaultColorText(const Qz_WString& t)
{
    // Works on a copy because the caller's text is const. Only the first two characters are tested
    // for "-1", so longer text that starts that way counts as default too.
    Qz_WString s = t;
    s.Trim();
    return s.IsEmpty() || s.CompareNoCase(L"default") == 0 || s.Left(2) == L"-1";
}

// At least one character must follow the prefix: "expr:" alone has length 5 and is not an
// expression.
bool IsColorExpression(const Qz_WString& t) { return t.GetLength() >= 6 && t.Left(5).CompareNoCase(L"expr:") == 0; }

// The choices of a row. The property grid splits an "imemode" text at ":"
// when one follows its first character, every other text at ","; a choice
// may carry ":code" after its text.
bool FindChoice(const _EXPR_OBJPROP_INFO* row, const Qz_WString& text, Qz_WString& choice)
{
    Qz_WString all(row->enumText ? row->enumText : L"");
    // With "a:b" the colon is at 1, so ":" separates the choices; with ":a" it is at 0 and ","
    // still does.
    bool colons = QzCompareTableNames(row->name, L"imemode") == 0 && all.Find(L':') > 0;
    Qz_WStrList parts;
    parts.Parse(all, colons ? L":" : L",", 0, 0, 0, 0, 1);
    Qz_WString t = text;
    t.Trim();
    for (int i = 0; i < parts.Count(); ++i) {
        Qz_WString c = parts.GetItemNN(i);
        // In a colon list the colon is already the separator, so no code is looked for. In a comma
        // list "Left:0" is cut to "Left".
        int code = colons ? -1 : c.Find(L':');
        if (code >= 0) c = c.Left(code);
        c.Trim();
        if (c.CompareNoCase(t) == 0) {
            // The caller gets the row's spelling, not its own. SetValue passes one string as both
            // text and choice; it is written only on a match, so a failed search leaves it
            // unchanged.
            choice = c;
            return true;
        }
    }
    return false;
}

LPCWSTR OwnWindowClass()
{
    static LPCWSTR cls = nullptr;
    if (!cls) cls = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, ::LoadCursorW(nullptr, (LPCWSTR)IDC_ARROW));
    return cls;
}
}  // namespace

POINT DdCursorIn(HWND w)
{
    DWORD pos = GetMessagePos();
    // The casts to short keep the sign: on a monitor left of the primary one, x can arrive as
    // 65526 and must become -10.
    POINT p = {(short)LOWORD(pos), (short)HIWORD(pos)};
    ScreenToClient(w, &p);
    return p;
}

// ---------------------------------------------------------------------------
// DdWnd
// ---------------------------------------------------------------------------

DdWnd::DdWnd(DdComponent* comp) : Qz_CompWin32(comp), m_pOwner(comp), m_bOwnClass(0) {}

// Notifications that the parent window hands back go to the component first, and only in real
// mode. What it does not take falls through to the base class.
BOOL DdWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (m_pOwner && m_pOwner->IsRealMode() && m_pOwner->OnNotification(m_hWnd, message, wParam, lParam, result))
        return TRUE;
    return Qz_CompWin32::OnChildNotify(message, wParam, lParam, result);
}

LRESULT DdWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // In design mode only painting reaches the component, so it still draws itself but does not
    // react to input.
    if (m_pOwner && (m_pOwner->IsRealMode() || message == WM_PAINT || message == WM_ERASEBKGND)) {
        bool handled = false;
        LRESULT r = m_pOwner->OnWindowMessage(this, message, wParam, lParam, handled);
        if (handled) return r;
    }
    return Qz_CompWin32::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------------------
// DdComponent
// ---------------------------------------------------------------------------

DdComponent::DdComponent(int style) { SetComponentStyle(style); }

// A call made from a base destructor does not reach an override in a derived class, so such a
// class must do its own teardown in its own destructor.
DdComponent::~DdComponent() { OnDestroyComponent(); }

// Number rows come back as integers and all others as text, so a boolean is read as "TRUE" or
// "FALSE". An unknown name leaves out untouched.
int DdComponent::GetValue(const wchar_t* name, Qz_Variant& out)
{
    const _EXPR_OBJPROP_INFO* row = FindObjPropInfo(name);
    if (!row) return (int)QZ_ERR_UNKNOWN_NAME;
    // The row found once: most values are their row's default.
    const Qz_WString text = Text(name, row);
    if (row->type == QZ_VT_NUMBER) out.SetInt(text.ToInteger());
    else out.SetStr(text);
    return 0;
}

// Brings the value into one stored form according to the row's type. Each error returns before the
// store, so a rejected value leaves the earlier one in place.
int DdComponent::SetValue(const wchar_t* name, const Qz_Variant& v)
{
    const _EXPR_OBJPROP_INFO* row = FindObjPropInfo(name);
    if (!row) return (int)QZ_ERR_UNKNOWN_NAME;
    Qz_WString text = v.ToString();
    switch (row->type) {
    case QZ_VT_NUMBER: {
        int n;
        if (!QzReadIntValue(v, n)) return (int)QZ_ERR_INDEX;
        text.Format(L"%d", n);
        break;
    }
    case QZ_VT_BOOL: {
        int b;
        if (!QzReadBoolValue(v, b)) return (int)QZ_ERR_INDEX;
        text = b ? L"TRUE" : L"FALSE";
        break;
    }
    case QZ_VT_CHOICE:
        // An empty choice means the row's default; any other text must match one of the row's
        // choices.
        if (text.IsEmpty()) text = row->defText;
        else if (!FindChoice(row, text, text)) return (int)QZ_ERR_INDEX;
        break;
    case QZ_VT_COLOR: {
        DWORD ext = GetColorValue(text, 0, GetPlatformGlobal());
        // QZ_COLOR_DEFAULT can mean a real default or text that gave no colour, so the next two
        // branches look at the text itself to tell these apart.
        if (ext != QZ_COLOR_DEFAULT) text = GetRGBColorValue(ext);
        else if (IsDefaultColorText(text)) text = GetRGBColorValue(QZ_COLOR_DEFAULT);
        else if (!IsColorExpression(text)) return (int)QZ_ERR_INDEX;  // an expression is kept as written
        break;
    }
    default:
        break;
    }
    m_values.AddStr(row->name, text);
    // While m_nInit is set, values are stored without a notification.
    if (!m_nInit) OnValueChanged(row->name);
    return 0;
}

// Stores the text as given, without SetValue's conversion and without calling OnValueChanged, so
// the caller must supply the form SetValue would have stored. Unknown names are ignored.
void DdComponent::StoreValue(const wchar_t* name, const wchar_t* text)
{
    if (const _EXPR_OBJPROP_INFO* row = FindObjPropInfo(name)) m_values.AddStr(row->name, text);
}

// A stored value wins even when it is empty; then comes the row's default, then an empty string. A
// caller that already holds the row passes it to save the second search.
Qz_WString DdComponent::Text(const wchar_t* name, const _EXPR_OBJPROP_INFO* row)
{
    int i = m_values.FindId(name);
    if (i >= 0) return m_values.GetItem(i)->value;
    if (!row) row = FindObjPropInfo(name);
    return row && row->defText ? Qz_WString(row->defText) : Qz_WString();
}

// The name is that of a property whose value is the dataset's id. Returns null if the container or
// the dataset is not found, so callers must check.
Qz_Dataset* DdComponent::DatasetOf(const wchar_t* name)
{
    Qz_Container* c = GetContainer();
    Qz_ExprDataset* eds = c ? c->GetDataset(Text(name)) : nullptr;
    return eds ? eds->GetDataset() : nullptr;
}

int DdComponent::Int(const wchar_t* name) { return Text(name).ToInteger(); }

int DdComponent::Bool(const wchar_t* name)
{
    Qz_WString t = Text(name);
    // SetValue stores "TRUE" or "FALSE", but row defaults and text from StoreValue do not pass
    // through it, so "1" is accepted as well.
    return t.CompareNoCase(L"TRUE") == 0 || t == L"1";
}

COLORREF DdComponent::Color(const wchar_t* name, COLORREF fallback)
{
    DWORD rgb = GetColorValue(Text(name), 1, GetPlatformGlobal());
    return rgb == QZ_COLOR_DEFAULT ? fallback : rgb;
}

void DdComponent::OnValueChanged(const wchar_t*)
{
    if (m_hWnd) ApplyValues();
    else OnRedraw(1);
}

HWND DdComponent::OnCreateComponent(Qz_VariableList*, Qz_DOMElement*, int ctlId)
{
    // Clears the parts of an earlier creation first, so that creating twice does not mix old and
    // new ones.
    OnDestroyComponent();
    HWND h = MakeWindow(ctlId);
    if (!h) return nullptr;
    // Set before ApplyValues because OnValueChanged uses m_hWnd to decide whether there is a
    // window to update.
    m_hWnd = h;
    ChangeFont();
    ApplyValues();
    return h;
}

void DdComponent::OnDestroyComponent()
{
    // The parts go before the window that holds them.
    for (int i = m_parts.Count() - 1; i >= 0; --i) delete (DdWnd*)m_parts.GetItem(i);
    m_parts.Clear();
    m_hWnd = nullptr;
}

void DdComponent::ChangeFont()
{
    if (!m_parts.Count()) return;
    HFONT f = MakeFont(1);
    // WM_SETFONT does not hand over ownership: the windows keep using this handle, so the font
    // must outlive them.
    for (int i = 0; f && i < m_parts.Count(); ++i)
        if (HWND w = ((DdWnd*)m_parts.GetItem(i))->GetSafeHwnd()) SendMessageW(w, WM_SETFONT, (WPARAM)f, TRUE);
}

void DdComponent::OnBindDataChanged(Qz_ExprDataset* ds)
{
    Qz_WString bound = Text(L"BindDataset");
    // Only a change in the dataset named by BindDataset matters; ids are compared without regard
    // to case.
    if (!ds || !ds->GetDataset() || bound.IsEmpty() || bound.CompareNoCase(ds->GetDataset()->GetId()) != 0) return;
    // In design the component keeps the value it is given.
    Qz_WString column = IsRealMode() && FindObjPropInfo(L"Column") ? Text(L"Column") : Qz_WString();
    if (!column.IsEmpty()) {
        Qz_Variant v;
        // When the cell can't be read, the shown value is emptied rather than left from the
        // previous row.
        if (ds->GetDataset()->GetColumn(ds->GetRowPos(), column, v) != 0) v.SetStr(L"");
        for (const wchar_t* shown : {L"Value", L"Text"})
            if (FindObjPropInfo(shown)) SetValue(shown, v);
    }
    if (m_hWnd) InvalidateRect(m_hWnd, nullptr, TRUE);
    else OnRedraw(1);
}

int DdComponent::GetUseDefaultBind() { return FindObjPropInfo(L"BindDataset") && FindObjPropInfo(L"Column"); }

// A null className selects the module's own window class, whose content is drawn by Paint. On
// success m_parts owns the part and OnDestroyComponent deletes it, so callers must not; on failure
// nothing is added.
DdWnd* DdComponent::MakePart(const wchar_t* className, const wchar_t* text, DWORD style, DWORD exStyle,
                             const RECT& rect, HWND parent, UINT id)
{
    DdWnd* w = new DdWnd(this);
    if (!w->CreateCompWindow(className ? className : OwnWindowClass(), text, style, exStyle, rect, parent, id)) {
        delete w;
        return nullptr;
    }
    // Set only after creation, so messages sent while the window is being created see 0 and are
    // not painted here.
    w->SetOwnClass(className ? 0 : 1);
    m_parts.Add(w);
    return w;
}

// Only adds bits, so the caller must initialise both values first.
void DdComponent::BorderStyles(DWORD& style, DWORD& exStyle)
{
    switch (QzBorderCode(m_strBorder)) {
    case QZ_BORDER_NONE: break;
    case QZ_BORDER_FLAT: style |= WS_BORDER; break;
    case QZ_BORDER_SUNKEN: exStyle |= WS_EX_CLIENTEDGE; break;
    case QZ_BORDER_RAISED: exStyle |= WS_EX_DLGMODALFRAME; break;
    default: exStyle |= WS_EX_STATICEDGE; break;
    }
}

void DdComponent::SetStyleBits(HWND w, DWORD mask, DWORD bits)
{
    if (!w) return;
    DWORD old = (DWORD)GetWindowLongPtrW(w, GWL_STYLE);
    // Only bits inside the mask change: old 0x12, mask 0x3, bits 0x1 gives 0x11.
    DWORD now = (old & ~mask) | (bits & mask);
    if (now == old) return;
    SetWindowLongPtrW(w, GWL_STYLE, (LONG_PTR)now);
    // Windows caches the frame, so a changed border style takes effect only after
    // SWP_FRAMECHANGED.
    SetWindowPos(w, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    InvalidateRect(w, nullptr, TRUE);
}

int DdComponent::AlignIndex()
{
    Qz_WString a = Text(L"Align");
    // 0, 1 and 2 equal ES_LEFT, ES_CENTER and ES_RIGHT; any unknown text counts as left.
    return a.CompareNoCase(L"Center") == 0 ? 1 : a.CompareNoCase(L"Right") == 0 ? 2 : 0;
}

LRESULT DdComponent::OnWindowMessage(DdWnd* wnd, UINT message, WPARAM wParam, LPARAM, bool& handled)
{
    if (message == WM_PRINTCLIENT && wnd->IsOwnClass() && wParam) {
        // The window drawn into the caller's device context.
        handled = true;
        RECT client;
        GetClientRect(wnd->GetSafeHwnd(), &client);
        HGDIOBJ oldFont = SelectObject((HDC)wParam, MakeFont(1));
        Paint((HDC)wParam, client);
        SelectObject((HDC)wParam, oldFont);
        return 0;
    }
    // Windows of other classes, such as standard controls, paint themselves.
    if ((message != WM_PAINT && message != WM_ERASEBKGND) || !wnd->IsOwnClass()) return 0;
    handled = true;
    if (message == WM_ERASEBKGND) return 1;  // painted with the rest
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(wnd->GetSafeHwnd(), &ps);
    RECT client;
    GetClientRect(wnd->GetSafeHwnd(), &client);
    // Drawn off screen, then copied, so the window does not flicker.
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP bmp = CreateCompatibleBitmap(dc, client.right, client.bottom);
    HGDIOBJ old = SelectObject(mem, bmp);
    HGDIOBJ oldFont = SelectObject(mem, MakeFont(1));
    // The new bitmap's content is undefined and the background is never erased, so Paint must fill
    // the whole client area.
    Paint(mem, client);
    BitBlt(dc, 0, 0, client.right, client.bottom, mem, 0, 0, SRCCOPY);
    // The old objects go back first, because a bitmap can't be deleted while it is selected into a
    // device context.
    SelectObject(mem, oldFont);
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    EndPaint(wnd->GetSafeHwnd(), &ps);
    return 0;
}

int DdComponent::ReadItems()
{
    m_items.clear();
    Qz_Dataset* ds = DatasetOf(L"InnerDataset");
    if (!ds) return 0;
    Qz_WString code = Text(L"CodeColumn"), data = Text(L"DataColumn");
    // Either column stands in for the other: with only CodeColumn set, text and code both come
    // from it. With neither set, both come from the first column.
    if (data.IsEmpty()) data = code;
    if (code.IsEmpty()) code = data;
    if (data.IsEmpty() && ds->GetColCount() > 0) code = data = ds->GetColID(0);
    for (int r = 0; r < ds->GetRowCount(); ++r) {
        // Declared inside the loop so that a failed read can't repeat the previous row's value.
        Qz_Variant t, k;
        ds->GetColumn(r, data, t);
        ds->GetColumn(r, code, k);
        m_items.push_back(DdItem{t.ToString(), k.ToString()});
    }
    return (int)m_items.size();
}

// Returns FireEvent's code; the handler's own result is dropped.
int DdComponent::Fire(int eventId, std::initializer_list<Qz_Variant> args)
{
    Qz_VariantList list;
    for (const Qz_Variant& a : args) list.Add(a);
    Qz_Variant result;
    return FireEvent(eventId, &list, &result);
}

// Joins the arguments into one Font text: "F", 10, "bold" gives "F,10,bold", and "F" alone gives
// "F,-1". Setting the font it already has counts as success.
int DdComponent::m_SetFont(Qz_VariantList* args, Qz_Variant& r)
{
    Qz_WString font = args && args->GetItem(0) ? args->GetItem(0)->ToString() : Qz_WString();
    font += L",";
    font += args && args->GetItem(1) ? args->GetItem(1)->ToString() : Qz_WString(L"-1");
    Qz_WString style = args && args->GetItem(2) ? args->GetItem(2)->ToString() : Qz_WString();
    if (!style.IsEmpty()) font += L"," + style;
    int rc = SetProperty(L"Font", nullptr, Qz_Variant(font.GetString()));
    r.SetInt(rc == 0 || rc == QZ_PROP_UNCHANGED ? 1 : 0);
    return rc == QZ_PROP_UNCHANGED ? 0 : rc;
}

int DdComponent::m_Click(Qz_VariantList*, Qz_Variant& r)
{
    r.SetInt(Fire(QZ_EV_ONCLICK, {Qz_Variant(0), Qz_Variant(0)}));
    return 0;
}

int DdComponent::m_GetCount(Qz_VariantList*, Qz_Variant& r)
{
    r.SetInt(GetItemCount());
    return 0;
}

int DdComponent::m_GetItemText(Qz_VariantList* args, Qz_Variant& r)
{
    int i = 0;
    // GetItem returning null serves as the range check, so a missing, non-numeric or out-of-range
    // index gives both an empty text and the error code.
    if (!args || !args->GetItem(0) || !QzReadIntValue(*args->GetItem(0), i) || !GetItem(i)) {
        r.SetStr(L"");
        return (int)QZ_ERR_INDEX;
    }
    r.SetStr(GetItem(i)->text);
    return 0;
}
