// Where a debug run's script comes from: a script file named on the command
// line, or the form a Start XML starts or names, as the designer names them.
#include "QzDebuggeeSources.h"

bool FullPath(const std::wstring& path, std::wstring& full) {
  wchar_t buf[MAX_PATH * 2];
  DWORD n = GetFullPathNameW(path.c_str(), MAX_PATH * 2, buf, nullptr);
  if (!n || n >= MAX_PATH * 2) return false;
  full = buf;
  return true;
}

// A UTF-8 text file (a byte-order mark is dropped).
bool ReadTextFile(const std::wstring& path, std::wstring& text) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  std::string bytes;
  char buf[4096];
  DWORD got = 0;
  BOOL ok = TRUE;
  while ((ok = ReadFile(f, buf, sizeof buf, &got, nullptr)) && got) bytes.append(buf, got);
  CloseHandle(f);
  if (!ok) return false;  // a file read in part is not the script
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
  int wn = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), (int)bytes.size(), nullptr, 0);
  text.assign(wn, L'\0');
  if (wn) MultiByteToWideChar(CP_UTF8, 0, bytes.data(), (int)bytes.size(), &text[0], wn);
  return true;
}

bool LoadScript(const std::wstring& path, DebuggeeScript& out) {
  std::wstring full, text;
  if (!FullPath(path, full) || !ReadTextFile(full, text)) return false;
  out.source = full;
  out.text = text;
  return true;
}

namespace {
// --- the designer's names of forms and scripts --------------------------------

bool NoCaseEqual(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), (int)a.size(), b.c_str(), (int)b.size(), TRUE) == CSTR_EQUAL;
}

// The attribute's value in the tag text (up to its '>'); false when absent.
bool TagAttr(const std::wstring& tag, const wchar_t* name, std::wstring& value) {
  std::wstring key = std::wstring(L" ") + name + L"=\"";
  for (size_t at = 0; (at = tag.find(L' ', at)) != std::wstring::npos; ++at) {
    if (tag.size() - at < key.size() || !NoCaseEqual(tag.substr(at, key.size()), key)) continue;
    size_t start = at + key.size(), end = tag.find(L'"', start);
    if (end == std::wstring::npos) return false;
    value = tag.substr(start, end - start);
    return true;
  }
  return false;
}

// The text of the next tag named name at or after from (up to its '>'), or empty.
std::wstring NextTag(const std::wstring& xml, const wchar_t* name, size_t from, size_t* at = nullptr) {
  std::wstring open = std::wstring(L"<") + name;
  for (size_t p = xml.find(open, from); p != std::wstring::npos; p = xml.find(open, p + 1)) {
    wchar_t next = p + open.size() < xml.size() ? xml[p + open.size()] : 0;
    if (next != L' ' && next != L'\t' && next != L'>' && next != L'/' && next != L'\r' && next != L'\n') continue;
    size_t end = xml.find(L'>', p);
    if (end == std::wstring::npos) return L"";
    if (at) *at = p;
    std::wstring tag = xml.substr(p, end - p);
    for (wchar_t& ch : tag)
      if (ch == L'\t' || ch == L'\r' || ch == L'\n') ch = L' ';
    return tag;
  }
  return L"";
}

std::wstring FolderOf(const std::wstring& path) { return path.substr(0, path.find_last_of(L"\\/") + 1); }

std::wstring WithSlash(const std::wstring& folder) {
  if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/') return folder + L"\\";
  return folder;
}

// A folder of the Start XML relative to its own folder (absolute ones stay).
std::wstring StartXmlFolder(const std::wstring& startXml, const std::wstring& url) {
  if (url.size() > 1 && (url[1] == L':' || url[0] == L'\\' || url[0] == L'/')) return WithSlash(url);
  return WithSlash(FolderOf(startXml) + url);
}

}  // namespace

// The script of a form that "group::file" names in the Start XML's groups.
bool LoadFormScript(const std::wstring& startXmlArg, const std::wstring& formUrl, DebuggeeScript& out) {
  std::wstring startXml, xml;
  if (!FullPath(startXmlArg, startXml) || !ReadTextFile(startXml, xml)) return false;
  size_t sep = formUrl.find(L"::");
  if (sep == std::wstring::npos || sep == 0) return false;
  std::wstring group = formUrl.substr(0, sep), file = formUrl.substr(sep + 2);
  if (file.empty() || file.find_first_of(L"\\/:") != std::wstring::npos) return false;
  if (file.find(L'.') == std::wstring::npos) file += L".xml";
  size_t at = 0;
  for (std::wstring tag = NextTag(xml, L"AppGroup", 0, &at); !tag.empty();
       tag = NextTag(xml, L"AppGroup", at + 1, &at)) {
    std::wstring prefix;
    if (!TagAttr(tag, L"Prefix", prefix) || !NoCaseEqual(prefix, group)) continue;
    size_t end = xml.find(L"</AppGroup>", at);
    size_t scriptAt = 0;
    std::wstring script = NextTag(xml, L"Script", at, &scriptAt);
    std::wstring baseUrl, scriptUrl;
    if (!script.empty() && (end == std::wstring::npos || scriptAt < end)) {
      TagAttr(script, L"Baseurl", baseUrl);
      TagAttr(script, L"ScriptUrl", scriptUrl);
    }
    std::wstring formPath, formText;
    if (!FullPath(StartXmlFolder(startXml, baseUrl) + file, formPath) || !ReadTextFile(formPath, formText))
      return false;
    std::wstring root = NextTag(formText, L"Window", 0), tml;
    if (root.empty()) root = NextTag(formText, L"Form", 0);
    if (TagAttr(root, L"tml", tml) && !tml.empty()) {
      std::wstring name = tml.substr(tml.find_last_of(L"\\/") + 1);
      std::wstring folder = scriptUrl.empty() ? FolderOf(formPath) : StartXmlFolder(startXml, scriptUrl);
      return LoadScript(folder + name, out);
    }
    // The embedded script: the Script element's text (its CDATA section).
    size_t s = formText.find(L"<Script");
    size_t open = s == std::wstring::npos ? s : formText.find(L'>', s);
    size_t close = open == std::wstring::npos ? open : formText.find(L"</Script>", open);
    std::wstring text;
    if (close != std::wstring::npos) {
      text = formText.substr(open + 1, close - open - 1);
      size_t cdata = text.find(L"<![CDATA[");
      if (cdata != std::wstring::npos) {
        size_t cend = text.find(L"]]>", cdata);
        text = text.substr(cdata + 9, cend == std::wstring::npos ? std::wstring::npos : cend - cdata - 9);
      }
    }
    out.source = formPath;
    out.text = text;
    return true;
  }
  return false;
}

// The form a project run starts: the Start XML's "Initurl".
bool LoadStartScript(const std::wstring& startXmlArg, DebuggeeScript& out) {
  std::wstring startXml, xml, initUrl;
  if (!FullPath(startXmlArg, startXml) || !ReadTextFile(startXml, xml)) return false;
  std::wstring root = NextTag(xml, L"ConnectGroup", 0);
  if (!TagAttr(root, L"Initurl", initUrl)) return false;
  return LoadFormScript(startXml, initUrl, out);
}

