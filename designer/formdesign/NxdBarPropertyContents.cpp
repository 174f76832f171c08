// The property bar's contents and text editors: a component's contents go
// to the contents editor its type names (a module of the program folder),
// or to the plain Contents Edit dialog when there is none; long text values
// go to the same dialog titled "Text Edit".
#include "NxdBarProperty.h"
#include "NxdDlgContentsEdit.h"

#include "QzCeWrapper.h"

namespace {

const wchar_t kEmptyContents[] = L"<Contents></Contents>";

}  // namespace

Qz_WString NxdTabPageAsContents(const Qz_WString& text, UINT codePage)
{
  if (text.IsEmpty()) return text;
  Qz_XmlDOM doc(codePage);
  if (!doc.LoadXML(text.GetString())) return text;
  Qz_DOMElement* page = doc.FindTagRecurs(L"TabPage");
  if (!page) return text;
  page->SetTag(L"Contents");
  page->ClearAttrList();
  Qz_WString out;
  doc.SaveXML(out, 1);
  return out;
}

UINT CBarProperty::EditorCodePage()
{
  INxdPropertyBarHost* view = GetBoundView();
  UINT cp = view ? view->GetFormCodePage() : 0;
  return cp ? cp : 65001;
}

int CBarProperty::RunContentsDialog(Qz_WString& text, const wchar_t* title)
{
  if (INxdPropertyBarHost* view = GetBoundView()) view->CloseFindReplaceDialogs();
  CDlgContentsEdit dlg;
  dlg.m_strTitle = title;
  dlg.m_strText = text.GetString();
  dlg.m_nCodePage = EditorCodePage();
  INT_PTR result = dlg.DoModal();
  if (result == IDOK) text = (const wchar_t*)dlg.m_strText;
  return (int)result;
}

int CBarProperty::RunContentsEditor(QzCeSvcWrapper& editor, Qz_NxdCompItem* item, Qz_WString& xml)
{
  editor.SetParentWnd(this);
  editor.SetComponentList(m_pList);
  editor.SetComponent(item->GetComponent());
  if (!xml.IsEmpty()) editor.SetXml(xml);
  INxdPropertyBarHost* view = GetBoundView();
  if (editor.GetService()) {
    editor.SetBasicProperty(L"AutoFitGridWidth", Qz_Variant(1), 1);
    editor.SetBasicProperty(L"AutoFitGridHeight", Qz_Variant(1), 1);
    Qz_WString charset = view ? view->GetProjectCharset() : Qz_WString();
    editor.SetBasicProperty(L"LocaleCharset", Qz_Variant(charset.GetString()), 1);
  }
  CeRunParams params = {};
  params.pGlobal = view ? view->GetRuntimeGlobal() : nullptr;
  if (m_pFormView) {
    params.pAppGroup = m_pFormView->GetAppGroup();
    params.pForm = dynamic_cast<Qz_MainForm*>(m_pFormView->GetLiveForm());
    params.pDatasetLookup = m_pList;
  }
  params.pCompItem = item;
  params.nRunFlag = m_nRunFlag;
  int result = editor.Run(&params);
  if (result == QZCE_RUN_SAVED) editor.GetXml(xml);
  editor.FreeService();
  return result;
}

int CBarProperty::EditContents(Qz_NxdCompItem* item, Qz_WString& xml)
{
  // The editor module is named after the component's type; a type that is
  // not a plain name, or a module that does not load from the program
  // folder, leaves the plain dialog.
  Qz_ComponentWrapper* wrapper = item ? item->GetWrapper() : nullptr;
  QzCeSvcWrapper editor;
  int result;
  if (wrapper && editor.CreateEditorSvc(wrapper->GetType()) == 0)
    result = RunContentsEditor(editor, item, xml);
  else
    result = RunContentsDialog(xml, NXD_CONTENTS_EDIT_TITLE);
  if (result == 1 && xml.GetLength() < 2) xml = kEmptyContents;
  return result;
}

// The text an editor button edits: the property of the item's caption (a
// page row's from the tab's current page, with its TabPage element as bare
// contents).
Qz_WString CBarProperty::ItemTextForEdit(CXTPPropertyGridItem* gridItem, Qz_WString& caption, int& pageFlag)
{
  caption = (const wchar_t*)gridItem->GetCaption();
  pageFlag = m_pFormView ? NxdGridItemPage(gridItem) : 0;
  if (pageFlag) caption.Trim();
  Qz_Variant value;
  ReadValue(m_grid.m_pCurrent, caption, pageFlag, value);
  Qz_WString text = value.ToString();
  return pageFlag ? NxdTabPageAsContents(text, EditorCodePage()) : text;
}

int CBarProperty::ApplyEditedText(const Qz_WString& caption, Qz_WString& text, int pageFlag)
{
  Qz_NxdCompItem* current = m_grid.m_pCurrent;
  if (m_pFormView) return m_pFormView->SetObjectProperty(caption, text, pageFlag, current->Kind, 1);
  return m_pGlobalView->SetObjectProperty(caption, text, 0, current->Kind, 1);
}

int CBarProperty::EditContentsProperty(CXTPPropertyGridItem* gridItem)
{
  Qz_NxdCompItem* current = m_grid.m_pCurrent;
  if (!gridItem || !current || !GetBoundView()) return 1;
  Qz_WString caption;
  int pageFlag = 0;
  Qz_WString text = ItemTextForEdit(gridItem, caption, pageFlag);
  if (EditContents(current, text) == 1) ApplyEditedText(caption, text, pageFlag);
  return 1;
}

int CBarProperty::EditText(Qz_NxdCompItem*, Qz_WString& text)
{
  return RunContentsDialog(text, NXD_TEXT_EDIT_TITLE);
}

int CBarProperty::EditTextProperty(CXTPPropertyGridItem* gridItem)
{
  Qz_NxdCompItem* current = m_grid.m_pCurrent;
  if (!gridItem || !current || !GetBoundView()) return 1;
  Qz_WString caption;
  int pageFlag = 0;
  Qz_WString text = ItemTextForEdit(gridItem, caption, pageFlag);
  if (EditText(current, text) == IDOK) ApplyEditedText(caption, text, pageFlag);
  RefreshValues();
  return 1;
}
