/*
 * Gives the container tests a real window to host a form and a tab that logs what it does. A test
 * builds a HostForm, passes it to MakeTab with the tab's XML, acts on the tab, then reads back the
 * fired events, the form's reports or the button captions. Events go through
 * RecordingTab::FireEvent, which logs them and answers from the test's table. The tab is created
 * against the form, so FreeTab should run while the form still exists.
 */
#include "container_test_support.h"

#include <commctrl.h>
#include <stdio.h>

namespace ctest {

namespace {
LRESULT CALLBACK HostProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); }
const wchar_t* HostClass()
{
    // The flag keeps registration to one call per process, because registering the same class name
    // again would fail.
    static bool done = false;
    if (!done) {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = HostProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.lpszClassName = L"ContainerTestHost";
        RegisterClassW(&wc);
        done = true;
    }
    return L"ContainerTestHost";
}
}  // namespace

HostForm::HostForm(int width, int height, const wchar_t* title) : m_top(nullptr)
{
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_TAB_CLASSES | ICC_UPDOWN_CLASS};
    InitCommonControlsEx(&icc);
    RECT r = {0, 0, width, height};
    // Grows the rectangle by the frame, so the client area comes out at width x height. Its left
    // and top turn negative, hence the size by subtraction below.
    AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
    m_top = CreateWindowExW(0, HostClass(), title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, r.right - r.left,
                            r.bottom - r.top, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    Create(m_top, RECT{0, 0, width, height}, 100, 0);
    if (GetHandle()) ShowWindow(GetHandle(), SW_SHOW);
}

HostForm::~HostForm()
{
    // The form goes first, since DestroyWindow on the top window would take its child windows
    // along.
    Destroy();
    if (m_top) DestroyWindow(m_top);
}

void HostForm::OnSystemError(Qz_Result& r)
{
    std::vector<UINT> codes;
    for (int i = 0; i < r.GetCount(); ++i) codes.push_back(r.GetMsgCode(i));
    reports.push_back(codes);
    std::vector<std::wstring> t;
    // An empty result still adds an entry to both lists, so an index into reports fits texts too.
    if (r.GetCount() > 0) {
        t.push_back(r.GetSource(0).GetString());
        for (int j = 0; j < r.GetArgCount(0); ++j) t.push_back(r.GetArg(0, j).GetString());
    }
    texts.push_back(t);
}

int HostForm::FindComponentEntry(const wchar_t* regId, Qz_WString& className, Qz_WString& module,
                                 Qz_WString& style, Qz_VariableList* props)
{
    if (qz_stricmp2W(regId, L"MultiLineTab") != 0)
        return Qz_MainForm::FindComponentEntry(regId, className, module, style, props);
    className.Set(L"qzMultiLineTab");
    module.Set(L"QzMultiLineTab");
    style.Empty();
    return 1;
}

int RecordingTab::FireEvent(int id, Qz_VariantList* args, Qz_Variant* result)
{
    FiredEvent e{id, {}};
    for (int i = 0; args && i < args->Count(); ++i) e.args.push_back(args->GetItem(i)->ToString().GetString());
    // Logged before the lookup, so events without a scripted answer are counted as well.
    fired.push_back(e);
    auto a = answers.find(id);
    // An unscripted event returns 1 and leaves result untouched.
    if (a == answers.end()) return 1;
    if (result) *result = a->second.value;
    return a->second.rc;
}

int RecordingTab::Count(int id) const
{
    int n = 0;
    for (const FiredEvent& e : fired) n += e.id == id;
    return n;
}

std::vector<int> RecordingTab::Ids() const
{
    std::vector<int> ids;
    for (const FiredEvent& e : fired) ids.push_back(e.id);
    return ids;
}

// Returns null when the XML does not load or CreateComponent gives a nonzero code. Otherwise the
// caller owns the tab and releases it with FreeTab.
RecordingTab* MakeTab(HostForm& form, const wchar_t* elementXml, RECT r, int design)
{
    Qz_XmlDOM doc;
    if (!doc.LoadXML(elementXml)) return nullptr;
    Qz_DOMElement* e = nullptr;
    // Root nodes that are not elements are skipped; the first element describes the tab.
    for (int i = 0; i < doc.GetRootList().Count() && !e; ++i)
        if (QzIsElementNode(doc.GetRootList().GetItem(i))) e = doc.GetRootList().GetItem(i);
    RecordingTab* tab = new RecordingTab;
    tab->InitObject(&form, L"qzMultiLineTab");
    tab->SetRect(r);
    int rc = tab->CreateComponent(e->GetAttrItemNN(L"Id"), nullptr, e, 1000, design);
    if (rc != 0) {
        delete tab;
        return nullptr;
    }
    return tab;
}

void FreeTab(RecordingTab* tab)
{
    if (!tab) return;
    tab->DestroyComponent();
    delete tab;
}

std::wstring ItemText(HWND tab, int i)
{
    wchar_t buf[64] = {};
    TCITEMW item = {};
    item.mask = TCIF_TEXT;
    item.pszText = buf;
    item.cchTextMax = 64;
    // "?" marks a failed read, which keeps it apart from an empty caption.
    if (!SendMessageW(tab, TCM_GETITEMW, i, (LPARAM)&item)) return L"?";
    return buf;
}

std::vector<std::wstring> ItemTexts(HWND tab)
{
    std::vector<std::wstring> v;
    int n = (int)SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0);
    for (int i = 0; i < n; ++i) v.push_back(ItemText(tab, i));
    return v;
}

Qz_Buffer StripBmp(int cellWidth, int height, const COLORREF colors[4])
{
    // BMP rows are padded to multiples of 4 bytes. Cells of 16 x 16 give w = 64, rowBytes = 192
    // and size = 54 + 3072 = 3126.
    int w = cellWidth * 4, rowBytes = ((w * 3 + 3) / 4) * 4;
    int size = 54 + rowBytes * height;
    std::vector<unsigned char> b(size, 0);
    // Writes the low byte first, as BMP headers need: 3126 becomes 36 0C 00 00 in hex.
    auto put32 = [&](int at, int v) { for (int i = 0; i < 4; ++i) b[at + i] = (unsigned char)(v >> (8 * i)); };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, size);
    // Pixels start after the 14-byte file header and the 40-byte info header.
    put32(10, 54);
    put32(14, 40);
    put32(18, w);
    put32(22, height);
    b[26] = 1;
    b[28] = 24;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < w; ++x) {
            COLORREF c = colors[x / cellWidth];
            // A transparent border of one pixel around each cell.
            if (x % cellWidth == 0 || y == 0) c = RGB(0, 128, 128);
            unsigned char* p = &b[54 + y * rowBytes + x * 3];
            // 24-bit BMP pixels are stored blue, green, red.
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
        }
    return Qz_Buffer(b.data(), size);
}

}  // namespace ctest
