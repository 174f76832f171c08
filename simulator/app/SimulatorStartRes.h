// Resource ids of the simulator's start dialog.
#pragma once
#define IDB_STARTUP 2100
