// Member lists and the member-list file.
#include <mfclayer.h>
#include <new>
#include <qz/QzXml.h>
#include "qzwqinfo/MemberList.h"
#include "qzwqinfo/WQFile.h"

namespace {

// Keeps objects with their variables and methods in pointer lists, fills them from an XML member
// file and builds tip texts out of them. ReadMemberList creates heap records and hands them to the
// Add of the matching list, which places them by name when m_nSorted is set and appends them
// otherwise. The lookups scan from the front without regard to case, so they work on sorted and
// unsorted lists alike. Records are deleted by the Clear methods, which the defaulted destructors
// here do not call.
bool Empty(const wchar_t* s) { return !s || !*s; }

// The index of the first item whose name compares greater (without case).
template <class T, class NameOf>
int UpperIndex(const Qz_PtrList& list, const wchar_t* name, NameOf nameOf)
{
  // Equal names do not stop the scan, so a duplicate goes behind those already there: with a, B, d
  // in the list, adding b gives index 2. When no name is greater, the count is returned, which
  // means the end. The result keeps the order only if the list was in order before; nothing here
  // sorts a list that was filled unsorted.
  for (int i = 0; i < list.Count(); ++i) {
    T* item = (T*)list.GetItem(i);
    if (item && qz_stricmp2W(nameOf(item).GetString(), name ? name : L"") > 0) return i;
  }
  return list.Count();
}

template <class T, class NameOf>
T* FindByName(const Qz_PtrList& list, const wchar_t* name, NameOf nameOf)
{
  for (int i = 0; i < list.Count(); ++i) {
    T* item = (T*)list.GetItem(i);
    // The first of several equal names wins. A null name is compared as the empty text.
    if (item && nameOf(item).CompareNoCase(name ? name : L"") == 0) return item;
  }
  return nullptr;
}

const Qz_WString& VarName(CVariable* v) { return v->m_strName; }
const Qz_WString& MethodName(CMethod* m) { return m->m_strName; }
const Qz_WString& ObjName(CObjectItem* o) { return o->m_strName; }

// A non-empty attribute, or false.
bool Filled(Qz_DOMElement* e, const wchar_t* name, Qz_WString& out)
{
  Qz_NamedStr* a = e->GetAttrItem(name);
  if (!a || a->value.IsEmpty()) return false;
  out = a->value;
  return true;
}

Qz_WString Comment(Qz_DOMElement* e) { return e->GetAttrStr(L"comment"); }

// Type or prototype, then a line feed and the comment when there is one.
void TipText(const Qz_WString& head, const Qz_WString& comment, CString& text)
{
  text = head.GetString();
  if (!comment.IsEmpty()) {
    text += L"\n";
    text += comment.GetString();
  }
}

} // namespace

CVariableList::~CVariableList() = default;

int CVariableList::Add(CVariable* var)
{
  if (m_nSorted && var) return Insert(GetVarIndex(var->m_strName.GetString()), var);
  return Qz_PtrList::Add(var);
}

CVariable* CVariableList::FindVar(const wchar_t* name) const
{
  return FindByName<CVariable>(*this, name, VarName);
}

int CVariableList::GetVarIndex(const wchar_t* name) const
{
  return UpperIndex<CVariable>(*this, name, VarName);
}

void CVariableList::ClearVariable()
{
  for (int i = 0; i < Count(); ++i) delete Items(i);
  Clear();
}

CMethodList::~CMethodList() = default;

int CMethodList::Add(CMethod* method)
{
  if (m_nSorted && method) return Insert(GetMethodIndex(method->m_strName.GetString()), method);
  return Qz_PtrList::Add(method);
}

CMethod* CMethodList::FindMethod(const wchar_t* name) const
{
  return FindByName<CMethod>(*this, name, MethodName);
}

int CMethodList::GetMethodIndex(const wchar_t* name) const
{
  return UpperIndex<CMethod>(*this, name, MethodName);
}

void CMethodList::ClearMethod()
{
  for (int i = 0; i < Count(); ++i) delete Items(i);
  Clear();
}

// Deletes the members but not the record itself. Pointers that FindVar or FindMethod gave out
// earlier must not be used afterwards.
void CObjectItem::ClearItem()
{
  m_strType.Empty();
  m_strName.Empty();
  m_strComment.Empty();
  m_varList.ClearVariable();
  m_methodList.ClearMethod();
}

CObjectList::~CObjectList() = default;

int CObjectList::Add(CObjectItem* item)
{
  if (m_nSorted && item) return Insert(GetObjIndex(item->m_strName.GetString()), item);
  return Qz_PtrList::Add(item);
}

int CObjectList::GetObjIndex(const wchar_t* name) const
{
  if (Empty(name)) return -1;
  return UpperIndex<CObjectItem>(*this, name, ObjName);
}

CObjectItem* CObjectList::FindObject(const wchar_t* name) const
{
  if (Empty(name)) return nullptr;
  return FindByName<CObjectItem>(*this, name, ObjName);
}

int CObjectList::GetMemberList(CObjectList& result, const wchar_t* name) const
{
  if (Empty(name)) return 0;
  for (int i = 0; i < Count(); ++i) {
    CObjectItem* item = Items(i);
    // The result gets the same pointers, not copies, so only one of the two lists may be emptied
    // with ClearObject. The returned count includes what result held before the call.
    if (item && item->m_strName.CompareNoCase(name) == 0) result.Add(item);
  }
  return result.Count();
}

void CObjectList::GetParameterStr(const wchar_t* objectName, const wchar_t* memberName, CString& text,
                                  int methodsOnly) const
{
  text.Empty();
  CObjectItem* item = FindObject(objectName);
  if (!item) return;
  // A variable hides a method of the same name; methodsOnly skips the variables so that the method
  // is reached. When neither matches, text stays empty.
  if (!methodsOnly) {
    if (CVariable* var = item->m_varList.FindVar(memberName)) {
      TipText(var->m_strType, var->m_strComment, text);
      return;
    }
  }
  if (CMethod* method = item->m_methodList.FindMethod(memberName))
    TipText(method->m_strPrototype, method->m_strComment, text);
}

void CObjectList::ClearObject()
{
  for (int i = 0; i < Count(); ++i) {
    CObjectItem* item = Items(i);
    if (!item) continue;
    // The members are deleted first, because the defaulted destructors of the item's lists do not
    // call the Clear methods.
    item->m_methodList.ClearMethod();
    item->m_varList.ClearVariable();
    delete item;
  }
  Clear();
}

// Adds to what the list already holds. A result of 0 can also come from a failed allocation
// halfway; the records read until then stay in the list and still have to be cleared.
int CObjectList::ReadMemberList(const wchar_t* path)
{
  Qz_Buffer bytes;
  Qz_XmlDOM dom;
  if (!qz_GetTextFileSource(path, bytes) || !qz_ValidXML(bytes) || !dom.LoadXML(bytes)) return 0;
  Qz_DOMElement* root = dom.FindTagRecurs(L"objectlist");
  if (!root) return 0;
  for (int i = 0; i < root->GetChildElementCount(); ++i) {
    Qz_DOMElement* e = root->GetChildElement(i);
    Qz_WString name, type;
    // An entry without a filled name and type is skipped together with its members. Its own tag is
    // not looked at.
    if (!Filled(e, L"name", name) || !Filled(e, L"type", type)) continue;
    CObjectItem* item = new (std::nothrow) CObjectItem;
    if (!item) return 0;
    item->m_strName = name;
    item->m_strType = type;
    item->m_strComment = Comment(e);
    // The name must be set before this call, since a sorted list reads it to find the place.
    // Adding the item before its members are read also keeps it reachable through this list if a
    // later allocation fails.
    Add(item);
    for (int j = 0; j < e->GetChildElementCount(); ++j) {
      Qz_DOMElement* m = e->GetChildElement(j);
      if (m->GetTag().CompareNoCase(L"var") == 0) {
        CVariable var;
        // The attributes are read into a local first, so an incomplete entry can be skipped with
        // nothing to delete.
        if (!Filled(m, L"name", var.m_strName) || !Filled(m, L"type", var.m_strType)) continue;
        CVariable* copy = new (std::nothrow) CVariable(var);
        if (!copy) return 0;
        copy->m_strComment = Comment(m);
        item->m_varList.Add(copy);
      } else if (m->GetTag().CompareNoCase(L"method") == 0) {
        CMethod method;
        if (!Filled(m, L"name", method.m_strName) || !Filled(m, L"prototype", method.m_strPrototype)) continue;
        CMethod* copy = new (std::nothrow) CMethod(method);
        if (!copy) return 0;
        copy->m_strComment = Comment(m);
        item->m_methodList.Add(copy);
      }
    }
  }
  return 1;
}
