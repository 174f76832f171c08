/*
 * Chooses between an application's own about form and the built-in box, then fills the box.
 * SimulatorShowAbout reads the frame's attributes first and runs the platform dialog when they
 * name a user-defined form; otherwise it runs CAboutDlg modally. OnInitDialog takes text, logo and
 * version from the same frame, or built-in values when the frame has no window. The logo it leaves
 * in m_logo is what OnPaint draws.
 */
#include "CAboutDlg.h"

#include "MainFrm.h"
#include "QzAboutText.h"
#include "QzPlatformDialog.h"
#include "QzRuntimeHost.h"
#include "SimulatorAboutRes.h"

#include <qz/QzPlatformUtil.h>
#include <qz/QzRuntimeDispids.h>

namespace {
// The maker's site behind the "Powered by" line.
const wchar_t kMakerSite[] = L"https://orvantek.example/";
const wchar_t kBuiltInText[] = L"Velquin Simulator\nVersion 3.20U";

// "true" in any letter case or exactly "1" counts; an empty value is false, which turns scrolling
// off in OnInitDialog.
bool IsTrueText(const CString& s) { return s.CompareNoCase(L"TRUE") == 0 || s == L"1"; }
const COLORREF kLogoKey = RGB(0, 128, 128);  // drawn transparent

// A copy of the application's named image; the runtime's own is given back
// at once. Null when the application has no such image.
HBITMAP CopyApplicationImage(CMainFrame* frame, const CString& image) {
  HBITMAP copy = nullptr;
  QzRtWithImage(frame->PControl(), frame->FrameName(), image, [&](HBITMAP bitmap, const BITMAP&) {
    // The copy is the caller's to delete and outlives the callback, whose bitmap is only lent. If
    // the callback does not run, the result stays null.
    copy = (HBITMAP)::CopyImage(bitmap, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
  });
  return copy;
}
}  // namespace

BEGIN_MESSAGE_MAP(CAboutDlg, CDialog)
  ON_WM_PAINT()
END_MESSAGE_MAP()

CAboutDlg::CAboutDlg(CMainFrame* frame, CWnd* parent) : CDialog(IDD_ABOUTBOX, parent), m_frame(frame) {}

CAboutDlg::~CAboutDlg() {
  // Both sources of m_logo hand over an unshared bitmap, so one delete fits either.
  if (m_logo) ::DeleteObject(m_logo);
}

// An AboutImage naming an image the application does not have leaves the
// box without a logo.
void CAboutDlg::LoadLogo(const CString& aboutImage) {
  if (!aboutImage.IsEmpty()) {
    // The starting position 15, 35 goes in, and the position that comes back is where OnPaint
    // draws.
    const QzAboutImage image = QzAboutImageOf((LPCWSTR)aboutImage, m_logoX, m_logoY);
    m_logoX = image.x, m_logoY = image.y;
    if (!image.name.empty() && m_frame && m_frame->PControl().m_hWnd)
      m_logo = CopyApplicationImage(m_frame, image.name.c_str());
    // Any non-empty attribute ends here, so the built-in logo appears only for an empty one.
    return;
  }
  m_logo = (HBITMAP)::LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDB_LOGO), IMAGE_BITMAP, 0, 0,
                                 LR_CREATEDIBSECTION);
}

void CAboutDlg::FillAboutText(const CString& text) {
  for (const QzAboutLine& line : QzSplitAboutText((LPCWSTR)text))
    m_text.AddLine(line.text.c_str(), line.link.c_str(), line.third.c_str());
}

BOOL CAboutDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_text.SubclassDlgItem(IDC_ABOUT_SCROLL, this);
  // Subclassing makes the link read its caption from the dialog's control; SetLink below sets only
  // the target, not the visible words.
  m_link.SubclassDlgItem(IDC_ABOUT_LINK, this);
  m_link.SetLink(kMakerSite);
  if (!m_frame || !m_frame->m_hWnd) {
    LoadLogo(L"");
    FillAboutText(kBuiltInText);
    return TRUE;
  }
  CWnd& p = m_frame->PControl();
  const CString& name = m_frame->FrameName();
  m_text.SetNoScroll(!IsTrueText(QzRtFrameAttribute(p, name, L"AboutScroll")));
  const CString text = QzRtFrameAttribute(p, name, L"AboutString");
  FillAboutText(text.IsEmpty() ? CString(kBuiltInText) : text);
  LoadLogo(QzRtFrameAttribute(p, name, L"AboutImage"));
  const CString version = QzRtFrameAttribute(p, name, L"Version");
  SetDlgItemTextW(IDC_ABOUT_VERSION, L"Ver " + version);
  return TRUE;
}

void CAboutDlg::OnPaint() {
  // Constructed even without a logo, because it validates the window; otherwise WM_PAINT would
  // keep coming.
  CPaintDC dc(this);
  dc.SetBkMode(OPAQUE);
  dc.SetBkColor(::GetSysColor(COLOR_MENU));
  if (m_logo) DrawTransparentBitmap(dc.m_hDC, m_logo, m_logoX, m_logoY, kLogoKey);
}

void SimulatorShowAbout(CMainFrame* frame) {
  if (frame && frame->m_hWnd) {
    CWnd& p = frame->PControl();
    const CString& name = frame->FrameName();
    const CString type = QzRtFrameAttribute(p, name, L"AboutDlgType");
    const CString text = QzRtFrameAttribute(p, name, L"AboutString");
    const QzAboutForm about = QzAboutFormOf((LPCWSTR)type, (LPCWSTR)text);
    // A user-defined type without a form name falls through to the standard box.
    if (about.userDefined && !about.form.empty()) {
      CWnd* parent = CWnd::GetActiveWindow();
      Qz_PlatformDialog dialog(frame, parent ? parent : frame);
      dialog.Prepare(about.form.c_str(), L"", L"", -1, -1, about.width, about.height, TRUE, nullptr,
                     frame->StartXml());
      dialog.RunModal();
      return;
    }
  }
  CAboutDlg box(frame, frame);
  box.DoModal();
}
