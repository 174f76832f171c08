/*
 * Edits the frame and dock bar settings on a private copy of the ConnectGroup children, so the
 * project's document changes only in Write. Load fills the copy; Section, Forms and Shortcuts hand
 * out pointers into it; the static functions then read and change those elements in place. Fixed
 * attribute tables, chosen by node kind, drive what StoreNode writes. Another Load replaces the
 * whole copy, and element pointers taken before it must not be used again. The font functions
 * stand apart and convert between LOGFONT and the stored text.
 */
#include "NxdMdiEdit.h"

#include <qz/QzValue.h>
#include <qz/QzXml.h>

#include <functional>
#include <map>

namespace {

const wchar_t kOpenStyles[] = L"Normal,Min,Max,Fixed";

// In this and the tables below the row order matters twice: StoreNode pairs values[i] with row i,
// and writes the attributes in that order. Whoever moves or inserts a row must have the callers'
// values follow.
const std::vector<MdiPropertyDef> kInfoRows = {
    {L"Title", L"Session", L"", L"", kMdiYesNo},     {L"Status", L"Session", L"", L"", kMdiYesNo},
    {L"Closeflag", L"Session", L"", L"", kMdiYesNo}, {L"Resize", L"Session", L"", L"", kMdiYesNo},
    {L"Scroll", L"Session", L"", L"", kMdiYesNo},    {L"Titlebar", L"Session", L"", L"", kMdiYesNo},
    {L"Statusbar", L"Session", L"", L"", kMdiYesNo},
};

const std::vector<MdiPropertyDef> kFormsRows = {
    {L"Left", L"Forms", L"", L"", kMdiText},
    {L"Top", L"Forms", L"", L"", kMdiText},
    {L"Width", L"Forms", L"", L"", kMdiText},
    {L"Height", L"Forms", L"", L"", kMdiText},
    {L"OpenStyle", L"Forms", kOpenStyles, L"", kMdiChoice},
};

// ID comes first, so a blank one stops StoreNode before it writes any other attribute of the form.
const std::vector<MdiPropertyDef> kFormRows = {
    {L"ID", L"Form", L"", L"", kMdiText},         {L"IconID", L"Form", L"", L"", kMdiImageId},
    {L"Left", L"Form", L"", L"", kMdiText},       {L"Top", L"Form", L"", L"", kMdiText},
    {L"Width", L"Form", L"", L"", kMdiText},      {L"Height", L"Form", L"", L"", kMdiText},
    {L"initURL", L"Form", L"", L"", kMdiText},    {L"StartXML", L"Form", L"", L"", kMdiText},
    {L"SessionURL", L"Form", L"", L"", kMdiText}, {L"AutoStart", L"Form", L"", L"", kMdiText},
    {L"Session", L"Form", L"", L"", kMdiText},    {L"OpenStyle", L"Form", kOpenStyles, L"", kMdiChoice},
};

const std::vector<MdiPropertyDef> kShortcutsRows = {
    {L"Align", L"Shortcuts", L"Vertical,Horizon,Custom", L"", kMdiChoice},
    {L"Font", L"Shortcuts", L"", L"", kMdiFont},
    {L"Color", L"Shortcuts", L"", L"", kMdiColor},
    {L"ImageID", L"Shortcuts", L"", L"", kMdiImageId},
    {L"TopMargin", L"Shortcuts", L"", L"", kMdiText},
    {L"LeftMargin", L"Shortcuts", L"", L"", kMdiText},
    {L"Text", L"Shortcuts", L"", L"", kMdiText},
    {L"DisplayType", L"Shortcuts", L"Icon,Report", L"", kMdiChoice},
    {L"HeaderTitle", L"Shortcuts", L"", L"Title:Description:Status", kMdiText},
    {L"Description", L"Shortcuts", L"", L"", kMdiText},
};

const std::vector<MdiPropertyDef> kShortcutRows = {
    {L"ID", L"Shortcut", L"", L"", kMdiText},
    {L"ImageID", L"Shortcut", L"", L"", kMdiImageId},
    {L"Form", L"Shortcut", L"", L"", kMdiText},
    {L"text", L"Shortcut", L"", L"", kMdiText},
    {L"Instance", L"Shortcut", L"Single,Multi", L"", kMdiChoice},
    {L"Left", L"Shortcut", L"", L"", kMdiText},
    {L"Top", L"Shortcut", L"", L"", kMdiText},
    {L"Description", L"Shortcut", L"", L"", kMdiText},
};

const std::vector<MdiPropertyDef> kVarRows = {{L"ID", L"Var", L"", L"", kMdiText}};

const std::vector<MdiPropertyDef> kDockBarsRows = {{L"Fixed", L"DockBars", L"", L"", kMdiYesNo}};

// The categories Edge, Rect and Size do not stand for child elements: StoreNode ignores the
// category and writes these rows as attributes of the dock bar itself.
const std::vector<MdiPropertyDef> kDockBarRows = {
    {L"ID", L"DockBar", L"", L"", kMdiText},         {L"Align", L"DockBar", L"left,top,right,bottom", L"", kMdiChoice},
    {L"AddMenu", L"DockBar", L"", L"", kMdiYesNo},   {L"Border", L"DockBar", L"", L"", kMdiYesNo},
    {L"Fixed", L"DockBar", L"", L"", kMdiYesNo},     {L"FixedSize", L"DockBar", L"", L"", kMdiYesNo},
    {L"Float", L"DockBar", L"", L"", kMdiYesNo},     {L"InitURL", L"DockBar", L"", L"", kMdiText},
    {L"Name", L"DockBar", L"", L"", kMdiText},       {L"Scroll", L"DockBar", L"", L"", kMdiYesNo},
    {L"SessionUrl", L"DockBar", L"", L"", kMdiText}, {L"StartXML", L"DockBar", L"", L"", kMdiText},
    {L"Text", L"DockBar", L"", L"", kMdiText},       {L"Version", L"DockBar", L"", L"", kMdiText},
    {L"Visible", L"DockBar", L"", L"", kMdiYesNo},   {L"XButton", L"DockBar", L"", L"", kMdiYesNo},
    {L"LEdge", L"Edge", L"", L"", kMdiNumber},       {L"TEdge", L"Edge", L"", L"", kMdiNumber},
    {L"BEdge", L"Edge", L"", L"", kMdiNumber},       {L"REdge", L"Edge", L"", L"", kMdiNumber},
    {L"Left", L"Rect", L"", L"", kMdiNumber},        {L"Top", L"Rect", L"", L"", kMdiNumber},
    {L"Bottom", L"Rect", L"", L"", kMdiNumber},      {L"Right", L"Rect", L"", L"", kMdiNumber},
    {L"Floatcx", L"Size", L"", L"", kMdiNumber},     {L"Floatcy", L"Size", L"", L"", kMdiNumber},
    {L"Horzcx", L"Size", L"", L"", kMdiNumber},      {L"Horzcy", L"Size", L"", L"", kMdiNumber},
    {L"Vertcx", L"Size", L"", L"", kMdiNumber},      {L"Vertcy", L"Size", L"", L"", kMdiNumber},
};

// Table returns a reference, so an unknown kind needs a lasting empty table to refer to.
const std::vector<MdiPropertyDef> kNoRows;

BOOL TagIs(const Qz_DOMElement* e, LPCWSTR tag) { return e && e->GetTag().CompareNoCase(tag) == 0; }

// Tests that the attribute is there, not that it has text: an element with an empty Id still
// counts.
BOOL HasId(const Qz_DOMElement* e) { return const_cast<Qz_DOMElement*>(e)->GetAttrItem(L"Id") != nullptr; }

// The first child of the tag, or a new element with children at the end.
Qz_DOMElement* ChildSection(Qz_DOMElement* parent, LPCWSTR tag) {
  if (!parent) return nullptr;
  if (Qz_DOMElement* found = parent->GetChildElement(tag)) return found;
  // The parent may still be QZ_NODE_EMPTY, the type AddChild gives to nodes that have no children
  // yet.
  parent->SetType(QZ_NODE_ELEMENT);
  return parent->AddChildElement(QZ_NODE_ELEMENT, tag);
}

// Drops the children without any attribute, from the last to the first.
void SweepBare(Qz_DOMElement* section) {
  // Going backwards, a removal shifts only the indexes already visited. A null section starts at
  // -1, so the loop does not run.
  for (int i = section ? section->GetChildElementCount() - 1 : -1; i >= 0; --i)
    if (section->GetChildElement(i)->GetAttrCount() == 0) section->RemoveChild(section->GetChildElement(i));
}

}  // namespace

NxdMdiEdit::NxdMdiEdit() : m_copy(new Qz_XmlDOM) {}
NxdMdiEdit::~NxdMdiEdit() = default;

// The old copy is dropped before the ConnectGroup is looked up, so a failed load leaves an empty
// copy and not the previous project's data.
int NxdMdiEdit::Load(const Qz_XmlDOM* startXml, UINT codePage) {
  m_copy.reset(new Qz_XmlDOM(codePage));
  const Qz_DOMElement* connect = startXml ? startXml->GetRootList().GetSafeItem(L"ConnectGroup") : nullptr;
  if (!connect) return 0;
  for (int i = 0; i < connect->GetChildElementCount(); ++i) m_copy->GetRootList().Add(*connect->GetChildElement(i));
  return 1;
}

// Finds or makes the section at the root of the copy: there is no ConnectGroup level here, because
// Load adds that group's children directly as roots.
Qz_DOMElement* NxdMdiEdit::TopLevel(LPCWSTR tag) {
  if (Qz_DOMElement* found = m_copy->GetRootList().GetSafeItem(tag)) return found;
  return m_copy->GetRootList().AddElement(QZ_NODE_ELEMENT, tag);
}

// Not a plain getter: it can create elements and remove bare ones, so a pointer to a child without
// attributes may be dead after this call. Forms and Shortcuts create what is missing too, but do
// not sweep.
Qz_DOMElement* NxdMdiEdit::Section(BOOL frames) {
  if (frames) {
    Qz_DOMElement* bars = TopLevel(L"DockBars");
    SweepBare(bars);
    return bars;
  }
  Qz_DOMElement* info = TopLevel(L"MDIInfo");
  SweepBare(ChildSection(info, L"Forms"));
  SweepBare(ChildSection(info, L"Shortcuts"));
  return info;
}

Qz_DOMElement* NxdMdiEdit::Forms() { return ChildSection(TopLevel(L"MDIInfo"), L"Forms"); }
Qz_DOMElement* NxdMdiEdit::Shortcuts() { return ChildSection(TopLevel(L"MDIInfo"), L"Shortcuts"); }

const std::vector<MdiPropertyDef>& NxdMdiEdit::Table(int kind) {
  switch (kind) {
    case kMdiInfo: return kInfoRows;
    case kMdiForms: return kFormsRows;
    case kMdiForm: return kFormRows;
    case kMdiShortcuts: return kShortcutsRows;
    case kMdiShortcut: return kShortcutRows;
    case kMdiVariable: return kVarRows;
    case kMdiFrames: return kDockBarsRows;
    case kMdiDockBar: return kDockBarRows;
    default: return kNoRows;
  }
}

CString NxdMdiEdit::StoredValue(const Qz_DOMElement* element, const MdiPropertyDef& row) {
  return element ? CString(element->GetAttrStr(row.name).GetString()) : CString();
}

// Rewrites the element from nothing instead of merging. Child elements are left alone; only the
// attributes change.
int NxdMdiEdit::StoreNode(Qz_DOMElement* element, int kind, const std::vector<CString>& values) {
  if (!element) return 0;
  const std::vector<MdiPropertyDef>& table = Table(kind);
  // Clearing first drops attributes the table does not know and lets the rest be added in table
  // order. It happens before the ID check, so a blank ID leaves the old attributes gone.
  element->ClearAttrList();
  for (size_t i = 0; i < table.size(); ++i) {
    // A list shorter than the table is allowed: the rows beyond its end count as blank and get no
    // attribute.
    CString value = i < values.size() ? values[i] : CString();
    if (_wcsicmp(table[i].name, L"ID") == 0) {
      // Only the ID is trimmed, so " F1 " is stored as "F1", while other values keep their spaces.
      value.Trim();
      if (value.IsEmpty()) return 0;
    }
    if (!value.IsEmpty()) element->AddAttrStr(table[i].name, value);
  }
  return 1;
}

int NxdMdiEdit::ChildKind(int parentKind) {
  switch (parentKind) {
    case kMdiForms: return kMdiForm;
    case kMdiShortcuts: return kMdiShortcut;
    case kMdiShortcut: return kMdiVariable;
    case kMdiFrames: return kMdiDockBar;
    default: return 0;
  }
}

LPCWSTR NxdMdiEdit::ChildStem(int parentKind) {
  switch (parentKind) {
    case kMdiForms: return L"MDIForm";
    case kMdiShortcuts: return L"Shortcut";
    case kMdiShortcut: return L"Variable";
    case kMdiFrames: return L"dockBar";
    default: return nullptr;
  }
}

// Starts from 0 each time, so gaps are filled: with "MDIForm0" and "mdiform2" among the siblings
// the result is "MDIForm1". A parent kind without a stem gives an empty text.
CString NxdMdiEdit::NewId(int parentKind, const std::vector<CString>& siblings) {
  LPCWSTR stem = ChildStem(parentKind);
  if (!stem) return CString();
  for (int n = 0;; ++n) {
    CString id;
    id.Format(L"%s%d", stem, n);
    BOOL used = FALSE;
    for (const CString& s : siblings) used = used || s.CompareNoCase(id) == 0;
    if (!used) return id;
  }
}

Qz_DOMElement* NxdMdiEdit::AddChild(Qz_DOMElement* parent, int parentKind, LPCWSTR id) {
  // These are the same four parent kinds that ChildKind and ChildStem know; a new parent kind has
  // to be added in all three.
  static const std::map<int, LPCWSTR> tags = {
      {kMdiForms, L"Form"}, {kMdiShortcuts, L"Shortcut"}, {kMdiShortcut, L"Var"}, {kMdiFrames, L"DockBar"}};
  auto tag = tags.find(parentKind);
  if (!parent || tag == tags.end()) return nullptr;
  // Variables sit one level deeper than other children, in an element between the shortcut and its
  // "Var" nodes.
  Qz_DOMElement* holder = parentKind == kMdiShortcut ? ChildSection(parent, L"variables") : parent;
  if (!holder) return nullptr;
  holder->SetType(QZ_NODE_ELEMENT);
  // The new node starts as QZ_NODE_EMPTY because it has no children; a shortcut becomes
  // QZ_NODE_ELEMENT when its first variable is added.
  Qz_DOMElement* added = holder->AddChildElement(QZ_NODE_EMPTY, tag->second);
  if (added) added->AddAttrStr(L"Id", id);
  return added;
}

int NxdMdiEdit::DeleteChild(Qz_DOMElement* parent, int kind, LPCWSTR id) {
  return Delete(parent, kind, [id](const Qz_DOMElement* child) { return child->GetAttrStr(L"Id").CompareNoCase(id) == 0; });
}

// Matches by address, which still finds the right node when its Id has been changed or is shared
// with a sibling.
int NxdMdiEdit::DeleteElement(Qz_DOMElement* parent, int kind, const Qz_DOMElement* element) {
  return Delete(parent, kind, [element](const Qz_DOMElement* child) { return child == element; });
}

// The kind is that of the child to remove, so kMdiVariable for a variable, whereas Children takes
// the kind of the parent, kMdiShortcut for the same list.
int NxdMdiEdit::Delete(Qz_DOMElement* parent, int kind, const std::function<bool(const Qz_DOMElement*)>& match) {
  if (!parent) return 0;
  Qz_DOMElement* holder = kind == kMdiVariable ? parent->GetChildElement(0) : parent;
  for (int i = 0; holder && i < holder->GetChildElementCount(); ++i) {
    Qz_DOMElement* child = holder->GetChildElement(i);
    if (!match(child)) continue;
    holder->RemoveChild(child);
    // Undoes what AddChild built up: removing a shortcut's only variable also removes the holder,
    // and a shortcut left without children goes back to QZ_NODE_EMPTY.
    if (kind == kMdiVariable && holder->GetChildElementCount() == 0) {
      parent->RemoveChild(holder);
      if (parent->GetChildElementCount() == 0) parent->SetType(QZ_NODE_EMPTY);
    }
    // Returns at once, since the removal has shifted the indexes and may have removed the holder
    // itself.
    return 1;
  }
  return 0;
}

std::vector<Qz_DOMElement*> NxdMdiEdit::Children(const Qz_DOMElement* element, int kind) {
  std::vector<Qz_DOMElement*> children;
  // A shortcut without child elements yields a null holder, and so an empty list.
  const Qz_DOMElement* holder = kind == kMdiShortcut && element ? element->GetChildElement(0) : element;
  for (int i = 0; holder && i < holder->GetChildElementCount(); ++i) {
    Qz_DOMElement* child = holder->GetChildElement(i);
    // a shortcut's variables are listed whatever their attributes
    if (kind == kMdiShortcut || HasId(child)) children.push_back(child);
  }
  return children;
}

CString NxdMdiEdit::IdOf(const Qz_DOMElement* element) {
  return element ? CString(element->GetAttrStr(L"Id").GetString()) : CString();
}

// Needs the section in the copy as well: if neither Load nor Section has put it there, nothing is
// written and the answer is 0.
int NxdMdiEdit::Write(Qz_XmlDOM* startXml, BOOL frames) {
  Qz_DOMElement* connect = startXml ? startXml->GetRootList().GetSafeItem(L"ConnectGroup") : nullptr;
  if (!connect) return 0;
  LPCWSTR tag = frames ? L"DockBars" : L"MDIInfo";
  Qz_DOMElement* section = m_copy->GetRootList().GetSafeItem(tag);
  if (!section) return 0;
  // The existing element is overwritten in place, so it keeps its position among the
  // ConnectGroup's children and pointers to it stay valid.
  if (Qz_DOMElement* old = connect->GetChildElement(tag)) {
    *old = *section;
    return 1;
  }
  connect->SetType(QZ_NODE_ELEMENT);
  return connect->AddChildElement(*section) ? 1 : 0;
}

CString NxdMdiEdit::FontText(const LOGFONTW& font, int dpiY) {
  CString text;
  // A negative lfHeight is a character height in pixels, and abs drops its sign: -16 at 96 dpi
  // gives 16 * 72 / 96 = 12 points. A dpi of 0 counts as 96.
  text.Format(L"%s,%d", font.lfFaceName, abs(MulDiv(font.lfHeight, 72, dpiY ? dpiY : 96)));
  // Only a weight of exactly 700 is written as bold; 600 or 800 leaves no trace in the text.
  if (font.lfWeight == 700) text += L",Bold";
  if (font.lfUnderline) text += L",UnderLine";
  if (font.lfStrikeOut) text += L",StrikeOut";
  if (font.lfItalic) text += L",Italic";
  return text;
}

LOGFONTW NxdMdiEdit::LogFontOf(LPCWSTR text, int dpiY) {
  LOGFONTW lf = {};
  // Face and height are set before parsing, so a null, empty, unreadable or default text returns
  // this font unchanged.
  wcscpy_s(lf.lfFaceName, L"tahoma");
  lf.lfHeight = -12;
  Qz_FontInfo info;
  if (!text || !*text || !info.SetStr(text) || info.IsDefault()) return lf;
  // With _TRUNCATE a face name too long for lfFaceName is cut to fit instead of raising a runtime
  // error.
  if (!info.GetFace().IsEmpty()) wcsncpy_s(lf.lfFaceName, info.GetFace().GetString(), _TRUNCATE);
  const int size = info.GetSize();
  // A positive size is in points: 9 at 96 dpi gives -12. A negative size is taken as the height
  // itself, and 0 falls back to -12.
  lf.lfHeight = size > 0 ? -MulDiv(size, dpiY ? dpiY : 96, 72) : size < 0 ? size : -12;
  // A size of -1 would otherwise pass through as a one-pixel font.
  if (size == -1) lf.lfHeight = -12;
  lf.lfWeight = info.GetBold() ? 700 : 0;
  lf.lfItalic = (BYTE)(info.GetItalic() ? 1 : 0);
  lf.lfUnderline = (BYTE)(info.GetUnderline() ? 1 : 0);
  lf.lfStrikeOut = (BYTE)(info.GetStrikeout() ? 1 : 0);
  lf.lfCharSet = 1;
  return lf;
}
