/*
 * Fills form, icon and docking-bar records from definition elements and looks records up in their
 * lists. Each reader pulls attribute texts through the function it is given, so an absent
 * attribute and an empty one look the same and fall back to a default. Forms and icons take most
 * defaults from the parent element's settings, while bars mostly keep what the record already
 * holds. Positions are read before sizes, because a width or height is turned into a right or
 * bottom edge. The finders return the first match in list order, or null.
 */
#include "QzStartRecords.h"

#include <algorithm>
#include <cwchar>

namespace {

bool Same(const std::wstring& a, const wchar_t* b) { return _wcsicmp(a.c_str(), b) == 0; }

// An integer attribute, read only when its text is not empty.
void ReadInt(const QzAttributeReader& attr, const wchar_t* name, int& field) {
  std::wstring text = attr(name);
  // _wtoi gives 0 for text that does not start with a number, so "abc" sets the field to 0, while
  // an absent attribute leaves the old value.
  if (!text.empty()) field = _wtoi(text.c_str());
}

// Can only switch a field on: "FALSE" or other text leaves it as it was. It therefore suits fields
// whose record default is 0.
void ReadTrue(const QzAttributeReader& attr, const wchar_t* name, int& field) {
  if (QzIsTrueText(attr(name))) field = 1;
}

// The mirror of ReadTrue, for fields that start at 1: only "FALSE" or "0" changes them.
void ReadFalse(const QzAttributeReader& attr, const wchar_t* name, int& field) {
  if (QzIsFalseText(attr(name))) field = 0;
}

std::wstring TextOr(const QzAttributeReader& attr, const wchar_t* name, const std::wstring& otherwise) {
  std::wstring text = attr(name);
  return text.empty() ? otherwise : text;
}

}  // namespace

bool QzIsTrueText(const std::wstring& text) { return Same(text, L"TRUE") || text == L"1"; }
bool QzIsFalseText(const std::wstring& text) { return Same(text, L"FALSE") || text == L"0"; }

int QzOpenStyleOf(const std::wstring& text) {
  if (Same(text, L"Min")) return 0;
  if (Same(text, L"Max")) return 1;
  if (Same(text, L"Fixed")) return 3;
  return 2;
}

void QzReadForm(QzForm& f, const QzAttributeReader& attr, const QzFormDefaults& d) {
  f.Id = attr(L"Id");
  f.IconID = attr(L"IconID");
  f.StartXML = attr(L"StartXML");
  f.SessionURL = attr(L"SessionURL");
  f.InitURL = attr(L"InitURL");
  // The defaults go in first, so that the edges computed below start from the final Left and Top
  // even when the element names neither.
  f.Left = d.Left, f.Top = d.Top;
  ReadInt(attr, L"Left", f.Left);
  ReadInt(attr, L"Top", f.Top);
  // Right wins over Width, and Bottom over Height.
  const std::wstring right = attr(L"Right"), width = attr(L"Width");
  // With Left 10 and Width "300" the right edge is 310; if Right "200" is given too, it is 200.
  // With neither, the default is taken as an edge and is not shifted by Left.
  f.Right = !right.empty() ? _wtoi(right.c_str()) : !width.empty() ? f.Left + _wtoi(width.c_str()) : d.Right;
  const std::wstring bottom = attr(L"Bottom"), height = attr(L"Height");
  f.Bottom = !bottom.empty() ? _wtoi(bottom.c_str()) : !height.empty() ? f.Top + _wtoi(height.c_str()) : d.Bottom;
  const std::wstring style = attr(L"OpenStyle");
  // The default style serves only an absent text. With a default of 1, an unknown word still gives
  // 2.
  f.OpenStyle = style.empty() ? d.OpenStyle : QzOpenStyleOf(style);
  ReadTrue(attr, L"AutoStart", f.AutoStart);
  ReadFalse(attr, L"Session", f.Session);
  ReadFalse(attr, L"Scroll", f.Scroll);
}

// Left and Top have no shared default here: when absent, the record keeps its own. Index,
// ChildWindow and Variables are not touched.
void QzReadICon(QzICon& icon, const QzAttributeReader& attr, const QzIConDefaults& d,
                const std::function<DWORD(const std::wstring&)>& colour) {
  icon.IconState = 1;
  ReadInt(attr, L"Left", icon.Left);
  ReadInt(attr, L"Top", icon.Top);
  icon.Text = TextOr(attr, L"Text", d.Text);
  icon.ImageID = TextOr(attr, L"ImageID", d.ImageID);
  icon.Form = attr(L"Form");
  icon.Font = d.Font;
  const std::wstring color = attr(L"Color"), back = attr(L"BKColor");
  icon.Color = color.empty() ? d.Color : colour(color);
  icon.BKColor = back.empty() ? d.BKColor : colour(back);
  const std::wstring instance = attr(L"Instance");
  // A text other than "Multi" gives 1, even where the shared default is 0.
  icon.Instance = instance.empty() ? d.Instance : Same(instance, L"Multi") ? 0 : 1;
  icon.Description = TextOr(attr, L"Description", d.Description);
}

// The caller chooses what an empty text means, so one function serves both the DockBars element
// and a single bar. Unrecognised text gives 0, not the default.
int QzDockFixedOf(const std::wstring& text, int empty) {
  if (text.empty()) return empty;
  if (Same(text, L"NewDocking")) return 2;
  return QzIsTrueText(text) ? 1 : 0;
}

void QzReadDockBar(QzDockBar& b, const QzAttributeReader& attr, int fixedDefault) {
  ReadInt(attr, L"Version", b.Version);
  b.Id = attr(L"Id");
  b.Name = TextOr(attr, L"Name", b.Name);
  b.StartXML = attr(L"StartXML");
  b.SessionURL = attr(L"SessionURL");
  b.InitURL = attr(L"InitURL");
  ReadInt(attr, L"Left", b.Left);
  ReadInt(attr, L"Top", b.Top);
  // For dock bars Width wins over Right, and Height over Bottom.
  ReadInt(attr, L"Right", b.Right);
  ReadInt(attr, L"Bottom", b.Bottom);
  const std::wstring width = attr(L"Width"), height = attr(L"Height");
  // Needs Left already read: Left 5 and Width "100" make Right 105, replacing a Right read above.
  if (!width.empty()) b.Right = b.Left + _wtoi(width.c_str());
  if (!height.empty()) b.Bottom = b.Top + _wtoi(height.c_str());
  b.Fixed = QzDockFixedOf(attr(L"Fixed"), fixedDefault);
  const std::wstring align = attr(L"Align");
  // An absent or unknown side docks the bar at the top.
  b.Align = Same(align, L"Left") ? kDockLeft : Same(align, L"Right") ? kDockRight
            : Same(align, L"Bottom")                                  ? kDockBottom
                                                                      : kDockTop;
  b.Text = attr(L"Text");
  // From here on, an absent attribute leaves the record's value, so a record that is not fresh
  // keeps its earlier settings.
  ReadFalse(attr, L"Session", b.Session);
  ReadTrue(attr, L"Scroll", b.Scroll);
  ReadTrue(attr, L"XButton", b.XButton);
  ReadInt(attr, L"LEdge", b.LEdge);
  ReadInt(attr, L"TEdge", b.TEdge);
  ReadInt(attr, L"REdge", b.REdge);
  ReadInt(attr, L"BEdge", b.BEdge);
  ReadFalse(attr, L"AddMenu", b.AddMenu);
  ReadFalse(attr, L"Visible", b.Visible);
  ReadFalse(attr, L"Border", b.Border);
  ReadTrue(attr, L"Float", b.Float);
  ReadInt(attr, L"Index", b.Index);
  ReadInt(attr, L"SubIndex", b.SubIndex);
  ReadTrue(attr, L"FixedSize", b.FixedSize);
  ReadInt(attr, L"Horzcx", b.Horzcx);
  ReadInt(attr, L"Horzcy", b.Horzcy);
  ReadInt(attr, L"Vertcx", b.Vertcx);
  ReadInt(attr, L"Vertcy", b.Vertcy);
  ReadInt(attr, L"Floatcx", b.Floatcx);
  ReadInt(attr, L"Floatcy", b.Floatcy);
}

// Ids compare without regard to case. An empty id finds the first form that has no Id. The record
// stays in the list.
QzForm* QzFormList::FindById(const std::wstring& id) const {
  return FindIf([&](const QzForm& f) { return _wcsicmp(f.Id.c_str(), id.c_str()) == 0; });
}
QzICon* QzIConList::FindByForm(const std::wstring& form) const {
  return FindIf([&](const QzICon& i) { return _wcsicmp(i.Form.c_str(), form.c_str()) == 0; });
}
// A null window finds the first icon without a child window, since that is the field's starting
// value.
QzICon* QzIConList::FindByWindow(HWND window) const {
  return FindIf([&](const QzICon& i) { return i.ChildWindow == window; });
}
QzDockBar* QzDockBarList::FindByCommand(int id) const {
  return FindIf([&](const QzDockBar& b) { return b.CommandId == id; });
}
// All three values must match; a bar that named no place has Index -1 and SubIndex 0.
QzDockBar* QzDockBarList::FindByPlace(int align, int index, int subIndex) const {
  return FindIf([&](const QzDockBar& b) { return b.Align == align && b.Index == index && b.SubIndex == subIndex; });
}
QzChild* QzChildList::FindByWindow(HWND window) const {
  return FindIf([&](const QzChild& c) { return c.Window == window; });
}
QzChild* QzChildList::FindById(int id) const {
  return FindIf([&](const QzChild& c) { return c.WindowId == id; });
}
// Pointers to these records that are held elsewhere dangle afterwards.
void QzChildList::DeleteAll() {
  while (!m_items.empty()) {
    delete m_items.back();
    m_items.pop_back();
  }
}
