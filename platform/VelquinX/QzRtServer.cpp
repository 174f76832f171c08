// VelquinX320U.ocx: the in-process server of the runtime's two controls.
#include "QzRtInternal.h"

#include <qz/QzRuntimeIds.h>

namespace {
const QzAxClass kClasses[] = {
    {&CLSID_QzVelquinX320U, QZ_PROGID_VELQUIN_X, L"Velquin X Control 3.2U", QzRtCreateX},
    {&CLSID_QzVelquinP320U, QZ_PROGID_VELQUIN_P, L"Velquin P Control 3.2U", QzRtCreateP},
};
}  // namespace

QZAX_DEFINE_SERVER(kClasses)
