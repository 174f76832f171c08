// Undo records: one record per user action on a design page, holding one
// "undo" element per change, and the bounded lists of records whose change
// counter tells whether the document differs from its saved state.
#pragma once

#include "NxdCompList.h"

#include <qz/QzXml.h>

// What an undo element reverses.
enum NxdUndoAction {
  NXD_UNDO_CREATED = 1,
  NXD_UNDO_DELETED = 2,
  NXD_UNDO_PROPERTY = 3,
  NXD_UNDO_EVENT = 4,
};

// The page that recorded an element.
enum NxdUndoArea {
  NXD_AREA_DESIGN = 0,
  NXD_AREA_DATASET = 1,
  NXD_AREA_DATAOBJECT = 6,
  NXD_AREA_WEBSVCOBJECT = 7,
};

class nxdUndoItem {
 public:
  nxdUndoItem() : m_doc(0), m_nReturnState(0) {}
  virtual ~nxdUndoItem() {}

  void Clear()
  {
    m_doc.GetRootList().RemoveAll();
    m_nReturnState = 0;
  }
  // The other record's elements, code page and return state.
  void CopyFrom(const nxdUndoItem& other);
  // The identity of the document state that applying the record leads back
  // to: the page compares it with the state it saved.
  int GetReturnState() const { return m_nReturnState; }
  void SetReturnState(int state) { m_nReturnState = state; }
  int GetCount() const { return m_doc.GetRootList().Count(); }
  UINT GetCodePage() const { return m_doc.GetCodePage(); }
  void SetCodePage(UINT cp) { m_doc.SetCodePage(cp); }

  // Each answers the index of the new element, -1 on failure.
  int AddAction(int area, int action, const wchar_t* id);
  // "attr" is the variable's name, "val" its value as text (the value
  // before the change).
  int AddPropertyChange(int area, int action, const wchar_t* id, const Qz_Variable& var);
  // The object's own XML as the element's child; a component inside a
  // container also names that container's path and page.
  int AddObjectXml(int area, int action, const wchar_t* id, const Qz_NxdCompItem* entry, int index);

  Qz_DOMElement* GetElement(int i) const { return m_doc.GetRootList().GetItem(i); }
  Qz_DOMElement* GetSafeElement(int i) const { return m_doc.GetRootList().GetSafeItem(i); }

 private:
  nxdUndoItem(const nxdUndoItem&) = delete;
  nxdUndoItem& operator=(const nxdUndoItem&) = delete;
  Qz_DOMElement* NewElement(int area, int action, const wchar_t* id);
  Qz_XmlDOM m_doc;
  int m_nReturnState;
};

// Serves the lists that own records: records come from the pool
// "nxdUndoItem"; two records compare equal always.
class nxdUndoItemHandler : public Qz_ListObjHandler, public Qz_ObjBufPool {
 public:
  constexpr nxdUndoItemHandler()
      : Qz_ListObjHandler(this), Qz_ObjBufPool("nxdUndoItem", sizeof(nxdUndoItem), 128) {}
  static nxdUndoItemHandler* Get();
  void Construct(void* obj) override;
  void Destroy(void* obj) override;
  void Copy(void* dst, const void* src) override;
  int Compare(const void*, const void*) override { return 1; }
};

class nxdUndoList {
 public:
  // limit: 0 keeps no record, negative keeps all; cp: the code page of the
  // list (0: the system's ANSI code page).
  explicit nxdUndoList(int limit, UINT cp = 0);
  ~nxdUndoList() {}

  int Count() const { return m_items.Count(); }
  nxdUndoItem* GetRecord(int i) { return i >= 0 && i < Count() ? (nxdUndoItem*)m_items.GetItem(i) : nullptr; }
  // Stores a copy (the oldest goes when the list is full) and counts the
  // step; answers the index, 0 with a limit of 0, negative when the copy
  // could not be stored (nothing counted then).
  int Add(const nxdUndoItem& record);
  // Removes records and lowers the counter by their number.
  int Delete(int first, int count);
  int GetChangeCount() const { return m_nChanges; }
  int GetLimit() const { return m_nLimit; }
  // A lower limit drops the oldest records beyond it (counted down).
  int SetLimit(int limit);
  UINT GetCodePage() const { return m_nCodePage; }

 private:
  nxdUndoList(const nxdUndoList&) = delete;
  nxdUndoList& operator=(const nxdUndoList&) = delete;
  Qz_ObjList m_items;
  UINT m_nCodePage;
  int m_nChanges;
  int m_nLimit;
};
