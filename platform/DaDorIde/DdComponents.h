// The common-controls module DaDorIde320D: the simple set of the platform's
// components. Each class keeps its values as the texts its property rows
// describe (a row's type decides how a value is read and written), builds
// its window from them, and fires its events from the window's messages at
// run time.
#pragma once

#include <qz/QzFormWin32.h>
#include <qz/QzPlatform.h>
#include <qz/QzPlatformUtil.h>

#include <initializer_list>
#include <vector>

class DdComponent;

// A window of a component: its main window or one of its parts. Messages
// reach the component first at run time; in design the platform's window
// rules hold (no input, no focus).
class DdWnd : public Qz_CompWin32 {
 public:
  DdWnd(DdComponent* comp);
  DdComponent* GetOwner() const { return m_pOwner; }
  // Whether the window is of the module's own painted class.
  int IsOwnClass() const { return m_bOwnClass; }
  void SetOwnClass(int own) { m_bOwnClass = own; }
  // A notification its parent reflects (WM_COMMAND, WM_NOTIFY).
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  DdComponent* m_pOwner;
  int m_bOwnClass;
};

// One entry of a list class (from the inner dataset): its text and code.
struct DdItem {
  Qz_WString text;
  Qz_WString code;
};

class DdComponent : public Qz_Component {
 public:
  explicit DdComponent(int style);
  ~DdComponent() override;

  // Values by property name (the row gives the type and the default).
  int GetValue(const wchar_t* name, Qz_Variant& out);
  int SetValue(const wchar_t* name, const Qz_Variant& v);
  // The stored text, or the default of the row (looked up when not given).
  Qz_WString Text(const wchar_t* name, const _EXPR_OBJPROP_INFO* row = nullptr);
  // The container's dataset that the property names, or null.
  Qz_Dataset* DatasetOf(const wchar_t* name);
  int Int(const wchar_t* name);
  int Bool(const wchar_t* name);
  // The RGB of a colour value, or fallback for the default colour.
  COLORREF Color(const wchar_t* name, COLORREF fallback);
  // Stores a value as it is (windows report what the user did).
  void StoreValue(const wchar_t* name, const wchar_t* text);

  HWND OnCreateComponent(Qz_VariableList* props, Qz_DOMElement* element, int ctlId) override;
  void OnDestroyComponent() override;
  void ChangeFont() override;
  int GetUseDefaultBind() override;
  // The bound dataset (BindDataset) changed: a component bound to a column
  // shows the column's value at the dataset's row, and draws anew.
  void OnBindDataChanged(Qz_ExprDataset* ds) override;

  // The window the class makes (null for a designer-drawn class).
  virtual HWND MakeWindow(int ctlId) { return nullptr; }
  // Puts the values into the window.
  virtual void ApplyValues() {}
  // A reflected notification of one of the component's windows.
  virtual BOOL OnNotification(HWND from, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) { return FALSE; }
  // A message of one of its windows at run time (and WM_PAINT of its own
  // window classes in both modes); handled stops the window's own handling.
  virtual LRESULT OnWindowMessage(DdWnd* wnd, UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
  // Paints a window of the module's own class.
  virtual void Paint(HDC dc, const RECT& client) {}

  // The entries of a list class, from its inner dataset.
  int ReadItems();
  int GetItemCount() const { return (int)m_items.size(); }
  const DdItem* GetItem(int i) const { return i >= 0 && i < (int)m_items.size() ? &m_items[(size_t)i] : nullptr; }

  // Fires an event of the class's table with integer or text arguments;
  // answers FireEvent's result.
  int Fire(int eventId, std::initializer_list<Qz_Variant> args);

  // Accessors of the module's rows.
#define DD_ACCESSORS(Name)                                 \
  int get_##Name(Qz_VariantList*, Qz_Variant& out) { return GetValue(L"" #Name, out); } \
  int set_##Name(Qz_VariantList*, const Qz_Variant& v) { return SetValue(L"" #Name, v); }
  DD_ACCESSORS(Text)
  DD_ACCESSORS(ImageID)
  DD_ACCESSORS(Align)
  DD_ACCESSORS(VAlign)
  DD_ACCESSORS(DefaultButton)
  DD_ACCESSORS(Transparent)
  DD_ACCESSORS(WordWrap)
  DD_ACCESSORS(Value)
  DD_ACCESSORS(MaxLength)
  DD_ACCESSORS(ReadOnly)
  DD_ACCESSORS(Password)
  DD_ACCESSORS(imemode)
  DD_ACCESSORS(BindDataset)
  DD_ACCESSORS(Column)
  DD_ACCESSORS(Mask)
  DD_ACCESSORS(Type)
  DD_ACCESSORS(ScrollBars)
  DD_ACCESSORS(TrueValue)
  DD_ACCESSORS(FalseValue)
  DD_ACCESSORS(InnerDataset)
  DD_ACCESSORS(CodeColumn)
  DD_ACCESSORS(DataColumn)
  DD_ACCESSORS(Index)
  DD_ACCESSORS(Editable)
  DD_ACCESSORS(MultiSelect)
  DD_ACCESSORS(Url)
  DD_ACCESSORS(Stretch)
  DD_ACCESSORS(Min)
  DD_ACCESSORS(Max)
  DD_ACCESSORS(Step)
  DD_ACCESSORS(Pos)
  DD_ACCESSORS(LineColor)
  DD_ACCESSORS(LineWidth)
  DD_ACCESSORS(BoldHead)
  DD_ACCESSORS(HeadHeight)
  DD_ACCESSORS(HeadBorder)
  DD_ACCESSORS(RowHeight)
  DD_ACCESSORS(BkSelColor)
  DD_ACCESSORS(SelColor)
  DD_ACCESSORS(UseSelColor)
  DD_ACCESSORS(Format)
  DD_ACCESSORS(FillColor)
  DD_ACCESSORS(StartAngle)
  DD_ACCESSORS(EndAngle)
  DD_ACCESSORS(FileName)
  DD_ACCESSORS(Mode)
  DD_ACCESSORS(Filter)
  DD_ACCESSORS(DialogType)
  DD_ACCESSORS(FilePath)
#undef DD_ACCESSORS

  // Methods.
  int m_SetFont(Qz_VariantList* args, Qz_Variant& r);
  int m_Click(Qz_VariantList* args, Qz_Variant& r);
  int m_GetCount(Qz_VariantList* args, Qz_Variant& r);
  int m_GetItemText(Qz_VariantList* args, Qz_Variant& r);

 protected:
  // A window of the component: a system class, or the module's own painted
  // class for a null class name. The component owns it.
  DdWnd* MakePart(const wchar_t* className, const wchar_t* text, DWORD style, DWORD exStyle, const RECT& rect,
                  HWND parent, UINT id);
  DdWnd* MainWnd() const { return m_parts.Count() ? (DdWnd*)m_parts.GetItem(0) : nullptr; }
  // Window style bits of the Border property (WS_BORDER or a client edge).
  void BorderStyles(DWORD& style, DWORD& exStyle);
  // Changes style bits of a window and lets it draw again.
  static void SetStyleBits(HWND w, DWORD mask, DWORD bits);
  // The text of an Align value as a static, edit or button style.
  int AlignIndex();
  // Called after a value changed (not while the component is created).
  virtual void OnValueChanged(const wchar_t* name);

  Qz_NamedStrList m_values;
  Qz_PtrList m_parts;  // DdWnd*, owned; the main window first
  std::vector<DdItem> m_items;
};

// A property row of the module's accessors, and the methods of every
// visual class of the module.
#define DD_ROW(Class, Name, type, enumText, def, cat)                                                          \
  QZ_PROP(Class, Name, &DdComponent::get_##Name, &DdComponent::set_##Name, type, enumText, def,                 \
          L"" #Name L" Property", cat)
#define DD_METHODS(Class)                                                                      \
  QZ_COMMON_METHODS(Class),                                                                    \
  QZ_METHOD(Class, SetFont, &DdComponent::m_SetFont, 3, 0, L"SetFont(strFace,nSize,strStyle)"), \
  QZ_METHOD(Class, Click, &DdComponent::m_Click, 0, 0, L"Click()")

// Where the message being handled found the mouse, in the window's client
// coordinates.
POINT DdCursorIn(HWND w);

// The dotted frame and the text (the Id) that a component without a look of
// its own shows in design.
void DrawPlaceholder(HDC dc, const RECT& r, const wchar_t* text, COLORREF frame, COLORREF textColor);

// Makes a component of a class name (without regard to case), or null.
Qz_Component* DdMakeComponent(const wchar_t* className);
// The containers (qzDiv, QzPopupDiv, qzTab, qzSplit, qzSplitJoint, qzGrid),
// or null for another name.
Qz_Component* DdMakeContainer(const wchar_t* className);
// The split bars (qzSplit, qzSplitJoint), or null for another name.
Qz_Component* DdMakeSplit(const wchar_t* className);
// The grid (qzGrid), or null for another name.
Qz_Component* DdMakeGrid(const wchar_t* className);
// The template's other classes (qzCalendarEx, qzTreeView, qzWebBrowser,
// qzMenuBar, qzSign, qzSWFlash), or null for another name.
Qz_Component* DdMakeViewClass(const wchar_t* className);
// The class names the module makes, in table order (null after the last).
const wchar_t* DdClassName(int i);
