// QzPlatformLib320U: the non-visual data objects of a form or of the
// project's Global part.
//
// A data object ("DataObject") has an ID, a "Contents" child (XML) and the
// event OnLoadCompleted; a web-service object ("ServiceObject") has an ID
// and the address of its WSDL description. Each keeps the element it was
// read from, so that writing it back gives the same element: attributes
// and children nobody changed stay as read, the ID keeps the spelling of
// its attribute ("ID" or "Id"), a changed property or event binding is
// written in place.
#pragma once

#include <qz/QzPlatform.h>

// A data object ("DataObject": an ID and its "Contents").
class QZPLAT_API Qz_DataObject : public Qz_ExprObject {
  QZ_DECLARE_EXPR_TABLES()
 public:
  Qz_DataObject();
  int GetObjType() override { return QZ_OBJ_DATAOBJECT; }
  void InitObject(Qz_Container* container) { m_pContainer = container; }
  // Reads the element: its ID, its event bindings, the rest as it stands.
  int LoadXML(const Qz_DOMElement* element);
  // Appends the "DataObject" element to parent.
  int SaveXML(Qz_DOMElement* parent) const;
  // The contents as XML text.
  Qz_WString GetContents() const;
  int get_Id(Qz_VariantList*, Qz_Variant& out);
  int set_Id(Qz_VariantList*, const Qz_Variant& v);
  int get_Contents(Qz_VariantList*, Qz_Variant& out);
  int set_Contents(Qz_VariantList*, const Qz_Variant& v);

 private:
  Qz_DOMElement m_element;  // the element as read
};

// A web-service object ("ServiceObject": an ID and its WSDL address).
class QZPLAT_API Qz_WebSvcObject : public Qz_ExprObject {
  QZ_DECLARE_EXPR_TABLES()
 public:
  Qz_WebSvcObject();
  int GetObjType() override { return QZ_OBJ_WEBSERVICE; }
  void InitObject(Qz_Container* container) { m_pContainer = container; }
  int LoadXML(const Qz_DOMElement* element);
  int SaveXML(Qz_DOMElement* parent) const;
  const Qz_WString& GetWSDL() const { return m_strWSDL; }
  int get_Id(Qz_VariantList*, Qz_Variant& out);
  int set_Id(Qz_VariantList*, const Qz_Variant& v);
  int get_WSDL(Qz_VariantList*, Qz_Variant& out);
  int set_WSDL(Qz_VariantList*, const Qz_Variant& v);

 private:
  Qz_DOMElement m_element;
  Qz_WString m_strWSDL;
};
