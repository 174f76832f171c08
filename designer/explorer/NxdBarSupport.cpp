// Plain helpers of the project explorer bar.
#include "NxdBarSupport.h"

#include <qz/QzFile.h>
#include <qz/QzXml.h>

#include "NxdProjectItems.h"
#include "NxdShellUtil.h"

void NxdCheckInList::AddFolder(const CString& folder) {
  if (folder.IsEmpty()) return;
  // The comparison uses the same backslash-ended form that m_folders stores, so a folder given
  // with and without its final backslash counts as one.
  for (const CString& listed : m_folders)
    if (listed.CompareNoCase(NxdWithBackslash(folder)) == 0) return;
  Qz_WStrList names;
  Qz_Dir::GetFileList(folder, names);
  if (names.Count() == 0) return;
  for (int i = 0; i < names.Count(); ++i) {
    CString name(names.GetItemNN(i).GetString());
    // A name that already holds a backslash is taken as a path and kept; a bare name gets the
    // folder put before it.
    m_files.push_back(name.Find(L'\\') >= 0 ? name : NxdWithBackslash(folder) + name);
  }
  m_folders.push_back(NxdWithBackslash(folder));
}

void NxdCheckInList::CopyTo(CStringArray& out) const {
  out.RemoveAll();
  for (const CString& f : m_files) out.Add(f);
}

void NxdKeepFirstOfEach(const CStringArray& in, CStringArray& out) {
  out.RemoveAll();
  for (INT_PTR i = 0; i < in.GetSize(); ++i) {
    BOOL seen = FALSE;
    // The search runs over out, not in, so the spelling met first is the one that stays.
    for (INT_PTR j = 0; j < out.GetSize() && !seen; ++j) seen = out[j].CompareNoCase(in[i]) == 0;
    if (!seen) out.Add(in[i]);
  }
}

BOOL NxdDeployProfileUsable(const CString& programFolder) {
  NxdDeployProfileCheck check;
  return check.HasProfiles(NxdWithBackslash(programFolder) + L"Nxd_Deploy.xml");
}

CString NxdReadProjectComponentFolder(const CString& projectName) {
  CString key = L"Software\\AppDataLow\\Software\\Orvantek\\Velquin320U\\" + projectName;
  HKEY h = nullptr;
  // An empty name would leave the key path ending at the parent key and read that key's value
  // instead of a project's.
  if (projectName.IsEmpty() || projectName.Find(L'\\') >= 0 ||
      ::RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_READ, &h) != ERROR_SUCCESS)
    return CString();
  wchar_t value[MAX_PATH * 2] = {0};
  // One character is held back from the size: registry text may lack its terminator, and the
  // zeroed last character then ends it. A value too long for the buffer fails the query and gives
  // an empty folder.
  DWORD size = sizeof(value) - sizeof(wchar_t), type = 0;
  CString folder;
  if (::RegQueryValueExW(h, L"ComponentPath", nullptr, &type, (LPBYTE)value, &size) == ERROR_SUCCESS && type == REG_SZ)
    folder = value;
  ::RegCloseKey(h);
  return folder;
}
