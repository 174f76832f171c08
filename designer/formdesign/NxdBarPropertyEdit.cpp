// The property bar's edits: the grid's notifications, the value text of an
// edited item by its kind, the change through the bound view and what
// follows it.
#include "NxdBarProperty.h"

#include "CDlgEditDomain.h"

#include <qz/QzValue.h>

namespace {

bool SameNoCase(const wchar_t* a, const wchar_t* b) { return Qz_WString(a).CompareNoCase(b) == 0; }

// A font text ("face,size,Bold,...") as a LOGFONT: size 0 gives the height
// -12, a negative size is the height, a positive one points.
void FontTextToLogFont(const Qz_WString& text, LOGFONTW& lf)
{
  // Zeroing also ends the face name: at most LF_FACESIZE - 1 characters are copied, so the last
  // one stays null even for a face that is too long.
  memset(&lf, 0, sizeof lf);
  Qz_WStrList parts;
  parts.Parse(text, L",", 0, 1, 1, 1, 1, 0);
  if (parts.Count() > 0) wcsncpy(lf.lfFaceName, parts.GetItemNN(0), LF_FACESIZE - 1);
  // A text with the face alone counts as size 0. At 96 DPI "Arial,10,Bold" gives -MulDiv(10, 96,
  // 72) = -13, while "Arial,-16" keeps -16 as the height.
  int size = parts.Count() > 1 ? parts.GetItemNN(1).ToInteger() : 0;
  lf.lfHeight = size == 0 ? -12 : size < 0 ? size : -MulDiv(size, ScreenDpiY(), 72);
  lf.lfWeight = FW_NORMAL;
  // The style words may stand in any order after the size; a word that matches none of the four
  // changes nothing.
  for (int i = 2; i < parts.Count(); ++i) {
    const Qz_WString& w = parts.GetItemNN(i);
    if (w.CompareNoCase(L"Bold") == 0) lf.lfWeight = FW_BOLD;
    if (w.CompareNoCase(L"Italic") == 0) lf.lfItalic = TRUE;
    if (w.CompareNoCase(L"UnderLine") == 0) lf.lfUnderline = TRUE;
    if (w.CompareNoCase(L"StrikeOut") == 0) lf.lfStrikeOut = TRUE;
  }
}

// The way back from a LOGFONT height to points: -13 at 96 DPI gives MulDiv(13, 72, 96) = 10. A
// positive height is returned as it stands, and a result below 1, such as that of height 0,
// becomes 9.
int PointSize(const LOGFONTW& lf)
{
  int size = lf.lfHeight < 0 ? MulDiv(-lf.lfHeight, 72, ScreenDpiY()) : lf.lfHeight;
  return size < 1 ? 9 : size;
}

}  // namespace

// The end of an in-place edit applies nothing by itself. Its item is parked in m_pPending and
// applied by the value change that follows or, when none comes, by the next selection change.
LRESULT CBarProperty::OnGridNotify(WPARAM code, LPARAM lParam)
{
  if (m_bReadOnly) return 0;
  auto* item = (CXTPPropertyGridItem*)lParam;
  switch ((int)code) {
    case TKPGN_EDITENDED:
      m_pPending = item;
      break;
    case TKPGN_SELCHANGED:
      if (CXTPPropertyGridItem* pending = m_pPending) {
        // Cleared before the value is applied, so that a selection change raised meanwhile does
        // not apply the same item again.
        m_pPending = nullptr;
        OnValueChanged(XTP_PGN_ITEMVALUE_CHANGED, pending);
      }
      OnValueChanged(TKPGN_SELCHANGED, item);
      break;
    case XTP_PGN_ITEMVALUE_CHANGED:
      // The edit is being applied here, so the next selection change must not apply it a second
      // time.
      if (item == m_pPending) m_pPending = nullptr;
      OnValueChanged(XTP_PGN_ITEMVALUE_CHANGED, item);
      break;
    case TKPGN_INPLACEBUTTON:
    case TKPGN_ROWDBLCLICK:
    case PGN_EDIT_DBLCLICK:
    case PGN_EDIT_ENTER_TEXT:
      OnValueChanged((int)code, item);
      break;
    default:
      break;
  }
  return 0;
}

// Returns 1 when there was nothing to commit or the value was taken, and 0 when it was refused.
// The answer comes back through m_bEditRefused, which ApplyEditedValue sets while the edit is
// committed; CChildFrame::OnClose stays open on 0.
int CBarProperty::ApplyPendingEdit()
{
  if (!m_hWnd || !m_grid.m_hWnd) return 1;
  CTkPropertyGridView& view = m_grid.GetGridView();
  if (!view.m_hWnd) return 1;
  // An older refusal may still be noted here, since ApplyEditedValue sets the flag for ordinary
  // edits too; it must not count as the result of this commit.
  m_bEditRefused = FALSE;
  view.CommitEdit();
  const BOOL refused = m_bEditRefused;
  m_bEditRefused = FALSE;
  return refused ? 0 : 1;
}

int CBarProperty::OnValueChanged(int code, CXTPPropertyGridItem* item)
{
  // While m_bUpdating is set the bar itself is writing into the items, and those changes must not
  // come back as edits of the user.
  if (m_bUpdating || !item || item->IsCategory()) return 0;
  // With several objects selected, the first one stands for the selection in what follows.
  if (m_selected.size() > 1) m_grid.m_pCurrent = m_selected[0];
  Qz_NxdCompItem* current = m_grid.m_pCurrent;
  if (!current) return 1;
  bool events = m_nMode == NXD_PROPBAR_EVENTS;
  int type = NxdGridItemType(item);
  switch (code) {
    case TKPGN_SELCHANGED:
      if (events) {
        FillHandlerChoices(item);
      } else if (item->GetConstraints()->GetCount() > 0 && (type == QZ_VT_DSCOLUMN || type == QZ_VT_DSCOLUMN2)) {
        // The choices of a column item are made when it is selected, for the component and the
        // group of that moment, and only if the item already has a choice list.
        m_grid.MakeColumnCombo(item->GetConstraints(), (QZ_VARTYPE)type, current->GetComponent(), Group(),
                               Global());
      }
      return 0;
    case XTP_PGN_ITEMVALUE_CHANGED:
      return events ? OnEventValueChanged(item, 0) : ApplyEditedValue(item);
    case TKPGN_INPLACEBUTTON:
      if (!events && type == QZ_VT_DOMAIN && (item->GetFlags() & TK_PGI_EDIT)) return PickDomain(item);
      SetMode(m_nMode);
      if (!(item->GetFlags() & TK_PGI_EDIT)) return OnItemButton(item);
      return 0;
    case TKPGN_ROWDBLCLICK:
      // A row double click opens the editor of items with TK_PGI_EDIT; for items without that flag
      // the in-place button does it.
      if (!item->GetReadOnly() && (item->GetFlags() & TK_PGI_EDIT)) return OnItemButton(item);
      return 0;
    case PGN_EDIT_DBLCLICK:
      // The 1 gives an empty event item its default handler name. The plain value change passes 0,
      // for which an empty name unbinds the event.
      return events ? OnEventValueChanged(item, 1) : 0;
    case PGN_EDIT_ENTER_TEXT:
      return events ? OnEventValueChanged(item, 1) : ApplyEditedValue(item);
    default:
      return 0;
  }
}

// The domain editor in its pick mode; on OK the item takes the picked path
// and is applied like a typed value, on Cancel nothing changes.
int CBarProperty::PickDomain(CXTPPropertyGridItem* item)
{
  Qz_WString startXml;
  UINT codePage = 0;
  if (!GetBoundView() || !GetBoundView()->GetDomainProject(startXml, codePage)) return 0;
  CDlgEditDomain picker(this, startXml.GetString(), codePage);
  picker.m_bPicker = TRUE;
  if (picker.DoModal() != IDOK) return 0;
  item->SetValue(picker.m_strPicked);
  // ApplyEditedValue reads the text back from the item, so the picked path has to be set before
  // this call.
  return ApplyEditedValue(item);
}

int CBarProperty::OnItemButton(CXTPPropertyGridItem* item)
{
  if (!m_grid.m_pCurrent || !item) return 0;
  switch (NxdGridItemType(item)) {
    case QZ_VT_CONTENTS:
      return EditContentsProperty(item);
    case QZ_VT_BUTTON:
      return EditPersistData(item);
    case QZ_VT_TEXT3:
      return EditTextProperty(item);
    default:
      return 0;
  }
}

// Turns what the item shows into the text the view takes; ResetItem goes the other way. *refuse
// becomes 1 when the value may not be sent at all, and the caller then treats the edit as refused
// without asking the view.
Qz_WString CBarProperty::ValueTextOf(CXTPPropertyGridItem* item, int* refuse)
{
  *refuse = 0;
  if (auto* font = DYNAMIC_DOWNCAST(CPropertyGridItemFont, item)) {
    Qz_WString text((const wchar_t*)font->GetFontString());
    return text.IsEmpty() ? Qz_WString(L"Default,-1") : text;
  }
  if (auto* colour = DYNAMIC_DOWNCAST(CPropertyGridItemColorCombo, item)) {
    // 0xFFFFFFFF means that no colour of its own is chosen. It is sent as "-1", except for an
    // ActiveX component, where it is refused.
    DWORD value = colour->GetCurrentColor();
    if (value != 0xFFFFFFFF) return GetRGBColorValue(value);
    // Hosted controls have no default colour of their own.
    Qz_Component* c = m_grid.m_pCurrent ? m_grid.m_pCurrent->GetComponent() : nullptr;
    if (c && c->GetObjType() == QZ_OBJ_AXCOMPONENT) *refuse = 1;
    return Qz_WString(L"-1");
  }
  CString shown = item->GetValue();
  // Items of this type show their text escaped, so it is unescaped before it goes to the view;
  // ResetItem escapes it again.
  if (NxdGridItemType(item) == QZ_VT_TEXT) shown = PropertyTextUnescape(shown);
  return Qz_WString((const wchar_t*)shown);
}

// Returns 1 when the edit was taken. A 0 can mean that there was nothing to apply, or that the
// value was refused; only the refusal sets m_bEditRefused and resets the item.
int CBarProperty::ApplyEditedValue(CXTPPropertyGridItem* item)
{
  Qz_NxdCompItem* current = m_grid.m_pCurrent;
  if (!item || item->IsCategory() || item->GetReadOnly() || !current || !GetBoundView()) return 0;
  Qz_WString caption((const wchar_t*)item->GetCaption());
  int refuse = 0;
  Qz_WString text = ValueTextOf(item, &refuse);
  // The view may rewrite this copy, and a refused item is reset from it.
  Qz_WString sent = text;
  int pageFlag = NxdGridItemPage(item);
  int applied = 0;
  if (!refuse) {
    if (pageFlag) caption.Trim();
    // The description goes to the object by its own call and leaves at once, past the property
    // route and its follow-up work.
    if (caption.Compare(L"Description") == 0 && HasDescription(current)) {
      if (!text.IsEmpty()) GetBoundView()->SetObjectDescription(current, text);
      return 1;
    }
    if (m_pFormView) {
      applied = m_pFormView->SetObjectProperty(caption, sent, pageFlag, current->Kind, 1);
      if (applied) AfterApplied(item, caption);
    } else {
      // The global view takes no page flag, and AfterApplied is left out because it works on the
      // form view.
      applied = m_pGlobalView->SetObjectProperty(caption, sent, 0, current->Kind, 1);
    }
  }
  if (applied) {
    if (auto* font = DYNAMIC_DOWNCAST(CPropertyGridItemFont, item)) {
      if (SameNoCase(caption, L"Font")) {
        LOGFONTW lf;
        font->GetFont(&lf);
        CString face = lf.lfFaceName;
        // "Default" is only a placeholder, so the name item gets the face of the item's default
        // font instead.
        if (face.CompareNoCase(L"Default") == 0) {
          LOGFONTW def;
          font->GetDefaultFont(&def);
          face = def.lfFaceName;
        }
        CString size;
        size.Format(L"%d", PointSize(lf));
        if (CXTPPropertyGridItem* name = FindItemByCaption(L"DisplayFontName")) name->SetValue(face);
        if (CXTPPropertyGridItem* sz = FindItemByCaption(L"DisplayFontSize")) sz->SetValue(size);
      }
    }
    // Both texts decide how a boolean Value is shown, so that item is read again. The former
    // m_bUpdating is put back, not cleared, because this code may run inside another update.
    if (SameNoCase(caption, L"TrueValue") || SameNoCase(caption, L"FalseValue")) {
      CXTPPropertyGridItem* value = FindItemByCaption(L"Value");
      if (value && NxdGridItemType(value) == QZ_VT_BOOL) {
        BOOL was = m_bUpdating;
        m_bUpdating = TRUE;
        RefreshItemValue(value, 0);
        m_bUpdating = was;
      }
    }
    return 1;
  }
  // Refused: the item shows again what the view left in the text (the
  // object's value when the view answers it, else the edited text).
  m_bEditRefused = TRUE;
  ResetItem(item, sent);
  return 0;
}

// Follow-up work for properties that affect other values or the dataset. It uses m_pFormView
// without a test, so it may be called only when a form view is bound.
void CBarProperty::AfterApplied(CXTPPropertyGridItem*, const Qz_WString& caption)
{
  if (SameNoCase(caption, L"UpperOnly") || SameNoCase(caption, L"LowerOnly")) {
    RefreshValues();
  } else if (SameNoCase(caption, L"DatasetType")) {
    RefreshValues();
    m_pFormView->ReloadDataset(1);
  } else if (SameNoCase(caption, L"GroupKey")) {
    m_pFormView->ReloadDataset(0);
  }
}

void CBarProperty::ResetItem(CXTPPropertyGridItem* item, const Qz_WString& text)
{
  BOOL was = m_bUpdating;
  // Without this, writing the old value into the item could arrive in OnValueChanged as a new edit
  // and be applied again.
  m_bUpdating = TRUE;
  if (auto* font = DYNAMIC_DOWNCAST(CPropertyGridItemFont, item)) {
    LOGFONTW lf;
    FontTextToLogFont(text, lf);
    font->SetFont(lf);
  } else if (auto* colour = DYNAMIC_DOWNCAST(CPropertyGridItemColorCombo, item)) {
    colour->SetCurrentColor(GetColorValue(text, 0, Global()));
  } else if (NxdGridItemType(item) == QZ_VT_TEXT) {
    item->SetValue(PropertyTextEscape(CString((const wchar_t*)text)));
  } else {
    item->SetValue(CString((const wchar_t*)text));
  }
  m_bUpdating = was;
  if (m_grid.m_hWnd) m_grid.GetGridView().SetFocus();
}

// A component's persist data through its own editor (an ActiveX control's
// property pages), over the form view: a change is one undo step that gives
// the former data back. Contents and text editors are in
// NxdBarPropertyContents.cpp, event handlers in NxdBarPropertyEvents.cpp.
int CBarProperty::EditPersistData(CXTPPropertyGridItem* item)
{
  Qz_NxdCompItem* current = m_grid.m_pCurrent;
  // Only a component on a form qualifies, and only through an item that carries no page flag.
  if (!item || !m_pFormView || !current || current->Kind != NXD_OBJ_COMPONENT || NxdGridItemPage(item)) return 0;
  Qz_ComponentWrapper* wrapper = current->GetWrapper();
  if (!wrapper) return 0;
  Qz_WString before, after;
  wrapper->GetPersistData(before);
  const int edited = wrapper->EditPersistData(m_pFormView->GetViewHwnd());
  wrapper->GetPersistData(after);
  // Either sign is enough for a change: a nonzero result of the editor, or data that differs from
  // before. An undo step is left out only when both say that nothing happened.
  if (edited == 0 && after.Compare(before) == 0) return 0;
  RefreshValues();
  m_pFormView->RecordPersistDataChange(current->GetPath(), before);
  return 1;
}
