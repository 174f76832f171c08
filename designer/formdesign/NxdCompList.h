// The designer's object list: one entry per object of a form (the form, its
// components, datasets, data objects and web-service objects) with the name,
// type, image and place the designer shows it under. The objects belong to
// the live form; the list only points at them.
#pragma once

#include <qz/QzPlatform.h>

#include <windows.h>

// What an entry stands for.
enum DesignObjectKind {
  NXD_OBJ_FORM = 1,
  NXD_OBJ_DATASET = 4,
  NXD_OBJ_COMPONENT = 6,
  NXD_OBJ_DATAOBJECT = 48,
  NXD_OBJ_WEBSVCOBJECT = 50,
};

// One entry. The contents-editor plug-ins read these fields directly: keep
// their order and widths.
class Qz_NxdCompItem {
 public:
  Qz_WString Name;
  Qz_WString TypeName;
  int32_t Kind = NXD_OBJ_COMPONENT;
  void* Object = nullptr;  // not owned
  bool StyleTwo = false;
  int32_t ImageIndex = 23;
  Qz_NxdCompItem* Parent = nullptr;
  int32_t PageIndex = -1;

  const Qz_WString& GetName() const { return Name; }
  // The object as a component (the wrapped one for components), or null.
  Qz_Component* GetComponent() const;
  // The wrapper of a component entry, else null.
  Qz_ComponentWrapper* GetWrapper() const;
  // The object as a script object for the kinds that are one, else null.
  Qz_ExprObject* GetExprObject() const;

  int GetProperty(const wchar_t* name, Qz_VariantList* args, Qz_Variant& out, int onPage);
  int SetProperty(const wchar_t* name, Qz_VariantList* args, const Qz_Variant& v, int onPage);
  Qz_WString GetEventFunction(const wchar_t* eventName);
  int SetEventFunction(const wchar_t* eventName, const wchar_t* function);
  int GetPropertyTable(_EXPR_OBJPROP_INFO** rows, int* count);
  int GetMethodTable(_EXPR_OBJMETHOD_INFO** rows, int* count);
  int GetEventTable(_EXPR_OBJEVENT_INFO** rows, int* count);
  void SetID(const wchar_t* id, int onPage);

  // The form a component lies in (its container, or that container's page).
  Qz_Component* GetParentForm() const;
  // "Div0::Tab0::tab2::Button0".
  Qz_WString GetPath() const;
  // The rectangle in the coordinates of the form's client area.
  RECT GetDesignRect() const;
  // The inner area of the container that holds the entry (or of the entry
  // when it is a container), in form coordinates.
  RECT GetContainerClientRect() const;
  // The head of a new handler ("Div0_Button0_OnClick(obj,nX,nY)" with the
  // path); 0 when the object has no such event.
  int MakeHandlerName(const wchar_t* eventName, Qz_WString& out, int withPath);
  // The usage text of a method ("MoveWindow(nLeft,nTop,nWidth,nHeight)").
  int GetMethodUsage(const wchar_t* methodName, Qz_WString& out);

 private:
  // The component the on-page operations act on: the current page of a
  // tab, or null.
  Qz_Component* CurrentPage() const;
};

class Qz_NxdCompList : public Qz_PtrList {
 public:
  Qz_NxdCompList() = default;
  // Entries are not deleted here: owners call RemoveAll first.
  virtual ~Qz_NxdCompList() {}

  Qz_NxdCompItem* GetAt(int i) const { return (Qz_NxdCompItem*)GetItem(i); }
  Qz_NxdCompItem* Add(void* object, int kind, bool styleTwo);
  Qz_NxdCompItem* FindByObject(const void* p, int first = 0, int matchEntry = 0) const;
  Qz_NxdCompItem* FindByType(const wchar_t* typeName) const;
  Qz_NxdCompItem* FindForm() const;
  Qz_NxdCompItem* FindByPath(const wchar_t* path, int first = 0) const;
  int IsNameUsedByOther(const void* object, const wchar_t* path) const;
  void MakeUniqueName(Qz_WString& out, const wchar_t* base) const;
  int CountTopLevelComponents() const;
  int CountChildren(const Qz_NxdCompItem* parent, int pageIndex) const;
  void MoveTabIndex(Qz_NxdCompItem* item, int newIndex, const Qz_NxdCompItem* parent, int pageIndex);
  void MoveToBack(Qz_NxdCompItem* item);
  // Moves the entry to a place of the list (counted from 0).
  void MoveTo(Qz_NxdCompItem* item, int place);
  void MoveToFront(Qz_NxdCompItem* item);
  int RemoveAt(int i, int free);
  void RemoveByObject(const void* object);
  void RemoveAll();

 private:
  int IsSibling(const Qz_NxdCompItem* e, const Qz_NxdCompItem* parent, int pageIndex) const;
};

// The page of a tab container at an index, or null (also for other
// containers and indexes out of range).
Qz_Component* NxdGetContainerPage(Qz_Component* container, int index);
// The rectangle of a tab button of a live tab window; empty without one.
RECT NxdGetTabButtonRect(Qz_Component* container, int index);
// The system's edge width and height, read once.
int NxdEdgeWidth();
int NxdEdgeHeight();
