/*
 * Shows the component images as icons and returns the chosen one as a number in m_nImage. The
 * result comes either from a list selection through OnOK, which does nothing without one, or from
 * OnSelectOther, which runs the picker in g_picker and lets AddUserImage store the new icon. Both
 * routes end the dialog with IDOK. The picker is one setting shared by all dialogs of this class.
 */
#include "CDlgComponentSelImage.h"

#include <commctrl.h>

#include "CIconDialog.h"
#include "NxdComponentImages.h"
#include "QzRegCompList.h"

namespace {

// The shell's icon picker.
BOOL ShellIconPicker(HWND owner, CString& file, int& index) {
  // An index of -1, as before the first pick, opens the picker at icon 0. file and index change
  // only on IDOK.
  CIconDialog picker(file, index < 0 ? 0 : index, CWnd::FromHandle(owner));
  if (picker.DoModal() != IDOK) return FALSE;
  file = picker.m_szFileName;
  index = picker.m_nIconIndex;
  return TRUE;
}

CDlgComponentSelImage::IconPickerFn g_picker = ShellIconPicker;

CString SystemShell32() {
  wchar_t system[MAX_PATH] = {};
  GetSystemDirectoryW(system, MAX_PATH);
  return CString(system) + L"\\Shell32.dll";
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgComponentSelImage, CXTResizeDialog)
  ON_BN_CLICKED(IDC_COMP_IMAGE_OTHER, &CDlgComponentSelImage::OnSelectOther)
END_MESSAGE_MAP()

CDlgComponentSelImage::CDlgComponentSelImage(CWnd* parent, NxdComponentImages* images)
    : CXTResizeDialog(IDD, parent),
      m_nImage(-1),
      m_strIconFile(SystemShell32()),
      m_nIconIndex(-1),
      m_nUserIndex(-1),
      m_images(images ? *images : GetComponentImages()),
      m_hList(nullptr),
      m_hIcon(nullptr) {}

CDlgComponentSelImage::~CDlgComponentSelImage() {
  if (m_hIcon) DestroyIcon(m_hIcon);
  if (m_hList) ImageList_Destroy(m_hList);
}

void CDlgComponentSelImage::SetIconPicker(IconPickerFn picker) { g_picker = picker ? picker : ShellIconPicker; }

int CDlgComponentSelImage::ImageResult(int number, int standardCount) {
  // With 40 standard images, number 39 stays 39, 40 becomes 10000 and 42 becomes 10002.
  return number >= standardCount ? NXD_COMPONENT_USER_IMAGE_BASE + (number - standardCount) : number;
}

BOOL CDlgComponentSelImage::OnInitDialog() {
  CXTResizeDialog::OnInitDialog();
  for (UINT id : {UINT(IDC_COMP_IMAGE_OTHER), UINT(IDOK), UINT(IDCANCEL)})
    SetResize(id, TkAnchor::BottomRight, TkAnchor::BottomRight);
  SetResize(IDC_COMP_IMAGE_LIST, TkAnchor::TopLeft, TkAnchor::BottomRight);
  AutoPlacement(L"ComponentSelImage");

  // image i of the list is image number i
  m_hList = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 64, 16);
  for (int i = 0; i < m_images.GetStandardCount(); ++i) ImageList_AddIcon(m_hList, m_images.GetStandardIcon(i));
  for (int k = 0; k < m_images.GetUserCount(); ++k) {
    HICON icon = m_images.ExtractUserIcon(k);
    ImageList_AddIcon(m_hList, icon);
    if (icon) DestroyIcon(icon);
  }
  HWND list = ::GetDlgItem(m_hWnd, IDC_COMP_IMAGE_LIST);
  ListView_SetImageList(list, m_hList, LVSIL_NORMAL);
  ListView_SetImageList(list, m_hList, LVSIL_SMALL);
  // the pointer (image 0) is not offered
  int last = ImageList_GetImageCount(m_hList) - 1;
  for (int number = 1; number <= last; ++number) {
    LVITEMW item = {};
    item.mask = LVIF_IMAGE | LVIF_PARAM | LVIF_TEXT;
    // Leaving out image 0 shifts the rows by one: row 0 shows image 1. lParam carries the real
    // number for OnOK.
    item.iItem = number - 1;
    item.pszText = const_cast<LPWSTR>(L"");
    item.iImage = number;
    item.lParam = number;
    ListView_InsertItem(list, &item);
  }
  return TRUE;
}

void CDlgComponentSelImage::OnOK() {
  HWND list = ::GetDlgItem(m_hWnd, IDC_COMP_IMAGE_LIST);
  int selected = ListView_GetNextItem(list, -1, LVNI_SELECTED);
  if (selected < 0) return;
  LVITEMW item = {};
  item.mask = LVIF_PARAM;
  item.iItem = selected;
  ListView_GetItem(list, &item);
  m_nImage = ImageResult((int)item.lParam, m_images.GetStandardCount());
  EndDialog(IDOK);
}

void CDlgComponentSelImage::OnSelectOther() {
  CString file = m_strIconFile;
  int index = m_nIconIndex;
  if (g_picker(m_hWnd, file, index)) {
    m_strIconFile = file;
    m_nIconIndex = index;
    AddUserImage();
  }
  // Closes with IDOK even when the picker was cancelled or nothing was added; the caller can tell
  // by m_nImage still being -1.
  EndDialog(IDOK);
}

int CDlgComponentSelImage::AddUserImage() {
  HICON icon = m_strIconFile.IsEmpty() ? m_images.ExtractUserIcon(m_nIconIndex)
                                       : NxdComponentImages::LoadFileIcon(m_strIconFile, m_nIconIndex);
  if (!icon) return -1;
  int k = m_images.AddUserIcon(icon);
  if (k < 0 || !m_images.RecordUserIcon(m_strIconFile, m_nIconIndex, k)) {
    DestroyIcon(icon);
    return -1;
  }
  // The results are set only once the image is recorded, so a failure leaves them as they were.
  // The icon then belongs to the dialog, and its destructor frees it.
  if (m_hIcon) DestroyIcon(m_hIcon);
  m_hIcon = icon;
  m_nUserIndex = k;
  m_nImage = NXD_COMPONENT_USER_IMAGE_BASE + k;
  return m_nImage;
}
