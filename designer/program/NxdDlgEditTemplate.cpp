// The Custom Form Templates dialog.
#include "NxdDlgEditTemplate.h"

#include <mossglen/Helpers.h>
#include <qz/QzFile.h>

#include "NxdApp.h"
#include "NxdNewForm.h"
#include "NxdNewFormWizardRes.h"
#include "NxdShellServices.h"
#include "NxdShellUtil.h"
#include "NxdTemplateDialogsRes.h"

namespace {

const int kPictureWidth = 59;
const int kPictureHeight = 52;

int BuiltInPictureCount() {
  int count = 0;
  NxdBuiltInTemplates(&count);
  return count;
}

// A menu-style title ("Button && Tab") as a list shows it.
CString PlainTitle(LPCWSTR title) {
  CString text(title);
  text.Replace(L"&&", L"&");
  return text;
}

// Image i of the list as a bitmap of its own.
HBITMAP BitmapOfImage(HIMAGELIST images, int i) {
  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, kPictureWidth, kPictureHeight);
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  // A new compatible bitmap has undefined pixels, so white goes under whatever the image does not
  // cover.
  RECT all = {0, 0, kPictureWidth, kPictureHeight};
  ::FillRect(memory, &all, (HBRUSH)::GetStockObject(WHITE_BRUSH));
  ImageList_Draw(images, i, memory, 0, 0, ILD_NORMAL);
  ::SelectObject(memory, old);
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
  // The caller owns the bitmap; ShowPicture keeps it in m_shown and deletes it.
  return bitmap;
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgEditTemplate, CDialog)
  ON_BN_CLICKED(IDC_TPL_ADD, &CDlgEditTemplate::OnAdd)
  ON_BN_CLICKED(IDC_TPL_DELETE, &CDlgEditTemplate::OnDelete)
  ON_BN_CLICKED(IDC_TPL_FILE_BROWSE, &CDlgEditTemplate::OnBrowseFile)
  ON_BN_CLICKED(IDC_TPL_PICTURE_BROWSE, &CDlgEditTemplate::OnBrowsePicture)
  ON_CBN_SELCHANGE(IDC_TPL_PICTURE, &CDlgEditTemplate::OnPictureChanged)
  ON_NOTIFY(LVN_ITEMCHANGED, IDC_TPL_LIST, &CDlgEditTemplate::OnListChanged)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgEditTemplate::CDlgEditTemplate(CWnd* parent)
    : CDialog(IDD_NXD_EDIT_TEMPLATE, parent),
      m_editor(theApp.m_programFolder.c_str(), GetShellServices()->GetDefaultCodePage(), BuiltInPictureCount()) {}

// The image list and the last preview bitmap belong to the dialog; neither the static control nor
// CDialog frees them.
CDlgEditTemplate::~CDlgEditTemplate() {
  if (m_pictures) ImageList_Destroy(m_pictures);
  if (m_shown) ::DeleteObject(m_shown);
}

BOOL CDlgEditTemplate::OnInitDialog() {
  CDialog::OnInitDialog();
  HWND list = Item(IDC_TPL_LIST);
  ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
  LVCOLUMNW column = {LVCF_TEXT | LVCF_WIDTH};
  column.pszText = const_cast<LPWSTR>(L"Template");
  column.cx = 100;
  ::SendMessageW(list, LVM_INSERTCOLUMNW, 0, (LPARAM)&column);
  m_pictures = ImageList_LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDB_NXD_FORM_TEMPLATES),
                                    kPictureWidth, 0, CLR_NONE, IMAGE_BITMAP, LR_CREATEDIBSECTION);
  m_editor.Load(*this);
  // Inserting rows sends LVN_ITEMCHANGED; the flag keeps OnListChanged from treating that as the
  // user's choice.
  m_bSelecting = TRUE;
  for (int i = 0; i < m_editor.GetCount(); ++i) {
    CString text = m_editor.GetText(i);
    // Each row is inserted at its entry's index, and the rest of the dialog uses the row number as
    // the editor's entry index. Adding and deleting must keep the two in step.
    LVITEMW row = {LVIF_TEXT, i};
    row.pszText = const_cast<LPWSTR>((LPCWSTR)text);
    ::SendMessageW(list, LVM_INSERTITEMW, 0, (LPARAM)&row);
  }
  m_bSelecting = FALSE;
  FillPictures();
  if (m_editor.GetCount() > 0) {
    // SelectRow mutes OnListChanged, so m_current has to be set by hand. With an empty list it
    // stays -1 and ShowEntry gets -1.
    SelectRow(0);
    m_current = 0;
  }
  ShowEntry(m_current);
  return TRUE;
}

void CDlgEditTemplate::OnDestroy() {
  // The preview's bitmap is ours: the static lets go of it first.
  ::SendMessageW(Item(IDC_TPL_PREVIEW), STM_SETIMAGE, IMAGE_BITMAP, 0);
  CDialog::OnDestroy();
}

// ---------------------------------------------------------------------------
// Pictures

void CDlgEditTemplate::FillPictures() {
  HWND combo = Item(IDC_TPL_PICTURE);
  ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  int count = 0;
  const NxdBuiltInTemplate* builtIn = NxdBuiltInTemplates(&count);
  // A picture number covers both sources: built-in pictures come first, bitmap files follow. With
  // 10 built-in pictures, number 3 is built-in and number 11 is file 1.
  for (int i = 0; i < count && i < m_editor.GetBuiltInPictures(); ++i) AddPictureRow(i, PlainTitle(builtIn[i].title));
  const std::vector<CString>& files = m_editor.GetPictureFiles();
  for (size_t i = 0; i < files.size(); ++i) AddPictureRow(m_editor.GetBuiltInPictures() + (int)i, files[i]);
}

int CDlgEditTemplate::AddPictureRow(int picture, LPCWSTR text) {
  HWND combo = Item(IDC_TPL_PICTURE);
  int at = (int)::SendMessageW(combo, CB_ADDSTRING, 0, (LPARAM)text);
  // The picture number is kept as item data, so a lookup does not depend on the row's place in the
  // combo box. A negative row means the add failed and there is nothing to tag.
  if (at >= 0) ::SendMessageW(combo, CB_SETITEMDATA, at, picture);
  return at;
}

void CDlgEditTemplate::SelectPicture(int picture) {
  HWND combo = Item(IDC_TPL_PICTURE);
  // A negative picture takes row 0 and skips the search. A number that no row carries leaves at at
  // -1, which clears the selection and, through ShowPicture, the preview.
  int rows = (int)::SendMessageW(combo, CB_GETCOUNT, 0, 0), at = picture < 0 ? 0 : -1;
  for (int i = 0; at < 0 && i < rows; ++i)
    if ((int)::SendMessageW(combo, CB_GETITEMDATA, i, 0) == picture) at = i;
  ::SendMessageW(combo, CB_SETCURSEL, at, 0);
  ShowPicture();
}

int CDlgEditTemplate::SelectedPicture() const {
  HWND combo = Item(IDC_TPL_PICTURE);
  int at = (int)::SendMessageW(combo, CB_GETCURSEL, 0, 0);
  return at < 0 ? -1 : (int)::SendMessageW(combo, CB_GETITEMDATA, at, 0);
}

void CDlgEditTemplate::ShowPicture() {
  int picture = SelectedPicture();
  // Stays null without a selection, for a number out of range or when the file cannot be loaded;
  // the preview is then emptied.
  HBITMAP bitmap = nullptr;
  if (picture >= 0 && picture < m_editor.GetBuiltInPictures()) {
    if (m_pictures && picture < ImageList_GetImageCount(m_pictures)) bitmap = BitmapOfImage(m_pictures, picture);
  } else if (picture >= 0) {
    size_t file = (size_t)(picture - m_editor.GetBuiltInPictures());
    if (file < m_editor.GetPictureFiles().size())
      bitmap = (HBITMAP)::LoadImageW(nullptr, m_editor.GetPictureFiles()[file], IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
  }
  ::SendMessageW(Item(IDC_TPL_PREVIEW), STM_SETIMAGE, IMAGE_BITMAP, (LPARAM)bitmap);
  // Deleted only after the static has been given the new bitmap, so the control never holds a
  // deleted one.
  if (m_shown) ::DeleteObject(m_shown);
  m_shown = bitmap;
}

void CDlgEditTemplate::OnPictureChanged() { ShowPicture(); }

// ---------------------------------------------------------------------------
// Entries

void CDlgEditTemplate::SelectRow(int row) {
  // Setting the state sends LVN_ITEMCHANGED before the call returns, and the flag makes
  // OnListChanged ignore it. Callers therefore update m_current and call ShowEntry themselves. The
  // flag is cleared at the end and not restored, so do not call this inside another muted stretch.
  m_bSelecting = TRUE;
  HWND list = Item(IDC_TPL_LIST);
  ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  ListView_EnsureVisible(list, row, FALSE);
  m_bSelecting = FALSE;
}

void CDlgEditTemplate::ShowEntry(int entry) {
  ::SetWindowTextW(Item(IDC_TPL_TITLE), m_editor.GetText(entry));
  ::SetWindowTextW(Item(IDC_TPL_FILE), m_editor.GetAttr(entry, L"Path"));
  // Setting the combo box selection by message sends no CBN_SELCHANGE, so SelectPicture refreshes
  // the preview itself.
  SelectPicture(entry >= 0 ? m_editor.GetPicture(entry) : -1);
}

// Has to run before the fields are filled from another entry or the list is saved, otherwise the
// edits in the fields are lost. Changing rows, adding and OK all go through it.
BOOL CDlgEditTemplate::ApplyCurrent() {
  if (m_current < 0) return TRUE;
  NxdTemplateEdit edit;
  edit.title = NxdWindowText(Item(IDC_TPL_TITLE));
  edit.file = NxdWindowText(Item(IDC_TPL_FILE));
  int picture = SelectedPicture();
  // With 10 built-in pictures, picture 3 gives 3, while picture 11 gives -1 here and the path of
  // file 1 below. Without a selection the value is -1 and the path stays empty.
  edit.builtInPicture = picture < m_editor.GetBuiltInPictures() ? picture : -1;
  // For a built-in picture the subtraction is negative and wraps to a huge size_t, so the next
  // condition tests the picture number first.
  size_t file = (size_t)(picture - m_editor.GetBuiltInPictures());
  if (picture >= m_editor.GetBuiltInPictures() && file < m_editor.GetPictureFiles().size())
    edit.picturePath = m_editor.GetPictureFiles()[file];
  int field = 0;
  // On refusal field tells which box to focus: 1 is the title, any other value the file.
  if (!m_editor.Apply(m_current, edit, *this, &field)) {
    HWND failed = Item(field == 1 ? IDC_TPL_TITLE : IDC_TPL_FILE);
    ::SetFocus(failed);
    ::SendMessageW(failed, EM_SETSEL, 0, -1);
    return FALSE;
  }
  // The text is read back from the editor, so the row and the title box show what it holds and not
  // merely what was typed.
  CString text = m_editor.GetText(m_current);
  ListView_SetItemText(Item(IDC_TPL_LIST), m_current, 0, const_cast<LPWSTR>((LPCWSTR)text));
  ::SetWindowTextW(Item(IDC_TPL_TITLE), text);
  return TRUE;
}

void CDlgEditTemplate::OnListChanged(NMHDR* header, LRESULT* result) {
  *result = 0;
  auto* change = reinterpret_cast<NMLISTVIEW*>(header);
  // Goes on only when a row other than the current one has just become selected. Text changes made
  // by ApplyCurrent lack LVIF_STATE, and the row losing its selection lacks LVIS_SELECTED in
  // uNewState.
  if (m_bSelecting || !(change->uChanged & LVIF_STATE) || !(change->uNewState & LVIS_SELECTED) ||
      (change->uOldState & LVIS_SELECTED) || change->iItem == m_current)
    return;
  if (!ApplyCurrent()) {
    // The list has already moved to the new row, so the highlight is put back on the entry whose
    // fields are still shown.
    SelectRow(m_current);
    return;
  }
  m_current = change->iItem;
  ShowEntry(m_current);
}

void CDlgEditTemplate::OnAdd() {
  if (!ApplyCurrent()) return;
  int entry = m_editor.Add();
  if (entry < 0) return;
  CString text = m_editor.GetText(entry);
  LVITEMW row = {LVIF_TEXT, entry};
  row.pszText = const_cast<LPWSTR>((LPCWSTR)text);
  m_bSelecting = TRUE;
  ::SendMessageW(Item(IDC_TPL_LIST), LVM_INSERTITEMW, 0, (LPARAM)&row);
  m_bSelecting = FALSE;
  SelectRow(entry);
  m_current = entry;
  ShowEntry(entry);
}

void CDlgEditTemplate::OnDelete() {
  if (m_current < 0) return;
  // The deleted entry's fields are not applied first. The result is the entry to select next, or
  // negative when there is none.
  int next = m_editor.Remove(m_current);
  m_bSelecting = TRUE;
  ListView_DeleteItem(Item(IDC_TPL_LIST), m_current);
  m_bSelecting = FALSE;
  // Without a current entry ApplyCurrent has nothing to write, so the old fields cannot land in
  // the entry that moved up into this index.
  m_current = -1;
  ShowEntry(-1);
  if (next < 0) return;
  SelectRow(next);
  m_current = next;
  ShowEntry(next);
}

void CDlgEditTemplate::OnBrowseFile() {
  Qz_WString path((LPCWSTR)NxdWindowText(Item(IDC_TPL_FILE)));
  if (!GetFilePath(L"Add Template", L"Xml File (*.XML)\0*.xml\0\0", nullptr, path, 1, 0)) return;
  ::SetWindowTextW(Item(IDC_TPL_FILE), path.GetString());
}

void CDlgEditTemplate::OnBrowsePicture() {
  Qz_WString chosen;
  CString folder = m_editor.GetTemplateFolder();
  if (!GetFilePath(L"Add Image File", L"Bitmap (*.BMP)\0*.bmp\0\0", folder, chosen, 1, 0)) return;
  CString path(chosen.GetString());
  Qz_Buffer bytes;
  // The contents are not used here; the read only shows that the file can be opened before it
  // joins the list.
  if (Qz_File::ReadFile(path, bytes) < 0) {
    CString line;
    line.Format(L"File: %s, %s", (LPCWSTR)path, QzSysErrorStr(::GetLastError()).GetString());
    PrintMessage(line);
    return;
  }
  size_t before = m_editor.GetPictureFiles().size();
  int picture = m_editor.AddPictureFile(path);
  // A row is added only when the file list grew; otherwise the number returned is selected among
  // the rows already there.
  if (m_editor.GetPictureFiles().size() > before) AddPictureRow(picture, path);
  SelectPicture(picture);
}

void CDlgEditTemplate::OnOK() {
  // The current entry is applied first so that Save includes it. If either step fails, the dialog
  // stays open.
  if (!ApplyCurrent() || !m_editor.Save(*this)) return;
  CDialog::OnOK();
}

int CDlgEditTemplate::Ask(LPCWSTR text, UINT type) { return ::MessageBoxW(m_hWnd, text, L"Nxd320", type); }
void CDlgEditTemplate::Tell(LPCWSTR text, UINT type) { ::MessageBoxW(m_hWnd, text, L"Nxd320", type); }
// The text goes in as an argument, so a percent sign in it is not read as a format.
void CDlgEditTemplate::PrintMessage(LPCWSTR text) { theApp.PrintMessage(L"%s", text); }
