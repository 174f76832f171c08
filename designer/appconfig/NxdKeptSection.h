// A section of the Start XML as it was before an editor wrote it, put back
// in its place when the document cannot be saved. Only the section's own
// element changes back: the rest of the document, and every pointer the
// designer holds into it (the project tree's group elements and the like),
// stays valid.
#pragma once

#include <mfclayer.h>
#include <qz/QzXml.h>

#include <memory>

class NxdKeptSection {
 public:
  // owner: the element that holds the section (null: nothing to keep).
  NxdKeptSection(Qz_DOMElement* owner, const wchar_t* tag);
  // The section as it was: its element's content restored, or the element
  // removed when there was none; the owner's kind as it was.
  void Restore();

 private:
  Qz_DOMElement* m_owner;
  CString m_tag;
  std::unique_ptr<Qz_DOMElement> m_kept;
  int m_ownerType;
};

class ProjectRecord;

// Saves the project's Start XML for an editor holding it (*held); when the
// save fails the kept section goes back and the user is told (owner: the
// editor's window). TRUE when saved, the project's Start XML time then
// brought up to date.
BOOL NxdSaveStartXmlKept(HWND owner, ProjectRecord* project, BOOL* held, NxdKeptSection* kept);
