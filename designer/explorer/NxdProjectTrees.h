// The four trees of an open project as item records: which items the
// Applications, Data, Global and Web Service trees hold, in which order,
// with which kind, image, text and record. The explorer bar inserts them
// into its tree views; tests read them without windows.
#pragma once
#include "NxdExplorerItems.h"

class ProjectRecord;
class ProjectGroupItem;
class ProjectFormItem;
class Qz_AppGroup;
class Qz_DOMElement;
class Qz_XmlDOM;

// Images of application-group items by their type (the item's kind stays 0).
enum { kExpGroupFormImage = 53, kExpGroupJsImage = 54, kExpGroupFileImage = 55 };
// Kinds of the trees not named by the readers.
enum {
  kExpComponents = 5,
  kExpDataGroups = 17,
  kExpDataGroup = 18,
  kExpMenu = 23,
  kExpDomain = 31,
  kExpUserColor = 34,
  kExpWebService = 37,
  kExpWebServiceService = 38,
  kExpComplexTypes = 44,
  kExpProject = 51,
  kExpFile = 55,
};

// What the builder follows of the designer's options and state.
struct NxdTreeOptions {
  BOOL showFormInfo = FALSE;   // read every form when its group is listed
  BOOL showTreeTitle = FALSE;  // form items read "file - title"
  BOOL checkExpand = FALSE;
  CString lastProject, lastAppGroup;  // the form group read at once with showTreeTitle
};

class NxdProjectTreeBuilder {
 public:
  explicit NxdProjectTreeBuilder(INxdComponentImages* images = nullptr) : m_pImages(images) {}
  void SetOptions(const NxdTreeOptions& options) { m_options = options; }
  const NxdTreeOptions& Options() const { return m_options; }

  // Each adds the tree's root items below root; 1 when filled, 0 when the
  // project lacks what the tree needs (a Start XML with "AppGroups", the
  // platform global, the web-service list).
  int BuildApplications(NxdExplorerItem* root, ProjectRecord* project);
  int BuildData(NxdExplorerItem* root, ProjectRecord* project);
  int BuildGlobal(NxdExplorerItem* root, ProjectRecord* project);
  int BuildWebServices(NxdExplorerItem* root, const Qz_XmlDOM* webServiceList);

  // An application group's item (kind 0, the image of its type, the record
  // as object) and its items.
  NxdExplorerItem* AddAppGroupItem(NxdExplorerItem* root, std::unique_ptr<ProjectGroupItem> group);
  // A form group's items: its images, then one item per "xml"/"sxml" file
  // of its form folder (ordered by the lower-case name); read at once when
  // full (or as the options say), else a form item read later. A missing
  // folder is made and answers 0.
  int LoadAppGroupItems(NxdExplorerItem* groupItem, BOOL full);
  // A form read now: its text, kind 1 or 2, its datasets, components,
  // images, script, service and data objects. Null when it cannot be read.
  NxdExplorerItem* AddFormItem(NxdExplorerItem* groupItem, ProjectGroupItem* group, LPCWSTR fileName, BOOL sorted);
  // The branches of a form that was read.
  int FillFormItem(NxdExplorerItem* item, ProjectFormItem* record, BOOL clear);
  // A "js" group's script files, a "file" group's plain files.
  int LoadScriptGroupItems(NxdExplorerItem* groupItem);
  int LoadFileGroupItems(NxdExplorerItem* groupItem);
  NxdExplorerItem* AddScriptItem(NxdExplorerItem* groupItem, ProjectGroupItem* group, LPCWSTR fileName);
  // A data group's item (18, its id, the record as object) under "DataGroups".
  NxdExplorerItem* AddDataGroupItem(NxdExplorerItem* dataGroups, ProjectRecord* project, Qz_AppGroup* group,
                                    LPCWSTR type);
  // A web service (37, its "Name", the element as object) and its services,
  // methods and complex types.
  NxdExplorerItem* AddWebServiceItem(NxdExplorerItem* root, const Qz_DOMElement* element);
  int FillWebServiceItem(NxdExplorerItem* item, const Qz_DOMElement* element);

  // The text of a form item: the file name, with titles on " - " and the title.
  CString FormItemText(const ProjectFormItem* record) const;
  // The text of a form item not read yet: the name up to its first ".".
  static CString UnreadFormText(LPCWSTR fileName);
  // The files of a folder with one of the ";"-separated extensions (any
  // case), ordered by their lower-case names.
  static std::vector<CString> ListFiles(LPCWSTR folder, LPCWSTR extensions);

 private:
  INxdComponentImages* m_pImages;
  NxdTreeOptions m_options;
};
