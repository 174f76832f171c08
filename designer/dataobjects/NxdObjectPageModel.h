// The model of the data-object page and of the web-service-object page of a
// form or of the Global document: the owner's objects of one kind listed by
// name with their selection, adding, renaming and deleting them, their
// ".dto" documents (files and clipboard) and the page's undo and redo. The
// page window shows the list and hands the user's actions here; the tests
// drive it without windows.
#pragma once

#include <qz/QzDataObject.h>
#include <qz/QzXml.h>

#include <vector>

#include "NxdCompList.h"

// The two kinds of page.
enum NxdObjectPageKind { kPageDataObjects = 0, kPageServiceObjects = 1 };

// What a page needs of the document that owns the objects.
class INxdObjectOwner {
 public:
  virtual ~INxdObjectOwner() = default;
  // The owner's objects of the kind (Qz_DataObject* or Qz_WebSvcObject*).
  virtual Qz_PtrList* GetObjectList(int kind) = 0;
  // A new object of that name added to the owner's list; null when refused.
  virtual Qz_ExprObject* CreateObject(int kind, const wchar_t* name) = 0;
  // Removes and frees the object; 1 when it was the owner's.
  virtual int RemoveObject(int kind, Qz_ExprObject* object) = 0;
  // 1 when another object of the owner than except (a dataset, a component,
  // an object of the other kind) bears the name, compared without case.
  virtual int IsNameTaken(const wchar_t* name, const Qz_ExprObject* except) = 0;
  // The designer's name check of an Id; it tells the user why it refused.
  virtual int CheckObjectId(const wchar_t* id) = 0;
  virtual void PrintMessage(const wchar_t* text) = 0;
  // The page's contents changed (the caption follows IsModified).
  virtual void NotifyModified() = 0;
  // The designer's default code page: the declaration of the documents and
  // the bytes of the files.
  virtual UINT GetDefaultCodePage() = 0;
  // The undo depth (0 keeps none, negative keeps all).
  virtual int GetUndoLimit() = 0;
  // The page's entries as they are made, renamed (before the entry takes
  // the new Id) and freed, so that whoever shows them (the property bar's
  // selector) never holds a freed one. Nothing by default.
  virtual void OnEntryAdded(Qz_NxdCompItem*) {}
  virtual void OnEntryRenaming(Qz_NxdCompItem*, const wchar_t*) {}
  virtual void OnEntryRemoving(Qz_NxdCompItem*) {}
};

class NxdObjectPageModel {
 public:
  NxdObjectPageModel(INxdObjectOwner* owner, int kind);
  ~NxdObjectPageModel();
  NxdObjectPageModel(const NxdObjectPageModel&) = delete;
  NxdObjectPageModel& operator=(const NxdObjectPageModel&) = delete;

  int GetKind() const { return m_kind; }
  // "DataObject" or "ServiceObject": the stem of new names, the item
  // element and the entries' type text.
  const wchar_t* ItemTag() const;
  // "DataObjects" or "ServiceObjects".
  const wchar_t* RootTag() const;
  const wchar_t* ClipboardFormat() const;

  // The list: one entry per object of the owner, in the owner's order.
  // An object whose name is listed already is left out with the message
  // "DataObject \"%s\" is already exist." (or "WebSvcObject ...").
  void ReloadList();
  int GetCount() const { return m_entries.Count(); }
  Qz_NxdCompItem* GetEntry(int i) const { return m_entries.GetAt(i); }
  Qz_ExprObject* GetObject(int i) const;
  int FindIndex(const wchar_t* name) const;  // without case, -1

  // Selection.
  int IsSelected(int i) const;
  void SelectOnly(int i);  // -1 deselects all
  void SetSelected(int i, int selected);
  int GetSelectedCount() const;
  int SelectObject(const wchar_t* name);
  Qz_ExprObject* GetSelectedObject() const;

  void SetReadOnly(int readOnly) { m_readOnly = readOnly; }
  int IsReadOnly() const { return m_readOnly; }

  // Add: a new object of the first free "<stem><n>"; its name, or "" when
  // refused. One undo step; the new object is selected.
  Qz_WString AddObject();
  // Deletes the selected objects; one undo step. 1 when one went.
  int DeleteSelected();
  // A property of the selected objects. The Id is trimmed and refused when
  // empty, refused by the name check, or borne by another object ("The
  // component name \"%s\"is already exist."): value then holds the current
  // name and the answer is 0. One undo step with commit.
  int SetSelectedProperty(const wchar_t* name, Qz_WString& value, int isId, int commit);
  // Binds the function (cut at its first "(" after the first character) to
  // the event of the selected objects; one undo step.
  int SetSelectedEventFunction(const wchar_t* eventName, Qz_WString& function);

  // A registered web service dropped on the web-service page, over the item
  // hit (-1: none). Without an object of the service's name one is made
  // (refused when the name is another object's); with one, the message
  // "WebSvcObject \"%s\" is already exist." is printed and the object under
  // the drop point is worked on. The object takes the address of each
  // registered service of its name (case ignored) as its WSDL. One undo
  // step; 1 when an object was worked on.
  struct RegisteredService {
    Qz_WString name, url;
  };
  int DropWebService(const wchar_t* name, int hit, const std::vector<RegisteredService>& registered);

  // The document of the selection: the declaration, the root and each
  // selected object as it writes itself (its Id and contents). Empty text
  // with nothing selected.
  Qz_WString BuildSelectionXml() const;
  // Creates the objects of a document (root element, or top-level item
  // elements); a name taken gets "_0", "_1", ...; only the last one is
  // selected. 1 done (also with nothing in it), 0 when one was refused.
  int PasteText(const wchar_t* text);
  // ".dto" files: the selection written whole (through a temporary file)
  // in the default code page; a name without extension gets ".dto". 1 written.
  int ExportTo(const wchar_t* path) const;
  // A file read whole and pasted; 0 when it cannot be read or parsed.
  int ImportFrom(const wchar_t* path);

  // Undo: each record leads back to the state before it; a new record
  // empties the redo list.
  int Undo();
  int Redo();
  int CanUndo() const { return !m_undo.empty(); }
  int CanRedo() const { return !m_redo.empty(); }
  int IsModified() const { return m_state != m_savedState; }
  void MarkSaved() { m_savedState = m_state; }
  void ClearUndo();

 private:
  struct Step {
    int action = 0;  // 1 created, 2 deleted (xml), 3 property (attr, val), 4 event (attr, val)
    Qz_WString id, attr, val, xml;
  };
  struct Record {
    std::vector<Step> steps;
    int state = 0;  // the state the record leads back to
  };

  Qz_NxdCompItem* AddEntry(Qz_ExprObject* object);
  void RemoveEntryAt(int i);
  int IsNameTaken(const wchar_t* name, const Qz_ExprObject* except) const;
  Qz_WString FreeName(const wchar_t* base, int withUnderscore) const;
  Qz_WString ObjectXml(Qz_ExprObject* object) const;
  Qz_ExprObject* CreateFromElement(const Qz_DOMElement& element, const Qz_WString& name);
  int DeleteAt(int i);
  int RenameAt(int i, const Qz_WString& newId);
  void Commit();
  int ApplyRecord(const Record& record);
  int UndoRedo(std::vector<Record>& source, std::vector<Record>& target);
  void TrimToLimit(std::vector<Record>& list) const;

  INxdObjectOwner* m_owner;
  int m_kind;
  Qz_NxdCompList m_entries;
  std::vector<int> m_selected;  // parallel to m_entries
  int m_readOnly = 0;
  std::vector<Step> m_pending;
  std::vector<Record> m_undo, m_redo;
  int m_state = 0, m_savedState = 0, m_nextState = 0;
};
