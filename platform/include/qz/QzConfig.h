// Settings files of QzClassLib320U: the sections of "key=value" lines of an
// INF or INI file.
#pragma once

#include <qz/QzBaseLib.h>
#include <qz/QzClassExport.h>

// "[section]" lines start a section; "key=value" lines (both trimmed, a
// quoted value unquoted) belong to the section above them, lines before the
// first section to a section named "". ";" starts a comment, at the start
// of a line or after a value (outside quotes). Section and key names are
// compared without case; a repeated section continues the first one and a
// repeated key replaces the value in place. Copies are independent.
class QZCLASS_API Qz_Config {
 public:
  Qz_Config();
  Qz_Config(const Qz_Config& other);
  Qz_Config& operator=(const Qz_Config& other);
  ~Qz_Config();

  // Replace the contents. A file with a UTF-16 (either byte order) or UTF-8
  // byte-order mark is read in that form, any other in the ANSI code page. Answer 1, or 0
  // (the settings left empty) for a file that cannot be read.
  int Load(const wchar_t* path);
  int LoadText(const wchar_t* text);
  void Clear();

  int GetSectionCount() const;
  // "" outside the sections.
  const Qz_WString& GetSectionName(int i) const;
  // -1 when absent.
  int FindSection(const wchar_t* name) const;
  // "" when the section or the key is absent.
  const Qz_WString& GetValue(const wchar_t* section, const wchar_t* key) const;
  const Qz_WString& GetValue(int section, const wchar_t* key) const;
  // The keys of section i in file order (0 and "" outside).
  int GetKeyCount(int i) const;
  const Qz_WString& GetKey(int i, int j) const;

 private:
  struct Section;
  Section* GetSection(int i) const;
  Section* AddSection(const Qz_WString& name);
  Qz_PtrList m_sections;  // Section*, owned
};
