// The stand-in spreadsheet's files (see FakeWorkbookFiles.h).
#include "FakeWorkbookFiles.h"

#include <windows.h>
#include <zlib.h>

#include <cstdio>
#include <tuple>

namespace fakeexcel {

// Saves a book held in memory as an xlsx package, a sheet as CSV, or a summary of the book as an
// ini file. SaveXlsx builds the XML parts as strings, lets Styles gather the fonts while SheetXml
// renders the cells, and packs the parts with ZipWriter; the styles part must therefore come after
// the sheets. All three savers build the full content in memory and hand it to WriteWhole at the
// end. Rows and columns count from 0 in memory and from 1 in the files.
bool FakeFont::operator<(const FakeFont& o) const {
  // Fonts are map keys in Styles, and two count as the same only when all six fields agree. A
  // field added to the font must go into both ties, or cells differing only in it would share a
  // format.
  return std::tie(name, size, bold, italic, strikethrough, color) <
         std::tie(o.name, o.size, o.bold, o.italic, o.strikethrough, o.color);
}

// The highest used row plus one, not the number of filled rows: a single cell at row index 4 gives
// 5, and an empty sheet gives 0.
int FakeSheet::RowCount() const {
  int rows = 0;
  for (const auto& c : cells)
    if (c.first.first + 1 > rows) rows = c.first.first + 1;
  return rows;
}

// Looks at every cell, because the map is ordered by row first and its last cell need not be in
// the last column.
int FakeSheet::ColumnCount() const {
  int columns = 0;
  for (const auto& c : cells)
    if (c.first.second + 1 > columns) columns = c.first.second + 1;
  return columns;
}

std::wstring CellAddress(int row, int column) {
  std::wstring letters;
  // Letters are base 26 without a zero digit, hence the n - 1. For column 27, n is 28: 27 % 26 = 1
  // gives "B", then n = 27 / 26 = 1 gives "A", so the letters are "AB".
  for (int n = column + 1; n > 0; n = (n - 1) / 26) letters.insert(letters.begin(), (wchar_t)(L'A' + (n - 1) % 26));
  return letters + std::to_wstring(row + 1);
}

// The reverse of CellAddress, taking small letters too. The outputs are set only on success; a
// refused text leaves them as they were.
bool ParseCellAddress(const std::wstring& text, int& row, int& column) {
  size_t i = 0;
  long col = 0, r = 0;
  for (; i < text.size() && iswalpha(text[i]); ++i) {
    // For "AB5" the column goes 1, then 1 * 26 + 2 = 28, which becomes index 27 at the end; the
    // row becomes index 4.
    col = col * 26 + (towupper(text[i]) - L'A' + 1);
    // Testing the limit inside the loop keeps a long run of letters from overflowing. The row loop
    // below does the same.
    if (col > 16384) return false;
  }
  // Letters alone or digits alone are no address.
  if (i == 0 || i == text.size()) return false;
  for (; i < text.size(); ++i) {
    if (!iswdigit(text[i])) return false;
    r = r * 10 + (text[i] - L'0');
    if (r > 1048576) return false;
  }
  // Rows count from 1 in an address, so "A0" is refused.
  if (r < 1) return false;
  row = (int)r - 1;
  column = (int)col - 1;
  return true;
}

// The first call measures and the second converts. Passing the length leaves the terminating null
// out of the count, and the early return is needed because the API fails on a length of 0.
std::string Utf8(const std::wstring& text) {
  if (text.empty()) return std::string();
  int bytes = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), (int)text.size(), nullptr, 0, nullptr, nullptr);
  std::string out(bytes, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), (int)text.size(), out.data(), bytes, nullptr, nullptr);
  return out;
}

namespace {

// Text as XML character data or attribute value; characters XML 1.0 cannot
// hold are left out.
std::string Xml(const std::wstring& text) {
  std::wstring kept;
  for (wchar_t c : text)
    if (c >= 0x20 || c == L'\t' || c == L'\n' || c == L'\r') kept += c;
  std::string out;
  // Works byte by byte on UTF-8, where the bytes of a multi-byte character are all 0x80 or above
  // and cannot be mistaken for one of the characters escaped here.
  for (char c : Utf8(kept)) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      // A parser turns a literal carriage return into a line feed; the character reference keeps
      // it.
      case '\r': out += "&#13;"; break;
      default: out += c;
    }
  }
  return out;
}

// At most ten significant digits and no trailing zeros: 8.43 gives "8.43" and 12.0 gives "12".
std::string Number(double value) {
  char text[64];
  snprintf(text, sizeof(text), "%.10g", value);
  return text;
}

// The whole bytes to path through a temporary file beside it.
bool WriteWhole(const std::wstring& path, const std::string& bytes) {
  std::wstring temp = path + L".part";
  HANDLE h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool ok = WriteFile(h, bytes.data(), (DWORD)bytes.size(), &written, nullptr) && written == bytes.size();
  // The flush stands first so that it runs even after a short write, and its failure counts as
  // well.
  ok = FlushFileBuffers(h) && ok;
  // The file was opened without sharing, so it must be closed before it can be moved.
  CloseHandle(h);
  // The old file at path is replaced only here, after everything is written; on an earlier failure
  // it stays as it was and the temporary file is deleted.
  if (ok) ok = MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  if (!ok) DeleteFileW(temp.c_str());
  return ok;
}

// A zip archive of deflated entries.
class ZipWriter {
 public:
  // Nothing is appended until the data is compressed, so a failed entry leaves the archive as it
  // was.
  bool Add(const std::string& name, const std::string& data) {
    std::string packed;
    if (!Deflate(data, packed)) return false;
    uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(data.data()), (uInt)data.size());
    // The offset is the archive's length before the local header is appended, which is where the
    // central directory must point.
    Entry e{name, (uint32_t)crc, (uint32_t)packed.size(), (uint32_t)data.size(), (uint32_t)m_bytes.size()};
    Put32(m_bytes, 0x04034b50);
    Header(m_bytes, e);
    m_bytes += name;
    m_bytes += packed;
    m_entries.push_back(e);
    return true;
  }
  // Lays the central directory after the entries, followed by the end record, which gives the
  // directory's size and its start, m_bytes.size(). Entry counts are 16 bits wide there, sizes and
  // offsets 32.
  std::string Finish() {
    std::string central;
    for (const Entry& e : m_entries) {
      Put32(central, 0x02014b50);
      Put16(central, 20);  // made by
      Header(central, e);
      Put16(central, 0);  // comment
      Put16(central, 0);  // disk
      Put16(central, 0);  // internal attributes
      Put32(central, 0);  // external attributes
      Put32(central, e.offset);
      central += e.name;
    }
    std::string out = m_bytes + central;
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, (uint16_t)m_entries.size());
    Put16(out, (uint16_t)m_entries.size());
    Put32(out, (uint32_t)central.size());
    Put32(out, (uint32_t)m_bytes.size());
    Put16(out, 0);
    return out;
  }

 private:
  struct Entry {
    std::string name;
    uint32_t crc, packed, size, offset;
  };
  // Low byte first, as zip requires: 0x0800 is written as 00 08. Put32 likewise writes its low
  // half first.
  static void Put16(std::string& s, uint16_t v) {
    s += (char)(v & 0xFF);
    s += (char)(v >> 8);
  }
  static void Put32(std::string& s, uint32_t v) {
    Put16(s, (uint16_t)(v & 0xFFFF));
    Put16(s, (uint16_t)(v >> 16));
  }
  // The fields shared by the local and the central header (from "version needed").
  static void Header(std::string& s, const Entry& e) {
    Put16(s, 20);      // version needed
    Put16(s, 0x0800);  // names in UTF-8
    Put16(s, 8);       // deflate
    Put16(s, 0);       // time 00:00
    // The year counts from 1980 in the top seven bits, then four bits of month and five of day.
    // Being fixed, it keeps the clock out of the archive's bytes.
    Put16(s, (uint16_t)((46 << 9) | (1 << 5) | 1));  // 2026-01-01
    Put32(s, e.crc);
    Put32(s, e.packed);
    Put32(s, e.size);
    Put16(s, (uint16_t)e.name.size());
    Put16(s, 0);  // extra
  }
  static bool Deflate(const std::string& in, std::string& out) {
    z_stream z = {};
    // The negative window size asks for raw deflate data without the zlib header and checksum, as
    // a zip entry needs.
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
    // The bound is large enough for the whole output, so a single deflate call can finish the
    // stream.
    out.resize(deflateBound(&z, (uLong)in.size()));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = (uInt)in.size();
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = (uInt)out.size();
    int rc = deflate(&z, Z_FINISH);
    // Cuts the buffer down to what was produced; total_out must be read before deflateEnd.
    out.resize(z.total_out);
    deflateEnd(&z);
    return rc == Z_STREAM_END;
  }
  std::string m_bytes;
  std::vector<Entry> m_entries;
};

const char kMain[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char kRel[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const char kHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";

// The cell formats of a book: one per font used (index 0 the default).
struct Styles {
  std::map<FakeFont, int> index;
  std::vector<FakeFont> fonts{FakeFont()};
  // Gives each distinct font its own number: the first font asked for gets 1, a different one 2,
  // and the first again 1.
  int Of(const FakeFont& f) {
    auto found = index.find(f);
    if (found != index.end()) return found->second;
    fonts.push_back(f);
    return index[f] = (int)fonts.size() - 1;
  }
  std::string Xml() const {
    std::string out = std::string(kHead) + "<styleSheet xmlns=\"" + kMain + "\"><fonts count=\"" +
                      std::to_string(fonts.size()) + "\">";
    for (const FakeFont& f : fonts) {
      char rgb[16];
      // The color has red in its low byte, while the file wants alpha, red, green, blue: 0x0000FF
      // comes out as "FFFF0000".
      snprintf(rgb, sizeof(rgb), "FF%02X%02X%02X", (unsigned)(f.color & 0xFF), (unsigned)((f.color >> 8) & 0xFF),
               (unsigned)((f.color >> 16) & 0xFF));
      out += "<font>";
      if (f.bold) out += "<b/>";
      if (f.italic) out += "<i/>";
      if (f.strikethrough) out += "<strike/>";
      // The qualified name is needed because the member Xml hides the function of that name.
      out += "<sz val=\"" + Number(f.size) + "\"/><color rgb=\"" + rgb + "\"/><name val=\"" + fakeexcel::Xml(f.name) +
             "\"/></font>";
    }
    // The format reserves the first two fills for these patterns, so both are written although the
    // cells use only fill 0.
    out += "</fonts><fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
           "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
           "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
           "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
           "<cellXfs count=\"" +
           std::to_string(fonts.size()) + "\">";
    // Format i uses font i, so the number from Of serves as the cell's style index.
    for (size_t i = 0; i < fonts.size(); ++i)
      out += "<xf numFmtId=\"0\" fontId=\"" + std::to_string(i) + "\" fillId=\"0\" borderId=\"0\" xfId=\"0\"" +
             (i ? " applyFont=\"1\"" : "") + "/>";
    out += "</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
           "</styleSheet>";
    return out;
  }
};

std::string SheetXml(const FakeSheet& sheet, Styles& styles) {
  std::string out = std::string(kHead) + "<worksheet xmlns=\"" + kMain + "\" xmlns:r=\"" + kRel + "\">";
  // The columns must come before sheetData, and an empty cols element is not allowed.
  if (!sheet.widths.empty()) {
    out += "<cols>";
    for (const auto& w : sheet.widths) {
      std::string n = std::to_string(w.first + 1);
      out += "<col min=\"" + n + "\" max=\"" + n + "\" width=\"" + Number(w.second) + "\" customWidth=\"1\"/>";
    }
    out += "</cols>";
  }
  out += "<sheetData>";
  int row = -1;
  for (const auto& c : sheet.cells) {  // ordered by row, then column
    // Relies on the map's order to open each row once: cells (0,0), (0,2) and (3,1) give row 1
    // with A1 and C1, then row 4 with B4.
    if (c.first.first != row) {
      if (row >= 0) out += "</row>";
      row = c.first.first;
      out += "<row r=\"" + std::to_string(row + 1) + "\">";
    }
    // Asking for the style number also registers the font, so this must run before Styles::Xml.
    out += "<c r=\"" + Utf8(CellAddress(c.first.first, c.first.second)) + "\" s=\"" +
           std::to_string(styles.Of(c.second.font)) + "\"";
    // A cell without text is still written, so that its format is kept.
    if (c.second.text.empty())
      out += "/>";
    else
      out += " t=\"inlineStr\"><is><t xml:space=\"preserve\">" + Xml(c.second.text) + "</t></is></c>";
  }
  if (row >= 0) out += "</row>";
  out += "</sheetData></worksheet>";
  return out;
}

}  // namespace

bool SaveXlsx(const FakeBook& book, const std::wstring& path) {
  Styles styles;
  ZipWriter zip;
  std::string types = std::string(kHead) +
                      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                      "<Override PartName=\"/xl/workbook.xml\" "
                      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
                      "<Override PartName=\"/xl/styles.xml\" "
                      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>";
  std::string sheets, rels = std::string(kHead) + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  std::vector<std::string> parts;
  for (size_t i = 0; i < book.sheets.size(); ++i) {
    std::string n = std::to_string(i + 1);
    types += "<Override PartName=\"/xl/worksheets/sheet" + n +
             ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
    // The same number names the part, the sheetId and the relationship, which ties the workbook's
    // entry to its worksheet file.
    sheets += "<sheet name=\"" + Xml(book.sheets[i]->name) + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
    rels += "<Relationship Id=\"rId" + n +
            "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
            "Target=\"worksheets/sheet" +
            n + ".xml\"/>";
    parts.push_back(SheetXml(*book.sheets[i], styles));
  }
  types += "</Types>";
  // The styles take the id after the last sheet's, so with three sheets they are rId4.
  rels += "<Relationship Id=\"rId" + std::to_string(book.sheets.size() + 1) +
          "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
          "Target=\"styles.xml\"/></Relationships>";
  std::string workbook = std::string(kHead) + "<workbook xmlns=\"" + kMain + "\" xmlns:r=\"" + kRel +
                         "\"><bookViews><workbookView activeTab=\"" + std::to_string(book.active) +
                         "\"/></bookViews><sheets>" + sheets + "</sheets></workbook>";
  std::string root = std::string(kHead) +
                     "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                     "<Relationship Id=\"rId1\" "
                     "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
                     "Target=\"xl/workbook.xml\"/></Relationships>";
  // The chain stops at the first entry that fails, and the disk is not touched before the final
  // WriteWhole.
  bool ok = zip.Add("[Content_Types].xml", types) && zip.Add("_rels/.rels", root) &&
            zip.Add("xl/workbook.xml", workbook) && zip.Add("xl/_rels/workbook.xml.rels", rels);
  for (size_t i = 0; ok && i < parts.size(); ++i)
    ok = zip.Add("xl/worksheets/sheet" + std::to_string(i + 1) + ".xml", parts[i]);
  ok = ok && zip.Add("xl/styles.xml", styles.Xml());
  return ok && WriteWhole(path, zip.Finish());
}

// Writes the full rectangle up to the last used row and column, with empty fields for missing
// cells. An empty sheet gives an empty file.
bool SaveSheetCsv(const FakeSheet& sheet, const std::wstring& path) {
  std::string out;
  int rows = sheet.RowCount(), columns = sheet.ColumnCount();
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      if (c) out += ',';
      auto found = sheet.cells.find({r, c});
      std::string text = found == sheet.cells.end() ? std::string() : Utf8(found->second.text);
      // Only a field with a comma, quote or line break is quoted, with inner quotes doubled: a"b
      // becomes "a""b".
      if (text.find_first_of(",\"\r\n") == std::string::npos) {
        out += text;
        continue;
      }
      out += '"';
      for (char ch : text) out += ch == '"' ? std::string("\"\"") : std::string(1, ch);
      out += '"';
    }
    out += "\r\n";
  }
  return WriteWhole(path, out);
}

// The section and key names must match those ReadBookIni looks for. It takes the sheet count from
// [Book] and the rest from the [SheetN] sections.
bool SaveBookIni(const FakeBook& book, const std::wstring& path) {
  std::string out = "[Book]\r\nName=" + Utf8(book.name) + "\r\nSheets=" + std::to_string(book.sheets.size()) + "\r\n";
  for (size_t i = 0; i < book.sheets.size(); ++i)
    out += "Sheet" + std::to_string(i + 1) + "=" + Utf8(book.sheets[i]->name) + "\r\n";
  for (size_t i = 0; i < book.sheets.size(); ++i) {
    const FakeSheet& s = *book.sheets[i];
    out += "\r\n[Sheet" + std::to_string(i + 1) + "]\r\nName=" + Utf8(s.name) + "\r\nRows=" +
           std::to_string(s.RowCount()) + "\r\nColumns=" + std::to_string(s.ColumnCount()) + "\r\n";
    // Columns are numbered from 1 in the key: a width of 12.5 for column 0 gives "Width1=12.5".
    for (const auto& w : s.widths) out += "Width" + std::to_string(w.first + 1) + "=" + Number(w.second) + "\r\n";
    std::string bold, fonts;
    for (const auto& c : s.cells) {
      if (!c.second.font.bold) continue;
      // ReadBookIni splits this list at blanks, which cell addresses never contain.
      if (!bold.empty()) bold += ' ';
      bold += Utf8(CellAddress(c.first.first, c.first.second));
    }
    out += "Bold=" + bold + "\r\n";
  }
  return WriteWhole(path, out);
}

}  // namespace fakeexcel
