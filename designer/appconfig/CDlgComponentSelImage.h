// "Select component image": the standard component images and the user
// images as icons, or an icon from any file added as a new user image.
#pragma once
#include <mfclayer.h>
#include <tk/resize.h>

#include "NxdAppConfigRes.h"

class NxdComponentImages;

class CDlgComponentSelImage : public CXTResizeDialog {
 public:
  enum { IDD = IDD_COMPONENT_SEL_IMAGE };
  explicit CDlgComponentSelImage(CWnd* parent = nullptr, NxdComponentImages* images = nullptr);
  ~CDlgComponentSelImage() override;

  // The icon picker run by "Select from other" on the dialog's file and
  // index (TRUE: a new file and index chosen). The default is the shell's.
  typedef BOOL (*IconPickerFn)(HWND owner, CString& file, int& index);
  static void SetIconPicker(IconPickerFn picker);

  // The result of an image number: a user image (N + k) gives 10000 + k.
  static int ImageResult(int number, int standardCount);
  // Adds the icon of the dialog's file and index (the user image at the
  // index when the file is empty) as a user image and records it in the
  // user icon document; the new result, or -1 when nothing was recorded.
  int AddUserImage();

  int m_nImage;          // the result: below 10000 standard, 10000 + k user image k, -1 none
  CString m_strIconFile;  // the system folder + "\Shell32.dll" at first
  int m_nIconIndex;
  int m_nUserIndex;  // the user image this dialog added, -1

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnSelectOther();
  DECLARE_MESSAGE_MAP()

 private:
  NxdComponentImages& m_images;
  HIMAGELIST m_hList;
  HICON m_hIcon;  // the icon last added
};
