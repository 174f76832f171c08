// The completion list of a script pane: a borderless-looking owner-drawn
// report list, one column without header, placed at the caret. It keeps
// what choosing a row needs (the pane, the anchor, the context text and the
// typed text) and inserts the chosen row into the pane.
#pragma once
#include <mfclayer.h>
#include <mossglen/SciTE.h>

#include <string>
#include <vector>

const UINT NXD_IDC_COMPLETION_LIST = 16003;
// Row texts of this length or more are cut to their first 265 characters.
const int NXD_COMPLETION_TEXT_LIMIT = 266;

class CListIntelligent : public CListCtrl {
 public:
  CListIntelligent();
  ~CListIntelligent() override;

  // Makes the window as a child of the pane, with the images (ten, two
  // icons alternating: even kinds show the first, odd kinds the second).
  BOOL CreateList(CSciTE* pane, const CRect& rect, CImageList* images);
  // The pane, the anchor and the context text, set each time the list is
  // shown; the tip flag is cleared then.
  void Prepare(CSciTE* pane, long anchor, const std::wstring& context);
  // Inserts a row (the text cut to 265 characters); its data is the
  // candidate's full text and kind. Answers the row index.
  int InsertEntry(int row, const std::wstring& text, int image, const std::wstring& fullText);
  void DeleteRows();
  // Puts the selected row into the pane; 0 without a selected row.
  int InsertSelection();
  // The kind and full text of a row.
  int GetRowKind(int row) const;
  std::wstring GetRowFullText(int row) const;
  // The height of a row: the list's font or the icon, whichever is taller.
  int GetRowHeight();

  CSciTE* m_pPane = nullptr;  // not owned
  long m_nAnchor = 0;
  long m_nContextLength = 0;
  std::wstring m_strContext;
  std::wstring m_strTyped;
  int m_nTipShown = 0;

 protected:
  void DrawItem(LPDRAWITEMSTRUCT dis) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  afx_msg void OnKillFocus(CWnd* next);
  DECLARE_MESSAGE_MAP()

 private:
  struct Row {
    std::wstring fullText;
    int kind;
  };
  std::vector<Row> m_rows;
  CImageList* m_pImages = nullptr;  // not owned
};

// Makes the completion images (16 x 16, 24-bit with mask, ten images).
BOOL NxdMakeCompletionImages(CImageList& images);
