// The frame's flags that the form windows' "Device" popup shows and
// toggles: the frame kept on top of other windows, and a copy of the
// runtime's "DisableWarning" setting, stored under the runtime's settings
// key (a value the simulator only toggles, stores and shows).
#pragma once
#include <string>

// HKEY_CURRENT_USER: the runtime's settings.
extern const wchar_t kSimulatorRuntimeSettingsKey[];

class SimulatorDeviceFlags {
 public:
  explicit SimulatorDeviceFlags(const std::wstring& key = kSimulatorRuntimeSettingsKey) : m_key(key) {}

  bool Topmost() const { return m_topmost; }
  bool ToggleTopmost() { return m_topmost = !m_topmost; }

  // The copy, taken again from the registry when the value is there (any
  // value other than 0 is on).
  bool ReadDisableWarning();
  bool DisableWarning() const { return m_disableWarning; }
  // Toggles the copy and stores it as 0 or 1; false when the key could not
  // be opened or written (the copy has changed all the same).
  bool ToggleDisableWarning();

 private:
  std::wstring m_key;
  bool m_topmost = false;
  bool m_disableWarning = false;
};
