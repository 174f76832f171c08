// The main frame's description host (see NxdFrameDescriptions.h).
#include "NxdFrameDescriptions.h"

#include <qz/QzFile.h>

#include "NxdApp.h"
#include "NxdBarProject.h"
#include "NxdProject.h"
#include "NxdShellServices.h"


// Both outputs are left untouched when no project is current, so the caller must test the result
// before reading them.
BOOL NxdFrameDescriptionHost::GetCurrentProjectPlace(CString& folder, CString& name) {
  ProjectRecord* project = m_bar.GetCurrentProject();
  if (!project) return FALSE;
  folder = project->m_strFolder;
  name = project->m_strName;
  return TRUE;
}

CString NxdFrameDescriptionHost::GetProgramFolder() { return theApp.m_programFolder.c_str(); }

UINT NxdFrameDescriptionHost::GetDefaultCodePage() { return GetShellServices()->GetDefaultCodePage(); }

// The template on disk wins over the built-in one: the resource is written out only when no file
// is there, and the text is then read back from that file. The bytes are emptied first, so a
// failed load leaves none behind.
BOOL NxdFrameDescriptionHost::LoadTemplateFile(LPCWSTR path, UINT resourceId, std::string& bytes) {
  bytes.clear();
  CString line;
  if (::GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) {
    HRSRC res = ::FindResourceW(nullptr, MAKEINTRESOURCEW(resourceId), MAKEINTRESOURCEW(23));
    HGLOBAL data = res ? ::LoadResource(nullptr, res) : nullptr;
    Qz_Buffer copy(data ? (const char*)::LockResource(data) : "", res ? (int)::SizeofResource(nullptr, res) : 0);
    if (!data || Qz_File::WriteFile(path, copy) < 0) {
      line.Format(L"Fail to read file %s: %s\n", path, QzSysErrorStr(::GetLastError()).GetString());
      PrintMessage(line);
      return FALSE;
    }
  }
  Qz_Buffer read;
  if (Qz_File::ReadFile(path, read) < 0) {
    line.Format(L"Fail to read file %s: %s\n", path,
                Qz_WString(read.GetData(), read.GetLength(), CP_ACP).GetString());
    PrintMessage(line);
    return FALSE;
  }
  // std::string::assign must not be given a null pointer, so null data becomes an empty literal.
  bytes.assign(read.GetData() ? read.GetData() : "", read.GetLength());
  return TRUE;
}

// The text goes in as an argument, so a percent sign in it is printed as it stands.
void NxdFrameDescriptionHost::PrintMessage(LPCWSTR text) { theApp.PrintMessage(L"%s", text); }
