// The Project Manager's Attributes page without its window: the rows of
// its six categories, what a Start XML shows in them and how an apply
// writes them back into ConnectGroup, its SessionOpenStyle pairs and its
// Domaininfo and Resource elements.
#pragma once
#include <mfclayer.h>

#include <vector>

class ProjectRecord;
class Qz_XmlDOM;

enum NxdAttributeCategory {
  kAttrAttribute = 0,
  kAttrSessionOpenStyle,
  kAttrDomain,
  kAttrResource,
  kAttrMdiInfo,
  kAttrEvent
};
extern const wchar_t* const kNxdAttributeCategories[6];

// Value types of the rows: 1 text, 2 true/false, 6 font, 7 colour, 8 file
// path, 15 list, 21 style list.
struct NxdAttributeRow {
  int category;
  const wchar_t* name;
  int type;
  const wchar_t* defaultText;
  const wchar_t* description;
};
const NxdAttributeRow* NxdAttributeRows(int* count);

struct NxdLanguageEntry {
  const wchar_t* name;
  int id;
};
const NxdLanguageEntry* NxdLanguageTable(int* count);

struct NxdAppEvent {
  const wchar_t* name;
  const wchar_t* usage;
};
// The events offered when no project is open in the designer.
const NxdAppEvent* NxdBuiltInEvents(int* count);

// What the page holds: one text per row (table order; booleans "true" or
// "false", CodePage a charset name, Language a language name) and one
// handler name per event.
struct NxdAttributeValues {
  std::vector<CString> rows;
  std::vector<CString> eventNames, events;
  CString resourceUrlShown;
};

// The values of a document (empty rows without one); events names the
// Event rows.
NxdAttributeValues NxdShowAttributes(const Qz_XmlDOM* doc, const std::vector<CString>& events);

// Writes the values into the record's Start XML. charsets and codePages:
// the CodePage choices. 0 without a document (no message), or when the
// chosen charset's code page is not installed (message set; the rows before
// it stay written). resourceUrlChanged: TRUE when a non-empty Resource Url
// differs from the one shown (the caller refreshes the runtime's images).
int NxdApplyAttributes(ProjectRecord& record, const NxdAttributeValues& values, const std::vector<CString>& charsets,
                       const std::vector<UINT>& codePages, CString& message, BOOL* resourceUrlChanged);
