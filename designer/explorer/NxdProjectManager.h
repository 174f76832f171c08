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

// An open project whose entry OK changed: its Start XML is to be applied
// again to the runtime (with the path the entry had before the merge).
struct NxdReapplyProject {
  ProjectRecord* record;
  CString oldStartXml;
};

class NxdProjectManagerModel {
 public:
  // app: the application's list and its file.
  NxdProjectManagerModel(QzProjectList& app, LPCWSTR appListPath, UINT defaultCodePage);
  ~NxdProjectManagerModel();
  // The working list as copies of the application's entries (key names are
  // the entries' names), each with a hold on its Start XML.
  void CopyProjectList();
  // Whether the entry may be edited: its Start XML is held for writing by
  // this designer alone (an open project's by the explorer's hold), or
  // source control lets it be written.
  BOOL IsEditable(int index) const;
  // Whether the entry's Start XML changed on disk since its time was taken.
  BOOL IsStartXmlModified(int index) const;
  // Reads the entry's Start XML document again from its file; FALSE when
  // it cannot be read whole (the entry keeps the document it had).
  BOOL ReloadStartXml(int index);
  // Takes the file's present time as the entry's.
  void KeepStartXmlTime(int index);
  QzProjectList& Working() { return m_working; }
  const QzProjectList& Working() const { return m_working; }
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

  // A page changed the entry's Start XML document: OK writes it (to the
  // path the entry has then).
  void MarkChanged(int index);

  // OK: every working entry merged into the application's list (found by
  // its key name, else appended), the changed Start XML files written (each
  // path once, from the entry that changed it, through this designer's
  // hold; a file another designer held when the list was copied is not
  // written and said in notices), the list saved. Nothing is merged or
  // written, and FALSE comes back with the reason, when two changed entries
  // have one Start XML or a typed path's file is held by another designer. With deviceNames,
  // an entry whose device begins none of them is said in notices. reapply
  // receives the open projects merged. FALSE with the reason in message
  // when a write failed.
  BOOL Commit(CString& message, const std::vector<CString>* deviceNames = nullptr,
              std::vector<CString>* notices = nullptr, std::vector<NxdReapplyProject>* reapply = nullptr);

 private:
  int AddOneStartXml(LPCWSTR path, std::vector<CString>& messages);
  // Whether a page changed the entry's Start XML document.
  BOOL IsChanged(int index) const;
  // The working entry whose changes OK writes to the entry's Start XML: the
  // first changed entry of that path, else the first entry of it.
  int WriterOf(int index) const;
  // Before anything is merged: FALSE with the reason when OK could not
  // write every change (two changed entries of one Start XML, or a path
  // typed on the General page whose file another designer holds).
  BOOL CheckWrites(CString& message) const;
  CString UniqueName(const CString& name) const;
  // The hold of a new working entry (the last one).
  void TakeHold();
  void ReleaseHolds();
  // Writes the entry's document (its written form fresh, in code page cp)
  // as its Start XML file, the file's own layout kept; 1 written, 0 failed
  // (the system's reason kept), -1 held by another designer.
  int WriteStartXml(int index, ProjectRecord* app, const Qz_Buffer& fresh, UINT cp);

  // Per working entry: whether it took a hold of its own, the path held,
  // and whether it may be edited.
  struct Hold {
    BOOL own;
    BOOL editable;
    CString path;
  };

  QzProjectList& m_app;
  CString m_strAppListPath;
  UINT m_nDefaultCodePage;
  QzProjectList m_working;
  std::vector<CString> m_keys;
  std::vector<Hold> m_holds;
  std::vector<const ProjectRecord*> m_changed;  // the entries a page changed
};
