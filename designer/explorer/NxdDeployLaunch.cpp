// The hand-off of the open project to the deployment tool.
#include "NxdDeployLaunch.h"

#include <qz/QzBaseLib.h>
#include <shellapi.h>

#include "NxdProjectItems.h"

namespace {

LONG SetText(HKEY key, LPCWSTR name, const CString& text) {
  return ::RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>((LPCWSTR)text),
                          (DWORD)((text.GetLength() + 1) * sizeof(wchar_t)));
}

}  // namespace

int NxdLaunchDeployTool(const NxdDeployLaunch& launch, CString* error) {
  if (error) error->Empty();
  CString folder = NxdWithBackslash(launch.programFolder);
  const CString where = L"HKEY_CURRENT_USER\\" + launch.registryKey;
  auto fail = [&](const CString& what, LONG code) {
    if (error) *error = what + L": " + CString(QzSysErrorStr((DWORD)code).GetString()).Trim();
    return 0;
  };
  HKEY key = nullptr;
  LONG code = ::RegOpenKeyExW(HKEY_CURRENT_USER, launch.registryKey, 0, KEY_SET_VALUE, &key);
  if (code != ERROR_SUCCESS)
    code = ::RegCreateKeyExW(HKEY_CURRENT_USER, launch.registryKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr);
  if (code != ERROR_SUCCESS) return fail(L"The deploy settings cannot be written to " + where, code);
  // The tool reads the paths from here: started without them it would take
  // the ones an earlier hand-off left.
  const struct {
    LPCWSTR name;
    CString value;
  } values[] = {{L"Deploy_Path", folder + L"Nxd_Deploy.xml"}, {L"StartXml_Path", launch.startXml}};
  for (const auto& v : values) {
    code = SetText(key, v.name, v.value);
    if (code != ERROR_SUCCESS) {
      ::RegCloseKey(key);
      return fail(CString(L"The value ") + v.name + L" cannot be written to " + where, code);
    }
  }
  // A name left by an earlier hand-off would file this project's uploads
  // under another one: without it the tool takes the Start XML's title.
  code = ::RegDeleteValueW(key, L"ProjectName");
  ::RegFlushKey(key);
  ::RegCloseKey(key);
  if (code != ERROR_SUCCESS && code != ERROR_FILE_NOT_FOUND)
    return fail(L"The value ProjectName cannot be removed from " + where, code);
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
