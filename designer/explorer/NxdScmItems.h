// The explorer's source-control commands on tree items, run through the
// designer's source-control client (CNxdScmAdapter) on the host's adaptor:
// the client collects the item's files, calls the adaptor, sets the items'
// checked-out images and flags and has the host re-read what changed.
#pragma once
#include <NxdScmAdapter.h>
#include <mfclayer.h>

class INxdBarHost;
class ProjectRecord;

// Images of items whose files are checked out (the kind stays as it was).
enum {
  kScmFormCheckedOut = kScmKindFormOut,
  kScmForm2CheckedOut = kScmKindForm2Out,
  kScmScriptCheckedOut = kScmKindScriptOut,
  kScmImagesCheckedOut = kScmKindImagesOut,
  kScmDomainCheckedOut = kScmKindDomainOut,
  kScmProjectCheckedOut = kScmKindProjectOut,
};

class NxdScmItems : public INxdScmClientHost {
 public:
  // The host's adaptor, options and output; project is the open project.
  NxdScmItems(INxdBarHost* host, CNxdScmAdp* adaptor, ProjectRecord* project);
  ~NxdScmItems() override;

  // Runs one of the explorer's source-control commands (ID_NXD_SCM_*) on
  // the item: 1 done, 0 failed, 2 not supported or nothing to do.
  int Run(UINT command, CNxdTreeView* tree, HTREEITEM item);
  int IsItemCheckedOut(CNxdTreeView* tree, HTREEITEM item) { return m_client.IsItemCheckedOut(tree, item) ? 1 : 0; }
  CNxdScmAdapter& Client() { return m_client; }

  void PrintScmMessage(LPCWSTR text) override;
  ProjectRecord* GetScmProject() override { return m_pProject; }
  void ReloadTreeItem(CNxdTreeView* tree, HTREEITEM item, int mode) override;

 private:
  INxdBarHost* m_pHost;
  ProjectRecord* m_pProject;
  CNxdScmAdapter m_client;
};
