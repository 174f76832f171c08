// The four trees of an open project as item records.
#include "NxdProjectTrees.h"

#include <qz/QzFile.h>
#include <qz/QzProject.h>
#include <qz/QzScriptLib.h>
#include <qz/QzXml.h>

#include <algorithm>

#include "NxdExecuteVarFiles.h"
#include "NxdProject.h"
#include "NxdProjectItems.h"
#include "NxdShellServices.h"

namespace {

// An item stores its record as a void pointer, so deleting it needs a function that still knows
// the type. One such function is made per record type and Own stores its address in the item.
template <class T>
void DeleteRecord(void* p) {
  delete static_cast<T*>(p);
}

// Makes the item responsible for freeing the record. Items that merely point at something owned
// elsewhere, such as the Images folders, set object directly and get no free function from here.
template <class T>
void Own(NxdExplorerItem* item, T* record) {
  item->object = record;
  item->freeObject = &DeleteRecord<T>;
}

CString AttrText(const Qz_DOMElement* e, LPCWSTR name) { return CString(e->GetAttrStr(name).GetString()); }

BOOL TagIs(const Qz_DOMElement* e, LPCWSTR tag) { return e->GetTag().CompareNoCase(tag) == 0; }

BOOL TypeIs(const CString& type, LPCWSTR name) { return type.CompareNoCase(name) == 0; }


int GroupImage(const CString& type) {
  if (TypeIs(type, L"form")) return kExpGroupFormImage;
  if (TypeIs(type, L"js")) return kExpGroupJsImage;
  if (TypeIs(type, L"wq") || TypeIs(type, L"file")) return kExpGroupFileImage;
  return kExpGroup;
}

ProjectGroupItem* GroupOf(NxdExplorerItem* groupItem) {
  // The kind is checked before the cast, because object is untyped and the kind is the only sign
  // that it points to a ProjectGroupItem. Callers get null for other items and stop.
  return groupItem && groupItem->kind == kExpGroup ? static_cast<ProjectGroupItem*>(groupItem->object) : nullptr;
}

// A group's folder of a file type made absolute against the Start XML.
CString GroupFolder(const ProjectGroupItem* group, int fileType) {
  // An empty result means the group has no folder for this file type, and the loaders then list
  // nothing. Otherwise the path ends in a backslash, which AddScriptItem relies on when it appends
  // a file name.
  if (!group || !group->m_pAppGroup) return CString();
  Qz_WString url = group->m_pAppGroup->GetBaseURL(fileType, group->m_strName);
  if (url.IsEmpty()) return CString();
  return NxdWithBackslash(NxdMakeAbsolutePath(url.GetString(), group->m_pProject ? (LPCWSTR)group->m_pProject->m_strStartXml
                                                                        : L""));
}

// A reader's folder made under parent and renamed ("Datasets" becomes
// "Global Datasets" in the Global tree).
void RenameLast(NxdExplorerItem* parent, int kind, LPCWSTR text) {
  for (auto it = parent->children.rbegin(); it != parent->children.rend(); ++it)
    if ((*it)->kind == kind) {
      (*it)->text = text;
      return;
    }
}

void SortChildrenNoCase(NxdExplorerItem* item) {
  // The sort moves the owning pointers and not the items, so an item address held elsewhere stays
  // good. Items whose texts differ only in case keep their earlier order.
  std::stable_sort(item->children.begin(), item->children.end(),
                   [](const std::unique_ptr<NxdExplorerItem>& a, const std::unique_ptr<NxdExplorerItem>& b) {
                     return a->text.CompareNoCase(b->text) < 0;
                   });
}


}  // namespace

// ---------------------------------------------------------------------------
// Helpers

CString NxdProjectTreeBuilder::UnreadFormText(LPCWSTR fileName) {
  CString name(fileName);
  // The text is cut at the first dot, so "main.v2.xml" shows as "main". A dot in first place does
  // not count, or ".xml" would become an empty text.
  int dot = name.Find(L'.');
  return dot > 0 ? name.Left(dot) : name;
}

CString NxdProjectTreeBuilder::FormItemText(const ProjectFormItem* record) const {
  CString text = record->m_strName;
  // With the option on, a form named "login" and titled "Sign in" shows as "login - Sign in".
  // Without a title there is no dangling dash.
  if (m_options.showTreeTitle && !record->m_strTitle.IsEmpty()) text += L" - " + record->m_strTitle;
  return text;
}

std::vector<CString> NxdProjectTreeBuilder::ListFiles(LPCWSTR folder, LPCWSTR extensions) {
  std::vector<CString> names;
  std::vector<CString> exts;
  CString list(extensions);
  // Tokenize sets start to -1 when no tokens are left, which ends the loop. Blanks and empty parts
  // drop out, so "xml; sxml;" gives two extensions.
  for (int start = 0;;) {
    CString ext = list.Tokenize(L";", start);
    if (start < 0) break;
    ext.Trim();
    if (!ext.IsEmpty()) exts.push_back(ext);
  }
  CString pattern = NxdWithBackslash(folder) + L"*";
  WIN32_FIND_DATAW found;
  HANDLE h = ::FindFirstFileW(pattern, &found);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    CString name(found.cFileName);
    // The extension is what follows the last dot, so "a.b.xml" is an xml file. A name without a
    // dot has an empty extension and matches nothing, since empty extensions were not stored.
    int dot = name.ReverseFind(L'.');
    CString ext = dot >= 0 ? name.Mid(dot + 1) : CString();
    for (const CString& e : exts)
      if (ext.CompareNoCase(e) == 0) {
        names.push_back(name);
        // Stopping at the first match keeps a file from being listed twice when an extension is
        // named twice.
        break;
      }
  } while (::FindNextFileW(h, &found));
  ::FindClose(h);
  // The order in which the system returns files is not relied on. AddFormItem's sorted insert also
  // compares lower case texts, so a later insert fits a list made here.
  std::stable_sort(names.begin(), names.end(), [](const CString& a, const CString& b) {
    CString la(a), lb(b);
    la.MakeLower();
    lb.MakeLower();
    return la.Compare(lb) < 0;
  });
  return names;
}

// ---------------------------------------------------------------------------
// Applications

int NxdProjectTreeBuilder::BuildApplications(NxdExplorerItem* root, ProjectRecord* project) {
  // The runtime is needed as well as the document: the Start XML says which groups there are, and
  // the runtime has the group objects their folders come from.
  if (!root || !project || !project->GetStartXml() || !project->m_pGlobal) return 0;
  const Qz_DOMElement* groups = project->GetStartXml()->FindTagRecurs(L"AppGroups");
  if (!groups || groups->GetChildElementCount() == 0) return 0;
  for (int i = 0; i < groups->GetChildElementCount(); ++i) {
    const Qz_DOMElement* e = groups->GetChildElement(i);
    if (!TagIs(e, L"AppGroup")) continue;
    Qz_AppGroup* platformGroup = project->m_pGlobal->GetAppGroupList()->GetItem(e->GetAttrStr(L"Prefix").GetString());
    // A group the runtime does not know under its Prefix is left out of the tree, while the others
    // are still added.
    if (!platformGroup) continue;
    std::unique_ptr<ProjectGroupItem> group(new ProjectGroupItem);
    group->m_pProject = project;
    group->m_pAppGroup = platformGroup;
    group->m_strName = platformGroup->GetName().GetString();
    // The record points into the project's Start XML document and does not copy the element, so it
    // must not be used after that document is replaced or freed.
    group->m_pElement = const_cast<Qz_DOMElement*>(e);
    group->m_strType = AttrText(e, L"Type");
    if (group->m_pElement->GetAttrItem(L"CodePage")) group->m_strCharset = AttrText(e, L"CodePage");
    AddAppGroupItem(root, std::move(group));
  }
  SortChildrenNoCase(root);
  return 1;
}

NxdExplorerItem* NxdProjectTreeBuilder::AddAppGroupItem(NxdExplorerItem* root, std::unique_ptr<ProjectGroupItem> group) {
  if (!root || !group) return nullptr;
  // The type is copied because group is empty after release() below, and the choice of loader
  // still needs it.
  CString type = group->m_strType;
  group->m_nScmState = -1;
  group->m_nCheckExpandOff = m_options.checkExpand ? 0 : 1;
  NxdExplorerItem* item = root->Add(group->m_strName, kExpGroup, 0);
  item->image = GroupImage(type);
  // The record must be attached before a loader runs, as the loaders get their group back from the
  // item through GroupOf. A group of another type, such as "wq", stays without children here.
  Own(item, group.release());
  if (TypeIs(type, L"form")) LoadAppGroupItems(item, FALSE);
  else if (TypeIs(type, L"js")) LoadScriptGroupItems(item);
  else if (TypeIs(type, L"file")) LoadFileGroupItems(item);
  return item;
}

int NxdProjectTreeBuilder::LoadAppGroupItems(NxdExplorerItem* groupItem, BOOL full) {
  ProjectGroupItem* group = GroupOf(groupItem);
  if (!group) return 0;
  if (TypeIs(group->m_strType, L"js")) return LoadScriptGroupItems(groupItem);
  if (TypeIs(group->m_strType, L"file")) return LoadFileGroupItems(groupItem);
  // Emptying the item first lets the same group be loaded again without doubling its children.
  groupItem->Clear();
  if (!TypeIs(group->m_strType, L"form") || !group->m_pAppGroup) return 1;
  if (Qz_ImageItemList* images = group->m_pAppGroup->GetImageList()) {
    NxdExplorerItem* folder = groupItem->Add(L"Images", kExpImages, -1);
    // The image list belongs to the runtime's group, so it is set without Own and is not freed
    // with the item.
    folder->object = images;
    NxdGlobalReader().FillImageItems(folder);
  }
  CString folder = GroupFolder(group, QZ_FILE_FORM);
  if (folder.IsEmpty()) return 1;
  // A missing folder is created and 0 is returned, since there is nothing to list in it yet. A
  // group without any folder setting returned 1 just above.
  if (::GetFileAttributesW(folder) == INVALID_FILE_ATTRIBUTES) {
    Qz_Dir::MakeDir(folder, 1);
    return 0;
  }
  // Reading a form means parsing its file, so it is done when asked for, when form details are
  // shown, or, with titles shown, for the last used group of the last used project. Both names
  // must match; the same group name in another project does not count.
  BOOL readAll = full || m_options.showFormInfo ||
                 (m_options.showTreeTitle && group->m_pProject &&
                  group->m_pProject->m_strName.CompareNoCase(m_options.lastProject) == 0 &&
                  group->m_strName.CompareNoCase(m_options.lastAppGroup) == 0);
  // Copies left behind by runs with variables are deleted before the folder is listed.
  NxdExecuteVarFiles().DeleteAll();
  for (const CString& name : ListFiles(folder, L"xml;sxml")) {
    if (readAll) {
      AddFormItem(groupItem, group, name, FALSE);
      continue;
    }
    // An unread form gets a record with its path and file time, but its document is not loaded.
    // Its item therefore shows the bare file name and has no children yet.
    ProjectFormItem* record = new ProjectFormItem(group);
    record->m_strName = name;
    record->BuildPath();
    record->m_strFormTime = NxdFileTimeText(record->m_strPath);
    NxdExplorerItem* item = groupItem->Add(UnreadFormText(name), kExpForm, 0);
    Own(item, record);
  }
  return 1;
}

NxdExplorerItem* NxdProjectTreeBuilder::AddFormItem(NxdExplorerItem* groupItem, ProjectGroupItem* group,
                                                    LPCWSTR fileName, BOOL sorted) {
  if (!groupItem || !group) return nullptr;
  std::unique_ptr<ProjectFormItem> record(new ProjectFormItem(group));
  record->m_strName = fileName;
  record->BuildPath();
  // When loading fails, the unique_ptr frees the record and no item is made, so the caller's loop
  // simply goes on to the next file.
  if (!record->Load()) return nullptr;  // it records the file's time
  CString text = FormItemText(record.get());
  // Without sorting the item goes to the end, which suits LoadAppGroupItems because it passes the
  // names already in order.
  int index = -1;
  if (sorted) {
    CString lower(text);
    lower.MakeLower();
    index = 0;
    for (const auto& child : groupItem->children) {
      CString other(child->text);
      other.MakeLower();
      // The scan stops at the first greater text, so a new item lands behind its equals. With
      // "apple" and "Mango" present, "banana" passes the first, stops at the second and gets index
      // 1.
      if (other.Compare(lower) > 0) break;
      ++index;
    }
  }
  NxdExplorerItem* item = groupItem->InsertAt(index, text, record->m_bScriptEmbedded ? kExpForm : kExpForm2, 0);
  // Ownership passes from the unique_ptr to the item here; kept is just a plain pointer for the
  // fill that follows.
  ProjectFormItem* kept = record.release();
  Own(item, kept);
  FillFormItem(item, kept, FALSE);
  return item;
}

int NxdProjectTreeBuilder::FillFormItem(NxdExplorerItem* item, ProjectFormItem* record, BOOL clear) {
  if (!item || !record || !record->m_pDoc) return 0;
  if (clear) item->Clear();
  NxdFormReader reader(m_pImages);
  const Qz_DOMElement* form = record->m_pDoc->FindTagRecurs(L"Form");
  reader.FillFormDatasets(item, record->m_pDoc->FindTagRecurs(L"Datasets"));
  // Components, in document order, but the form's own object sections.
  NxdExplorerItem* components = item->FindChild(kExpComponents, L"Components");
  if (!components) components = item->Add(L"Components", kExpComponents, 0);
  components->Clear();
  if (form) {
    // The reader lists every child of the form, one item each, in order;
    // the form's own object sections are not components.
    reader.FillComponents(components, form);
    const std::vector<const Qz_DOMElement*> children = NxdChildElements(form);
    // Positions in children and in the item list match one to one, and walking backwards keeps
    // them so while items are erased. For Datasets, Button, DataObjects it removes index 2, then
    // 0, and leaves Button.
    for (int i = (int)children.size() - 1; i >= 0; --i) {
      const Qz_DOMElement* child = children[i];
      if ((TagIs(child, L"Datasets") || TagIs(child, L"DataObjects") || TagIs(child, L"ServiceObjects")) &&
          i < (int)components->children.size())
        components->children.erase(components->children.begin() + i);
    }
  }
  // Sorting has to wait until the sections are removed, because it breaks the match between
  // positions in the form and in the folder.
  SortChildrenNoCase(components);
  const Qz_DOMElement* images = record->m_pDoc->FindTagRecurs(L"Images");
  if (images && record->m_pImages && record->m_pImages->Count() > 0) {
    // Images goes to the front, ahead of the folders made above. The list stays with the form's
    // record, so the folder only points to it.
    NxdExplorerItem* folder = item->InsertAt(0, L"Images", kExpImages, -1);
    folder->object = record->m_pImages;
    NxdGlobalReader().FillImageItems(folder);
  }
  NxdExplorerItem* script = item->FindChild(kExpScript, L"script");
  if (!script) script = item->Add(L"script", kExpScript, 0);
  script->Clear();
  if (record->m_pScript) reader.FillScriptFunctions(script, *record->m_pScript, TRUE);
  if (const Qz_DOMElement* e = record->m_pDoc->FindTagRecurs(L"ServiceObjects")) reader.FillFormServiceObjects(item, e);
  if (const Qz_DOMElement* e = record->m_pDoc->FindTagRecurs(L"DataObjects")) reader.FillFormDataObjects(item, e);
  return 1;
}

int NxdProjectTreeBuilder::LoadScriptGroupItems(NxdExplorerItem* groupItem) {
  ProjectGroupItem* group = GroupOf(groupItem);
  if (!group) return 0;
  groupItem->Clear();
  if (!group->m_pAppGroup) return 1;
  CString folder = GroupFolder(group, QZ_FILE_SCRIPT);
  if (folder.IsEmpty()) return 1;
  // A script that cannot be read is reported by AddScriptItem and left out; the result is still 1.
  for (const CString& name : ListFiles(folder, L"js")) AddScriptItem(groupItem, group, name);
  return 1;
}

NxdExplorerItem* NxdProjectTreeBuilder::AddScriptItem(NxdExplorerItem* groupItem, ProjectGroupItem* group,
                                                      LPCWSTR fileName) {
  if (!groupItem || !group) return nullptr;
  std::unique_ptr<ProjectScriptItem> record(new ProjectScriptItem(group));
  record->m_nCodePage = group->GetCodePage();
  record->m_strPath = GroupFolder(group, QZ_FILE_SCRIPT) + fileName;
  Qz_Buffer bytes;
  if (Qz_File::ReadFile(record->m_strPath, bytes) < 0) {
    CString line;
    line.Format(L"%s: file read error\n", fileName);
    GetShellServices()->PrintMessage(line);
    return nullptr;
  }
  // A group without a code page of its own is read as UTF-8, which is code page 65001.
  Qz_WString text(bytes.GetData(), bytes.GetLength(), record->m_nCodePage ? record->m_nCodePage : 65001);
  Qz_Script script;
  // The parsed script is local and serves to list the functions. The record is given the path,
  // name, code page and file time, but not the script itself.
  script.Parse(text.GetString(), record->m_strPath);
  record->m_strName = fileName;
  record->m_strFileTime = NxdFileTimeText(record->m_strPath);
  NxdExplorerItem* item = groupItem->Add(fileName, kExpScript, 0);
  Own(item, record.release());
  NxdFormReader(m_pImages).FillScriptFunctions(item, script, FALSE);
  return item;
}

int NxdProjectTreeBuilder::LoadFileGroupItems(NxdExplorerItem* groupItem) {
  ProjectGroupItem* group = GroupOf(groupItem);
  if (!group) return 0;
  groupItem->Clear();
  if (!group->m_pAppGroup) return 1;
  CString folder = GroupFolder(group, QZ_FILE_FORM);
  if (folder.IsEmpty()) return 1;
  NxdFormReader reader(m_pImages);
  // The extensions come from the runtime's group, so which files appear depends on its setting and
  // not on a fixed list as for forms and scripts.
  for (const CString& name : ListFiles(folder, group->m_pAppGroup->GetExt().GetString())) {
    NxdExplorerItem* item = reader.AddFileItem(group, name, groupItem);
    // The reader leaves its record in item->file. Releasing it into object gives this item the
    // same ownership as the others and leaves one owner, so the record is freed once.
    if (item && item->file) Own(item, item->file.release());
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Data

int NxdProjectTreeBuilder::BuildData(NxdExplorerItem* root, ProjectRecord* project) {
  if (!root || !project || !project->GetStartXml()) return 0;
  // Protocols are filled before the groups are checked, so they appear even when the Start XML has
  // no groups and the result is 0.
  NxdFormReader(m_pImages).FillProtocols(root, project->GetStartXml());
  const Qz_DOMElement* groups = project->GetStartXml()->FindTagRecurs(L"AppGroups");
  if (!groups || groups->GetChildElementCount() == 0) return 0;
  NxdExplorerItem* dataGroups = root->Add(L"DataGroups", kExpDataGroups, -1);
  for (int i = 0; i < groups->GetChildElementCount(); ++i) {
    const Qz_DOMElement* e = groups->GetChildElement(i);
    if (!TagIs(e, L"DataGroup")) continue;
    // Without a runtime, or with a Prefix it does not know, the group is null. The element still
    // gets an item, unlike in BuildApplications, which skips such groups.
    Qz_AppGroup* group = project->m_pGlobal
                             ? project->m_pGlobal->GetDataGroupList()->GetItem(e->GetAttrStr(L"Prefix").GetString())
                             : nullptr;
    AddDataGroupItem(dataGroups, project, group, AttrText(e, L"Type"));
  }
  return 1;
}

NxdExplorerItem* NxdProjectTreeBuilder::AddDataGroupItem(NxdExplorerItem* dataGroups, ProjectRecord* project,
                                                         Qz_AppGroup* group, LPCWSTR type) {
  if (!dataGroups) return nullptr;
  ProjectGroupItem* record = new ProjectGroupItem;
  record->m_pProject = project;
  // For a null group the record holds just the project, and the item appears with an empty name
  // and no type.
  if (group) {
    record->m_pAppGroup = group;
    record->m_strName = group->GetName().GetString();
    record->m_strType = type;
  }
  NxdExplorerItem* item = dataGroups->Add(record->m_strName, kExpDataGroup, 0);
  Own(item, record);
  return item;
}

// ---------------------------------------------------------------------------
// Global

int NxdProjectTreeBuilder::BuildGlobal(NxdExplorerItem* root, ProjectRecord* project) {
  if (!root || !project || !project->GetStartXml() || !project->m_pGlobal) return 0;
  Qz_PlatformGlobal* global = project->m_pGlobal;
  const Qz_XmlDOM* startXml = project->GetStartXml();
  // Everything below hangs under this one project item, and the order of the calls is the order in
  // which the sections are filled. Values come from the runtime's lists for some sections and from
  // the Start XML for others, so both must exist.
  NxdExplorerItem* top = root->Add(project->m_strName, kExpProject, 0);
  NxdGlobalReader globals;
  globals.FillGlobalVariables(top, global->GetGlobalVarList(), global->GetShareVarList());
  globals.FillGlobalDatasets(top, global, NxdGlobalReader::GlobalSection(startXml, L"Datasets"));
  globals.FillGlobalScript(top, startXml, project->m_strStartXml);
  globals.FillStyleTemplates(top, global->GetStyleTemplateList());
  // User Color, Menu and Domain get a folder item and nothing is filled into them here.
  top->Add(L"User Color", kExpUserColor, -1);
  globals.FillExtapis(top, startXml);
  globals.FillImages(top, global->GetImageList());
  top->Add(L"Menu", kExpMenu, -1);
  top->Add(L"Domain", kExpDomain, -1);
  globals.FillMdiInfo(top, startXml);
  globals.FillFrames(top, startXml);
  globals.FillServiceObjects(top, global, NxdGlobalReader::GlobalSection(startXml, L"ServiceObjects"));
  globals.FillDataObjects(top, global, NxdGlobalReader::GlobalSection(startXml, L"DataObjects"));
  top->expanded = TRUE;
  return 1;
}

// ---------------------------------------------------------------------------
// Web services

int NxdProjectTreeBuilder::BuildWebServices(NxdExplorerItem* root, const Qz_XmlDOM* webServiceList) {
  const Qz_DOMElement* list = webServiceList ? webServiceList->FindTagRecurs(L"WebService") : nullptr;
  // A missing document and a document without a WebService element both end here with 0, and the
  // tree is left untouched.
  if (!root || !list) return 0;
  for (int i = 0; i < list->GetChildElementCount(); ++i)
    if (TagIs(list->GetChildElement(i), L"WSDL")) AddWebServiceItem(root, list->GetChildElement(i));
  return 1;
}

NxdExplorerItem* NxdProjectTreeBuilder::AddWebServiceItem(NxdExplorerItem* root, const Qz_DOMElement* element) {
  if (!root || !element) return nullptr;
  NxdExplorerItem* item = root->Add(AttrText(element, L"Name"), kExpWebService, 0);
  // The item points at the element inside the web service list without owning it, so that document
  // has to live as long as the item is used.
  item->element = element;
  if (element->GetChildElementCount() > 0) FillWebServiceItem(item, element);
  return item;
}

int NxdProjectTreeBuilder::FillWebServiceItem(NxdExplorerItem* item, const Qz_DOMElement* element) {
  if (!item || !element) return 0;
  // The old children go first, so filling the item again after a change does not list services
  // twice.
  item->Clear();
  NxdGlobalReader reader;
  for (int i = 0; i < element->GetChildElementCount(); ++i) {
    const Qz_DOMElement* service = element->GetChildElement(i);
    if (TagIs(service, L"service")) {
      NxdExplorerItem* serviceItem = item->Add(AttrText(service, L"Name"), kExpWebServiceService, 0);
      for (int j = 0; j < service->GetChildElementCount(); ++j)
        if (TagIs(service->GetChildElement(j), L"method"))
          reader.AddWebServiceOperationItem(serviceItem, kExpOperation, service->GetChildElement(j));
      // Only the operations inside a service are sorted; the services themselves stay in document
      // order.
      SortChildrenNoCase(serviceItem);
    } else if (TagIs(service, L"complexes") && service->GetChildElementCount() > 0) {
      // This folder is made only when the section has child elements, whereas a service gets its
      // item even without methods.
      NxdExplorerItem* complexes = item->Add(L"ComplexType", kExpComplexTypes, 0);
      for (int j = 0; j < service->GetChildElementCount(); ++j)
        if (TagIs(service->GetChildElement(j), L"complex"))
          reader.AddWebServiceOperationItem(complexes, kExpComplex, service->GetChildElement(j));
      SortChildrenNoCase(complexes);
    }
  }
  return 1;
}
