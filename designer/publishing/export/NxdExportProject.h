// What the documentation export reads of the open project: the Start XML,
// the Applications tree's groups and their items in tree order, the event
// names of the application, of forms and of component types, and the
// description store. The designer fills it from its explorer; tests fill it
// from fixture files.
#pragma once
#include <mfclayer.h>
#include <qz/QzXml.h>

#include <functional>
#include <vector>

// Kinds of the Applications tree the export reads.
enum NxdExportItemKind {
  kExportKindGroup = 0,
  kExportKindForm = 1,
  kExportKindForm2 = 2,
  kExportKindScript = 7,
  kExportKindImages = 11,
  kExportKindFile = 55
};

struct NxdExportImage {
  CString id;
  int width = 0, height = 0;
};

struct NxdExportEntry {
  int kind = kExportKindFile;
  CString text;          // the item's text in the tree
  CString path;          // full path (form, script, plain file)
  CString formName;      // a form's name without extension
  CString title;         // a form's title
  CString recordedTime;  // the modification time recorded with the item
};

struct NxdExportGroup {
  CString name;
  int kind = kExportKindGroup;
  Qz_DOMElement element;  // the group's AppGroup element of the Start XML
  CString baseUrl;        // absolute folder of the group's files
  std::vector<NxdExportImage> images;
  std::vector<NxdExportEntry> items;
};

// Keys of the description store.
enum NxdExportDescriptionKind {
  kDescAppGroup,
  kDescProtocol,
  kDescDataGroup,
  kDescDataset,    // (group, form, id)
  kDescComponent,  // (group, form, id)
  kDescFunction,   // (file, function name; stored names compared without parameters)
  kDescFunctionExact  // (file, "name(parameters)")
};

struct NxdExportProject {
  CString name;          // the project's name: the files are named after it
  CString startXmlPath;  // its folder is the project folder
  UINT codePage = 0;     // forms are read in it
  BOOL showFormTitles = TRUE;
  BOOL hasApplicationsTree = TRUE;
  Qz_XmlDOM startXml;
  CString resourceUrl;  // the project's resource address
  std::vector<NxdExportGroup> groups;
  std::vector<CString> applicationEvents;  // event names of the application (kind 5 left out)
  std::vector<CString> formEvents;         // event names of a form
  // The registration element of a component type, or null.
  std::function<const Qz_DOMElement*(LPCWSTR tag)> findComponent;
  // The event names of a component type (kind 5 left out).
  std::function<std::vector<CString>(LPCWSTR tag)> componentEvents;
  std::function<CString(int kind, LPCWSTR a, LPCWSTR b, LPCWSTR c)> description;

  CString Folder() const { return startXmlPath.Left(startXmlPath.ReverseFind(L'\\') + 1); }
  CString StartXmlFileName() const { return startXmlPath.Mid(startXmlPath.ReverseFind(L'\\') + 1); }
  CString Describe(int kind, LPCWSTR a, LPCWSTR b = L"", LPCWSTR c = L"") const {
    return description ? description(kind, a, b, c) : CString();
  }
};
