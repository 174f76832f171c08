// The corrected copy of a Start XML.
#include "NxdStartXmlCopy.h"

#include "NxdStartXmlEditor.h"

#include <vector>

#include "NxdXmlNodes.h"

namespace {

using nxdxml::Child;
using nxdxml::IsAddress;
using nxdxml::IsElement;

// The segments of a path with "." dropped and ".." taking the one before.
CString Normalized(const CString& path) {
  std::vector<CString> parts;
  int start = 0;
  CString head;
  if (path.GetLength() >= 2 && path[1] == L':') {
    head = path.Left(2);
    start = 2;
  }
  // Kept because NxdRelativeUrl compares folders as prefixes that end in a backslash; splitting
  // alone would lose it.
  const BOOL trailing = !path.IsEmpty() && path[path.GetLength() - 1] == L'\\';
  for (int at = start; at <= path.GetLength();) {
    int next = path.Find(L'\\', at);
    if (next < 0) next = path.GetLength();
    CString part = path.Mid(at, next - at);
    if (part == L"..") {
      // With nothing left to take back, ".." is ignored, so the result stays at the root.
      if (!parts.empty()) parts.pop_back();
    } else if (!part.IsEmpty() && part != L".") {
      parts.push_back(part);
    }
    at = next + 1;
  }
  CString out = head;
  for (const CString& p : parts) out += L"\\" + p;
  if (trailing) out += L"\\";
  return out;
}

// Answers 1 only when the attribute's text really changed, so that the caller can add the results
// up. A missing element, a missing attribute and an empty URL all count 0 and are left alone.
int Correct(Qz_DOMElement* e, LPCWSTR attribute, const CString& folder, BOOL keepFileName) {
  if (!e || !e->GetAttrItem(attribute)) return 0;
  CString url(e->GetAttrStr(attribute).GetString());
  if (url.IsEmpty()) return 0;
  CString relative = NxdRelativeUrl(folder, url, keepFileName);
  if (relative == url) return 0;
  e->AddAttrStr(attribute, relative);
  return 1;
}

}  // namespace

CString NxdRelativeUrl(LPCWSTR startFolder, LPCWSTR urlText, BOOL keepFileName) {
  CString url(urlText);
  // Such texts are not resolved against the folder; only their slashes are turned.
  if (url.GetLength() < 5 || IsAddress(url)) {
    url.Replace(L'\\', L'/');
    return url;
  }
  CString folder(startFolder);
  folder.Replace(L'/', L'\\');
  if (!folder.IsEmpty() && folder.Right(1) != L"\\") folder += L"\\";
  CString path = url;
  path.Replace(L'/', L'\\');
  const BOOL absolute = path.GetLength() >= 2 && (path[1] == L':' || path.Left(2) == L"\\\\");
  if (!absolute) path = folder + path;
  path = Normalized(path);
  folder = Normalized(folder);
  CString relative;
  if (path.GetLength() >= folder.GetLength() && path.Left(folder.GetLength()).CompareNoCase(folder) == 0) {
    relative = path.Mid(folder.GetLength());
  } else if (path.GetLength() >= 2 && folder.GetLength() >= 2 && path.Left(2).CompareNoCase(folder.Left(2)) == 0) {
    // Beside the Start XML's folder: the part below the common folder, no "..\".
    int common = 0;
    for (int i = 0; i < path.GetLength() && i < folder.GetLength(); ++i) {
      if (towlower(path[i]) != towlower(folder[i])) break;
      if (path[i] == L'\\') common = i + 1;
    }
    relative = path.Mid(common);
  } else {
    // Another drive: the URL's own folders.
    relative = path.GetLength() >= 2 && path[1] == L':' ? path.Mid(2) : path;
  }
  // D:\lib\x.js from another drive arrives here as \lib\x.js and leaves as lib/x.js.
  if (!relative.IsEmpty() && relative[0] == L'\\') relative = relative.Mid(1);
  if (keepFileName) {
    CString name = path.Mid(path.ReverseFind(L'\\') + 1);
    if (!name.IsEmpty() && relative.Right(name.GetLength()).CompareNoCase(name) != 0) {
      if (!relative.IsEmpty() && relative.Right(1) != L"\\") relative += L"\\";
      relative += name;
    }
  }
  relative.Replace(L'\\', L'/');
  return relative;
}

int NxdCorrectStartXmlUrls(Qz_XmlDOM& doc, LPCWSTR startXmlPath) {
  Qz_DOMElement* connect = doc.FindTagRecurs(L"ConnectGroup");
  if (!connect) return 0;
  CString folder(startXmlPath);
  // Keeps the last backslash; a path without one gives an empty folder, as ReverseFind answers -1.
  folder = folder.Left(folder.ReverseFind(L'\\') + 1);
  int changed = 0;
  if (Qz_DOMElement* groups = Child(connect, L"AppGroups"))
    for (int i = 0; i < groups->GetChildElementCount(); ++i) {
      Qz_DOMElement* g = groups->GetChildElement(i);
      if (!IsElement(g) || g->GetTag().CompareNoCase(L"AppGroup") != 0) continue;  // data groups stay
      Qz_DOMElement* script = Child(g, L"Script");
      changed += Correct(script, L"Baseurl", folder, FALSE);
      changed += Correct(script, L"ScriptUrl", folder, FALSE);
      changed += Correct(Child(g, L"Resource"), L"Url", folder, TRUE);
    }
  changed += Correct(Child(connect, L"Resource"), L"Url", folder, TRUE);
  changed += Correct(Child(connect, L"Domaininfo"), L"Url", folder, TRUE);
  return changed;
}

CString NxdWriteStartXmlCopy(const Qz_XmlDOM& startXml, LPCWSTR startXmlPath, CString* error) {
  Qz_XmlDOM copy = startXml;
  // The count is not needed: the file is written even when no URL had to change.
  NxdCorrectStartXmlUrls(copy, startXmlPath);
  return NxdWriteTemporaryXml(copy, startXmlPath, error);
}
