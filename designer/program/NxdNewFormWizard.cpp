// The Form Wizard's sheet and pages.
#include "NxdNewFormWizard.h"

#include <qz/QzFile.h>
#include <qz/QzProject.h>
#include <qz/QzXml.h>

#include <algorithm>

#include "MainFrm.h"
#include "NxdApp.h"
#include "NxdNewFormWizardRes.h"
#include "NxdProject.h"
#include "NxdProjectItems.h"
#include "NxdShellServices.h"
#include "NxdTreeView.h"

namespace {

const int kGroupKind = 0;  // the explorer's kind of an application group
// Serves both as the filter for typed characters and as the text of the tip.
const wchar_t kForbiddenTyped[] = L"\\/:*?<>|";

// Case is ignored, so "Form" and "form" both match; a null group does not.
BOOL IsFormGroup(const ProjectGroupItem* group) { return group && group->m_strType.CompareNoCase(L"form") == 0; }

// Resolves the runtime group's base URL for the file type against the Start XML's path. The result
// ends in a backslash, so callers append a file name directly. An empty string means there is no
// group or no runtime group, and callers test for that.
CString GroupFolder(const ProjectGroupItem* group, int fileType) {
  if (!group || !group->m_pAppGroup) return CString();
  Qz_WString url = group->m_pAppGroup->GetBaseURL(fileType, group->m_strName);
  LPCWSTR startXml = group->m_pProject ? (LPCWSTR)group->m_pProject->m_strStartXml : L"";
  return NxdWithBackslash(NxdMakeAbsolutePath(url.GetString(), startXml));
}

}  // namespace

// ---------------------------------------------------------------------------
// The sheet

CNxdFormWizardSheet::CNxdFormWizardSheet(INxdFormWizardHost& host, CWnd* parent)
    : CPropertySheet(L"Form Wizard", parent), m_host(host) {}

// Defined here because the unique_ptr needs the complete Qz_XmlDOM to delete it, and the header
// only forward-declares that class.
CNxdFormWizardSheet::~CNxdFormWizardSheet() = default;

CString CNxdFormWizardSheet::TemplateFolder() { return NxdWithBackslash(m_host.GetProgramFolder()) + L"template\\"; }

// With create FALSE this stays null until a template has been loaded, which Form Properties uses
// as a test. The document is made once and reused, so its code page is fixed by the first call.
Qz_XmlDOM* CNxdFormWizardSheet::TemplateDocument(BOOL create) {
  if (!m_doc && create) {
    ProjectRecord* project = m_host.GetProject();
    m_doc.reset(new Qz_XmlDOM(project ? project->GetCodePage() : m_host.GetDefaultCodePage()));
  }
  return m_doc.get();
}

// The sheet keeps pointers to the pages, so all three are locals that last through DoModal. The
// order of the AddPage calls is the order of the wizard's steps.
INT_PTR NxdRunFormWizard(INxdFormWizardHost& host, CWnd* parent) {
  CNxdFormWizardSheet sheet(host, parent);
  CDlgFormTemplate templates;
  CDlgFormProperty properties;
  sheet.AddPage(&templates);
  sheet.AddPage(&properties);
  sheet.SetWizardMode();
  return sheet.DoModal();
}

// ---------------------------------------------------------------------------
// Select Template

CDlgFormTemplate::CDlgFormTemplate() : CPropertyPage(IDD_NXD_FORM_TEMPLATE) {}

// The cast holds because NxdRunFormWizard adds this page to a CNxdFormWizardSheet.
CNxdFormWizardSheet* CDlgFormTemplate::WizardSheet() const { return static_cast<CNxdFormWizardSheet*>(Sheet()); }

// Fills one list from two sources and stores the origin in lParam: a built-in template keeps its
// own index, a custom one gets 100 plus its position in m_custom. OnWizardNext decodes this again,
// so built-in indexes must stay below 100.
BOOL CDlgFormTemplate::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  INxdFormWizardHost& host = WizardSheet()->Host();
  CString listPath = NxdWithBackslash(host.GetProgramFolder()) + L"Nxd_TemplateList.xml";
  NxdReadTemplateList(listPath, host.GetDefaultCodePage(), m_custom);
  HWND list = List();
  HIMAGELIST pictures = ImageList_LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDB_NXD_FORM_TEMPLATES), 59,
                                             0, CLR_NONE, IMAGE_BITMAP, LR_CREATEDIBSECTION);
  int builtInPictures = pictures ? ImageList_GetImageCount(pictures) : 0;
  if (pictures) ListView_SetImageList(list, pictures, LVSIL_NORMAL);
  int row = 0;
  for (int index : kNxdWizardTemplates) {
    const NxdBuiltInTemplate* t = NxdFindBuiltInTemplate(index);
    // The index is also the picture number. With 5 pictures loaded, index 4 is listed and index 5
    // is left out. If the pictures could not be loaded at all, the templates are listed without
    // them.
    if (pictures && index >= builtInPictures) continue;
    LVITEMW item = {LVIF_TEXT | LVIF_PARAM | LVIF_IMAGE, row++};
    item.pszText = const_cast<LPWSTR>(t->title);
    item.iImage = index;
    item.lParam = index;
    ::SendMessageW(list, LVM_INSERTITEMW, 0, (LPARAM)&item);
  }
  for (size_t i = 0; i < m_custom.size(); ++i) {
    // Skipped entries still count in i, so lParam keeps matching m_custom: if entry 0 has no id,
    // entry 1 still gets 101.
    if (m_custom[i].id.IsEmpty()) continue;
    LVITEMW item = {LVIF_TEXT | LVIF_PARAM | LVIF_IMAGE, row++};
    item.pszText = const_cast<LPWSTR>((LPCWSTR)m_custom[i].id);
    item.iImage = CustomPicture(pictures, m_custom[i]);
    item.lParam = 100 + (LPARAM)i;
    ::SendMessageW(list, LVM_INSERTITEMW, 0, (LPARAM)&item);
  }
  // Starts with a selected row, so Next works at once.
  ListView_SetItemState(list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  return TRUE;
}

// A custom template's picture: a built-in one by its index, else its
// picture file added to the list (0 when it has none or it cannot be added).
int CDlgFormTemplate::CustomPicture(HIMAGELIST pictures, const NxdCustomTemplate& t) {
  if (t.imageItem >= 0) return t.imageItem;
  if (t.imagePath.IsEmpty() || !pictures) return 0;
  if (!Qz_File::IsExist(t.imagePath)) {
    CString line;
    line.Format(L"Fail to load the template image: %s, file not exist.", (LPCWSTR)t.imagePath);
    WizardSheet()->Host().PrintMessage(line);
    return 0;
  }
  // Loaded at 59 by 52 pixels to fit the list's picture width. ImageList_Add copies the bitmap, so
  // the handle is deleted whether or not adding worked.
  HBITMAP bitmap = (HBITMAP)::LoadImageW(nullptr, t.imagePath, IMAGE_BITMAP, 59, 52, LR_LOADFROMFILE);
  int added = bitmap ? ImageList_Add(pictures, bitmap, nullptr) : -1;
  if (bitmap) ::DeleteObject(bitmap);
  return added >= 0 ? added : 0;
}

// This is the first page, so Back is not offered.
BOOL CDlgFormTemplate::OnSetActive() {
  Sheet()->SetWizardButtons(PSWIZB_NEXT);
  return CPropertyPage::OnSetActive();
}

// Returning -1 keeps the page and 0 moves on. The sheet's template number and title are set only
// after a successful load, because Form Properties builds its proposals from them.
LRESULT CDlgFormTemplate::OnWizardNext() {
  CNxdFormWizardSheet* sheet = WizardSheet();
  HWND list = List();
  int row = ListView_GetNextItem(list, -1, LVNI_SELECTED);
  // Without a selection the first row is selected and the page stays, so the user sees what a
  // second Next would take.
  if (row < 0) {
    ListView_SetItemState(list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    return -1;
  }
  LVITEMW item = {LVIF_PARAM | LVIF_TEXT, row};
  // A title too long for this buffer is cut. The text becomes the template title, from which the
  // form's name is proposed later.
  wchar_t text[260] = {};
  item.pszText = text;
  item.cchTextMax = 259;
  ::SendMessageW(list, LVM_GETITEMW, 0, (LPARAM)&item);
  int index = (int)item.lParam;
  CString folder = sheet->TemplateFolder(), file;
  // Undoes the coding from OnInitDialog: 102 stands for m_custom[2].
  if (index >= 100) {
    const NxdCustomTemplate& t = m_custom[index - 100];
    file = NxdCustomTemplatePath(folder, t);
    if (file.IsEmpty()) {
      // Takes the later of the two separators. If neither occurs, both searches give -1 and Mid(0)
      // keeps the whole path. "a/b\main.xml" becomes "main.xml" and then "main". The title is
      // needed for the message alone.
      int slash = std::max(t.path.ReverseFind(L'\\'), t.path.ReverseFind(L'/'));
      CString title = t.path.Mid(slash + 1);
      if (title.ReverseFind(L'.') > 0) title = title.Left(title.ReverseFind(L'.'));
      CString line;
      line.Format(L"Fail to load template source: %s %s.xml or %s.xml", (LPCWSTR)folder, (LPCWSTR)t.id,
                  (LPCWSTR)title);
      sheet->Host().PrintMessage(line);
      return -1;
    }
  } else if (const NxdBuiltInTemplate* t = NxdFindBuiltInTemplate(index)) {
    file = NxdBuiltInTemplatePath(folder, *t);
  }
  // Index 0 loads nothing; OnWizardFinish builds an empty form for it.
  if (index != 0 && !LoadTemplate(index, file)) return -1;
  sheet->m_nTemplate = index;
  sheet->m_strTemplateTitle = text;
  return 0;
}

// Reads the template into the sheet's document; 0 (with a line printed)
// when it cannot be read, so that no form is made from what an earlier
// choice left in the document.
int CDlgFormTemplate::LoadTemplate(int index, const CString& file) {
  CNxdFormWizardSheet* sheet = WizardSheet();
  INxdFormWizardHost& host = sheet->Host();
  host.SetStatusText(L"Load and parsing template resource ...");
  // Below 100 the index means a built-in template, which gets this extra call before its file is
  // read. A custom template's file is read as it stands.
  if (index < 100) {
    const NxdBuiltInTemplate* t = NxdFindBuiltInTemplate(index);
    if (t) NxdEnsureBuiltInTemplate(sheet->TemplateFolder(), *t, ::GetModuleHandleW(nullptr));
  }
  Qz_Buffer bytes;
  Qz_XmlDOM* doc = sheet->TemplateDocument(TRUE);
  // The document is shared by all choices, so it is emptied before the next template is read.
  doc->Clear();
  // The tests run from left to right: the file must have content, parse as XML and hold a Form
  // element. An empty file therefore counts as a failure.
  BOOL read = Qz_File::ReadFile(file, bytes) > 0 && doc->LoadXML(bytes) && doc->FindTagRecurs(L"Form");
  // Reset before the result is looked at, so the loading text disappears on failure too.
  host.SetStatusText(L"Ready");
  if (read) return 1;
  doc->Clear();
  CString line;
  line.Format(L"Fail to load the template file: %s", (LPCWSTR)file);
  host.PrintMessage(line);
  return 0;
}

// A double-click on the template list presses Next, so it goes through the same checks in
// OnWizardNext.
BOOL CDlgFormTemplate::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  NMHDR* header = reinterpret_cast<NMHDR*>(lParam);
  if (header && header->idFrom == IDC_NFW_TEMPLATES && header->code == NM_DBLCLK) {
    Sheet()->PressButton(PSBTN_NEXT);
    *pResult = 0;
    return TRUE;
  }
  return CPropertyPage::OnNotify(wParam, lParam, pResult);
}

// ---------------------------------------------------------------------------
// Form Properties

CDlgFormProperty::CDlgFormProperty() : CPropertyPage(IDD_NXD_FORM_PROPERTY) {}

CNxdFormWizardSheet* CDlgFormProperty::WizardSheet() const { return static_cast<CNxdFormWizardSheet*>(Sheet()); }

// A missing control reads as an empty string.
CString CDlgFormProperty::Text(int id) const {
  CString text;
  if (CWnd* w = GetDlgItem(id)) w->GetWindowText(text);
  return text;
}

// Offers just the top-level groups of type "form". Each combo row stores its index in m_groups,
// not its row number, so the link holds even if the combo sorts its rows.
BOOL CDlgFormProperty::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  CNxdTreeView* tree = WizardSheet()->Host().GetApplicationsTree();
  HWND combo = ::GetDlgItem(m_hWnd, IDC_NFW_APPGROUP);
  for (HTREEITEM c = tree ? tree->GetChildItem(TVI_ROOT) : nullptr; c; c = tree->GetSiblingItem(c, FALSE)) {
    ProjectGroupItem* group = tree->GetItemKind(c) == kGroupKind
                                  ? static_cast<ProjectGroupItem*>(tree->GetItemObject(c)) : nullptr;
    if (!IsFormGroup(group)) continue;
    int at = (int)::SendMessageW(combo, CB_ADDSTRING, 0, (LPARAM)(LPCWSTR)tree->GetItemText(c));
    ::SendMessageW(combo, CB_SETITEMDATA, at, (LPARAM)m_groups.size());
    m_groups.push_back({c, group});
  }
  return TRUE;
}

BOOL CDlgFormProperty::OnSetActive() {
  Sheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
  // Going Back and then Next with the same template keeps what was typed; a different template
  // fills the fields again. The start values -2 and -1 differ, so the first visit always prepares
  // the page.
  if (m_nPrepared != WizardSheet()->m_nTemplate) Prepare();
  return CPropertyPage::OnSetActive();
}

// The pointer leads into m_groups, which is filled in OnInitDialog and not changed afterwards. A
// failed CB_GETITEMDATA returns -1, which becomes a huge size_t and fails the bounds check.
CDlgFormProperty::Group* CDlgFormProperty::CurrentGroup() {
  HWND combo = ::GetDlgItem(m_hWnd, IDC_NFW_APPGROUP);
  int at = (int)::SendMessageW(combo, CB_GETCURSEL, 0, 0);
  if (at < 0) return nullptr;
  size_t index = (size_t)::SendMessageW(combo, CB_GETITEMDATA, at, 0);
  return index < m_groups.size() ? &m_groups[index] : nullptr;
}

// Depends on the combo's current selection, so it is empty until a group has been chosen there.
CString CDlgFormProperty::FormFolder() {
  Group* g = CurrentGroup();
  return g ? GroupFolder(g->group, QZ_FILE_FORM) : CString();
}

CString CDlgFormProperty::ScriptFolder() {
  Group* g = CurrentGroup();
  return g ? GroupFolder(g->group, QZ_FILE_SCRIPT) : CString();
}

// Fills the fields for the chosen template in two steps: first names and group with change
// handling off, then everything that depends on the group's folders.
void CDlgFormProperty::Prepare() {
  CNxdFormWizardSheet* sheet = WizardSheet();
  m_nPrepared = sheet->m_nTemplate;
  // Setting the name sends EN_CHANGE, which would refresh the path before a group is selected.
  // OnCommand ignores such messages while this flag is set.
  m_bUpdating = TRUE;
  SetWindowText(L"Add New Form");
  CString base = L"form", title = L"New Form";
  // Template 0 keeps "form" and "New Form" even when an earlier choice has left a document in the
  // sheet.
  if (sheet->TemplateDocument(FALSE) && sheet->m_nTemplate > 0) {
    base = NxdFormNameFromTitle(sheet->m_strTemplateTitle);
    title = sheet->m_strTemplateTitle;
  }
  SetDlgItemText(IDC_NFW_NAME, base);
  SetDlgItemText(IDC_NFW_FORMID, base);
  SetDlgItemText(IDC_NFW_TITLE, title);
  CheckRadioButton(IDC_NFW_EMBED, IDC_NFW_SEPARATE, IDC_NFW_EMBED);

  // The group of the explorer's selection, else the first top-level item.
  CNxdTreeView* tree = sheet->Host().GetApplicationsTree();
  // A selected form or script leads up to its group; a selected group is used directly.
  HTREEITEM selected = tree ? tree->GetTreeCtrl().GetSelectedItem() : nullptr;
  HTREEITEM groupItem = selected ? (tree->GetItemKind(selected) == kGroupKind
                                        ? selected : tree->FindAncestorOfKind(selected, kGroupKind))
                                 : nullptr;
  if (!groupItem && tree) groupItem = tree->GetChildItem(TVI_ROOT);
  HWND combo = ::GetDlgItem(m_hWnd, IDC_NFW_APPGROUP);
  // Matched by item text, since the combo holds form groups only. A group of another type is not
  // found, gives -1, and row 0 is selected instead.
  int at = groupItem ? (int)::SendMessageW(combo, CB_FINDSTRINGEXACT, (WPARAM)-1,
                                           (LPARAM)(LPCWSTR)tree->GetItemText(groupItem))
                     : -1;
  ::SendMessageW(combo, CB_SETCURSEL, at >= 0 ? at : 0, 0);
  m_bUpdating = FALSE;
  // CB_SETCURSEL sends no CBN_SELCHANGE, so the refresh must be called by hand.
  RefreshGroup();
  CString folder = FormFolder();
  // The folder is known only once a group is selected, so the name is set a second time here. The
  // form ID keeps the base name.
  if (!folder.IsEmpty()) SetDlgItemText(IDC_NFW_NAME, NxdFreeFormName(folder, base));
  RefreshPath();
  RefreshScriptState();
}

// Reloads what depends on the group: its one charset, the script files in its script folder and
// the path.
void CDlgFormProperty::RefreshGroup() {
  Group* g = CurrentGroup();
  HWND charset = ::GetDlgItem(m_hWnd, IDC_NFW_CHARSET);
  ::SendMessageW(charset, CB_RESETCONTENT, 0, 0);
  if (g) {
    ::SendMessageW(charset, CB_ADDSTRING, 0, (LPARAM)(LPCWSTR)g->group->GetCharsetName());
    ::SendMessageW(charset, CB_SETCURSEL, 0, 0);
  }
  HWND scripts = ::GetDlgItem(m_hWnd, IDC_NFW_SCRIPT);
  // Read before CB_RESETCONTENT, which empties the combo's edit field along with its list.
  CString earlier = Text(IDC_NFW_SCRIPT);
  ::SendMessageW(scripts, CB_RESETCONTENT, 0, 0);
  CString folder = ScriptFolder();
  if (!folder.IsEmpty()) {
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileW(folder + L"*.js", &found);
    // An invalid search handle skips the loop, and directories whose names end in ".js" are left
    // out.
    for (BOOL more = search != INVALID_HANDLE_VALUE; more; more = ::FindNextFileW(search, &found))
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        ::SendMessageW(scripts, CB_ADDSTRING, 0, (LPARAM)found.cFileName);
    if (search != INVALID_HANDLE_VALUE) ::FindClose(search);
  }
  // CB_FINDSTRING matches the beginning of an entry and ignores case, so "main" selects "main.js".
  // Without a match the earlier text is put back as typed.
  int at = earlier.IsEmpty() ? -1 : (int)::SendMessageW(scripts, CB_FINDSTRING, (WPARAM)-1, (LPARAM)(LPCWSTR)earlier);
  if (at >= 0) ::SendMessageW(scripts, CB_SETCURSEL, at, 0);
  else SetDlgItemText(IDC_NFW_SCRIPT, earlier);
  RefreshPath();
}

// With the folder "C:\app\" and the name "form1" the path becomes "C:\app\form1.xml". Without a
// folder the field is cleared, so no incomplete path is shown.
void CDlgFormProperty::RefreshPath() {
  CString folder = FormFolder();
  SetDlgItemText(IDC_NFW_PATH, folder.IsEmpty() ? CString() : folder + Text(IDC_NFW_NAME) + L".xml");
}

void CDlgFormProperty::RefreshScriptState() {
  BOOL separate = IsDlgButtonChecked(IDC_NFW_SEPARATE);
  GetDlgItem(IDC_NFW_SCRIPT)->EnableWindow(separate);
  GetDlgItem(IDC_NFW_SCRIPT_LABEL)->EnableWindow(separate);
  // Proposes a script name only when the field is empty, so a typed or selected one is kept. For
  // the form name "form1" the proposal is "form1.js".
  if (separate && Text(IDC_NFW_SCRIPT).IsEmpty()) SetDlgItemText(IDC_NFW_SCRIPT, Text(IDC_NFW_NAME) + L".js");
}

// The characters a file name cannot hold are dropped as they are typed,
// with a tip naming them.
void CDlgFormProperty::DropForbiddenChars() {
  // Typing or pasting "a:b?" leaves "ab".
  CString name = Text(IDC_NFW_NAME), kept;
  for (int i = 0; i < name.GetLength(); ++i)
    if (!wcschr(kForbiddenTyped, name[i])) kept += name[i];
  // Leaves the field alone when nothing was dropped; otherwise every keystroke would move the
  // caret to the end.
  if (kept == name) return;
  HWND edit = ::GetDlgItem(m_hWnd, IDC_NFW_NAME);
  // Replacing the text sends EN_CHANGE again, and the flag keeps OnCommand from re-entering this
  // method.
  m_bUpdating = TRUE;
  ::SetWindowTextW(edit, kept);
  ::SendMessageW(edit, EM_SETSEL, kept.GetLength(), kept.GetLength());
  m_bUpdating = FALSE;
  EDITBALLOONTIP tip = {sizeof(tip), L"", kForbiddenTyped, TTI_NONE};
  ::SendMessageW(edit, EM_SHOWBALLOONTIP, 0, (LPARAM)&tip);
}

// Reacts to the user's changes only. The name is filtered before the path is refreshed, so the
// path never shows a dropped character.
BOOL CDlgFormProperty::OnCommand(WPARAM wParam, LPARAM lParam) {
  int id = LOWORD(wParam), code = HIWORD(wParam);
  if (!m_bUpdating) {
    if (id == IDC_NFW_NAME && code == EN_CHANGE) {
      DropForbiddenChars();
      RefreshPath();
    } else if (id == IDC_NFW_APPGROUP && code == CBN_SELCHANGE) {
      RefreshGroup();
    } else if ((id == IDC_NFW_EMBED || id == IDC_NFW_SEPARATE) && code == BN_CLICKED) {
      RefreshScriptState();
    }
  }
  return CPropertyPage::OnCommand(wParam, lParam);
}

// Returning FALSE at any step keeps the wizard open with its fields unchanged, so the user can
// correct them and press Finish again.
BOOL CDlgFormProperty::OnWizardFinish() {
  CString name = Text(IDC_NFW_NAME), formId = Text(IDC_NFW_FORMID), title = Text(IDC_NFW_TITLE);
  LPCWSTR caption = nullptr;
  if (LPCWSTR problem = NxdCheckFormNames(name, formId, &caption)) {
    ::MessageBoxW(m_hWnd, problem, caption, MB_OK | MB_ICONWARNING);
    return FALSE;
  }
  // Brings the path up to date before the check for an existing file; CreateFormFile later reads
  // the same field.
  RefreshPath();
  CString path = Text(IDC_NFW_PATH);
  if (!path.IsEmpty() && Qz_File::IsExist(path)) {
    AfxMessageBox(L"The file with the same name already exists.\nPlease use a different name", MB_OK | MB_ICONWARNING);
    return FALSE;
  }
  CNxdFormWizardSheet* sheet = WizardSheet();
  Qz_XmlDOM* templateDoc = sheet->TemplateDocument(FALSE);
  Group* g = CurrentGroup();
  BOOL made = FALSE;
  if (templateDoc && sheet->m_nTemplate > 0) {
    // The ID and title go into a copy, so another attempt starts again from the document the sheet
    // holds.
    Qz_XmlDOM doc(*templateDoc);
    if (NxdSetTemplateForm(doc, formId, title)) made = CreateFormFile(&doc, IsDlgButtonChecked(IDC_NFW_EMBED));
  } else {
    ProjectRecord* project = sheet->Host().GetProject();
    // The group's code page comes first, then the project's, then the host's default.
    UINT cp = g ? g->group->GetCodePage() : project ? project->GetCodePage() : sheet->Host().GetDefaultCodePage();
    // One non-zero value of the three is enough to choose the work size: with a caption but no
    // menu or status the form gets m_nWorkWidth by m_nWorkHeight. With none it gets the full size,
    // and without a project 0 by 0.
    BOOL workArea = project && (project->m_nCaption || project->m_nMenu || project->m_nStatus);
    int width = project ? (workArea ? project->m_nWorkWidth : project->m_nWidth) : 0;
    int height = project ? (workArea ? project->m_nWorkHeight : project->m_nHeight) : 0;
    Qz_XmlDOM doc(cp);
    NxdBuildEmptyForm(doc, cp, Text(IDC_NFW_CHARSET), formId, title, workArea, width, height);
    made = CreateFormFile(&doc, IsDlgButtonChecked(IDC_NFW_EMBED));
  }
  // A form that could not be made is said so; the page keeps what was typed.
  if (!made) return FALSE;
  return CPropertyPage::OnWizardFinish();
}

BOOL CDlgFormProperty::CreateFormFile(Qz_XmlDOM* doc, BOOL embed) {
  Group* g = CurrentGroup();
  // Tested before anything is written, so a missing group or Window element leaves no file behind.
  if (!doc || !g || !g->group || !g->group->m_pAppGroup || !doc->FindTagRecurs(L"Window")) {
    AfxMessageBox(L"The form could not be made: no application group or no Window element.", MB_OK | MB_ICONWARNING);
    return FALSE;
  }
  // Paths and names come from the page's fields, the code page and charset from the group itself.
  NxdNewFormTarget target;
  target.formPath = Text(IDC_NFW_PATH);
  target.templateFolder = WizardSheet()->TemplateFolder();
  target.embedScript = embed;
  target.scriptFolder = ScriptFolder();
  target.scriptName = Text(IDC_NFW_SCRIPT);
  target.codePage = g->group->GetCodePage();
  target.charset = g->group->GetCharsetName();
  CString error;
  if (!NxdWriteNewForm(*doc, target, &error)) {
    AfxMessageBox(error, MB_OK | MB_ICONWARNING);
    return FALSE;
  }
  // Comes after the write because the form is added to the tree and opened by its file name.
  return WizardSheet()->Host().AddAndOpenForm(g->item, g->group, Text(IDC_NFW_NAME) + L".xml") ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------
// Make New ...

BOOL NxdHasFormGroup(CNxdTreeView* tree) {
  // A null tree skips the loop and gives FALSE. The kind is tested before the cast, as other items
  // may hold other objects.
  for (HTREEITEM c = tree ? tree->GetChildItem(TVI_ROOT) : nullptr; c; c = tree->GetSiblingItem(c, FALSE))
    if (tree->GetItemKind(c) == kGroupKind && IsFormGroup(static_cast<ProjectGroupItem*>(tree->GetItemObject(c))))
      return TRUE;
  return FALSE;
}

CDlgFileNew::CDlgFileNew(INxdFormWizardHost& host, CWnd* parent) : CDialog(IDD_NXD_FILE_NEW, parent), m_host(host) {}

BOOL CDlgFileNew::OnInitDialog() {
  CDialog::OnInitDialog();
  HWND tabs = ::GetDlgItem(m_hWnd, IDC_NFN_TABS);
  const wchar_t* names[] = {L"Application", L"Data", L"Global"};
  for (int i = 0; i < 3; ++i) {
    TCITEMW item = {TCIF_TEXT};
    item.pszText = const_cast<LPWSTR>(names[i]);
    ::SendMessageW(tabs, TCM_INSERTITEMW, i, (LPARAM)&item);
  }
  ShowPage(0);
  ::SetFocus(::GetDlgItem(m_hWnd, IDC_NFN_LIST));
  return FALSE;
}

// Rebuilds the list from the shared item table and selects the code remembered for this page.
void CDlgFileNew::ShowPage(int page) {
  HWND list = ::GetDlgItem(m_hWnd, IDC_NFN_LIST);
  ListView_DeleteAllItems(list);
  m_nPage = page;
  int count = 0;
  const NxdFileNewItem* items = NxdFileNewItems(&count);
  for (int i = 0; i < count; ++i) {
    if (items[i].page != page) continue;
    // The position is the index in the whole table and can exceed the number of rows; the list
    // view then appends, so the table's order is kept.
    LVITEMW item = {LVIF_TEXT | LVIF_PARAM, i};
    item.pszText = const_cast<LPWSTR>(items[i].title);
    item.lParam = items[i].code;
    ::SendMessageW(list, LVM_INSERTITEMW, 0, (LPARAM)&item);
  }
  // Searches by code and not by row. The codes remembered at the start are 1, 18 and 9 for pages
  // 0, 1 and 2.
  LVFINDINFOW find = {LVFI_PARAM};
  find.lParam = m_selected[page];
  int at = (int)::SendMessageW(list, LVM_FINDITEMW, (WPARAM)-1, (LPARAM)&find);
  ListView_SetItemState(list, at, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// Gives -1 when no row is selected, which the callers treat as no choice.
int CDlgFileNew::SelectedCode() const {
  HWND list = ::GetDlgItem(m_hWnd, IDC_NFN_LIST);
  int row = ListView_GetNextItem(list, -1, LVNI_SELECTED);
  if (row < 0) return -1;
  LVITEMW item = {LVIF_PARAM, row};
  ::SendMessageW(list, LVM_GETITEMW, 0, (LPARAM)&item);
  return (int)item.lParam;
}

void CDlgFileNew::OnOK() {
  int code = SelectedCode();
  // With nothing selected the dialog stays open, and showing the page again restores the
  // remembered selection.
  if (code < 0) {
    ShowPage(m_nPage);
    return;
  }
  ProjectRecord* project = m_host.GetProject();
  // The callback has no captures, so the dialog travels as the last argument and comes back as
  // self, which lets the question box be owned by this window. m_nCode is set before OnOK ends the
  // dialog, for the caller to read.
  m_nCode = NxdFileNewCode(m_nPage, code, NxdHasFormGroup(m_host.GetApplicationsTree()),
                           project ? (LPCWSTR)project->m_strName : L"",
                           [](void* self, LPCWSTR question) {
                             return ::MessageBoxW(static_cast<CDlgFileNew*>(self)->m_hWnd, question, L"Nxd320",
                                                  MB_YESNO | MB_ICONQUESTION);
                           },
                           this);
  CDialog::OnOK();
}

BOOL CDlgFileNew::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  NMHDR* header = reinterpret_cast<NMHDR*>(lParam);
  // TCN_SELCHANGING arrives while the old page is still shown, so its selection is stored under
  // m_nPage. TCN_SELCHANGE follows and switches the page. If no row is selected, the earlier
  // remembered code stays.
  if (header && header->idFrom == IDC_NFN_TABS && header->code == TCN_SELCHANGING) {
    int code = SelectedCode();
    if (code >= 0) m_selected[m_nPage] = code;
  } else if (header && header->idFrom == IDC_NFN_TABS && header->code == TCN_SELCHANGE) {
    ShowPage((int)::SendMessageW(header->hwndFrom, TCM_GETCURSEL, 0, 0));
  } else if (header && header->idFrom == IDC_NFN_LIST && header->code == NM_DBLCLK) {
    OnOK();
    *pResult = 0;
    return TRUE;
  }
  return CDialog::OnNotify(wParam, lParam, pResult);
}

// ---------------------------------------------------------------------------
// The main frame's host

namespace {

// Forwards the wizard's requests to the designer. The methods use g_pMainFrame directly, so the
// wizard must not run before the main frame exists.
class MainFrameWizardHost : public INxdFormWizardHost {
 public:
  ProjectRecord* GetProject() override { return g_pMainFrame->GetProjectBar().GetCurrentProject(); }
  CNxdTreeView* GetApplicationsTree() override { return g_pMainFrame->GetProjectBar().GetApplicationsTree(); }
  CString GetProgramFolder() override { return CString(theApp.m_programFolder.c_str()); }
  UINT GetDefaultCodePage() override { return GetShellServices()->GetDefaultCodePage(); }
  void PrintMessage(LPCWSTR text) override { theApp.PrintMessage(L"%s", text); }
  void SetStatusText(LPCWSTR text) override { g_pMainFrame->SetMessageText(text); }
  // Returns 0 without opening anything when no item could be added.
  int AddAndOpenForm(HTREEITEM groupItem, ProjectGroupItem* group, LPCWSTR fileName) override {
    CBarProject& bar = g_pMainFrame->GetProjectBar();
    CNxdTreeView* tree = bar.GetApplicationsTree();
    HTREEITEM item = bar.AddFormItem(tree, groupItem, group, fileName);
    if (!item) return 0;
    // Sorting moves the new item but leaves its handle valid, so it can still be opened below.
    tree->SortChildren(groupItem);
    bar.OpenForm(item, tree->GetItemKind(item), static_cast<ProjectFormItem*>(tree->GetItemObject(item)), 0);
    return 1;
  }
};

}  // namespace

// Made on the first call and kept until the program ends, so callers may hold the reference. It
// has no data of its own, which lets all callers share it.
INxdFormWizardHost& NxdMainFrameFormWizardHost() {
  static MainFrameWizardHost host;
  return host;
}
