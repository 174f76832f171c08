// The main frame's logic without windows.
#include "WqbFrameLogic.h"

#include <vector>

CString FindHistoryKey(LPCWSTR listName) {
  return CString(L"Software\\AppDataLow\\Software\\Orvantek\\WQB320U\\Settings\\") + listName;
}

void LimitFindHistory(CStringArray& list) {
  for (INT_PTR i = 0; i < list.GetSize(); ++i)
    for (INT_PTR k = list.GetSize() - 1; k > i; --k)
      if (list[k].CompareNoCase(list[i]) == 0) list.RemoveAt(k);
  if (list.GetSize() > kFindHistoryLimit) list.RemoveAt(0, list.GetSize() - kFindHistoryLimit);
}

// The values are read by their names, "String0", "String1", ... until one
// is missing: the registry's own enumeration order is not the list order
// (Wine enumerates by name, so "String10" would come before "String2").
int LoadFindHistory(LPCWSTR listName, CStringArray& list) {
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, FindHistoryKey(listName), 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
  for (int index = 0;; ++index) {
    CString name;
    name.Format(L"String%d", index);
    DWORD type = 0, bytes = 0;
    if (::RegQueryValueExW(key, name, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS || type != REG_SZ) break;
    std::vector<wchar_t> data(bytes / sizeof(wchar_t) + 2, L'\0');
    DWORD size = (DWORD)(data.size() * sizeof(wchar_t));
    if (::RegQueryValueExW(key, name, nullptr, &type, (BYTE*)data.data(), &size) != ERROR_SUCCESS) break;
    list.Add(CString(data.data()));
  }
  ::RegCloseKey(key);
  LimitFindHistory(list);
  return (int)list.GetSize();
}

int SaveFindHistory(LPCWSTR listName, CStringArray& list) {
  LimitFindHistory(list);
  HKEY key = nullptr;
  if (::RegCreateKeyExW(HKEY_CURRENT_USER, FindHistoryKey(listName), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
    return 0;
  int ok = 1, n = 0;
  for (int i = 0; i < (int)list.GetSize(); ++i, ++n) {
    CString name;
    name.Format(L"String%d", n);
    const CString& text = list.GetAt(i);
    if (::RegSetValueExW(key, name, 0, REG_SZ, (const BYTE*)(LPCWSTR)text,
                         (DWORD)((text.GetLength() + 1) * sizeof(wchar_t))) != ERROR_SUCCESS)
      ok = 0;
  }
  // A shorter list than the stored one: the stored values past it go.
  for (;; ++n) {
    CString name;
    name.Format(L"String%d", n);
    if (::RegDeleteValueW(key, name) != ERROR_SUCCESS) break;
  }
  ::RegCloseKey(key);
  return ok;
}

CString MessageBarLine(LPCWSTR text) {
  CString line(text ? text : L"");
  line.Replace(L"(null)", L"");
  return line;
}

CString FrameTitle(LPCWSTR product, LPCWSTR groupName) {
  CString title = CString(product) + L" Unicode";
  if (groupName && *groupName) title = CString(groupName) + L" - " + title;
  return title;
}
