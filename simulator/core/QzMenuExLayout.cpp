/*
 * Works out sizes, rectangles, text parts and mnemonic matches for owner-drawn menu entries. The
 * functions are independent and keep no state: each result depends on the arguments and the two
 * image constants alone. Measuring and placing use the same constants, so a changed image size
 * moves both together.
 */
#include "QzMenuExLayout.h"

#include <algorithm>
#include <cwctype>

SIZE QzMeasureMenuEntry(bool separator, SIZE text, int menuLine) {
  if (separator) return SIZE{0, menuLine / 2};
  return SIZE{text.cx + 2 * kMenuImageWidth + 1, std::max({(LONG)menuLine, (LONG)kMenuImageHeight + 4, text.cy})};
}

QzMenuText QzSplitMenuText(const std::wstring& text) {
  QzMenuText t;
  size_t tab = text.find(L'\t');
  t.label = text.substr(0, tab);
  if (tab != std::wstring::npos) t.accelerator = text.substr(tab + 1);
  return t;
}

QzMenuEntryPlaces QzPlaceMenuEntry(const RECT& r, bool checked) {
  QzMenuEntryPlaces p;
  // An entry 23 high gives (23 - 15 - 4) / 2 = 2, so the image starts 4 below the top. The clamp
  // to 0 keeps a short entry from pushing the image up.
  const int offset = std::max(0, (int)(r.bottom - r.top - kMenuImageHeight - 4) / 2);
  p.imageBox = RECT{r.left + 1, r.top + offset + 2, r.left + 1 + kMenuImageWidth, r.top + offset + 2 + kMenuImageHeight};
  p.highlight = r;
  if (checked) p.highlight.left = r.left + kMenuImageWidth + 5;
  p.labelRect = RECT{r.left + kMenuImageWidth + 9, r.top - 1, r.right, r.bottom - 1};
  p.acceleratorRect = p.labelRect;
  p.acceleratorRect.right -= kMenuImageWidth;
  return p;
}

int QzFindMnemonic(const std::vector<std::wstring>& texts, wchar_t ch) {
  std::wstring pattern = L"&";
  pattern += (wchar_t)std::towlower(ch);
  // When several texts share a mnemonic, the lowest position wins.
  for (size_t i = 0; i < texts.size(); ++i) {
    std::wstring lower = texts[i];
    for (wchar_t& c : lower) c = (wchar_t)std::towlower(c);
    if (lower.find(pattern) != std::wstring::npos) return (int)i;
  }
  return -1;
}

RECT QzMenuRadioDot(const RECT& checkBox) {
  const LONG x = checkBox.left + 5, y = checkBox.top + 4;
  return RECT{x, y, x + 6, y + 6};
}

