// Tools > Options: runs the dialog and, after OK, writes the options and
// hands the new values to the open windows.
#include "MainFrm.h"
#include "NxdAdaptorScan.h"
#include "NxdApp.h"
#include "NxdBarMessage.h"
#include "NxdDlgOptions.h"
#include "NxdEditorView.h"
#include "NxdProtocolModules.h"
#include "resource.h"

void CNxd320App::OnToolsOptions() {
  NxdOptionsContext ctx;
  // The dialog works on m_options through this pointer, so after OK the new values are already in
  // place.
  ctx.options = &m_options;
  ctx.programFolder = m_programFolder;
  ctx.scmFound = ScmAdaptorsAtStart().found;
  ctx.print = [](const std::wstring& text) { theApp.PrintMessage(L"%s", text.c_str()); };
  ctx.showScmBar = [](bool on) {
    if (CTkToolBar* bar = g_pMainFrame ? g_pMainFrame->GetToolBar(IDR_TOOLBAR_SCM) : nullptr) bar->SetVisible(on);
  };
  // Copied before the dialog runs, because afterwards the old value is gone and the change could
  // not be detected.
  int treeTitles = m_options.showtreetitle;
  CDlgOptions dialog(m_pMainWnd, ctx);
  if (dialog.DoModal() != IDOK) return;
  std::wstring error;
  // A failed write is only reported; the open windows still get the new values for this session.
  if (!NxdStoreOptionsAfterOk(m_place, m_options, &error)) PrintMessage(L"%s\n", error.c_str());
  if (!g_pMainFrame) return;
  if (CBarMessage* bar = g_pMainFrame->GetOutputBar()) bar->ApplyEditorSettingsAll();
  NxdApplyEditorStylesBelow(g_pMainFrame->m_hWnd);
  if (treeTitles != m_options.showtreetitle && !g_pMainFrame->GetCurrentProjectName().empty())
    g_pMainFrame->GetProjectBar().RefreshFormTitles();
}
