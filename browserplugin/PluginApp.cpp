/*
 * Prepares the process for the plug-in and looks after its registry settings. PrepareOnce starts
 * Winsock, installs staged modules, fills in missing settings and last hands the component path to
 * the platform, so each step can build on the one before. A staged file is opened once and its
 * image test, signature check and copy all use that same handle; the steps rewind it where they
 * need to. Settings that already hold a value are kept, so the defaults only fill gaps.
 */
#include <winsock2.h>

#include "PluginApp.h"

#include <shlobj.h>
#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <vector>

#include <qz/QzPlatformUtil.h>
#include <qz/QzProject.h>

HMODULE VqPluginModule();

namespace {

std::wstring Trim(const std::wstring& s) {
  // A text of blanks only gives npos and so an empty result. For " _a.dll " a is 1 and b is 6,
  // which takes six characters.
  size_t a = s.find_first_not_of(L" \t"), b = s.find_last_not_of(L" \t");
  return a == std::wstring::npos ? std::wstring() : s.substr(a, b - a + 1);
}

std::wstring WithSlash(std::wstring s) {
  // An empty folder stays empty, so a missing setting does not turn into the root "\".
  if (!s.empty() && s.back() != L'\\') s += L'\\';
  return s;
}

bool ValueExists(const std::wstring& key, const wchar_t* name) {
  HKEY k;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
  bool found = RegQueryValueExW(k, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  RegCloseKey(k);
  return found;
}

void WriteNumberDefault(const std::wstring& key, const wchar_t* name, DWORD value) {
  // Any existing value counts, whatever its type and even when it is 0.
  if (ValueExists(key, name)) return;
  HKEY k;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr) != ERROR_SUCCESS)
    return;
  RegSetValueExW(k, name, 0, REG_DWORD, (const BYTE*)&value, sizeof(value));
  RegCloseKey(k);
}

void WriteTextDefault(const std::wstring& key, const wchar_t* name, const std::wstring& value) {
  std::wstring now;
  CVelquinXApp::ReadRegistryText(HKEY_CURRENT_USER, key, name, now);
  // Unlike the numbers, an empty text is treated as missing and replaced.
  if (now.empty()) CVelquinXApp::WriteRegistryText(HKEY_CURRENT_USER, key, name, value);
}

// The platform's own modules, the only files a staging list may bring.
const wchar_t* const kStagedModules[] = {L"QzBaseLib320U.dll", L"QzClassLib320U.dll", L"QzScriptLib320U.dll",
                                         L"QzPlatformLib320U.dll", L"QzFrameLib320U.dll", L"QzHttpLib320U.dll",
                                         L"Ashcrell320U.dll", L"npVelquinX320U.dll"};

// Whether an open file is a module this process could load: a DLL image
// of its own machine. A staged name with any other content is left alone.
bool IsLoadableModule(HANDLE h) {
  IMAGE_DOS_HEADER dos = {};
  IMAGE_NT_HEADERS nt = {};
  DWORD n = 0;
  // ReadFile succeeds with fewer bytes at the end of a file, so each read also compares its count.
  // e_lfanew is signed and comes from the file, hence the test above 0 and the check that the seek
  // landed there. IMAGE_NT_HEADERS has the layout of this process's bitness, so the Magic test
  // already refuses the other one.
  bool ok = SetFilePointer(h, 0, nullptr, FILE_BEGIN) == 0 && ReadFile(h, &dos, sizeof(dos), &n, nullptr) &&
            n == sizeof(dos) && dos.e_magic == IMAGE_DOS_SIGNATURE && dos.e_lfanew > 0 &&
            SetFilePointer(h, dos.e_lfanew, nullptr, FILE_BEGIN) == (DWORD)dos.e_lfanew &&
            ReadFile(h, &nt, sizeof(nt), &n, nullptr) && n == sizeof(nt) && nt.Signature == IMAGE_NT_SIGNATURE &&
            nt.OptionalHeader.Magic == IMAGE_NT_OPTIONAL_HDR_MAGIC && (nt.FileHeader.Characteristics & IMAGE_FILE_DLL);
#if defined(_M_X64) || defined(__x86_64__)
  ok = ok && nt.FileHeader.Machine == IMAGE_FILE_MACHINE_AMD64;
#else
  ok = ok && nt.FileHeader.Machine == IMAGE_FILE_MACHINE_I386;
#endif
  // Puts the shared handle back at the start for whoever reads it next.
  SetFilePointer(h, 0, nullptr, FILE_BEGIN);
  return ok;
}

// The signer certificate of a file whose embedded signature the system
// trusts (the caller frees it), or null: an unsigned file, a signature that
// does not verify, an untrusted or revoked chain.
PCCERT_CONTEXT TrustedSigner(const std::wstring& path, HANDLE file) {
  WINTRUST_FILE_INFO fileInfo = {};
  fileInfo.cbStruct = sizeof(fileInfo);
  fileInfo.pcwszFilePath = path.c_str();
  // The open handle is passed along with the path, so the check reads the file the caller holds.
  fileInfo.hFile = file;
  WINTRUST_DATA data = {};
  data.cbStruct = sizeof(data);
  data.dwUIChoice = WTD_UI_NONE;
  data.fdwRevocationChecks = WTD_REVOKE_WHOLECHAIN;
  data.dwUnionChoice = WTD_CHOICE_FILE;
  data.pFile = &fileInfo;
  // Keeps the provider's state after the call, which the certificate lookup below reads; it has to
  // be released by the closing call.
  data.dwStateAction = WTD_STATEACTION_VERIFY;
  GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
  LONG status = WinVerifyTrust((HWND)INVALID_HANDLE_VALUE, &action, &data);
  PCCERT_CONTEXT signer = nullptr;
  if (status == ERROR_SUCCESS) {
    CRYPT_PROVIDER_DATA* provider = WTHelperProvDataFromStateData(data.hWVTStateData);
    // Index 0 is the first signer, and certificate 0 of its chain is the signer's own rather than
    // an issuer's.
    CRYPT_PROVIDER_SGNR* sgnr = provider ? WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0) : nullptr;
    CRYPT_PROVIDER_CERT* cert = sgnr ? WTHelperGetProvCertFromChain(sgnr, 0) : nullptr;
    // The certificate belongs to the state data and dies with it, so the caller gets a reference
    // of its own.
    if (cert && cert->pCert) signer = CertDuplicateCertificateContext(cert->pCert);
  }
  // Needed after a failed verification too, as state may have been allocated there as well.
  data.dwStateAction = WTD_STATEACTION_CLOSE;
  WinVerifyTrust((HWND)INVALID_HANDLE_VALUE, &action, &data);
  return signer;
}

bool SameSigner(PCCERT_CONTEXT a, PCCERT_CONTEXT b) {
  const DWORD enc = X509_ASN_ENCODING | PKCS_7_ASN_ENCODING;
  // Compares subject and issuer names, not keys or serial numbers, so a renewed certificate with
  // the same names still matches. A null on either side is a refusal.
  return a && b && CertCompareCertificateName(enc, &a->pCertInfo->Subject, &b->pCertInfo->Subject) &&
         CertCompareCertificateName(enc, &a->pCertInfo->Issuer, &b->pCertInfo->Issuer);
}

PCCERT_CONTEXT SignerOfFile(const std::wstring& path) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  PCCERT_CONTEXT signer = TrustedSigner(path, h);
  CloseHandle(h);
  return signer;
}

std::wstring OwnModulePath() {
  wchar_t module[MAX_PATH] = {};
  DWORD n = GetModuleFileNameW(VqPluginModule(), module, MAX_PATH);
  // GetModuleFileNameW returns the buffer size when it had to cut the path, so n equal to MAX_PATH
  // is a failure and gives an empty text.
  return n && n < MAX_PATH ? std::wstring(module) : std::wstring();
}

// Whether a staged module may take the place of dest: its signature is
// trusted and its signer is the signer of the module it replaces (of this
// plug-in's own module when there is none yet). Nothing unsigned passes.
bool IsTrustedReplacement(const std::wstring& source, HANDLE file, const std::wstring& dest) {
  PCCERT_CONTEXT staged = TrustedSigner(source, file);
  if (!staged) return false;
  bool replaces = GetFileAttributesW(dest.c_str()) != INVALID_FILE_ATTRIBUTES;
  // The own module stands in only when dest does not exist. An existing dest without a trusted
  // signature gives null, and SameSigner then refuses the replacement.
  PCCERT_CONTEXT reference = SignerOfFile(replaces ? dest : OwnModulePath());
  bool same = SameSigner(staged, reference);
  if (reference) CertFreeCertificateContext(reference);
  CertFreeCertificateContext(staged);
  return same;
}

// The staged file opened for the time of its checks and its copy: nobody
// may write, rename or delete it meanwhile, so the checked file is the
// one installed. Only a plain file: no folder, no link.
HANDLE OpenStagedFile(const std::wstring& path) {
  // The reparse flag opens a link itself instead of its target; without it the attribute test
  // below would see the target and let the link pass.
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return h;
  BY_HANDLE_FILE_INFORMATION info = {};
  if (!GetFileInformationByHandle(h, &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
    CloseHandle(h);
    return INVALID_HANDLE_VALUE;
  }
  return h;
}

// Copies the open file to a new file beside dest and puts that in dest's
// place: what is installed is the file that was checked, read through its
// handle, and dest is never left half written.
bool InstallCheckedFile(HANDLE file, const std::wstring& dest) {
  const std::wstring temp = dest + L".vqnew";
  // CREATE_NEW fails when the name exists, so a file left by an interrupted run has to go first.
  DeleteFileW(temp.c_str());
  HANDLE out = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) return false;
  // The checks have moved the file position; the copy must begin at byte 0.
  bool ok = SetFilePointer(file, 0, nullptr, FILE_BEGIN) == 0;
  std::vector<char> buffer(64 * 1024);
  for (DWORD n = 0, written = 0; ok;) {
    ok = ReadFile(file, buffer.data(), (DWORD)buffer.size(), &n, nullptr) != 0;
    // A successful read of 0 bytes is the end of the file and leaves ok true; a failed read leaves
    // it false.
    if (!ok || n == 0) break;
    ok = WriteFile(out, buffer.data(), n, &written, nullptr) && written == n;
  }
  // The data is flushed before the rename, so dest does not take the new name while its content is
  // still only in the cache.
  ok = ok && FlushFileBuffers(out);
  // The file was opened without sharing, so the move would fail while this handle is open.
  CloseHandle(out);
  ok = ok && MoveFileExW(temp.c_str(), dest.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!ok) DeleteFileW(temp.c_str());
  return ok;
}

}  // namespace

CVelquinXApp& CVelquinXApp::Get() {
  static CVelquinXApp app;
  return app;
}

CVelquinXApp::CVelquinXApp() : m_prepared(0) {
  // Read once when the object is made; a later change of resolution does not show in these values.
  m_screenW = GetSystemMetrics(SM_CXSCREEN);
  m_screenH = GetSystemMetrics(SM_CYSCREEN);
  if (GetPlatformGlobalMng()->IsRealMode()) m_layout = L"win32";
}

void CVelquinXApp::PrepareOnce() {
  if (m_prepared) return;
  // Set before the work, because MoveStagedFile may show a message box, whose message loop could
  // lead to a second call while the first still runs.
  m_prepared = 1;
  WSADATA wsa;
  WSAStartup(MAKEWORD(2, 2), &wsa);
  MoveStagedFiles();
  WriteSettingDefaults();
  std::wstring component;
  // Read after WriteSettingDefaults, so a first run finds the default path that was just written.
  ReadRegistryText(HKEY_CURRENT_USER, VQ_SETTINGS_KEY L"\\Settings", L"ComponentPath", component);
  GetPlatformGlobalMng()->Init(component.c_str());
}

int CVelquinXApp::ReadRegistryText(HKEY root, const std::wstring& subKey, const wchar_t* name, std::wstring& text) {
  HKEY k;
  if (RegOpenKeyExW(root, subKey.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return 110;
  DWORD type = 0, size = 0;
  if (RegQueryValueExW(k, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
      (type == REG_SZ || type == REG_EXPAND_SZ)) {
    // size is in bytes and stored texts need not end in a null, hence the spare character: 10
    // bytes give a buffer of 6. A missing value or one of another type leaves text untouched and
    // still returns 0.
    std::wstring buf(size / sizeof(wchar_t) + 1, L'\0');
    if (RegQueryValueExW(k, name, nullptr, &type, (BYTE*)&buf[0], &size) == ERROR_SUCCESS)
      text = buf.c_str();
  }
  RegCloseKey(k);
  return 0;
}

int CVelquinXApp::WriteRegistryText(HKEY root, const std::wstring& subKey, const wchar_t* name,
                                    const std::wstring& text) {
  HKEY k;
  if (RegCreateKeyExW(root, subKey.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr) != ERROR_SUCCESS)
    return 110;
  // The length is in bytes and includes the final null: "ab" is written as 6 bytes.
  RegSetValueExW(k, name, 0, REG_SZ, (const BYTE*)text.c_str(), (DWORD)((text.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(k);
  return 0;
}

void CVelquinXApp::WriteSettingDefaults() {
  std::wstring key = VQ_SETTINGS_KEY;
  std::wstring exec;
  // ExecPath lies in the key itself, the other values in its Settings sub-key. The path found or
  // made here also becomes the base of ComponentPath.
  ReadRegistryText(HKEY_CURRENT_USER, key, L"ExecPath", exec);
  if (exec.empty()) {
    Qz_WString local = Qz_GetSpacialFolderPath(CSIDL_LOCAL_APPDATA);
    std::wstring folder = local.IsEmpty() ? L"C:\\Windows\\Local Settings\\Application Data" : local.GetString();
    exec = WithSlash(folder) + L"Orvantek\\Velquin320U";
    WriteRegistryText(HKEY_CURRENT_USER, key, L"ExecPath", exec);
  }
  std::wstring settings = key + L"\\Settings";
  std::wstring userApp = WithSlash(Qz_GetUserApp().GetString());
  WriteTextDefault(settings, L"ComponentPath", exec + L"\\Component\\");
  WriteTextDefault(settings, L"CacheDir", userApp + L"Orvantek\\Velquin320U\\Cache\\");
  WriteTextDefault(settings, L"ScriptPath", userApp + L"Orvantek\\Velquin320U\\Script\\");
  WriteNumberDefault(settings, L"Timeout", 30);
  WriteNumberDefault(settings, L"Retry", 2);
  WriteNumberDefault(settings, L"CurrentLayout", 4);
}

bool CVelquinXApp::IsAcceptedStagedName(const std::wstring& item) {
  if (item.size() < 2 || item[0] != L'_') return false;
  // Leaves no way to name another folder, a drive or a stream; the colon covers the last two.
  if (item.find_first_of(L"\\/:*?\"<>|") != std::wstring::npos) return false;
  std::wstring name = item.substr(1);
  // "_QzHttpLib320U.dll" is accepted in any letter case, as the part after the underscore is in
  // the list; a lone "_" was refused above.
  for (const wchar_t* m : kStagedModules)
    if (_wcsicmp(m, name.c_str()) == 0) return true;
  return false;
}

void CVelquinXApp::MoveStagedFiles(const std::wstring& targetFolder) {
  std::wstring exec, list;
  ReadRegistryText(HKEY_LOCAL_MACHINE, VQ_STAGING_KEY, L"ExecPath", exec);
  ReadRegistryText(HKEY_LOCAL_MACHINE, VQ_STAGING_KEY, L"RenameLists", list);
  // The usual start: with no list nothing is opened, checked or written.
  if (list.empty()) return;
  exec = WithSlash(exec);
  std::wstring target = targetFolder;
  if (target.empty()) {
    wchar_t sys[MAX_PATH] = {};
    target = GetSystemDirectoryW(sys, MAX_PATH) ? sys : L"C:\\WINNT\\system32";
  }
  target = WithSlash(target);
  size_t start = 0;
  // For "_a,_b" the first turn takes "_a" and sets start to 3, the second finds no comma, takes
  // "_b" and sets start to 6, past the size of 5. After a trailing comma start equals the size,
  // which substr allows, and the empty item is refused.
  while (start <= list.size()) {
    size_t comma = list.find(L',', start);
    std::wstring item = Trim(list.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start));
    start = comma == std::wstring::npos ? list.size() + 1 : comma + 1;
    // An empty staging folder or a bare backslash would make the source path relative or point it
    // at the root.
    if (exec.size() < 2 || !IsAcceptedStagedName(item)) continue;
    MoveStagedFile(exec + item, target + item.substr(1));
  }
  // The list is emptied whatever became of its items, so a refused or failed one is not tried at
  // the next start. Without write access to the machine key the list stays.
  WriteRegistryText(HKEY_LOCAL_MACHINE, VQ_STAGING_KEY, L"RenameLists", L"");
}

int CVelquinXApp::MoveStagedFile(const std::wstring& source, const std::wstring& dest) {
  HANDLE file = OpenStagedFile(source);
  // A missing file and one that fails the checks are passed over silently; only a failed copy
  // tells the user.
  if (file == INVALID_HANDLE_VALUE) return 0;
  int moved = 0;
  if (IsLoadableModule(file) && IsTrustedReplacement(source, file, dest)) {
    moved = InstallCheckedFile(file, dest) ? 1 : 0;
    if (!moved) {
      std::wstring text = source + L"을 " + dest + L"로 Rename하는 도중 실패하였습니다.";
      MessageBoxW(nullptr, text.c_str(), L"MoveFile Error", MB_OK | MB_ICONWARNING);
    }
  }
  // OpenStagedFile does not share deletion, so the handle has to be closed before the source can
  // be deleted. The source is kept when nothing was moved.
  CloseHandle(file);
  if (moved) DeleteFileW(source.c_str());
  return moved;
}

std::wstring VqExecFolder() {
  std::wstring exec;
  CVelquinXApp::ReadRegistryText(HKEY_CURRENT_USER, VQ_SETTINGS_KEY, L"ExecPath", exec);
  // Stays empty when the setting is missing, so a caller has to test for that before adding a file
  // name.
  return WithSlash(exec);
}
