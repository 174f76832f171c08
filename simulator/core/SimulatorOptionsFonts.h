// The text styles of the options file "nxd_options.xml" as the simulator
// keeps them: twelve rows (General ... XmlValue), each with the attribute
// texts name, size, bold, italic, underline, strikeout, forecolor and
// backcolor. The file is read by the designer's own options reader.
#pragma once
#include <string>
#include <vector>

struct SimulatorFontRow {
  std::wstring Id, name, size, bold, italic, underline, strikeout, forecolor, backcolor;
};

struct SimulatorFontTable {
  bool made = false;  // false: the options held no text styles
  std::vector<SimulatorFontRow> rows;
  const SimulatorFontRow* Find(const wchar_t* id) const;
};

// The folder of the file: the registry's SExecPath, else the program's own folder.
std::wstring SimulatorOptionsPath(const std::wstring& execPath, const std::wstring& programPath);

// Reads the file at path; when it cannot be read, the embedded copy (empty:
// none). 1 when a document was read (the table is made only when it has an
// options element with font_info); 0 when there was nothing to read or the
// text is not XML (no table; the embedded copy is not taken then).
int SimulatorLoadOptionsFonts(const std::wstring& path, const std::string& embedded, SimulatorFontTable& table);
