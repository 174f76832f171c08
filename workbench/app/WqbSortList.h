// The sortable report list of the service-selection dialogs and its header,
// which draws an arrow on the sorted column and keeps its column widths.
#pragma once
#include <mfclayer.h>

#include <vector>

// The two one-pixel lines of the sort arrow of a header item whose
// rectangle (item coordinates, top 0) has right edge right and bottom
// bottom: up for ascending, down for descending. Each line is a polyline of
// two or three points; LineTo leaves out each line's last point.
struct SortArrowLines {
  POINT highlight[3];
  int highlightCount;
  POINT shadow[3];
  int shadowCount;
};
SortArrowLines SortArrowGeometry(int right, int bottom, int ascending);
// The rectangle a header item's text is drawn in: the pressed offset, the
// arrow's room on the sorted column and a quarter of the height each side.
RECT SortHeaderTextRect(const RECT& item, int pressed, int sorted);

// A file in memory for an archive: what is written is read back from the
// start.
class CBufferFile : public CFile {
 public:
  CBufferFile() = default;
  CBufferFile(const BYTE* data, UINT length) : m_data(data, data + length) {}
  UINT Read(void* buffer, UINT count) override;
  BOOL Write(const void* buffer, UINT count) override;
  ULONGLONG GetLength() const override { return m_data.size(); }
  ULONGLONG GetPosition() const override { return m_at; }
  BOOL Flush() override { return TRUE; }
  void Close() override {}
  void Abort() override {}
  const std::vector<BYTE>& Data() const { return m_data; }

 private:
  std::vector<BYTE> m_data;
  size_t m_at = 0;
};

class CSortHeaderCtrl : public CHeaderCtrl {
 public:
  void SetSortArrow(int column, BOOL ascending);
  int SortColumn() const { return m_sortColumn; }
  // Storing writes the item count and each item's width; loading applies
  // the widths only when the count is the header's own.
  void Serialize(CArchive& ar);
  void DrawItem(LPDRAWITEMSTRUCT dis) override;

 protected:
  int m_sortColumn = -1;
  BOOL m_ascending = TRUE;
};

// A report list that sorts its rows by a clicked column (numbers, dates
// dd/mm/yyyy or texts); each row keeps its cell texts.
class CSortListCtrl : public CListCtrl {
 public:
  // "title,width;title,width..."; TRUE when every column was inserted.
  BOOL SetHeadings(const wchar_t* text);
  int AddItem(const wchar_t* text);
  void Sort(int column, BOOL ascending);
  int SortColumn() const { return m_sortColumn; }
  BOOL SortAscending() const { return m_ascending; }
  CSortHeaderCtrl& Header() { return m_header; }
  // The header's widths kept in the application's profile under the
  // section, entry "ColumnWidths"; loading keeps the widths it has unless
  // the record is of its own column count.
  void SaveColumnWidths(const wchar_t* section);
  void LoadColumnWidths(const wchar_t* section);

 protected:
  void PreSubclassWindow() override;
  afx_msg BOOL OnColumnClick(NMHDR* nm, LRESULT* result);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()
  static int CALLBACK Compare(LPARAM a, LPARAM b, LPARAM self);
  void AttachHeader();

  CSortHeaderCtrl m_header;
  int m_columns = 0;
  int m_sortColumn = -1;
  BOOL m_ascending = TRUE;
};
