/*
 * Gives the model tests their surroundings: files read as text, a window to hold forms, a global
 * filled from the fixture project, and forms whose hooks leave a trace. A test builds the host
 * window and the global first, then initialises a form with the global and creates it inside the
 * window. Hooks and error codes are appended to public vectors, which the test reads afterwards.
 */
#include "model_test_support.h"

namespace qztest {

std::wstring ReadTextFile(const std::wstring& path)
{
    Qz_Buffer bytes;
    // A missing file and an empty one both give an empty text.
    if (Qz_File::ReadFile(path.c_str(), bytes) <= 0) return L"";
    return Qz_WString(bytes.GetData(), bytes.GetLength(), 65001).GetString();
}

std::wstring TestFolder(const wchar_t* rel)
{
    wchar_t cwd[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, cwd);
    return std::wstring(cwd) + L"\\" + rel;
}

namespace {
LRESULT CALLBACK HostProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }
}  // namespace

HostWindow::HostWindow(int width, int height, const wchar_t* title)
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = HostProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"QzPlatTestHost";
    wc.hbrBackground = (HBRUSH)(COLOR_APPWORKSPACE + 1);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    // The result is not checked: from the second host window on, the class exists already and the
    // call fails without harm.
    RegisterClassW(&wc);
    RECT r = {0, 0, width, height};
    // The given size is that of the client area, so the frame is added around it.
    AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
    m_hwnd = CreateWindowExW(0, L"QzPlatTestHost", title, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 20, 20,
                             r.right - r.left, r.bottom - r.top, nullptr, nullptr, wc.hInstance, nullptr);
}

HostWindow::~HostWindow()
{
    if (m_hwnd) DestroyWindow(m_hwnd);
}

FixtureGlobal::FixtureGlobal()
{
    Qz_XmlDOM doc;
    Qz_Buffer bytes;
    // An unreadable fixture leaves the registry empty without failing here.
    if (Qz_File::ReadFile(FixturePath(L"start.xml").c_str(), bytes) > 0 && doc.LoadXML(bytes)) {
        Qz_DOMElement* root = doc.GetRootList().FindTagRecurs(L"ConnectGroup");
        if (root) {
            SetContainer(root->GetChildElement(L"Container"));
            SetActiveX(root->GetChildElement(L"ActiveX"));
        }
    }
    Qz_Buffer res;
    if (Qz_File::ReadFile(FixturePath(L"res\\images.res").c_str(), res) > 0) GetImageList()->SetStream(res);
}

void FixtureGlobal::OnSystemError(Qz_Result& result)
{
    for (int i = 0; i < result.GetCount(); ++i) errors.push_back(result.GetMsgCode(i));
}

void RecordingForm::CreateDatasetInfo(Qz_DatasetComp* ds) { hooks.push_back(L"ds:" + std::wstring(ds->GetID())); }

void RecordingForm::CreateComponentInfo(Qz_ComponentWrapper* w) { hooks.push_back(L"comp:" + std::wstring(w->GetID())); }

std::wstring SaveFormText(Qz_MainForm& form)
{
    Qz_XmlDOM doc;
    Qz_DOMElement* holder = doc.GetRootList().AddElement(QZ_NODE_ELEMENT, L"Window");
    form.SaveXML(holder, L"Form");
    Qz_WString text;
    // Saves the children of the holder, so the text starts at Form and the Window element stays
    // out.
    if (holder->GetChildList()) holder->GetChildList()->Save(text, 1, 1);
    return text.GetString();
}

}  // namespace qztest
