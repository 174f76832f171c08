// The test host's side of a contents-edit run: stand-ins for the designer's
// objects and the run itself, as the designer performs it.
#pragma once
// The framework layer first: it includes Winsock before the system headers.
#include <mfclayer.h>

#include <VqTestSupport.h>
#include <string>

#include "QzCeWrapper.h"

namespace cetest {

inline std::wstring W(const Qz_WString& s) { return std::wstring((const wchar_t*)s); }

inline bool Mapped(const wchar_t* file) { return ::GetModuleHandleW(file) != nullptr; }

inline int ChainLength()
{
  HMODULE modules[64];
  return AfxGetResourceChain(modules, 64);
}

// Stand-ins for the designer's objects: the editor only passes them on.
struct Fakes {
  int list = 0, component = 0, item = 0, global = 0;
  // A real object list and entry for editors that read them.
  Qz_NxdCompList* realList = nullptr;
  Qz_NxdCompItem* realItem = nullptr;
  Qz_NxdCompList* List() { return realList ? realList : reinterpret_cast<Qz_NxdCompList*>(&list); }
  Qz_Component* Component() { return reinterpret_cast<Qz_Component*>(&component); }
  Qz_NxdCompItem* Item() { return realItem ? realItem : reinterpret_cast<Qz_NxdCompItem*>(&item); }
  Qz_PlatformGlobal* Global() { return reinterpret_cast<Qz_PlatformGlobal*>(&global); }
  // A real window for editors that show one; a stand-in pointer otherwise.
  CWnd* parent = nullptr;
  CWnd* Parent() { return parent ? parent : reinterpret_cast<CWnd*>(&component + 1); }
};

// The designer's window that owns the editor's dialog.
class OwnerWindow : public CWnd {
 public:
  OwnerWindow()
  {
    CreateEx(0, nullptr, L"Contents Test Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 480, 360,
             nullptr, nullptr);
    AfxGetApp()->m_pMainWnd = this;
    vqtest::PumpFor(50);
  }
  ~OwnerWindow() override
  {
    if (AfxGetApp()->m_pMainWnd == this) AfxGetApp()->m_pMainWnd = nullptr;
    DestroyWindow();
  }
};

// What the editor held when its run ended.
struct Seen {
  CWnd* parent = nullptr;
  Qz_NxdCompList* list = nullptr;
  Qz_Component* component = nullptr;
  void* item = nullptr;
  std::wstring xmlBeforeRun;
  int autoFitWidth = 0, autoFitHeight = 0;
  std::wstring charset;
};

// The designer's contents-edit run of a component: load the editor of the
// type, feed it, run it, take the contents on 1, free it. Answers the load
// failure code (negated) or the run's result.
inline int EditContents(const wchar_t* type, const wchar_t* action, Qz_WString& xml, Fakes& f,
                 Seen* seen = nullptr, int* destroyed = nullptr)
{
  QzCeSvcWrapper w;
  int rc = w.CreateEditorSvc(type);
  if (rc != 0) return -rc;
  w.SetParentWnd(f.Parent());
  w.SetComponentList(f.List());
  w.SetComponent(f.Component());
  if (!xml.IsEmpty()) w.SetXml(xml);
  w.SetBasicProperty(L"AutoFitGridWidth", Qz_Variant(1), 1);
  w.SetBasicProperty(L"AutoFitGridHeight", Qz_Variant(1), 1);
  w.SetBasicProperty(L"LocaleCharset", Qz_Variant(L"utf-8"), 1);
  w.SetBasicProperty(L"DummyAction", Qz_Variant(action), 1);
  if (destroyed) {
    Qz_Variant counter;
    counter.SetObject(destroyed);
    w.SetBasicProperty(L"DummyDestroyed", counter, 1);
  }
  QzCeService* s = w.GetCeService();
  if (seen) seen->xmlBeforeRun = W(s->GetXmlText());
  CeRunParams params = {f.Global(), nullptr, nullptr, nullptr, f.Item(), 0};
  int result = w.Run(&params);
  if (seen) {
    seen->parent = s->GetParentWnd();
    seen->list = s->GetComponentList();
    seen->component = s->GetComponent();
    const Qz_Variant* item = w.GetBasicProperty(L"DummySeenItem");
    seen->item = item ? item->GetObjectPtr() : nullptr;
    seen->autoFitWidth = w.GetBasicProperty(L"AutoFitGridWidth")->ToInteger();
    seen->autoFitHeight = w.GetBasicProperty(L"AutoFitGridHeight")->ToInteger();
    seen->charset = W(w.GetBasicProperty(L"LocaleCharset")->ToString());
  }
  if (result == QZCE_RUN_SAVED) w.GetXml(xml);
  w.FreeService();
  if (result == QZCE_RUN_SAVED && xml.IsEmpty()) xml = L"<Contents></Contents>";
  return result;
}

}  // namespace cetest
