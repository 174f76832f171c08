/*
 * Keeps a copy of one section from before an edit and puts it back when the project's save fails,
 * so construct the object before the editor writes.
 */
#include "NxdKeptSection.h"

#include "NxdProject.h"
#include "NxdShellUtil.h"

NxdKeptSection::NxdKeptSection(Qz_DOMElement* owner, const wchar_t* tag)
    : m_owner(owner), m_tag(tag), m_ownerType(owner ? owner->GetType() : QZ_NODE_ELEMENT) {
  Qz_DOMElement* section = owner ? owner->GetChildElement(tag) : nullptr;
  if (section) m_kept.reset(new Qz_DOMElement(*section));
}

void NxdKeptSection::Restore() {
  if (!m_owner) return;
  Qz_DOMElement* section = m_owner->GetChildElement(m_tag);
  // Assigning into the existing element keeps its address, so pointers to the section itself stay
  // good.
  if (m_kept && section) *section = *m_kept;
  else if (section) m_owner->RemoveChild(section);
  m_owner->SetType(m_ownerType);
}

BOOL NxdSaveStartXmlKept(HWND owner, ProjectRecord* project, BOOL* held, NxdKeptSection* kept) {
  if (!project->SaveStartXmlHolding(held)) {
    // Restoring comes before the message box, which runs a message loop in which other windows may
    // read the document.
    kept->Restore();
    CString text;
    text.Format(L"The Start XML cannot be saved: %s", (LPCWSTR)project->m_strStartXml);
    ::MessageBoxW(owner, text, NxdAppTitle(), MB_OK | MB_ICONSTOP);
    return FALSE;
  }
  project->UpdateStartXmlTime();
  return TRUE;
}
