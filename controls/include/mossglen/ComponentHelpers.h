// Helpers of the control library over the platform's components: the form
// of a component and the colour a component inherits for a colour property.
#pragma once
#include <qz/QzPlatform.h>
#include "mossglen/export.h"

// The component itself or its nearest container whose tag is "Form" (any
// case); null when the chain ends first or component is null.
MOSSGLEN_API Qz_Form* GetParentForm(Qz_Component* component);
// The colour the component shows for a colour property when it has none of
// its own (its style template, its containers, the system), as a COLORREF;
// 0xFFFFFFFF for an unknown name or no component. The component's own
// settings are left as they were.
MOSSGLEN_API DWORD GetCompDefColor(Qz_Component* component, LPCWSTR propertyName);
