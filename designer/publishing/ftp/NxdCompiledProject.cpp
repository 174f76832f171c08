// Save the Project as Compiled XML.
#include "NxdCompiledProject.h"

#include <qz/QzFile.h>
#include <shlobj.h>

#include <cstdarg>

#include "QzWholeFile.h"
#include "NxdStartXmlCopy.h"
#include "NxdXmlNodes.h"

namespace {

using nxdxml::Attr;
using nxdxml::Child;
using nxdxml::IsAddress;
using nxdxml::IsElement;

// An empty folder stays empty instead of becoming "\", so callers can still test for "no folder"
// after the call, as SaveGroup does.
CString WithSlash(CString folder) {
  if (!folder.IsEmpty() && folder.Right(1) != L"\\") folder += L"\\";
  return folder;
}

// Keeps the last backslash: "C:\p\start.xml" gives "C:\p\". A bare file name gives an empty
// string, since ReverseFind returns -1 and Left(0) is taken.
CString FolderOf(const CString& path) { return path.Left(path.ReverseFind(L'\\') + 1); }
CString NameOf(const CString& path) {
  CString p(path);
  p.Replace(L'/', L'\\');
  return p.Mid(p.ReverseFind(L'\\') + 1);
}

// A drive letter or a leading "\\" makes a path absolute. A single leading backslash does not:
// Absolute puts "\forms\a.xml" below the given folder, not at the root of the drive.
BOOL IsAbsolute(const CString& path) { return path.GetLength() >= 2 && (path[1] == L':' || path.Left(2) == L"\\\\"); }

// A local address as a full path, relative ones against folder.
CString Absolute(LPCWSTR folder, const CString& url) {
  CString path(url);
  path.Replace(L'/', L'\\');
  if (!IsAbsolute(path)) path = WithSlash(folder) + path;
  wchar_t full[MAX_PATH * 2] = {};
  // When the buffer is too short the call returns the size it needs, so a value of MAX_PATH * 2 or
  // more is a failure as well as 0; the path then goes back as joined, not normalized. With an
  // empty folder a relative path is resolved against the current directory.
  DWORD n = ::GetFullPathNameW(path, MAX_PATH * 2, full, nullptr);
  return n && n < MAX_PATH * 2 ? CString(full) : path;
}

BOOL SameDrive(const CString& a, const CString& b) {
  return a.GetLength() >= 2 && b.GetLength() >= 2 && a.Left(2).CompareNoCase(b.Left(2)) == 0;
}

// The target itself when, written out in full, it lies in the target folder;
// else none. The addresses come from the Start XML: a short "..\" one or a
// file named ".." must not lead the compiled copy out of the folder.
CString Inside(const CString& targetFolder, const CString& target) {
  wchar_t full[MAX_PATH * 2] = {}, folder[MAX_PATH * 2] = {};
  DWORD n = ::GetFullPathNameW(target, MAX_PATH * 2, full, nullptr);
  DWORD m = ::GetFullPathNameW(WithSlash(targetFolder), MAX_PATH * 2, folder, nullptr);
  if (!n || n >= MAX_PATH * 2 || !m || m >= MAX_PATH * 2) return CString();
  // Both sides end in a backslash before they are compared, so that with the folder "C:\out" the
  // file "C:\out2\a.xml" does not pass as lying inside it. "C:\out\..\a.xml" is written out as
  // "C:\a.xml" and fails too. The target goes back as it was given, not in its full form.
  const CString path = WithSlash(full), root = WithSlash(folder);
  return path.Left(root.GetLength()).CompareNoCase(root) == 0 ? target : CString();
}

// The target of a local address: its place below the project folder (no
// "..\", backslashes), below the target folder.
CString TargetOf(const CString& projectFolder, const CString& targetFolder, const CString& url, BOOL file,
                 BOOL dropLead) {
  // An empty url or one that IsAddress accepts has no local file to write, and the empty result
  // tells NxdBuildCompileTargets to leave the part out.
  if (url.IsEmpty() || IsAddress(url)) return CString();
  CString relative = NxdRelativeUrl(projectFolder, url, file);
  relative.Replace(L'/', L'\\');
  while (relative.Left(2) == L".\\") relative = relative.Mid(2);
  // With dropLead "\forms\" becomes "forms\", and for the target folder "C:\out" the result is
  // "C:\out\forms\". A lone "\" becomes empty and gives no target.
  if (dropLead && relative.Left(1) == L"\\") relative = relative.Mid(1);
  return relative.IsEmpty() ? CString() : Inside(targetFolder, WithSlash(targetFolder) + relative);
}

// A file on another drive has no place below the project folder, so only its name is kept: with
// the project on C: and the target folder "C:\out", "D:\shared\domain.xml" goes to
// "C:\out\domain.xml".
CString GlobalTargetOf(const CString& projectFolder, const CString& targetFolder, const CString& url) {
  if (url.IsEmpty() || IsAddress(url)) return CString();
  if (!SameDrive(Absolute(projectFolder, url), projectFolder))
    return Inside(targetFolder, WithSlash(targetFolder) + NameOf(url));
  return TargetOf(projectFolder, targetFolder, url, TRUE, TRUE);
}

// The key, such as "Main/Base Url", ties together the target table, the address table and the
// dialog's rows. NxdRewriteStartXmlAddresses builds it from the AppGroup's Prefix attribute, so a
// group's name must equal that prefix or its addresses are not found.
CString Key(const CString& group, LPCWSTR what) { return group + L"/" + what; }

}  // namespace

// Proposes a target for each local part of the project and stores it with the part's present
// address under one key in both tables. The address starts as the one the Start XML already has;
// the user may change it in the dialog.
void NxdBuildCompileTargets(const NxdCompileProject& project, LPCWSTR targetFolder, NxdCorrectedUrls& targets,
                            NxdCorrectedUrls& addresses) {
  const CString projectFolder = FolderOf(project.startXmlPath);
  auto add = [&](const CString& key, const CString& target, const CString& address) {
    // A part without a target is added to neither table. It then gets no row from
    // NxdCompileTargetRows, and the rewriting leaves its address in the Start XML as it is.
    if (target.IsEmpty()) return;
    targets.Set(key, target);
    addresses.Set(key, address);
  };
  for (const NxdCompileGroup& g : project.groups) {
    add(Key(g.name, L"Base Url"), TargetOf(projectFolder, targetFolder, g.baseUrl, FALSE, TRUE), g.baseUrl);
    add(Key(g.name, L"Script Url"), TargetOf(projectFolder, targetFolder, g.scriptUrl, FALSE, TRUE), g.scriptUrl);
    add(Key(g.name, L"Resource Url"), TargetOf(projectFolder, targetFolder, g.resourceUrl, TRUE, FALSE),
        g.resourceUrl);
  }
  const Qz_DOMElement* connect = project.startXml.FindTagRecurs(L"ConnectGroup");
  const CString domain = Attr(Child(connect, L"Domaininfo"), L"Url");
  const CString resource = Attr(Child(connect, L"Resource"), L"Url");
  add(L"Global/Domain", GlobalTargetOf(projectFolder, targetFolder, domain), domain);
  add(L"Global/Resource", GlobalTargetOf(projectFolder, targetFolder, resource), resource);
}

void NxdRewriteStartXmlAddresses(const NxdCorrectedUrls& addresses, Qz_XmlDOM& doc) {
  Qz_DOMElement* connect = doc.FindTagRecurs(L"ConnectGroup");
  if (!connect) return;
  CString url;
  Qz_DOMElement* groups = Child(connect, L"AppGroups");
  for (int i = 0; groups && i < groups->GetChildElementCount(); ++i) {
    Qz_DOMElement* g = groups->GetChildElement(i);
    if (!IsElement(g) || g->GetTag().CompareNoCase(L"AppGroup") != 0) continue;
    const CString prefix = Attr(g, L"Prefix");
    Qz_DOMElement* script = Child(g, L"Script");
    // A group without a Script element is skipped whole, its Resource address included.
    if (!script) continue;
    if (addresses.Find(Key(prefix, L"Base Url"), url)) script->AddAttrStr(L"Baseurl", url);
    // ScriptUrl is replaced only where the group already has one, so no group gains a script
    // address it did not have. Baseurl above is set whenever an address is recorded for it.
    if (!Attr(script, L"ScriptUrl").IsEmpty() && addresses.Find(Key(prefix, L"Script Url"), url))
      script->AddAttrStr(L"ScriptUrl", url);
    Qz_DOMElement* resource = Child(g, L"Resource");
    if (resource && addresses.Find(Key(prefix, L"Resource Url"), url)) resource->AddAttrStr(L"Url", url);
  }
  if (Qz_DOMElement* domain = Child(connect, L"Domaininfo"))
    if (addresses.Find(L"Global/Domain", url)) domain->AddAttrStr(L"Url", url);
  if (Qz_DOMElement* resource = Child(connect, L"Resource"))
    if (addresses.Find(L"Global/Resource", url)) resource->AddAttrStr(L"Url", url);
}

std::vector<NxdCompileTargetRow> NxdCompileTargetRows(const NxdCompileProject& project,
                                                      const NxdCorrectedUrls& targets) {
  std::vector<NxdCompileTargetRow> rows;
  auto add = [&](const CString& key, const CString& address) {
    NxdCompileTargetRow row;
    // Rows come from the target table, so a part that has no entry there is not offered for
    // editing.
    if (!targets.Find(key, row.target)) return;
    row.item = key;
    row.address = address;
    rows.push_back(row);
  };
  for (const NxdCompileGroup& g : project.groups) {
    add(Key(g.name, L"Base Url"), g.baseUrl);
    if (!g.scriptUrl.IsEmpty()) add(Key(g.name, L"Script Url"), g.scriptUrl);
    if (!g.resourceUrl.IsEmpty()) add(Key(g.name, L"Resource Url"), g.resourceUrl);
  }
  const Qz_DOMElement* connect = project.startXml.FindTagRecurs(L"ConnectGroup");
  if (const Qz_DOMElement* domain = Child(connect, L"Domaininfo")) add(L"Global/Domain", Attr(domain, L"Url"));
  if (const Qz_DOMElement* resource = Child(connect, L"Resource")) add(L"Global/Resource", Attr(resource, L"Url"));
  return rows;
}

void NxdCollectCompileTargets(const std::vector<NxdCompileTargetRow>& rows, NxdCorrectedUrls& targets,
                              NxdCorrectedUrls& addresses, NxdCorrectedUrls& additional) {
  for (const NxdCompileTargetRow& row : rows) {
    // An additional row is keyed by the path of its source file and its target is a folder, to
    // which Save adds the file name. The other rows are keyed by part, and their target and
    // address go into two tables under that same key.
    if (row.additional) {
      additional.Set(row.item, row.target);
      continue;
    }
    targets.Set(row.item, row.target);
    addresses.Set(row.item, row.address);
  }
}

// ----- writing -----

NxdCompiledProjectWriter::NxdCompiledProjectWriter(std::function<void(LPCWSTR)> print,
                                                   NxdCompiler::CompressFn compress)
    : m_print(std::move(print)), m_compiler(compress) {}

// The arguments pass through a variadic call, so a CString has to be cast to LPCWSTR, and narrow
// text needs %hs in the format. Without a print function the message is dropped.
void NxdCompiledProjectWriter::Print(LPCWSTR format, ...) {
  CString text;
  va_list args;
  va_start(args, format);
  text.FormatV(format, args);
  va_end(args);
  if (m_print) m_print(text);
}

// A target folder above the project can make a file's target the file
// itself: its compiled form never replaces the project's own text.
BOOL NxdCompiledProjectWriter::IsItself(LPCWSTR source, LPCWSTR target) {
  // Both paths are written out in full and compared without case, so "C:\p\.\a.xml" and
  // "c:\P\A.XML" count as the same file.
  if (Absolute(L"", source).CompareNoCase(Absolute(L"", target)) != 0) return FALSE;
  Print(L"Fail to write: %s (it is the project's own file)\n", target);
  return TRUE;
}

BOOL NxdCompiledProjectWriter::WriteWhole(LPCWSTR target, const Qz_Buffer& bytes) {
  CString folder = FolderOf(target);
  // A missing folder is created together with its parents; the cut takes off the backslash that
  // FolderOf leaves. The result is not looked at here, since a folder that could not be made shows
  // as a failed write below.
  if (!folder.IsEmpty() && ::GetFileAttributesW(folder) == INVALID_FILE_ATTRIBUTES)
    ::SHCreateDirectoryExW(nullptr, folder.Left(folder.GetLength() - 1), nullptr);
  if (QzWriteFileWhole(target, bytes, TRUE)) return TRUE;
  Print(L"Fail to write: %s\n", target);
  return FALSE;
}

// readFailure is a format that must take a wide string and then a narrow one (%s, %hs): the source
// and the reason. It serves for a file that cannot be read and for one that cannot be compiled; a
// failed write has its own message. The target is not touched until the compiling has succeeded.
BOOL NxdCompiledProjectWriter::CompileTo(LPCWSTR source, LPCWSTR target, UINT codePage, LPCWSTR readFailure) {
  Qz_Buffer bytes, compiled;
  CString error;
  if (IsItself(source, target)) return FALSE;
  if (Qz_File::ReadFile(source, bytes) < 0) {
    Print(readFailure, source, "the file cannot be read");
    return FALSE;
  }
  if (!m_compiler.CompileXml(bytes, codePage, compiled, &error)) {
    Print(readFailure, source, (LPCSTR)CStringA(error));
    return FALSE;
  }
  return WriteWhole(target, compiled);
}

BOOL NxdCompiledProjectWriter::CompressTo(LPCWSTR source, LPCWSTR target) {
  Qz_Buffer bytes, packed;
  if (IsItself(source, target)) return FALSE;
  if (Qz_File::ReadFile(source, bytes) < 0) {
    Print(L"Fail to read script: %s\n", source);
    return FALSE;
  }
  m_compiler.CompressScript(bytes, packed);
  return WriteWhole(target, packed);
}

BOOL NxdCompiledProjectWriter::CopyTo(LPCWSTR source, LPCWSTR target) {
  // Unlike in CompileTo and CompressTo this is a success: the copy would have the same bytes, so
  // the file is already in place.
  if (Absolute(L"", source).CompareNoCase(Absolute(L"", target)) == 0) return TRUE;  // the same file
  Qz_Buffer bytes;
  if (Qz_File::ReadFile(source, bytes) < 0) {
    Print(L"Fail to read: %s\n", source);
    return FALSE;
  }
  return WriteWhole(target, bytes);
}

// Writes the items of one group and stops at the first file that fails, which also ends Save;
// files written before that stay on the disk.
BOOL NxdCompiledProjectWriter::SaveGroup(const NxdCompileProject& project, const NxdCompileGroup& g,
                                         const NxdCorrectedUrls& targets) {
  const CString projectFolder = FolderOf(project.startXmlPath);
  CString base, script, resource;
  targets.Find(Key(g.name, L"Base Url"), base);
  // Drops a single leading backslash but leaves a network path alone: "\out\forms" becomes
  // "out\forms", "\\server\share" stays.
  if (base.Left(1) == L"\\" && base.Left(2) != L"\\\\") base = base.Mid(1);
  // The condition also does the lookup: script is filled by Find even when there is no backslash
  // to drop.
  if (!g.scriptUrl.IsEmpty() && targets.Find(Key(g.name, L"Script Url"), script) && script.Left(1) == L"\\" &&
      script.Left(2) != L"\\\\")
    script = script.Mid(1);
  // A resource target that still equals the group's own address is emptied, and the copy for kind
  // 11 below is then left out.
  if (!g.resourceUrl.IsEmpty() && targets.Find(Key(g.name, L"Resource Url"), resource) &&
      resource.CompareNoCase(g.resourceUrl) == 0)
    resource.Empty();
  base = WithSlash(base);
  script = WithSlash(script);
  for (const NxdCompileItem& item : g.items) {
    const CString name = NameOf(item.path);
    // The last dot divides the name: "a.b.xml" gives "a.b" and "xml". A name without a dot is all
    // title, with an empty extension.
    const CString title = name.Left(name.ReverseFind(L'.') < 0 ? name.GetLength() : name.ReverseFind(L'.'));
    const CString ext = name.ReverseFind(L'.') < 0 ? CString() : name.Mid(name.ReverseFind(L'.') + 1);
    // Kinds 1 and 2 are compiled as XML into the base folder, and kind 2 may bring a script file
    // that is compressed into the script folder. Kind 7 is only compressed, into the base folder.
    // Kind 11 copies the group's resource, found by the group's address and not by the item's
    // path.
    if (item.kind == 1 || item.kind == 2) {
      // Forms and scripts need a target folder; a group without one is said, not guessed.
      if (base == L"") {
        Print(L"%s : %s.%s has no target folder; it is not saved\n", (LPCWSTR)g.name, (LPCWSTR)title, (LPCWSTR)ext);
        continue;
      }
      if (!CompileTo(item.path, base + name, project.codePage, L"Fail to read xml: %s, %hs\n")) return FALSE;
      Print(L"%s : %s.%s ...", (LPCWSTR)g.name, (LPCWSTR)title, (LPCWSTR)ext);
      // Without a script folder only the item's XML is written, and no message is printed for its
      // script.
      if (item.kind == 2 && !item.scriptPath.IsEmpty() && script != L"") {
        const CString scriptName = NameOf(item.scriptPath);
        if (!CompressTo(item.scriptPath, script + scriptName)) return FALSE;
        const int dot = scriptName.ReverseFind(L'.');
        Print(L"%s : %s.%s ...", (LPCWSTR)g.name, (LPCWSTR)scriptName.Left(dot < 0 ? scriptName.GetLength() : dot),
              (LPCWSTR)(dot < 0 ? CString() : scriptName.Mid(dot + 1)));
      }
    } else if (item.kind == 7) {
      if (base == L"") {
        Print(L"%s : %s.%s has no target folder; it is not saved\n", (LPCWSTR)g.name, (LPCWSTR)title, (LPCWSTR)ext);
        continue;
      }
      if (!CompressTo(item.path, base + name)) return FALSE;
      Print(L"%s : %s.%s ...", (LPCWSTR)g.name, (LPCWSTR)title, (LPCWSTR)ext);
    } else if (item.kind == 11 && !resource.IsEmpty()) {
      const CString source = Absolute(projectFolder, g.resourceUrl);
      if (!CopyTo(source, resource)) return FALSE;
      const CString res = NameOf(source);
      const int dot = res.ReverseFind(L'.');
      Print(L"%s/images : %s.%s ...", (LPCWSTR)g.name, (LPCWSTR)res.Left(dot < 0 ? res.GetLength() : dot),
            (LPCWSTR)(dot < 0 ? CString() : res.Mid(dot + 1)));
    }
  }
  return TRUE;
}

// Writes the groups, the global parts, the Start XML and the additional files, in that order. A
// failed group or Start XML ends the save at once, so a failed group leaves no newly compiled
// Start XML behind. A failed domain, resource or additional file only clears whole, and the rest
// is still written.
BOOL NxdCompiledProjectWriter::Save(const NxdCompileProject& project, LPCWSTR targetFolder,
                                    const NxdCorrectedUrls& targets, const NxdCorrectedUrls& addresses,
                                    const NxdCorrectedUrls& additional) {
  const CString projectFolder = FolderOf(project.startXmlPath);
  auto split = [](const CString& path, CString& title, CString& ext) {
    const CString name = NameOf(path);
    const int dot = name.ReverseFind(L'.');
    title = dot < 0 ? name : name.Left(dot);
    ext = dot < 0 ? CString() : name.Mid(dot + 1);
  };
  CString title, ext, target;
  BOOL whole = TRUE;  // a part said to have failed makes the save no success
  for (const NxdCompileGroup& g : project.groups)
    if (!SaveGroup(project, g, targets)) return FALSE;
  // The domain information: an unreadable file is said, and the save goes on.
  const Qz_DOMElement* connect = project.startXml.FindTagRecurs(L"ConnectGroup");
  const CString domain = Attr(Child(connect, L"Domaininfo"), L"Url");
  if (!domain.IsEmpty() && !IsAddress(domain) && targets.Find(L"Global/Domain", target)) {
    const CString source = Absolute(projectFolder, domain);
    split(source, title, ext);
    if (CompileTo(source, target, project.codePage, L"Fail to read domain xml: %s, %hs\n"))
      Print(L"Save domain Info. : %s.%s ...", (LPCWSTR)title, (LPCWSTR)ext);
    else
      whole = FALSE;
  }
  const CString resource = Attr(Child(connect, L"Resource"), L"Url");
  if (!resource.IsEmpty() && !IsAddress(resource) && targets.Find(L"Global/Resource", target) && !target.IsEmpty()) {
    const CString source = Absolute(projectFolder, resource);
    split(source, title, ext);
    if (CopyTo(source, target))
      Print(L"Save Resource Info. : %s.%s ...", (LPCWSTR)title, (LPCWSTR)ext);
    else
      whole = FALSE;
  }
  // The Start XML with the confirmed addresses, compiled under its own name.
  Qz_Buffer text, compiled;
  // The addresses are changed in a second document, loaded from the project's text, so that the
  // project's own Start XML keeps its addresses.
  Qz_XmlDOM start(project.codePage);
  CString error;
  if (project.startXml.SaveXML(text, 1) <= 0 || !start.LoadXML(text)) {
    Print(L"Fail to read xml: %s, %hs\n", (LPCWSTR)project.startXmlPath, "the Start XML has no text");
    return FALSE;
  }
  NxdRewriteStartXmlAddresses(addresses, start);
  Qz_Buffer rewritten;
  start.SaveXML(rewritten, 1);
  split(project.startXmlPath, title, ext);
  if (!m_compiler.CompileXml(rewritten, project.codePage, compiled, &error)) {
    Print(L"Fail to read xml: %s, %hs\n", (LPCWSTR)project.startXmlPath, (LPCSTR)CStringA(error));
    return FALSE;
  }
  if (!WriteWhole(WithSlash(targetFolder) + NameOf(project.startXmlPath), compiled)) return FALSE;
  // Additional XML files: an unreadable one is said, and the save goes on.
  for (const auto& pair : additional.Pairs()) {
    // These have their own variables because title and ext still hold the Start XML's name for the
    // last message.
    CString name, extension;
    split(pair.first, name, extension);
    // The second value is a folder: "D:\extra\a.xml" with "C:\out" is compiled to "C:\out\a.xml".
    if (CompileTo(pair.first, WithSlash(pair.second) + NameOf(pair.first), project.codePage,
                  L"Fail to read xml: %s, %hs\n"))
      Print(L"Save xml Info. : %s.%s ...", (LPCWSTR)name, (LPCWSTR)extension);
    else
      whole = FALSE;
  }
  // Printed even when a part above has failed; the return value tells whether everything was
  // saved.
  Print(L"Save the START XML: %s.%s ...", (LPCWSTR)title, (LPCWSTR)ext);
  return whole;
}
