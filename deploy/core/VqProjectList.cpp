// The project list.
#include "VqProjectList.h"

#include <qz/QzFile.h>
#include <qz/QzXml.h>

// Reads the project list file into entries, clearing the vector first so that a failed read leaves
// it empty. The file name is appended to programFolder as it stands, so the folder must end in a
// backslash.
void VqReadProjectList(const CString& programFolder, std::vector<VqProjectListEntry>& projects) {
  projects.clear();
  if (programFolder.IsEmpty()) return;
  Qz_Buffer bytes;
  Qz_XmlDOM doc;
  if (Qz_File::ReadFile(programFolder + L"Nxd_Project_new.xml", bytes) < 0 || !doc.LoadXML(bytes)) return;
  const Qz_DOMElement* list = doc.GetRootList().GetSafeItem(L"projectlist");
  for (int i = 0; list && i < list->GetChildElementCount(); ++i) {
    const Qz_DOMElement* p = list->GetChildElement(i);
    const Qz_DOMElement* device = p->GetChildElement(L"device");
    // The Start XML path comes from the device, so a project without one gives no entry.
    if (!device) continue;
    VqProjectListEntry e;
    e.name = p->GetAttrStr(L"name").GetString();
    e.folder = p->GetAttrStr(L"folder").GetString();
    e.desc = p->GetAttrStr(L"desc").GetString();
    e.startXml = device->GetAttrStr(L"cimain").GetString();
    projects.push_back(e);
  }
}
