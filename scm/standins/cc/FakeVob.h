// The fake VOB of the ClearCase stand-ins: elements (files and folders) with
// their version number and check-out (user, host, reserved, the file's hash
// at check-out), and the views (their root folders, snapshot or dynamic),
// kept in "ccvob.ini" in QZ_STANDIN_DIR so that the automation server and
// the programs agree.
//
// ccvob.ini: section [Views], "<root folder>=snapshot|dynamic"; one section
// "E:<full path>" per element: Kind (file, folder), Version, CheckedOut,
// User, Host, Reserved, Hash, Changed (a folder whose names changed while
// checked out).
//
// The identity of a check-out is the process's user and computer, or
// QZ_FAKECC_USER and QZ_FAKECC_HOST when set.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace fakecc {

struct Element {
  bool exists = false;
  bool folder = false;
  long version = 0;
  bool checkedOut = false;
  bool reserved = false;
  bool changed = false;  // a folder's names changed while checked out
  std::wstring user, host, hash;
};

std::wstring VobFile();  // empty when QZ_STANDIN_DIR is unset
std::wstring Normal(const std::wstring& path);  // backslashes, no trailing one
std::wstring FolderOf(const std::wstring& path);
std::wstring NameOf(const std::wstring& path);
std::wstring CurrentUser();
std::wstring CurrentHost();

// The root of the view holding path (empty when none) and whether it is a snapshot view.
std::wstring ViewOf(const std::wstring& path, bool* snapshot = nullptr);
Element Read(const std::wstring& path);
void Write(const std::wstring& path, const Element& element);
void Erase(const std::wstring& path);
// The hash of the file's bytes (a folder's is empty).
std::wstring HashOf(const std::wstring& path);
// Whether the checked-out file differs from the version it was checked out from.
bool Differs(const std::wstring& path, const Element& element);
// Checked out by this user (on any computer).
bool IsMine(const Element& element);

// The operations of the programs and the automation server; "" done, else
// the error text. Each needs path in a view.
std::wstring CheckOut(const std::wstring& path, bool reserved);
std::wstring CheckIn(const std::wstring& path);
// keepCopy: the private file is kept as "<path>.keep".
std::wstring UnCheckOut(const std::wstring& path, bool keepCopy);
// A new element, checked out reserved; its folder must be a checked-out
// element, or with makePath the folders up to the view's root become
// elements (checked out) and the first existing one is checked out.
std::wstring MakeElement(const std::wstring& path, bool makePath);
// The name goes from its checked-out folder.
std::wstring RemoveName(const std::wstring& path);
std::wstring RemoveElement(const std::wstring& path);

}  // namespace fakecc
