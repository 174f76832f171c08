// The explorer's source-control commands on tree items.
#include "NxdScmItems.h"

#include "NxdBarProject.h"

// The client is built with this object as its host, so its messages and tree reloads come back
// through the overrides below. Without a host the settings keep their defaults, and those calls do
// nothing.
NxdScmItems::NxdScmItems(INxdBarHost* host, CNxdScmAdp* adaptor, ProjectRecord* project)
    : m_pHost(host), m_pProject(project), m_client(this) {
  NxdScmSettings settings;
  if (host) {
    settings.type = host->GetScmType();
    settings.useCq = host->GetScmUseCq();
    settings.onlyUser = host->GetScmOnlyUser();
  }
  m_client.SetSettings(settings);
  m_client.AttachAdaptor(adaptor);
}

// The adaptor comes from the caller and is not deleted here; the client lets go of it while the
// rest of this object still exists.
NxdScmItems::~NxdScmItems() { m_client.AttachAdaptor(nullptr); }

void NxdScmItems::PrintScmMessage(LPCWSTR text) {
  if (m_pHost) m_pHost->PrintMessage(text);
}

void NxdScmItems::ReloadTreeItem(CNxdTreeView* tree, HTREEITEM item, int mode) {
  if (m_pHost) m_pHost->ReloadTreeItem(tree, item, mode);
}

// A missing adaptor and an unknown command give the same SCM_NOT_SUPPORTED, so the result alone
// does not tell the caller which it was.
int NxdScmItems::Run(UINT command, CNxdTreeView* tree, HTREEITEM item) {
  if (!m_client.Adaptor()) return SCM_NOT_SUPPORTED;
  switch (command) {
    case ID_NXD_SCM_GET_LATEST: return m_client.GetLatestVersion(tree, item);
    case ID_NXD_SCM_CHECKOUT: return m_client.CheckOut(tree, item);
    case ID_NXD_SCM_CHECKIN: return m_client.CheckIn(tree, item);
    case ID_NXD_SCM_UNDO_CHECKOUT: return m_client.UndoCheckOut(tree, item);
    case ID_NXD_SCM_ADD: return m_client.AddToSourceControl(tree, item);
    case ID_NXD_SCM_REMOVE: return m_client.RemoveFromSourceControl(tree, item);
    case ID_NXD_SCM_DELETE: return m_client.DeleteFromSourceControl(tree, item);
    case ID_NXD_SCM_HISTORY: return m_client.ShowHistory(tree, item);
    case ID_NXD_SCM_VERSION_TREE: return m_client.ShowVersionTree(tree, item);
    case ID_NXD_SCM_DIFF: return m_client.ShowDifferences(tree, item);
    default: return SCM_NOT_SUPPORTED;
  }
}
