// The layer's message table, added to the class library's message view
// when the library loads.
#include "qz/QzPlatformUtil.h"

namespace {
// Sorted by code.
const Qz_MsgTableRow kRows[] = {
    {0x81000201, L"%1 cannot be loaded (%2)."},
    {0x81000202, L"%1 made no object named %2."},
    {0x81000203, L"%1: the service %2 failed to initialise."},
    {0x83B01008, L"Invalid argument count. [%1]"},
    {0x83B01010, L"%1 is not a property, method or event of %2."},
    {0x83B01016, L"%1 of %2 is read-only."},
    {0x83B01032, L"The contents of %1 cannot be built."},
    {0x83B01043, L"%1: the value %3 of %2 is refused."},
    {0x83B01201, L"%1 cannot be started."},
    {0x83B01301, L"The transfers were stopped by Esc."},
    {0x83B01401, L"&Window"},
    {0x83B01402, L"Tile &Horizontally"},
    {0x83B01403, L"Tile &Vertically"},
    {0x83B01404, L"&Cascade"},
    {0x83B03001, L"The text of %1 is not valid XML."},
    {0x83B03003, L"%1 cannot be built."},
    {0x83B03010, L"The component module of %1 (%2) is not loaded."},
    {0x83B03011, L"The class of %1 (%2) is unknown to its module."},
    {0x83B03012, L"The component Id %2 is used already (%1)."},
    {0x83B03022, L"%1: the window of %2 cannot be created."},
    {0x83B03027, L"The platform cannot be started: %1."},
    {0x83B03053, L"%1: the form cannot be written."},
};

// Hands the rows above to Qz_MsgView from a constructor that runs during static initialisation, so
// no start-up code has to call it. QzPlatformMsgTable gives direct access to the same rows. Both
// take the count from the array's size, so a new row needs only its place in code order.
struct Registrar {
    Registrar() { Qz_MsgView::AddMsgTable(kRows, (int)(sizeof(kRows) / sizeof(kRows[0]))); }
};
// Exists for its constructor's side effect; without this object the table would not be registered.
const Registrar g_registrar;
}  // namespace

// count may be null. The rows are static: the caller must not free them.
const Qz_MsgTableRow* QzPlatformMsgTable(int* count)
{
    if (count) *count = (int)(sizeof(kRows) / sizeof(kRows[0]));
    return kRows;
}
