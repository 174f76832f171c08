#include "NxdStyleEditor.h"

#include <qz/QzFile.h>

#include "CDlgNewStyle.h"
#include <commctrl.h>

#include "MainFrm.h"
#include "NxdExplorerItems.h"
#include "NxdApp.h"
#include "resource.h"

namespace {

// The sample form: the program folder's copy written anew from the
// program's own, so that an edited file does not change the preview.
std::wstring SampleFormText() {
  std::wstring path = theApp.m_programFolder + L"\\nxd_form.xml";
  Qz_File::Delete(path.c_str());
  std::string bytes;
  if (!theApp.LoadTemplateFile(path, IDR_HTML_FORM, bytes) || bytes.empty()) return std::wstring();
  return Qz_WString(bytes.data(), (int)bytes.size(), CP_UTF8).GetString();
}

}  // namespace

int NxdRunStyleEditor(CWnd* parent, ProjectRecord* project, LPCWSTR select) {
  if (!project) return IDCANCEL;
  NxdStylePreviewSetup preview;
  preview.startXml = theApp.m_programFolder + L"\\nxd_ci_main.xml";
  preview.formXml = SampleFormText();
  preview.cacheFolder = theApp.m_cacheFolder;
  preview.scriptFolder = theApp.m_scriptFolder;
  preview.componentFolder = theApp.m_componentFolder;
  CDlgNewStyle dialog(parent, project, select);
  dialog.SetPreview(preview);
  NxdStyleIcons icons;
  // the style items' tree image, the kind's own
  HIMAGELIST tree = theApp.m_treeImages.GetSafeHandle();
  icons.item = tree ? ImageList_GetIcon(tree, kExpStyle, ILD_NORMAL) : nullptr;
  icons.add = theApp.GetButtonIcon(0);
  icons.remove = theApp.GetButtonIcon(1);
  icons.copy = theApp.GetButtonIcon(2);
  dialog.SetIcons(icons);
  int answer = (int)dialog.DoModal();
  if (icons.item) ::DestroyIcon(icons.item);
  if (answer == IDOK && g_pMainFrame) g_pMainFrame->ApplyFormFonts();
  return answer;
}
