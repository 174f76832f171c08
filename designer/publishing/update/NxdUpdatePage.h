// The update page: a web page that installs or updates an application on an
// end user's machine through the platform's installer control and then
// starts it, and its script file "VqInstaller320.js" beside it.
//
// Every value goes into the page as a JavaScript string (or, for number
// properties, only as a number), so that no value can end its string, its
// script element or add markup; the class id must be a GUID and the version
// of the code base n,n,n,n. The page is written and declared in UTF-8.
#pragma once
#include <mfclayer.h>

#include <vector>

enum NxdPageKind { kPageNumber, kPageText, kPageBool, kPagePath, kPageChoice };

struct NxdPageProperty {
  LPCWSTR name;
  BOOL required;
  int kind;         // NxdPageKind
  LPCWSTR start;    // start value
  LPCWSTR choices;  // choice rows: comma-separated
};

// The general (15) and detail (17) properties.
const std::vector<NxdPageProperty>& NxdPageGeneralProperties();
const std::vector<NxdPageProperty>& NxdPageDetailProperties();
// The folder placeholders a path property offers.
const std::vector<CString>& NxdPagePathPlaceholders();

// Text as the inside of a JavaScript string in double quotes.
CString NxdJsString(LPCWSTR text);
// Text as an HTML attribute value in double quotes.
CString NxdHtmlAttribute(LPCWSTR text);
// The page path with the extension "html" (an "htm" or other extension replaced).
CString NxdPagePath(LPCWSTR chosen);

class NxdUpdatePage {
 public:
  NxdUpdatePage();

  CString classId, codeBase, version;
  std::vector<CString> general, detail;  // values, by table row
  BOOL shortcutFunction = FALSE;

  // What OK checks before anything is written, in order; FALSE with the
  // message and the general row (-1 class id, -2 code base, -3 version).
  BOOL Check(CString& message, int& field) const;
  // The page and the script file; FALSE as Check.
  BOOL Build(CString& page, CString& script, CString& message, int& field) const;
  // Writes the page at path (its extension made "html") and the script
  // beside it, whole; FALSE with the reason.
  BOOL Write(LPCWSTR path, CString& written, CString& error) const;

 private:
  CString Value(const std::vector<CString>& values, int row) const { return values[row]; }
  CString PropertyLines() const;
  CString GeneralValue(LPCWSTR name) const;
  CString DetailLineValue(LPCWSTR name) const;
};
