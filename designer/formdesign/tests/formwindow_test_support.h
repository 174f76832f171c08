// Shared parts of the tests of form windows in the designer's main frame
// (in the test's own process).
#pragma once

#include <gtest/gtest.h>
#include <VqTestSupport.h>

#include <commctrl.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "MainFrm.h"
#include "NxdApp.h"
#include "NxdChildFrm.h"
#include "NxdChildView.h"
#include "NxdProject.h"
#include "NxdProjectItems.h"
#include "NxdTreeView.h"
#include "resource.h"
#include "../../testsupport/model_test_util.h"
#include "../../testsupport/shell_test_util.h"

namespace fwtest {

// The main frame, started once for the test program; the fixture's
// components come from the platform tests' component folder.
inline void StartMainFrame()
{
  if (!g_pMainFrame) {
    ASSERT_TRUE(theApp.InitInstance());
  }
  ASSERT_NE(g_pMainFrame, nullptr);
  theApp.m_componentFolder = (std::filesystem::current_path() / L"tests" / L"testcomp").wstring();
  GetPlatformGlobalMng()->Init(theApp.m_componentFolder.c_str());
}

// Opens the project of a Start XML in the explorer under name and waits
// until it is open; *opened is its record (the project list owns it).
inline void OpenProject(const std::filesystem::path& startXml, const wchar_t* name, ProjectRecord** opened)
{
  auto* record = new ProjectRecord;
  record->m_strName = name;
  record->m_strStartXml = startXml.wstring().c_str();
  record->m_strDevice = L"PC";
  if (opened) *opened = record;
  const int index = g_pMainFrame->GetBarHost().GetProjectList()->Add(record);
  ASSERT_GE(index, 0);
  if (!g_pMainFrame->GetProjectBar().m_hWnd) g_pMainFrame->SendMessage(WM_COMMAND, ID_PANE_PROJECT);
  CBarProject& bar = g_pMainFrame->GetProjectBar();
  ASSERT_EQ(1, bar.OpenProject(index));
  ASSERT_TRUE(vqtest::PumpUntil([&] { return bar.GetCurrentProject() == record && bar.GetLoadingProject() == -1; },
                                30000));
}

// A new temporary folder (name) with a copy of the model tests' fixture
// project in its folder "project"; the caller deletes it.
inline shelltest::TempFolder* NewFixtureCopy(const wchar_t* name)
{
  auto* folder = new shelltest::TempFolder(name);
  modeltest::CopyFixture(folder->path() / L"project");
  return folder;
}

// The list's item of the text selected and focused, every other one not.
inline void SelectListItem(CListCtrl& list, const wchar_t* text)
{
  for (int i = 0; i < list.GetItemCount(); ++i)
    list.SetItemState(i, list.GetItemText(i, 0) == text ? LVIS_SELECTED | LVIS_FOCUSED : 0,
                      LVIS_SELECTED | LVIS_FOCUSED);
  vqtest::PumpFor(30);
}

// A label edit of the list's item typed and ended with Enter.
inline void RenameListItem(CListCtrl& list, const wchar_t* from, const wchar_t* to)
{
  int index = -1;
  for (int i = 0; i < list.GetItemCount(); ++i)
    if (list.GetItemText(i, 0) == from) index = i;
  ASSERT_GE(index, 0) << from;
  list.SetFocus();
  HWND edit = (HWND)list.SendMessage(LVM_EDITLABELW, index, 0);
  ASSERT_NE(nullptr, edit);
  ::SetWindowTextW(edit, to);
  ::SendMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
  vqtest::PumpFor(100);
}

// Closes the explorer's project and deletes the folder of its copy.
inline void CloseFixtureCopy(shelltest::TempFolder*& folder)
{
  g_pMainFrame->GetProjectBar().CloseProject();
  delete folder;
  folder = nullptr;
}

// Closes every document window; one left by a failed step goes without
// saving.
inline void CloseWindowsUnsaved()
{
  vqtest::MessageBoxAnswerer boxes(IDNO);
  g_pMainFrame->GetEditing().Windows().CloseAllDocuments();
  vqtest::PumpFor(100);
}

// The application groups of the explorer's Applications tree whose Start
// XML element is not an AppGroup element of the project's document, by
// name ("" when every group's element is); "no groups" when the tree lists
// none.
inline std::wstring GroupsOutsideTheDocument(ProjectRecord* record)
{
  std::vector<const Qz_DOMElement*> elements;
  for (int n = 0; const Qz_DOMElement* e = record->GetStartXml()->GetRootList().FindTagRecurs(L"AppGroup", n); ++n)
    elements.push_back(e);
  CNxdTreeView* tree = g_pMainFrame->GetProjectBar().GetApplicationsTree();
  std::wstring outside;
  int groups = 0;
  for (HTREEITEM c = tree->GetChildItem(TVI_ROOT); c; c = tree->GetSiblingItem(c, FALSE)) {
    auto* group = static_cast<ProjectGroupItem*>(tree->GetItemObject(c));
    if (!group || tree->GetItemKind(c) != kTreeKindGroup) continue;
    ++groups;
    if (std::find(elements.begin(), elements.end(), group->m_pElement) == elements.end())
      outside += std::wstring((LPCWSTR)group->m_strName) + L" ";
  }
  return groups ? outside : L"no groups";
}

// The text of a tree view's item.
inline std::wstring TreeViewText(HWND tree, HTREEITEM item)
{
  wchar_t buffer[260] = {};
  TVITEMW it = {};
  it.mask = TVIF_TEXT;
  it.hItem = item;
  it.pszText = buffer;
  it.cchTextMax = 260;
  TreeView_GetItem(tree, &it);
  return buffer;
}

// A child of parent in a tree view whose text is text; null when none.
inline HTREEITEM TreeViewChild(HWND tree, HTREEITEM parent, const wchar_t* text)
{
  for (HTREEITEM c = TreeView_GetChild(tree, parent); c; c = TreeView_GetNextSibling(tree, c))
    if (TreeViewText(tree, c) == text) return c;
  return nullptr;
}

// A child of parent whose text is text (without regard to case); null when none.
inline HTREEITEM FindChild(CNxdTreeView* tree, HTREEITEM parent, LPCWSTR text)
{
  for (HTREEITEM c = tree->GetChildItem(parent); c; c = tree->GetSiblingItem(c, FALSE))
    if (tree->GetItemText(c).CompareNoCase(text) == 0) return c;
  return nullptr;
}

// The node of the form main of the group Main; null when none.
inline HTREEITEM MainFormNode(CNxdTreeView* tree)
{
  HTREEITEM group = FindChild(tree, TVI_ROOT, L"Main");
  return group ? FindChild(tree, group, L"main") : nullptr;
}

// A dialog box (#32770) of that caption.
inline vqtest::WindowQuery DialogBoxQuery(LPCWSTR caption)
{
  vqtest::WindowQuery q;
  q.className = L"#32770";
  q.caption = caption;
  return q;
}

// The explorer's Edit on the item selected in the tree shown, the dialog
// of query driven by step (ended by the time-out after timeoutMs), then the
// Applications tree shown again; whether the dialog was driven and not
// ended by the time-out.
inline bool EditSelectedItem(const vqtest::WindowQuery& query, const std::function<void(HWND)>& step, DWORD timeoutMs)
{
  vqtest::DialogDriver driver(query, step, timeoutMs);
  g_pMainFrame->SendMessage(WM_COMMAND, ID_NXD_EDIT_ITEM);
  vqtest::PumpFor(100);
  g_pMainFrame->GetProjectBar().TabControl().SetCurSel(kTreeApplications);
  return driver.Driven() && !driver.TimedOut();
}

// Opens a form item of the tree as the explorer's Open does; the form's
// view once its window is open, else null.
inline CChildView* OpenFormItem(CNxdTreeView* tree, HTREEITEM item)
{
  if (!item) return nullptr;
  tree->GetTreeCtrl().SelectItem(item);
  g_pMainFrame->SendMessage(WM_COMMAND, ID_NXD_OPEN_ITEM);
  vqtest::PumpFor(200);
  auto* form = static_cast<ProjectFormItem*>(tree->GetItemObject(item));
  if (!form || !form->m_hOpenFrame) return nullptr;
  auto* frame = DYNAMIC_DOWNCAST(CChildFrame, CWnd::FromHandlePermanent(form->m_hOpenFrame));
  return frame ? frame->FindFormView() : nullptr;
}

// Closes a form window, answering No to its save question.
inline void CloseFormWindow(CChildView* view)
{
  vqtest::MessageBoxAnswerer boxes(IDNO);
  HWND frame = view->GetChildFrame()->m_hWnd;
  ::SendMessageW(frame, WM_CLOSE, 0, 0);
  vqtest::PumpUntil([&] { return !::IsWindow(frame); }, 3000);
}

// Adds the script group "Lib" (folder libs\, UTF-8) to the Start XML of a
// project copy and makes its folder; false when the Start XML lists no
// application groups.
inline bool AddScriptGroup(const std::filesystem::path& project)
{
  std::string start = shelltest::ReadBytes(project / L"start.xml");
  const size_t at = start.find("</AppGroups>");
  if (at == std::string::npos) return false;
  start.insert(at, "<AppGroup Prefix=\"Lib\" Title=\"Scripts\" Type=\"js\" Ext=\"js\" Version=\"1000\" "
                   "CodePage=\"65001\"><Script Baseurl=\"libs/\" ScriptUrl=\"libs/\" Ext=\"js\"/></AppGroup>");
  shelltest::WriteBytes(project / L"start.xml", start);
  std::filesystem::create_directories(project / L"libs");
  return true;
}

// Puts script in place of the script of a project copy's main form
// (forms\main.xml); false when the form has no script section.
inline bool SetMainFormScript(const std::filesystem::path& project, const std::string& script)
{
  const std::filesystem::path file = project / L"forms" / L"main.xml";
  std::string form = shelltest::ReadBytes(file);
  const size_t open = form.find("<Script><![CDATA[");
  const size_t close = form.find("]]></Script>", open);
  if (open == std::string::npos || close == std::string::npos) return false;
  form.replace(open, close - open, "<Script><![CDATA[" + script);
  shelltest::WriteBytes(file, form);
  return true;
}

// The stand-in simulator's recorded command lines (UTF-16, one per start).
inline std::vector<std::wstring> SimulatorRuns(const std::filesystem::path& file)
{
  const std::string bytes = shelltest::ReadBytes(file);
  std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
  std::vector<std::wstring> lines;
  for (size_t start = 0, end; (end = text.find(L'\n', start)) != std::wstring::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

}  // namespace fwtest
