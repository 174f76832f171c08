// The binding to the remote API of Windows CE devices ("rapi.dll" in the
// system folder, loaded once on first use and resolved by name). The
// session is counted: it starts when the count leaves 0 and ends when it
// comes back to 0.
#pragma once
#include <windows.h>

// The init record of CeRapiInitEx.
struct QzRapiInit {
  DWORD cbSize;
  HANDLE heRapiInit;
  HRESULT hrRapiInit;
};

// How long a connection attempt waits for the device.
const DWORD kRapiConnectTimeoutMs = 30000;

int RapiLoad();
int RapiConnect();
int RapiRelease();
// The binding's error (ERROR_DEVICE_NOT_CONNECTED, or 1 for a missing
// function), else the device's last error.
DWORD RapiLastError();
// The open sessions (for tests).
int RapiConnectionCount();

// The wrapped calls: each inside its own connection.
DWORD RapiGetSpecialFolderPath(int folder, DWORD length, LPWSTR buffer);
LONG RapiRegCreateKeyEx(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options, REGSAM access,
                        LPSECURITY_ATTRIBUTES security, PHKEY result, LPDWORD disposition);
LONG RapiRegOpenKeyEx(HKEY key, LPCWSTR subKey, DWORD options, REGSAM access, PHKEY result);
LONG RapiRegCloseKey(HKEY key);
LONG RapiRegQueryValueEx(HKEY key, LPCWSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size);
LONG RapiRegSetValueEx(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
