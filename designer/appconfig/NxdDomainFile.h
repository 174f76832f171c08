// The project's domain: a tree of named items that properties of the
// domain kind refer to by the dotted path of their ids. It lives in the
// domain file that the Start XML's "Domaininfo" names (attribute "Url",
// relative to the Start XML's folder): a root "domain" holding "item"
// elements nested to any depth.
#pragma once
#include <mfclayer.h>

#include <memory>
#include <vector>

class Qz_DOMElement;
class Qz_XmlDOM;

class NxdDomainFile {
 public:
  NxdDomainFile();
  ~NxdDomainFile();

  // Reads the domain of the project whose Start XML is startXml, in the
  // project's code page. 1 read; 0 when the project names no domain file or
  // there is no file at its path (an empty domain); -1 when the file is not
  // XML or is there but cannot be read (no domain at all).
  int Load(LPCWSTR startXml, UINT codePage);
  // The domain file's absolute path; empty when the Start XML names none.
  const CString& GetPath() const { return m_path; }
  // The "domain" element; null when the file is not XML.
  Qz_DOMElement* GetRoot() const { return m_root; }
  // The document as read (or new), its declaration naming the code page.
  const Qz_XmlDOM* GetDocument() const { return m_doc.get(); }

  // The rows of an item, in the order they are written: "id", "text",
  // "format", "visible", "enable", "type", "limit", "Decimal".
  static const wchar_t* const kRowNames[8];
  static const int kRowKinds[8];  // 1 text, 2 yes/no, 15 list ("string,number")
  // The item's attributes rewritten from one value per row: only those
  // with a value, in row order (other attributes are dropped, children
  // stay).
  static void StoreItem(Qz_DOMElement* item, const CString values[8]);
  // A new "item" at the end of parent with the single attribute Id
  // "Domain<n>", the smallest n no item of parent has as its id (case
  // aside).
  static Qz_DOMElement* AddItem(Qz_DOMElement* parent);
  // Removes the first item of parent whose id equals id (case aside), with
  // its sub-items; an "item" left without children becomes empty. 1 when
  // one was removed.
  static int DeleteItem(Qz_DOMElement* parent, LPCWSTR id);
  // Whether another item of parent than except has the id (case aside).
  static BOOL HasChildId(const Qz_DOMElement* parent, LPCWSTR id, const Qz_DOMElement* except);
  // The items in tree order (an item, its sub-items, then its next
  // sibling).
  static std::vector<Qz_DOMElement*> TreeOrder(const Qz_DOMElement* root);
  // The next (or previous) item after start in tree order whose attribute
  // holds text (letter case counts), then start itself; null when none.
  static Qz_DOMElement* Find(const Qz_DOMElement* root, const Qz_DOMElement* start, LPCWSTR attribute,
                             LPCWSTR text, BOOL next);

  // The document written to path in the code page, through a temporary
  // file beside it; 1 written (the old file is kept whole otherwise).
  int Save(LPCWSTR path, UINT codePage) const;
  // The ConnectGroup's "Domaininfo" (appended when missing) gets Url, Ext
  // "xml" and Version "1000", its other attributes kept. 0 without a
  // ConnectGroup.
  static int WriteDomainInfo(Qz_XmlDOM* startXml, LPCWSTR url);
  // Load from a Start XML document held in memory (startXmlPath resolves
  // the Url).
  int Load(const Qz_XmlDOM* startXml, LPCWSTR startXmlPath, UINT codePage);

  // The "item" children of an element, in order (the name without regard
  // to case).
  static std::vector<Qz_DOMElement*> Items(const Qz_DOMElement* element);
  // The id of an item (its "id" attribute, the name without regard to case).
  static CString IdOf(const Qz_DOMElement* item);
  // The dotted path of an item: the ids of the item and of its ancestors
  // below the "domain" element, from the top ("A.B" for B under A); empty
  // for the "domain" element itself or null.
  static CString PathOf(const Qz_DOMElement* item);

 private:
  int LoadUrl(const CString& url, LPCWSTR startXml, UINT codePage);
  std::unique_ptr<Qz_XmlDOM> m_doc;
  Qz_DOMElement* m_root = nullptr;
  CString m_path;
};
