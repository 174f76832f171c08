// The hand-off of the open project to the deployment tool.
#include "NxdDeployLaunch.h"

#include <qz/QzBaseLib.h>
#include <shellapi.h>

#include "NxdProjectItems.h"

namespace {

BOOL SetText(HKEY key, LPCWSTR name, const CString& text) {
  return ::RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>((LPCWSTR)text),
                          (DWORD)((text.GetLength() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

}  // namespace

int NxdLaunchDeployTool(const NxdDeployLaunch& launch, CString* error) {
  if (error) error->Empty();
  CString folder = NxdWithBackslash(launch.programFolder);
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, launch.registryKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS &&
      ::RegCreateKeyExW(HKEY_CURRENT_USER, launch.registryKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
    return 0;
  SetText(key, L"Deploy_Path", folder + L"Nxd_Deploy.xml");
  SetText(key, L"StartXml_Path", launch.startXml);
  // A name left by an earlier hand-off would file this project's uploads
  // under another one: without it the tool takes the Start XML's title.
  ::RegDeleteValueW(key, L"ProjectName");
  ::RegFlushKey(key);
  ::RegCloseKey(key);
  CString program = folder + L"VqDeploy320U.exe";
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = SEE_MASK_FLAG_NO_UI;
  info.lpVerb = L"open";
  info.lpFile = program;
  info.nShow = SW_SHOWNORMAL;
  if (::ShellExecuteExW(&info)) return 1;
  if (error) *error = QzSysErrorStr(::GetLastError()).GetString();
  return 0;
}
