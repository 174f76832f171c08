/*
 * Reads a dialog's own size from its form file and puts it in place of each side asked for as 0.
 * The read gives -1 for a side it cannot supply and the second step keeps that -1, so a failed
 * read needs no case of its own.
 */
#include "QzDialogFormSize.h"

#include <qz/QzXml.h>

#include <fstream>
#include <iterator>

namespace {

long PositiveOf(const Qz_DOMElement& form, const wchar_t* name) {
  const Qz_WString text = form.GetAttrStr(name);
  const long n = text.IsEmpty() ? -1 : (long)text.ToInteger();
  return n > 0 ? n : -1;
}

}  // namespace

int QzReadFormSize(const std::wstring& path, long& width, long& height) {
  // Set before the first early return, so no failure leaves the caller's old values standing.
  width = height = -1;
  if (path.empty()) return 0;
  std::ifstream in(path.c_str(), std::ios::binary);
  if (!in) return 0;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.empty()) return 0;
  Qz_XmlDOM doc;
  if (doc.LoadXML(bytes.data(), (int)bytes.size()) <= 0) return 0;
  const Qz_DOMElement* form = doc.FindTagRecurs(L"Form");
  if (!form) return 0;
  width = PositiveOf(*form, L"Width");
  height = PositiveOf(*form, L"Height");
  return 1;
}

void QzDialogClientSize(int& width, int& height, long formWidth, long formHeight) {
  // A negative size is not 0, so it passes through unchanged.
  if (width == 0) width = formWidth > 0 ? formWidth : -1;
  if (height == 0) height = formHeight > 0 ? formHeight : -1;
}
