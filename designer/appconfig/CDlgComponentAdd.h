// "Add new component": one component type for the project's list, an
// ActiveX control registered on the machine ("Active X Controls") or a
// component module of the component folder ("Wrapped Component"). The
// dialog writes nothing; the caller reads the results after "&Insert".
#pragma once
#include <mfclayer.h>
#include <tk/resize.h>

#include <vector>

#include "NxdAppConfigRes.h"
#include "NxdComponentAdd.h"

class NxdComponentImages;

class CDlgComponentAdd : public CXTResizeDialog {
 public:
  enum { IDD = IDD_COMPONENT_ADD };
  // images: the component images (the designer's set by default);
  // componentFolder: where component modules are looked for.
  CDlgComponentAdd(CWnd* parent, LPCWSTR componentFolder, NxdComponentImages* images = nullptr);
  ~CDlgComponentAdd() override;

  NxdComponentAddResult m_result;

  // The pages (children of the tab control) once the dialog is open.
  HWND GetActiveXPage() const { return m_hActiveX; }
  HWND GetWrappedPage() const { return m_hWrapped; }
  // The controls listed, in list order of their item data.
  const std::vector<NxdActiveXControl>& GetControls() const { return m_controls; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnDestroy();
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnTabChange(NMHDR* header, LRESULT* result);
  afx_msg void OnImage();
  afx_msg void OnIdChange();
  afx_msg void OnTooltipChange();
  DECLARE_MESSAGE_MAP()

 private:
  static INT_PTR CALLBACK PageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
  HWND MakePage(UINT id);
  void PlacePages();
  void FillControls();
  void FillModules();
  void SortControls(int column);
  void ControlSelected(int item);
  void ModuleChosen();
  void SetImageButton(HICON icon);
  const NxdActiveXControl* ControlOfItem(int item) const;

  CString m_componentFolder;
  NxdComponentImages& m_images;
  HWND m_hActiveX, m_hWrapped;
  std::vector<NxdActiveXControl> m_controls;
  int m_sortDirection[3];  // per column: 1 ascending last, -1 descending last, 0 none
  CString m_typedId, m_typedTitle;
  BOOL m_bProposing;
  HICON m_hButtonIcon;  // an icon extracted for the button (owned), else null
};
