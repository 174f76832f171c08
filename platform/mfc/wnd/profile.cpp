// The application's profile in the registry and the recent-file list.
#include "wndint.h"
#include <stdlib.h>

namespace {

// Keeps an application's settings under the current user's Software key and its recent-file list
// among them. SetRegistryKey fixes the two names that form the path, and until it has run the
// getters return their defaults and the writers fail. Each access opens the section through
// GetSectionKey, works on one value and closes the key again. The recent-file list is an array
// with the newest name first, which ReadList and WriteList move to and from numbered string
// values.
const wchar_t kRecentSection[] = L"Recent File List";
const wchar_t kRecentEntry[] = L"File%d";

void Replace(LPCWSTR& field, LPCWSTR value) {
  // The old text is freed before the new one is copied, so the value must not point into the field
  // itself.
  free((void*)field);
  field = value ? _wcsdup(value) : nullptr;
}

HKEY CreateSubKey(HKEY parent, LPCWSTR name) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  // Opens the key if it exists and creates it otherwise.
  if (::RegCreateKeyExW(parent, name, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr, &key,
                        &disposition) != ERROR_SUCCESS)
    return nullptr;
  return key;
}

}  // namespace

void CWinApp::SetRegistryKey(LPCWSTR key) {
  Replace(m_pszRegistryKey, key);
  // Takes a copy of the application name as it is now, so the name must be set before this call;
  // later changes do not move the settings.
  Replace(m_pszProfileName, m_pszAppName);
}

void CWinApp::SetRegistryKey(UINT keyStringId) {
  CString key;
  key.LoadString(keyStringId);
  SetRegistryKey((LPCWSTR)key);
}

HKEY CWinApp::GetAppRegistryKey() {
  if (!m_pszRegistryKey || !m_pszProfileName) return nullptr;
  HKEY software = nullptr, vendor = nullptr, app = nullptr;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_READ | KEY_WRITE, &software) != ERROR_SUCCESS)
    return nullptr;
  // The path is Software, then the registry key, then the profile name. The outer keys can be
  // closed at once because the inner handle stays valid without them. The caller closes the
  // returned key.
  vendor = CreateSubKey(software, m_pszRegistryKey);
  if (vendor) app = CreateSubKey(vendor, m_pszProfileName);
  if (vendor) ::RegCloseKey(vendor);
  ::RegCloseKey(software);
  return app;
}

HKEY CWinApp::GetSectionKey(LPCWSTR section) {
  HKEY app = GetAppRegistryKey();
  if (!app) return nullptr;
  // Reading a setting also comes through here, so a missing section is created even by a getter.
  HKEY key = CreateSubKey(app, section);
  ::RegCloseKey(app);
  return key;
}

UINT CWinApp::GetProfileInt(LPCWSTR section, LPCWSTR entry, int defaultValue) {
  HKEY key = GetSectionKey(section);
  if (!key) return (UINT)defaultValue;
  DWORD value = 0, type = 0, size = sizeof(value);
  LONG rc = ::RegQueryValueExW(key, entry, nullptr, &type, (LPBYTE)&value, &size);
  ::RegCloseKey(key);
  // A value of another type or size counts as missing. A stored -1 comes back as 0xFFFFFFFF.
  if (rc != ERROR_SUCCESS || type != REG_DWORD || size != sizeof(value)) return (UINT)defaultValue;
  return (UINT)value;
}

BOOL CWinApp::WriteProfileInt(LPCWSTR section, LPCWSTR entry, int value) {
  HKEY key = GetSectionKey(section);
  if (!key) return FALSE;
  DWORD data = (DWORD)value;
  LONG rc = ::RegSetValueExW(key, entry, 0, REG_DWORD, (const BYTE*)&data, sizeof(data));
  ::RegCloseKey(key);
  return rc == ERROR_SUCCESS;
}

CString CWinApp::GetProfileString(LPCWSTR section, LPCWSTR entry, LPCWSTR defaultValue) {
  CString fallback(defaultValue ? defaultValue : L"");
  HKEY key = GetSectionKey(section);
  if (!key) return fallback;
  DWORD type = 0, size = 0;
  // The first query, without a buffer, fetches just the type and the size in bytes.
  LONG rc = ::RegQueryValueExW(key, entry, nullptr, &type, nullptr, &size);
  if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) {
    ::RegCloseKey(key);
    return fallback;
  }
  CString value;
  int chars = (int)(size / sizeof(wchar_t));
  // The extra character leaves room for a terminator, which registry strings may lack. Stored with
  // its null, abc takes 8 bytes, so 5 characters are reserved and index 4 is set to 0.
  LPWSTR buffer = value.GetBuffer(chars + 1);
  rc = ::RegQueryValueExW(key, entry, nullptr, &type, (LPBYTE)buffer, &size);
  buffer[size / sizeof(wchar_t)] = 0;
  value.ReleaseBuffer();
  ::RegCloseKey(key);
  return rc == ERROR_SUCCESS ? value : fallback;
}

BOOL CWinApp::WriteProfileString(LPCWSTR section, LPCWSTR entry, LPCWSTR value) {
  if (!entry) {
    // No entry: the whole section goes.
    HKEY app = GetAppRegistryKey();
    if (!app) return FALSE;
    LONG rc = ::RegDeleteTreeW(app, section);
    ::RegCloseKey(app);
    // A section that does not exist already is in the wanted state.
    return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
  }
  HKEY key = GetSectionKey(section);
  if (!key) return FALSE;
  LONG rc;
  // A null value deletes the entry, and an entry that is already gone counts as deleted.
  if (!value) {
    rc = ::RegDeleteValueW(key, entry);
    if (rc == ERROR_FILE_NOT_FOUND) rc = ERROR_SUCCESS;
  } else {
    // The size is in bytes and includes the terminating null.
    rc = ::RegSetValueExW(key, entry, 0, REG_SZ, (const BYTE*)value, (DWORD)((wcslen(value) + 1) * sizeof(wchar_t)));
  }
  ::RegCloseKey(key);
  return rc == ERROR_SUCCESS;
}

BOOL CWinApp::GetProfileBinary(LPCWSTR section, LPCWSTR entry, LPBYTE* data, UINT* bytes) {
  *data = nullptr;
  *bytes = 0;
  HKEY key = GetSectionKey(section);
  if (!key) return FALSE;
  DWORD type = 0, size = 0;
  LONG rc = ::RegQueryValueExW(key, entry, nullptr, &type, nullptr, &size);
  if (rc != ERROR_SUCCESS || type != REG_BINARY) {
    ::RegCloseKey(key);
    return FALSE;
  }
  // An empty value still yields a real pointer. On success the caller owns the array and must
  // release it with delete[].
  LPBYTE buffer = new BYTE[size ? size : 1];
  rc = ::RegQueryValueExW(key, entry, nullptr, &type, buffer, &size);
  ::RegCloseKey(key);
  if (rc != ERROR_SUCCESS) {
    delete[] buffer;
    return FALSE;
  }
  *data = buffer;
  *bytes = size;
  return TRUE;
}

BOOL CWinApp::WriteProfileBinary(LPCWSTR section, LPCWSTR entry, LPBYTE data, UINT bytes) {
  HKEY key = GetSectionKey(section);
  if (!key) return FALSE;
  LONG rc = ::RegSetValueExW(key, entry, 0, REG_BINARY, data, bytes);
  ::RegCloseKey(key);
  return rc == ERROR_SUCCESS;
}

// ---------------------------------------------------------------------------
// The recent-file list

void CWinApp::LoadStdProfileSettings(UINT maxMRU) {
  if (maxMRU == 0) return;
  // Both ends of the id range belong to it, hence the + 1; more names than menu ids could not be
  // opened.
  if (maxMRU > ID_FILE_MRU_LAST - ID_FILE_MRU_FIRST + 1) maxMRU = ID_FILE_MRU_LAST - ID_FILE_MRU_FIRST + 1;
  delete m_pRecentFileList;
  m_pRecentFileList = new CRecentFileList(0, kRecentSection, kRecentEntry, (int)maxMRU);
  m_pRecentFileList->ReadList();
}

void CWinApp::SaveStdProfileSettings() {
  if (m_pRecentFileList) m_pRecentFileList->WriteList();
}

void CWinApp::AddToRecentFileList(LPCWSTR pathName) {
  if (m_pRecentFileList) m_pRecentFileList->Add(pathName);
}

BOOL CWinApp::OnOpenRecentFile(UINT id) {
  if (!m_pRecentFileList) return FALSE;
  int index = (int)(id - ID_FILE_MRU_FIRST);
  // With FALSE the command stays unhandled and can be routed on.
  if (index < 0 || index >= m_pRecentFileList->GetSize() || (*m_pRecentFileList)[index].IsEmpty()) return FALSE;
  // A file that cannot be opened leaves the list, but the command itself counts as handled.
  if (!OpenDocumentFile((*m_pRecentFileList)[index])) m_pRecentFileList->Remove(index);
  return TRUE;
}

void CWinApp::OnUpdateRecentFileMenu(CCmdUI* pCmdUI) {
  if (m_pRecentFileList) m_pRecentFileList->UpdateMenu(pCmdUI);
  else pCmdUI->Enable(FALSE);
}

CRecentFileList::CRecentFileList(UINT start, LPCWSTR section, LPCWSTR entryFormat, int size, int maxDisplayLength)
    : m_nSize(size > 0 ? size : 1),
      m_arrNames(new CString[size > 0 ? size : 1]),
      m_strSectionName(section),
      m_strEntryFormat(entryFormat),
      m_nStart(start),
      m_nMaxDisplayLength(maxDisplayLength) {}

CRecentFileList::~CRecentFileList() { delete[] m_arrNames; }

void CRecentFileList::Add(LPCWSTR pathName) {
  if (!pathName || !*pathName) return;
  wchar_t full[MAX_PATH * 2] = {};
  // The full path lets relative and absolute spellings of one file match. A result of 0 or of at
  // least the buffer size means failure, and the name is then used as given.
  DWORD n = ::GetFullPathNameW(pathName, MAX_PATH * 2, full, nullptr);
  CString path = (n > 0 && n < MAX_PATH * 2) ? CString(full) : CString(pathName);
  // Moves an entry already in the list to the top; the oldest falls out.
  int at = m_nSize - 1;
  for (int i = 0; i < m_nSize; i++)
    if (m_arrNames[i].CompareNoCase(path) == 0) {
      at = i;
      break;
    }
  // Shifts the names above the found slot down by one. Adding C to A, B, C, D finds slot 2 and
  // gives C, A, B, D; a new name uses the last slot and drops D.
  for (int i = at; i > 0; i--) m_arrNames[i] = m_arrNames[i - 1];
  m_arrNames[0] = path;
}

void CRecentFileList::Remove(int index) {
  if (index < 0 || index >= m_nSize) return;
  // Closes the gap, so that the empty slots stay at the end.
  for (int i = index; i < m_nSize - 1; i++) m_arrNames[i] = m_arrNames[i + 1];
  m_arrNames[m_nSize - 1].Empty();
}

void CRecentFileList::ReadList() {
  CWinApp* app = AfxGetApp();
  if (!app) return;
  for (int i = 0; i < m_nSize; i++) {
    CString entry;
    // Slots count from 0 but the value names from 1, so slot 0 is File1.
    entry.Format((LPCWSTR)m_strEntryFormat, i + 1);
    m_arrNames[i] = app->GetProfileString(m_strSectionName, entry, L"");
  }
}

void CRecentFileList::WriteList() {
  CWinApp* app = AfxGetApp();
  // Without a registry key there is nowhere to write.
  if (!app || !app->m_pszRegistryKey) return;
  for (int i = 0; i < m_nSize; i++) {
    CString entry;
    entry.Format((LPCWSTR)m_strEntryFormat, i + 1);
    // An empty slot passes null, which deletes the stored value. Otherwise a removed name would
    // return at the next ReadList.
    app->WriteProfileString(m_strSectionName, entry, m_arrNames[i].IsEmpty() ? nullptr : (LPCWSTR)m_arrNames[i]);
  }
}
