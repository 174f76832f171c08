// The template's other classes: the Calendar (a date picker), the TreeView,
// the WebBrowser (the system's browser control where it can show pages,
// else a frame with its address), and the frames of the MenuBar, the Sign
// and the Flash player, which the form draws.
#include "DdComponents.h"

#include <commctrl.h>
#include <exdisp.h>

#include <algorithm>

#include <initguid.h>

namespace {
// The HTML document class of the system's browser: without it the browser
// control cannot show a page.
DEFINE_GUID(kHtmlDocumentClsid, 0x25336920, 0x03F9, 0x11CF, 0x8F, 0xD0, 0x00, 0xAA, 0x00, 0x68, 0x6F, 0x13);

_EXPR_OBJEVENT_INFO kNoEvents[] = {};

void InitClasses(DWORD classes)
{
    INITCOMMONCONTROLSEX icc = {sizeof(icc), classes};
    InitCommonControlsEx(&icc);
}

// A date value "yyyyMMdd" as a system time; false for any other text and
// for a day before the picker's first year.
bool ReadDate(const Qz_WString& text, SYSTEMTIME& t)
{
    Qz_WString s = text;
    s.Trim();
    if (s.GetLength() != 8) return false;
    for (int i = 0; i < 8; ++i)
        if (s.GetAt(i) < L'0' || s.GetAt(i) > L'9') return false;
    Qz_DateTime d;
    int year = s.Left(4).ToInteger();
    return year >= 1601 && d.Set(year, s.Mid(4, 2).ToInteger(), s.Mid(6, 2).ToInteger()) && d.ToSystemTime(&t);
}

Qz_WString DateText(const SYSTEMTIME& t)
{
    Qz_DateTime d;
    d.FromSystemTime(t);
    return d.ToString(L"yyyyMMdd");
}

// A frame in the component's colours with a caption in its middle.
void DrawCaptionFrame(Qz_Component& c, HDC dc, const RECT& r, COLORREF face, const wchar_t* caption)
{
    HBRUSH bk = CreateSolidBrush(face);
    FillRect(dc, &r, bk);
    DeleteObject(bk);
    HBRUSH frame = CreateSolidBrush(c.GetRealBorderColor());
    FrameRect(dc, &r, frame);
    DeleteObject(frame);
    if (!caption || !*caption) return;
    RECT t = r;
    InflateRect(&t, -3, -2);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, c.GetRealColor());
    HGDIOBJ old = SelectObject(dc, c.MakeFont(1));
    DrawTextW(dc, caption, -1, &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    SelectObject(dc, old);
}
}  // namespace

// ---------------------------------------------------------------------------
// Calendar: a date picker whose Value is the date as "yyyyMMdd" (empty: no
// date). A Value that is not such a date is kept as written and shows no
// date. At run time a date the user picks becomes the Value and fires
// OnChanged with the old and the new value.
// ---------------------------------------------------------------------------

class DdCalendar : public DdComponent {
  QZ_DECLARE_EXPR_TABLES()
 public:
  DdCalendar() : DdComponent(QZ_STYLE_WINDOW), m_bApplying(0) {}
  HWND MakeWindow(int id) override
  {
      InitClasses(ICC_DATE_CLASSES);
      DWORD style = WS_VISIBLE | DTS_SHORTDATEFORMAT | DTS_SHOWNONE | (m_bTabStop ? WS_TABSTOP : 0), ex = 0;
      BorderStyles(style, ex);
      DdWnd* w = MakePart(DATETIMEPICK_CLASSW, L"", style, ex, GetWindowPlace(), GetParentWnd(), (UINT)id);
      return w ? w->GetSafeHwnd() : nullptr;
  }
  void ApplyValues() override
  {
      SYSTEMTIME t;
      m_bApplying = 1;
      // No date goes with a time too: Wine's picker ignores GDT_NONE without one.
      bool date = ReadDate(Text(L"Value"), t);
      if (!date) GetLocalTime(&t);
      SendMessageW(m_hWnd, DTM_SETSYSTEMTIME, date ? GDT_VALID : GDT_NONE, (LPARAM)&t);
      m_bApplying = 0;
  }
  BOOL OnNotification(HWND from, UINT message, WPARAM, LPARAM lParam, LRESULT*) override
  {
      auto* hdr = (NMHDR*)lParam;
      if (message != WM_NOTIFY || from != m_hWnd || !hdr || hdr->code != (UINT)DTN_DATETIMECHANGE) return FALSE;
      if (m_bApplying) return TRUE;
      auto* change = (NMDATETIMECHANGE*)lParam;
      Qz_WString now = change->dwFlags == GDT_VALID ? DateText(change->st) : Qz_WString();
      Qz_WString old = Text(L"Value");
      if (now == old) return TRUE;
      StoreValue(L"Value", now);
      Fire(QZ_EV_ONCHANGED, {Qz_Variant(old.GetString()), Qz_Variant(now.GetString())});
      return TRUE;
  }

 private:
  int m_bApplying;
};

namespace {
_EXPR_OBJPROP_INFO kCalendarProps[] = {
    QZ_COMMON_PROPS(DdCalendar),
    DD_ROW(DdCalendar, Value, QZ_VT_TEXT, L"", L"", QZ_CAT_DATA),
};
_EXPR_OBJMETHOD_INFO kCalendarMethods[] = {DD_METHODS(DdCalendar)};
_EXPR_OBJEVENT_INFO kCalendarEvents[] = {
    QZ_EVENT_EX(QZ_EV_ONCHANGED, OnChanged, 0, 2, L"OnChanged(obj,strOldValue,strNewValue)", 1),
    QZ_EVENT(QZ_EV_ONFOCUS, OnFocus, L"OnFocus(obj)", 1),
    QZ_EVENT(QZ_EV_ONKILLFOCUS, OnKillFocus, L"OnKillFocus(obj)", 1),
};
}  // namespace
QZ_IMPLEMENT_EXPR_TABLES(DdCalendar, kCalendarProps, kCalendarMethods, kCalendarEvents)

// ---------------------------------------------------------------------------
// TreeView: the system's tree control; a click on it at run time fires
// OnClick.
// ---------------------------------------------------------------------------

class DdTreeView : public DdComponent {
  QZ_DECLARE_EXPR_TABLES()
 public:
  DdTreeView() : DdComponent(QZ_STYLE_WINDOW) {}
  HWND MakeWindow(int id) override
  {
      InitClasses(ICC_TREEVIEW_CLASSES);
      DWORD style = WS_VISIBLE | TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS |
                    (m_bTabStop ? WS_TABSTOP : 0),
            ex = 0;
      BorderStyles(style, ex);
      DdWnd* w = MakePart(WC_TREEVIEWW, L"", style, ex, GetWindowPlace(), GetParentWnd(), (UINT)id);
      return w ? w->GetSafeHwnd() : nullptr;
  }
  BOOL OnNotification(HWND from, UINT message, WPARAM, LPARAM lParam, LRESULT*) override
  {
      auto* hdr = (NMHDR*)lParam;
      if (message != WM_NOTIFY || from != m_hWnd || !hdr || hdr->code != (UINT)NM_CLICK) return FALSE;
      POINT p = DdCursorIn(from);
      Fire(QZ_EV_ONCLICK, {Qz_Variant((int)p.x), Qz_Variant((int)p.y)});
      return FALSE;  // the tree goes on with the click
  }
};

namespace {
_EXPR_OBJPROP_INFO kTreeViewProps[] = {QZ_COMMON_PROPS(DdTreeView)};
_EXPR_OBJMETHOD_INFO kTreeViewMethods[] = {DD_METHODS(DdTreeView)};
_EXPR_OBJEVENT_INFO kTreeViewEvents[] = {
    QZ_EVENT(QZ_EV_ONCLICK, OnClick, L"OnClick(obj,nX,nY)", 1),
    QZ_EVENT(QZ_EV_ONFOCUS, OnFocus, L"OnFocus(obj)", 1),
    QZ_EVENT(QZ_EV_ONKILLFOCUS, OnKillFocus, L"OnKillFocus(obj)", 1),
};
}  // namespace
QZ_IMPLEMENT_EXPR_TABLES(DdTreeView, kTreeViewProps, kTreeViewMethods, kTreeViewEvents)

// ---------------------------------------------------------------------------
// WebBrowser: a frame that shows its Url. At run time, where the system's
// browser control can show pages, that control fills the frame and goes
// to the Url whenever it is set.
// ---------------------------------------------------------------------------

class DdWebBrowser : public DdComponent {
  QZ_DECLARE_EXPR_TABLES()
 public:
  DdWebBrowser() : DdComponent(QZ_STYLE_WINDOW), m_pBrowser(nullptr) {}
  // Whether the system's browser control can show a page in this process.
  static int BrowserServes()
  {
      IUnknown* doc = nullptr;
      HRESULT hr = CoCreateInstance(kHtmlDocumentClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, (void**)&doc);
      if (doc) doc->Release();
      return SUCCEEDED(hr) && doc;
  }
  HWND MakeWindow(int id) override
  {
      DdWnd* w = MakePart(nullptr, L"", WS_VISIBLE | WS_CLIPCHILDREN, 0, GetWindowPlace(), GetParentWnd(), (UINT)id);
      if (!w) return nullptr;
      if (IsRealMode() && BrowserServes()) MakeBrowser(w);
      return w->GetSafeHwnd();
  }
  void ApplyValues() override
  {
      if (m_pBrowser) Navigate();
      else InvalidateRect(m_hWnd, nullptr, TRUE);
  }
  void OnMoveWindow() override
  {
      DdComponent::OnMoveWindow();
      if (!m_pBrowser || !m_hWnd) return;
      RECT c;
      GetClientRect(m_hWnd, &c);
      ::MoveWindow(m_pBrowser->GetSafeHwnd(), 0, 0, c.right, c.bottom, TRUE);
  }
  void OnDestroyComponent() override
  {
      if (m_pBrowser && m_pBrowser->GetSafeHwnd()) m_pBrowser->DestroyWindow();
      delete m_pBrowser;
      m_pBrowser = nullptr;
      DdComponent::OnDestroyComponent();
  }
  // The frame: the address in a strip along the top (the Id in design while
  // there is no address).
  void Paint(HDC dc, const RECT& client) override
  {
      DrawCaptionFrame(*this, dc, client, GetSysColor(COLOR_WINDOW), nullptr);
      int strip = std::min<int>(client.bottom, 22);
      RECT bar = {client.left, client.top, client.right, client.top + strip};
      Qz_WString url = Text(L"Url");
      DrawCaptionFrame(*this, dc, bar, GetReal3dFaceColor(), nullptr);
      RECT t = bar;
      InflateRect(&t, -4, 0);
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, GetRealColor());
      const wchar_t* shown = url.IsEmpty() && !IsRealMode() ? (const wchar_t*)GetID() : url.GetString();
      DrawTextW(dc, shown, -1, &t,
                DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_PATH_ELLIPSIS);
  }

 private:
  void MakeBrowser(DdWnd* frame)
  {
      RECT c;
      GetClientRect(frame->GetSafeHwnd(), &c);
      m_pBrowser = new CWnd;
      if (!m_pBrowser->CreateControl(CLSID_WebBrowser, L"WebBrowser", WS_CHILD | WS_VISIBLE, c, frame, 1)) {
          delete m_pBrowser;
          m_pBrowser = nullptr;
      }
  }
  void Navigate()
  {
      IUnknown* control = m_pBrowser->GetControlUnknown();
      IWebBrowser2* web = nullptr;
      if (!control || FAILED(control->QueryInterface(IID_IWebBrowser2, (void**)&web)) || !web) return;
      Qz_WString url = Text(L"Url");
      BSTR target = SysAllocString(url.IsEmpty() ? L"about:blank" : url.GetString());
      web->Navigate(target, nullptr, nullptr, nullptr, nullptr);
      SysFreeString(target);
      web->Release();
  }
  CWnd* m_pBrowser;
};

namespace {
_EXPR_OBJPROP_INFO kWebBrowserProps[] = {
    QZ_COMMON_PROPS(DdWebBrowser),
    DD_ROW(DdWebBrowser, Url, QZ_VT_TEXT, L"", L"", QZ_CAT_MISC),
};
_EXPR_OBJMETHOD_INFO kWebBrowserMethods[] = {DD_METHODS(DdWebBrowser)};
}  // namespace
QZ_IMPLEMENT_EXPR_TABLES(DdWebBrowser, kWebBrowserProps, kWebBrowserMethods, kNoEvents)

// ---------------------------------------------------------------------------
// MenuBar, Sign and the Flash player: frames the form draws, with the Id in
// design. They keep their size in the designer, since they draw themselves.
// ---------------------------------------------------------------------------

class DdDrawnFrame : public DdComponent {
 public:
  DdDrawnFrame() : DdComponent(QZ_STYLE_TWO) {}
  int OnDrawComponent(HDC dc, const RECT& r) override
  {
      DrawCaptionFrame(*this, dc, r, Face(), IsRealMode() ? nullptr : GetID());
      return 1;
  }

 protected:
  virtual COLORREF Face() { return GetRealBkColor(); }
};

class DdMenuBar : public DdDrawnFrame {
  QZ_DECLARE_EXPR_TABLES()
 protected:
  COLORREF Face() override { return GetSysColor(COLOR_MENU); }
};

class DdSign : public DdDrawnFrame {
  QZ_DECLARE_EXPR_TABLES()
};

class DdFlash : public DdDrawnFrame {
  QZ_DECLARE_EXPR_TABLES()
};

namespace {
_EXPR_OBJPROP_INFO kMenuBarProps[] = {QZ_COMMON_PROPS(DdMenuBar)};
_EXPR_OBJMETHOD_INFO kMenuBarMethods[] = {QZ_COMMON_METHODS(DdMenuBar)};
_EXPR_OBJPROP_INFO kSignProps[] = {QZ_COMMON_PROPS(DdSign)};
_EXPR_OBJMETHOD_INFO kSignMethods[] = {QZ_COMMON_METHODS(DdSign)};
_EXPR_OBJPROP_INFO kFlashProps[] = {QZ_COMMON_PROPS(DdFlash)};
_EXPR_OBJMETHOD_INFO kFlashMethods[] = {QZ_COMMON_METHODS(DdFlash)};
}  // namespace
QZ_IMPLEMENT_EXPR_TABLES(DdMenuBar, kMenuBarProps, kMenuBarMethods, kNoEvents)
QZ_IMPLEMENT_EXPR_TABLES(DdSign, kSignProps, kSignMethods, kNoEvents)
QZ_IMPLEMENT_EXPR_TABLES(DdFlash, kFlashProps, kFlashMethods, kNoEvents)

// ---------------------------------------------------------------------------

Qz_Component* DdMakeViewClass(const wchar_t* className)
{
    struct Row {
      const wchar_t* name;
      Qz_Component* (*make)();
    };
    static const Row kRows[] = {
        {L"qzCalendarEx", [] { return (Qz_Component*)new DdCalendar; }},
        {L"qzTreeView", [] { return (Qz_Component*)new DdTreeView; }},
        {L"qzWebBrowser", [] { return (Qz_Component*)new DdWebBrowser; }},
        {L"qzMenuBar", [] { return (Qz_Component*)new DdMenuBar; }},
        {L"qzSign", [] { return (Qz_Component*)new DdSign; }},
        {L"qzSWFlash", [] { return (Qz_Component*)new DdFlash; }},
    };
    for (const Row& r : kRows)
        if (className && qz_stricmp2W(r.name, className) == 0) return r.make();
    return nullptr;
}
