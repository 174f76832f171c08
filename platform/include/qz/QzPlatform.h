// QzPlatformLib320U: the component and form model.
//
//   Qz_Object -> Qz_ExprObject -> Qz_Component -> Qz_Container -> Qz_Form
//   -> Qz_MainForm, with the component wrappers and their list, the
//   dataset component and the module cache the containers create
//   components from. The project global (a Qz_Container) and its manager
//   are declared in QzProject.h, which this header includes at its end.
//
// Form XML: MakeInfo builds a form from its document and SaveXML writes it
// back. A component element's attributes are written in this order: Id;
// every property whose value differs from its row's default, in the order
// the class declares its rows; the attributes that were read but are not
// in the class's table, in the order read; the bound event functions; the
// contents child. Tags and attribute names are matched without regard to
// letter case.
//
// The component windows (Qz_FormWin32, Qz_CompWin32) are declared in
// QzFormWin32.h.
#pragma once

#include <qz/QzBaseLib.h>
#include <qz/QzClassLib.h>
#include <qz/QzExpr.h>
#include <qz/QzFrameLib.h>
#include <qz/QzImage.h>
#include <qz/QzScriptLib.h>
#include <qz/QzValue.h>

class CDC;
class Qz_Container;
class Qz_Interpreter;
class Qz_ScriptHost;
class Qz_StatementListener;
class Qz_Form;
class Qz_MainForm;
class Qz_FormWin32;
class Qz_PlatformGlobal;
class Qz_PlatformEventHandler;
class Qz_AppGroup;
class Qz_ComponentWrapper;
class Qz_ComponentWrapperList;
class Qz_DatasetComp;
class Qz_DomainElement;
class Qz_DataObject;
class Qz_StyleTemplate;
class Qz_WebSvcObject;

// Result codes of the component model.
enum : UINT {
  QZ_ERR_NOT_XML = 0x83B03001,
  QZ_ERR_FORM_NOT_BUILT = 0x83B03003,
  QZ_ERR_MODULE_NOT_LOADED = 0x83B03010,
  QZ_ERR_CLASS_UNKNOWN = 0x83B03011,
  QZ_ERR_DUPLICATE_ID = 0x83B03012,
  QZ_ERR_WINDOW = 0x83B03022,
  QZ_ERR_PLATFORM_START = 0x83B03027,
  QZ_ERR_SERIALIZE = 0x83B03053
};

// Component styles.
enum { QZ_STYLE_WINDOW = 1, QZ_STYLE_TWO = 2, QZ_STYLE_FORM = 3 };

// The control id of the n-th component a container creates.
enum { QZ_COMPONENT_CTLID_BASE = 1000 };

// The eighteen colour settings of a component.
enum Qz_ColorKind {
  QZ_CLR_COLOR = 0,
  QZ_CLR_BK,
  QZ_CLR_BORDER,
  QZ_CLR_DISABLE,
  QZ_CLR_DISABLEBK,
  QZ_CLR_WINDOW,
  QZ_CLR_BUTTON,
  QZ_CLR_EDIT,
  QZ_CLR_DARKSHADOW,
  QZ_CLR_3DHILIGHT,
  QZ_CLR_HILIGHTTEXT,
  QZ_CLR_HILIGHT,
  QZ_CLR_SHADOW,
  QZ_CLR_3DFACE,
  QZ_CLR_3DLIGHT,
  QZ_CLR_ARROW,
  QZ_CLR_SCROLLBAR,
  QZ_CLR_SELECT,
  QZ_CLR_COUNT
};

// Border choices.
#define QZ_BORDER_CHOICES L"None,Flat,Sunken,Raised,Etched,Bump,Shadow"

// The interfaces a form answers beside its main base.
class QZPLAT_API DatasetEvent {
 public:
  virtual ~DatasetEvent();
  virtual void OnLoadCompleted(Qz_DatasetComp* ds, int errCode, const wchar_t* errMsg) = 0;
};
class QZPLAT_API Qz_CommBase {
 public:
  virtual ~Qz_CommBase();
  virtual int IsCommunicating() = 0;
};
class QZPLAT_API Qz_ScriptLoadHandler {
 public:
  virtual ~Qz_ScriptLoadHandler();
  virtual void OnScriptLoaded(int state) = 0;
};
class QZPLAT_API Qz_ScriptLoaderExecutor {
 public:
  virtual ~Qz_ScriptLoaderExecutor();
  virtual int GetScriptLoaderState() = 0;
};

// ---------------------------------------------------------------------------
// Qz_Component
// ---------------------------------------------------------------------------

class QZPLAT_API Qz_Component : public Qz_ExprObject {
  QZ_DECLARE_EXPR_TABLES()
 public:
  Qz_Component();
  ~Qz_Component() override;
  int GetObjType() override { return QZ_OBJ_COMPONENT; }

  // Life.
  virtual int InitObject(Qz_Container* container, const wchar_t* typeText);
  // Properties from props, then the element's attributes (event attributes
  // bind handlers, unknown ones are kept), then the window
  // (OnCreateComponent), then the element's "Contents" child. Answers 0, or
  // QZ_ERR_WINDOW when a window component gets no window.
  virtual int CreateComponent(const wchar_t* id, Qz_VariableList* props, Qz_DOMElement* element, int ctlId,
                              int design);
  virtual void DestroyComponent();
  int IsInit() const { return m_nInit; }
  int GetRedraw() const { return m_nRedraw; }
  virtual void Redraw(int n);
  virtual void OnRedraw(int n);
  // A dataset of the component's form changed (rows, a value or the row
  // position): a component bound to it shows the data anew.
  virtual void OnBindDataChanged(Qz_ExprDataset* ds) {}

  // The window: made by the class (null for style-two components).
  virtual HWND OnCreateComponent(Qz_VariableList* props, Qz_DOMElement* element, int ctlId);
  virtual void OnDestroyComponent();
  virtual void _MoveWindow(const RECT& rect);
  virtual void OnMoveWindow();
  virtual void OnSetVisible(int visible);
  virtual void OnSetEnable(int enable);
  // The place of the component's window in its parent: its rectangle (a
  // class whose window is taller than the component, such as a drop-down
  // list, answers more).
  virtual RECT GetWindowPlace();
  // A designer-drawn component draws itself into the form's device context
  // at rect; answers 1 when it drew (else the form draws a frame with its
  // Id in design).
  virtual int OnDrawComponent(HDC dc, const RECT& rect) { return 0; }

  // Identity.
  const Qz_WString& GetTagID() const { return m_strTagID; }
  void SetTagID(const wchar_t* tag) { m_strTagID.Set(tag); }
  const Qz_WString& GetType() const { return m_strType; }
  int GetComponentStyle() const { return m_nStyle; }
  void SetComponentStyle(int style) { m_nStyle = style; }
  virtual int IsComposite() { return 0; }
  virtual int GetUseDefaultBind() { return 0; }
  int GetCtlID() const { return m_nCtlID; }

  // Geometry (in the parent form's coordinates).
  RECT GetRect() const;
  void SetRect(const RECT& r);
  void MoveWindow(const RECT& r);
  HWND GetHandle() const { return m_hWnd; }
  // The window the component's window lives in (the container's).
  virtual HWND GetParentWnd();
  int GetTabIndex() const { return m_nTabOrder; }
  void SetTabIndex(int n) { m_nTabOrder = n; }
  // The design bitmap of a style-two component (owned by the component).
  void SetNxdBitmap(HBITMAP bmp);
  HBITMAP GetNxdBitmap() const { return m_hNxdBitmap; }
  int IsVisible() const { return m_bVisible; }
  int IsEnable() const { return m_bEnable; }

  // The project's style template the Style property names, or null.
  Qz_StyleTemplate* GetStyleTemplate();
  // Colours: the component's own setting, then its style template's, then
  // its container's, then the system colour.
  DWORD GetColorSetting(int kind) const { return kind >= 0 && kind < QZ_CLR_COUNT ? m_clr[kind] : QZ_COLOR_DEFAULT; }
  void SetColorSetting(int kind, DWORD ext);
  virtual COLORREF GetRealColorOf(int kind);
  COLORREF GetRealColor() { return GetRealColorOf(QZ_CLR_COLOR); }
  virtual COLORREF GetRealBkColor() { return GetRealColorOf(QZ_CLR_BK); }
  COLORREF GetRealBorderColor() { return GetRealColorOf(QZ_CLR_BORDER); }
  COLORREF GetRealDisableColor() { return GetRealColorOf(QZ_CLR_DISABLE); }
  COLORREF GetRealDisableBKColor() { return GetRealColorOf(QZ_CLR_DISABLEBK); }
  COLORREF GetRealWindowColor() { return GetRealColorOf(QZ_CLR_WINDOW); }
  COLORREF GetRealButtonColor() { return GetRealColorOf(QZ_CLR_BUTTON); }
  COLORREF GetRealEditColor() { return GetRealColorOf(QZ_CLR_EDIT); }
  COLORREF GetRealDarkShadowColor() { return GetRealColorOf(QZ_CLR_DARKSHADOW); }
  COLORREF GetReal3dHilightColor() { return GetRealColorOf(QZ_CLR_3DHILIGHT); }
  COLORREF GetRealHilightTextColor() { return GetRealColorOf(QZ_CLR_HILIGHTTEXT); }
  COLORREF GetRealHilightColor() { return GetRealColorOf(QZ_CLR_HILIGHT); }
  COLORREF GetRealShadowColor() { return GetRealColorOf(QZ_CLR_SHADOW); }
  COLORREF GetReal3dFaceColor() { return GetRealColorOf(QZ_CLR_3DFACE); }
  COLORREF GetReal3dLightColor() { return GetRealColorOf(QZ_CLR_3DLIGHT); }
  COLORREF GetRealArrowColor() { return GetRealColorOf(QZ_CLR_ARROW); }
  COLORREF GetRealScrollbarColor() { return GetRealColorOf(QZ_CLR_SCROLLBAR); }
  COLORREF GetRealSelectColor() { return GetRealColorOf(QZ_CLR_SELECT); }
  void SaveColorSettings();
  void ZeroColorSettings();
  void RestoreColorSettings();

  // Fonts: kind 0 the fixed font, 1 the normal font. Unset parts come from
  // the style template, then the container, then "Tahoma,9" (normal) or
  // "Courier New,9" (fixed).
  int IsSettedFont(int kind) const;
  void GetFont(Qz_FontInfo& out, int kind);
  const Qz_FontInfo& GetOwnFont(int kind) const { return kind == 0 ? m_fixedFont : m_font; }
  // The component's font as a font handle through the container's cache
  // (released with DestroyFont), or null.
  HFONT MakeFont(int kind = 1);
  virtual void ChangeFont();

  // Contents: by default the text is kept and given back unchanged.
  virtual int SetContents(const wchar_t* text);
  virtual int SetContents(Qz_DOMElement* element);
  virtual int GetContents(Qz_XmlDOM& doc);
  virtual int GetContents(Qz_WString& text);
  // Whether the component has contents to write.
  virtual int HasContents();

  // Verbs: number text -> verb text (0 to 19); SetCommand answers 0 or -2.
  virtual int GetCommandList(Qz_NamedStrList& verbs);
  virtual int SetCommand(int n);

  // Persist data (ActiveX hosts; other classes answer -1).
  virtual int GetPersistData(Qz_WString& text);
  virtual int SetPersistData(const wchar_t* text);
  virtual int EditPersistData(HWND parent);

  // Appends the component's element to parent (see the top of this file).
  virtual int SaveXML(Qz_DOMElement* parent, const wchar_t* tag);

  // Script hooks.
  virtual Qz_PlatformGlobal* GetPlatformGlobal();
  virtual Qz_Container* GetWindowContext();
  int IsRealMode() override;
  int IsDesignMode() const { return m_nDesign; }
  int IsRecording() { return 0; }
  void Record() {}

  // Bound handlers run through the window context (the form's script
  // service; without one nothing runs).
  int RunEventFunction(const Qz_WString& function, Qz_VariantList& args, Qz_Variant* result) override;

  // The attributes read from XML that are not in the class's table.
  const Qz_NamedStrList& GetUnknownAttrs() const { return m_unknownAttrs; }

  // Accessors of the common rows.
  int get_ID(Qz_VariantList*, Qz_Variant& out);
  int set_ID(Qz_VariantList*, const Qz_Variant& v);
  int get_Left(Qz_VariantList*, Qz_Variant& out);
  int set_Left(Qz_VariantList*, const Qz_Variant& v);
  int get_Top(Qz_VariantList*, Qz_Variant& out);
  int set_Top(Qz_VariantList*, const Qz_Variant& v);
  int get_Width(Qz_VariantList*, Qz_Variant& out);
  int set_Width(Qz_VariantList*, const Qz_Variant& v);
  int get_Height(Qz_VariantList*, Qz_Variant& out);
  int set_Height(Qz_VariantList*, const Qz_Variant& v);
  int get_Right(Qz_VariantList*, Qz_Variant& out);
  int get_Bottom(Qz_VariantList*, Qz_Variant& out);
  int get_TabOrder(Qz_VariantList*, Qz_Variant& out);
  int set_TabOrder(Qz_VariantList*, const Qz_Variant& v);
  int get_TabStop(Qz_VariantList*, Qz_Variant& out);
  int set_TabStop(Qz_VariantList*, const Qz_Variant& v);
  int get_Visible(Qz_VariantList*, Qz_Variant& out);
  int set_Visible(Qz_VariantList*, const Qz_Variant& v);
  int get_Enable(Qz_VariantList*, Qz_Variant& out);
  int set_Enable(Qz_VariantList*, const Qz_Variant& v);
  int get_Border(Qz_VariantList*, Qz_Variant& out);
  int set_Border(Qz_VariantList*, const Qz_Variant& v);
  int get_Color(Qz_VariantList*, Qz_Variant& out);
  int set_Color(Qz_VariantList*, const Qz_Variant& v);
  int get_BKColor(Qz_VariantList*, Qz_Variant& out);
  int set_BKColor(Qz_VariantList*, const Qz_Variant& v);
  int get_BorderColor(Qz_VariantList*, Qz_Variant& out);
  int set_BorderColor(Qz_VariantList*, const Qz_Variant& v);
  int get_DisableColor(Qz_VariantList*, Qz_Variant& out);
  int set_DisableColor(Qz_VariantList*, const Qz_Variant& v);
  int get_DisablebkColor(Qz_VariantList*, Qz_Variant& out);
  int set_DisablebkColor(Qz_VariantList*, const Qz_Variant& v);
  int get_Font(Qz_VariantList*, Qz_Variant& out);
  int set_Font(Qz_VariantList*, const Qz_Variant& v);
  int get_DisplayFontName(Qz_VariantList*, Qz_Variant& out);
  int get_DisplayFontSize(Qz_VariantList*, Qz_Variant& out);
  int get_Style(Qz_VariantList*, Qz_Variant& out);
  int set_Style(Qz_VariantList*, const Qz_Variant& v);
  int get_ToolTipText(Qz_VariantList*, Qz_Variant& out);
  int set_ToolTipText(Qz_VariantList*, const Qz_Variant& v);
  int get_UserData(Qz_VariantList*, Qz_Variant& out);
  int set_UserData(Qz_VariantList*, const Qz_Variant& v);
  int get_DragImageID(Qz_VariantList*, Qz_Variant& out);
  int set_DragImageID(Qz_VariantList*, const Qz_Variant& v);
  int get_DomainID(Qz_VariantList*, Qz_Variant& out);
  int set_DomainID(Qz_VariantList*, const Qz_Variant& v);
  int get_Contents(Qz_VariantList*, Qz_Variant& out);
  int set_Contents(Qz_VariantList*, const Qz_Variant& v);

  // Common methods.
  int m_SetFocus(Qz_VariantList* args, Qz_Variant& r);
  int m_MoveWindow(Qz_VariantList* args, Qz_Variant& r);

 protected:
  // Applies an element's attributes (properties, event bindings, unknown
  // attributes); answers the number applied.
  int ApplyAttributes(Qz_DOMElement* element);
  // Writes the property attributes that differ from their defaults.
  void SavePropAttrs(Qz_DOMElement* e);
  void SaveEventAttrs(Qz_DOMElement* e);
  // Writes the contents child (by default the kept contents element).
  virtual void SaveContentsXML(Qz_DOMElement* e);
  // Moves the window to the component's rectangle.
  void SyncWindowRect();
  // The RGB of the own setting, else of the style template's, else
  // 0xFFFFFFFF.
  DWORD GetOwnOrStyleColor(int kind);
  int GetColorText(int kind, Qz_Variant& out);
  int SetColorText(int kind, const Qz_Variant& v);

  Qz_WString m_strTagID;
  Qz_WString m_strType;
  int m_nStyle;
  int m_nInit;
  int m_nRedraw;
  int m_nDesign;
  int m_nCtlID;
  HWND m_hWnd;
  HBITMAP m_hNxdBitmap;
  int m_nLeft, m_nTop, m_nWidth, m_nHeight;
  int m_nTabOrder;
  int m_bTabStop, m_bVisible, m_bEnable;
  Qz_WString m_strBorder;
  DWORD m_clr[QZ_CLR_COUNT];
  DWORD m_clrSaved[QZ_CLR_COUNT];
  // A colour kept as a script expression ("expr:..."), as written.
  Qz_WString m_clrText[QZ_CLR_COUNT];
  Qz_FontInfo m_font;
  Qz_FontInfo m_fixedFont;
  HFONT m_hFont;
  Qz_WString m_strStyle, m_strToolTip, m_strUserData, m_strDragImageID, m_strDomainID;
  // Contents as given: text, or an element kept for writing back.
  Qz_WString m_strContents;
  Qz_DOMElement* m_pContentsElem;
  Qz_NamedStrList m_unknownAttrs;
};

// The rows that place a component: its Id and rectangle (the start of the
// common rows; a class without a look of its own has these only).
#define QZ_PLACE_PROPS(Class)                                                                                    \
  QZ_PROP(Class, ID, &Qz_Component::get_ID, &Qz_Component::set_ID, QZ_VT_TEXT, L"", L"", L"ID Property", QZ_CAT_MISC), \
  QZ_PROP(Class, Left, &Qz_Component::get_Left, &Qz_Component::set_Left, QZ_VT_NUMBER, L"", L"0", L"Left Property", QZ_CAT_POSITION), \
  QZ_PROP(Class, Top, &Qz_Component::get_Top, &Qz_Component::set_Top, QZ_VT_NUMBER, L"", L"0", L"Top Property", QZ_CAT_POSITION), \
  QZ_PROP(Class, Width, &Qz_Component::get_Width, &Qz_Component::set_Width, QZ_VT_NUMBER, L"", L"0", L"Width Property", QZ_CAT_POSITION), \
  QZ_PROP(Class, Height, &Qz_Component::get_Height, &Qz_Component::set_Height, QZ_VT_NUMBER, L"", L"0", L"Height Property", QZ_CAT_POSITION), \
  QZ_PROP(Class, Right, &Qz_Component::get_Right, nullptr, QZ_VT_READONLY, L"", L"", L"Right Property", QZ_CAT_POSITION), \
  QZ_PROP(Class, Bottom, &Qz_Component::get_Bottom, nullptr, QZ_VT_READONLY, L"", L"", L"Bottom Property", QZ_CAT_POSITION)

// The common property rows of every visual class, for the start of its
// table (Class is the class whose table it is).
#define QZ_COMMON_PROPS(Class)                                                                                   \
  QZ_PLACE_PROPS(Class),                                                                                         \
  QZ_PROP(Class, TabOrder, &Qz_Component::get_TabOrder, &Qz_Component::set_TabOrder, QZ_VT_NUMBER, L"", L"0", L"TabOrder Property", QZ_CAT_POSITION), \
  QZ_PROP(Class, TabStop, &Qz_Component::get_TabStop, &Qz_Component::set_TabStop, QZ_VT_BOOL, L"", L"TRUE", L"TabStop Property", QZ_CAT_ACTION), \
  QZ_PROP(Class, Visible, &Qz_Component::get_Visible, &Qz_Component::set_Visible, QZ_VT_BOOL, L"", L"TRUE", L"Visible Property", QZ_CAT_APPEARANCE), \
  QZ_PROP(Class, Enable, &Qz_Component::get_Enable, &Qz_Component::set_Enable, QZ_VT_BOOL, L"", L"TRUE", L"Enable Property", QZ_CAT_ACTION), \
  QZ_PROP(Class, Border, &Qz_Component::get_Border, &Qz_Component::set_Border, QZ_VT_CHOICE, QZ_BORDER_CHOICES, L"Flat", L"Border Property", QZ_CAT_APPEARANCE), \
  QZ_PROP(Class, Color, &Qz_Component::get_Color, &Qz_Component::set_Color, QZ_VT_COLOR, L"", L"-1", L"Color Property", QZ_CAT_APPEARANCE), \
  QZ_PROP(Class, BKColor, &Qz_Component::get_BKColor, &Qz_Component::set_BKColor, QZ_VT_COLOR, L"", L"-1", L"BKColor Property", QZ_CAT_APPEARANCE), \
  QZ_PROP(Class, BorderColor, &Qz_Component::get_BorderColor, &Qz_Component::set_BorderColor, QZ_VT_COLOR, L"", L"-1", L"BorderColor Property", QZ_CAT_APPEARANCE), \
  QZ_PROP(Class, DisableColor, &Qz_Component::get_DisableColor, &Qz_Component::set_DisableColor, QZ_VT_COLOR, L"", L"-1", L"DisableColor Property", QZ_CAT_APPEARANCE), \
  QZ_PROP(Class, DisablebkColor, &Qz_Component::get_DisablebkColor, &Qz_Component::set_DisablebkColor, QZ_VT_COLOR, L"", L"-1", L"DisablebkColor Property", QZ_CAT_APPEARANCE), \
  QZ_PROP(Class, Font, &Qz_Component::get_Font, &Qz_Component::set_Font, QZ_VT_FONT, L"", L"Default,-1", L"Font Property", QZ_CAT_FONT), \
  QZ_PROP(Class, DisplayFontName, &Qz_Component::get_DisplayFontName, nullptr, QZ_VT_READONLY, L"", L"", L"DisplayFontName Property", QZ_CAT_FONT), \
  QZ_PROP(Class, DisplayFontSize, &Qz_Component::get_DisplayFontSize, nullptr, QZ_VT_READONLY, L"", L"", L"DisplayFontSize Property", QZ_CAT_FONT), \
  QZ_PROP(Class, Style, &Qz_Component::get_Style, &Qz_Component::set_Style, QZ_VT_STYLE, L"", L"", L"Style Property", QZ_CAT_APPEARANCE), \
  QZ_PROP(Class, ToolTipText, &Qz_Component::get_ToolTipText, &Qz_Component::set_ToolTipText, QZ_VT_TEXT, L"", L"", L"ToolTipText Property", QZ_CAT_MISC), \
  QZ_PROP(Class, UserData, &Qz_Component::get_UserData, &Qz_Component::set_UserData, QZ_VT_TEXT, L"", L"", L"UserData Property", QZ_CAT_MISC), \
  QZ_PROP(Class, DragImageID, &Qz_Component::get_DragImageID, &Qz_Component::set_DragImageID, QZ_VT_IMAGEID, L"", L"", L"DragImageID Property", QZ_CAT_ACTION), \
  QZ_PROP(Class, DomainID, &Qz_Component::get_DomainID, &Qz_Component::set_DomainID, QZ_VT_DOMAIN, L"", L"", L"DomainID Property", QZ_CAT_DATA)

// The common methods of every visual class.
#define QZ_COMMON_METHODS(Class)                                                  \
  QZ_METHOD(Class, SetFocus, &Qz_Component::m_SetFocus, 0, 0, L"SetFocus()"),     \
  QZ_METHOD(Class, MoveWindow, &Qz_Component::m_MoveWindow, 4, 0, L"MoveWindow(nLeft,nTop,nWidth,nHeight)")

// Event ids.
enum {
  QZ_EV_ONERROR = 2,
  QZ_EV_ONCHANGED = 99903,
  QZ_EV_ONKEYDOWN = 99904,
  QZ_EV_ONFOCUS = 99905,
  QZ_EV_ONKILLFOCUS = 99906,
  QZ_EV_ONCLICK = 99907,
  QZ_EV_ONCHANGING = 99912,
  QZ_EV_ONMOUSEDOWN = 99918,
  QZ_EV_ONMOUSEUP = 99919,
  QZ_EV_ONSIZE = 99921,
  QZ_EV_ONMOVE = 99924,
  QZ_EV_ONRBUTTONDOWN = 99926,
  QZ_EV_ONMOUSEOVER = 99931,
  QZ_EV_ONMOUSEOUT = 99932,
  QZ_EV_ONRBUTTONUP = 99933,
  QZ_EV_ONCLIECKUPDOWN = 99940,
  QZ_EV_DS_LOADCOMPLETED = 99950,
  QZ_EV_DS_ROWPOSCHANGED = 99951,
  QZ_EV_DS_COLUMNCHANGED = 99952,
  QZ_EV_FORM_ONLOAD = 99960,
  QZ_EV_FORM_ONUNLOAD = 99961
};

// ---------------------------------------------------------------------------
// Wrappers
// ---------------------------------------------------------------------------

class QZPLAT_API Qz_ComponentWrapper {
 public:
  Qz_ComponentWrapper();
  ~Qz_ComponentWrapper();

  Qz_Component* GetComponent() const { return m_pComponent; }
  void SetComponent(Qz_Component* c) { m_pComponent = c; }
  const Qz_WString& GetType() const { return m_strType; }
  const Qz_WString& GetID() const { return m_strID; }
  const Qz_WString& GetModule() const { return m_strModule; }
  const Qz_WString& GetStyle() const { return m_strStyle; }
  void Set(const wchar_t* type, const wchar_t* id, const wchar_t* module, const wchar_t* style);
  // The creation index within its container.
  int GetCreationIndex() const { return m_nCreation; }
  void SetCreationIndex(int n) { m_nCreation = n; }
  // An element that could not be made into a component, kept to be written
  // back unchanged (the wrapper then has no component).
  const Qz_DOMElement* GetOpaqueElement() const { return m_pOpaque; }
  void SetOpaqueElement(const Qz_DOMElement& e);

  int GetTabIndex() const;
  void SetTabIndex(int n);
  void MoveWindow(const RECT& r);
  Qz_WString GetEventFunction(const wchar_t* eventName) const;
  int SetEventFunction(const wchar_t* eventName, const wchar_t* function);
  void SetNxdBitmap(HBITMAP bmp);
  int GetPersistData(Qz_WString& text) const;
  int SetPersistData(const wchar_t* text);
  int EditPersistData(HWND parent);

 private:
  Qz_ComponentWrapper(const Qz_ComponentWrapper&) = delete;
  Qz_ComponentWrapper& operator=(const Qz_ComponentWrapper&) = delete;
  Qz_Component* m_pComponent;
  Qz_WString m_strType, m_strID, m_strModule, m_strStyle;
  int m_nCreation;
  Qz_DOMElement* m_pOpaque;
};

// The wrappers of a container's direct children; the list order is the
// window z-order (the last is on top). The list owns its wrappers, not
// their components.
class QZPLAT_API Qz_ComponentWrapperList {
 public:
  Qz_ComponentWrapperList();
  ~Qz_ComponentWrapperList();
  int Add(Qz_ComponentWrapper* w);
  int Insert(int i, Qz_ComponentWrapper* w);
  Qz_ComponentWrapper* GetAt(int i) const;
  int Count() const { return m_items.Count(); }
  // Takes the wrapper out of the list (not deleted); answers 1 when found.
  int Remove(Qz_ComponentWrapper* w);
  // Without regard to case; null when absent.
  Qz_ComponentWrapper* Find(const wchar_t* id) const;
  int IndexOf(const Qz_ComponentWrapper* w) const;
  // 1: by TabOrder ascending (ties keep creation order); 0: by creation.
  void Sort(int byTabOrder);
  // Deletes every wrapper.
  void Clear();

 private:
  Qz_ComponentWrapperList(const Qz_ComponentWrapperList&) = delete;
  Qz_ComponentWrapperList& operator=(const Qz_ComponentWrapperList&) = delete;
  Qz_PtrList m_items;
};

// ---------------------------------------------------------------------------
// Fonts cached by description
// ---------------------------------------------------------------------------

class QZPLAT_API Qz_FontCache {
 public:
  Qz_FontCache();
  ~Qz_FontCache();
  // A font for the description, shared and counted; null on failure.
  HFONT CreateFont(const Qz_FontInfo& info);
  // Drops one reference; the font is deleted at the last. Answers the
  // remaining count (-1 for a font the cache did not make).
  int DestroyFont(HFONT font);
  int Count() const;

 private:
  Qz_FontCache(const Qz_FontCache&) = delete;
  Qz_FontCache& operator=(const Qz_FontCache&) = delete;
  struct Entry;
  Qz_PtrList m_items;  // Entry*
};

// ---------------------------------------------------------------------------
// Qz_Container
// ---------------------------------------------------------------------------

// A container is also the script context of the expressions inside it.
class QZPLAT_API Qz_Container : public Qz_Component, public Qz_ScriptContext {
 public:
  Qz_Container();
  ~Qz_Container() override;

  // Creates a child component (see the steps in the source). Answers 0,
  // QZ_ERR_DUPLICATE_ID, QZ_ERR_MODULE_NOT_LOADED, QZ_ERR_CLASS_UNKNOWN or
  // QZ_ERR_WINDOW; on failure nothing is added.
  virtual int CreateComponent(const wchar_t* regId, const wchar_t* newId, const wchar_t* className,
                              const wchar_t* module, const wchar_t* style, Qz_VariableList* props,
                              Qz_DOMElement* xml, int creationIndex);
  using Qz_Component::CreateComponent;
  // Loads a component module into the process's module cache: the
  // parameters Path (the folder), Version and URL. Answers 0, or
  // QZ_ERR_MODULE_NOT_LOADED.
  virtual int LoadComponent(const wchar_t* module, Qz_VariableList* params);
  // Creates the component an element describes: its tag is the registry
  // Id. An element that cannot be made is kept as an opaque entry, which
  // is written back unchanged, and reported; answers the creation's code.
  virtual int CreateComponentFromXml(Qz_DOMElement* element, Qz_ComponentWrapper** made = nullptr);
  // Direct children only; null when absent.
  Qz_ComponentWrapper* FindComponent(const wchar_t* id) const;
  // Answers 1 when destroyed.
  int DestroyComponent(const wchar_t* id);
  using Qz_Component::DestroyComponent;
  // Destroys every child.
  virtual void Clear();
  int GetCreationCounter() const { return m_nCreationCounter; }
  int IncCreationCounter() { return m_nCreationCounter++; }
  Qz_ComponentWrapperList* GetWrapperList() { return &m_wrappers; }
  // The number of child elements kept because they could not be created.
  int GetOpaqueCount() const;

  // The class and module that create a registry Id: the project's
  // registry (the global's Container and ActiveX entries), else the
  // built-in template. Answers 0 when the Id is unknown.
  virtual int FindComponentEntry(const wchar_t* regId, Qz_WString& className, Qz_WString& module,
                                 Qz_WString& style, Qz_VariableList* props);

  void InitAppGroup(Qz_AppGroup* group) { m_pAppGroup = group; }
  Qz_AppGroup* GetAppGroup() const { return m_pAppGroup; }
  // The context property table and the container function table.
  static const _EXPR_OBJPROP_INFO* GetCtxPropFuncMap(int* count);
  static const _EXPR_FUNC_INFO* GetFuncMap(int* count);

  // Datasets by Id: the container's, then its parents', then the
  // project global's.
  virtual Qz_ExprDataset* GetDataset(const wchar_t* name);
  // Tells every component inside the container (those of inner containers
  // too) that the dataset changed.
  void NotifyDatasetChanged(Qz_ExprDataset* ds);
  // At run time, the components inside show the data of the datasets they
  // are bound to (the container's and its parents'), as a change would
  // show it; called once they are made.
  void ShowBoundData();
  // Runs the handler a component of this container bound to an event (its
  // arguments start with the component). The default asks the parent
  // container; at the top nothing runs and the answer is 1 (no handler).
  virtual int RunComponentEvent(Qz_Component* component, const Qz_WString& function, Qz_VariantList& args,
                                Qz_Variant* result);
  Qz_PtrList* GetDatasetList() { return &m_datasets; }  // Qz_DatasetComp*, owned
  Qz_PtrList* GetDataObjectList() { return &m_dataObjects; }  // Qz_DataObject*, owned
  Qz_PtrList* GetWebSvcObjectList() { return &m_webSvcObjects; }  // Qz_WebSvcObject*, owned
  // A domain item of the project by its dotted path (the global's), or
  // null.
  virtual Qz_DomainElement* GetDomainElement(const wchar_t* id);
  // The container's own script; it cannot be replaced by another.
  Qz_Script* GetScript() override { return &m_script; }
  void SetScript(Qz_Script*) = delete;

  // Names of expressions evaluated in the container: its context
  // variables, the form's variables, this, form, parent and global, its
  // components and datasets by Id; then the parent context, else the
  // parent container; at the top the project's global variables.
  int ResolveName(const wchar_t* name, Qz_Variant& value, Qz_ExprObject*& obj) override;
  // A component of a container object by Id, or one of its datasets.
  Qz_ExprObject* FindMember(Qz_ExprObject* obj, const wchar_t* name) override;
  // The container functions do not run in expressions; then the script's
  // functions and the parent's.
  int CallFunction(const wchar_t* name, Qz_VariantList& args, Qz_Variant& result, Qz_WString& err) override;
  // Expressions change data only at run time (never in a form being
  // designed, whose datasets are saved with it).
  int AllowsDataChanges() override;

  // Resources.
  virtual Qz_ImageItemList* GetImageList();
  // A new bitmap of a project image (id without case), or null.
  HBITMAP CreateBitmap(const wchar_t* imageId);
  void DestroyBitmap(HBITMAP bmp);
  // A shared font, counted; DestroyFont releases it.
  HFONT CreateFont(const Qz_FontInfo& info);
  void DestroyFont(HFONT font);
  Qz_FontCache* GetFontCache();

  // Errors go up to the parent container, at the top to the global.
  virtual int IsSystemLogMode();
  virtual void OnSystemError(Qz_Result& result);

  void RegisterChildContainer(Qz_Container* child);
  void UnRegisterChildContainer(Qz_Container* child);
  int GetChildContainerCount() const { return m_children.Count(); }
  void SetParentContainer(Qz_Container* parent) { m_pContainer = parent; }

  int IsRealMode() override;
  void SetGlobal(Qz_PlatformGlobal* global) { m_pGlobal = global; }
  Qz_PlatformGlobal* GetPlatformGlobal() override;

 protected:
  // Writes the children's elements into parent.
  void SaveChildrenXML(Qz_DOMElement* parent);
  // Creates the children an element holds, in document order.
  int CreateChildrenFromXml(Qz_DOMElement* holder);
  // Reports a code with the container's Id and a text.
  void Report(UINT code, const wchar_t* text, int line);

  Qz_ComponentWrapperList m_wrappers;
  Qz_PtrList m_opaque;  // elements kept unchanged, with their place
  int m_nCreationCounter;
  Qz_AppGroup* m_pAppGroup;
  Qz_PtrList m_datasets;
  Qz_PtrList m_dataObjects;
  Qz_PtrList m_webSvcObjects;
  Qz_PtrList m_children;
  Qz_Script m_script;
  Qz_FontCache* m_pFontCache;
  Qz_PlatformGlobal* m_pGlobal;
};

// A container as the context its expressions are evaluated in. The context
// is a base at its own offset: convert here, with the static type known,
// never through void*.
inline Qz_ScriptContext* QzContainerContext(Qz_Container* container) { return container; }

// ---------------------------------------------------------------------------
// Qz_DatasetComp
// ---------------------------------------------------------------------------

class QZPLAT_API Qz_DatasetComp : public Qz_ExprDataset {
  QZ_DECLARE_EXPR_TABLES()
 public:
  Qz_DatasetComp();
  ~Qz_DatasetComp() override;

  void InitObject(Qz_Container* container) { m_pContainer = container; }
  // Reads the "Dataset" element: its attributes and its "Contents" child.
  int LoadXML(Qz_DOMElement* element);
  // Appends a "Dataset" element to parent: the element as read while the
  // dataset still writes what it wrote right after reading, else its own.
  int SaveXML(Qz_DOMElement* parent);
  // 0 to 31 ordinary, 33 pivot, 35 group.
  int GetKindCode() const;

  int get_Id(Qz_VariantList*, Qz_Variant& out);
  int set_Id(Qz_VariantList*, const Qz_Variant& v);
  int get_DatasetType(Qz_VariantList*, Qz_Variant& out);
  int set_DatasetType(Qz_VariantList*, const Qz_Variant& v);
  int get_Contents(Qz_VariantList*, Qz_Variant& out);
  int set_Contents(Qz_VariantList*, const Qz_Variant& v);
  int get_DataObject(Qz_VariantList*, Qz_Variant& out);
  int set_DataObject(Qz_VariantList*, const Qz_Variant& v);
  int get_GroupKey(Qz_VariantList*, Qz_Variant& out);
  int set_GroupKey(Qz_VariantList*, const Qz_Variant& v);
  int get_PivotKey(Qz_VariantList*, Qz_Variant& out);
  int set_PivotKey(Qz_VariantList*, const Qz_Variant& v);
  int get_XPath(Qz_VariantList*, Qz_Variant& out);
  int set_XPath(Qz_VariantList*, const Qz_Variant& v);
  int get_SchemaInfo(Qz_VariantList*, Qz_Variant& out);
  int set_SchemaInfo(Qz_VariantList*, const Qz_Variant& v);
  int get_NameSpaceInfo(Qz_VariantList*, Qz_Variant& out);
  int set_NameSpaceInfo(Qz_VariantList*, const Qz_Variant& v);
  int get_ServiceID(Qz_VariantList*, Qz_Variant& out);
  int set_ServiceID(Qz_VariantList*, const Qz_Variant& v);
  int get_ServiceDSetID(Qz_VariantList*, Qz_Variant& out);
  int set_ServiceDSetID(Qz_VariantList*, const Qz_Variant& v);
  int get_UseClientLayout(Qz_VariantList*, Qz_Variant& out);
  int set_UseClientLayout(Qz_VariantList*, const Qz_Variant& v);

 protected:
  // The components bound to the dataset follow its change.
  void OnDataChanged() override;

 private:
  Qz_WString m_strType, m_strDataObject, m_strGroupKey, m_strPivotKey, m_strXPath, m_strSchema,
      m_strNameSpace, m_strServiceID, m_strServiceDSetID;
  int m_bUseClientLayout;
  Qz_NamedStrList m_unknownAttrs;
  Qz_DOMElement m_read;     // the element as read
  Qz_WString m_strBaseline;  // what BuildXML gave right after reading; empty when none was read

  int BuildXML(Qz_DOMElement* parent);
  static Qz_WString ElementText(const Qz_DOMElement& e);
};

// ---------------------------------------------------------------------------
// Qz_Form and Qz_MainForm
// ---------------------------------------------------------------------------

class QZPLAT_API Qz_Form : public Qz_Container,
                           public DatasetEvent,
                           public Qz_CommBase,
                           public Qz_ScriptLoadHandler,
                           public Qz_ScriptLoaderExecutor {
  QZ_DECLARE_EXPR_TABLES()
 public:
  Qz_Form();
  ~Qz_Form() override;
  int GetObjType() override { return QZ_OBJ_FORM; }

  // The form's window (made on demand by OnCreateComponent).
  Qz_FormWin32* GetFormWnd() const { return m_pFormWnd; }
  HWND OnCreateComponent(Qz_VariableList* props, Qz_DOMElement* element, int ctlId) override;
  void OnDestroyComponent() override;
  // Paints the background, then the style-two children.
  virtual void OnDraw(CDC* dc);
  void ResizeScroll();
  void SetNxdWidth(int w) { m_nNxdWidth = w; }
  void SetNxdHeight(int h) { m_nNxdHeight = h; }
  void GetNxdWidthHeight(int& w, int& h) const { w = m_nNxdWidth; h = m_nNxdHeight; }

  COLORREF GetRealBkColor() override;

  // Datasets, data objects and web-service objects of the form: a new one
  // of that Id, or null for an empty Id or one the form has.
  Qz_DatasetComp* AddDataset(const wchar_t* name);
  Qz_DataObject* AddDataObject(const wchar_t* name);
  Qz_WebSvcObject* AddWebSvcObject(const wchar_t* name);
  Qz_VariableList* GetVariableList() { return &m_vars; }

  // Design: the URL text is kept; at run time the form it names is loaded.
  // A form inside a form whose window stands (a Div, a tab page) loads the
  // components of that form file into itself at once ("group::file" or a
  // path, found as its top form finds URLs): its load state becomes 3, then
  // OnLoadScript and OnDownLoadCompleted run. The loaded file's datasets and
  // script stay out. "null" and an empty text load nothing and end the load
  // at once (state 3, OnDownLoadCompleted). A URL that names no form, or a
  // file that is not a form, is reported through OnSystemError and answered
  // with its code; the form is then empty, and its load is over all the
  // same (state 3, OnDownLoadCompleted without OnLoadScript), so that
  // nothing waits for it. So is a file that a container around this one is
  // loading (a form whose Div names that form again), and a load nested
  // eight loads deep.
  // A URL set while a handler of the form runs is loaded once it has
  // returned, when the form holds components (the handler may be one of
  // theirs); they stay until then.
  int LoadForm(const wchar_t* url);
  // Whether a script handler of the form this one is inside runs now.
  int IsHandlerRunning();
  int IsDesign() const { return m_nDesign; }
  void SetDesign(int design) { m_nDesign = design; }
  // 0, 1 pages built, 3 loaded.
  int GetLoadState() const { return m_nLoadState; }
  void SetLoadState(int s) { m_nLoadState = s; }
  int IsBuilt() const { return m_bBuilt; }
  void SetBuilt(int b) { m_bBuilt = b; }
  // The other state of a form, kept for the form's users.
  int IsDesignLoad() const { return m_bDesignLoad; }
  void SetDesignLoad(int b) { m_bDesignLoad = b; }
  Qz_XmlDOM* GetContentsDoc() { return &m_contentsDoc; }
  int IsLoadStarted() const { return m_bLoadStarted; }
  void SetLoadStarted(int b) { m_bLoadStarted = b; }
  int IsDownloadCompleted() const { return m_bDownloadCompleted; }
  void SetDownloadCompleted(int b) { m_bDownloadCompleted = b; }
  int IsCreating() const { return m_bCreating; }
  void SetCreating(int b) { m_bCreating = b; }
  int IsWindowShown() const { return m_bWindowShown; }
  void SetWindowShown(int b) { m_bWindowShown = b; }
  int IsScroll() const { return m_bScroll; }
  int IsSyncContents() const { return m_bSyncContents; }
  void SetSyncContents(int b) { m_bSyncContents = b; }
  int GetStyleFlag() const { return m_nStyleFlag; }
  void SetStyleFlag(int f) { m_nStyleFlag = f; }
  const Qz_WString& GetBorderText() const { return m_strBorder; }
  const Qz_WString& GetUrlText() const { return m_strUrl; }

  // Containers keep their children in the "Contents" child.
  int SetContents(Qz_DOMElement* element) override;
  int SetContents(const wchar_t* text) override;
  int GetContents(Qz_WString& text) override;
  int GetContents(Qz_XmlDOM& doc) override;
  int HasContents() override;

  int get_Title(Qz_VariantList*, Qz_Variant& out);
  int set_Title(Qz_VariantList*, const Qz_Variant& v);
  int get_Url(Qz_VariantList*, Qz_Variant& out);
  int set_Url(Qz_VariantList*, const Qz_Variant& v);
  int get_WorkArea(Qz_VariantList*, Qz_Variant& out);
  int set_WorkArea(Qz_VariantList*, const Qz_Variant& v);
  int get_Scroll(Qz_VariantList*, Qz_Variant& out);
  int set_Scroll(Qz_VariantList*, const Qz_Variant& v);
  int get_ComponentCount(Qz_VariantList*, Qz_Variant& out);
  int m_GetComponentCount(Qz_VariantList* args, Qz_Variant& r);
  int m_IsComposite(Qz_VariantList* args, Qz_Variant& r);

  // DatasetEvent and the other interfaces.
  void OnLoadCompleted(Qz_DatasetComp* ds, int errCode, const wchar_t* errMsg) override;
  int IsCommunicating() override { return 0; }
  void OnScriptLoaded(int state) override { m_nScriptState = state; }
  int GetScriptLoaderState() override { return m_nScriptState; }
  // Run after LoadForm loaded a URL's form: the load is done (the pages of
  // tabs take note), then the form is complete.
  virtual void OnLoadScript() {}
  virtual int OnDownLoadCompleted()
  {
      m_bDownloadCompleted = 1;
      return 0;
  }

 protected:
  void SaveContentsXML(Qz_DOMElement* e) override;
  Qz_FormWin32* m_pFormWnd;
  int m_nNxdWidth, m_nNxdHeight;
  int m_nLoadState;
  int m_bBuilt;
  int m_nScriptState;
  int m_bScroll;
  int m_bDesignLoad, m_bLoadStarted, m_bDownloadCompleted, m_bCreating, m_bWindowShown, m_bSyncContents;
  int m_nStyleFlag;
  Qz_XmlDOM m_contentsDoc;
  Qz_WString m_strTitle, m_strUrl, m_strWorkArea;
  Qz_VariableList m_vars;
};

class QZPLAT_API Qz_MainForm : public Qz_Form {
 public:
  Qz_MainForm();
  ~Qz_MainForm() override;

  void Init(Qz_PlatformGlobal* global, Qz_Container* parentCtx);
  // Makes the form window under parent in rect; answers 0 or QZ_ERR_WINDOW.
  int Create(HWND parent, const RECT& rect, int id, int flags);
  void Destroy();
  void SetEventHandler(Qz_PlatformEventHandler* h) { m_pEventHandler = h; }
  Qz_PlatformEventHandler* GetEventHandler() const { return m_pEventHandler; }

  // Builds the form from its document (see the source). Answers 0, or
  // QZ_ERR_FORM_NOT_BUILT. Components that cannot be made are kept as
  // written and reported through OnSystemError; the form is built all the
  // same.
  int MakeInfo(Qz_XmlDOM& doc, Qz_WString& cacheType);
  // Loads text into the form's own document and builds it; QZ_ERR_NOT_XML
  // for text that is not XML.
  int LoadFormText(const wchar_t* text, Qz_WString& cacheType);
  // Loads a form file's bytes into the form's own document, read in the
  // encoding they declare (a byte-order mark or the prolog's encoding), else
  // in the code page cp, and builds it; QZ_ERR_NOT_XML when they are not XML.
  int LoadFormBytes(const Qz_Buffer& bytes, UINT cp, Qz_WString& cacheType);
  // The code page a form file of the group is read in when it declares
  // none: the group's, else the project's (the ConnectGroup's CodePage, else
  // the encoding of the Start XML); 0 (the system's) when none is known.
  static UINT FormCodePage(Qz_PlatformGlobal* global, Qz_AppGroup* group);
  Qz_XmlDOM* GetXmlDOM() { return &m_doc; }

  // The hooks MakeInfo calls for the objects it creates (top level only).
  virtual void CreateDatasetInfo(Qz_DatasetComp* ds) {}
  virtual void CreateDataObjInfo(Qz_Object* obj) {}
  virtual void CreateWebSvcObjInfo(Qz_Object* obj) {}
  virtual void CreateComponentInfo(Qz_ComponentWrapper* wrapper) {}

  // The form's slots.
  virtual int OnCreateComponent(int n, HWND* out);
  using Qz_Form::OnCreateComponent;
  void OnSetEnable(int state) override;
  virtual int ClickEscapeComponent(Qz_Component* comp) { return 0; }
  virtual void SetPoint(int x, int y) {}
  virtual void SetStatus(const wchar_t* text) {}
  virtual void SetTitle(const wchar_t* text) { m_strTitle.Set(text); }
  virtual int Alert(const wchar_t* text) { return 0; }
  virtual int Confirm(const wchar_t* text) { return 0; }
  virtual int Close(const Qz_Variant& result) { return 0; }
  virtual void InitWindowRect() {}
  virtual int ExecUpdater() { return -1; }
  virtual int ExecProcess(const wchar_t* cmd) { return -1; }
  virtual int Play(const wchar_t* file) { return -1; }
  virtual int ShowProcDlg(int show) { return 0; }
  virtual int ConnectOptionDialog() { return 0; }
  virtual void FireRButtonDown(int x, int y) {}
  virtual void FireRButtonUp(int x, int y) {}
  virtual void OnSetFocus() {}

  // Design: parses the script (the "Script" element of the form's own
  // document) for its function list. At run time the script is loaded
  // into the form's interpreter and its top level runs: the Script
  // element's, or the separate file the root's "tml" names (in the form's
  // group's script folder, else beside the form file). A script that
  // fails is reported (OnError of the event handler, else OnSystemError)
  // and answers its negative code.
  int InitScriptService();
  // Run time: the interpreter of the form's script (null before
  // InitScriptService and in design).
  Qz_Interpreter* GetInterpreter() const { return m_pInterp; }
  // The file the form came from (the source name its script reports).
  void SetSourcePath(const wchar_t* path) { m_strSourcePath.Set(path); }
  const Qz_WString& GetSourcePath() const { return m_strSourcePath; }
  // The listener of the script's statements (the debuggee's debug
  // context); it stays the caller's. Applies to scripts loaded later.
  static void SetStatementListener(Qz_StatementListener* listener);
  // The time one run of a form's script (its top level, a handler) may
  // take before it is stopped with an error line; QZ_SCRIPT_TIME_LIMIT_MS
  // unless set (0 or less sets it back).
  static void SetScriptTimeLimit(int ms);
  static int GetScriptTimeLimit();
  // Run time: loads the form a URL names ("group::file" or a path) into
  // this form. The file is found now (a URL that names no file answers
  // QZ_ERR_FORM_NOT_BUILT); it is read, built and its script run from a
  // posted message, then handler hears OnItemLoaded("OrvanForm", form Id,
  // path), or OnLoadError("OrvanForm", url, result). args become form
  // variables ("name=value" items).
  int SetURL(Qz_PlatformEventHandler* handler, const wchar_t* url, const wchar_t* args);
  // Finds the file of a form URL; answers 1 with its full path.
  int ResolveFormURL(const wchar_t* url, Qz_WString& path);
  // Runs the bound handler in the form's script: 1 when the script has no
  // such function, the failure's negative code, -1 when the handler
  // answered -1 (a refusal), else 0 with its return value in result.
  int RunComponentEvent(Qz_Component* component, const Qz_WString& function, Qz_VariantList& args,
                        Qz_Variant* result) override;
  // At run time the container functions reach the event handler.
  int CallFunction(const wchar_t* name, Qz_VariantList& args, Qz_Variant& result, Qz_WString& err) override;
  // Delivers a posted SetURL (called by the form's poster window).
  void DeliverURL();
  void Clear() override;
  HWND GetParentWnd() override { return m_hParentWnd; }
  void SetFormField(int n) { m_nFormField = n; }
  int GetFormField() const { return m_nFormField; }
  // A text its host gives the form (kept for the form's users).
  void SetFormText(const wchar_t* text) { m_strFormText.Set(text); }
  const Qz_WString& GetFormText() const { return m_strFormText; }

  // Writes the "Form" element with its children into parent.
  int SaveXML(Qz_DOMElement* parent, const wchar_t* tag) override;
  using Qz_Component::SaveXML;

 protected:
  void SaveContentsXML(Qz_DOMElement* e) override;

 private:
  int BuildFormChildren(Qz_DOMElement* form);
  Qz_DatasetComp* ReadDataset(Qz_DOMElement* e);
  void ReadDataObject(Qz_DOMElement* e);
  void ReadWebSvcObject(Qz_DOMElement* e);
  int RunContainerFunction(const wchar_t* name, Qz_VariantList& args, Qz_Variant& result, Qz_WString& err);
  int RunScript(const Qz_WString& text, const wchar_t* sourceName);
  int RunSeparateScript(const Qz_WString& tml);
  void DropScript();
  void ReportScriptError(int rc);
  // The container function Transaction.
  int RunTransaction(Qz_VariantList& args, Qz_Variant& result, Qz_WString& err);
  Qz_XmlDOM m_doc;
  Qz_PlatformEventHandler* m_pEventHandler;
  Qz_Interpreter* m_pInterp;
  Qz_ScriptHost* m_pScriptHost;
  Qz_WString m_strSourcePath;
  Qz_PlatformEventHandler* m_pUrlHandler;
  Qz_WString m_strPendingUrl, m_strPendingPath, m_strPendingArgs;
  HWND m_hPostWnd;
  HWND m_hParentWnd;
  int m_nFormField;
  Qz_WString m_strFormText;
  int m_nFirstError;
};

// ---------------------------------------------------------------------------
// The module cache and the resolver
// ---------------------------------------------------------------------------

// The component modules of the process, one Qz_Module per file.
class QZPLAT_API Qz_ComponentModuleCache {
 public:
  Qz_ComponentModuleCache();
  ~Qz_ComponentModuleCache();
  // The cached module of a normalized base name, or null.
  Qz_Module* Find(const wchar_t* base) const;
  // Loads folder\<base>320U.dll (or the given file) once; null on failure.
  Qz_Module* Load(const wchar_t* folder, const wchar_t* file, const wchar_t* base);
  // Finds module under base from now on.
  void Alias(const wchar_t* base, Qz_Module* module);
  int Count() const { return m_items.Count(); }
  // Unloads every module.
  void Clear();

  // "QzGrid320U.dll" -> "QzGrid": a trailing "Lu.dll", "L.dll", "u.dll",
  // ".dll", then "311", "310", "320", "330" are removed, once each and in
  // that order (letter case ignored).
  static Qz_WString NormalizeModule(const wchar_t* module);

 private:
  Qz_ComponentModuleCache(const Qz_ComponentModuleCache&) = delete;
  Qz_ComponentModuleCache& operator=(const Qz_ComponentModuleCache&) = delete;
  struct Entry;
  Qz_PtrList m_items;  // Entry*
};

// Where a component's module was found.
struct Qz_ModuleResolution {
  Qz_Module* module;     // null when unresolved
  Qz_WString file;       // the file's full path, or the running program's
  int fromProgram;       // the running program serves it
};

// Resolves a component module (see the source for the steps). Answers 0 or
// QZ_ERR_MODULE_NOT_LOADED.
QZPLAT_API int QzResolveComponentModule(const wchar_t* module, const wchar_t* className, Qz_ModuleResolution& out);
// Creates a component object through a resolved module; null when the
// module does not know the class.
QZPLAT_API Qz_Component* QzCreateComponentObject(Qz_Module* module, const wchar_t* className);
QZPLAT_API void QzFreeComponentObject(Qz_Component* component);

// The registry entries the built-in template knows (Id -> class, module).
QZPLAT_API int QzFindTemplateComponent(const wchar_t* regId, Qz_WString& className, Qz_WString& module);
// "QzAxCommon320", the class of every ActiveX entry.
QZPLAT_API const wchar_t* QzActiveXClassName();

// The project objects: the global, its manager and what the Start XML
// declares.
#include <qz/QzProject.h>
