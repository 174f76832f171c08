// Web references without windows: the address list of "Insert Web
// Reference" with its history in the registry, the services a WSDL
// describes, the ".asmx" files of the local web server, the name suggested
// for a service and the WSDL address an item of the result tree gives.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

// The images of the result tree's items (the designer's tree images).
enum NxdWebRefImage : int {
  kWrProvider = 0,
  kWrStop = 1,
  kWrWsdl = 36,
  kWrMethod = 39,
  kWrAccessPoint = 40,
  kWrDescription = 41,
  kWrService = 52
};

// The address list: four fixed items, then the history.
class NxdWebRefAddresses {
 public:
  static const int kFixedCount = 4;
  static const int kHistorySize = 16;
  // key: the history's key under HKEY_CURRENT_USER.
  explicit NxdWebRefAddresses(const std::wstring& key = L"Software\\Orvantek\\Nxd320U\\WSDLs");
  // The fixed items followed by every string value of the key in the
  // registry's order; a missing key adds none.
  void Load();
  const std::vector<std::wstring>& Items() const { return m_items; }
  // An address used by a Find or a search: 0 when the list holds it already
  // (without regard to case); otherwise it is appended and stored as the
  // value of its place ("01" to "16", every later one as "16"): 1 stored,
  // -1 appended but the registry refused it.
  int Add(const std::wstring& url);
  // The value name of the history entry when the list has count items.
  static std::wstring ValueName(int count);

 private:
  std::wstring m_key;
  std::vector<std::wstring> m_items;
};

// The label of the first fixed item, the local machine.
extern const wchar_t* const kWrLocalLabel;

struct NxdWebRefService {
  std::wstring name;
  std::vector<std::wstring> methods;
};

// The services and methods of the WSDL at url: 1, or 0 with the client's
// reason in error.
int NxdFindWsdlServices(const std::wstring& url, std::vector<NxdWebRefService>& services, std::wstring& error);

// The local web server's root folder: the first string value named "/" of
// HKLM "SYSTEM\CurrentControlSet\Services\W3SVC\Parameters\Virtual Roots",
// before its first comma. 0 when there is none (lastError: the system's).
int NxdLocalWebRoot(std::wstring& root, DWORD& lastError);

struct NxdAsmxFile {
  std::wstring name;  // the file name without ".asmx"
  std::wstring url;   // base + its path below root with "/", then "?WSDL"
};
// Every ".asmx" file below root (hidden folders skipped), in listing order.
std::vector<NxdAsmxFile> NxdFindAsmxFiles(const std::wstring& root, const std::wstring& base);

// The name suggested for a service item's text: a leading "service : "
// dropped, every character other than a digit, an ASCII letter or "_" made
// "_", and runs of "_" made one.
std::wstring NxdSuggestedWebRefName(const std::wstring& serviceText);

// The WSDL address an item's text gives: after the first " : " (when it
// is past the first character), cut before the last "#" (when one follows
// the first character).
std::wstring NxdWebRefAddressOf(const std::wstring& itemText);
