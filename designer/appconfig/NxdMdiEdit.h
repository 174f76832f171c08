// The application's multiple-document frame ("MDIInfo": session flags,
// "Forms" and "Shortcuts" with their shortcuts' variables) and its dock
// bars ("DockBars"), edited on a copy of the Start XML's ConnectGroup
// children. Each node kind has a fixed table of attributes: storing a node
// writes exactly the table's attributes that have a value, in table order.
#pragma once
#include <mfclayer.h>

#include <functional>
#include <memory>
#include <vector>

class Qz_DOMElement;
class Qz_XmlDOM;

// The node kinds (the explorer's item kinds).
enum NxdMdiNodeKind {
  kMdiVariable = 9,
  kMdiInfo = 24,
  kMdiForms = 25,
  kMdiForm = 26,
  kMdiShortcuts = 27,
  kMdiShortcut = 28,
  kMdiFrames = 29,
  kMdiDockBar = 30,
};

// How a row is edited (the property kinds of the grid).
enum NxdMdiValueKind {
  kMdiNumber = 0,
  kMdiText = 1,
  kMdiYesNo = 2,
  kMdiImageId = 3,
  kMdiFont = 6,
  kMdiColor = 7,
  kMdiChoice = 15,
};

struct MdiPropertyDef {
  const wchar_t* name;
  const wchar_t* category;
  const wchar_t* choices;       // comma-separated, choice rows only
  const wchar_t* defaultText;   // HeaderTitle only
  int kind;                     // NxdMdiValueKind
};

class NxdMdiEdit {
 public:
  NxdMdiEdit();
  ~NxdMdiEdit();

  // The copy: every child of the Start XML's first ConnectGroup, in the
  // project's code page. 0 when there is no ConnectGroup (the copy empty).
  int Load(const Qz_XmlDOM* startXml, UINT codePage);
  // The section of the mode in the copy ("DockBars" for frames, else
  // "MDIInfo" with its "Forms" and "Shortcuts"), made when missing; the
  // children without any attribute are dropped from "Forms", "Shortcuts"
  // and "DockBars".
  Qz_DOMElement* Section(BOOL frames);
  Qz_DOMElement* Forms();
  Qz_DOMElement* Shortcuts();

  // The table of a node kind (empty for an unknown kind).
  static const std::vector<MdiPropertyDef>& Table(int kind);
  // The stored text of a row (the attribute, name without case; empty
  // when missing).
  static CString StoredValue(const Qz_DOMElement* element, const MdiPropertyDef& row);
  // The node's attributes rewritten from values (one per table row): only
  // the rows with a value, in table order. An ID row that is empty after
  // trimming fails (0): the rows from there on are not written.
  static int StoreNode(Qz_DOMElement* element, int kind, const std::vector<CString>& values);
  // The kind of a new child of a parent kind (0: none) and its Id's stem.
  static int ChildKind(int parentKind);
  static LPCWSTR ChildStem(int parentKind);
  // The first of stem0, stem1, ... that no sibling text equals (case aside).
  static CString NewId(int parentKind, const std::vector<CString>& siblings);
  // A new child of a node with the single attribute Id: a "Form", a
  // "Shortcut", a "DockBar", or a "Var" in the shortcut's "variables"
  // (made when missing). Null for a kind that has no children.
  static Qz_DOMElement* AddChild(Qz_DOMElement* parent, int parentKind, LPCWSTR id);
  // Removes the first child whose Id equals id (case aside); a variable
  // from its shortcut's "variables", which goes when it is empty. 1 when
  // one was removed.
  static int DeleteChild(Qz_DOMElement* parent, int kind, LPCWSTR id);
  // The same for the node's own element (whatever Id it has now).
  static int DeleteElement(Qz_DOMElement* parent, int kind, const Qz_DOMElement* element);
  // The children of a node that carry an Id (the ones the tree shows): a
  // shortcut's are those of its first child element.
  static std::vector<Qz_DOMElement*> Children(const Qz_DOMElement* element, int kind);
  static CString IdOf(const Qz_DOMElement* element);

  // The section of the mode in place of the first of its name in the Start
  // XML's ConnectGroup (or appended last). 0 without a ConnectGroup.
  int Write(Qz_XmlDOM* startXml, BOOL frames);

  // A font text from a LOGFONT: face, points, then ",Bold", ",UnderLine",
  // ",StrikeOut" and ",Italic" as set.
  static CString FontText(const LOGFONTW& font, int dpiY);
  // The LOGFONT a font text shows as (tahoma at -12 for the default font).
  static LOGFONTW LogFontOf(LPCWSTR text, int dpiY);

 private:
  Qz_DOMElement* TopLevel(LPCWSTR tag);
  static int Delete(Qz_DOMElement* parent, int kind, const std::function<bool(const Qz_DOMElement*)>& match);
  std::unique_ptr<Qz_XmlDOM> m_copy;
};
