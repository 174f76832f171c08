// A small DLL on the base library for the cross-module tests: it makes,
// changes and frees values that the test program also makes, changes and
// frees.
#include <qz/QzBaseLib.h>

#define XMOD_API extern "C" __declspec(dllexport)

XMOD_API Qz_WString* xmod_new_text(const wchar_t* text) {
  Qz_WString* s = new Qz_WString(text);
  s->Append(L" (dll)");
  return s;
}

XMOD_API void xmod_free_text(Qz_WString* s) { delete s; }

XMOD_API Qz_WStrList* xmod_new_list(int n) {
  Qz_WStrList* list = new Qz_WStrList(1);
  for (int i = n - 1; i >= 0; --i) {
    Qz_WString item;
    item.Format(L"item %03d \xD55C", i);
    list->Add(item);
  }
  return list;
}

XMOD_API void xmod_free_list(Qz_WStrList* list) { delete list; }

// Fills the caller's values with values made here (their blocks are shared).
XMOD_API void xmod_fill(Qz_WString& text, Qz_AString& narrow, Qz_Buffer& bytes, Qz_WStrList& list) {
  Qz_WString made;
  made.Format(L"%s-%d", L"made in the dll", 7);
  text = made;
  narrow = Qz_AString(made.GetString(), made.GetLength(), 949);
  Qz_Buffer b("\x01\x02\x03", 3);
  bytes = b;
  list.Add(made);
  list.Add(L"second");
}

// Changes values the caller made; answers the list count afterwards.
XMOD_API int xmod_change(Qz_WString& text, Qz_WStrList& list) {
  text.Replace(L"exe", L"dll");
  text.MakeUpper();
  list.Delete(0);
  list.Add(text);
  return list.Count();
}
