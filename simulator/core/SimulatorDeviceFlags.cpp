/*
 * Keeps an in-memory copy of one per-user registry DWORD in step with the registry: reading
 * refreshes the copy, toggling flips it and writes it back.
 */
#include "SimulatorDeviceFlags.h"

#include <windows.h>

const wchar_t kSimulatorRuntimeSettingsKey[] = L"SOFTWARE\\AppDataLow\\SoftWare\\Orvantek\\velquin320U\\Settings";

namespace {
const wchar_t kValue[] = L"DisableWarning";
}

bool SimulatorDeviceFlags::ReadDisableWarning() {
  DWORD value = 0, size = sizeof(value), type = 0;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, m_key.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return m_disableWarning;
  // A missing value, another type or data over four bytes leaves the earlier copy standing.
  if (RegQueryValueExW(key, kValue, nullptr, &type, (BYTE*)&value, &size) == ERROR_SUCCESS && type == REG_DWORD)
    m_disableWarning = value != 0;
  RegCloseKey(key);
  return m_disableWarning;
}

bool SimulatorDeviceFlags::ToggleDisableWarning() {
  // The copy flips before the key is opened, and opening never creates a missing key.
  m_disableWarning = !m_disableWarning;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, m_key.c_str(), 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return false;
  const DWORD value = m_disableWarning ? 1 : 0;
  const bool stored = RegSetValueExW(key, kValue, 0, REG_DWORD, (const BYTE*)&value, sizeof(value)) == ERROR_SUCCESS;
  RegCloseKey(key);
  return stored;
}
