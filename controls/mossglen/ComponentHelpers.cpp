// The form of a component and the colours components inherit.
#include "mossglen/ComponentHelpers.h"

// Finds the form a component sits in by climbing its containers, and looks up by property name the
// colour a component takes without its own settings. The lookup uses a table of getters and
// changes the component for a moment, putting it back before it returns.
Qz_Form* GetParentForm(Qz_Component* component) {
  for (Qz_Component* c = component; c; c = c->GetContainer())
    if (c->GetTagID().CompareNoCase(L"Form") == 0) return dynamic_cast<Qz_Form*>(c);
  return nullptr;
}

namespace {
typedef COLORREF (*RealColor)(Qz_Component*);
struct ColorGetter {
  const wchar_t* name;
  RealColor get;
};
// The empty wide literal widens the name at compile time, and a lambda that captures nothing
// converts to a plain RealColor pointer.
#define GETTER(name, fn) {L"" name, [](Qz_Component* c) { return c->fn(); }}
const ColorGetter kGetters[] = {
    GETTER("DisableBKColor", GetRealDisableBKColor),  GETTER("DisableColor", GetRealDisableColor),
    GETTER("BKColor", GetRealBkColor),                GETTER("Color", GetRealColor),
    GETTER("WindowColor", GetRealWindowColor),        GETTER("ButtonColor", GetRealButtonColor),
    GETTER("EditColor", GetRealEditColor),            GETTER("BorderColor", GetRealBorderColor),
    GETTER("DarkShadowColor", GetRealDarkShadowColor), GETTER("Hilight3dColor", GetReal3dHilightColor),
    GETTER("HilightTextColor", GetRealHilightTextColor), GETTER("HilightColor", GetRealHilightColor),
    GETTER("ShadowColor", GetRealShadowColor),        GETTER("Face3dColor", GetReal3dFaceColor),
    GETTER("Light3dColor", GetReal3dLightColor),      GETTER("ArrowColor", GetRealArrowColor),
    GETTER("ScrollbarColor", GetRealScrollbarColor),
};
#undef GETTER
}  // namespace

DWORD GetCompDefColor(Qz_Component* component, LPCWSTR propertyName) {
  if (!component || !propertyName) return 0xFFFFFFFF;
  for (const ColorGetter& g : kGetters) {
    if (_wcsicmp(g.name, propertyName) != 0) continue;
    // These calls belong together: an exit before the restore would leave the component with its
    // settings zeroed.
    component->SaveColorSettings();
    component->ZeroColorSettings();
    COLORREF c = g.get(component);
    component->RestoreColorSettings();
    return c;
  }
  return 0xFFFFFFFF;
}
