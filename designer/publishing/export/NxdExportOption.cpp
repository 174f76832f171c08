// The export option tree (see NxdExportOption.h).
#include "NxdExportOption.h"

#include <qz/QzFile.h>
#include <qz/QzXml.h>

#include "QzWholeFile.h"

// Holds the tree of export options, read from an XML file that is created from the built-in
// default text below when it does not exist. Load brings the bytes in, LoadText parses them and
// finds the root element, and LoadCategory turns each element below it into nested ExportCategory
// and ExportItem values. The getters then hand out pointers into that tree, and the flag functions
// read or change the selection in it. A new load clears the tree, so pointers taken before it must
// not be used afterwards.
const char kNxdDefaultExportOption[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
    "<ExportOption>\r\n"
    "\t<Category name=\"ALL Category\">\r\n"
    "\t\t<Category name=\"General File Information\" sheet=\"General File Information\" type=\"File\">\r\n"
    "\t\t\t<Option name=\"App. Group\" fixed=\"TRUE\" value=\"1\"/>\r\n"
    "\t\t\t<Option name=\"File Name\" fixed=\"TRUE\" value=\"1\"/>\r\n"
    "\t\t\t<Option name=\"Title\" fixed=\"TRUE\" value=\"1\"/>\r\n"
    "\t\t\t<Option name=\"Type\" fixed=\"TRUE\" value=\"1\"/>\r\n"
    "\t\t\t<Option name=\"Size\" value=\"1\"/>\r\n"
    "\t\t\t<Option name=\"Create Date\" value=\"1\"/>\r\n"
    "\t\t\t<Option name=\"Last Update\" value=\"1\"/>\r\n"
    "\t\t\t<Option name=\"Last Access\" value=\"1\"/>\r\n"
    "\t\t\t<Option name=\"Full Path\" value=\"1\"/>\r\n"
    "\t\t\t<Option name=\"Relative Path\" value=\"1\"/>\r\n"
    "\t\t</Category>\r\n"
    "\t\t<Category name=\"App. Group\" sheet=\"App. Group\" link=\"ConnectGroup:AppGroups:AppGroup\" type=\"XML\">\r\n"
    "\t\t\t<Option name=\"Prefix\" link=\"prefix\" fixed=\"TRUE\" value=\"1\"/>\r\n"
    "\t\t\t<Option name=\"Type\" link=\"type\" fixed=\"TRUE\" value=\"1\"/>\r\n"
    "\t\t\t<Option name=\"Base URL\" link=\"script:BaseUrl\" value=\"1\"/>\r\n"
    "\t\t\t<Option name=\"Script URL\" link=\"script:ScriptUrl\" value=\"1\"/>\r\n"
    "\t\t\t<Option name=\"Cache Level\" link=\"script:CacheLevel\" value=\"1\"/>\r\n"
    "\t\t\t<Option name=\"CodePage\" link=\"CodePage\" value=\"1\"/>\r\n"
    "\t\t\t<Option name=\"Language\" link=\"Language\" value=\"1\"/>\r\n"
    "\t\t\t<Option name=\"Ext\" link=\"script:Ext\" value=\"1\"/>\r\n"
    "\t\t\t<Option name=\"Version\" link=\"version\" value=\"1\"/>\r\n"
    "\t\t\t<Option name=\"Description\" value=\"1\"/>\r\n"
    "\t\t</Category>\r\n"
    "\t\t<Category name=\"Start XML\">\r\n"
    "\t\t\t<Category name=\"Base\" sheet=\"Start XML Base\" link=\"ConnectGroup\" type=\"XML\">\r\n"
    "\t\t\t\t<Option name=\"Title\" link=\"title\" fixed=\"TRUE\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"Device\" link=\"device\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"Height\" link=\"height\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"Width\" link=\"width\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"Bkimage\" link=\"Bkimage\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"Initurl\" link=\"Initurl\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"SessionURL\" link=\"SessionURL\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"SessionOpenStyle\" link=\"SessionOpenStyle\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"TraceMode\" link=\"TraceMode\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"UseUpdateMenu\" link=\"UseUpdateMenu\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"Titlebar\" link=\"titlebar\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"Statusbar\" link=\"Statusbar\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"ReSize\" link=\"ReSize\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"HideFrame\" link=\"HideFrame\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"Version\" link=\"version\" value=\"1\"/>\r\n"
    "\t\t\t</Category>\r\n"
    "\t\t\t<Category name=\"Protocol\" sheet=\"Protocol\" link=\"ConnectGroup:protocols:protocol\" type=\"XML\">\r\n"
    "\t\t\t\t<Option name=\"ID\" link=\"id\" fixed=\"TRUE\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"Name\" link=\"name\" fixed=\"TRUE\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"ConnectionString\" link=\"ConnectionString\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"Driver ID\" link=\"Driver_ID\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"Driver Name\" link=\"Driver_Name\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"Driver Ver\" link=\"Driver_Ver\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"Sync\" link=\"Sync\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"TimeOut\" link=\"TimeOut\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"Version\" link=\"version\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"Description\" value=\"1\"/>\r\n"
    "\t\t\t</Category>\r\n"
    "\t\t\t<Category name=\"Data Group\" sheet=\"Data Group\" link=\"ConnectGroup:AppGroups:DataGroup\" type=\"XML\">\r\n"
    "\t\t\t\t<Option name=\"Prefix\" link=\"Prefix\" fixed=\"TRUE\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"Cache Level\" link=\"CacheLevel\" fixed=\"TRUE\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"CodePage\" link=\"CodePage\" fixed=\"TRUE\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"Base URL\" link=\"BaseUrl\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"Language\" link=\"Language\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"Type\" link=\"Type\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"TrMethod\" link=\"TrMethod\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"Streamver\" link=\"Streamver\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"Ext\" link=\"Ext\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"Description\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"Used Function\" skip=\"TRUE\" value=\"1\"/>\r\n"
    "\t\t\t</Category>\r\n"
    "\t\t\t<Category name=\"Resource\" sheet=\"Resource\" link=\"ConnectGroup:Resource\" type=\"XML\">\r\n"
    "\t\t\t\t<Option name=\"URL\" fixed=\"TRUE\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"IMAGE\" fixed=\"TRUE\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"SIZE\" value=\"1\"/>\r\n"
    "\t\t\t</Category>\r\n"
    "\t\t\t<Category name=\"Component\" sheet=\"Component List\" link=\"ConnectGroup:container:Component\" type=\"XML\">\r\n"
    "\t\t\t\t<Option name=\"ID\" link=\"Id\" fixed=\"TRUE\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"Name\" link=\"Name\" fixed=\"TRUE\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"Title\" link=\"Title\" fixed=\"TRUE\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"Image\" link=\"Image\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"Height\" link=\"Height\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"Width\" link=\"Width\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"Version\" link=\"Version\" value=\"1\"/>\r\n"
    "\t\t\t</Category>\r\n"
    "\t\t\t<Category name=\"Global Variable\" sheet=\"Global Variable\" link=\"ConnectGroup:Variables:Var\" type=\"XML\">\r\n"
    "\t\t\t\t<Option name=\"ID\" link=\"Id\" fixed=\"TRUE\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"Type\" link=\"Type\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"Default Value\" link=\"Value\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"Description\" link=\"Comment\" value=\"1\"/>\r\n"
    "\t\t\t</Category>\r\n"
    "\t\t\t<Category name=\"DataSet\" sheet=\"Start XML DataSet\" link=\"ConnectGroup:Datasets:Dataset\" type=\"XML\">\r\n"
    "\t\t\t\t<Option name=\"ID\" link=\"Id\" fixed=\"TRUE\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"DataSetType\" link=\"DataSetType\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"Layout\" skip=\"TRUE\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"Description\" value=\"1\"/>\r\n"
    "\t\t\t</Category>\r\n"
    "\t\t\t<Category name=\"Menu\" sheet=\"Menu\" link=\"ConnectGroup:Menu\">\r\n"
    "\t\t\t\t<Option name=\"Construct Menu\" value=\"1\"/>\r\n"
    "\t\t\t</Category>\r\n"
    "\t\t\t<Category name=\"Frame\" sheet=\"Frame\" link=\"ConnectGroup:DockBars:DockBar\" type=\"XML\">\r\n"
    "\t\t\t\t<Option name=\"ID\" link=\"id\" fixed=\"TRUE\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"Text\" link=\"Text\" fixed=\"TRUE\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"InitURL\" link=\"InitURL\" fixed=\"TRUE\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"Top\" link=\"top\" fixed=\"TRUE\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"Bottom\" link=\"bottom\" fixed=\"TRUE\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"Left\" link=\"left\" fixed=\"TRUE\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"Right\" link=\"right\" fixed=\"TRUE\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"AddMenu\" link=\"AddMenu\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"Border\" link=\"Border\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"Fixed\" link=\"Fixed\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"Align\" link=\"Align\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"xbutton\" link=\"xbutton\" value=\"1\"/>\r\n"
    "\t\t\t</Category>\r\n"
    "\t\t</Category>\r\n"
    "\t\t<Category name=\"Form &amp; Script\" type=\"XML\">\r\n"
    "\t\t\t<Category name=\"Base\" sheet=\"Form Base\" link=\"Window:Form\">\r\n"
    "\t\t\t\t<Option name=\"App. Group\" fixed=\"TRUE\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"File Name\" fixed=\"TRUE\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"ID\" link=\"Id\" fixed=\"TRUE\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"Title\" link=\"Title\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"Height\" link=\"Height\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"Width\" link=\"Width\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"Top\" link=\"Top\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"Left\" link=\"Left\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"FixedFont\" link=\"FixedFont\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"Version\" link=\"Ver\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"Description\" link=\"Description\" value=\"1\"/>\r\n"
    "\t\t\t</Category>\r\n"
    "\t\t\t<Category name=\"Component\" sheet=\"Form Component\" link=\"Window:Form\">\r\n"
    "\t\t\t\t<Option name=\"App. Group\" fixed=\"TRUE\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"File Name\" fixed=\"TRUE\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"ID\" link=\"Id\" fixed=\"TRUE\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"Link Url\" link=\"Url\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"BindDataset\" link=\"BindDataset\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"BindColumn\" link=\"Column\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"InnerDataset\" link=\"InnerDataset\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"TabOrder\" link=\"TabOrder\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"Version\" link=\"Version\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"Description\" value=\"1\"/>\r\n"
    "\t\t\t</Category>\r\n"
    "\t\t\t<Category name=\"Component Event\" sheet=\"Form Component Event\" link=\"Window:Form\">\r\n"
    "\t\t\t\t<Option name=\"App. Group\" fixed=\"TRUE\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"File Name\" fixed=\"TRUE\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"ID\" link=\"Id\" fixed=\"TRUE\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"Event\" fixed=\"TRUE\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"Event Function\" value=\"1\"/>\r\n"
    "\t\t\t\t<Option name=\"Description\" value=\"1\"/>\r\n"
    "\t\t\t</Category>\r\n"
    "\t\t</Category>\r\n"
    "\t\t<Category name=\"Event List\" sheet=\"Event List\" link=\"\" type=\"XML\">\r\n"
    "\t\t\t<Option name=\"App. Group\" fixed=\"TRUE\" value=\"1\"/>\r\n"
    "\t\t\t<Option name=\"File Name\" fixed=\"TRUE\" value=\"1\"/>\r\n"
    "\t\t\t<Option name=\"Event\" fixed=\"TRUE\" value=\"1\"/>\r\n"
    "\t\t\t<Option name=\"Function Name\" value=\"1\"/>\r\n"
    "\t\t\t<Option name=\"Description\" value=\"1\"/>\r\n"
    "\t\t</Category>\r\n"
    "\t\t<Category name=\"Function List\" sheet=\"Function List\" link=\"\" type=\"XML\">\r\n"
    "\t\t\t<Option name=\"App. Group\" fixed=\"TRUE\" value=\"1\"/>\r\n"
    "\t\t\t<Option name=\"File Name\" fixed=\"TRUE\" value=\"1\"/>\r\n"
    "\t\t\t<Option name=\"Function Name\" fixed=\"TRUE\" value=\"1\"/>\r\n"
    "\t\t\t<Option name=\"Parameter\" value=\"1\"/>\r\n"
    "\t\t\t<Option name=\"Description\" value=\"1\"/>\r\n"
    "\t\t\t<Option name=\"Used Function\" skip=\"TRUE\" value=\"1\"/>\r\n"
    "\t\t</Category>\r\n"
    "\t</Category>\r\n"
    "</ExportOption>\r\n";

namespace {

// The CString takes its own copy of the characters. The loaded categories therefore do not depend
// on the XML document, which is a local of LoadText and gone when that returns.
CString Attr(const Qz_DOMElement& e, LPCWSTR name) { return CString(e.GetAttrStr(name).GetString()); }

// Only the word "true", in any case, counts: "TRUE" gives 1, while "1", "yes" or an empty text
// gives 0.
int IsTrue(const CString& text) { return text.CompareNoCase(L"true") == 0 ? 1 : 0; }

// Fills an item that the caller has already placed in its category. The texts of fixed and skip
// become 0 or 1 through IsTrue, while value is read as a number.
void LoadItem(const Qz_DOMElement& e, ExportItem& item) {
  item.name = Attr(e, L"name");
  item.link = Attr(e, L"link");
  item.fixed = IsTrue(Attr(e, L"fixed"));
  item.skip = IsTrue(Attr(e, L"skip"));
  // A missing value means selected.
  if (const_cast<Qz_DOMElement&>(e).GetAttrItem(L"value")) item.value = _wtoi(Attr(e, L"value"));
}

// Reads one element and, by calling itself, everything nested in it. Options and subcategories go
// into two separate lists, so each list keeps the order of the file but the order between an
// option and a neighbouring subcategory is not kept. A 0 from any depth is passed straight up and
// ends the whole load.
int LoadCategory(const Qz_DOMElement& e, ExportCategory& category) {
  // These are the values after XML parsing: the default category written with an escaped ampersand
  // is named "Form & Script" here, and a lookup by name must use that form.
  category.name = Attr(e, L"name");
  category.sheet = Attr(e, L"sheet");
  category.type = Attr(e, L"type");
  category.link = Attr(e, L"link");
  for (int i = 0; i < e.GetChildElementCount(); ++i) {
    const Qz_DOMElement* child = e.GetChildElement(i);
    if (!child) return 0;
    // Tags are compared without regard to case. An element that is neither Category nor Option is
    // passed over without failing the load.
    if (child->GetTag().CompareNoCase(L"Category") == 0) {
      // The entry is added first and then filled in place, which avoids copying a finished
      // subtree. The reference from back() stays valid during the nested call, because that call
      // only grows the lists of the new entry, not this one.
      category.subCategories.emplace_back();
      if (!LoadCategory(*child, category.subCategories.back())) return 0;
    } else if (child->GetTag().CompareNoCase(L"Option") == 0) {
      category.items.emplace_back();
      LoadItem(*child, category.items.back());
    }
  }
  return 1;
}

// Looks only at the category's own items, not at those of its subcategories, and ignores case.
// With two items of the same name the first one wins, so the second cannot be reached by name.
ExportItem* FindItem(const ExportCategory* category, LPCWSTR name) {
  if (!category) return nullptr;
  // The const is cast away at the match so that one search serves both the reading and the writing
  // caller. SetItemFlag, which writes through the result, starts from a category that is not
  // const.
  for (const ExportItem& item : category->items)
    if (item.name.CompareNoCase(name) == 0) return const_cast<ExportItem*>(&item);
  return nullptr;
}

}  // namespace

// The result of Load is not available from here; a caller that needs to know whether the file was
// read has to call Load itself.
CExportOptionTree::CExportOptionTree(LPCWSTR path) { Load(path); }

// Returns 1 when a tree was loaded, be it from the file or from the default text, and 0 otherwise.
// A missing file is first written with the default and then read back like any other, so both
// cases go through the same parsing.
int CExportOptionTree::Load(LPCWSTR path) {
  // Cleared before the file is touched, so that a file which cannot be read leaves an empty tree
  // instead of the previous one.
  m_categories.clear();
  // Only a missing file gets the default: a file that is there but cannot
  // be read now (held by another program) is the user's and stays.
  DWORD missing = ::GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES ? ::GetLastError() : 0;
  // The first code means that the folder exists without the file, the second that a part of the
  // path itself is missing. Any other error, such as denied access, leaves the file alone and goes
  // on to the read below.
  if (missing == ERROR_FILE_NOT_FOUND || missing == ERROR_PATH_NOT_FOUND) {
    Qz_Buffer text;
    // strlen leaves out the terminating zero, so the file written holds the XML text only.
    text.Append(kNxdDefaultExportOption, (int)strlen(kNxdDefaultExportOption));
    // When the default cannot be written, for instance because the folder does not exist, it is
    // parsed from memory. The options are then still available, only without a file behind them.
    if (!QzWriteFileWhole(path, text, FALSE))
      return LoadText(kNxdDefaultExportOption, (int)strlen(kNxdDefaultExportOption));
  }
  Qz_Buffer bytes;
  // A result of zero or less ends the load with an empty tree; the default is not used in place of
  // a file that exists.
  if (Qz_File::ReadFile(path, bytes) <= 0) return 0;
  return LoadText(bytes.GetData(), bytes.GetLength());
}

// Replaces the whole tree with the one described by the text. If a category fails to load, those
// read before it remain in the list, so the return value and not the number of categories tells
// whether the load succeeded.
int CExportOptionTree::LoadText(const char* utf8, int len) {
  // Needed here as well as in Load, because this function can also be called directly on a tree
  // that is already filled.
  m_categories.clear();
  // 65001 is the Windows code page number of UTF-8, the encoding that the default text declares.
  Qz_XmlDOM doc(65001);
  if (!doc.LoadXML(utf8, len)) return 0;
  const Qz_DOMElement* root = nullptr;
  // The top level of a document can hold more than the root element, such as the XML declaration
  // that opens the default text. Processing instructions are therefore stepped over, and the loop
  // ends at the first ExportOption element.
  for (int i = 0; i < doc.GetRootList().GetCount() && !root; ++i) {
    const Qz_DOMElement* e = doc.GetRootList().GetItem(i);
    if (e && e->GetType() != QZ_NODE_PI && e->GetTag().CompareNoCase(L"ExportOption") == 0) root = e;
  }
  if (!root) return 0;
  // Each child of the root becomes a top-level category, without a look at its tag. The default
  // text has one, "ALL Category", which holds the others as subcategories.
  for (int i = 0; i < root->GetChildElementCount(); ++i) {
    m_categories.emplace_back();
    const Qz_DOMElement* child = root->GetChildElement(i);
    if (!child || !LoadCategory(*child, m_categories.back())) return 0;
  }
  return 1;
}

// The pointer refers to the tree's own storage, so the caller must not delete it, and it becomes
// invalid with the next Load or LoadText. An index outside the list gives nullptr: with the
// default text 0 is "ALL Category" and 1 is already outside.
ExportCategory* CExportOptionTree::GetCategory(int i) {
  return i >= 0 && i < (int)m_categories.size() ? &m_categories[i] : nullptr;
}

// A null category is accepted and gives nullptr, so calls can be nested without a test in between.
// With the default text, GetSubCategory(GetCategory(0), 2) is "Start XML", the third of six, and
// index 6 gives nullptr.
ExportCategory* CExportOptionTree::GetSubCategory(ExportCategory* category, int i) {
  return category && i >= 0 && i < (int)category->subCategories.size() ? &category->subCategories[i] : nullptr;
}

// Returns 0 when the category is null or has no item of that name. The item's fixed and skip marks
// are not consulted, so a caller that wants to respect them has to test them itself. The change is
// made in memory; the file is not written.
int CExportOptionTree::SetItemFlag(ExportCategory* category, LPCWSTR name, int flag) {
  ExportItem* item = FindItem(category, name);
  if (!item) return 0;
  item->value = flag;
  return 1;
}

// The return value tells whether the item was found, and its selection comes back in flag. When
// nothing is found flag keeps the caller's value, so it should not be read after a 0.
int CExportOptionTree::GetItemFlag(const ExportCategory* category, LPCWSTR name, int& flag) {
  ExportItem* item = FindItem(category, name);
  if (!item) return 0;
  flag = item->value;
  return 1;
}

// Answers for the category and everything below it, and stops at the first item whose value is not
// zero. If in "General File Information" only "Size" has the value 1, its parent "ALL Category"
// gives 1 as well, though it has no items of its own. Null or a category without items at any
// depth gives 0.
int CExportOptionTree::HasSelectedItem(const ExportCategory* category) {
  if (!category) return 0;
  for (const ExportItem& item : category->items)
    if (item.value) return 1;
  // Reached only when none of the category's own items is selected, so the subtrees are searched
  // only when they can still decide the answer.
  for (const ExportCategory& sub : category->subCategories)
    if (HasSelectedItem(&sub)) return 1;
  return 0;
}

// Sets every item of the category and of all its subcategories, including fixed and skipped ones.
// Only a null category gives 0; one without any items still gives 1.
int CExportOptionTree::SetAllFlags(ExportCategory* category, int flag) {
  if (!category) return 0;
  for (ExportItem& item : category->items) item.value = flag;
  // The nested result needs no check, because the address of a list element is never null and null
  // is the only case that gives 0.
  for (ExportCategory& sub : category->subCategories) SetAllFlags(&sub, flag);
  return 1;
}
