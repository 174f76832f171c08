// The colour dialog.
#include <tk/controls.h>

IMPLEMENT_DYNAMIC(CXTColorDialog, CColorDialog)

CXTColorDialog::CXTColorDialog(COLORREF newColor, COLORREF currentColor, DWORD flags, CWnd* parent)
    : CColorDialog(newColor, flags | CC_FULLOPEN | CC_RGBINIT, parent), m_clrCurrent(currentColor) {}
CXTColorDialog::~CXTColorDialog() = default;

INT_PTR CXTColorDialog::DoModal() {
  // Modal to the active window of the application when no parent was given.
  if (!m_pParentWnd) m_pParentWnd = CWnd::GetSafeOwner(nullptr);
  return CColorDialog::DoModal();
}

