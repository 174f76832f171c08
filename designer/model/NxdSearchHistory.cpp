// The designer's search histories in the registry.
#include "NxdSearchHistory.h"

#include <shlwapi.h>

#include <vector>

// Keeps lists of recently used texts in arrays and mirrors each to a registry key of its own under
// the current user. AddSearchHistory changes the array and, when asked, has the whole key
// rewritten; LoadSearchHistory reads it back. Array and key run in opposite directions, so both
// the storing and the loading loop count down.
CString SearchHistoryKey(LPCWSTR listName) {
  return CString(L"Software\\AppDataLow\\Software\\Orvantek\\") + L"Nxd320U" + L"\\Settings\\" + listName;
}

namespace {

void StoreHistory(LPCWSTR listName, const CStringArray& history) {
  CString key = SearchHistoryKey(listName);
  // Values left from a longer earlier list would otherwise come back at the next load.
  SHDeleteKeyW(HKEY_CURRENT_USER, key);
  HKEY h = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &h,
                      nullptr) != ERROR_SUCCESS)
    return;  // registry failures are silent
  // Only texts that are written use up a number: "a", "", "b" are stored as String1, nothing and
  // String0.
  int number = 0;
  for (INT_PTR i = history.GetSize() - 1; i >= 0; --i) {
    const CString& text = history[i];
    if (text.IsEmpty()) continue;
    CString name;
    name.Format(L"String%d", number++);
    RegSetValueExW(h, name, 0, REG_SZ, (const BYTE*)(LPCWSTR)text, (DWORD)((text.GetLength() + 1) * sizeof(wchar_t)));
  }
  RegCloseKey(h);
}

bool Contains(const CStringArray& history, const CString& text) {
  for (INT_PTR i = 0; i < history.GetSize(); ++i)
    if (history[i] == text) return true;
  return false;
}

}  // namespace

void AddSearchHistory(LPCWSTR listName, CStringArray& history, LPCWSTR text, int store) {
  if (!text || !*text) return;
  for (INT_PTR i = 0; i < history.GetSize(); ++i) {
    if (history[i].CompareNoCase(text) == 0) {
      history.RemoveAt(i);
      break;
    }
  }
  // The equal entry is already gone here, so adding a known text to a full list of 16 finds 15 and
  // pushes nothing out.
  if (history.GetSize() > kSearchHistoryMax - 1) history.RemoveAt(0);
  history.Add(CString(text));
  if (store == 1) StoreHistory(listName, history);
}

void LoadSearchHistory(LPCWSTR listName, CStringArray& history) {
  HKEY h = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, SearchHistoryKey(listName), 0, KEY_READ, &h) != ERROR_SUCCESS) return;
  // "String0" is the newest: read from the highest number down so that the
  // array stays oldest first.
  DWORD values = 0;
  RegQueryInfoKeyW(h, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr, nullptr, nullptr);
  // With 20 values reading starts at String19; with 3 it still starts at String15, so gaps in the
  // numbering are passed over.
  int upper = values > (DWORD)kSearchHistoryMax ? (int)values : (int)kSearchHistoryMax;
  for (int n = upper - 1; n >= 0; --n) {
    CString name;
    name.Format(L"String%d", n);
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(h, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ) continue;
    std::vector<wchar_t> data(size / sizeof(wchar_t) + 1, 0);
    if (RegQueryValueExW(h, name, nullptr, &type, (BYTE*)data.data(), &size) != ERROR_SUCCESS) continue;
    CString text(data.data());
    if (!text.IsEmpty() && !Contains(history, text)) history.Add(text);
  }
  RegCloseKey(h);
}
