// The names that the designer and its updater share: the registered window
// messages (one GUID for all three; each window answers a message with the
// message's own id) and the updater's single-instance mutex.
#pragma once

#define NXD_UPDATE_GUID L"{098F3E3A-61C2-4CE3-AC4A-BA19701D8146}"

#define NXD_UWM_NXD_NAME L"UWM_NXD-" NXD_UPDATE_GUID
#define NXD_UWM_NXD_END_NAME L"UWM_NXD_END-" NXD_UPDATE_GUID
#define NXD_UWM_NXDUPDATER_NAME L"UWM_NXDUPDATER-" NXD_UPDATE_GUID
#define NXD_UPDATER_MUTEX_NAME L"NXDUPDATER-" NXD_UPDATE_GUID

// The designer's program file, which the updater starts again after an update.
#define NXD_DESIGNER_PROGRAM L"Nxd320U.exe"
