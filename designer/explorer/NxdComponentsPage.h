// The Project Manager's Components page without its window: the candidate
// components (the template's built-in ones, those met in the projects shown
// and those added), which of them the shown project registers, and how an
// apply writes the Start XML's Container and ActiveX sections.
#pragma once
#include <mfclayer.h>

#include <vector>

class Qz_XmlDOM;
struct NxdComponentAddResult;

struct NxdComponentRow {
  BOOL use = FALSE;
  CString id, name, module, version, image, title;  // name: Name, or an ActiveX control's Progid
  BOOL usePersistdata = FALSE, nowindow = FALSE;
  CString width, height, style;
  BOOL activeX = FALSE, builtIn = FALSE;
};

class NxdComponentsModel {
 public:
  // imageCount: the designer's component images; grid numbers at or above
  // it are user icons (stored as 10000 plus the icon's index).
  explicit NxdComponentsModel(int imageCount) : m_nImageCount(imageCount) {}

  // The built-in rows: the children "Component" of the template's first
  // Container and first ActiveX element.
  void FillTemplate(const Qz_XmlDOM& tmpl);
  // Unticks every row; then, for a document with a top-level ConnectGroup,
  // url gets the Container's Url and the project's components are added
  // ticked. FALSE when there is no document.
  BOOL ShowProject(const Qz_XmlDOM* doc, CString& url);
  // The row of the same ID and component name (ignoring case) takes the
  // row's version, tooltip, width, height and style; else the row is
  // appended. Its index.
  int AddRow(const NxdComponentRow& row);
  // Add New's result, ticked, not built-in.
  int AddNew(const NxdComponentAddResult& result);
  void ClearUse();
  // Writes the ticked rows into ConnectGroup's Container (Version "1000"
  // and url as its only attributes) and ActiveX; rows without ID or name
  // are reported in messages and left out. 0 without a document.
  int Apply(Qz_XmlDOM* doc, const CString& url, std::vector<CString>& messages) const;
  // Removes the row (never a built-in one); FALSE when refused.
  BOOL DeleteRow(int row);
  // Takes the component of that ID out of a project's Container and
  // ActiveX, dropping an ActiveX section left empty.
  static void RemoveFromProject(Qz_XmlDOM* doc, const CString& id);

  std::vector<NxdComponentRow>& Rows() { return m_rows; }
  const std::vector<NxdComponentRow>& Rows() const { return m_rows; }

 private:
  int m_nImageCount;
  std::vector<NxdComponentRow> m_rows;
};

// The style template IDs of the document's first GlobalStyle element, in
// document order.
std::vector<CString> NxdStyleIds(const Qz_XmlDOM* doc);
