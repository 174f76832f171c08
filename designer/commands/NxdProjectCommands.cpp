// The main frame's project commands.
#include "NxdProjectCommands.h"

#include <qz/QzFile.h>
#include <qz/QzXml.h>

#include "NxdDesignCommands.h"
#include "NxdProject.h"
#include "NxdProjectItems.h"
#include "NxdStartXml.h"

int NxdProjectCommands::ReloadProject(ProjectRecord* record) {
  // The explorer asks with the record it is opening: the project must stay
  // as it is while its opening goes on, so only the Start XML is read again.
  if (record) {
    if (!LoadProjectStartXml(record)) return 0;
    record->UpdateStartXmlTime();
    return 1;
  }
  ProjectRecord* current = m_host.GetCurrentProject();
  if (!current) return 1;
  // A Start XML that cannot be read leaves the project open as it was; the
  // bytes read here are the ones opened after the close, so a file that
  // changes in between cannot leave the project closed.
  Qz_Buffer bytes;
  if (!ReadProjectStartXml(current, bytes)) return 1;
  if (!m_host.CloseProject()) return 0;
  if (!LoadProjectStartXmlFrom(current, bytes)) return 1;
  current->UpdateStartXmlTime();
  m_host.OpenProjectByName(current->m_strName);
  return 1;
}

int NxdProjectCommands::AddToTemplateList(INxdDocFrame* activeChild, NxdFormTemplateList& list,
                                          INxdTemplateListUi& ui) {
  INxdDocView* view = activeChild ? activeChild->GetView() : nullptr;
  INxdFormDesignView* form = NxdFormDesignViewOf(view);
  if (!form || !activeChild->QueryClose()) return 0;
  ProjectFormItem* record = form->GetFormItem();
  CString name, description;
  if (record) {
    name = record->m_strName;
    description = record->m_strTitle;
  }
  if (name.IsEmpty()) {
    CString path = view->GetFilePath();
    name = path.Mid(path.ReverseFind(L'\\') + 1);
    int dot = name.ReverseFind(L'.');
    if (dot > 0) name = name.Left(dot);
  }
  if (m_dialogs->AddTemplate(name, description) != IDOK) return 0;
  Qz_Buffer xml;
  CString script;
  if (!form->BuildFormXml(xml, script)) {
    ui.PrintMessage(L"Add To Template List: the form could not be written as XML.");
    return 0;
  }
  return list.AddTemplate(name, xml, script, record ? record->GetCodePage() : 0, ui);
}

void NxdProjectCommands::MakeShortcut() {
  if (ProjectRecord* project = m_host.GetCurrentProject()) m_dialogs->MakeShortcut(project);
}

void NxdProjectCommands::EditComponentTemplates() {
  ProjectRecord* project = m_host.GetCurrentProject();
  if (project && m_dialogs->EditComponentTemplates(project) == IDOK) m_host.ReloadComponentTemplates(project);
}

void NxdProjectCommands::InsertWebReference() {
  if (m_host.GetCurrentProject()) m_dialogs->InsertWebReference();
}

