// The split component's contents without a window: the two sides' bindings
// read from and written to the contents XML, the change rule, the
// component choices and the focus after deleting rows.
//
//   <Contents>
//     <LeftOrTop><Bind CompID="..." Offset="..." BindType="Move|Resize"/>...</LeftOrTop>
//     <RightOrBottom>...</RightOrBottom>
//   </Contents>
#pragma once

// The framework layer first: it includes Winsock before the system headers.
#include <qz/QzGridWnd.h>
#include <qz/QzClassLib.h>

#include <vector>

#include "QzNxdCompList.h"

namespace splitctse {

// The grid columns and the Bind attribute each one holds.
enum { kColCompId = 0, kColOffset = 1, kColBindType = 2, kColumnCount = 3 };
extern const wchar_t* const kAttrNames[kColumnCount];

extern const wchar_t kSideLeft[];   // "LeftOrTop"
extern const wchar_t kSideRight[];  // "RightOrBottom"
extern const wchar_t kBindMove[];   // "Move"
extern const wchar_t kBindResize[]; // "Resize"

// One row of a side: the three texts and the element it stands for (none
// for a row added in the editor).
struct BindRow {
  Qz_WString text[kColumnCount];
  Qz_DOMElement* element = nullptr;
};

// The first element of the document, whatever its name; null when none.
Qz_DOMElement* RootElement(const Qz_XmlDOM& doc);
// The root's first child whose name equals side without regard to case.
Qz_DOMElement* FindSide(const Qz_XmlDOM& doc, const wchar_t* side);
// The rows of a side: every child element with a non-empty CompID, in order.
std::vector<BindRow> ReadSide(const Qz_XmlDOM& doc, const wchar_t* side);
// Replaces the document by one Contents root holding both sides, a Bind per
// row with the attributes of its non-empty texts. Each row then stands for
// the element written for it.
void WriteContents(Qz_XmlDOM& doc, std::vector<BindRow>& left, std::vector<BindRow>& right);

// Whether a cell's new text changes the element's attribute of its column:
// exactly one of them empty, or both non-empty and different without
// regard to case.
bool IsChange(const Qz_DOMElement& element, int col, const wchar_t* text);

// The component ids a row can bind: every entry that is neither the form
// nor a dataset and lies in the same container as the edited component.
std::vector<Qz_WString> ComponentChoices(const Qz_NxdCompList* list, const Qz_NxdCompItem* edited);

// The focus after deleting rows, for a grid whose data rows are
// firstRow .. rowCount - 1: with one row left its first cell, otherwise the
// former focus column in the former focus row, or in the last row when that
// row is gone; none without rows.
QzCellPos FocusAfterDelete(QzCellPos before, int firstRow, int rowCount);

}  // namespace splitctse
