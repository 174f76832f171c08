// The frame of an application whose language reads right to left: the
// frame is mirrored, and so are the windows it made before it knew the
// language (its dock sites and status bar), which would otherwise keep
// their rows and panes left to right inside a mirrored frame.
#include "MainFrm.h"

#include "QzFrameLanguage.h"
#include "QzRuntimeHost.h"

void CMainFrame::ApplyLanguageLayout() {
  const CString language = QzRtFrameAttribute(m_p, m_frameName, L"Language");
  const CString codePage = QzRtFrameAttribute(m_p, m_frameName, L"CodePage");
  m_rightToLeft = QzFrameIsRightToLeft(language, codePage);
  if (!m_rightToLeft) return;
  ModifyStyleEx(WS_EX_NOINHERITLAYOUT, WS_EX_LAYOUTRTL);
  for (UINT site : {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_LEFT, AFX_IDW_DOCKBAR_RIGHT})
    if (CControlBar* dock = GetControlBar(site)) dock->ModifyStyleEx(WS_EX_NOINHERITLAYOUT, WS_EX_LAYOUTRTL);
  if (m_status.m_hWnd) m_status.ModifyStyleEx(WS_EX_NOINHERITLAYOUT, WS_EX_LAYOUTRTL);
  RecalcLayout();
}
