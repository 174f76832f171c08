// The source view of the active form: its text as the runtime hands it
// out, in a window of its own that closes with the frame.
#include "MainFrm.h"

#include <algorithm>

#include <qz/QzRuntimeDispids.h>
#include <qz/QzXml.h>

#include "CLogView.h"
#include "QzChildDialog.h"
#include "VelquinSView.h"

using namespace QzRuntime;

namespace {
CString CallText(CWnd& x, DISPID id) {
  VARIANT r;
  VariantInit(&r);
  CString text;
  if (x.InvokeHelper(id, DISPATCH_METHOD, &r) == S_OK && r.vt == VT_BSTR && r.bstrVal) text = r.bstrVal;
  VariantClear(&r);
  return text;
}

bool IsBinaryText(const CString& text) {
  const int n = ::WideCharToMultiByte(CP_ACP, 0, text, text.GetLength(), nullptr, 0, nullptr, nullptr);
  std::string bytes(n, '\0');
  if (n) ::WideCharToMultiByte(CP_ACP, 0, text, text.GetLength(), &bytes[0], n, nullptr, nullptr);
  return n > 0 && Qz_XmlDOM::IsBin(bytes.data(), n) != 0;
}
}  // namespace

void CMainFrame::ShowSourceView(const CString& title, const CString& text) {
  CSciTE::RegisterClasses();
  CLogView* view = new CLogView(&m_settings.fonts);
  if (!view->Open()) {
    delete view;
    ::MessageBoxW(m_hWnd, L"Fail to Source View!", L"", MB_OK);
    return;
  }
  if (IsBinaryText(text)) {
    view->DestroyWindow();  // a binary form is not shown
    return;
  }
  m_sourceViews.push_back(view->m_hWnd);
  view->ShowText(title, text);
  view->ShowWindow(SW_SHOW);
}

// The form of the active child, else the frame's own one.
void CMainFrame::ShowActiveFormSource() {
  CWnd* x = nullptr;
  if (m_view && m_view->m_hWnd) {
    if (Qz_ChildDialog* child = m_view->GetActiveChild()) x = &child->Control();
  } else if (m_x.m_hWnd) {
    x = &m_x;
  }
  if (x) ShowFormSource(*x);
}

// The source of the form that runs in x, with its title.
void CMainFrame::ShowFormSource(CWnd& x) {
  if (x.m_hWnd) ShowSourceView(CallText(x, kXTitle), CallText(x, kXSource));
}

void CMainFrame::CloseSourceViews() {
  for (HWND w : m_sourceViews)
    if (::IsWindow(w)) ::DestroyWindow(w);
  m_sourceViews.clear();
}

int CMainFrame::SourceViewCount() const {
  return (int)std::count_if(m_sourceViews.begin(), m_sourceViews.end(), [](HWND w) { return ::IsWindow(w) != 0; });
}
