// The style editor's working templates: one row per template, rows sorted in
// by ID when added (a renamed row keeps its place), new and copied IDs, the
// grid's edits, and the "GlobalStyle" section written from the rows.
#pragma once
#include <mfclayer.h>
#include <qz/QzProject.h>

#include <memory>
#include <vector>

class Qz_XmlDOM;
class Qz_DOMElement;

class NxdStyleWorkList {
 public:
  int Count() const { return (int)m_rows.size(); }
  // Null outside the rows.
  Qz_StyleTemplate* At(int row) const;
  // The row of a template of that ID (any case), -1 when none.
  int Find(LPCWSTR id) const;

  // Copies of the project's templates, each sorted in.
  void List(const Qz_StyleTemplateList& project);
  // A default template "style" + the first free number; answers its row.
  int Add();
  // A copy of the row's template named after it (Blue gives Blue0); answers
  // its row, -1 without a template.
  int Copy(int row);
  // Removes the row; answers the row to select then, -1 when none is left.
  int Delete(int row);
  BOOL SetDefault(int row);
  // The end of a label edit: FALSE for an empty text, a row without
  // template or an ID another template has.
  BOOL Rename(int row, LPCWSTR id);
  // A grid edit of the row's template by the item's caption: the ID (name
  // check, no other template of it), "Font" (empty: the default font),
  // "FixedFont" or a colour name (colour). FALSE when nothing was taken.
  BOOL SetValue(int row, LPCWSTR caption, LPCWSTR text, DWORD color, UINT codePage);

  // "GlobalStyle" (anywhere in the document, else made in "ConnectGroup")
  // rewritten from the rows, the runtime's list (when given) refilled from
  // them. FALSE, nothing written, when the document has neither element;
  // FALSE also when an element could not be made part-way (the section and
  // the runtime's list then half written: the caller restores them). error,
  // when given, says which.
  BOOL Write(Qz_XmlDOM* startXml, Qz_StyleTemplateList* runtime, CString* error = nullptr) const;
  // The "style" element of a template: "ID", then the fonts and colours
  // that are set, in the section's order.
  static void WriteStyle(const Qz_StyleTemplate& t, Qz_DOMElement* style);

 private:
  int SortIn(std::unique_ptr<Qz_StyleTemplate> t);
  CString FreeId(LPCWSTR base) const;
  std::vector<std::unique_ptr<Qz_StyleTemplate>> m_rows;
};
