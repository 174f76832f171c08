// The property, method and event tables of the container components.
#include "Qz_MultiLineTab.h"

// Rows of the platform's accessors; the description is the name and
// " Property" unless given.
#define QC_ROW(C, Name, Owner, type, def, cat) \
  QZ_PROP(C, Name, &Owner::get_##Name, &Owner::set_##Name, type, L"", def, L"" #Name L" Property", cat)
// QC_ROW with the description passed in, for rows whose text is not simply the name: Left on the
// tab is described as "LEFT Property", where QC_ROW would give "Left Property". Both macros paste
// Name into get_ and set_, and take the pair from the same Owner. A row whose accessors are
// spelled differently, such as BkColor with get_BKColor, or come from two classes, such as Right,
// has to be written out with QZ_PROP.
#define QC_ROWD(C, Name, Owner, type, def, cat, desc) \
  QZ_PROP(C, Name, &Owner::get_##Name, &Owner::set_##Name, type, L"", def, desc, cat)
// A row with a getter and a null setter. SaveChangedRows tests the setter before it calls the
// getter, so such a row is never written to a saved document, and its default text can stay empty.
#define QC_GET(C, Name, Owner, type, cat) \
  QZ_PROP(C, Name, &Owner::get_##Name, nullptr, type, L"", L"", L"" #Name L" Property", cat)
// A colour row with the default "-1". SaveChangedRows compares colour rows through GetColorValue,
// so another spelling of the same colour also counts as unchanged. Colours with a different
// default, such as SelColor on the tab, use QC_ROWD.
#define QC_CLR(C, Name, Owner) QC_ROW(C, Name, Owner, QZ_VT_COLOR, L"-1", QZ_CAT_APPEARANCE)

// The order of the names is not the order of the border codes: Sunken is at index 2 in this list,
// while QzTabBorderCode answers 3 for it. Turn a choice into a code by its name and not by its
// place in the list. This longer list serves the Border row of the pages.
#define QC_BORDER_ALL L"None,Flat,Sunken,Raised,SunkenEdge,RaisedEdge,Default"
// The same names without None, for Border and TabButtonBorder of the tab. QzTabBorderCode itself
// still knows NONE.
#define QC_BORDER_TAB L"Flat,Sunken,Raised,SunkenEdge,RaisedEdge,Default"

// The rows the two pages share, up to the Border and Font rows, in table
// order; DisableColor, BorderColor and LayoutRtl differ and are passed in.
#define QC_PAGE_HEAD(C)                                                                                          \
  QC_ROW(C, ID, Qz_Component, QZ_VT_TEXT, L"", QZ_CAT_MISC),                                                     \
  QC_CLR(C, Color, Qz_Component),                                                                                \
  QZ_PROP(C, BkColor, &Qz_Component::get_BKColor, &Qz_Component::set_BKColor, QZ_VT_COLOR, L"", L"-1",           \
          L"BKColor Property", QZ_CAT_APPEARANCE),                                                               \
  QZ_PROP(C, DisableBkColor, &Qz_Component::get_DisablebkColor, &Qz_Component::set_DisablebkColor, QZ_VT_COLOR,  \
          L"", L"-1", L"DisableBkColor Property", QZ_CAT_APPEARANCE),                                            \
  QC_CLR(C, DkShadowColor, QzContainerForm), QC_CLR(C, Hilight3dColor, QzContainerForm),                         \
  QC_CLR(C, HilightColor, QzContainerForm), QC_CLR(C, HilightTextColor, QzContainerForm),                        \
  QC_CLR(C, ShadowColor, QzContainerForm), QC_CLR(C, Face3dColor, QzContainerForm),                              \
  QC_CLR(C, Light3dColor, QzContainerForm),                                                                      \
  QC_ROW(C, ArrowColor, QzContainerForm, QZ_VT_HIDDEN, L"-1", QZ_CAT_APPEARANCE),                                \
  QC_ROW(C, ScrollbarColor, QzContainerForm, QZ_VT_HIDDEN, L"-1", QZ_CAT_APPEARANCE),                            \
  QC_ROW(C, Visible, QzTabPageBase, QZ_VT_HIDDEN, L"TRUE", QZ_CAT_ACTION),                                       \
  QC_ROW(C, Enable, Qz_Component, QZ_VT_BOOL, L"TRUE", QZ_CAT_ACTION),                                           \
  QC_ROW(C, Left, Qz_Component, QZ_VT_HIDDEN, L"0", QZ_CAT_POSITION),                                            \
  QC_ROW(C, Top, Qz_Component, QZ_VT_HIDDEN, L"0", QZ_CAT_POSITION),                                             \
  QZ_PROP(C, Right, &Qz_Component::get_Right, &QzContainerForm::set_Right, QZ_VT_HIDDEN, L"", L"0",              \
          L"Right Property", QZ_CAT_POSITION),                                                                   \
  QZ_PROP(C, Bottom, &Qz_Component::get_Bottom, &QzContainerForm::set_Bottom, QZ_VT_HIDDEN, L"", L"0",           \
          L"Bottom Property", QZ_CAT_POSITION),                                                                  \
  QC_ROW(C, Width, Qz_Component, QZ_VT_HIDDEN, L"0", QZ_CAT_POSITION),                                           \
  QC_ROW(C, Height, Qz_Component, QZ_VT_HIDDEN, L"0", QZ_CAT_POSITION),                                          \
  QC_ROW(C, FontName, QzContainerForm, QZ_VT_HIDDEN, L"Default", QZ_CAT_FONT),                                   \
  QC_ROW(C, FontSize, QzContainerForm, QZ_VT_HIDDEN, L"-1", QZ_CAT_FONT),                                        \
  QC_GET(C, DisplayFontName, Qz_Component, QZ_VT_READONLY, QZ_CAT_FONT),                                         \
  QC_GET(C, DisplayFontSize, Qz_Component, QZ_VT_READONLY, QZ_CAT_FONT),                                         \
  QC_ROWD(C, FixedFont, QzContainerForm, QZ_VT_FONT, L"", QZ_CAT_FONT, L"Fixed FONT Property"),                   \
  QC_ROW(C, ToolTipText, Qz_Component, QZ_VT_HIDDEN, L"", QZ_CAT_MISC),                                          \
  QC_ROW(C, Style, Qz_Component, QZ_VT_STYLE, L"", QZ_CAT_MISC)

// Kept apart from QC_PAGE_HEAD and QC_PAGE_TAIL so that a table can put rows of its own between
// them: the single-line page has BorderColor before this block and LayoutRtl after it. TabOrder is
// written out because the getter comes from Qz_Component, while the setter is the one in
// QzContainerForm that turns an empty text into 0. Like the other blocks it ends without a comma,
// which the table using it adds.
#define QC_PAGE_MIDDLE(C)                                                                                        \
  QC_ROW(C, UserData, Qz_Component, QZ_VT_TEXT, L"", QZ_CAT_MISC),                                               \
  QZ_PROP(C, TabOrder, &Qz_Component::get_TabOrder, &QzContainerForm::set_TabOrder, QZ_VT_HIDDEN, L"", L"",        \
          L"TabOrder Property", QZ_CAT_MISC)

// The Border row is hidden and Contents has the contents type, so SaveChangedRows passes over
// both, whatever their values. The Font row is compared by way of Qz_FontInfo: a page whose font
// text comes down to the same font as "Default,-1" gets no Font attribute.
#define QC_PAGE_TAIL(C, urlType)                                                                                 \
  QC_CLR(C, WindowColor, QzContainerForm), QC_CLR(C, ButtonColor, QzContainerForm),                              \
  QC_CLR(C, EditColor, QzContainerForm),                                                                         \
  QZ_PROP(C, Border, &Qz_Component::get_Border, &Qz_Component::set_Border, QZ_VT_HIDDEN, QC_BORDER_ALL,         \
          L"SUNKEN", L"Border Property", QZ_CAT_APPEARANCE),                                                     \
  QC_ROW(C, Font, Qz_Component, QZ_VT_FONT, L"Default,-1", QZ_CAT_FONT),                                         \
  QZ_PROP(C, Contents, &QzTabPageBase::get_Contents, &QzTabPageBase::set_Contents, QZ_VT_CONTENTS, L"", L"",     \
          L"Contents Property", QZ_CAT_ACTION)

// The DomainID setter is a parameter because the two page classes use different ones, while the
// getter is the same. Scroll and SyncContents have the default FALSE, so they are saved when they
// are on. Status, Ver, NxdAttrib and WorkArea are hidden rows: SaveChangedRows leaves them out
// even when they differ from their defaults.
#define QC_PAGE_FORM(C, domainSet)                                                                               \
  QZ_PROP(C, DomainID, &Qz_Component::get_DomainID, domainSet, QZ_VT_DOMAIN, L"", L"", L"DomainID Property",     \
          QZ_CAT_ACTION),                                                                                        \
  QC_ROW(C, Scroll, Qz_Form, QZ_VT_BOOL, L"FALSE", QZ_CAT_ACTION),                                               \
  QC_ROW(C, Status, QzContainerForm, QZ_VT_HIDDEN, L"", QZ_CAT_MISC),                                            \
  QC_ROWD(C, Ver, QzContainerForm, QZ_VT_HIDDEN, L"", QZ_CAT_MISC, L"Version Property"),                         \
  QC_ROW(C, SyncContents, QzContainerForm, QZ_VT_BOOL, L"FALSE", QZ_CAT_MISC),                                   \
  QC_ROW(C, NxdAttrib, QzContainerForm, QZ_VT_HIDDEN, L"7", QZ_CAT_MISC),                                        \
  QC_ROWD(C, WorkArea, Qz_Form, QZ_VT_HIDDEN, L"FALSE", QZ_CAT_MISC, L"WrokArea Property"),                      \
  QC_ROWD(C, ToolTipFont, Qz_Div, QZ_VT_FONT, L"Default,-1", QZ_CAT_FONT, L"TooltipFont Property"),              \
  QC_ROW(C, Expr, QzTabPageBase, QZ_VT_TEXT, L"", QZ_CAT_ACTION)

// urlType sets the type of the Url row, which is the one difference between the page classes in
// this block. ImageEdgeWidth stands last so that the multi-line page can add ImageEdgeHeight
// directly behind it.
#define QC_PAGE_OWN(C, urlType)                                                                                  \
  QC_ROW(C, Url, QzTabPageBase, urlType, L"", QZ_CAT_ACTION),                                                    \
  QC_ROW(C, Text, QzTabPageBase, QZ_VT_TEXT, L"", QZ_CAT_ACTION),                                                \
  QC_ROW(C, ImageID, QzTabPageBase, QZ_VT_IMAGEID, L"", QZ_CAT_ACTION),                                          \
  QC_ROW(C, ImageEdgeWidth, QzTabPageBase, QZ_VT_NUMBER, L"0", QZ_CAT_ACTION)

// Closes both page tables. The two rows are hidden, so a selected page or a changed title leaves
// no trace in what SaveChangedRows writes.
#define QC_PAGE_END(C)                                                                                           \
  QC_ROW(C, Selected, QzTabPageBase, QZ_VT_HIDDEN, L"FALSE", QZ_CAT_ACTION),                                     \
  QC_ROW(C, Title, QzTabPageBase, QZ_VT_HIDDEN, L"", QZ_CAT_MISC)

// The choices must stay the same as the list set_LayoutRtl checks: a choice added just here would
// be offered and then refused with QZ_ERR_INDEX. The default equals the starting text set in the
// QzContainerForm constructor. The tab and the single-line page use this row.
#define QC_LAYOUTRTL(C)                                                                                          \
  QZ_PROP(C, LayoutRtl, &QzContainerForm::get_LayoutRtl, &QzContainerForm::set_LayoutRtl, QZ_VT_CHOICE,         \
          L"Language,False,True", L"Language", L"LayoutRtl Property", QZ_CAT_APPEARANCE)

// --- the multi-line tab ---------------------------------------------------------------------

namespace {
// Goes to the row macros as the class of the table, and as Owner for the accessors taken from the
// tab class itself.
typedef Qz_MultiLineTab T;

// The order of the rows is the order of the saved attributes, since SaveChangedRows goes through
// them by index. Unlike on the pages, the position rows are plain numbers here: a tab with Left
// 10, Top 0, Width 200 and Height 100 is saved with Id, Left, Width and Height. Top equals its
// default, and Right and Bottom are left out by name. Contents is a hidden contents row, so it is
// left out as well. For rows with the default TRUE, such as MultiLine and KeepHoriz, it is FALSE
// that gets written.
_EXPR_OBJPROP_INFO kTabProps[] = {
    QC_ROW(T, ID, Qz_Component, QZ_VT_TEXT, L"", QZ_CAT_MISC),
    QC_CLR(T, Color, Qz_Component),
    QZ_PROP(T, BkColor, &Qz_Component::get_BKColor, &Qz_Component::set_BKColor, QZ_VT_COLOR, L"", L"-1",
            L"BKColor Property", QZ_CAT_APPEARANCE),
    QC_ROWD(T, DisableColor, Qz_Component, QZ_VT_COLOR, L"-1", QZ_CAT_APPEARANCE, L"DISABLECOLOR Property"),
    QZ_PROP(T, DisableBkColor, &Qz_Component::get_DisablebkColor, &Qz_Component::set_DisablebkColor, QZ_VT_COLOR,
            L"", L"-1", L"DISABLEBKCOLOR Property", QZ_CAT_APPEARANCE),
    QC_CLR(T, DkShadowColor, QzContainerForm), QC_CLR(T, Hilight3dColor, QzContainerForm),
    QC_CLR(T, HilightColor, QzContainerForm), QC_CLR(T, HilightTextColor, QzContainerForm),
    QC_CLR(T, ShadowColor, QzContainerForm), QC_CLR(T, Face3dColor, QzContainerForm),
    QC_CLR(T, Light3dColor, QzContainerForm),
    QC_ROW(T, ArrowColor, QzContainerForm, QZ_VT_HIDDEN, L"-1", QZ_CAT_APPEARANCE),
    QC_ROW(T, ScrollbarColor, QzContainerForm, QZ_VT_HIDDEN, L"-1", QZ_CAT_APPEARANCE),
    QC_ROWD(T, Visible, Qz_Component, QZ_VT_BOOL, L"TRUE", QZ_CAT_ACTION, L"VISIBLE Property"),
    QC_ROWD(T, Enable, Qz_Component, QZ_VT_BOOL, L"TRUE", QZ_CAT_ACTION, L"ENABLE Property"),
    QC_ROWD(T, Left, Qz_Component, QZ_VT_NUMBER, L"0", QZ_CAT_POSITION, L"LEFT Property"),
    QC_ROWD(T, Top, Qz_Component, QZ_VT_NUMBER, L"0", QZ_CAT_POSITION, L"TOP Property"),
    QZ_PROP(T, Right, &Qz_Component::get_Right, &QzContainerForm::set_Right, QZ_VT_NUMBER, L"", L"0",
            L"RIGHT Property", QZ_CAT_POSITION),
    QZ_PROP(T, Bottom, &Qz_Component::get_Bottom, &QzContainerForm::set_Bottom, QZ_VT_NUMBER, L"", L"0",
            L"BOTTOM Property", QZ_CAT_POSITION),
    QC_ROWD(T, Width, Qz_Component, QZ_VT_NUMBER, L"0", QZ_CAT_POSITION, L"WIDTH Property"),
    QC_ROWD(T, Height, Qz_Component, QZ_VT_NUMBER, L"0", QZ_CAT_POSITION, L"HEIGHT Property"),
    QC_ROWD(T, FontName, QzContainerForm, QZ_VT_HIDDEN, L"", QZ_CAT_FONT, L"FONTNAME Property"),
    QC_ROWD(T, FontSize, QzContainerForm, QZ_VT_HIDDEN, L"", QZ_CAT_FONT, L"FONTSIZE Property"),
    QC_GET(T, DisplayFontName, Qz_Component, QZ_VT_READONLY, QZ_CAT_FONT),
    QC_GET(T, DisplayFontSize, Qz_Component, QZ_VT_READONLY, QZ_CAT_FONT),
    QC_ROWD(T, FixedFont, QzContainerForm, QZ_VT_FONT, L"", QZ_CAT_FONT, L"Fixed FONT Property"),
    QC_ROW(T, ToolTipText, Qz_Component, QZ_VT_TEXT, L"", QZ_CAT_MISC),
    QC_ROW(T, Style, Qz_Component, QZ_VT_STYLE, L"", QZ_CAT_MISC),
    QC_ROWD(T, BorderColor, Qz_Component, QZ_VT_COLOR, L"-1", QZ_CAT_APPEARANCE, L"BORDERCOLOR Property"),
    QC_ROW(T, UserData, Qz_Component, QZ_VT_TEXT, L"", QZ_CAT_MISC),
    QZ_PROP(T, TabOrder, &Qz_Component::get_TabOrder, &QzContainerForm::set_TabOrder, QZ_VT_NUMBER, L"", L"",
            L"TabOrder Property", QZ_CAT_MISC),
    QC_ROW(T, TabStop, Qz_Component, QZ_VT_BOOL, L"TRUE", QZ_CAT_ACTION),
    QC_ROW(T, DropMode, QzContainerForm, QZ_VT_BOOL, L"FALSE", QZ_CAT_ACTION),
    QC_ROW(T, DragMode, QzContainerForm, QZ_VT_BOOL, L"FALSE", QZ_CAT_ACTION),
    QC_ROW(T, DragImageID, Qz_Component, QZ_VT_IMAGEID, L"", QZ_CAT_ACTION),
    QC_LAYOUTRTL(T),
    QC_CLR(T, WindowColor, QzContainerForm), QC_CLR(T, ButtonColor, QzContainerForm),
    QC_CLR(T, EditColor, QzContainerForm),
    QZ_PROP(T, Border, &T::get_Border, &T::set_Border, QZ_VT_CHOICE, QC_BORDER_TAB, L"DEFAULT", L"BORDER Property",
            QZ_CAT_APPEARANCE),
    QZ_PROP(T, Font, &Qz_Component::get_Font, &T::set_Font, QZ_VT_FONT, L"", L"", L"FONT Property", QZ_CAT_FONT),
    QC_ROWD(T, BKSelColor, T, QZ_VT_COLOR, L"-1", QZ_CAT_APPEARANCE, L"BKSELCOLOR Property"),
    QC_ROWD(T, SelColor, T, QZ_VT_COLOR, L"", QZ_CAT_APPEARANCE, L"SELCOLOR Property"),
    QC_ROWD(T, MouseOverColor, T, QZ_VT_COLOR, L"", QZ_CAT_APPEARANCE, L"MOUSEOVERCOLOR Property"),
    QC_ROWD(T, TabIndex, T, QZ_VT_NUMBER, L"0", QZ_CAT_MISC, L"TABINDEX Property"),
    QC_ROWD(T, PreLoad, T, QZ_VT_BOOL, L"FALSE", QZ_CAT_ACTION, L"PRELOAD Property"),
    QC_ROW(T, Contents, T, QZ_VT_HIDDENCONTENTS, L"", QZ_CAT_MISC),
    QC_ROW(T, FixedImage, T, QZ_VT_BOOL, L"TRUE", QZ_CAT_ACTION),
    QC_ROW(T, SelectFont, T, QZ_VT_FONT, L"", QZ_CAT_ACTION),
    QC_GET(T, TabCount, T, QZ_VT_READONLY, QZ_CAT_MISC),
    QZ_PROP(T, TabButtonBorder, &T::get_TabButtonBorder, &T::set_TabButtonBorder, QZ_VT_CHOICE, QC_BORDER_TAB,
            L"DEFAULT", L"TabButtonBorder Property", QZ_CAT_APPEARANCE),
    QZ_PROP(T, TabButtonLocation, &T::get_TabButtonLocation, &T::set_TabButtonLocation, QZ_VT_CHOICE,
            L"Default,Top,Left,Right,Bottom", L"DEFAULT", L"TabButtonLocation Property", QZ_CAT_APPEARANCE),
    QC_ROW(T, MultiLine, T, QZ_VT_BOOL, L"TRUE", QZ_CAT_ACTION),
    QC_ROW(T, KeepHoriz, T, QZ_VT_BOOL, L"TRUE", QZ_CAT_ACTION),
};

// The methods that the tab and both pages offer, with C naming the class the rows are for. The
// first number equals the count of parameters in the signature text, optional ones included. It is
// no minimum: SetFont has 3 here, yet method_SetFont accepts two arguments and refuses fewer. When
// a parameter is added, the number, the signature text and the check in the method have to change
// together.
#define QC_COMMON_METHODS(C)                                                                             \
  QZ_METHOD(C, Click, &QzContainerForm::method_Click, 0, 0, L"Click()"),                                  \
  QZ_METHOD(C, IsComposite, &Qz_Form::m_IsComposite, 0, 1, L"IsComposite()"),                             \
  QZ_METHOD(C, SetFocus, &Qz_Component::m_SetFocus, 0, 0, L"SetFocus()"),                                 \
  QZ_METHOD(C, SetFont, &QzContainerForm::method_SetFont, 3, 0, L"SetFont(strFontName,nFontSize,strType)"), \
  QZ_METHOD(C, MoveWindow, &Qz_Component::m_MoveWindow, 4, 0, L"MoveWindow(nLeft,nTop,nWidth,nHeight)"),  \
  QZ_METHOD(C, GetForm, &QzContainerForm::method_GetForm, 0, 1, L"GetForm()")

// The shared methods come first, then those of the tab class. Brackets in a signature mark
// optional arguments, and the count includes them: InsertTab has 5 although strID alone stands
// outside the brackets. The methods searching for script variables and functions are not in this
// table; the pages have them through QC_PAGE_METHODS.
_EXPR_OBJMETHOD_INFO kTabMethods[] = {
    QC_COMMON_METHODS(T),
    QZ_METHOD(T, DeleteTab, &T::method_DeleteTab, 1, 0, L"DeleteTab(nIdx)"),
    QZ_METHOD(T, InsertTab, &T::method_InsertTab, 5, 0, L"InsertTab(strID[,nIdx[,strURL[,strText[,strImage]]]])"),
    QZ_METHOD(T, GetIndex, &T::method_GetIndex, 2, 1, L"GetIndex(nXPos,nYPos)"),
    QZ_METHOD(T, GetItem, &T::method_GetItem, 1, 1, L"GetItem(nIdx)"),
    QZ_METHOD(T, MoveTab, &T::method_MoveTab, 2, 1, L"MoveTab(nFromIdx,nToIdx)"),
};

// The id in the first column ties a row to the code that raises the event: method_Click fires
// QZ_EV_ONCLICK, which is the id of the OnClick row. The ids follow no order, so a row must be
// found by its id and not by its place. The signatures are not those of the pages: OnMouseOut, for
// example, names a sender object here. The changing and dragging events appear in this table and
// not in the page tables, which have timer, scroll and move events instead.
_EXPR_OBJEVENT_INFO kTabEvents[] = {
    QZ_EVENT(QZ_EV_ONACTIVATE, OnActivate, L"OnActivate(obj)", 1),
    QZ_EVENT_EX(QZ_EV_ONCHANGING, OnChanging, 0, 2, L"OnChanging(obj,nOldIndex,nNewIndex)", 1),
    QZ_EVENT_EX(QZ_EV_ONCHANGED, OnChanged, 0, 2, L"OnChanged(obj,nOldIndex,nNewindex)", 1),
    QZ_EVENT(QZ_EV_ONCLICK, OnClick, L"OnClick(obj,nButton,nX,nY)", 1),
    QZ_EVENT(QZ_EV_ONFOCUS, OnFocus, L"OnFocus(obj)", 1),
    QZ_EVENT(QZ_EV_ONKILLFOCUS, OnKillFocus, L"OnKillFocus(obj)", 1),
    QZ_EVENT(0, OnInit, L"OnInit(obj)", 5),
    QZ_EVENT(1, OnLoadCompleted, L"OnLoadCompleted(obj)", 5),
    QZ_EVENT(2, OnError, L"OnError(obj,nErrorCode,strErrorMsg)", 5),
    QZ_EVENT(3, OnUnloadCompleted, L"OnUnloadCompleted(obj)", 5),
    QZ_EVENT(QZ_EV_ONDEACTIVATE, OnDeactivate, L"OnDeactivate(obj)", 1),
    QZ_EVENT(QZ_EV_ONKEYDOWN, OnKeyDown, L"OnKeyDown(obj,objSenderObj,nChar,bShift,bControl,bAlt,nLLParam,nHLParam)", 1),
    QZ_EVENT(QZ_EV_ONRBUTTONDOWN, OnRButtonDown, L"OnRButtonDown(obj,objSenderObj,nPosX,nPosY)", 1),
    QZ_EVENT(QZ_EV_ONRBUTTONUP, OnRButtonUp, L"OnRButtonUp(obj,objSenderObj,nPosX,nPosY)", 1),
    QZ_EVENT(QZ_EV_ONMOUSEDOWN, OnMouseDown, L"OnMouseDown(obj,nButton,nX,nY) ", 1),
    QZ_EVENT(QZ_EV_ONMOUSEUP, OnMouseUp, L"OnMouseUp(obj,nButton,nX,nY)", 1),
    QZ_EVENT(QZ_EV_ONSIZE, OnSize, L"OnSize(obj,nCx,nCy)", 1),
    QZ_EVENT(QZ_EV_ONMOUSEOVER, OnMouseOver, L"OnMouseOver(obj,nX,nY)", 1),
    QZ_EVENT(QZ_EV_ONMOUSEOUT, OnMouseOut, L"OnMouseOut(obj,objSenderObj)", 1),
    QZ_EVENT(99935, OnDrag, L"OnDrag(obj,nX,nY,varKeyState,nIndex)", 1),
    QZ_EVENT(99936, OnDrop, L"OnDrop(obj,objDragObj,objDataObj,nX,nY,varKeyState,nIndex)", 1),
    QZ_EVENT(99937, OnDragOver, L"OnDragOver(obj,objDragObj,nX,nY,varKeyState,nIndex)", 1),
    QZ_EVENT(99939, OnDragLeave, L"OnDragLeave(obj,objDragObj)", 1),
    QZ_EVENT(99938, OnDragEnter, L"OnDragEnter(obj,objDragObj,nX,nY,varKeyState,nIndex)", 1),
};

// --- the pages ---------------------------------------------------------------------------

typedef QzMultiLineTabPage MP;
// The two page aliases go to the shared QC_PAGE macros as C, so one block of rows serves both
// classes.
typedef QzTabPage SP;

// The blocks follow each other directly, without the BorderColor and LayoutRtl rows the
// single-line page puts between them. The Url row is plain text, the DomainID setter is the one of
// Qz_Component, and ImageEdgeHeight is a row this table has and the other lacks. Position and size
// come from QC_PAGE_HEAD as hidden rows, so SaveChangedRows writes no geometry for a page.
_EXPR_OBJPROP_INFO kMultiPageProps[] = {
    QC_PAGE_HEAD(MP),
    QC_PAGE_MIDDLE(MP),
    QC_PAGE_TAIL(MP, QZ_VT_TEXT),
    QC_PAGE_FORM(MP, &Qz_Component::set_DomainID),
    QC_PAGE_OWN(MP, QZ_VT_TEXT),
    QC_ROW(MP, ImageEdgeHeight, QzTabPageBase, QZ_VT_NUMBER, L"0", QZ_CAT_ACTION),
    QC_PAGE_END(MP),
};

// Differs from the multi-line page in five places: BorderColor and LayoutRtl are added, Url has
// the file type, the DomainID setter comes from QzTabPageBase, and there is no ImageEdgeHeight.
// BorderColor is hidden and so is not saved, while LayoutRtl is a choice row and is saved once it
// is no longer Language. A row meant for both pages belongs in one of the shared blocks; a row
// added here reaches the single-line page alone.
_EXPR_OBJPROP_INFO kSinglePageProps[] = {
    QC_PAGE_HEAD(SP),
    QZ_PROP(SP, BorderColor, &Qz_Component::get_BorderColor, &Qz_Component::set_BorderColor, QZ_VT_HIDDEN, L"",
            L"0", L"BorderColor Property", QZ_CAT_APPEARANCE),
    QC_PAGE_MIDDLE(SP),
    QC_LAYOUTRTL(SP),
    QC_PAGE_TAIL(SP, QZ_VT_FILE),
    QC_PAGE_FORM(SP, &QzTabPageBase::set_DomainID),
    QC_PAGE_OWN(SP, QZ_VT_FILE),
    QC_PAGE_END(SP),
};

// Adds to the common methods the ones that need a form with scripts or scrolling. In IsExistVar
// and IsExistFunc the optional bSearchAllFlag lets the search climb to the outer containers; when
// it is missing or false, just the page itself is searched.
#define QC_PAGE_METHODS(C)                                                                            \
  QC_COMMON_METHODS(C),                                                                               \
  QZ_METHOD(C, IsExistVar, &QzContainerForm::method_IsExistVar, 2, 1, L"IsExistVar(strVarID[,bSearchAllFlag])"), \
  QZ_METHOD(C, IsExistFunc, &QzContainerForm::method_IsExistFunc, 2, 1, L"IsExistFunc(strFuncID[,bSearchAllFlag])"), \
  QZ_METHOD(C, ResizeScroll, &QzContainerForm::method_ResizeScroll, 0, 0, L"ResizeScroll()")

// The two page classes offer the same methods, but the rows are expanded once for each class
// because QZ_METHOD takes the class as its first argument.
_EXPR_OBJMETHOD_INFO kMultiPageMethods[] = {QC_PAGE_METHODS(MP)};
// Expands the same macro, so a method added to QC_PAGE_METHODS appears on both kinds of page.
_EXPR_OBJMETHOD_INFO kSinglePageMethods[] = {QC_PAGE_METHODS(SP)};

// Takes no class argument, because the event rows name none. OnClick has nX and nY here and no
// button, which fits the two zeros method_Click passes. The rows with the ids 0 to 3 end in 1 here
// and in 5 in the tab's table, so a row copied from one table to the other brings a different last
// number along.
#define QC_PAGE_EVENTS                                                                                         \
  QZ_EVENT(QZ_EV_ONACTIVATE, OnActivate, L"OnActivate(obj)", 1),                                               \
  QZ_EVENT(QZ_EV_ONCLICK, OnClick, L"OnClick(obj,nX,nY)", 1),                                                   \
  QZ_EVENT(QZ_EV_ONFOCUS, OnFocus, L"OnFocus(obj)", 1),                                                         \
  QZ_EVENT(QZ_EV_ONKILLFOCUS, OnKillFocus, L"OnKillFocus(obj)", 1),                                             \
  QZ_EVENT(0, OnInit, L"Oninit(obj)", 1),                                                                       \
  QZ_EVENT(1, OnLoadCompleted, L"OnLoadCompleted(obj)", 1),                                                     \
  QZ_EVENT(2, OnError, L"OnError(obj,nErrorCode,strErrorMsg)", 1),                                              \
  QZ_EVENT(3, OnUnloadCompleted, L"OnUnloadCompleted(obj)", 1),                                                 \
  QZ_EVENT(QZ_EV_ONDEACTIVATE, OnDeactivate, L"OnDeactivate(obj)", 1),                                          \
  QZ_EVENT(QZ_EV_ONKEYDOWN, OnKeyDown, L"OnKeyDown(obj,objSender,nChar,bShift,bControl,bAlt,nLLParam,nHLParam)", 1), \
  QZ_EVENT(QZ_EV_ONRBUTTONDOWN, OnRButtonDown, L"OnRButtonDown(obj,nPosX,nPosY)", 1),                           \
  QZ_EVENT(QZ_EV_ONRBUTTONUP, OnRButtonUp, L"OnRButtonUp(obj,nPosX,nPosY)", 1),                                 \
  QZ_EVENT(QZ_EV_ONMOUSEDOWN, OnMouseDown, L"OnMouseDown(obj,nButton,nX,nY)", 1),                               \
  QZ_EVENT(QZ_EV_ONMOUSEUP, OnMouseUp, L"OnMouseUp(obj,nButton,nX,nY)", 1),                                     \
  QZ_EVENT(QZ_EV_ONSIZE, OnSize, L"OnSize(obj,nCx,nCy)", 1),                                                    \
  QZ_EVENT(QZ_EV_ONMOUSEOVER, OnMouseOver, L"OnMouseOver(obj,nX,nY)", 1),                                       \
  QZ_EVENT(QZ_EV_ONMOUSEOUT, OnMouseOut, L"OnMouseOut(obj)", 1),                                                \
  QZ_EVENT(5, OnTimer, L"OnTimer(obj,strEventid)", 1),                                                          \
  QZ_EVENT_EX(99945, OnHScroll, 2, 1, L"OnHScroll(obj,strType,nPos)", 1),                                       \
  QZ_EVENT_EX(99946, OnVScroll, 2, 1, L"OnVScroll(obj,strType,nPos)", 1),                                       \
  QZ_EVENT(QZ_EV_ONMOVE, OnMove, L"OnMove(obj,nX,nY)", 1)

// Both pages get the same events in the same order; a change to QC_PAGE_EVENTS reaches both
// arrays.
_EXPR_OBJEVENT_INFO kMultiPageEvents[] = {QC_PAGE_EVENTS};
// A separate array, so an event for the single-line page alone can be added behind the macro
// without touching the other page.
_EXPR_OBJEVENT_INFO kSinglePageEvents[] = {QC_PAGE_EVENTS};
}  // namespace

// Ties the tables to their classes, in the order properties, methods, events. The arrays sit in an
// unnamed namespace and cannot be named from another source file, so these lines are their way
// out. The compiler may not notice a table given to the wrong page class, since the arrays of both
// pages have the same element types; the Multi and Single prefixes have to be matched by eye.
QZ_IMPLEMENT_EXPR_TABLES(Qz_MultiLineTab, kTabProps, kTabMethods, kTabEvents)
QZ_IMPLEMENT_EXPR_TABLES(QzMultiLineTabPage, kMultiPageProps, kMultiPageMethods, kMultiPageEvents)
QZ_IMPLEMENT_EXPR_TABLES(QzTabPage, kSinglePageProps, kSinglePageMethods, kSinglePageEvents)
