// The undo record of the grid contents editor: one step, an element tree of
// "undo" elements written by the model operations as they change a format,
// and the list of steps.
#pragma once

#include <winsock2.h>

#include <qz/QzXml.h>

// The element kinds of an undo step.
enum GridUndoAction {
  GUA_COLUMN_PROPERTY = 1,
  GUA_COLUMN_ADDED = 2,
  GUA_COLUMN_INSERTED = 3,
  GUA_COLUMN_DELETED = 4,
  GUA_CELL_PROPERTY = 5,
  GUA_CELL_ADDED = 6,
  GUA_CELL_INSERTED = 7,
  GUA_CELL_DELETED = 8,
  GUA_SUBCELLS_REPLACED = 9,
  GUA_CELL_REPLACED = 10,
  GUA_FORMAT_ADDED = 11,
  GUA_FORMAT_RENAMED = 12,
  GUA_FORMAT_DELETED = 13
};

class qgcUndoItem {
 public:
  qgcUndoItem() : m_root(QZ_NODE_ELEMENT, L"") {}
  virtual ~qgcUndoItem() {}

  // Removes every element and the "form" attribute.
  void Clear() { m_root.Clear(); }
  int CopyFrom(const qgcUndoItem& other);
  int GetCount() const { return m_root.GetChildElementCount(); }
  Qz_DOMElement* GetElement(int i) const { return m_root.GetChildElement(i); }
  Qz_DOMElement& GetRoot() { return m_root; }
  const Qz_DOMElement& GetRoot() const { return m_root; }

  // Each appends one "undo" element ("action" first, the others in the order
  // of their arguments) and answers its index, negative on failure.
  int AddPropertyAction(int action, int idx, const wchar_t* id, const wchar_t* val);
  int AddBandPropertyAction(int action, int type, int idx, const wchar_t* id, const wchar_t* val);
  int AddIndexAction(int action, int idx);
  int AddBandIndexAction(int action, int type, int idx);
  int AddIndexXmlAction(int action, int idx, const Qz_DOMElement& elem);
  int AddBandIndexXmlAction(int action, int type, int idx, const Qz_DOMElement& elem);
  int AddAction(int action);
  int AddIdAction(int action, const wchar_t* id);
  int AddXmlAction(int action, const Qz_DOMElement& elem);

 private:
  Qz_DOMElement* NewElement(int action);
  int Finish(Qz_DOMElement* e) const { return e ? GetCount() - 1 : -1; }

  Qz_DOMElement m_root;
};

// The record list's item handler on its object pool.
class qgcUndoItemHandler : public Qz_ListObjHandler, public Qz_ObjBufPool {
 public:
  constexpr qgcUndoItemHandler()
      : Qz_ListObjHandler(this), Qz_ObjBufPool("qgcUndoItem", sizeof(qgcUndoItem), 128) {}
  static qgcUndoItemHandler* Get();
  void Construct(void* obj) override;
  void Destroy(void* obj) override;
  void Copy(void* dst, const void* src) override;
  int Compare(const void* a, const void* b) override { return 1; }
};

// One list of steps (no depth limit).
class qgcUndoList : public Qz_ObjList {
 public:
  // cp 0: the locale's code page.
  explicit qgcUndoList(UINT cp = 0);
  ~qgcUndoList() { RemoveAll(); }
  UINT GetCodePage() const { return m_cp; }
  // Appends a copy; answers its index.
  int Add(const qgcUndoItem& item) { return Append(&item); }
  qgcUndoItem* GetItem(int i) { return static_cast<qgcUndoItem*>(Qz_ObjList::GetItem(i)); }

 private:
  UINT m_cp;
};
