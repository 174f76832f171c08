// The file-type icons the project tree takes its files' icons from: a
// small (16 by 16) and a large (32 by 32) image list with one lower-case
// key per icon ("*" the generic file, "." a folder).
#pragma once
#include <mfclayer.h>

#include <commctrl.h>

#include <vector>

struct ShellIconRecord {
  HICON large = nullptr;
  HICON small = nullptr;
  CString typeName;  // the shell's name of the file type, or empty
  void Destroy();
};

class CShellList {
 public:
  CShellList() = default;
  ~CShellList();
  CShellList(const CShellList&) = delete;
  CShellList& operator=(const CShellList&) = delete;

  // Empties the keys, makes both lists again and adds "*" (icon 0 of
  // shell32.dll) and "." (its icon 3).
  BOOL Init();
  // The icons at that index of that file.
  static ShellIconRecord ExtractIcons(const CString& file, int index);
  // The shell's icons and type name of a path as a file of normal attributes,
  // whether it exists or not; a missing icon is the list's first one.
  ShellIconRecord GetFileIcons(const CString& path) const;
  // Appends the icons under key; the new entry's index, -1 when it fails.
  int AddIcons(const ShellIconRecord& icons, const CString& key);
  // The index of the key turned to lower case, or -1.
  int FindKey(const CString& key) const;

  HIMAGELIST SmallList() const { return m_small; }
  HIMAGELIST LargeList() const { return m_large; }
  int Count() const { return (int)m_keys.size(); }

 private:
  void Free();

  std::vector<CString> m_keys;
  HIMAGELIST m_small = nullptr;
  HIMAGELIST m_large = nullptr;
};
