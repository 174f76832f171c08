// Inside the layer: path and filter helpers that documents, templates, the
// document manager and the shell registration share.
#pragma once
#include "mfclayer/doc.h"

namespace afxdoc {

// The full path of path (path itself when it cannot be resolved).
CString FullPathOf(LPCWSTR path);
// The file name part after the last '\' or '/'.
CString FileNameOf(const CString& path);
// ".ext" of the file name, or empty.
CString ExtensionOf(const CString& path);

// Each extension (".ext") of a template's filter extension, which may list
// several separated by ';' (with or without a leading '*').
template <typename Fn>
void ForEachFilterExtension(const CDocTemplate* docTemplate, Fn fn) {
  CString exts;
  if (!docTemplate->GetDocString(exts, CDocTemplate::filterExt)) return;
  int start = 0;
  for (CString ext = exts.Tokenize(L";", start); start >= 0; ext = exts.Tokenize(L";", start)) {
    ext.Trim();
    ext.TrimLeft(L'*');
    if (ext.GetLength() > 1 && ext[0] == L'.') fn(ext);
  }
}

}  // namespace afxdoc
