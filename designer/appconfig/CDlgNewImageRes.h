// "Edit & Make Image Resource (.Res)": edits one image list (the project's
// images, an application group's or a form's) on a copy of its own. OK
// writes the .res file and registers it in the Start XML (not for a
// form's images, which are handed back), Cancel changes nothing.
#pragma once
#include <mfclayer.h>
#include <qz/QzImage.h>
#include <tk/resize.h>

#include <functional>
#include <vector>

#include "CExternPicture.h"
#include "NxdAppConfigRes.h"

class ProjectRecord;

// What the opener gives the dialog.
struct NxdImageResSetup {
  ProjectRecord* project = nullptr;      // the current project (its Start XML is held while open)
  CString group;                         // the application group's prefix; empty for the project
  CString baseUrl;                       // the group's base URL or the project's resource URL
  Qz_ImageItemList* edited = nullptr;    // the list being edited; null when a resource is made
  BOOL formImages = FALSE;               // a form's own images: no .res is written
  CString formPath;                      // shown in the path edit for a form's images
  CString preselect;                     // the ID of the image to select
  CString savePath;                      // the preset save path
  BOOL childWindowsOpen = FALSE;         // a form or script window is open
  // For a form's images whose window is open: closes it (FALSE when the
  // form refused). Absent when no window is open.
  std::function<BOOL()> closeFormWindow;
};

class CDlgNewImageRes : public CXTResizeDialog {
 public:
  enum { IDD = IDD_NEW_IMAGE_RES };
  CDlgNewImageRes(CWnd* parent, const NxdImageResSetup& setup);
  ~CDlgNewImageRes() override;

  // The file choosers (open several images, save one file, pick a folder),
  // the system's dialogs by default; TRUE with the choice.
  typedef BOOL (*OpenFilesFn)(HWND owner, LPCWSTR folder, std::vector<CString>& files);
  typedef BOOL (*SaveFileFn)(HWND owner, LPCWSTR title, LPCWSTR filter, LPCWSTR ext, CString& path);
  typedef BOOL (*FolderFn)(HWND owner, LPCWSTR title, CString& folder);
  static void SetChoosers(OpenFilesFn open, SaveFileFn save, FolderFn folder);

  // Adds files as the Add button does (tests and drops use it too).
  void AddFiles(const std::vector<CString>& files);

  // After OK: the path as typed and as written (absolute), and whether the
  // Start XML was saved.
  CString m_strTypedPath;
  CString m_strWrittenPath;
  BOOL m_bStartXmlSaved;
  // The dialog's own images (the edited list's copy).
  const Qz_ImageItemList& GetImages() const { return m_images; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnDestroy();
  afx_msg void OnDrawItem(int id, LPDRAWITEMSTRUCT dis);
  afx_msg void OnItemChanged(NMHDR* header, LRESULT* result);
  afx_msg void OnEndLabelEdit(NMHDR* header, LRESULT* result);
  afx_msg void OnBrowsePath();
  afx_msg void OnAdd();
  afx_msg void OnDelete();
  afx_msg void OnExportOne();
  afx_msg void OnExportAll();
  DECLARE_MESSAGE_MAP()

 private:
  HWND List() const { return ::GetDlgItem(m_hWnd, IDC_IMAGERES_LIST); }
  // The tool tips of the path button and the buttons under the list.
  void AddButtonTips();
  void ListImage(int index, BOOL select);
  void SortList();
  int SelectedImage() const;
  void ShowPreview(int index);
  void ShowCount();
  CString StartFolder() const;
  BOOL WriteResource(const CString& typed);
  void ReleaseHold();

  NxdImageResSetup m_setup;
  Qz_ImageItemList m_images;
  CExternPicture m_picture;
  HBITMAP m_hPreview;
  BOOL m_bHeld;
  BOOL m_bReadOnly;
};
