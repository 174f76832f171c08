// The frame's flags behind the form windows' Device popup (against the real
// registry, under a key of the test's own) and the radio dot's place, as
// tables.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "QzMenuExLayout.h"
#include "SimulatorDeviceFlags.h"

namespace {

std::wstring TestKey() {
  return L"Software\\VelquinTests\\DeviceFlags" + std::to_wstring(GetCurrentProcessId());
}

DWORD StoredValue(const std::wstring& key, bool* present) {
  DWORD value = 0, size = sizeof(value);
  *present = RegGetValueW(HKEY_CURRENT_USER, key.c_str(), L"DisableWarning", RRF_RT_REG_DWORD, nullptr, &value,
                          &size) == ERROR_SUCCESS;
  return value;
}

class DeviceFlags : public ::testing::Test {
 protected:
  void TearDown() override { RegDeleteKeyW(HKEY_CURRENT_USER, TestKey().c_str()); }
  void MakeKey(const DWORD* value) {
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, TestKey().c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                             nullptr, &key, nullptr));
    if (value) RegSetValueExW(key, L"DisableWarning", 0, REG_DWORD, (const BYTE*)value, sizeof(*value));
    RegCloseKey(key);
  }
};

}  // namespace

TEST(SimulatorDeviceFlagsKey, IsTheRuntimesSettingsKey) {
  EXPECT_EQ(std::wstring(L"SOFTWARE\\AppDataLow\\SoftWare\\Orvantek\\velquin320U\\Settings"),
            std::wstring(kSimulatorRuntimeSettingsKey));
}

// Any stored value other than 0 reads as on; without the value (or the key)
// the copy stays as it was.
TEST_F(DeviceFlags, TheCopyIsTakenFromTheRegistryWhenTheValueIsThere) {
  struct Case {
    bool key;
    bool hasValue;
    DWORD value;
    bool before, expected;
  } cases[] = {
      {true, true, 0, true, false}, {true, true, 1, false, true},    {true, true, 7, false, true},
      {true, false, 0, true, true}, {true, false, 0, false, false}, {false, false, 0, true, true},
  };
  for (const Case& c : cases) {
    RegDeleteKeyW(HKEY_CURRENT_USER, TestKey().c_str());
    SimulatorDeviceFlags flags(TestKey());
    if (c.before) flags.ToggleDisableWarning();  // no key yet: nothing stored
    if (c.key) MakeKey(c.hasValue ? &c.value : nullptr);
    EXPECT_EQ(c.expected, flags.ReadDisableWarning()) << c.key << c.hasValue << c.value << c.before;
    EXPECT_EQ(c.expected, flags.DisableWarning());
  }
}

TEST_F(DeviceFlags, ToggleStoresOneAndZeroUnderAnExistingKey) {
  MakeKey(nullptr);
  SimulatorDeviceFlags flags(TestKey());
  bool present = false;
  EXPECT_TRUE(flags.ToggleDisableWarning());
  EXPECT_EQ(1u, StoredValue(TestKey(), &present));
  EXPECT_TRUE(present);
  EXPECT_TRUE(flags.ToggleDisableWarning());
  EXPECT_EQ(0u, StoredValue(TestKey(), &present));
  EXPECT_TRUE(present);
  EXPECT_FALSE(flags.DisableWarning());
}

// A key that cannot be opened is not made: the copy changes, nothing is
// written, and the toggle says so.
TEST_F(DeviceFlags, WithoutTheKeyTheCopyChangesAndNothingIsWritten) {
  SimulatorDeviceFlags flags(TestKey());
  EXPECT_FALSE(flags.ToggleDisableWarning());
  EXPECT_TRUE(flags.DisableWarning());
  HKEY key = nullptr;
  EXPECT_NE(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, TestKey().c_str(), 0, KEY_READ, &key));
  EXPECT_TRUE(flags.ReadDisableWarning()) << "no value: the copy stays";
}

TEST(SimulatorDeviceFlagsTopmost, TogglesAndStartsOff) {
  SimulatorDeviceFlags flags(L"Software\\VelquinTests\\Unused");
  EXPECT_FALSE(flags.Topmost());
  EXPECT_TRUE(flags.ToggleTopmost());
  EXPECT_TRUE(flags.Topmost());
  EXPECT_FALSE(flags.ToggleTopmost());
}

TEST(SimulatorMenuRadioDot, SixPixelsFiveInAndFourDown) {
  struct Case {
    RECT box, dot;
  } cases[] = {
      {{1, 2, 17, 17}, {6, 6, 12, 12}},
      {{1, 22, 17, 37}, {6, 26, 12, 32}},
      {{0, 0, 16, 15}, {5, 4, 11, 10}},
  };
  for (const Case& c : cases) {
    const RECT d = QzMenuRadioDot(c.box);
    EXPECT_EQ((std::vector<LONG>{c.dot.left, c.dot.top, c.dot.right, c.dot.bottom}),
              (std::vector<LONG>{d.left, d.top, d.right, d.bottom}));
  }
}
