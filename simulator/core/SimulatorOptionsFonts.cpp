/*
 * Finds the options file, reads its text and turns its font rows into a table that can be searched
 * by id. The text comes from disk or, failing that, from the embedded copy, and is parsed twice:
 * once for the option values, once to see whether font_info is there at all. Rows are filled only
 * when both succeed.
 */
#include "SimulatorOptionsFonts.h"

#include <NxdOptions.h>
#include <qz/QzFile.h>
#include <qz/QzXml.h>

#include <cwchar>

namespace {

// The document's top-level options element has a font_info child.
bool HasFontInfo(const char* bytes, int length) {
  Qz_XmlDOM dom(65001);
  if (!dom.LoadXML(bytes, length)) return false;
  const Qz_DOMElement* options = dom.GetRootList().GetSafeItem(L"options");
  return options && options->GetChildElement(L"font_info") != nullptr;
}

}  // namespace

const SimulatorFontRow* SimulatorFontTable::Find(const wchar_t* id) const {
  // The pointer returned points into rows, so it is good only until the table is loaded again.
  for (const SimulatorFontRow& r : rows)
    if (_wcsicmp(r.Id.c_str(), id) == 0) return &r;
  return nullptr;
}

std::wstring SimulatorOptionsPath(const std::wstring& execPath, const std::wstring& programPath) {
  std::wstring folder = execPath;
  if (folder.empty()) {
    // With "C:\App\sim.exe" the folder is "C:\App\"; a program path without a backslash leaves the
    // bare file name.
    size_t slash = programPath.rfind(L'\\');
    folder = slash == std::wstring::npos ? L"" : programPath.substr(0, slash + 1);
  }
  if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
  return folder + L"nxd_options.xml";
}

int SimulatorLoadOptionsFonts(const std::wstring& path, const std::string& embedded, SimulatorFontTable& table) {
  // Cleared first, so a failed load leaves no rows of an earlier one.
  table = SimulatorFontTable();
  Qz_Buffer file;
  std::string bytes;
  if (Qz_File::ReadFile(path.c_str(), file) >= 0) bytes.assign(file.GetData(), file.GetLength());
  else if (!embedded.empty()) bytes = embedded;
  else return 0;
  NxdOptionsPlace place;
  NxdOptions options;
  if (!ReadOptionsXml(bytes.data(), (int)bytes.size(), place, options, nullptr)) return 0;
  if (!HasFontInfo(bytes.data(), (int)bytes.size())) return 1;
  table.made = true;
  for (int r = 0; r < kStyleRowCount; ++r) {
    const std::wstring* row = options.fontRows[r];
    table.rows.push_back({NxdStyleRowId(r), row[kColName], row[kColSize], row[kColBold], row[kColItalic],
                          row[kColUnderline], row[kColStrikeout], row[kColForeColor], row[kColBackColor]});
  }
  return 1;
}
