// Helpers of the workbench's service model.
#include <mfclayer.h>
#include "qzwqinfo/WQService.h"

namespace {

// Cuts the XML part out of service sources and looks after the SVC_INFO and DATASET_INFO records
// that lists hold by pointer. These lists own their items, so the clearing functions delete the
// records before emptying the list. The markers below delimit the XML inside a source and the
// original-source lines that are left out of it.
const wchar_t kXmlBegin[] = L"/**__SERVICE XML BEGIN__";
const wchar_t kXmlEnd[] = L"__SERVICE XML END__**/";
const wchar_t kOrgBegin[] = L"//____ORG_SOURCE_BEGIN____";
const wchar_t kOrgEnd[] = L"//____ORG_SOURCE_END____";

// The list holds untyped pointers, so T has to be the type the items were created with; otherwise
// the wrong destructor runs.
template <class T>
void DeleteAll(Qz_PtrList& list)
{
  for (int i = 0; i < list.Count(); ++i) delete (T*)list.GetItem(i);
  list.Clear();
}

} // namespace

void qz_GetXMLSource(const Qz_WString& source, Qz_WString& xml)
{
  // Lines are kept apart by line feeds, so that multi-line content (SQL,
  // comments) survives sources with LF-only line ends.
  xml.Empty();
  bool inside = false;
  // A separate flag is needed because the first line may be empty. For "a", the begin marker,
  // "<x/>" and the end marker on four lines, the result is "\n<x/>\n".
  bool first = true;
  auto append = [&](const Qz_WString& line) {
    if (!first) xml += L"\n";
    xml += line;
    first = false;
  };
  int start = 0;
  int n = source.GetLength();
  // Including n lets the last line through without a line feed; end then equals n and start
  // becomes n + 1, which ends the loop.
  while (start <= n) {
    int end = source.Find(L'\n', start);
    if (end < 0) end = n;
    Qz_WString line = source.Mid(start, end - start);
    if (line.Find(kXmlBegin) >= 0) {
      line.Replace(kXmlBegin, L"");
      append(line);
      inside = true;
    } else if (line.Find(kXmlEnd) >= 0) {
      line.Replace(kXmlEnd, L"");
      append(line);
      inside = false;
    } else if (inside && line.Find(kOrgBegin) < 0 && line.Find(kOrgEnd) < 0) {
      append(line);
    }
    start = end + 1;
  }
}

void qz_InitSvcInfo(SVC_INFO& info)
{
  info.text8.Empty();
  info.text10.Empty();
  DeleteAll<SVC_TEXT4>(info.list14);
  DeleteAll<SVC_TEXT10>(info.list13);
  DeleteAll<DATASET_INFO>(info.datasets);
  const int cleared[] = {18, 19, 23, 24, 25, 26, 27};
  // Field numbers count from 17, so field 18 is index 1 and field 27 index 10. Fields 17, 20, 21
  // and 22 keep their values.
  for (int field : cleared) info.number[field - 17] = 0;
}

void qz_ClearSvcList(Qz_PtrList& list)
{
  for (int i = 0; i < list.Count(); ++i) {
    SVC_INFO* info = (SVC_INFO*)list.GetItem(i);
    if (!info) continue;
    // The nested lists are emptied first, because once info is deleted their items could not be
    // reached.
    DeleteAll<SVC_TEXT4>(info->list14);
    DeleteAll<SVC_TEXT10>(info->list13);
    DeleteAll<DATASET_INFO>(info->datasets);
    delete info;
  }
  list.Clear();
}

// Ignores case and returns the first match, or nullptr. The record still belongs to the list, so
// the caller must not delete it.
DATASET_INFO* qz_GetDatasetInfo(Qz_PtrList& list, const wchar_t* name)
{
  for (int i = 0; i < list.Count(); ++i) {
    DATASET_INFO* info = (DATASET_INFO*)list.GetItem(i);
    if (info && info->name.CompareNoCase(name ? name : L"") == 0) return info;
  }
  return nullptr;
}

void qz_MakeDatasetColumns(Qz_Dataset& ds)
{
  ds.ClearAll();
  ds.AddColumn(L"name", QZ_COL_STRING, 255);
  ds.AddColumn(L"type", QZ_COL_STRING, 255);
  ds.AddColumn(L"size", QZ_COL_STRING, 255);
  ds.AddColumn(L"comment", QZ_COL_STRING, 1024);
}

void qz_GetCDataStr(Qz_DOMElement& element, Qz_WString& text)
{
  text = element.GetCDataText();
}

void qz_DisplayResultMsg(const Qz_Result& result)
{
  Qz_WString text;
  Qz_MsgView::GetMsgStr(QzGetLocaleCP(), text, result, 4913, L",", 1, L'"');
  if (!text.IsEmpty()) ::MessageBoxW(nullptr, text.GetString(), L"QzWQInfo320U", MB_OK);
}

void qz_OldParseSvcSource(const Qz_WString&, SVC_INFO&)
{
  // The workbench parses service sources itself.
}

void qz_NewParseSvcSource(const Qz_WString&, SVC_INFO&, const Qz_WString&, int)
{
  // The workbench parses service sources itself.
}
