/*
 * Supplies the data behind web references: an address list of fixed items plus a registry history,
 * the services of a WSDL, and the addresses of the .asmx files below the local web root. For local
 * files NxdLocalWebRoot comes first and its result goes to NxdFindAsmxFiles. The last two
 * functions turn a tree item's text back into a name and an address, so they depend on the labels
 * used in the tree.
 */
#include "NxdWebRef.h"

#include <qz/QzWebSvcClient.h>

const wchar_t* const kWrLocalLabel = L"Localhost";

namespace {

// The dialog tests places 0, 2 and 3 by number and the leading words "UDDI " and "Test " by text,
// so neither order nor wording can change alone.
const wchar_t* const kFixedItems[NxdWebRefAddresses::kFixedCount] = {
    kWrLocalLabel, L"Search Local Network for UDDI Server", L"UDDI Directory (Query to UDDI Business Registry)",
    L"Test Microsoft Directory (Test Web Service)"};

bool SameNoCase(const std::wstring& a, const std::wstring& b) {
  return ::CompareStringOrdinal(a.c_str(), (int)a.size(), b.c_str(), (int)b.size(), TRUE) == CSTR_EQUAL;
}

bool EndsWithNoCase(const std::wstring& text, const wchar_t* tail) {
  const size_t n = wcslen(tail);
  return text.size() >= n && SameNoCase(text.substr(text.size() - n), tail);
}

// Adds files in the order the system lists them, going down into folders as they come. With the
// root "C:\web", the file "C:\web\shop\Cart.asmx" gets the name "Cart" and the address base +
// "/shop/Cart.asmx?WSDL". A folder that cannot be opened adds nothing.
void ScanFolder(const std::wstring& folder, const std::wstring& root, const std::wstring& base,
                std::vector<NxdAsmxFile>& found) {
  WIN32_FIND_DATAW data;
  HANDLE find = ::FindFirstFileW((folder + L"\\*.*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring name = data.cFileName;
    const std::wstring path = folder + L"\\" + name;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      // Following "." or ".." would recurse without end.
      if (name != L"." && name != L".." && !(data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN))
        ScanFolder(path, root, base, found);
      continue;
    }
    if (!EndsWithNoCase(name, L".asmx")) continue;
    std::wstring url = base + path.substr(root.size());
    for (wchar_t& c : url)
      if (c == L'\\') c = L'/';
    found.push_back({name.substr(0, name.size() - 5), url + L"?WSDL"});
  } while (::FindNextFileW(find, &data));
  ::FindClose(find);
}

}  // namespace

NxdWebRefAddresses::NxdWebRefAddresses(const std::wstring& key) : m_key(key) {}

void NxdWebRefAddresses::Load() {
  m_items.assign(kFixedItems, kFixedItems + kFixedCount);
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, m_key.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  for (DWORD i = 0;; ++i) {
    wchar_t name[1025];
    // RegEnumValueW overwrites both lengths, so they are set anew for each value. The text is then
    // built from the returned size and its trailing zeros cut, because a registry string may be
    // stored with or without a terminator.
    DWORD nameLength = 1025, type = 0;
    BYTE data[1024 + sizeof(wchar_t)] = {};
    DWORD size = 1024;
    const LONG r = ::RegEnumValueW(key, i, name, &nameLength, nullptr, &type, data, &size);
    if (r == ERROR_NO_MORE_ITEMS) break;
    if (r != ERROR_SUCCESS || type != REG_SZ) continue;
    std::wstring text(reinterpret_cast<const wchar_t*>(data), size / sizeof(wchar_t));
    while (!text.empty() && text.back() == 0) text.pop_back();
    m_items.push_back(text);
  }
  ::RegCloseKey(key);
}

// The count includes the new item: 5 gives "01", 19 gives "15", and from 20 on the name stays
// "16", so later addresses overwrite that one value.
std::wstring NxdWebRefAddresses::ValueName(int count) {
  wchar_t name[16];
  swprintf(name, 16, L"%02d", count < kFixedCount + kHistorySize ? count - kFixedCount : kHistorySize);
  return name;
}

int NxdWebRefAddresses::Add(const std::wstring& url) {
  for (const std::wstring& item : m_items)
    if (SameNoCase(item, url)) return 0;
  // Appended before the registry is opened, so the address stays listed even when storing fails,
  // and ValueName below counts it.
  m_items.push_back(url);
  HKEY key = nullptr;
  if (::RegCreateKeyExW(HKEY_CURRENT_USER, m_key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return -1;
  const LONG r = ::RegSetValueExW(key, ValueName((int)m_items.size()).c_str(), 0, REG_SZ,
                                  reinterpret_cast<const BYTE*>(url.c_str()),
                                  (DWORD)((url.size() + 1) * sizeof(wchar_t)));
  ::RegFlushKey(key);
  ::RegCloseKey(key);
  return r == ERROR_SUCCESS ? 1 : -1;
}

int NxdFindWsdlServices(const std::wstring& url, std::vector<NxdWebRefService>& services, std::wstring& error) {
  services.clear();
  Qz_WebSvcClient client;
  client.SetWSDL(url.c_str());
  if (client.LoadWSDL(0) != QZ_WSDL_OK) {
    error = client.GetLastErrorMsg().GetString();
    return 0;
  }
  Qz_WebSvcInfosList* list = client.GetServiceList();
  for (int i = 0; list && i < list->Count(); ++i) {
    Qz_WebSvcInfo* info = list->GetItem(i);
    if (!info) continue;
    NxdWebRefService service{info->name.GetString(), {}};
    for (int k = 0; k < info->GetMethodCount(); ++k)
      if (Qz_WebSvcMethod* m = info->GetMethod(k)) service.methods.push_back(m->name.GetString());
    services.push_back(service);
  }
  return 1;
}

int NxdLocalWebRoot(std::wstring& root, DWORD& lastError) {
  root.clear();
  lastError = 0;
  HKEY key = nullptr;
  LONG r = ::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Services\\W3SVC\\Parameters\\Virtual Roots",
                           0, KEY_READ, &key);
  // Registry functions return their error code instead of setting the thread's last error.
  if (r != ERROR_SUCCESS) {
    lastError = (DWORD)r;
    return 0;
  }
  for (DWORD i = 0;; ++i) {
    wchar_t name[261];
    DWORD nameLength = 261, type = 0;
    BYTE data[260 + sizeof(wchar_t)] = {};
    DWORD size = 260;
    r = ::RegEnumValueW(key, i, name, &nameLength, nullptr, &type, data, &size);
    if (r == ERROR_NO_MORE_ITEMS) break;
    if (r != ERROR_SUCCESS || type != REG_SZ || wcscmp(name, L"/") != 0) continue;
    root.assign(reinterpret_cast<const wchar_t*>(data), size / sizeof(wchar_t));
    while (!root.empty() && root.back() == 0) root.pop_back();
    break;
  }
  ::RegCloseKey(key);
  // A value such as "C:\web,,201" leaves "C:\web".
  const size_t comma = root.find(L',');
  if (comma != std::wstring::npos) root.erase(comma);
  if (root.empty()) lastError = ERROR_FILE_NOT_FOUND;
  return root.empty() ? 0 : 1;
}

std::vector<NxdAsmxFile> NxdFindAsmxFiles(const std::wstring& root, const std::wstring& base) {
  std::vector<NxdAsmxFile> found;
  // Trailing separators are cut, but "C:\" with its three characters stays whole, since "C:" alone
  // means the current folder of that drive.
  std::wstring folder = root;
  while (folder.size() > 3 && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
  std::wstring address = base;
  while (!address.empty() && address.back() == L'/') address.pop_back();
  // An empty root would make the search pattern "\*.*" and scan the current drive.
  if (!folder.empty()) ScanFolder(folder, folder, address, found);
  return found;
}

std::wstring NxdSuggestedWebRefName(const std::wstring& serviceText) {
  std::wstring text = serviceText;
  const std::wstring prefix = L"service : ";
  if (text.compare(0, prefix.size(), prefix) == 0) text.erase(0, prefix.size());
  std::wstring name;
  for (wchar_t c : text) {
    const bool keep = (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || c == L'_';
    const wchar_t out = keep ? c : L'_';
    // Skipping here joins runs: "service : My Web-Shop (v2)" becomes "My_Web_Shop_v2_".
    if (out == L'_' && !name.empty() && name.back() == L'_') continue;
    name += out;
  }
  return name;
}

std::wstring NxdWebRefAddressOf(const std::wstring& itemText) {
  std::wstring text = itemText;
  // "Overview URL : h/s.wsdl#b" becomes "h/s.wsdl". The separator includes its spaces, so the
  // "://" of an address does not count as one, and an item that is a bare address keeps its start.
  const size_t label = text.find(L" : ");
  if (label != std::wstring::npos && label > 0) text.erase(0, label + 3);
  const size_t hash = text.rfind(L'#');
  if (hash != std::wstring::npos && hash > 0 && text.find(L'#', 1) != std::wstring::npos) text.erase(hash);
  return text;
}
