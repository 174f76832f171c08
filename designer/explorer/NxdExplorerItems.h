// The project explorer's readers: what the form files, the Start XML and the
// service layouts hold, read into plain item records (text, kind, value,
// image, source element, children) that the explorer's tree builder turns
// into tree items. The kinds are the tree's item kinds (and first images).
#pragma once
#include <mfclayer.h>

#include <memory>
#include <vector>

#include "NxdXmlText.h"  // NxdChildElements

class Qz_Dataset;
class Qz_DOMElement;
class Qz_Script;
class Qz_XmlDOM;
class Qz_ImageItemList;
class Qz_StyleTemplateList;
class Qz_VariableList;
class Qz_Container;
class ProjectFileItem;
class ProjectGroupItem;

// Item kinds the readers give (the tree view's kinds and images).
enum NxdExplorerKind {
  kExpGroup = 0,
  kExpForm = 1,
  kExpForm2 = 2,
  kExpDatasets = 3,
  kExpDataset = 4,
  kExpComponent = 6,
  kExpScript = 7,
  kExpVariables = 8,
  kExpVariable = 9,
  kExpFunction = 10,
  kExpImages = 11,
  kExpImage = 12,
  kExpProtocols = 13,
  kExpProtocol = 14,
  kExpHttpProtocol = 15,
  kExpLocalDbProtocol = 16,
  kExpColumn = 20,
  kExpStyles = 21,
  kExpStyle = 22,
  kExpMdiInfo = 24,
  kExpMdiForms = 25,
  kExpMdiForm = 26,
  kExpShortcuts = 27,
  kExpShortcut = 28,
  kExpFrames = 29,
  kExpFrame = 30,
  kExpExtApis = 35,
  kExpExtApi = 36,
  kExpOperation = 39,
  kExpParameter = 40,
  kExpOpInput = 42,
  kExpOpOutput = 43,
  kExpComplex = 45,
  kExpEnumImage = 46,
  kExpDataObjects = 47,
  kExpDataObject = 48,
  kExpServiceObjects = 49,
  kExpServiceObject = 50,
};

// Marker objects of variable items.
enum { kExpGlobalVariableMark = 0, kExpSharedVariableMark = 1, kExpShortcutEntryMark = 3 };

struct NxdExplorerItem {
  CString text;
  int kind = -1;
  int value = 0;
  int image = -1;                         // -1: the kind's own image
  const Qz_DOMElement* element = nullptr;  // the element the item stands for (not owned)
  int marker = -1;                        // marker object of variable items, else -1
  void* object = nullptr;                 // the image list, image or style template (not owned)
  // A record the item owns as its object (a group, form, script or file
  // record of the tree builder) is freed with it unless a tree took it.
  void (*freeObject)(void*) = nullptr;
  std::unique_ptr<Qz_Dataset> dataset;    // a service layout's dataset (owned)
  std::unique_ptr<Qz_Script> script;      // the global script, parsed (owned)
  std::unique_ptr<ProjectFileItem> file;  // a plain file's record (owned until the tree takes it)
  NxdExplorerItem* parent = nullptr;
  std::vector<std::unique_ptr<NxdExplorerItem>> children;
  BOOL expanded = FALSE;

  NxdExplorerItem();
  ~NxdExplorerItem();
  NxdExplorerItem(const NxdExplorerItem&) = delete;
  NxdExplorerItem& operator=(const NxdExplorerItem&) = delete;

  // Appends a child (or inserts it at index) and answers it.
  NxdExplorerItem* Add(LPCWSTR text, int kind, int value = 0);
  NxdExplorerItem* InsertAt(int index, LPCWSTR text, int kind, int value = 0);
  // The first item of the kind at any depth below (depth first), or null.
  NxdExplorerItem* FindKind(int kind) const;
  // The first item below of the kind and value, or null.
  NxdExplorerItem* FindKindValue(int kind, int value) const;
  // The first direct child of the kind with that text, or null.
  NxdExplorerItem* FindChild(int kind, LPCWSTR text) const;
  NxdExplorerItem* FindAncestor(int kind) const;
  int IndexOf(const NxdExplorerItem* child) const;
  void Clear() { children.clear(); }
  BOOL Remove(NxdExplorerItem* child);
};

// The component registry's answer for a component tag: the registered
// component's image index, or -1 when the tag is not registered.
class INxdComponentImages {
 public:
  virtual ~INxdComponentImages() {}
  virtual int FindComponentImage(LPCWSTR tag) = 0;
  // The tree's first component image and the size of the base image list.
  virtual int GetFirstComponentImage() = 0;
  virtual int GetBaseImageCount() = 0;
};

// Readers of a form's items, a service layout and the protocols. Messages
// (the column-name warning) go to the shell's output pane.
class NxdFormReader {
 public:
  explicit NxdFormReader(INxdComponentImages* images = nullptr) : m_pImages(images) {}

  // The "Datasets" (3), "DataObjects" (47) and "ServiceObjects" (49) folders
  // of a form: found or made last under parent; with an element the folder is
  // emptied and gets one item per child (its Id). 1, or 0 without parent.
  int FillFormDatasets(NxdExplorerItem* parent, const Qz_DOMElement* element);
  int FillFormDataObjects(NxdExplorerItem* parent, const Qz_DOMElement* element);
  int FillFormServiceObjects(NxdExplorerItem* parent, const Qz_DOMElement* element);
  // The columns (every "colinfo" at any depth below element) of a dataset
  // item; an Id starting with a digit is warned about and listed all the same.
  int FillDatasetColumns(NxdExplorerItem* dataset, const Qz_DOMElement* element);
  // A form's components; the contents of Div, Tab and TabPage below their item.
  int FillComponents(NxdExplorerItem* parent, const Qz_DOMElement* element);
  void FillComponentDatasets(NxdExplorerItem* component, const Qz_DOMElement* element, int image);
  // The Data tree's "Protocols" folder (kind 13, value -1; made last at
  // root when missing) from the Start XML; 0 without a usable section.
  int FillProtocols(NxdExplorerItem* root, const Qz_XmlDOM* startXml);
  // A service's layout: its "variables" folder, its "input" and "output"
  // datasets (each loaded into its item), their columns.
  int FillServiceVariables(const Qz_DOMElement* element, NxdExplorerItem* parent);
  int FillServiceDatasets(const Qz_DOMElement* element, NxdExplorerItem* parent);
  int FillServiceDatasetColumns(const Qz_DOMElement* element, NxdExplorerItem* parent);
  // The functions of a parsed script under item (kind 10): in the script's
  // order, or sorted without regard to case (a form's script).
  void FillScriptFunctions(NxdExplorerItem* item, const Qz_Script& script, BOOL sorted);
  // A plain file of a "file" group, read whole from the group's form folder
  // (made absolute against the Start XML): "name.ext", kind 7, with its
  // record (full path, name without extension, modification time). Null,
  // with "<name>: file read error" printed, when the file cannot be read;
  // null without a project or runtime group.
  NxdExplorerItem* AddFileItem(ProjectGroupItem* group, LPCWSTR fileName, NxdExplorerItem* parent);

 private:
  int FillIdFolder(NxdExplorerItem* parent, const Qz_DOMElement* element, LPCWSTR text, int folderKind, int childKind,
                   BOOL withColumns);
  INxdComponentImages* m_pImages;
};

// Readers of the Global tree's Start XML branches and of web-service
// operations and types.
class NxdGlobalReader {
 public:
  // "MDI info." (24): "Forms" with each Form that has an Id, "Shortcuts"
  // right after "Forms" with each Shortcut and its entries. Found or made
  // last under globalRoot and emptied; 0 when the Start XML has no MDIInfo.
  int FillMdiInfo(NxdExplorerItem* globalRoot, const Qz_XmlDOM* startXml);
  // "Frames" (29): each DockBar with an Id.
  int FillFrames(NxdExplorerItem* globalRoot, const Qz_XmlDOM* startXml);
  // "EXTAPIS" (35): each child by its Name.
  int FillExtapis(NxdExplorerItem* globalRoot, const Qz_XmlDOM* startXml);
  // "Global Variables" (8): the global variables (marker 0), then the shared
  // ones (marker 1), each valued by its index in its own list.
  int FillGlobalVariables(NxdExplorerItem* globalRoot, const Qz_VariableList* globals, const Qz_VariableList* shared);
  // "Global Datasets" (3), "Global DataObjects" (47) and "Global
  // ServiceObjects" (49): the first folder of the kind, else one made last
  // under globalRoot; emptied and given one item per object of the runtime
  // global's list, in list order: its ID, valued by its index (a dataset
  // with its columns below it). section is the Start XML element the
  // folder stands for (GlobalSection); without it the folder is filled all
  // the same and the result is 0. 0 without a global.
  int FillGlobalDatasets(NxdExplorerItem* globalRoot, Qz_Container* global, const Qz_DOMElement* section);
  int FillDataObjects(NxdExplorerItem* globalRoot, Qz_Container* global, const Qz_DOMElement* section);
  int FillServiceObjects(NxdExplorerItem* globalRoot, Qz_Container* global, const Qz_DOMElement* section);
  // The Start XML's element of a Global section ("Datasets", "DataObjects",
  // "ServiceObjects"), found in the first ConnectGroup the way the runtime
  // global finds it; null when there is none.
  static const Qz_DOMElement* GlobalSection(const Qz_XmlDOM* startXml, LPCWSTR tag);
  // "Images" (11, the first of the tree, else made last): the image list
  // as its object and one item per image ordered by ID (any case).
  int FillImages(NxdExplorerItem* globalRoot, Qz_ImageItemList* images);
  int FillImageItems(NxdExplorerItem* folder);
  // "Style" (21): one item per style template of the list.
  int FillStyleTemplates(NxdExplorerItem* globalRoot, Qz_StyleTemplateList* styles);
  // "script" (7, value 0) right after the first "Global Datasets" folder
  // (an earlier script item replaced): the ConnectGroup's Script parsed,
  // its functions below in the script's order. 0 without that folder or
  // without a Start XML.
  int FillGlobalScript(NxdExplorerItem* globalRoot, const Qz_XmlDOM* startXml, LPCWSTR startXmlPath);
  // An operation (kind 39: "Name ()" with "input" and "output") or a complex
  // type (45) with its parameters or members; answers the new item.
  NxdExplorerItem* AddWebServiceOperationItem(NxdExplorerItem* parent, int kind, const Qz_DOMElement* element);

 private:
  NxdExplorerItem* FindOrAddFolder(NxdExplorerItem* root, LPCWSTR text, int kind);
  NxdExplorerItem* FindOrAddObjectFolder(NxdExplorerItem* root, LPCWSTR text, int kind,
                                         const Qz_DOMElement* section);
};
