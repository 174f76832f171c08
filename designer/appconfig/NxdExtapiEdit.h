// The Start XML's "EXTAPIS": the external API modules the application
// declares, one child each (normally "EXTAPI") with Name and Version. The
// editor works on a copy of the section and puts it in place on OK.
#pragma once
#include <mfclayer.h>

#include <memory>
#include <vector>

class Qz_DOMElement;
class Qz_XmlDOM;

class NxdExtapiEdit {
 public:
  NxdExtapiEdit();
  ~NxdExtapiEdit();

  // The copy: of the first ConnectGroup's "EXTAPIS", or a new empty one.
  void Load(const Qz_XmlDOM* startXml);
  Qz_DOMElement* GetCopy() const { return m_copy.get(); }
  // The first of "Extapi0", "Extapi1", ... that no name equals, letter
  // case aside.
  static CString DefaultName(const std::vector<CString>& names);
  // A new "EXTAPI" with Name and Version "1000" at the end of the copy.
  Qz_DOMElement* Add(LPCWSTR name);
  // Removes the first child whose stored Name and Version equal the
  // entry's, letter case included; 1 when one was removed.
  int Remove(const Qz_DOMElement* entry);
  // Name and Version set on an entry (other attributes kept).
  static void Apply(Qz_DOMElement* entry, LPCWSTR name, LPCWSTR version);
  // The copy in place of the first "EXTAPIS" of the ConnectGroup, or
  // appended as its last child. 0 without a ConnectGroup.
  int Write(Qz_XmlDOM* startXml) const;

 private:
  std::unique_ptr<Qz_DOMElement> m_copy;
};
