// Member lists: the objects a service script can use, with their member
// variables and methods, for completion and parameter tips.
#pragma once
#include <mfclayer/cstring.h>
#include <windows.h>
#include <qz/QzBaseLib.h>
#include "qzwqinfo/export.h"

class QZWQINFO_API CVariable {
 public:
  Qz_WString m_strType;
  Qz_WString m_strName;
  Qz_WString m_strComment;
};

class QZWQINFO_API CMethod {
 public:
  Qz_WString m_strName;
  Qz_WString m_strPrototype;  // the text shown as the method's signature
  Qz_WString m_strComment;
};

// Lists of owned records. Destroying a list frees the list only: its owner
// frees the records first (ClearVariable, ClearMethod, ClearObject). With
// m_nSorted non-zero every item is inserted at its place in name order
// (without case; after the items of an equal name).
class QZWQINFO_API CVariableList : public Qz_PtrList {
 public:
  CVariableList() = default;
  virtual ~CVariableList();
  CVariableList(const CVariableList&) = delete;
  CVariableList& operator=(const CVariableList&) = delete;

  int Add(CVariable* var);
  CVariable* FindVar(const wchar_t* name) const;
  int GetVarIndex(const wchar_t* name) const;
  CVariable* Items(int i) const { return (CVariable*)GetItem(i); }
  void ClearVariable();

  int m_nSorted = 0;
};

class QZWQINFO_API CMethodList : public Qz_PtrList {
 public:
  CMethodList() = default;
  virtual ~CMethodList();
  CMethodList(const CMethodList&) = delete;
  CMethodList& operator=(const CMethodList&) = delete;

  int Add(CMethod* method);
  CMethod* FindMethod(const wchar_t* name) const;
  int GetMethodIndex(const wchar_t* name) const;
  CMethod* Items(int i) const { return (CMethod*)GetItem(i); }
  void ClearMethod();

  int m_nSorted = 0;
};

class QZWQINFO_API CObjectItem {
 public:
  CObjectItem() = default;
  CObjectItem(const CObjectItem&) = delete;
  CObjectItem& operator=(const CObjectItem&) = delete;
  // Empties the texts and deletes the records of both lists.
  void ClearItem();

  Qz_WString m_strType;
  Qz_WString m_strName;
  Qz_WString m_strComment;
  CVariableList m_varList;
  CMethodList m_methodList;
};

class QZWQINFO_API CObjectList : public Qz_PtrList {
 public:
  CObjectList() = default;
  virtual ~CObjectList();
  CObjectList(const CObjectList&) = delete;
  CObjectList& operator=(const CObjectList&) = delete;

  int Add(CObjectItem* item);
  int GetObjIndex(const wchar_t* name) const;
  CObjectItem* FindObject(const wchar_t* name) const;
  CObjectItem* Items(int i) const { return (CObjectItem*)GetItem(i); }
  // Adds every object of that name to result (still owned by this list);
  // answers result's count, 0 for an empty name.
  int GetMemberList(CObjectList& result, const wchar_t* name) const;
  // The tip of a member: a variable's type, or a method's prototype, with
  // a line feed and the comment when there is one.
  void GetParameterStr(const wchar_t* objectName, const wchar_t* memberName, CString& text, int methodsOnly) const;
  void ClearObject();
  // Appends the objects of a member-list file; 1 when read whole.
  int ReadMemberList(const wchar_t* path);

  int m_nSorted = 0;
};
