// Off-screen device context of the tree list's painting: a memory context
// over the target's clip box, copied back at its end (direct when printing).
#pragma once
#include <mfclayer.h>

class CTreeListDC : public CDC {
 public:
  explicit CTreeListDC(CDC* target);
  ~CTreeListDC() override;

  BOOL PtVisible(int x, int y) const override;
  BOOL RectVisible(LPCRECT r) const override;
  BOOL TextOut(int x, int y, LPCWSTR text, int count) override;
  BOOL ExtTextOut(int x, int y, UINT options, LPCRECT r, LPCWSTR text, UINT count, LPINT widths) override;
  CSize TabbedTextOut(int x, int y, LPCWSTR text, int count, int tabs, LPINT tabStops, int origin) override;
  int DrawText(LPCWSTR text, int count, LPRECT r, UINT format) override;
  int DrawTextEx(LPWSTR text, int count, LPRECT r, UINT format, LPDRAWTEXTPARAMS params) override;
  BOOL GrayString(CBrush* brush, BOOL(CALLBACK* output)(HDC, LPARAM, int), LPARAM data, int count, int x, int y,
                  int w, int h) override;
  int Escape(int escape, int count, LPCSTR in, LPVOID out) override;

 private:
  BOOL m_bPrint;
  CBitmap m_bitmap;
  HBITMAP m_hOldBitmap;
  CDC* m_pTarget;
  CRect m_rcBox;
};
