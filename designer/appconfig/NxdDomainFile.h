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
  // the file cannot be read (an empty domain); -1 when the file is not XML
  // (no domain at all).
  int Load(LPCWSTR startXml, UINT codePage);
  // The domain file's absolute path; empty when the Start XML names none.
  const CString& GetPath() const { return m_path; }
  // The "domain" element; null when the file is not XML.
  Qz_DOMElement* GetRoot() const { return m_root; }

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
  std::unique_ptr<Qz_XmlDOM> m_doc;
  Qz_DOMElement* m_root = nullptr;
  CString m_path;
};
