// The source-control commands on explorer items.
#include "NxdScmItems.h"

#include <NxdScmAdp.h>
#include <qz/QzProject.h>
#include <qz/QzXml.h>

#include "NxdBarProject.h"
#include "NxdProject.h"
#include "NxdProjectItems.h"

namespace {

void AddOnce(CStringArray& paths, const CString& path) {
  if (path.IsEmpty()) return;
  for (INT_PTR i = 0; i < paths.GetSize(); ++i)
    if (paths[i].CompareNoCase(path) == 0) return;
  paths.Add(path);
}

// A "Url" of a ConnectGroup child of the Start XML made absolute.
CString StartXmlUrl(ProjectRecord* project, LPCWSTR child) {
  if (!project || !project->GetStartXml()) return CString();
  Qz_DOMElement* connect = project->GetStartXml()->FindTagRecurs(L"ConnectGroup");
  Qz_DOMElement* element = connect ? connect->GetChildElement(child) : nullptr;
  CString url = element ? CString(element->GetAttrStr(L"Url").GetString()) : CString();
  return url.IsEmpty() ? url : NxdMakeAbsolutePath(url, project->m_strStartXml);
}

}  // namespace

int NxdScmItems::ImageFor(int kind, BOOL checkedOut) {
  switch (kind) {
    case kExpForm: return checkedOut ? kScmFormCheckedOut : kExpForm;
    case kExpForm2: return checkedOut ? kScmForm2CheckedOut : kExpForm2;
    case kExpScript:
    case kExpFile: return checkedOut ? kScmScriptCheckedOut : kExpScript;
    case kExpImages: return checkedOut ? kScmImagesCheckedOut : kExpImages;
    case kExpDomain: return checkedOut ? kScmDomainCheckedOut : kExpDomain;
    case kExpProject: return checkedOut ? kScmProjectCheckedOut : kExpProject;
    default: return -1;
  }
}

void NxdScmItems::AddItemFiles(CNxdTreeView* tree, HTREEITEM item, CStringArray& paths) {
  int kind = tree->GetItemKind(item);
  void* object = tree->GetItemObject(item);
  INT_PTR before = paths.GetSize();
  if (kind == kExpForm || kind == kExpForm2) {
    auto* form = static_cast<ProjectFormItem*>(object);
    if (!form || form->m_strPath.IsEmpty()) return;
    AddOnce(paths, form->m_strPath);
    if (kind == kExpForm2 && !form->m_bScriptEmbedded) AddOnce(paths, form->m_strScriptPath);
  } else if (kind == kExpScript) {
    if (tree->GetItemKind(tree->GetParentItem(item)) == kExpGroup) {
      if (auto* script = static_cast<ProjectScriptItem*>(object)) AddOnce(paths, script->m_strPath);
    } else if (tree->GetTreeType() == kTreeGlobal && m_pProject) {
      AddOnce(paths, m_pProject->m_strStartXml);  // the global script lives in the Start XML
    }
  } else if (kind == kExpFile) {
    if (auto* file = static_cast<ProjectFileItem*>(object)) AddOnce(paths, file->m_strPath);
  } else if (kind == kExpImages) {
    HTREEITEM parent = tree->GetParentItem(item);
    auto* group = tree->GetItemKind(parent) == kExpGroup ? static_cast<ProjectGroupItem*>(tree->GetItemObject(parent))
                                                          : nullptr;
    if (group && group->m_pAppGroup && m_pProject) {
      Qz_WString url = group->m_pAppGroup->GetBaseURL(QZ_FILE_RESOURCE, group->m_strName);
      if (!url.IsEmpty()) AddOnce(paths, NxdMakeAbsolutePath(url.GetString(), m_pProject->m_strStartXml));
    } else {
      AddOnce(paths, StartXmlUrl(m_pProject, L"Resource"));
    }
  } else if (kind == kExpDomain) {
    AddOnce(paths, StartXmlUrl(m_pProject, L"Domaininfo"));
  } else if (tree->GetTreeType() != kTreeApplications && m_pProject) {
    AddOnce(paths, m_pProject->m_strStartXml);
  }
  if (paths.GetSize() > before) m_items.push_back(item);
}

int NxdScmItems::CollectFiles(CNxdTreeView* tree, HTREEITEM item, CStringArray& paths) {
  m_items.clear();
  paths.RemoveAll();
  if (!tree || !item) return 0;
  if (tree->GetItemKind(item) == kExpGroup && tree->GetTreeType() == kTreeApplications) {
    for (HTREEITEM c = tree->GetChildItem(item); c; c = tree->GetSiblingItem(c, FALSE)) {
      int kind = tree->GetItemKind(c);
      if (kind == kExpForm || kind == kExpForm2 || kind == kExpScript || kind == kExpFile) AddItemFiles(tree, c, paths);
    }
  } else {
    AddItemFiles(tree, item, paths);
  }
  return (int)paths.GetSize();
}

int NxdScmItems::Run(UINT command, CNxdTreeView* tree, HTREEITEM item, CString& message) {
  if (!m_pAdaptor) return SCM_NOT_SUPPORTED;
  CStringArray paths;
  if (!CollectFiles(tree, item, paths)) return SCM_NOT_SUPPORTED;
  switch (command) {
    case ID_NXD_SCM_CHECKOUT: return m_pAdaptor->CheckOut(&paths, &message, m_nUseCq, m_nOnlyUser);
    case ID_NXD_SCM_CHECKIN: return m_pAdaptor->CheckIn(&paths, &message, m_nUseCq, m_nOnlyUser);
    case ID_NXD_SCM_UNDO_CHECKOUT: return m_pAdaptor->UndoCheckOut(&paths, &message, m_nUseCq, m_nOnlyUser);
    case ID_NXD_SCM_ADD: {
      int checkedOut = 0;
      return m_pAdaptor->AddToSourceControl(&paths, &message, &checkedOut, m_nUseCq);
    }
    case ID_NXD_SCM_REMOVE:
    case ID_NXD_SCM_DELETE: {
      int result = SCM_NOT_SUPPORTED;
      for (INT_PTR i = 0; i < paths.GetSize(); ++i) {
        CString text;
        result = command == ID_NXD_SCM_REMOVE
                     ? m_pAdaptor->RemoveFromSourceControl(paths[i], &text, m_nUseCq, m_nOnlyUser)
                     : m_pAdaptor->DeleteFromSourceControl(paths[i], &text, m_nUseCq, m_nOnlyUser);
        if (!text.IsEmpty()) message += (message.IsEmpty() ? L"" : L"\n") + text;
      }
      return result;
    }
    case ID_NXD_SCM_HISTORY: return m_pAdaptor->ShowHistory(paths[0], &message);
    case ID_NXD_SCM_VERSION_TREE: return m_pAdaptor->ShowVersionTree(paths[0], &message);
    case ID_NXD_SCM_DIFF: return m_pAdaptor->ShowDifferences(paths[0], &message);
    default: return SCM_NOT_SUPPORTED;
  }
}

int NxdScmItems::IsItemCheckedOut(CNxdTreeView* tree, HTREEITEM item) {
  CStringArray paths;
  if (!m_pAdaptor || !CollectFiles(tree, item, paths)) return 0;
  return m_pAdaptor->IsCheckedOut(paths[0], m_nOnlyUser) == 1 ? 1 : 0;
}

void NxdScmItems::RefreshStates(CNxdTreeView* tree) {
  if (!m_pAdaptor || !tree) return;
  const std::vector<HTREEITEM> items = m_items;
  for (HTREEITEM item : items) {
    CStringArray paths;
    AddItemFiles(tree, item, paths);
    if (paths.GetSize() == 0) continue;
    int state = m_pAdaptor->IsCheckedOut(paths[0], m_nOnlyUser) == 1 ? 1 : 0;
    int kind = tree->GetItemKind(item);
    void* object = tree->GetItemObject(item);
    if ((kind == kExpForm || kind == kExpForm2) && object) static_cast<ProjectFormItem*>(object)->m_nScmState = state;
    else if (kind == kExpScript && object && tree->GetTreeType() == kTreeApplications)
      static_cast<ProjectScriptItem*>(object)->m_nScmState = state;
    else if (kind == kExpFile && object) static_cast<ProjectFileItem*>(object)->m_nScmState = state;
    else if (m_pProject && kind != kExpImages) m_pProject->m_nScmState = state;
    int image = ImageFor(kind, state);
    if (image >= 0) tree->SetItemImage(item, image, image);
  }
  m_items = items;
}
