// The grid tests' owner window (it records the grid's notifications and
// answers them as a test says) and a grid that records its drag start.
#pragma once
#include <qz/QzGridWnd.h>

#include <VqTestSupport.h>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace gridtest {

// QZGM_CELLCHANGED in the log.
const int kChanged = QZGM_CELLCHANGED;

struct Event {
  int code;
  int row;
  int col;
  DWORD flags;
  std::wstring text;
  bool operator==(const Event& o) const { return code == o.code && row == o.row && col == o.col; }
};

inline std::wstring Describe(const std::vector<Event>& log)
{
  std::wstring s;
  for (const Event& e : log) s += std::to_wstring(e.code) + L"(" + std::to_wstring(e.row) + L"," + std::to_wstring(e.col) + L") ";
  return s;
}

class Owner : public CWnd {
 public:
  std::vector<Event> log;
  // The answer to a notification (0 when not set).
  std::function<LRESULT(int code, NM_GRIDVIEW* nm)> answer;
  // Virtual mode: the texts the owner holds, "row:col" when none.
  std::map<std::pair<int, int>, std::wstring> texts;
  std::vector<std::pair<int, int>> asked;
  std::vector<NM_GRIDCACHEHINT> hints;
  // Virtual mode: committed edits become the owner's texts.
  bool keepEdits = false;

  BOOL Open(int width = 560, int height = 420)
  {
    return CreateEx(0, AfxRegisterWndClass(0, nullptr, (HBRUSH)(COLOR_BTNFACE + 1)), L"Grid Test",
                    WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 40, 40, width, height, nullptr, nullptr);
  }

 protected:
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override
  {
    NMHDR* hdr = (NMHDR*)lParam;
    int code = (int)hdr->code;
    if (code > -100 || code < -199) return CWnd::OnNotify(wParam, lParam, result);
    NM_GRIDVIEW* nm = (NM_GRIDVIEW*)hdr;
    if (code == QZGN_GETDISPINFO) {
      NM_GRIDDISPINFO* di = (NM_GRIDDISPINFO*)hdr;
      asked.push_back({nm->iRow, nm->iColumn});
      auto it = texts.find({nm->iRow, nm->iColumn});
      std::wstring t = it != texts.end() ? it->second : std::to_wstring(nm->iRow) + L":" + std::to_wstring(nm->iColumn);
      lstrcpynW(di->pszText, t.c_str(), di->cchTextMax);
      *result = 0;
      return TRUE;
    }
    if (code == QZGN_CACHEHINT) {
      hints.push_back(*(NM_GRIDCACHEHINT*)hdr);
      *result = 0;
      return TRUE;
    }
    Event e{code, nm->iRow, nm->iColumn, nm->flags, L""};
    if (code == QZGN_ENDEDIT) {
      e.text = ((NM_GRIDDISPINFO*)hdr)->pszText;
      if (keepEdits) texts[{nm->iRow, nm->iColumn}] = e.text;
    }
    log.push_back(e);
    *result = answer ? answer(code, nm) : 0;
    return TRUE;
  }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
  {
    if (message == QZGM_CELLCHANGED) {
      log.push_back({kChanged, (int)(short)LOWORD(wParam), (int)(short)HIWORD(wParam), 0, L""});
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// Records the drag start instead of starting an OLE drag.
class TestGrid : public QzGridWnd {
 public:
  int drags = 0;
  WPARAM dragFirst = 0;
  LPARAM dragLast = 0;

 protected:
  afx_msg LRESULT OnStartDrag(WPARAM first, LPARAM last)
  {
    ++drags;
    dragFirst = first;
    dragLast = last;
    SetMouseMode(QZGRID_MOUSE_NOTHING);
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

// Counts the drag events that reach it; the base decides what they do.
class DropCountingGrid : public CGridCtrl {
 public:
  int overs = 0;
  int drops = 0;
  DROPEFFECT lastEffect = DROPEFFECT_NONE;

  DROPEFFECT OnDragOver(COleDataObject* data, DWORD keyState, CPoint point) override
  {
    ++overs;
    return lastEffect = CGridCtrl::OnDragOver(data, keyState, point);
  }
  BOOL OnDrop(COleDataObject* data, DROPEFFECT effect, CPoint point) override
  {
    ++drops;
    return CGridCtrl::OnDrop(data, effect, point);
  }
};

}  // namespace gridtest
