// The sixteen classes of the simple set: their tables, windows, design
// painting and run-time events.
#include "DdComponents.h"

#include <commctrl.h>

#include <cmath>

namespace {
// A row with a getter and a null setter. The name is pasted and stringized, so FilePath gives
// &DdComponent::get_FilePath and the description "FilePath Property"; a getter of that exact name
// must exist in DdComponent.
#define DD_RO_ROW(Class, Name, type, def, cat) \
  QZ_PROP(Class, Name, &DdComponent::get_##Name, nullptr, type, L"", def, L"" #Name L" Property", cat)

// No comma follows the last row, so a use of the macro can close a table or be followed by a comma
// like a single row. The same holds for the row macros below.
#define DD_LIST_METHODS(Class)                                                       \
  DD_METHODS(Class),                                                                 \
  QZ_METHOD(Class, GetCount, &DdComponent::m_GetCount, 0, 1, L"GetCount()"),         \
  QZ_METHOD(Class, GetItemText, &DdComponent::m_GetItemText, 1, 1, L"GetItemText(nIndex)")

#define DD_BIND_ROWS(Class)                                                           \
  DD_ROW(Class, BindDataset, QZ_VT_CHOICE11, L"", L"", QZ_CAT_DATA),                   \
  DD_ROW(Class, Column, QZ_VT_DSCOLUMN, L"", L"", QZ_CAT_DATA)
// Index starts at -1, which stands for no entry chosen; DdListComponent::Choose moves it, and the
// combo and list windows take -1 as "clear the selection".
#define DD_INNER_ROWS(Class)                                                          \
  DD_ROW(Class, InnerDataset, QZ_VT_DATASET, L"", L"", QZ_CAT_DATA),                  \
  DD_ROW(Class, CodeColumn, QZ_VT_DSCOLUMN2, L"", L"", QZ_CAT_DATA),                  \
  DD_ROW(Class, DataColumn, QZ_VT_DSCOLUMN2, L"", L"", QZ_CAT_DATA),                  \
  DD_ROW(Class, Index, QZ_VT_NUMBER, L"", L"-1", QZ_CAT_DATA)

#define DD_ALIGN L"Left,Center,Right"

// The signature starts with obj, but the handlers pass Fire just the values after it: here nX and
// nY.
#define EV_CLICK QZ_EVENT(QZ_EV_ONCLICK, OnClick, L"OnClick(obj,nX,nY)", 1)
#define EV_FOCUS                                                  \
  QZ_EVENT(QZ_EV_ONFOCUS, OnFocus, L"OnFocus(obj)", 1),           \
  QZ_EVENT(QZ_EV_ONKILLFOCUS, OnKillFocus, L"OnKillFocus(obj)", 1)
#define EV_CHANGED_TEXT QZ_EVENT_EX(QZ_EV_ONCHANGED, OnChanged, 0, 2, L"OnChanged(obj,strText)", 1)
// Both OnChanged forms share one event id and differ in their arguments. Text fields pass the new
// text, list classes the old and new index, so a class table must carry the form that matches its
// Fire call.
#define EV_CHANGED_INDEX QZ_EVENT_EX(QZ_EV_ONCHANGED, OnChanged, 0, 2, L"OnChanged(obj,nOldIndex,nNewIndex)", 1)

_EXPR_OBJMETHOD_INFO kNoMethods[] = {};
_EXPR_OBJEVENT_INFO kNoEvents[] = {};

// Reads the text in two steps, length first. GetWindowTextW counts the terminating null in its
// limit, hence n + 1 for a text of n characters; an empty text or a failed length query gives an
// empty string.
Qz_WString WindowText(HWND w)
{
    int n = GetWindowTextLengthW(w);
    Qz_WString t;
    if (n <= 0) return t;
    wchar_t* buf = t.GetBuffer(n + 1);
    GetWindowTextW(w, buf, n + 1);
    t.ReleaseBuffer(n);
    return t;
}

// Writing the same text again would put an edit control's caret back to the start and repaint for
// nothing, so ApplyValues can run repeatedly without disturbing a user who is typing. A null
// window is ignored.
void SetTextIfOther(HWND w, const Qz_WString& text)
{
    if (w && WindowText(w) != text) SetWindowTextW(w, text);
}

// Registers the progress bar and up-down window classes. It has to run before MakePart asks for
// one of them, because a window of an unregistered class cannot be created; repeated calls do no
// harm.
void InitCommonClasses()
{
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_PROGRESS_CLASS | ICC_UPDOWN_CLASS | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&icc);
}

}  // namespace

// The null brush leaves the inside as it was. The pen is selected out before it is deleted, since
// GDI does not delete an object a device context still holds, and the stock brush needs no
// deletion. An "&" in the text is drawn as it stands, and a text too wide for the frame ends in an
// ellipsis.
void DrawPlaceholder(HDC dc, const RECT& r, const wchar_t* text, COLORREF frame, COLORREF textColor)
{
    HPEN pen = CreatePen(PS_DOT, 1, frame);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    RECT t = r;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, textColor);
    DrawTextW(dc, text, -1, &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
}

// ---------------------------------------------------------------------------
// Button
// ---------------------------------------------------------------------------

class DdButton : public DdComponent {
  QZ_DECLARE_EXPR_TABLES()
 public:
  DdButton() : DdComponent(QZ_STYLE_WINDOW), m_hImage(nullptr) {}
  ~DdButton() override { ReleaseImage(); }
  HWND MakeWindow(int id) override
  {
      DdWnd* w = MakePart(L"BUTTON", Text(L"Text"), WS_VISIBLE | BS_PUSHBUTTON | BS_MULTILINE | (m_bTabStop ? WS_TABSTOP : 0), 0,
                          GetWindowPlace(), GetParentWnd(), (UINT)id);
      if (!w) return nullptr;
      w->SetClickOnButtonUp(0);  // BN_CLICKED reports it, keyboard included
      return w->GetSafeHwnd();
  }
  // Brings an existing window in line with the properties, so it can run again after a change. The
  // old bitmap is taken off the button and freed before the new one is made.
  void ApplyValues() override
  {
      SetTextIfOther(m_hWnd, Text(L"Text"));
      static const DWORD kAlign[] = {BS_LEFT, BS_CENTER, BS_RIGHT};
      // BS_CENTER is BS_LEFT and BS_RIGHT together (0x100 | 0x200 = 0x300), so this mask covers
      // every alignment. kAlign must keep the order of DD_ALIGN, as AlignIndex() picks from it.
      // BS_MULTILINE lies outside the mask.
      SetStyleBits(m_hWnd, BS_TYPEMASK | BS_CENTER, (Bool(L"DefaultButton") ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) |
                                                       kAlign[AlignIndex()]);
      ReleaseImage();
      Qz_Container* c = GetContainer();
      Qz_WString image = Text(L"ImageID");
      // The bitmap belongs to this object from here on and goes through ReleaseImage. Without a
      // container or an ImageID it is null, and BM_SETIMAGE then leaves the button without an
      // image.
      m_hImage = c && !image.IsEmpty() ? c->CreateBitmap(image) : nullptr;
      SendMessageW(m_hWnd, BM_SETIMAGE, IMAGE_BITMAP, (LPARAM)m_hImage);
  }
  BOOL OnNotification(HWND from, UINT message, WPARAM wParam, LPARAM, LRESULT*) override
  {
      if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED) return FALSE;
      // BN_CLICKED carries no position, so the point comes from the cursor. For a press by
      // keyboard it is therefore wherever the mouse happens to be.
      POINT p = DdCursorIn(from);
      Fire(QZ_EV_ONCLICK, {Qz_Variant((int)p.x), Qz_Variant((int)p.y)});
      return TRUE;
  }

 private:
  // The button does not own the bitmap it was given, so it is told to forget it before the handle
  // is deleted; otherwise it could paint with a dead handle. A second call finds null and does
  // nothing.
  void ReleaseImage()
  {
      if (!m_hImage) return;
      if (m_hWnd) SendMessageW(m_hWnd, BM_SETIMAGE, IMAGE_BITMAP, 0);
      DeleteObject(m_hImage);
      m_hImage = nullptr;
  }
  HBITMAP m_hImage;
};

// The names in these rows are the keys the class passes to Text, Bool and Int, such as
// Text(L"ImageID") above, so a row and its readers have to be renamed together.
_EXPR_OBJPROP_INFO kButtonProps[] = {
    QZ_COMMON_PROPS(DdButton),
    DD_ROW(DdButton, Text, QZ_VT_TEXT, L"", L"", QZ_CAT_MISC),
    DD_ROW(DdButton, ImageID, QZ_VT_IMAGEID, L"", L"", QZ_CAT_APPEARANCE),
    DD_ROW(DdButton, Align, QZ_VT_CHOICE, DD_ALIGN, L"Center", QZ_CAT_APPEARANCE),
    DD_ROW(DdButton, DefaultButton, QZ_VT_BOOL, L"", L"FALSE", QZ_CAT_ACTION),
    DD_ROW(DdButton, Transparent, QZ_VT_BOOL, L"", L"FALSE", QZ_CAT_APPEARANCE),
};
_EXPR_OBJMETHOD_INFO kButtonMethods[] = {DD_METHODS(DdButton)};
_EXPR_OBJEVENT_INFO kButtonEvents[] = {EV_CLICK, EV_FOCUS};
QZ_IMPLEMENT_EXPR_TABLES(DdButton, kButtonProps, kButtonMethods, kButtonEvents)

// ---------------------------------------------------------------------------
// Static
// ---------------------------------------------------------------------------

class DdStatic : public DdComponent {
  QZ_DECLARE_EXPR_TABLES()
 public:
  DdStatic() : DdComponent(QZ_STYLE_WINDOW) {}
  HWND MakeWindow(int id) override
  {
      // Clicks reach a static at run time only when it asks for them.
      DWORD notify = IsRealMode() ? SS_NOTIFY : 0;
      DdWnd* w = MakePart(L"STATIC", Text(L"Text"), WS_VISIBLE | notify | Styles(), 0, GetWindowPlace(), GetParentWnd(),
                          (UINT)id);
      return w ? w->GetSafeHwnd() : nullptr;
  }
  void ApplyValues() override
  {
      SetTextIfOther(m_hWnd, Text(L"Text"));
      // SS_NOTIFY lies outside the mask, so the choice made at creation survives each update.
      SetStyleBits(m_hWnd, SS_TYPEMASK | SS_CENTERIMAGE, Styles());
  }

 private:
  // Shared by creation and ApplyValues, so both give the same look. WordWrap matters for left
  // alignment alone, because SS_CENTER and SS_RIGHT wrap by themselves: with the defaults (Left,
  // no wrap) the result is SS_LEFTNOWORDWRAP, with Align Center it is SS_CENTER whatever WordWrap
  // says. SS_CENTERIMAGE centres the text vertically.
  DWORD Styles()
  {
      static const DWORD kAlign[] = {SS_LEFT, SS_CENTER, SS_RIGHT};
      int a = AlignIndex();
      DWORD s = a == 0 && !Bool(L"WordWrap") ? SS_LEFTNOWORDWRAP : kAlign[a];
      if (Text(L"VAlign").CompareNoCase(L"Middle") == 0) s |= SS_CENTERIMAGE;
      return s;
  }
};

_EXPR_OBJPROP_INFO kStaticProps[] = {
    QZ_COMMON_PROPS(DdStatic),
    DD_ROW(DdStatic, Text, QZ_VT_TEXT, L"", L"", QZ_CAT_MISC),
    DD_ROW(DdStatic, Align, QZ_VT_CHOICE, DD_ALIGN, L"Left", QZ_CAT_APPEARANCE),
    DD_ROW(DdStatic, VAlign, QZ_VT_CHOICE, L"Top,Middle,Bottom", L"Top", QZ_CAT_APPEARANCE),
    DD_ROW(DdStatic, Transparent, QZ_VT_BOOL, L"", L"TRUE", QZ_CAT_APPEARANCE),
    DD_ROW(DdStatic, WordWrap, QZ_VT_BOOL, L"", L"FALSE", QZ_CAT_APPEARANCE),
};
_EXPR_OBJMETHOD_INFO kStaticMethods[] = {DD_METHODS(DdStatic)};
_EXPR_OBJEVENT_INFO kStaticEvents[] = {EV_CLICK};
QZ_IMPLEMENT_EXPR_TABLES(DdStatic, kStaticProps, kStaticMethods, kStaticEvents)

// ---------------------------------------------------------------------------
// Text fields: Edit, MaskEdit, TextArea
// ---------------------------------------------------------------------------

// A field whose text the user edits: the value is committed, and OnChanged
// fired, when the field loses the focus or Enter is pressed with a text
// other than the one it got the focus with.
class DdTextField : public DdComponent {
 public:
  DdTextField() : DdComponent(QZ_STYLE_WINDOW), m_bApplying(0) {}
  // Getting the focus records the text that Commit later compares with; losing it commits. Other
  // edit notifications return FALSE and stay unhandled.
  BOOL OnNotification(HWND from, UINT message, WPARAM wParam, LPARAM, LRESULT*) override
  {
      if (message != WM_COMMAND || from != m_hWnd) return FALSE;
      switch (HIWORD(wParam)) {
      case EN_SETFOCUS: m_strFocusText = WindowText(m_hWnd); return TRUE;
      case EN_KILLFOCUS: Commit(); return TRUE;
      default: return FALSE;
      }
  }
  LRESULT OnWindowMessage(DdWnd* wnd, UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override
  {
      if (message == WM_KEYDOWN && wnd->GetSafeHwnd() == m_hWnd) {
          // The key is reported before Enter commits, so a DdEdit fires OnKeyDown ahead of
          // OnChanged. The message still goes on to the base class afterwards.
          OnKey((UINT)wParam, lParam);
          // A window with ES_WANTRETURN, as DdTextArea makes it, uses Enter for a new line, so
          // there the commit waits for the loss of focus.
          if (wParam == VK_RETURN && !(GetWindowLongPtrW(m_hWnd, GWL_STYLE) & ES_WANTRETURN)) Commit();
      }
      return DdComponent::OnWindowMessage(wnd, message, wParam, lParam, handled);
  }

 protected:
  // The text the window shows, and the value a shown text gives.
  virtual Qz_WString Shown() = 0;
  // The counterpart of Shown(): it must turn the window's text back into the stored value, undoing
  // whatever Shown() added, or a value would change by being shown and committed.
  virtual void TakeShown(const Qz_WString& shown) = 0;
  virtual void OnKey(UINT, LPARAM) {}
  // Pushes the value into the window. It does not touch m_strFocusText, which is the user's
  // starting point and not the last text shown.
  void ShowText()
  {
      m_bApplying = 1;
      SetTextIfOther(m_hWnd, Shown());
      m_bApplying = 0;
  }
  // Stores and reports an edit once. With "ab" at focus and "abc" typed, Enter stores "abc" and
  // fires OnChanged; the later loss of focus finds the same text and returns.
  void Commit()
  {
      Qz_WString now = WindowText(m_hWnd);
      if (now == m_strFocusText) return;
      // Set before the event fires: a handler that moves the focus brings EN_KILLFOCUS back into
      // Commit, which must then find nothing new.
      m_strFocusText = now;
      TakeShown(now);
      // The value is stored first, so the handler can read it. The argument is the text as the
      // window shows it, which for a masked field includes the mask's literals and for a text area
      // the CR LF line ends.
      Fire(QZ_EV_ONCHANGED, {Qz_Variant(now.GetString())});
  }
  int m_bApplying;
  Qz_WString m_strFocusText;
};

class DdEdit : public DdTextField {
  QZ_DECLARE_EXPR_TABLES()
 public:
  // The window gets its text at creation and its border styles through BorderStyles, which is
  // handed both style words. Alignment, read-only state, password character and length limit
  // follow in ApplyValues because they can change on a live window.
  HWND MakeWindow(int id) override
  {
      DWORD style = WS_VISIBLE | ES_AUTOHSCROLL | (m_bTabStop ? WS_TABSTOP : 0), ex = 0;
      BorderStyles(style, ex);
      DdWnd* w = MakePart(L"EDIT", Shown(), style, ex, GetWindowPlace(), GetParentWnd(), (UINT)id);
      return w ? w->GetSafeHwnd() : nullptr;
  }
  void ApplyValues() override
  {
      ShowText();
      static const DWORD kAlign[] = {ES_LEFT, ES_CENTER, ES_RIGHT};
      // ES_LEFT is 0, so left alignment means clearing both of the other bits.
      SetStyleBits(m_hWnd, ES_CENTER | ES_RIGHT, kAlign[AlignIndex()]);
      SendMessageW(m_hWnd, EM_SETREADONLY, Bool(L"ReadOnly"), 0);
      SendMessageW(m_hWnd, EM_SETPASSWORDCHAR, Bool(L"Password") ? L'*' : 0, 0);
      // 0 is the message's way to ask for the control's own maximum; a negative MaxLength is
      // treated the same. The limit binds what the user types, not a text set by SetWindowTextW.
      SendMessageW(m_hWnd, EM_LIMITTEXT, Int(L"MaxLength") > 0 ? Int(L"MaxLength") : 0, 0);
      // A changed style bit does not repaint the text already shown, so the whole field is
      // redrawn.
      InvalidateRect(m_hWnd, nullptr, TRUE);
  }

 protected:
  Qz_WString Shown() override { return Text(L"Text"); }
  void TakeShown(const Qz_WString& shown) override { StoreValue(L"Text", shown); }
  // The arguments follow the order of the OnKeyDown signature. The high bit of GetKeyState says
  // that a key is down now, the low one only its toggle state, hence the 0x8000 test. The
  // message's lParam is passed in two halves: the repeat count in the low word, scan code and
  // flags in the high word.
  void OnKey(UINT vk, LPARAM lParam) override
  {
      auto down = [](int key) { return (GetKeyState(key) & 0x8000) ? 1 : 0; };
      Fire(QZ_EV_ONKEYDOWN, {Qz_Variant((int)vk), Qz_Variant(down(VK_SHIFT)), Qz_Variant(down(VK_CONTROL)),
                             Qz_Variant(down(VK_MENU)), Qz_Variant((int)LOWORD(lParam)), Qz_Variant((int)HIWORD(lParam))});
  }
};

_EXPR_OBJPROP_INFO kEditProps[] = {
    QZ_COMMON_PROPS(DdEdit),
    DD_ROW(DdEdit, Text, QZ_VT_TEXT, L"", L"", QZ_CAT_MISC),
    DD_ROW(DdEdit, Value, QZ_VT_TEXT, L"", L"", QZ_CAT_DATA),
    DD_ROW(DdEdit, MaxLength, QZ_VT_NUMBER, L"", L"0", QZ_CAT_ACTION),
    DD_ROW(DdEdit, ReadOnly, QZ_VT_BOOL, L"", L"FALSE", QZ_CAT_ACTION),
    DD_ROW(DdEdit, Password, QZ_VT_BOOL, L"", L"FALSE", QZ_CAT_ACTION),
    DD_ROW(DdEdit, Align, QZ_VT_CHOICE, DD_ALIGN, L"Left", QZ_CAT_APPEARANCE),
    DD_ROW(DdEdit, imemode, QZ_VT_CHOICE, L"Default:Korean:English", L"Default", QZ_CAT_ACTION),
    DD_BIND_ROWS(DdEdit),
};
_EXPR_OBJMETHOD_INFO kEditMethods[] = {DD_METHODS(DdEdit)};
_EXPR_OBJEVENT_INFO kEditEvents[] = {
    EV_CHANGED_TEXT,
    QZ_EVENT(QZ_EV_ONKEYDOWN, OnKeyDown, L"OnKeyDown(obj,nChar,bShift,bControl,bAlt,nLLParam,nHLParam)", 1),
    EV_FOCUS,
};
QZ_IMPLEMENT_EXPR_TABLES(DdEdit, kEditProps, kEditMethods, kEditEvents)

class DdMaskEdit : public DdTextField {
  QZ_DECLARE_EXPR_TABLES()
 public:
  HWND MakeWindow(int id) override
  {
      DWORD style = WS_VISIBLE | ES_AUTOHSCROLL | (m_bTabStop ? WS_TABSTOP : 0), ex = 0;
      BorderStyles(style, ex);
      DdWnd* w = MakePart(L"EDIT", Shown(), style, ex, GetWindowPlace(), GetParentWnd(), (UINT)id);
      return w ? w->GetSafeHwnd() : nullptr;
  }
  // Value and Mask meet in Shown(), so showing the text again covers a change of either.
  void ApplyValues() override { ShowText(); }

 protected:
  // The value through the mask (the value alone without one).
  Qz_WString Shown() override
  {
      Qz_WString mask = Text(L"Mask"), shown;
      if (mask.IsEmpty()) return Text(L"Value");
      shown.MaskStr(Text(L"Value"), mask);
      return shown;
  }
  // The characters at the mask's placeholders make the value.
  void TakeShown(const Qz_WString& shown) override
  {
      // Undoes Shown() by walking the mask and the shown text in step. With mask "999-9999" the
      // text "123-4567" gives "1234567", since "-" is no placeholder. The walk ends with the
      // shorter of the two: characters past the mask are dropped, and a short text gives a short
      // value.
      Qz_WString mask = Text(L"Mask"), value;
      if (mask.IsEmpty()) {
          StoreValue(L"Value", shown);
          return;
      }
      for (int i = 0, k = 0; i < mask.GetLength() && k < shown.GetLength(); ++i, ++k) {
          wchar_t m = mask.GetAt(i);
          // A backslash and the character after it are two in the mask but one in the shown text,
          // so i moves on once more than k. With mask "\A99" the text "A12" skips the literal A
          // and gives "12".
          if (m == L'\\') {
              ++i;
              continue;
          }
          if (wcschr(L"#9AX@", m)) value += shown.GetAt(k);
      }
      StoreValue(L"Value", value);
  }
};

_EXPR_OBJPROP_INFO kMaskEditProps[] = {
    QZ_COMMON_PROPS(DdMaskEdit),
    DD_ROW(DdMaskEdit, Mask, QZ_VT_TEXT, L"", L"", QZ_CAT_MISC),
    DD_ROW(DdMaskEdit, Value, QZ_VT_TEXT, L"", L"", QZ_CAT_DATA),
    DD_ROW(DdMaskEdit, Type, QZ_VT_CHOICE, L"String,Number,Date", L"String", QZ_CAT_MISC),
    DD_BIND_ROWS(DdMaskEdit),
};
_EXPR_OBJMETHOD_INFO kMaskEditMethods[] = {DD_METHODS(DdMaskEdit)};
_EXPR_OBJEVENT_INFO kMaskEditEvents[] = {EV_CHANGED_TEXT, EV_FOCUS};
QZ_IMPLEMENT_EXPR_TABLES(DdMaskEdit, kMaskEditProps, kMaskEditMethods, kMaskEditEvents)

class DdTextArea : public DdTextField {
  QZ_DECLARE_EXPR_TABLES()
 public:
  // Wrapping and scroll bars are decided here and not in ApplyValues, because an edit control
  // fixes its wrapping when it is created. A change of WordWrap or ScrollBars therefore needs a
  // new window.
  HWND MakeWindow(int id) override
  {
      DWORD style = WS_VISIBLE | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | (m_bTabStop ? WS_TABSTOP : 0), ex = 0;
      // A multi-line edit wraps its lines unless it may scroll sideways, so turning wrapping off
      // means adding this style.
      if (!Bool(L"WordWrap")) style |= ES_AUTOHSCROLL;
      Qz_WString bars = Text(L"ScrollBars");
      if (bars.CompareNoCase(L"Horizontal") == 0 || bars.CompareNoCase(L"Both") == 0) style |= WS_HSCROLL;
      if (bars.CompareNoCase(L"Vertical") == 0 || bars.CompareNoCase(L"Both") == 0) style |= WS_VSCROLL;
      BorderStyles(style, ex);
      DdWnd* w = MakePart(L"EDIT", Shown(), style, ex, GetWindowPlace(), GetParentWnd(), (UINT)id);
      return w ? w->GetSafeHwnd() : nullptr;
  }
  void ApplyValues() override
  {
      ShowText();
      SendMessageW(m_hWnd, EM_SETREADONLY, Bool(L"ReadOnly"), 0);
  }

 protected:
  // The window's lines end in CR LF; the value's in LF.
  Qz_WString Shown() override
  {
      Qz_WString t = Text(L"Text");
      // Folding CR LF to LF first keeps the second step from doubling a CR. "a CR LF b LF c"
      // becomes "a LF b LF c" and then has CR LF in both places; without the fold the first break
      // would end up as CR CR LF.
      t.Replace(L"\r\n", L"\n");
      t.Replace(L"\n", L"\r\n");
      return t;
  }
  void TakeShown(const Qz_WString& shown) override
  {
      Qz_WString t = shown;
      t.Replace(L"\r\n", L"\n");
      StoreValue(L"Text", t);
  }
};

_EXPR_OBJPROP_INFO kTextAreaProps[] = {
    QZ_COMMON_PROPS(DdTextArea),
    DD_ROW(DdTextArea, Text, QZ_VT_TEXT3, L"", L"", QZ_CAT_MISC),
    DD_ROW(DdTextArea, ReadOnly, QZ_VT_BOOL, L"", L"FALSE", QZ_CAT_ACTION),
    DD_ROW(DdTextArea, WordWrap, QZ_VT_BOOL, L"", L"TRUE", QZ_CAT_APPEARANCE),
    DD_ROW(DdTextArea, ScrollBars, QZ_VT_CHOICE, L"None,Horizontal,Vertical,Both", L"None", QZ_CAT_APPEARANCE),
    DD_BIND_ROWS(DdTextArea),
};
_EXPR_OBJMETHOD_INFO kTextAreaMethods[] = {DD_METHODS(DdTextArea)};
_EXPR_OBJEVENT_INFO kTextAreaEvents[] = {EV_CHANGED_TEXT, EV_FOCUS};
QZ_IMPLEMENT_EXPR_TABLES(DdTextArea, kTextAreaProps, kTextAreaMethods, kTextAreaEvents)

// ---------------------------------------------------------------------------
// CheckBox
// ---------------------------------------------------------------------------

class DdCheckBox : public DdComponent {
  QZ_DECLARE_EXPR_TABLES()
 public:
  DdCheckBox() : DdComponent(QZ_STYLE_WINDOW) {}
  HWND MakeWindow(int id) override
  {
      // BS_AUTOCHECKBOX flips its own mark before it sends BN_CLICKED, so OnNotification just
      // reads the new state and need not toggle anything.
      DdWnd* w = MakePart(L"BUTTON", Text(L"Text"), WS_VISIBLE | BS_AUTOCHECKBOX | (m_bTabStop ? WS_TABSTOP : 0), 0,
                          GetWindowPlace(), GetParentWnd(), (UINT)id);
      if (!w) return nullptr;
      // As with the button, BN_CLICKED is the one report of a click, so a click made with the
      // space bar counts too.
      w->SetClickOnButtonUp(0);
      return w->GetSafeHwnd();
  }
  void ApplyValues() override
  {
      SetTextIfOther(m_hWnd, Text(L"Text"));
      SendMessageW(m_hWnd, BM_SETCHECK, Bool(L"Value") ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  BOOL OnNotification(HWND from, UINT message, WPARAM wParam, LPARAM, LRESULT*) override
  {
      if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED) return FALSE;
      // Stored before OnClick fires, so that the handler reads the new Value. The stored text is
      // TRUE or FALSE, the form Bool(L"Value") is given in ApplyValues.
      StoreValue(L"Value", SendMessageW(m_hWnd, BM_GETCHECK, 0, 0) == BST_CHECKED ? L"TRUE" : L"FALSE");
      POINT p = DdCursorIn(from);
      Fire(QZ_EV_ONCLICK, {Qz_Variant((int)p.x), Qz_Variant((int)p.y)});
      return TRUE;
  }
};

_EXPR_OBJPROP_INFO kCheckBoxProps[] = {
    QZ_COMMON_PROPS(DdCheckBox),
    DD_ROW(DdCheckBox, Text, QZ_VT_TEXT, L"", L"", QZ_CAT_MISC),
    DD_ROW(DdCheckBox, Value, QZ_VT_BOOL, L"", L"FALSE", QZ_CAT_DATA),
    DD_ROW(DdCheckBox, TrueValue, QZ_VT_TEXT, L"", L"1", QZ_CAT_DATA),
    DD_ROW(DdCheckBox, FalseValue, QZ_VT_TEXT, L"", L"0", QZ_CAT_DATA),
    DD_BIND_ROWS(DdCheckBox),
};
_EXPR_OBJMETHOD_INFO kCheckBoxMethods[] = {DD_METHODS(DdCheckBox)};
_EXPR_OBJEVENT_INFO kCheckBoxEvents[] = {EV_CLICK, EV_FOCUS};
QZ_IMPLEMENT_EXPR_TABLES(DdCheckBox, kCheckBoxProps, kCheckBoxMethods, kCheckBoxEvents)

// ---------------------------------------------------------------------------
// List classes: Radio, Combo, List
// ---------------------------------------------------------------------------

// A class whose entries come from its inner dataset: choosing one sets
// Index (and Value to the entry's code) and fires OnChanged(old, new).
class DdListComponent : public DdComponent {
 public:
  DdListComponent() : DdComponent(QZ_STYLE_WINDOW) {}

 protected:
  // The common end of a user's choice in all three list classes. With Index 0, choosing entry 2
  // stores Index "2" and the entry's code, then fires OnChanged(0, 2).
  void Choose(int index)
  {
      int old = Int(L"Index");
      // Choosing the current entry again fires nothing. The GetItem test turns away an index
      // without an entry, such as the -1 of a combo without selection or a click below the last
      // radio row.
      if (index == old || !GetItem(index)) return;
      Qz_WString n;
      n.Format(L"%d", index);
      StoreValue(L"Index", n);
      StoreValue(L"Value", GetItem(index)->code);
      // Of the three list classes the combo alone has a Text row, so the property is looked up
      // before it is written.
      if (FindObjPropInfo(L"Text")) StoreValue(L"Text", GetItem(index)->text);
      Fire(QZ_EV_ONCHANGED, {Qz_Variant(old), Qz_Variant(index)});
  }
  // The entries shown: the dataset's, or in design the component's Id
  // when it has none.
  int ShownItems()
  {
      if (ReadItems() == 0 && !IsRealMode()) m_items.push_back(DdItem{GetID(), Qz_WString()});
      return GetItemCount();
  }
};

class DdRadio : public DdListComponent {
  QZ_DECLARE_EXPR_TABLES()
 public:
  // With no window class named, the part has no system control behind it: Paint draws the rows and
  // OnWindowMessage handles the mouse.
  HWND MakeWindow(int id) override
  {
      DdWnd* w = MakePart(nullptr, L"", WS_VISIBLE | (m_bTabStop ? WS_TABSTOP : 0), 0, GetWindowPlace(), GetParentWnd(),
                          (UINT)id);
      return w ? w->GetSafeHwnd() : nullptr;
  }
  void ApplyValues() override
  {
      // Called for its effect and not its count: it refills the entries that Paint and the mouse
      // handling read afterwards.
      ShownItems();
      InvalidateRect(m_hWnd, nullptr, TRUE);
  }
  // Draws one row for each entry over the container's background colour, so the component blends
  // in with what lies behind it; without a container the system's button colour is used.
  void Paint(HDC dc, const RECT& client) override
  {
      HBRUSH bk = CreateSolidBrush(GetContainer() ? GetContainer()->GetRealBkColor() : GetSysColor(COLOR_BTNFACE));
      FillRect(dc, &client, bk);
      DeleteObject(bk);
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, GetRealColor());
      int h = RowHeight(dc), sel = Int(L"Index");
      for (int i = 0; i < GetItemCount(); ++i) {
          // The 13 pixel mark is centred in its row. With rows 20 high, row 1 starts at 20 and its
          // mark runs from 23 to 36; the text begins at x 19, four pixels after the mark.
          RECT box = {2, i * h + (h - 13) / 2, 15, i * h + (h - 13) / 2 + 13};
          DrawFrameControl(dc, &box, DFC_BUTTON, DFCS_BUTTONRADIO | (i == sel ? DFCS_CHECKED : 0));
          RECT t = {19, i * h, client.right, (i + 1) * h};
          DrawTextW(dc, GetItem(i)->text, -1, &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
      }
  }
  LRESULT OnWindowMessage(DdWnd* wnd, UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override
  {
      if (message == WM_LBUTTONDOWN) {
          SetFocus(wnd->GetSafeHwnd());
          HDC dc = GetDC(m_hWnd);
          // The row height depends on the font, so the component's font has to be selected before
          // measuring, or a click would be counted in rows of another height than the painted
          // ones.
          HGDIOBJ old = SelectObject(dc, MakeFont(1));
          // The client y position over the row height gives the row: y 45 with rows of 20 is row
          // 2. Choose ignores a row past the last entry.
          int row = (short)HIWORD(lParam) / RowHeight(dc);
          SelectObject(dc, old);
          ReleaseDC(m_hWnd, dc);
          Choose(row);
          InvalidateRect(m_hWnd, nullptr, TRUE);
          // The click is used up here, so the base class does not see it.
          handled = true;
          return 0;
      }
      return DdListComponent::OnWindowMessage(wnd, message, wParam, lParam, handled);
  }

 private:
  // Text height plus 4, but at least 16 so that the 13 pixel mark fits: a font 11 high gives 16,
  // one 15 high gives 19. Paint and the click must both use this.
  static int RowHeight(HDC dc)
  {
      TEXTMETRICW tm;
      GetTextMetricsW(dc, &tm);
      return tm.tmHeight + 4 > 16 ? tm.tmHeight + 4 : 16;
  }
};

_EXPR_OBJPROP_INFO kRadioProps[] = {
    QZ_COMMON_PROPS(DdRadio),
    DD_INNER_ROWS(DdRadio),
    DD_ROW(DdRadio, Value, QZ_VT_TEXT, L"", L"", QZ_CAT_DATA),
    DD_BIND_ROWS(DdRadio),
};
_EXPR_OBJMETHOD_INFO kRadioMethods[] = {DD_LIST_METHODS(DdRadio)};
_EXPR_OBJEVENT_INFO kRadioEvents[] = {EV_CHANGED_INDEX, EV_FOCUS};
QZ_IMPLEMENT_EXPR_TABLES(DdRadio, kRadioProps, kRadioMethods, kRadioEvents)

class DdCombo : public DdListComponent {
  QZ_DECLARE_EXPR_TABLES()
 public:
  // The window reaches down over its list.
  RECT GetWindowPlace() override
  {
      // Windows counts the drop-down list in the height a combo box is given. A component 24 high
      // thus gets a window of 184, of which the closed box shows just its field.
      RECT r = GetRect();
      r.bottom += 160;
      return r;
  }
  HWND MakeWindow(int id) override
  {
      // The kind of combo is fixed when the window is made, so a change of Editable needs a new
      // window.
      DWORD style = WS_VISIBLE | WS_VSCROLL | CBS_AUTOHSCROLL | (Bool(L"Editable") ? CBS_DROPDOWN : CBS_DROPDOWNLIST) |
                    (m_bTabStop ? WS_TABSTOP : 0);
      DdWnd* w = MakePart(L"COMBOBOX", L"", style, 0, GetWindowPlace(), GetParentWnd(), (UINT)id);
      return w ? w->GetSafeHwnd() : nullptr;
  }
  void ApplyValues() override
  {
      // Refilling drops the old strings first, as CB_ADDSTRING would append to them. Neither the
      // reset nor CB_SETCURSEL sends CBN_SELCHANGE, so a refresh does not come back through Choose
      // and fires no event.
      SendMessageW(m_hWnd, CB_RESETCONTENT, 0, 0);
      for (int i = 0; i < ShownItems(); ++i) SendMessageW(m_hWnd, CB_ADDSTRING, 0, (LPARAM)GetItem(i)->text.GetString());
      int sel = Int(L"Index");
      if (!IsRealMode() && GetItemCount() == 1 && sel < 0) sel = 0;
      SendMessageW(m_hWnd, CB_SETCURSEL, (WPARAM)sel, 0);
      // Setting the selection to -1 empties the edit field, so a text the user typed without
      // choosing an entry is put back last.
      if (Bool(L"Editable") && sel < 0) SetTextIfOther(m_hWnd, Text(L"Text"));
  }
  BOOL OnNotification(HWND, UINT message, WPARAM wParam, LPARAM, LRESULT*) override
  {
      if (message != WM_COMMAND) return FALSE;
      // Choosing goes through Choose and fires OnChanged. Typing just stores Text: Index and Value
      // keep the last choice, and no event fires. CBN_EDITCHANGE comes after the field has been
      // updated, so the window already has the new text.
      if (HIWORD(wParam) == CBN_SELCHANGE) Choose((int)SendMessageW(m_hWnd, CB_GETCURSEL, 0, 0));
      else if (HIWORD(wParam) == CBN_EDITCHANGE) StoreValue(L"Text", WindowText(m_hWnd));
      else return FALSE;
      return TRUE;
  }
};

_EXPR_OBJPROP_INFO kComboProps[] = {
    QZ_COMMON_PROPS(DdCombo),
    DD_INNER_ROWS(DdCombo),
    DD_ROW(DdCombo, Value, QZ_VT_TEXT, L"", L"", QZ_CAT_DATA),
    DD_ROW(DdCombo, Text, QZ_VT_TEXT, L"", L"", QZ_CAT_MISC),
    DD_ROW(DdCombo, Editable, QZ_VT_BOOL, L"", L"FALSE", QZ_CAT_ACTION),
    DD_BIND_ROWS(DdCombo),
};
_EXPR_OBJMETHOD_INFO kComboMethods[] = {DD_LIST_METHODS(DdCombo)};
_EXPR_OBJEVENT_INFO kComboEvents[] = {EV_CHANGED_INDEX, EV_FOCUS};
QZ_IMPLEMENT_EXPR_TABLES(DdCombo, kComboProps, kComboMethods, kComboEvents)

class DdListBox : public DdListComponent {
  QZ_DECLARE_EXPR_TABLES()
 public:
  HWND MakeWindow(int id) override
  {
      // Without LBS_NOTIFY the list would send no LBN_SELCHANGE and OnNotification would have
      // nothing to act on. LBS_NOINTEGRALHEIGHT keeps the designed height instead of shrinking it
      // to whole rows.
      DWORD style = WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT |
                    (Bool(L"MultiSelect") ? LBS_EXTENDEDSEL : 0) | (m_bTabStop ? WS_TABSTOP : 0), ex = 0;
      BorderStyles(style, ex);
      DdWnd* w = MakePart(L"LISTBOX", L"", style, ex, GetWindowPlace(), GetParentWnd(), (UINT)id);
      return w ? w->GetSafeHwnd() : nullptr;
  }
  void ApplyValues() override
  {
      SendMessageW(m_hWnd, LB_RESETCONTENT, 0, 0);
      for (int i = 0; i < ShownItems(); ++i) SendMessageW(m_hWnd, LB_ADDSTRING, 0, (LPARAM)GetItem(i)->text.GetString());
      int sel = Int(L"Index");
      // The two kinds of list need different messages: LB_SETCURSEL works on single selection
      // only. With Index -1 the multiple case sends "deselect" with item -1, which clears all
      // entries; the single case clears through LB_SETCURSEL with -1.
      if (Bool(L"MultiSelect")) SendMessageW(m_hWnd, LB_SETSEL, sel >= 0, (LPARAM)sel);
      else SendMessageW(m_hWnd, LB_SETCURSEL, (WPARAM)sel, 0);
  }
  BOOL OnNotification(HWND, UINT message, WPARAM wParam, LPARAM, LRESULT*) override
  {
      if (message != WM_COMMAND || HIWORD(wParam) != LBN_SELCHANGE) return FALSE;
      // The caret entry is the one the user last moved to, in single and multiple selection alike.
      // Index thus follows one entry even when several are selected.
      Choose((int)SendMessageW(m_hWnd, LB_GETCARETINDEX, 0, 0));
      return TRUE;
  }
};

_EXPR_OBJPROP_INFO kListProps[] = {
    QZ_COMMON_PROPS(DdListBox),
    DD_INNER_ROWS(DdListBox),
    DD_ROW(DdListBox, MultiSelect, QZ_VT_BOOL, L"", L"FALSE", QZ_CAT_ACTION),
    DD_BIND_ROWS(DdListBox),
};
_EXPR_OBJMETHOD_INFO kListMethods[] = {DD_LIST_METHODS(DdListBox)};
_EXPR_OBJEVENT_INFO kListEvents[] = {EV_CHANGED_INDEX, EV_FOCUS};
QZ_IMPLEMENT_EXPR_TABLES(DdListBox, kListProps, kListMethods, kListEvents)

// ---------------------------------------------------------------------------
// Image
// ---------------------------------------------------------------------------

class DdImage : public DdComponent {
  QZ_DECLARE_EXPR_TABLES()
 public:
  DdImage() : DdComponent(QZ_STYLE_WINDOW), m_hBmp(nullptr) {}
  ~DdImage() override
  {
      if (m_hBmp) DeleteObject(m_hBmp);
  }
  HWND MakeWindow(int id) override
  {
      DdWnd* w = MakePart(nullptr, L"", WS_VISIBLE, 0, GetWindowPlace(), GetParentWnd(), (UINT)id);
      return w ? w->GetSafeHwnd() : nullptr;
  }
  // The picture is loaded once here and kept, so Paint does no file access. When nothing can be
  // loaded the handle is null and Paint shows the background.
  void ApplyValues() override
  {
      if (m_hBmp) DeleteObject(m_hBmp);
      m_hBmp = LoadPicture();
      InvalidateRect(m_hWnd, nullptr, TRUE);
  }
  void Paint(HDC dc, const RECT& client) override
  {
      HBRUSH bk = CreateSolidBrush(GetRealBkColor());
      FillRect(dc, &client, bk);
      DeleteObject(bk);
      BITMAP bm = {};
      // GetObjectW also supplies the size used below. Without a usable picture the design view
      // shows a frame with the Id, and at run time the plain background remains.
      if (!m_hBmp || !GetObjectW(m_hBmp, sizeof(bm), &bm)) {
          if (!IsRealMode()) DrawPlaceholder(dc, client, GetID(), GetSysColor(COLOR_BTNSHADOW), GetRealColor());
          return;
      }
      // Stretch None: the picture keeps its own size from the top left corner, and what does not
      // fit is cut off by the window.
      RECT dst = {0, 0, bm.bmWidth, bm.bmHeight};
      Qz_WString stretch = Text(L"Stretch");
      if (stretch.CompareNoCase(L"Fit") == 0) {
          dst = client;
      } else if (stretch.CompareNoCase(L"Ratio") == 0 && bm.bmWidth > 0 && bm.bmHeight > 0) {
          // The smaller of the two scales fits both ways. A 200 x 100 picture in a 100 x 100
          // window gets min(0.5, 1.0) = 0.5, so it is drawn 100 x 50 and centred from y 25 to y
          // 75. The size test above keeps the divisions from a zero.
          double k = std::min((double)client.right / bm.bmWidth, (double)client.bottom / bm.bmHeight);
          int w = (int)(bm.bmWidth * k), h = (int)(bm.bmHeight * k);
          dst = {(client.right - w) / 2, (client.bottom - h) / 2, (client.right - w) / 2 + w, (client.bottom - h) / 2 + h};
      }
      HDC mem = CreateCompatibleDC(dc);
      HGDIOBJ old = SelectObject(mem, m_hBmp);
      SetStretchBltMode(dc, HALFTONE);
      StretchBlt(dc, dst.left, dst.top, dst.right - dst.left, dst.bottom - dst.top, mem, 0, 0, bm.bmWidth, bm.bmHeight,
                 SRCCOPY);
      // The bitmap must leave the memory context again, or the DeleteObject in ApplyValues or the
      // destructor would fail on a bitmap still selected.
      SelectObject(mem, old);
      DeleteDC(mem);
  }

 private:
  // The project's image of ImageID, else the file Url names.
  HBITMAP LoadPicture()
  {
      Qz_Container* c = GetContainer();
      Qz_WString id = Text(L"ImageID");
      // An ImageID for which the container gives no bitmap does not end the search; Url is tried
      // next.
      if (c && !id.IsEmpty())
          if (HBITMAP b = c->CreateBitmap(id)) return b;
      Qz_WString url = Text(L"Url");
      if (url.IsEmpty()) return nullptr;
      Qz_PlatformGlobal* g = GetPlatformGlobal();
      Qz_WString path = g ? g->MakeAbsoluteURL(url) : url;
      Qz_Buffer bytes;
      // An empty file counts as no picture, just like a failed read.
      if (Qz_File::ReadFile(path, bytes) <= 0) return nullptr;
      return Qz_ImageItem(L"", path, bytes).CreateBitmap();
  }
  HBITMAP m_hBmp;
};

_EXPR_OBJPROP_INFO kImageProps[] = {
    QZ_COMMON_PROPS(DdImage),
    DD_ROW(DdImage, ImageID, QZ_VT_IMAGEID, L"", L"", QZ_CAT_APPEARANCE),
    DD_ROW(DdImage, Url, QZ_VT_FILE, L"", L"", QZ_CAT_MISC),
    DD_ROW(DdImage, Stretch, QZ_VT_CHOICE, L"None,Fit,Ratio", L"None", QZ_CAT_APPEARANCE),
};
_EXPR_OBJMETHOD_INFO kImageMethods[] = {DD_METHODS(DdImage)};
_EXPR_OBJEVENT_INFO kImageEvents[] = {EV_CLICK};
QZ_IMPLEMENT_EXPR_TABLES(DdImage, kImageProps, kImageMethods, kImageEvents)

// ---------------------------------------------------------------------------
// Spin
// ---------------------------------------------------------------------------

class DdSpin : public DdComponent {
  QZ_DECLARE_EXPR_TABLES()
 public:
  DdSpin() : DdComponent(QZ_STYLE_WINDOW), m_pEdit(nullptr), m_pUpDown(nullptr) {}
  // Builds a frame holding an edit field and an up-down control. The up-down gets no buddy window,
  // so the two parts do not know each other and the number passes between them through the Value
  // property. The frame is what the base class sees as the component's window.
  HWND MakeWindow(int id) override
  {
      InitCommonClasses();
      // WS_EX_CONTROLPARENT lets the Tab key reach the edit field inside the frame.
      DdWnd* frame = MakePart(nullptr, L"", WS_VISIBLE | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, GetWindowPlace(),
                              GetParentWnd(), (UINT)id);
      if (!frame) return nullptr;
      DWORD style = WS_VISIBLE | ES_AUTOHSCROLL | ES_NUMBER | (m_bTabStop ? WS_TABSTOP : 0), ex = 0;
      BorderStyles(style, ex);
      // Both parts start without a size; Layout places them once the two exist.
      RECT r = {0, 0, 0, 0};
      m_pEdit = MakePart(L"EDIT", L"", style, ex, r, frame->GetSafeHwnd(), 1);
      m_pUpDown = MakePart(UPDOWN_CLASSW, L"", WS_VISIBLE | UDS_ARROWKEYS, 0, r, frame->GetSafeHwnd(), 2);
      if (!m_pEdit || !m_pUpDown) return nullptr;
      Layout(frame->GetSafeHwnd());
      return frame->GetSafeHwnd();
  }
  void OnMoveWindow() override
  {
      if (m_hWnd) Layout(m_hWnd);
  }
  void OnDestroyComponent() override
  {
      // Cleared before the base class takes the component down, so that a late ApplyValues, Layout
      // or notification meets null and skips the parts.
      m_pEdit = m_pUpDown = nullptr;
      DdComponent::OnDestroyComponent();
  }
  void ApplyValues() override
  {
      if (!m_pEdit || !m_pUpDown) return;
      // The range goes in before the position, as the control holds a position within its current
      // range.
      SendMessageW(m_pUpDown->GetSafeHwnd(), UDM_SETRANGE32, (WPARAM)Int(L"Min"), (LPARAM)Int(L"Max"));
      SendMessageW(m_pUpDown->GetSafeHwnd(), UDM_SETPOS32, 0, (LPARAM)Int(L"Value"));
      SetTextIfOther(m_pEdit->GetSafeHwnd(), Text(L"Value"));
  }
  LRESULT OnWindowMessage(DdWnd* wnd, UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override
  {
      auto* hdr = (NMHDR*)lParam;
      // lParam is a pointer only for WM_NOTIFY, so the message has to be tested before hdr->code
      // is read.
      if (message == WM_NOTIFY && wnd->GetSafeHwnd() == m_hWnd && hdr && hdr->code == (UINT)UDN_DELTAPOS) {
          int delta = ((NMUPDOWN*)lParam)->iDelta;
          Fire(QZ_EV_ONCLIECKUPDOWN, {Qz_Variant(delta)});
          // Value is read after the event has fired, so a handler's own change to it is the
          // starting point. With Value 10, Step 5 and a delta of -1 the new value is 5; a Step of
          // 0 counts as 1.
          Change(Int(L"Value") + delta * (Int(L"Step") ? Int(L"Step") : 1));
          handled = true;
          return 1;  // the value is ours: the control keeps no position of its own
      }
      return DdComponent::OnWindowMessage(wnd, message, wParam, lParam, handled);
  }
  BOOL OnNotification(HWND from, UINT message, WPARAM wParam, LPARAM, LRESULT*) override
  {
      if (message != WM_COMMAND || !m_pEdit || from != m_pEdit->GetSafeHwnd() || HIWORD(wParam) != EN_KILLFOCUS)
          return FALSE;
      // A typed number takes effect when the field loses the focus, through the same limits as the
      // arrows.
      Change(WindowText(from).ToInteger());
      return TRUE;
  }

 private:
  // The up-down takes the width of a scroll bar at the right and the edit field the rest: in a
  // frame 100 wide with a bar of 17, the field is 83 wide and the arrows start at x 83. It runs
  // again on each move because child windows do not resize with their parent.
  void Layout(HWND frame)
  {
      RECT c;
      GetClientRect(frame, &c);
      int bw = GetSystemMetrics(SM_CXVSCROLL);
      if (m_pEdit) ::MoveWindow(m_pEdit->GetSafeHwnd(), 0, 0, c.right - bw, c.bottom, TRUE);
      if (m_pUpDown) ::MoveWindow(m_pUpDown->GetSafeHwnd(), c.right - bw, 0, bw, c.bottom, TRUE);
  }
  // A new value within Min and Max: OnChanged(old, new) when it moved.
  void Change(int value)
  {
      int lo = Int(L"Min"), hi = Int(L"Max"), old = Int(L"Value");
      // Max is tested last, so it wins should Min be above it.
      if (value < lo) value = lo;
      if (value > hi) value = hi;
      Qz_WString t;
      t.Format(L"%d", value);
      StoreValue(L"Value", t);
      // Runs even when the value is the same, to replace what was typed. With Value 100 and Max
      // 100, a typed 250 is cut to 100 and the field shows 100 again, but no OnChanged fires.
      ApplyValues();
      if (value != old) Fire(QZ_EV_ONCHANGED, {Qz_Variant(old), Qz_Variant(value)});
  }
  DdWnd* m_pEdit;
  DdWnd* m_pUpDown;
};

_EXPR_OBJPROP_INFO kSpinProps[] = {
    QZ_COMMON_PROPS(DdSpin),
    DD_ROW(DdSpin, Value, QZ_VT_NUMBER, L"", L"0", QZ_CAT_DATA),
    DD_ROW(DdSpin, Min, QZ_VT_NUMBER, L"", L"0", QZ_CAT_DATA),
    DD_ROW(DdSpin, Max, QZ_VT_NUMBER, L"", L"100", QZ_CAT_DATA),
    DD_ROW(DdSpin, Step, QZ_VT_NUMBER, L"", L"1", QZ_CAT_DATA),
    DD_BIND_ROWS(DdSpin),
};
_EXPR_OBJMETHOD_INFO kSpinMethods[] = {DD_METHODS(DdSpin)};
_EXPR_OBJEVENT_INFO kSpinEvents[] = {
    QZ_EVENT(QZ_EV_ONCLIECKUPDOWN, OnClieckUpDown, L"OnClieckUpDown(obj,nDelta)", 1),
    QZ_EVENT_EX(QZ_EV_ONCHANGED, OnChanged, 0, 2, L"OnChanged(obj,nOldValue,nNewValue)", 1),
    EV_FOCUS,
};
QZ_IMPLEMENT_EXPR_TABLES(DdSpin, kSpinProps, kSpinMethods, kSpinEvents)

// ---------------------------------------------------------------------------
// Progressbar
// ---------------------------------------------------------------------------

class DdProgressbar : public DdComponent {
  QZ_DECLARE_EXPR_TABLES()
 public:
  DdProgressbar() : DdComponent(QZ_STYLE_WINDOW) {}
  HWND MakeWindow(int id) override
  {
      InitCommonClasses();
      DWORD style = WS_VISIBLE, ex = 0;
      BorderStyles(style, ex);
      DdWnd* w = MakePart(PROGRESS_CLASSW, L"", style, ex, GetWindowPlace(), GetParentWnd(), (UINT)id);
      return w ? w->GetSafeHwnd() : nullptr;
  }
  void ApplyValues() override
  {
      // The range has to come first, because PBM_SETPOS is cut to the range in force: with Max
      // raised to 200 and Pos 150, the reverse order would stop at the old 100.
      SendMessageW(m_hWnd, PBM_SETRANGE32, (WPARAM)Int(L"Min"), (LPARAM)Int(L"Max"));
      SendMessageW(m_hWnd, PBM_SETPOS, (WPARAM)Int(L"Pos"), 0);
  }
};

_EXPR_OBJPROP_INFO kProgressProps[] = {
    QZ_COMMON_PROPS(DdProgressbar),
    DD_ROW(DdProgressbar, Min, QZ_VT_NUMBER, L"", L"0", QZ_CAT_DATA),
    DD_ROW(DdProgressbar, Max, QZ_VT_NUMBER, L"", L"100", QZ_CAT_DATA),
    DD_ROW(DdProgressbar, Pos, QZ_VT_NUMBER, L"", L"0", QZ_CAT_DATA),
};
_EXPR_OBJMETHOD_INFO kProgressMethods[] = {DD_METHODS(DdProgressbar)};
QZ_IMPLEMENT_EXPR_TABLES(DdProgressbar, kProgressProps, kProgressMethods, kNoEvents)

// ---------------------------------------------------------------------------
// Shape and Pie (designer-drawn; drawn by themselves where no design
// bitmap stands for them)
// ---------------------------------------------------------------------------

class DdShape : public DdComponent {
  QZ_DECLARE_EXPR_TABLES()
 public:
  DdShape() : DdComponent(QZ_STYLE_TWO) {}
  // Prepares pen and brush, leaves the outline to DrawShape and returns 1 for "drawn". DdPie
  // overrides DrawShape alone and so shares the colours and the cleanup.
  int OnDrawComponent(HDC dc, const RECT& r) override
  {
      int width = Int(L"LineWidth");
      // A LineWidth of 0 or less is drawn as 1, and without a LineColor the text colour is used.
      HPEN pen = CreatePen(PS_SOLID, width > 0 ? width : 1, Color(L"LineColor", GetRealColor()));
      // CLR_INVALID has all bits set, like the property's default of -1, and means a hollow shape.
      // In that case the brush is a stock object, which is why it is deleted further down only
      // when a fill colour was given.
      COLORREF fill = Color(L"FillColor", CLR_INVALID);
      HBRUSH brush = fill == CLR_INVALID ? (HBRUSH)GetStockObject(NULL_BRUSH) : CreateSolidBrush(fill);
      HGDIOBJ oldPen = SelectObject(dc, pen), oldBrush = SelectObject(dc, brush);
      DrawShape(dc, r);
      SelectObject(dc, oldBrush);
      SelectObject(dc, oldPen);
      if (fill != CLR_INVALID) DeleteObject(brush);
      DeleteObject(pen);
      return 1;
  }

 protected:
  // A Type that matches none of the names is drawn as a rectangle. Subclasses draw with the pen
  // and brush already selected and must leave them in place.
  virtual void DrawShape(HDC dc, const RECT& r)
  {
      Qz_WString type = Text(L"Type");
      if (type.CompareNoCase(L"Ellipse") == 0) {
          Ellipse(dc, r.left, r.top, r.right, r.bottom);
      } else if (type.CompareNoCase(L"RoundRect") == 0) {
          RoundRect(dc, r.left, r.top, r.right, r.bottom, 16, 16);
      } else if (type.CompareNoCase(L"Line") == 0) {
          // The right and bottom edges of a RECT lie just outside it, so the diagonal aims at the
          // last pixel inside. A line has no area, so FillColor does not show.
          MoveToEx(dc, r.left, r.top, nullptr);
          LineTo(dc, r.right - 1, r.bottom - 1);
      } else {
          Rectangle(dc, r.left, r.top, r.right, r.bottom);
      }
  }
};

#define DD_SHAPE_ROWS(Class)                                                                                  \
  DD_ROW(Class, Type, QZ_VT_CHOICE, L"Rectangle,RoundRect,Ellipse,Line", L"Rectangle", QZ_CAT_APPEARANCE),      \
  DD_ROW(Class, LineColor, QZ_VT_COLOR, L"", L"-1", QZ_CAT_APPEARANCE),                                        \
  DD_ROW(Class, LineWidth, QZ_VT_NUMBER, L"", L"1", QZ_CAT_APPEARANCE),                                        \
  DD_ROW(Class, FillColor, QZ_VT_COLOR, L"", L"-1", QZ_CAT_APPEARANCE)

_EXPR_OBJPROP_INFO kShapeProps[] = {QZ_COMMON_PROPS(DdShape), DD_SHAPE_ROWS(DdShape)};
_EXPR_OBJMETHOD_INFO kShapeMethods[] = {DD_METHODS(DdShape)};
_EXPR_OBJEVENT_INFO kShapeEvents[] = {EV_CLICK};
QZ_IMPLEMENT_EXPR_TABLES(DdShape, kShapeProps, kShapeMethods, kShapeEvents)

class DdPie : public DdShape {
  QZ_DECLARE_EXPR_TABLES()
 protected:
  // A slice of the ellipse from StartAngle to EndAngle, in degrees counter
  // clockwise from three o'clock.
  void DrawShape(HDC dc, const RECT& r) override
  {
      const double kRad = 3.14159265358979323846 / 180.0;
      // GDI takes the two angles as points and uses the direction from the centre to each. In a
      // 100 x 100 square the centre is (50, 50) and the radius 51, so 0 degrees gives (101, 50)
      // and 90 degrees gives (50, -1): the top right quarter. The sine is subtracted because y
      // grows downwards.
      int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
      int rx = (r.right - r.left) / 2 + 1, ry = (r.bottom - r.top) / 2 + 1;
      double a = Int(L"StartAngle") * kRad, b = Int(L"EndAngle") * kRad;
      Pie(dc, r.left, r.top, r.right, r.bottom, cx + (int)(rx * cos(a)), cy - (int)(ry * sin(a)),
          cx + (int)(rx * cos(b)), cy - (int)(ry * sin(b)));
  }
};

_EXPR_OBJPROP_INFO kPieProps[] = {
    QZ_COMMON_PROPS(DdPie),
    DD_SHAPE_ROWS(DdPie),
    DD_ROW(DdPie, StartAngle, QZ_VT_NUMBER, L"", L"0", QZ_CAT_APPEARANCE),
    DD_ROW(DdPie, EndAngle, QZ_VT_NUMBER, L"", L"90", QZ_CAT_APPEARANCE),
};
_EXPR_OBJMETHOD_INFO kPieMethods[] = {DD_METHODS(DdPie)};
QZ_IMPLEMENT_EXPR_TABLES(DdPie, kPieProps, kPieMethods, kShapeEvents)

// ---------------------------------------------------------------------------
// File and FileDialog (no look at run time; a frame with the Id in design)
// ---------------------------------------------------------------------------

class DdFile : public DdComponent {
  QZ_DECLARE_EXPR_TABLES()
 public:
  DdFile() : DdComponent(QZ_STYLE_TWO) {}
  // Draws nothing itself. At run time the nonzero result reports the component as drawn, like the
  // 1 of DdShape; in design 0 leaves the drawing to the caller.
  int OnDrawComponent(HDC, const RECT&) override { return IsRealMode(); }
};

#define DD_FILE_MODES L"Read,Write,Append"
_EXPR_OBJPROP_INFO kFileProps[] = {
    QZ_PLACE_PROPS(DdFile),
    DD_ROW(DdFile, FileName, QZ_VT_TEXT, L"", L"", QZ_CAT_MISC),
    DD_ROW(DdFile, Mode, QZ_VT_CHOICE, DD_FILE_MODES, L"Read", QZ_CAT_MISC),
};
QZ_IMPLEMENT_EXPR_TABLES(DdFile, kFileProps, kNoMethods, kNoEvents)

class DdFileDialog : public DdFile {
  // The class adds no code to DdFile but needs tables of its own, and these repeat the FileName
  // and Mode rows because each row is tied to the class it names.
  QZ_DECLARE_EXPR_TABLES()
};

_EXPR_OBJPROP_INFO kFileDialogProps[] = {
    QZ_PLACE_PROPS(DdFileDialog),
    DD_ROW(DdFileDialog, FileName, QZ_VT_TEXT, L"", L"", QZ_CAT_MISC),
    DD_ROW(DdFileDialog, Mode, QZ_VT_CHOICE, DD_FILE_MODES, L"Read", QZ_CAT_MISC),
    DD_ROW(DdFileDialog, Filter, QZ_VT_TEXT, L"", L"", QZ_CAT_MISC),
    DD_ROW(DdFileDialog, DialogType, QZ_VT_CHOICE, L"Open,Save,Folder", L"Open", QZ_CAT_MISC),
    DD_RO_ROW(DdFileDialog, FilePath, QZ_VT_READONLY, L"", QZ_CAT_MISC),
};
QZ_IMPLEMENT_EXPR_TABLES(DdFileDialog, kFileDialogProps, kNoMethods, kNoEvents)

// ---------------------------------------------------------------------------
// The class list
// ---------------------------------------------------------------------------

namespace {
struct ClassRow {
  const wchar_t* name;
  Qz_Component* (*make)();
};
// Gives every class a creator of the same function type, so that the table can hold them. The
// object comes from new and is not kept here, so it passes to the caller.
template <class T>
Qz_Component* Make()
{
    return new T;
}
// The names are those callers ask for and differ from the C++ ones, as with qzComboEx for DdCombo.
// The position of a row is also its index in DdClassName, so a row put in the middle shifts the
// ones after it.
const ClassRow kClasses[] = {
    {L"qzButton", &Make<DdButton>},        {L"qzStatic", &Make<DdStatic>},     {L"qzEdit", &Make<DdEdit>},
    {L"qzMaskedit", &Make<DdMaskEdit>},    {L"qzTextArea", &Make<DdTextArea>}, {L"qzCheckBox", &Make<DdCheckBox>},
    {L"qzRadio", &Make<DdRadio>},          {L"qzComboEx", &Make<DdCombo>},     {L"qzListBox", &Make<DdListBox>},
    {L"qzImage", &Make<DdImage>},          {L"qzSpin", &Make<DdSpin>},         {L"qzProgressbar", &Make<DdProgressbar>},
    {L"qzShape", &Make<DdShape>},          {L"qzPie", &Make<DdPie>},           {L"qzFile", &Make<DdFile>},
    {L"qzFileDialog", &Make<DdFileDialog>},
};
}  // namespace

// Searches this table first, then asks the containers and last the view classes, so a name listed
// here hides the same name in the others. A null name gives null, and an unknown one gives
// whatever DdMakeViewClass returns.
Qz_Component* DdMakeComponent(const wchar_t* className)
{
    if (!className) return nullptr;
    for (const ClassRow& c : kClasses)
        if (qz_stricmp2W(c.name, className) == 0) return c.make();
    if (Qz_Component* container = DdMakeContainer(className)) return container;
    return DdMakeViewClass(className);
}

// Valid indexes run from 0 to 15 for the sixteen rows; -1 and 16 give null, so a caller can count
// up until null. Classes made by DdMakeContainer or DdMakeViewClass are not listed.
const wchar_t* DdClassName(int i)
{
    return i >= 0 && i < (int)(sizeof(kClasses) / sizeof(kClasses[0])) ? kClasses[i].name : nullptr;
}
