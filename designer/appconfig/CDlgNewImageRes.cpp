/*
 * Lets the user import, rename, delete, preview and export the images of a list, then writes them
 * to a resource file and records its path in the Start XML. The edits are made on m_images, which
 * comes from m_setup.edited and is assigned back only when OnOK succeeds; for form images that
 * hand-back is the whole result and no file is written. The list control is sorted by ID, so a
 * row's position says nothing about its image: its lParam holds the index into m_images, and code
 * that adds or removes images must keep the two in step. Selecting a row drives the preview
 * through OnItemChanged. The Start XML hold taken in OnInitDialog lasts until OnDestroy.
 */
#include "CDlgNewImageRes.h"

#include <commctrl.h>
#include <commdlg.h>

#include <mossglen/Helpers.h>
#include <qz/QzFile.h>

#include "NxdDialogTips.h"
#include "NxdEditorDialog.h"
#include "NxdImageResource.h"
#include "NxdKeptSection.h"
#include "NxdProject.h"
#include "NxdProjectItems.h"
#include "NxdShellServices.h"
#include "NxdShellUtil.h"

namespace {

// Pairs of label and pattern, each ended by a null character. The literal's own terminator adds
// the second null that closes the list, so the last \0 must stay.
const wchar_t kImportFilter[] =
    L"Bitmap (*.BMP)\0*.bmp\0JPEG (*.JPG;*.JPEG;*.JPE;*.JFIF)\0*.jpg;*.jpeg;*.jpe;*.jfif\0GIF (*.GIF)\0*.gif\0"
    L"Res (*.RES)\0*.res\0All image files\0*.bmp;*.jpg;*.jpeg;*.jpe;*.jfif;*.gif\0All files (*.*)\0*.*\0";
const wchar_t kResFilter[] = L"NXD Resource (*.RES)\0*.res\0All Files (*.*)\0*.*\0";
// Counted in characters, not bytes, as nMaxFile expects. It has to hold the folder and all the
// chosen names; GetOpenFileNameW fails if the selection does not fit.
const int kOpenBufferChars = 33930;

// Appends the full paths of the chosen files and returns FALSE, adding none, when the user cancels
// or the dialog fails.
BOOL SystemOpenFiles(HWND owner, LPCWSTR folder, std::vector<CString>& files) {
  std::vector<wchar_t> buffer(kOpenBufferChars, L'\0');
  OPENFILENAMEW ofn = {};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = kImportFilter;
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = buffer.data();
  ofn.nMaxFile = kOpenBufferChars;
  ofn.lpstrInitialDir = folder;
  ofn.lpstrTitle = L"Import image from ...";
  // OFN_EXPLORER matters with multiple selection: it makes the names come back separated by nulls,
  // which the parsing below depends on. The old style separates them with spaces.
  ofn.Flags = OFN_ALLOWMULTISELECT | OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  if (!::GetOpenFileNameW(&ofn)) return FALSE;
  // one path, or the folder followed by the names
  CString first = buffer.data();
  // Steps past the first string's terminator. After a single file another null follows, so first
  // is already a full path. After several, "C:\pics", "a.bmp" and "b.bmp" lie one behind the other
  // and give "C:\pics\a.bmp" and "C:\pics\b.bmp".
  const wchar_t* p = buffer.data() + first.GetLength() + 1;
  if (!*p) {
    files.push_back(first);
    return TRUE;
  }
  for (; *p; p += wcslen(p) + 1) files.push_back(NxdWithBackslash(first) + p);
  return TRUE;
}

// path goes in as the suggested name and comes out as the chosen one; on cancel or failure it is
// unchanged. A suggestion longer than the buffer is cut to MAX_PATH - 1 characters.
BOOL SystemSaveFile(HWND owner, LPCWSTR title, LPCWSTR filter, LPCWSTR ext, CString& path) {
  wchar_t buffer[MAX_PATH] = {};
  lstrcpynW(buffer, path, MAX_PATH);
  OPENFILENAMEW ofn = {};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filter;
  ofn.lpstrFile = buffer;
  ofn.nMaxFile = MAX_PATH;
  ofn.lpstrTitle = title;
  ofn.lpstrDefExt = ext;
  ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
  if (!::GetSaveFileNameW(&ofn)) return FALSE;
  path = buffer;
  return TRUE;
}

BOOL SystemFolder(HWND owner, LPCWSTR title, CString& folder) { return GetFolder(owner, title, folder) ? TRUE : FALSE; }

// These three are shared by all instances of the dialog, so a replacement made through SetChoosers
// stays in force until the next call.
CDlgNewImageRes::OpenFilesFn g_openFiles = SystemOpenFiles;
CDlgNewImageRes::SaveFileFn g_saveFile = SystemSaveFile;
CDlgNewImageRes::FolderFn g_folder = SystemFolder;

// Takes the last separator of either kind. "C:\a\b.res" gives "C:\a", and a bare "b.res" gives an
// empty string because both searches return -1.
CString FolderOf(const CString& path) {
  int slash = std::max(path.ReverseFind(L'\\'), path.ReverseFind(L'/'));
  return slash > 0 ? path.Left(slash) : CString();
}

CString WithoutFileScheme(const CString& url) {
  return url.Left(7).CompareNoCase(L"file://") == 0 ? url.Mid(7) : url;
}

// The list control passes the lParam values of two rows, which are indexes into the image list,
// and not row positions. An index without an image compares as equal.
int CALLBACK CompareIds(LPARAM a, LPARAM b, LPARAM list) {
  const Qz_ImageItemList* images = (const Qz_ImageItemList*)list;
  const Qz_ImageItem* x = images->GetAt((int)a);
  const Qz_ImageItem* y = images->GetAt((int)b);
  if (!x || !y) return 0;
  return x->GetID().CompareNoCase(y->GetID());
}

int AskUser(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  return ::MessageBoxW(owner, text, caption, type);
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgNewImageRes, CXTResizeDialog)
  ON_WM_DESTROY()
  ON_WM_DRAWITEM()
  ON_NOTIFY(LVN_ITEMCHANGED, IDC_IMAGERES_LIST, &CDlgNewImageRes::OnItemChanged)
  ON_NOTIFY(LVN_ENDLABELEDITW, IDC_IMAGERES_LIST, &CDlgNewImageRes::OnEndLabelEdit)
  ON_BN_CLICKED(IDC_IMAGERES_BROWSE, &CDlgNewImageRes::OnBrowsePath)
  ON_BN_CLICKED(IDC_IMAGERES_ADD, &CDlgNewImageRes::OnAdd)
  ON_BN_CLICKED(IDC_IMAGERES_DELETE, &CDlgNewImageRes::OnDelete)
  ON_BN_CLICKED(IDC_IMAGERES_EXPORT, &CDlgNewImageRes::OnExportOne)
  ON_BN_CLICKED(IDC_IMAGERES_EXPORT_ALL, &CDlgNewImageRes::OnExportAll)
END_MESSAGE_MAP()

CDlgNewImageRes::CDlgNewImageRes(CWnd* parent, const NxdImageResSetup& setup)
    : CXTResizeDialog(IDD, parent),
      m_bStartXmlSaved(FALSE),
      m_setup(setup),
      m_hPreview(nullptr),
      m_bHeld(FALSE),
      m_bReadOnly(FALSE) {
  // Edits go to m_images, and Cancel skips the assignment back to setup.edited.
  if (setup.edited) m_images = *setup.edited;
}

CDlgNewImageRes::~CDlgNewImageRes() {
  // Only a bitmap that OnDestroy has not already deleted is left here, as OnDestroy sets the
  // handle to null.
  if (m_hPreview) ::DeleteObject(m_hPreview);
  ReleaseHold();
}

// A null argument restores the matching system dialog, so calling with three nulls undoes earlier
// replacements.
void CDlgNewImageRes::SetChoosers(OpenFilesFn open, SaveFileFn save, FolderFn folder) {
  g_openFiles = open ? open : SystemOpenFiles;
  g_saveFile = save ? save : SystemSaveFile;
  g_folder = folder ? folder : SystemFolder;
}

void CDlgNewImageRes::AddButtonTips() {
  const NxdButtonTip tips[] = {{IDC_IMAGERES_BROWSE, L"File Path"},
                               {IDC_IMAGERES_ADD, L"Add New"},
                               {IDC_IMAGERES_DELETE, L"Delete"},
                               {IDC_IMAGERES_EXPORT, L"Export Image File"},
                               {IDC_IMAGERES_EXPORT_ALL, L"Export Images Folder"}};
  NxdAddButtonTips(m_hWnd, tips, _countof(tips));
}

BOOL CDlgNewImageRes::OnInitDialog() {
  CXTResizeDialog::OnInitDialog();
  SetResize(IDC_IMAGERES_PATH, TkAnchor::TopLeft, TkAnchor::TopRight);
  SetResize(IDC_IMAGERES_BROWSE, TkAnchor::TopRight, TkAnchor::TopRight);
  // The list grows in height only; the preview frame and picture take up the extra width.
  SetResize(IDC_IMAGERES_LIST, TkAnchor::TopLeft, TkAnchor::BottomLeft);
  for (UINT id : {UINT(IDC_IMAGERES_ADD), UINT(IDC_IMAGERES_DELETE), UINT(IDC_IMAGERES_EXPORT),
                  UINT(IDC_IMAGERES_EXPORT_ALL), UINT(IDC_IMAGERES_PROGRESS), UINT(IDC_IMAGERES_COUNTER)})
    SetResize(id, TkAnchor::BottomLeft, TkAnchor::BottomLeft);
  SetResize(IDC_IMAGERES_PREVIEW_FRAME, TkAnchor::TopLeft, TkAnchor::BottomRight);
  SetResize(IDC_IMAGERES_PICTURE, TkAnchor::TopLeft, TkAnchor::BottomRight);
  SetResize(IDC_IMAGERES_SIZE, TkAnchor::BottomLeft, TkAnchor::BottomLeft);
  SetResize(IDC_IMAGERES_FIT, TkAnchor::BottomRight, TkAnchor::BottomRight);
  for (UINT id : {UINT(IDOK), UINT(IDCANCEL)}) SetResize(id, TkAnchor::BottomRight, TkAnchor::BottomRight);
  AutoPlacement(L"NewImageRes");
  AddButtonTips();
  ::SetDlgItemTextW(m_hWnd, IDC_IMAGERES_SIZE, L"");

  if (m_setup.formImages) {
    ::SetDlgItemTextW(m_hWnd, IDC_IMAGERES_PATH, m_setup.formPath);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_IMAGERES_PATH), FALSE);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_IMAGERES_BROWSE), FALSE);
  } else {
    // The base URL has priority, and the save path is used only when that is empty.
    CString path = WithoutFileScheme(m_setup.baseUrl);
    if (path.IsEmpty()) path = m_setup.savePath;
    ::SetDlgItemTextW(m_hWnd, IDC_IMAGERES_PATH, path);
  }
  BOOL editable = TRUE;
  if (m_setup.childWindowsOpen) {
    AskUser(m_hWnd,
            L"If you want to edit image items, you have to close the child window associated with image items.",
            L"Edit images", MB_OK | MB_ICONEXCLAMATION);
    editable = FALSE;
  }

  HWND list = List();
  ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
  RECT r;
  ::GetClientRect(list, &r);
  LVCOLUMNW column = {};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.pszText = const_cast<LPWSTR>(L"Image ID");
  column.cx = r.right - r.left;
  ListView_InsertColumn(list, 0, &column);
  // Each row gets its image index here, before sorting. The preselected ID must match in case, and
  // selecting its row makes the control send the notification that loads the preview.
  for (int i = 0; i < m_images.Count(); ++i)
    ListImage(i, m_images.GetAt(i)->GetID().Compare(m_setup.preselect) == 0);
  SortList();
  ShowCount();

  if (m_setup.project && m_setup.project->GetStartXml()) {
    // The hold count before and after shows whether this call added a hold that the dialog must
    // release: 1 to 2 sets m_bHeld, 1 to 1 does not. Read-only is a separate matter, decided by
    // the return value.
    int holds = m_setup.project->GetHoldCount();
    int locked = m_setup.project->LockStartXml();
    m_bHeld = m_setup.project->GetHoldCount() > holds;
    m_bReadOnly = locked != 0;
  }
  if (m_bReadOnly) {
    // The list is coloured like a disabled control but stays enabled, so images can still be
    // selected, previewed and exported.
    ListView_SetBkColor(list, ::GetSysColor(COLOR_BTNFACE));
    ListView_SetTextBkColor(list, ::GetSysColor(COLOR_BTNFACE));
    ::SendDlgItemMessageW(m_hWnd, IDC_IMAGERES_PATH, EM_SETREADONLY, TRUE, 0);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_IMAGERES_BROWSE), FALSE);
    NxdMarkCaptionReadOnly(this);
    editable = FALSE;
  }
  if (!editable) {
    for (UINT id : {UINT(IDC_IMAGERES_ADD), UINT(IDC_IMAGERES_DELETE), UINT(IDOK)})
      ::EnableWindow(::GetDlgItem(m_hWnd, id), FALSE);
  }
  ::SetFocus(list);
  // The focus was just put on the list, and FALSE keeps the dialog manager from moving it.
  return FALSE;
}

// Adds a row at the end for m_images[index]. The caller sorts afterwards, since new rows are not
// placed by ID here.
void CDlgNewImageRes::ListImage(int index, BOOL select) {
  const Qz_ImageItem* image = m_images.GetAt(index);
  if (!image) return;
  HWND list = List();
  LVITEMW item = {};
  item.mask = LVIF_TEXT | LVIF_PARAM;
  item.iItem = ListView_GetItemCount(list);
  item.pszText = const_cast<LPWSTR>(image->GetID().GetString());
  item.lParam = index;
  // The control returns the row's actual position, or -1 on failure, so this value is used for
  // selecting and not the requested one.
  int at = ListView_InsertItem(list, &item);
  if (select && at >= 0) {
    ListView_SetItemState(list, at, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_EnsureVisible(list, at, FALSE);
  }
}

// CompareIds needs the same list that the rows' lParam values index, hence the address of
// m_images.
void CDlgNewImageRes::SortList() { ListView_SortItems(List(), CompareIds, (LPARAM)&m_images); }

// Returns an index into m_images, not a row number, for the first selected row, or -1 when none is
// selected.
int CDlgNewImageRes::SelectedImage() const {
  HWND list = List();
  int at = ListView_GetNextItem(list, -1, LVNI_SELECTED);
  if (at < 0) return -1;
  LVITEMW item = {};
  item.mask = LVIF_PARAM;
  item.iItem = at;
  ListView_GetItem(list, &item);
  return (int)item.lParam;
}

void CDlgNewImageRes::ShowCount() {
  CString text;
  text.Format(L"0/%d", m_images.Count());
  ::SetDlgItemTextW(m_hWnd, IDC_IMAGERES_COUNTER, text);
}

// Drops the old preview first, so an image that cannot be turned into a bitmap leaves an empty
// picture and no size text. The bitmap supplies the dimensions, while m_picture loads the image's
// own bytes for drawing.
void CDlgNewImageRes::ShowPreview(int index) {
  if (m_hPreview) ::DeleteObject(m_hPreview);
  m_hPreview = nullptr;
  ::SetDlgItemTextW(m_hWnd, IDC_IMAGERES_SIZE, L"");
  const Qz_ImageItem* image = m_images.GetAt(index);
  m_picture.Clear();
  if (image) m_hPreview = image->CreateBitmap();
  if (m_hPreview) {
    BITMAP bm = {};
    ::GetObjectW(m_hPreview, sizeof bm, &bm);
    CString text;
    text.Format(L"Size: %d x %d", bm.bmWidth, bm.bmHeight);
    ::SetDlgItemTextW(m_hWnd, IDC_IMAGERES_SIZE, text);
    HDC dc = ::GetDC(m_hWnd);
    m_picture.Load((const BYTE*)image->GetBytes().GetData(), image->GetBytes().GetLength(), image->IsDIB(), dc);
    ::ReleaseDC(m_hWnd, dc);
  }
  ::InvalidateRect(::GetDlgItem(m_hWnd, IDC_IMAGERES_PICTURE), nullptr, TRUE);
}

void CDlgNewImageRes::OnDrawItem(int id, LPDRAWITEMSTRUCT dis) {
  if (id != IDC_IMAGERES_PICTURE) {
    CXTResizeDialog::OnDrawItem(id, dis);
    return;
  }
  RECT area = dis->rcItem;
  ::FillRect(dis->hDC, &area, ::GetSysColorBrush(COLOR_BTNFACE));
  if (m_picture.IsEmpty()) return;
  int w = 0, h = 0;
  m_picture.GetSize(dis->hDC, &w, &h);
  int aw = area.right - area.left, ah = area.bottom - area.top;
  // Limits width and height to the area, then centres the result. A 100 x 50 image in a 300 x 200
  // area is drawn 100 from the left and 75 from the top.
  w = std::min(w, aw);
  h = std::min(h, ah);
  m_picture.Draw(dis->hDC, area.left + (aw - w) / 2, area.top + (ah - h) / 2, w, h);
}

void CDlgNewImageRes::OnItemChanged(NMHDR* header, LRESULT* result) {
  NMLISTVIEW* change = (NMLISTVIEW*)header;
  *result = 0;
  // Reacts only when a row goes from unselected to selected. Without the test on the old state,
  // other state changes of a selected row, such as focus, would load the preview again.
  if ((change->uChanged & LVIF_STATE) && (change->uNewState & LVIS_SELECTED) && !(change->uOldState & LVIS_SELECTED))
    ShowPreview((int)change->lParam);
}

// The result decides what the control does with the typed label: FALSE keeps the old text, TRUE
// takes the new. It starts as FALSE, so each early return refuses the edit, and a null pszText
// means the user cancelled.
void CDlgNewImageRes::OnEndLabelEdit(NMHDR* header, LRESULT* result) {
  NMLVDISPINFOW* info = (NMLVDISPINFOW*)header;
  *result = FALSE;
  if (m_bReadOnly || !info->item.pszText || !*info->item.pszText) return;
  LVITEMW item = {};
  item.mask = LVIF_PARAM;
  item.iItem = info->item.iItem;
  ListView_GetItem(List(), &item);
  int index = (int)item.lParam;
  Qz_ImageItem* image = m_images.GetAt(index);
  if (!image) return;
  CString id = info->item.pszText;
  CString why;
  if (!NxdImageResource::CheckImageId(id, &why)) {
    AskUser(m_hWnd, why, L"Edit images", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (NxdImageResource::FindId(m_images, id, index) >= 0) {
    CString text;
    text.Format(L"Image \"%s\" is already exist in list.", (LPCWSTR)id);
    AskUser(m_hWnd, text, NxdAppTitle(), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // The image gets its new ID only after both checks, just before the label is accepted, so the
  // list text and m_images agree.
  image->SetID(id);
  *result = TRUE;
}

// Works out where file dialogs start: the path box, else the base URL, resolved by WritePath
// against the Start XML's path when there is a project, then cut to its folder.
CString CDlgNewImageRes::StartFolder() const {
  CString path;
  ::GetWindowTextW(::GetDlgItem(m_hWnd, IDC_IMAGERES_PATH), path.GetBuffer(MAX_PATH), MAX_PATH);
  // Has to follow the direct write into the buffer, so that the string learns its new length
  // before IsEmpty is asked.
  path.ReleaseBuffer();
  if (path.IsEmpty()) path = WithoutFileScheme(m_setup.baseUrl);
  if (m_setup.project) path = NxdImageResource::WritePath(path, m_setup.project->m_strStartXml);
  return FolderOf(path);
}

// Only changes the text in the path box; the resource file itself is written by OnOK. Cancelling
// leaves the box as it was.
void CDlgNewImageRes::OnBrowsePath() {
  CString path;
  GetDlgItemText(IDC_IMAGERES_PATH, path);
  if (path.IsEmpty()) path = WithoutFileScheme(m_setup.baseUrl);
  if (m_setup.project) path = NxdImageResource::WritePath(path, m_setup.project->m_strStartXml);
  if (!g_saveFile(m_hWnd, L"Save image resource file as ...", kResFilter, L"res", path)) return;
  // The extension is checked again because a chooser set through SetChoosers may return a path
  // without one.
  if (NxdImageResource::ExtOfFile(path).IsEmpty()) path += L".res";
  ::SetDlgItemTextW(m_hWnd, IDC_IMAGERES_PATH, path);
}

void CDlgNewImageRes::OnAdd() {
  std::vector<CString> files;
  if (g_openFiles(m_hWnd, StartFolder(), files)) AddFiles(files);
}

// Each file is handled on its own, so one that cannot be read or is already in the list does not
// stop the rest. Unreadable files go to the message output, duplicates are reported at once, and
// files that cannot be used are collected for a single message at the end.
void CDlgNewImageRes::AddFiles(const std::vector<CString>& files) {
  std::vector<CString> setAside;
  for (const CString& file : files) {
    Qz_Buffer bytes;
    if (Qz_File::ReadFile(file, bytes) < 0) {
      CString text;
      // %S prints the buffer as narrow text inside the wide format string.
      text.Format(L"File: %s, %S", (LPCWSTR)file, bytes.GetData());
      GetShellServices()->PrintMessage(text);
      continue;
    }
    std::vector<int> added;
    std::vector<CString> skipped;
    // One file may add several images, so the new indexes and the IDs left out come back in two
    // lists.
    int done = NxdImageResource::InsertFile(m_images, file, bytes, &added, &skipped);
    if (done == kImageDuplicate) {
      CString text;
      text.Format(L"Image \"%s\" is already exist in list.", (LPCWSTR)NxdImageResource::IdOfFile(file));
      AskUser(m_hWnd, text, NxdAppTitle(), MB_OK | MB_ICONEXCLAMATION);
      continue;
    }
    if (done == kImageUndecodable || done == kImageBadResource) {
      setAside.push_back(file);
      continue;
    }
    for (const CString& id : skipped) {
      CString text;
      text.Format(L"Image \"%s\" is already exist in list.", (LPCWSTR)id);
      AskUser(m_hWnd, text, NxdAppTitle(), MB_OK | MB_ICONEXCLAMATION);
    }
    HWND list = List();
    for (int index : added) {
      // Clears the old selection before each new row, so after several additions only the last one
      // is selected.
      for (int i = ListView_GetNextItem(list, -1, LVNI_SELECTED); i >= 0; i = ListView_GetNextItem(list, i, LVNI_SELECTED))
        ListView_SetItemState(list, i, 0, LVIS_SELECTED);
      ListImage(index, TRUE);
    }
    // Sorting moves the rows but keeps their lParam values, so the new indexes stay valid.
    SortList();
  }
  if (!setAside.empty())
    AskUser(m_hWnd, NxdImageResource::SetAsideMessage(setAside), L"Insert new images", MB_OK | MB_ICONEXCLAMATION);
  ShowCount();
}

// Asks about each selected row in turn, taking the first one still selected on every pass.
// Answering anything but Yes ends the whole run, and images already confirmed stay deleted.
void CDlgNewImageRes::OnDelete() {
  HWND list = List();
  int last = -1;
  for (int at = ListView_GetNextItem(list, -1, LVNI_SELECTED); at >= 0; at = ListView_GetNextItem(list, -1, LVNI_SELECTED)) {
    ListView_SetItemState(list, at, 0, LVIS_SELECTED);
    // Remembered even if the user then declines, so that the same row is selected again at the
    // end.
    last = at;
    LVITEMW item = {};
    item.mask = LVIF_PARAM;
    item.iItem = at;
    ListView_GetItem(list, &item);
    int index = (int)item.lParam;
    const Qz_ImageItem* image = m_images.GetAt(index);
    if (!image) break;
    CString question;
    question.Format(L"Delete the [%s] image from list ?", image->GetID().GetString());
    if (AskUser(m_hWnd, question, NxdAppTitle(), MB_YESNO | MB_ICONQUESTION) != IDYES) break;
    if (m_hPreview) ::DeleteObject(m_hPreview);
    m_hPreview = nullptr;
    m_images.Remove(image->GetID());
    ListView_DeleteItem(list, at);
    // Removing an image moves the later ones down by one in m_images, so the rows must follow.
    // After index 2 is deleted, lParam 3 becomes 2 and 4 becomes 3; without this, rows would show
    // and delete the wrong image.
    for (int i = 0; i < ListView_GetItemCount(list); ++i) {
      LVITEMW other = {};
      other.mask = LVIF_PARAM;
      other.iItem = i;
      ListView_GetItem(list, &other);
      if (other.lParam > index) {
        other.lParam -= 1;
        ListView_SetItem(list, &other);
      }
    }
  }
  int count = ListView_GetItemCount(list);
  if (count > 0) {
    // The next row has moved into the deleted one's place, so the same position is used if it
    // exists, otherwise row 0. With five rows, deleting row 2 selects row 2, and deleting row 4
    // selects row 0.
    int at = last >= 0 && last < count ? last : 0;
    ListView_SetItemState(list, at, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  } else {
    // With no row left to select, no notification comes to refresh the preview, so it is cleared
    // by hand.
    m_picture.Clear();
    ::SetDlgItemTextW(m_hWnd, IDC_IMAGERES_SIZE, L"");
    ::InvalidateRect(::GetDlgItem(m_hWnd, IDC_IMAGERES_PICTURE), nullptr, TRUE);
  }
  ShowCount();
}

void CDlgNewImageRes::OnExportOne() {
  // With no selection the index is -1, and the null check that follows ends the export.
  const Qz_ImageItem* image = m_images.GetAt(SelectedImage());
  if (!image) return;
  CString path = NxdWithBackslash(StartFolder()) + NxdImageResource::ExportName(*image);
  CString ext(image->GetExt().GetString());
  if (!g_saveFile(m_hWnd, L"Save As Image", L"Bmp File\0*.bmp\0All Files (*.*)\0*.*\0", ext, path)) return;
  // Covers a returned path that still has no extension.
  if (NxdImageResource::ExtOfFile(path).IsEmpty()) path += L".Bmp";
  if (!NxdImageResource::ExportImage(*image, path)) {
    GetShellServices()->PrintMessage(L"File save error : " + path);
    AskUser(m_hWnd, L"File save error : " + path, L"Save As Image", MB_OK | MB_ICONEXCLAMATION);
  }
}

void CDlgNewImageRes::OnExportAll() {
  if (m_images.Count() == 0) return;
  CString folder = StartFolder();
  if (!g_folder(m_hWnd, L"Save As Images", folder)) return;
  CString error;
  // Problems are gathered in error and shown in one message after the export, and an empty string
  // means there is nothing to report.
  NxdImageResource::ExportAll(m_images, folder, &error);
  if (!error.IsEmpty()) AskUser(m_hWnd, error, L"Save As Images", MB_OK | MB_ICONEXCLAMATION);
}

// Writes the resource file first and the Start XML second, so a failed file write leaves the XML
// untouched. The file goes to the path resolved by WritePath, but the XML records the path as
// typed. Without a project or Start XML, writing the file is enough for success.
BOOL CDlgNewImageRes::WriteResource(const CString& typed) {
  ProjectRecord* project = m_setup.project;
  CString path = NxdImageResource::WritePath(typed, project ? CString(project->m_strStartXml) : CString());
  CString error;
  if (!NxdImageResource::Write(path, m_images, &error)) {
    AskUser(m_hWnd, error, NxdAppTitle(), MB_OK | MB_ICONSTOP);
    return FALSE;
  }
  // Set as soon as the file exists, so it is filled in even if the XML step below fails.
  m_strWrittenPath = path;
  if (!project || !project->GetStartXml()) return TRUE;
  // the owner's Resource as it was, should the save fail
  Qz_DOMElement* owner = NxdImageResource::ResourceOwner(project->GetStartXml(), m_setup.group);
  NxdKeptSection kept(owner, L"Resource");
  if (!NxdImageResource::SetResourceElement(project->GetStartXml(), m_setup.group, typed)) {
    AskUser(m_hWnd, L"The Start XML has no place for the image resource.", NxdAppTitle(),
            MB_OK | MB_ICONSTOP);
    return FALSE;
  }
  if (!NxdSaveStartXmlKept(m_hWnd, project, &m_bHeld, &kept)) return FALSE;
  // Reached only after the XML save succeeded; the other ways out leave the flag FALSE.
  m_bStartXmlSaved = TRUE;
  return TRUE;
}

// A failed check, write or confirmation returns with the dialog open and the caller's list
// unchanged, because m_images is handed back last.
void CDlgNewImageRes::OnOK() {
  if (m_bReadOnly) return;
  CString typed;
  GetDlgItemText(IDC_IMAGERES_PATH, typed);
  typed.Trim();
  if (!m_setup.formImages) {
    if (typed.IsEmpty()) {
      GetDlgItem(IDC_IMAGERES_PATH)->SetFocus();
      return;
    }
    if (!NxdImageResource::CheckFileName(typed, kNameNoSpecial | kNameMessageBox)) {
      GetDlgItem(IDC_IMAGERES_PATH)->SetFocus();
      return;
    }
    if (!WriteResource(typed)) {
      GetDlgItem(IDC_IMAGERES_PATH)->SetFocus();
      return;
    }
    m_strTypedPath = typed;
  } else if (m_setup.closeFormWindow) {
    int answer = AskUser(m_hWnd, L"This operation will close the child window associated with this image item.\nContinue ?",
                         NxdAppTitle(), MB_YESNO | MB_ICONQUESTION);
    // The callback runs only after a Yes, and its false result also keeps the dialog open.
    if (answer != IDYES || !m_setup.closeFormWindow()) return;
  }
  if (m_setup.edited) *m_setup.edited = m_images;
  EndDialog(IDOK);
}

void CDlgNewImageRes::OnCancel() { EndDialog(IDCANCEL); }

// Handles are set to null after deletion because the destructor runs the same cleanup later.
void CDlgNewImageRes::OnDestroy() {
  if (m_hPreview) ::DeleteObject(m_hPreview);
  m_hPreview = nullptr;
  m_picture.Clear();
  ReleaseHold();
  CXTResizeDialog::OnDestroy();
}

// Called from OnDestroy and again from the destructor; m_bHeld goes by address and tells whether
// this dialog took a hold.
void CDlgNewImageRes::ReleaseHold() {
  NxdReleaseStartXml(m_setup.project, &m_bHeld);
}
