/*
 * Carries images between files, an in-memory Qz_ImageItemList and the Start XML's "Resource"
 * element. InsertFile adds to a list, Read and Write move a whole list from and to a .res file,
 * and ExportAll splits a list into single image files. IDs double as file names on export, which
 * is why CheckImageId guards both the images taken from a .res and those exported.
 * SetResourceElement only registers a Url; it neither writes nor checks the file itself.
 */
#include "NxdImageResource.h"

#include <qz/QzFile.h>
#include <qz/QzNet.h>
#include <qz/QzXml.h>

#include "NxdProjectItems.h"
#include "NxdShellUtil.h"

namespace NxdImageResource {

namespace {

CString FileTitle(LPCWSTR path) {
  CString name(path ? path : L"");
  // Both separators count, whichever comes last: "C:\img/a.png" gives "a.png". Without a separator
  // both searches answer -1 and Mid(0) keeps the whole name.
  int slash = std::max(name.ReverseFind(L'\\'), name.ReverseFind(L'/'));
  return name.Mid(slash + 1);
}

// The ID survives a trip through the ANSI code page unchanged.
bool IsAnsiText(LPCWSTR text) {
  int n = (int)wcslen(text);
  // The conversion call fails for a length of 0, so empty text is answered before it.
  if (n == 0) return true;
  BOOL usedDefault = FALSE;
  // Without WC_NO_BEST_FIT_CHARS a character missing from the code page could silently become a
  // look-alike; with it, usedDefault reports the loss.
  int bytes = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text, n, nullptr, 0, nullptr, &usedDefault);
  if (bytes <= 0 || usedDefault) return false;
  std::string narrow(bytes, '\0');
  ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text, n, &narrow[0], bytes, nullptr, &usedDefault);
  int back = ::MultiByteToWideChar(CP_ACP, 0, narrow.data(), bytes, nullptr, 0);
  std::wstring wide(back, L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, narrow.data(), bytes, &wide[0], back);
  return !usedDefault && wide == text;
}

CString FolderOf(LPCWSTR path) {
  CString p(path);
  int slash = std::max(p.ReverseFind(L'\\'), p.ReverseFind(L'/'));
  // A bare file name, or one directly under a leading separator, gives an empty folder, and Write
  // then creates none.
  return slash > 0 ? p.Left(slash) : CString();
}

int InsertResource(Qz_ImageItemList& list, const Qz_Buffer& bytes, std::vector<int>* added,
                   std::vector<CString>* skipped) {
  // The stream is read into a separate list, so a damaged .res leaves the caller's list as it was.
  Qz_ImageItemList read;
  if (read.SetStream(bytes) < 0) return kImageBadResource;
  for (int i = 0; i < read.Count(); ++i) {
    const Qz_ImageItem* image = read.GetAt(i);
    CString id(image->GetID().GetString());
    // The check runs against the growing list, so an ID repeated inside the .res itself is also
    // caught: the first image is appended and the second skipped.
    if (FindId(list, id) >= 0 || !CheckImageId(id, nullptr)) {
      if (skipped) skipped->push_back(id);
      continue;
    }
    list.Add(*image);
    if (added) added->push_back(list.Count() - 1);
  }
  return kImageInserted;
}

// A name the system keeps for a device (CON, PRN, AUX, NUL, COM1-9,
// LPT1-9), with or without an extension: no file can have it.
BOOL IsDeviceName(LPCWSTR name) {
  CString base(name);
  // The cut is at the first dot, so "con.tar.gz" is tested as "con"; trailing blanks go too, so
  // "NUL .txt" is tested as "NUL".
  int dot = base.Find(L'.');
  if (dot >= 0) base = base.Left(dot);
  base.TrimRight(L' ');
  static const wchar_t* const kDevices[] = {L"CON", L"PRN", L"AUX", L"NUL"};
  for (const wchar_t* device : kDevices)
    if (base.CompareNoCase(device) == 0) return TRUE;
  if (base.GetLength() == 4 && base[3] >= L'1' && base[3] <= L'9')
    return base.Left(3).CompareNoCase(L"COM") == 0 || base.Left(3).CompareNoCase(L"LPT") == 0;
  return FALSE;
}

}  // namespace

CString IdOfFile(LPCWSTR path) {
  CString title = FileTitle(path);
  // Only the last dot separates the extension: "a.b.png" gives the ID "a.b" and, in ExtOfFile,
  // "png".
  int dot = title.ReverseFind(L'.');
  return dot >= 0 ? title.Left(dot) : title;
}

CString ExtOfFile(LPCWSTR path) {
  CString title = FileTitle(path);
  int dot = title.ReverseFind(L'.');
  return dot >= 0 ? title.Mid(dot + 1) : CString();
}

int FindId(const Qz_ImageItemList& list, LPCWSTR id, int except) {
  for (int i = 0; i < list.Count(); ++i)
    if (i != except && list.GetAt(i)->GetID().CompareNoCase(id) == 0) return i;
  return -1;
}

int CheckImageId(LPCWSTR id, CString* why) {
  // The first failing check decides the message, as the later ones run only while reason is empty.
  // On success why is set to an empty text.
  CString reason;
  if (!id || !*id) {
    reason = L"An image ID cannot be empty.";
  } else if (wcspbrk(id, L"\\/:*?\"<>|")) {
    reason.Format(L"The image ID \"%s\" cannot hold any of \\ / : * ? \" < > |.", id);
  } else {
    for (LPCWSTR p = id; *p && reason.IsEmpty(); ++p)
      if (*p < 32) reason.Format(L"The image ID \"%s\" cannot hold control characters.", id);
    if (reason.IsEmpty() && !IsAnsiText(id))
      reason.Format(L"The image ID \"%s\" holds characters the system's code page cannot keep.", id);
    if (reason.IsEmpty() && IsDeviceName(id))
      reason.Format(L"The image ID \"%s\" is a name the system keeps for a device.", id);
  }
  if (why) *why = reason;
  return reason.IsEmpty() ? 1 : 0;
}

int InsertFile(Qz_ImageItemList& list, LPCWSTR path, const Qz_Buffer& bytes, std::vector<int>* added,
               std::vector<CString>* skipped) {
  CString id = IdOfFile(path);
  CString ext = ExtOfFile(path);
  // This comes before the test for "res", so "icons.res" is refused when the list holds an image
  // "icons", whatever IDs the file contains.
  if (FindId(list, id) >= 0) return kImageDuplicate;
  if (ext.CompareNoCase(L"res") == 0) return InsertResource(list, bytes, added, skipped);
  Qz_ImageItem image(id, ext, bytes);
  // The bitmap is made only to prove that the data decodes and is deleted at once; the list keeps
  // the file's original bytes.
  HBITMAP bitmap = image.CreateBitmap();
  if (!bitmap) return kImageUndecodable;
  ::DeleteObject(bitmap);
  list.Add(image);
  if (added) added->push_back(list.Count() - 1);
  return kImageInserted;
}

CString SetAsideMessage(const std::vector<CString>& files) {
  bool many = files.size() > 1;
  CString text;
  text.Format(L"%d image file%s%s not inserted into list.\nCheck whether it is a animated .GIF or include some "
              L"errors in file.\n",
              (int)files.size(), many ? L"s " : L" ", many ? L"are" : L"is");
  for (const CString& f : files) text += f + L"\n";
  return text;
}

CString WritePath(LPCWSTR typed, LPCWSTR startXml) {
  CString path(typed ? typed : L"");
  // A colon is taken as the sign of a drive, so "C:\x.res" stays as typed while "x.res" is
  // resolved against the Start XML.
  if (path.IsEmpty() || path.Find(L':') >= 0) return path;
  return NxdMakeAbsolutePath(path, startXml);
}

int CheckFileName(LPCWSTR path, UINT checks) {
  return ValidateNameText(IdOfFile(path), 0, L"a resource file name", checks);
}

int Read(LPCWSTR path, Qz_ImageItemList& list, CString* error) {
  // The list is emptied before the file is read, so images it held are lost even when reading
  // fails.
  list.Clear();
  Qz_Buffer bytes;
  if (Qz_File::ReadFile(path, bytes) < 0) {
    if (error) error->Format(L"File: %s, %S", path, bytes.GetData());
    return 0;
  }
  if (list.SetStream(bytes) < 0) {
    if (error) error->Format(L"The image resource file is cut or damaged: %s", path);
    return 0;
  }
  return 1;
}

int Write(LPCWSTR path, const Qz_ImageItemList& list, CString* error) {
  CString folder = FolderOf(path);
  // The result of making the folder is not looked at; if it fails, the write below fails and
  // reports the reason.
  if (!folder.IsEmpty() && !Qz_Dir::IsDir(folder)) Qz_Dir::MakeDir(folder);
  Qz_Buffer bytes;
  SaveImageItems(&list, bytes, 1);
  if (Qz_File::WriteFile(path, bytes) < 0) {
    if (error) {
      // The code is fetched before the other calls, which could overwrite it.
      DWORD code = ::GetLastError();
      wchar_t* text = nullptr;
      ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, (LPWSTR)&text, 0, nullptr);
      error->Format(L"The image resource file cannot be written: %s\n%s", path, text ? text : L"");
      // The system allocated this text, so it is released with LocalFree; it stays null when no
      // message was found for the code.
      if (text) ::LocalFree(text);
    }
    return 0;
  }
  return 1;
}

int ExportImage(const Qz_ImageItem& image, LPCWSTR path) {
  return Qz_File::WriteFile(path, image.GetBytes()) >= 0 ? 1 : 0;
}

CString ExportName(const Qz_ImageItem& image) {
  CString ext(image.GetExt().GetString());
  // An extension that could not be part of a file name is replaced like an empty one: the ID
  // "logo" then gives "logo.bmp".
  if (ext.IsEmpty() || wcspbrk(ext, L"\\/:*?\"<>|")) ext = L"bmp";
  return CString(image.GetID().GetString()) + L"." + ext;
}

int ExportAll(const Qz_ImageItemList& list, LPCWSTR folder, CString* error) {
  if (!Qz_Dir::IsDir(folder)) Qz_Dir::MakeDir(folder);
  CString base = NxdWithBackslash(folder);
  int written = 0;
  for (int i = 0; i < list.Count(); ++i) {
    const Qz_ImageItem* image = list.GetAt(i);
    CString why;
    if (!CheckImageId(image->GetID(), &why)) {
      // Messages are appended to error, which is not cleared here, so the caller passes an empty
      // string. A failed image does not stop the rest; a result below list.Count() shows that some
      // are missing.
      if (error) *error += why + L"\n";
      continue;
    }
    CString path = base + ExportName(*image);
    if (ExportImage(*image, path)) ++written;
    else if (error) *error += L"File save error : " + path + L"\n";
  }
  return written;
}

Qz_DOMElement* ResourceOwner(Qz_XmlDOM* startXml, LPCWSTR group) {
  Qz_DOMElement* connect = startXml ? startXml->GetRootList().GetSafeItem(L"ConnectGroup") : nullptr;
  // An empty group answers the ConnectGroup, which may itself be null.
  if (!connect || !group || !*group) return connect;
  Qz_DOMElement* groups = connect->GetChildElement(L"AppGroups");
  for (int i = 0; groups && i < groups->GetChildElementCount(); ++i) {
    Qz_DOMElement* g = groups->GetChildElement(i);
    if (g->GetTag().CompareNoCase(L"AppGroup") == 0 && g->GetAttrStr(L"Prefix").CompareNoCase(group) == 0) return g;
  }
  return nullptr;
}

Qz_DOMElement* SetResourceElement(Qz_XmlDOM* startXml, LPCWSTR group, LPCWSTR url) {
  Qz_DOMElement* owner = ResourceOwner(startXml, group);
  if (!owner) return nullptr;
  // An owner without content may be of the empty kind and has to become a normal element before
  // "Resource" is added beneath it.
  if (owner->GetType() == QZ_NODE_EMPTY) owner->SetType(QZ_NODE_ELEMENT);
  Qz_DOMElement* resource = owner->GetChildElement(L"Resource");
  if (!resource) resource = owner->AddChildElement(QZ_NODE_EMPTY, L"Resource");
  if (!resource) return nullptr;
  resource->AddAttrStr(L"Url", url);
  resource->AddAttrStr(L"Ext", L"res");
  resource->AddAttrStr(L"Version", L"1000");
  return resource;
}

}  // namespace NxdImageResource
