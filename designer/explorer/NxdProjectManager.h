// The Project Manager's work on the project list, without its windows: a
// working copy of the application's list, deleting a project (the list
// file saved at once, no file of the project touched), adding existing
// projects from a Start XML or a project list file, and OK's merge.
#pragma once
#include <mfclayer.h>

#include <vector>

#include "NxdProject.h"

// Reads a Start XML into a new record (name, folder, charset from the file
// and its ConnectGroup); null with the reason in message.
ProjectRecord* NxdLoadExistingStartXml(LPCWSTR path, UINT defaultCodePage, CString& message);
// Whether the file name (without folder and extension) begins "Nxd_Project".
BOOL NxdIsProjectListFile(LPCWSTR path);
// The name of an entry other than self whose Start XML path is path
// (letter case ignored; "unknown" for an entry without a name), or empty.
CString NxdOtherProjectWithStartXml(const QzProjectList& list, LPCWSTR path, const ProjectRecord* self);

class NxdProjectManagerModel {
 public:
  // app: the application's list and its file.
  NxdProjectManagerModel(QzProjectList& app, LPCWSTR appListPath, UINT defaultCodePage);
  // The working list as copies of the application's entries (key names are
  // the entries' names).
  void CopyProjectList();
  QzProjectList& Working() { return m_working; }
  const CString& KeyName(int i) const { return m_keys[i]; }

  enum DeleteResult { kDeleted = 0, kDeleteNoRow = 1, kDeleteOpen = 2, kDeleteSaveFailed = 3 };
  // Removes the working entry and the application's entry it copies, and
  // saves the application's list at once. Files on disk stay.
  int DeleteProject(int index);

  // Adds the project of a Start XML, or every project of a project list
  // file; what was refused goes to messages. The number of entries added.
  int AddExisting(LPCWSTR path, std::vector<CString>& messages);

  // Appends a copy of an entry of the application's list (a project the
  // wizard made); its index in the working list.
  int AddWorkingCopy(const ProjectRecord& record);

  // A page changed the entry's Start XML document: OK writes it.
  void MarkChanged(int index);

  // OK: every working entry merged into the application's list (found by
  // its key name, else appended), the changed Start XML files written (each
  // path once), the list saved. FALSE with the reason in message when a
  // write failed.
  BOOL Commit(CString& message);

 private:
  int AddOneStartXml(LPCWSTR path, std::vector<CString>& messages);
  CString UniqueName(const CString& name) const;

  QzProjectList& m_app;
  CString m_strAppListPath;
  UINT m_nDefaultCodePage;
  QzProjectList m_working;
  std::vector<CString> m_keys;
  std::vector<CString> m_changed;  // Start XML paths of changed entries
};
