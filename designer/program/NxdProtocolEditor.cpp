/*
 * Gathers what the protocol dialog needs and runs it modally on one project. The adaptor file
 * names sit in a cache that lasts as long as the process; while it is empty, a daemon dialog is
 * asked to fill it, and if that gives no answer the user decides about probing. Drivers and
 * charset names are read anew for each run. Everything travels to the dialog in one setup
 * structure, completed before the dialog is constructed.
 */
#include "NxdProtocolEditor.h"

#include <qz/QzXml.h>

#include "CDlgNewProtocol.h"
#include "MainFrm.h"
#include "NxdApp.h"
#include "NxdDaemonDialogs.h"
#include "NxdDlgOptionsRules.h"
#include "NxdProject.h"
#include "resource.h"

namespace {

// A file that cannot be loaded or parsed gives an empty list, and the editor still opens.
NxdDriverList ReadDrivers() {
  std::string bytes;
  if (!theApp.LoadTemplateFile(theApp.m_programFolder + L"\\nxd_dbadaptor.xml", IDR_HTML_DBADAPTOR, bytes))
    return NxdDriverList();
  Qz_XmlDOM doc(65001);
  if (!doc.LoadXML(bytes.data(), (int)bytes.size())) return NxdDriverList();
  return ReadDriverList(&doc);
}

std::vector<std::wstring> CharsetNames() {
  int count = 0;
  const NxdCharsetEntry* table = NxdCharsetTable(&count);
  std::vector<std::wstring> names;
  for (int i = 0; i < count; ++i) names.push_back(table[i].name);
  return names;
}

// With nothing found yet the daemon reads the component folder; without an
// answer from it the user says whether the modules may run in here.
bool FindAdaptorFiles(CWnd* parent, std::vector<std::wstring>& cache) {
  // The result is the dialog's probe flag, not a report of whether adaptors were found: a filled
  // cache answers true without starting the daemon.
  if (!cache.empty()) return true;
  NxdReadingSettings settings;
  settings.componentFolder = theApp.m_componentFolder;
  // The text goes in as an argument of "%s", so a percent sign in it is not taken for a format.
  settings.printMessage = [](const std::wstring& text) { theApp.PrintMessage(L"%s", text.c_str()); };
  CDlgProgressReadModule reading(settings, parent);
  reading.m_bComponentMode = FALSE;
  if (reading.DoModal() == IDOK && reading.Answered()) {
    // An empty answer leaves the cache empty, so the next opening of the editor asks the daemon
    // again.
    cache = reading.Found();
    return false;  // what the daemon did not report is not tried here
  }
  CString text = L"The protocol modules could not be read in a process of their own.\n"
                 L"Load each module of the component folder in the designer to find the protocol adaptors?";
  return ::MessageBoxW(parent ? parent->GetSafeHwnd() : nullptr, text, theApp.ProductText(),
                       MB_YESNO | MB_ICONQUESTION) == IDYES;
}

}  // namespace

std::vector<std::wstring>& NxdProtocolModuleCache() {
  static std::vector<std::wstring> cache;
  return cache;
}

int NxdRunProtocolEditor(CWnd* parent, ProjectRecord* project, LPCWSTR select) {
  if (!project) return IDCANCEL;
  NxdProtocolSetup setup;
  setup.project = project;
  setup.componentFolder = theApp.m_componentFolder;
  setup.programFolder = theApp.m_programFolder;
  setup.cache = &NxdProtocolModuleCache();
  // Needs setup.cache set by the line before, since the daemon's findings are written through it.
  setup.probeFolder = FindAdaptorFiles(parent, *setup.cache);
  setup.drivers = ReadDrivers();
  setup.charsets = CharsetNames();
  setup.select = select ? select : L"";
  if (g_pMainFrame) setup.descriptions = &g_pMainFrame->GetDescriptions();
  setup.addIcon = theApp.GetButtonIcon(0);
  setup.deleteIcon = theApp.GetButtonIcon(1);
  CDlgNewProtocol dialog(parent, setup);
  return (int)dialog.DoModal();
}
