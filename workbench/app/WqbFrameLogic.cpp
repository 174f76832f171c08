// The main frame's logic without windows.
#include "WqbFrameLogic.h"

#include <vector>

CString FindHistoryKey(LPCWSTR listName) {
  return CString(L"Software\\AppDataLow\\Software\\Orvantek\\WQB320U\\Settings\\") + listName;
}

int LoadFindHistory(LPCWSTR listName, CStringArray& list) {
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, FindHistoryKey(listName), 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
  int read = 0;
  for (DWORD index = 0;; ++index) {
    wchar_t name[521];
    DWORD nameLength = 521, type = 0, bytes = 0;
    if (::RegEnumValueW(key, index, name, &nameLength, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS) break;
    std::vector<wchar_t> data(bytes / sizeof(wchar_t) + 2, L'\0');
    nameLength = 521;
    DWORD size = (DWORD)(data.size() * sizeof(wchar_t));
    if (::RegEnumValueW(key, index, name, &nameLength, nullptr, &type, (BYTE*)data.data(), &size) != ERROR_SUCCESS)
      break;
    if (type != REG_SZ) continue;
    list.Add(CString(data.data()));
    ++read;
  }
  ::RegCloseKey(key);
  return read;
}

int SaveFindHistory(LPCWSTR listName, const CStringArray& list) {
  HKEY key = nullptr;
  if (::RegCreateKeyExW(HKEY_CURRENT_USER, FindHistoryKey(listName), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
    return 0;
  int first = (int)list.GetSize() > kFindHistoryLimit ? (int)list.GetSize() - kFindHistoryLimit : 0;
  int ok = 1, n = 0;
  for (int i = first; i < (int)list.GetSize(); ++i, ++n) {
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

int AddFindHistoryText(CStringArray& list, LPCWSTR text) {
  if (!text || !*text) return 0;
  for (int i = 0; i < (int)list.GetSize(); ++i)
    if (list.GetAt(i).CompareNoCase(text) == 0) return 0;
  list.Add(CString(text));
  while ((int)list.GetSize() > kFindHistoryLimit) list.RemoveAt(0);
  return 1;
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
