// The map files, the resolution of local paths to Harvest items and
// repository paths, and the file state read from the signature files.
#include "HarvestAdaptor.h"
#include "HarvestDialogs.h"
#include "ScmPaths.h"
#include "ScmRegistry.h"

#include <qz/QzFile.h>

namespace {

// Resolves local paths to Harvest item ids and repository paths, and reads and writes the hidden
// map file of a folder. A harvest.sig in the folder is the entry condition for running the
// signature tool, whose output is preferred over the registry, the project folder and finally a
// question to the user. GetItemId and FolderId call each other to climb to the parent folder, and
// FolderId writes the id it found to the map file, where the next lookup finds it.
// IsInSourceControl leaves the tool's output in SignatureText, which IsReservedBySignature reads
// straight afterwards.
const wchar_t kSignatureFile[] = L"harvest.sig";

// Makes a folder current for a while and restores the previous one.
class CCurrentFolder {
 public:
  CCurrentFolder() {
    // The first call returns the size with the terminator, the second the length without it: for
    // C:\a that is 5, then 4. A second result of 0 means failure, and the error code is kept for
    // the caller.
    DWORD n = GetCurrentDirectoryW(0, nullptr);
    if (n && GetCurrentDirectoryW(n, m_previous.GetBuffer(n)) > 0) {
      m_previous.ReleaseBuffer();
      m_saved = TRUE;
    } else {
      m_previous.ReleaseBuffer(0);
      m_error = GetLastError();
    }
  }
  // Restores the folder when the object goes out of scope, on whichever return. The current folder
  // belongs to the whole process, so other threads see the change in the meantime.
  ~CCurrentFolder() {
    if (m_saved) SetCurrentDirectoryW(m_previous);
  }
  BOOL Saved() const { return m_saved; }
  BOOL Enter(LPCWSTR folder) {
    if (SetCurrentDirectoryW(folder)) return TRUE;
    m_error = GetLastError();
    return FALSE;
  }
  DWORD Error() const { return m_error; }

 private:
  CString m_previous;
  BOOL m_saved = FALSE;
  DWORD m_error = 0;
};

// A path that is not an existing folder is treated as a file, even if nothing exists there.
CString FolderOf(const CString& path) { return ScmFolderExists(path) ? path : ScmFolderPart(path); }

int CountOf(const CString& text, wchar_t c) {
  int n = 0;
  for (int i = 0; i < text.GetLength(); ++i) n += text[i] == c;
  return n;
}

BOOL SameFolder(const CString& a, const CString& b) {
  return ScmWithoutBackslash(a).CompareNoCase(ScmWithoutBackslash(b)) == 0;
}

// base followed by the part of path below folder.
CString BelowBase(const CString& base, const CString& path, const CString& folder) {
  // With base \Proj and folder C:\w, the path C:\w\src gives \Proj\src. The folder itself leaves
  // no rest and gives the base unchanged.
  CString rest = ScmRelativePath(path, folder);
  if (rest.IsEmpty()) return base;
  return ScmJoinPath(base, rest);
}

}  // namespace

// Tells whether the folder of the path holds a signature file. For a file, 1 does not mean that
// the file is listed in it; IsInSourceControl finds that out by running the tool. A file whose
// folder has no signature file gets 0 without a message.
int HasSignature(const wchar_t* path, CString* message) {
  CString p = path ? path : L"";
  BOOL isFolder = ScmFolderExists(p);
  if (!isFolder && !ScmFileExists(p)) {
    if (message) *message = L"the file(dir) does not exist.";
    return 0;
  }
  CString folder = isFolder ? p : ScmFolderPart(p);
  if (ScmFileExists(ScmJoinPath(folder, kSignatureFile))) return 1;
  if (isFolder && message) message->Format(L"The signature file for path \"%s\" does not exist.", (LPCWSTR)p);
  return 0;
}

// Returns 1 when the command succeeded, 2 when it failed, 0 when the current folder could not be
// read and -1 when the target folder could not be entered. The error code is set for 0 and -1
// alone.
int CNxdScmAdpHarvest::RunSignature(const wchar_t* path, CString* output, DWORD* error) {
  CString p = path;
  BOOL isFolder = ScmFolderExists(p);
  // Must live until the command has returned, because its destructor switches back to the previous
  // folder.
  CCurrentFolder current;
  if (!current.Saved()) {
    if (error) *error = current.Error();
    return 0;
  }
  CString folder = isFolder ? p : ScmFolderPart(p);
  if (!current.Enter(folder)) {
    if (error) *error = current.Error();
    return -1;
  }
  CString command = isFolder ? CString(L"hsigget -t") : harvestcmd::Signature(HarvestSignatureName(p));
  return RunCommandWithRetry(command, output, folder, 0) ? 1 : 2;
}

int CNxdScmAdpHarvest::IsInSourceControl(CString path, CString* message) {
  CString local;
  CString& text = message ? *message : local;
  if (!HasSignature(path, &text)) return 0;
  // For a folder the signature file is proof enough, and the tool is not run.
  if (ScmFolderExists(path)) return 1;
  DWORD error = 0;
  CString output;
  int ran = RunSignature(path, &output, &error);
  if (ran == 0) {
    text.Format(L"IsInSourceControl() - fail to get current path: %s\n", (LPCWSTR)HarvestErrorText(error));
    return 0;
  }
  if (ran < 0) {
    text.Format(L"IsInSourceControl() - fail to set current path: %s\n", (LPCWSTR)HarvestErrorText(error));
    return 0;
  }
  text += output;
  if (ran != 1) return 0;
  // The tool's wording decides: a file counts as found unless the output contains this phrase.
  BOOL found = output.Find(L"not in the") < 0;
  if (found) {
    // Stored for IsReservedBySignature. It is replaced only on this path, so after a result of 0
    // it may describe an earlier file.
    SignatureText = output;
    if (RegisteredClient) found = HarvestSignatureListsName(output, HarvestSignatureName(path));
  }
  // On success the collected tool output is dropped; on failure it stays as the explanation.
  if (found) text.Empty();
  return found ? 1 : 0;
}

int CNxdScmAdpHarvest::IsReservedBySignature(const wchar_t* path, CString* message) {
  if (ScmFolderExists(path)) return 0;
  // This call must come first, since it fills SignatureText for this very file.
  if (!IsInSourceControl(path, message)) return 0;
  return HarvestSignatureReserved(SignatureText, HarvestSignatureName(path)) ? 1 : 0;
}

int CNxdScmAdpHarvest::IsCheckedOut(CString path, int) {
  CString message;
  return IsReservedBySignature(path, &message);
}

// Replaces the folders in the list by the paths of the files reserved for User. The answer comes
// from the map files, without running the tool, so it is as recent as they are; a folder without a
// map file adds nothing.
int CNxdScmAdpHarvest::GetCheckedOutFiles(CStringArray* paths) {
  if (!paths) return 1;
  // Results are gathered apart because the input list is still being read.
  CStringArray result;
  for (INT_PTR i = 0; i < paths->GetSize(); ++i) {
    CString folder = paths->GetAt(i);
    CString mapPath = MapFilePath(folder);
    if (!ScmFileExists(mapPath)) continue;
    CStringArray names;
    HarvestMapReservedNames(ScmReadAnsiFile(mapPath), User, &names);
    for (INT_PTR k = 0; k < names.GetSize(); ++k) result.Add(ScmJoinPath(folder, names[k]));
  }
  paths->RemoveAll();
  paths->Append(result);
  return 1;
}

// ---------------------------------------------------------------------------
// Map files

CString CNxdScmAdpHarvest::MapFilePath(const wchar_t* path) {
  // A folder and a file directly in it lead to the same map file: with C:\w existing, both C:\w
  // and C:\w\a.c give the one in C:\w.
  CString p = ScmWithoutBackslash(path ? path : L"");
  CString folder = ScmFolderExists(p) ? p : ScmFolderPart(p) + L"\\";
  return ScmJoinPath(folder, kHarvestMapFileName);
}

CString CNxdScmAdpHarvest::ReadMapClientFolder(const wchar_t* path) {
  CString mapPath = MapFilePath(path);
  if (!ScmFileExists(mapPath)) return CString();
  return HarvestMapClientValue(ScmReadAnsiFile(mapPath));
}

void CNxdScmAdpHarvest::WriteMapFile(CString folder, CString text) {
  Qz_Dir::MakeDir(folder, 1);
  CString path = ScmJoinPath(folder, kHarvestMapFileName);
  if (WriteTextFile(path, &text)) SetFileAttributesW(path, FILE_ATTRIBUTE_HIDDEN);
}

// Rebuilds the map file from the database. Folder id 42 at \Proj\src starts it with
// D/42=\Proj\src, then come the client line and one line for each accepted item. If the id does
// not parse or the query fails, it returns 0 before this rewrite.
int CNxdScmAdpHarvest::RefreshMapFile(const wchar_t* folder) {
  CString idText;
  GetItemId(&idText, folder, 0);
  CString repo;
  GetRepositoryPath(&repo, folder, 1);
  int folderId = 0;
  // An id that is no integer (a map file written by hand, say) makes no query.
  if (!HarvestParseId(idText, &folderId)) return 0;
  CString text;
  // The client value is read from the present map file, so this has to happen before WriteMapFile
  // replaces it.
  text.Format(L"D/%d=%s\r\nC=%s\r\n", folderId, (LPCWSTR)repo, (LPCWSTR)ReadMapClientFolder(folder));
  CStringArray rows;
  if (!RunQuery(harvestsql::MapItems(folderId, RegisteredClient), &rows)) return 0;
  for (INT_PTR i = 0; i < rows.GetSize(); ++i) {
    const CString& row = rows[i];
    if (GetRowValue(row, L"ITEMTYPE").CompareNoCase(L"Folder") == 0) continue;
    CString name = GetRowValue(row, L"ITEMNAME");
    // GetLatestVersion later joins the names in the map file to a local folder, so names that this
    // check refuses are not written.
    if (!HarvestIsSafeItemName(name)) continue;
    text += HarvestMapItemLine(GetRowValue(row, L"ITEMOBJID"), name, GetRowValue(row, L"MODI_USER"),
                               GetRowValue(row, L"VERSION"), GetRowValue(row, L"VER_STATUS"));
  }
  WriteMapFile(folder, text);
  return 1;
}

// ---------------------------------------------------------------------------
// Items

int CNxdScmAdpHarvest::FolderId(const CString& folder, CString* id) {
  // The working folder itself has the id RepositoryId. Other folders are looked up by name below
  // their parent's id.
  int parentId = 0;
  CString repo;
  if (!WorkingDir().IsEmpty() && SameFolder(WorkingDir(), folder)) {
    if (!HarvestParseId(RepositoryId, &parentId)) return 0;
    id->Format(L"%d", parentId);
  } else {
    GetRepositoryPath(&repo, folder, 1);
    CString relative = repo.Left(1) == L"\\" ? repo.Mid(1) : repo;
    // \Proj\src has one backslash left after the leading one is removed, so its parent is
    // RepositoryId. \Proj\src\lib has two, so the parent's id is resolved through GetItemId, which
    // may come back here one level higher.
    if (!relative.IsEmpty() && CountOf(relative, L'\\') <= 1) {
      if (!HarvestParseId(RepositoryId, &parentId)) return 0;
    } else {
      CString parentText;
      GetItemId(&parentText, ScmFolderPart(folder), 0);
      if (!HarvestParseId(parentText, &parentId)) return 0;
    }
    int folderId = FindItemId(parentId, ScmNamePart(folder), 0);
    if (folderId < 0) return 0;
    id->Format(L"%d", folderId);
  }
  // The path is still empty when the first branch was taken, and the map line needs it.
  if (repo.IsEmpty()) GetRepositoryPath(&repo, folder, 1);
  CString line = L"D/" + *id + L"=" + repo;
  CString mapPath = MapFilePath(folder);
  if (WriteTextFile(mapPath, &line)) SetFileAttributesW(mapPath, FILE_ATTRIBUTE_HIDDEN);
  return 1;
}

// For a folder the map file is asked first, then FolderId. For a file the version id in its
// signature is tried before a lookup by name in the folder. The answer goes to both the return
// value and id, which may be null.
CString CNxdScmAdpHarvest::GetItemId(CString* id, const wchar_t* path, int isFile) {
  CString result;
  CString p = path ? path : L"";
  p.Trim();
  CString name;
  if (isFile) {
    name = ScmNamePart(p);
    p = ScmFolderPart(p);
  }
  auto answer = [&](const CString& value) {
    if (id) *id = value;
    return value;
  };
  // Without a backslash there is no folder to look in, and the climb through the parents also ends
  // here.
  if (p.Find(L'\\') < 0) return answer(CString());

  CString mapPath = MapFilePath(p);
  CString mapText = ScmFileExists(mapPath) ? ScmReadAnsiFile(mapPath) : CString();
  if (!mapText.IsEmpty()) {
    int mapped = 0;
    // Only an integer counts as the folder's id.
    if (HarvestParseId(HarvestMapFolderId(mapText), &mapped)) result.Format(L"%d", mapped);
    // For a folder, a map file with text settles the matter: an id that does not parse gives the
    // empty text, and FolderId is not asked.
    if (!isFile) return answer(result);
  }

  if (isFile) {
    CString full = ScmJoinPath(p, name);
    CString output, repo, versionText;
    int versionId = 0;
    // Each step needs the result of the one before: signature, header, version id, then the query
    // for the item. A failure at one of them is not reported but leads on to the lookup by name.
    if (HasSignature(full, nullptr) && RunSignature(full, &output, nullptr) == 1 &&
        HarvestSignatureHeader(output, &repo, &versionText) && HarvestParseId(versionText, &versionId)) {
      CStringArray rows;
      int itemId = 0;
      if (RunQuery(harvestsql::ItemOfVersion(versionId), &rows) && !rows.IsEmpty() &&
          HarvestParseId(GetRowValue(rows[0], L"ITEMOBJID"), &itemId)) {
        CString value;
        value.Format(L"%d", itemId);
        return answer(value);
      }
    }
  }

  if (result.IsEmpty() && !FolderId(p, &result)) return answer(CString());
  if (!isFile) return answer(result);
  int folderId = 0;
  HarvestParseId(result, &folderId);
  int fileId = FindItemId(folderId, name, 1);
  if (fileId >= 0) result.Format(L"%d", fileId);
  return answer(result);
}

// Gives the repository path of the folder, also when path names a file. Without a signature file
// it returns the empty text at once, even when ask is set.
CString CNxdScmAdpHarvest::GetRepositoryPath(CString* result, const wchar_t* path, int ask) {
  CString p = path ? path : L"";
  CString repo;
  auto answer = [&](const CString& value) {
    if (result) *result = value;
    return value;
  };
  if (!HasSignature(p, nullptr)) return answer(CString());
  CString output, versionId;
  if (RunSignature(FolderOf(p), &output, nullptr) == 1) HarvestSignatureHeader(output, &repo, &versionId);
  if (!repo.IsEmpty()) return answer(repo);

  if (!WorkingDir().IsEmpty() && SameFolder(WorkingDir(), p)) return answer(L"\\");
  CString folder = FolderOf(p);
  // A working folder without a registry entry counts as the repository root, so C:\w\src below
  // C:\w becomes \src.
  if (ScmIsUnderFolder(folder, WorkingDir())) {
    CString base;
    LookUpWorkDir(&base, &WorkingDir());
    repo = BelowBase(base.IsEmpty() ? CString(L"\\") : base, folder, WorkingDir());
  } else if (ScmIsUnderFolder(folder, ProjectFolder)) {
    CString base;
    LookUpWorkDir(&base, &ProjectFolder);
    // A project folder that is mapped nowhere gives no repository path.
    if (!base.IsEmpty()) repo = BelowBase(base, folder, ProjectFolder);
  }
  // Reached when neither the tool nor the registry gave a path. Cancelling leaves the result
  // empty, and callers that must not open a dialog pass 0.
  if (repo.IsEmpty() && ask) {
    CHarvestResources resources;
    CDlgAddToOption dialog;
    dialog.LocalPath = folder;
    if (dialog.DoModal() == IDOK) repo = dialog.ViewPath;
  }
  return answer(repo);
}

// Searches the registry backwards: a value's name is the repository path and its data the local
// folder, so the values are enumerated until the data matches. ReadWorkDir does the direct lookup
// by name.
CString CNxdScmAdpHarvest::LookUpWorkDir(CString* result, CString* folder) {
  CString found;
  CString wanted = folder ? *folder : CString();
  CScmRegKey key(HKEY_CURRENT_USER, WorkDirKey(), FALSE);
  if (key.IsOpen() && !wanted.IsEmpty()) {
    for (DWORD index = 0;; ++index) {
      wchar_t name[261] = {};
      // The call overwrites both lengths with the sizes it returned, so they are set anew on each
      // turn.
      DWORD nameLength = (DWORD)std::size(name);
      DWORD type = 0;
      BYTE data[1042] = {};
      // Two bytes fewer than the zeroed buffer holds, so a string stored without its terminator
      // still ends in a zero character.
      DWORD dataLength = 1040;
      if (RegEnumValueW(key, index, name, &nameLength, nullptr, &type, data, &dataLength) != ERROR_SUCCESS) break;
      if (type != REG_SZ && type != REG_EXPAND_SZ) continue;
      if (SameFolder((const wchar_t*)data, wanted)) {
        found = name;
        break;
      }
    }
  }
  if (result) *result = found;
  return found;
}

CString CNxdScmAdpHarvest::ReadWorkDir(CString* result, const wchar_t* repositoryPath) {
  CScmRegKey key(HKEY_CURRENT_USER, WorkDirKey(), FALSE);
  CString folder = ReadRegString(key, repositoryPath);
  if (result) *result = folder;
  return folder;
}
