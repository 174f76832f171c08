// One business service and its members: functions, member variables,
// datasets and query datasets.
#pragma once
#include <qz/QzDataset.h>
#include <qz/QzVariant.h>

#include <memory>
#include <vector>

class ServiceFunction {
 public:
  Qz_WString id;  // "InitIOData()"
  Qz_WString returntype;
  Qz_WString defaultcode;
  Qz_WString needs;
  Qz_WString visible;
  Qz_WString defaultreturncode;
  Qz_WString codestartpos;
  Qz_WString reserved = L"YES";
  Qz_WString state = L"RES_NOT_FUNC";
  Qz_WString system;
  void* treeItem = nullptr;

  int IsReserved() const { return reserved.CompareNoCase(L"YES") == 0; }
};

class ServiceVariable {
 public:
  Qz_WString id;
  Qz_WString type;
  Qz_WString reserved = L"NO";
  Qz_WString value;
  void* treeItem = nullptr;
};

class ServiceDataset {
 public:
  ServiceDataset() : table(65001) {}
  Qz_WString id;
  Qz_WString io;
  Qz_WString reserved = L"NO";
  Qz_WString comment;
  Qz_VariableList constants;                 // constant columns (name, value)
  std::vector<Qz_WString> constantComments;  // by position
  Qz_Dataset table;  // column-info table, or the data of a query dataset
  void* treeItem = nullptr;

  int IsQuery() const { return io.CompareNoCase(L"QUERY") == 0; }
};

// Columns of a dataset's column-info table.
enum ColumnInfoColumn { kColInfoName, kColInfoType, kColInfoSize, kColInfoComment };

class ServiceModel {
 public:
  Qz_WString groupName;
  Qz_WString serverName;
  Qz_WString serviceName;
  Qz_WString className;
  Qz_WString size, createDate, createTime;
  Qz_WString description;
  Qz_WString templateName;
  Qz_WString header;
  Qz_WString update = L"NO";
  Qz_WString sourceText;
  std::vector<std::unique_ptr<ServiceFunction>> functions;
  std::vector<std::unique_ptr<ServiceVariable>> variables;
  std::vector<std::unique_ptr<ServiceDataset>> datasets;
  std::vector<std::unique_ptr<ServiceDataset>> queryDatasets;
  void* ownerTree = nullptr;
  int shown = 0;
  int modified = 0;
  int isNew = 0;
  int remote = 0;
  void* treeItem = nullptr;
  void* folderItems[3] = {nullptr, nullptr, nullptr};

  // Empties description, header and the four lists (a closed view).
  void ClearContents();
};
