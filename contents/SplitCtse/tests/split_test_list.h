// A form's object list for the split editor's tests.
#pragma once
#include "QzNxdCompList.h"

namespace splittest {

inline Qz_NxdCompItem* AddEntry(Qz_NxdCompList& list, const wchar_t* name, int kind, Qz_NxdCompItem* parent)
{
  Qz_NxdCompItem* e = new Qz_NxdCompItem;
  e->Name = name;
  e->Kind = kind;
  e->Parent = parent;
  list.Add(e);
  return e;
}

inline void FreeEntries(Qz_NxdCompList& list)
{
  for (int i = 0; i < list.Count(); ++i) delete list.GetEntry(i);
  list.RemoveAll();
}

}  // namespace splittest
