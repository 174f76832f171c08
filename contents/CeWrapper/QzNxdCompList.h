// The designer's object list of a form as contents editors see it: the list
// is a pointer list of entries, and an editor reads the entries' fields
// directly. The field order and widths are shared by the designer and the
// editor modules, so they are declared once, here; the designer's own
// operations on entries and on the list build on this declaration.
#pragma once

#include <qz/QzBaseLib.h>

#include <cstdint>

// What an entry stands for.
enum : int32_t {
  QZNXD_KIND_FORM = 1,
  QZNXD_KIND_DATASET = 4,
  QZNXD_KIND_COMPONENT = 6,
  QZNXD_KIND_DATAOBJECT = 48,
  QZNXD_KIND_SERVICEOBJECT = 50,
};

class Qz_NxdCompItem {
 public:
  Qz_WString Name;                     // the object's Id as the designer shows it
  Qz_WString TypeName;                 // "Form", "Dataset", ... or the component's registry entry
  int32_t Kind = QZNXD_KIND_COMPONENT;
  void* Object = nullptr;              // the platform object; not owned
  bool StyleTwo = false;               // a component of component style 2
  int32_t ImageIndex = 23;             // its image in the component toolbar
  Qz_NxdCompItem* Parent = nullptr;    // the container's entry; null on the form itself
  int32_t PageIndex = -1;              // the page of a Tab or MultiLineTab parent

  const Qz_WString& GetName() const { return Name; }
};

// Owns its entries: whoever empties or destroys the list frees them first.
class Qz_NxdCompList : public Qz_PtrList {
 public:
  virtual ~Qz_NxdCompList() {}
  Qz_NxdCompItem* GetEntry(int i) const { return static_cast<Qz_NxdCompItem*>(GetItem(i)); }
};
