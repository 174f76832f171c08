// The export option tree: what a project documentation export writes (the
// output kind, the combined pages, the output folder) and the categories of
// tables with their items (the columns), read from "nxd_export_option.xml".
// The file is written from the built-in default only when it is missing, so
// a user's edits to it are kept.
#pragma once
#include <mfclayer.h>

#include <vector>

struct ExportItem {
  CString name, link;
  int fixed = 0;
  int skip = 0;
  int value = 1;  // selected when non-zero
};

struct ExportCategory {
  CString name, sheet, type, link;
  std::vector<ExportCategory> subCategories;
  std::vector<ExportItem> items;
};

// The built-in default option file (UTF-8 text).
extern const char kNxdDefaultExportOption[];

class CExportOptionTree {
 public:
  // Loads the file at path, writing the default there first when it is
  // missing. A failed load keeps what was read (no categories when the root
  // was not found).
  explicit CExportOptionTree(LPCWSTR path);
  CExportOptionTree() = default;

  // 1 on success, 0 on failure (see above).
  int Load(LPCWSTR path);
  // Reads option file text; 1 or 0.
  int LoadText(const char* utf8, int len);

  int GetCategoryCount() const { return (int)m_categories.size(); }
  ExportCategory* GetCategory(int i);
  static ExportCategory* GetSubCategory(ExportCategory* category, int i);
  // The first own item of that name (case ignored).
  static int SetItemFlag(ExportCategory* category, LPCWSTR name, int flag);
  static int GetItemFlag(const ExportCategory* category, LPCWSTR name, int& flag);
  // Own items, then sub-categories, recursively.
  static int HasSelectedItem(const ExportCategory* category);
  static int SetAllFlags(ExportCategory* category, int flag);

  int exportOutputExcel = 1;
  int exportOutputXml = 0;
  int exportOutputCsv = 0;
  int includeStartXml = 1;
  int includeForms = 1;
  int includeFunctions = 1;
  int allInOnePage = 0;
  CString outputFolder;

 private:
  std::vector<ExportCategory> m_categories;
};
