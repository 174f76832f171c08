// Where the layout window draws a format: the fixed areas, the rectangles
// of column headers, cells, band labels and sub cells, the hit test and the
// arithmetic of the scroll bars. Plain arithmetic on the format and the
// grid component's settings; the window keeps one.
#pragma once

#include "QzGridCtseForm.h"

#include <windows.h>

struct GridLayoutSettings {
  int componentWidth = 80;
  int componentHeight = 100;
  int headRowHeight = 17;
  int bodyRowHeight = 17;
};

// A fixed-area scroll window as the geometry places it.
struct GridFixedBar {
  int shown = 0;
  RECT place = {0, 0, 0, 0};
  int rangeMax = 0, page = 0;
  int backStep = 0, forwardStep = 0;
  int pos = 0;
};

class QzGridCtseGeometry {
 public:
  enum { LABEL_RIGHT = 48, HEADER_BOTTOM = 16, BAR = 17 };

  void SetForm(const QzGridCtseForm* form) { m_form = form; }
  const QzGridCtseForm* GetForm() const { return m_form; }
  GridLayoutSettings& Settings() { return m_settings; }
  const GridLayoutSettings& Settings() const { return m_settings; }
  void SetClient(const RECT& client) { m_client = client; }
  const RECT& GetClient() const { return m_client; }
  // Whether the window's own scroll bars are in use.
  void SetWindowScroll(int horz, int vert)
  {
      m_horzInUse = horz;
      m_vertInUse = vert;
  }
  int HorzInUse() const { return m_horzInUse; }
  int VertInUse() const { return m_vertInUse; }
  GridFixedBar& HorzBar() { return m_hbar; }
  GridFixedBar& VertBar() { return m_vbar; }
  const GridFixedBar& HorzBar() const { return m_hbar; }
  const GridFixedBar& VertBar() const { return m_vbar; }

  // The fixed-area boundaries, recomputed at every paint; the two bars are
  // placed with them.
  void UpdateFixedAreas();
  int L() const { return m_L; }
  int R() const { return m_R; }
  int S() const { return m_S; }
  int T() const { return m_T; }
  int B() const { return m_B; }
  int H() const { return m_H; }

  // Rectangles in client pixels; 0 when the item does not exist or lies
  // wholly outside its area.
  int GetColumnRect(int column, RECT& r) const;
  int GetHeaderRect(int column, RECT& r) const;
  int GetCellRect(int band, int index, RECT& r) const;
  int GetSubCellRect(int band, int colOffset, int rowOffset, const Qz_GridCell& sub, RECT& r) const;
  // The item under a point: 1 with band and index, else 0 with (-2, -2).
  int HitTest(int x, int y, int& band, int& index) const;
  int PtInItem(int x, int y, int band, int index) const;

  // The window's scroll bars: whether needed, maximum and page.
  int HorzScrollNeeded(int& maximum, int& page) const;
  int VertScrollNeeded(int& maximum, int& page) const;

 private:
  int ScrollX() const { return m_horzInUse && m_form ? m_form->GetScrollX() : 0; }
  int ScrollY() const { return m_vertInUse && m_form ? m_form->GetScrollY() : 0; }
  int SummaryTop() const;
  int BandRect(int band, int row, int rowspan, int& top, int& bottom) const;
  int ClipMiddle(int firstColumn, RECT& r) const;
  int ClipBody(RECT& r) const;
  int ColumnsSpan(int col, int colspan, int& left, int& right) const;
  void PlaceHorzBar();
  void PlaceVertBar();

  const QzGridCtseForm* m_form = nullptr;
  GridLayoutSettings m_settings;
  RECT m_client = {0, 0, 400, 300};
  int m_horzInUse = 0, m_vertInUse = 0;
  int m_L = -1, m_R = -1, m_S = 0, m_T = -1, m_B = -1, m_H = -1;
  GridFixedBar m_hbar, m_vbar;
};
