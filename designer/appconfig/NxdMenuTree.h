// The application's menu, the Start XML section "Menu" under "ConnectGroup":
// item elements nested to any depth, each with Id, Text, url, Enable and
// Separator. The editor works on a copy of the section; Write puts the
// copy back into the project's document.
#pragma once
#include <mfclayer.h>

#include <memory>

class Qz_DOMElement;
class Qz_XmlDOM;

// The fields of one item as the editor shows them.
struct NxdMenuFields {
  CString id, text, url;
  BOOL enable = TRUE;
  BOOL separator = FALSE;
};

class NxdMenuTree {
 public:
  NxdMenuTree();
  ~NxdMenuTree();

  // Copies the document's "Menu" (an empty menu without one). FALSE when
  // the document has no "ConnectGroup".
  BOOL Load(const Qz_XmlDOM* startXml);
  // The working "Menu" element: its children are the top-level items.
  Qz_DOMElement* GetRoot() const { return m_root.get(); }

  // Item children of an element (every child element, any name).
  static int ChildCount(const Qz_DOMElement* item);
  static Qz_DOMElement* ChildAt(const Qz_DOMElement* item, int i);
  // Whether an item shows as a separator: Text "-" and Separator absent,
  // empty or "true".
  static BOOL IsSeparator(const Qz_DOMElement* item);
  // The tree text: Text, "--------" for a separator; a top-level item
  // without Text (absent or empty) shows "--------", a sub-item only when
  // its Text is absent.
  static CString TreeText(const Qz_DOMElement* item, BOOL topLevel);
  // The fields of an item.
  static NxdMenuFields FieldsOf(const Qz_DOMElement* item);

  // Stores the fields into the item: a separator keeps exactly Text "-"
  // and Separator "true"; otherwise Id, Text, url (only without sub-items),
  // Enable and Separator "false". An Id that fails the name check
  // (checks as for ValidateNameText) stores nothing and answers 0.
  int Apply(Qz_DOMElement* item, const NxdMenuFields& fields, UINT codePage, UINT checks);

  // A new item "Item" (Id "999", Text "NewMenu%d" free in the whole menu,
  // url "", Enable "true") under parent (null: the top level), after the
  // item after (null: last). A parent item loses its url.
  Qz_DOMElement* Add(Qz_DOMElement* parent, Qz_DOMElement* after);
  // Removes the item with its sub-items; TRUE when it was in the menu.
  BOOL Remove(Qz_DOMElement* item);
  // The element whose child the item is (the root for the top level).
  static Qz_DOMElement* ParentOf(const Qz_DOMElement* item);

  // The project's "Menu" (made under ConnectGroup when missing) takes
  // copies of the working items. FALSE without ConnectGroup.
  BOOL Write(Qz_XmlDOM* startXml) const;

 private:
  BOOL TextTaken(const Qz_DOMElement* element, const CString& text) const;
  std::unique_ptr<Qz_DOMElement> m_root;
};
