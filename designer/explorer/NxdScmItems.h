// The source-control commands on explorer items: the files an item stands
// for, the command handed to the source-control adaptor, and the items'
// checked-out states and images after it.
#pragma once
#include <mfclayer.h>

#include <vector>

class CNxdScmAdp;
class CNxdTreeView;
class ProjectRecord;

// Images of items whose files are checked out (the kind stays as it was).
enum {
  kScmFormCheckedOut = 57,
  kScmForm2CheckedOut = 58,
  kScmScriptCheckedOut = 59,
  kScmImagesCheckedOut = 60,
  kScmDomainCheckedOut = 61,
  kScmProjectCheckedOut = 62,
};

class NxdScmItems {
 public:
  // onlyUser and useCq are the source-control options passed to the adaptor.
  NxdScmItems(CNxdScmAdp* adaptor, ProjectRecord* project, int useCq = 0, int onlyUser = 1)
      : m_pAdaptor(adaptor), m_pProject(project), m_nUseCq(useCq), m_nOnlyUser(onlyUser) {}

  // The files of an item: a form's file (and its separate script), a
  // script's or plain file's path, a group's direct children; in the
  // other trees the project's Start XML. Fills the items the paths came from.
  int CollectFiles(CNxdTreeView* tree, HTREEITEM item, CStringArray& paths);
  const std::vector<HTREEITEM>& CollectedItems() const { return m_items; }

  // Runs one of the explorer's source-control commands (ID_NXD_SCM_*) on
  // the item's files: the adaptor's answer (1 done, 0 failed, 2 not
  // supported or nothing to do); the adaptor's text in message.
  int Run(UINT command, CNxdTreeView* tree, HTREEITEM item, CString& message);
  // Whether the item's first file is checked out (0 without a file).
  int IsItemCheckedOut(CNxdTreeView* tree, HTREEITEM item);
  // Asks the adaptor for each collected item and sets its record's state
  // (1 checked out, 0 not) and its image.
  void RefreshStates(CNxdTreeView* tree);

  // The image of an item of a kind when its files are checked out or not.
  static int ImageFor(int kind, BOOL checkedOut);

 private:
  void AddItemFiles(CNxdTreeView* tree, HTREEITEM item, CStringArray& paths);
  CNxdScmAdp* m_pAdaptor;
  ProjectRecord* m_pProject;
  int m_nUseCq, m_nOnlyUser;
  std::vector<HTREEITEM> m_items;
};
