/*
 * Cuts the about box's delimited strings into small records. The three entry points share Split,
 * which returns at least one item even for empty text, so items[0] is read without a check while
 * later items are tested for first. Nothing is kept between calls.
 */
#include "QzAboutText.h"

#include <cwchar>
#include <cwctype>

namespace {
std::wstring Trim(const std::wstring& s) {
  size_t a = 0, b = s.size();
  while (a < b && std::iswspace(s[a])) ++a;
  while (b > a && std::iswspace(s[b - 1])) --b;
  return s.substr(a, b - a);
}
// Empty items are kept so that positions hold: "a||b" gives "a", "", "b", and a separator at the
// end adds a last empty item.
std::vector<std::wstring> Split(const std::wstring& s, wchar_t at, bool trim) {
  std::vector<std::wstring> items;
  size_t from = 0;
  for (;;) {
    const size_t to = s.find(at, from);
    const std::wstring item = s.substr(from, to == std::wstring::npos ? std::wstring::npos : to - from);
    items.push_back(trim ? Trim(item) : item);
    if (to == std::wstring::npos) return items;
    from = to + 1;
  }
}
// A missing, empty or non-numeric item gives 0; digits followed by other text count up to that
// text, so "12px" gives 12.
long Number(const std::vector<std::wstring>& items, size_t i) {
  return i < items.size() && !items[i].empty() ? std::wcstol(items[i].c_str(), nullptr, 10) : 0;
}
}  // namespace

std::vector<QzAboutLine> QzSplitAboutText(const std::wstring& text) {
  std::vector<QzAboutLine> lines;
  // Lines are cut untrimmed; a "\r" before the "\n" goes when the line's last item is trimmed.
  for (const std::wstring& line : Split(text, L'\n', false)) {
    const std::vector<std::wstring> items = Split(line, L'|', true);
    QzAboutLine l;
    l.text = items[0];
    if (items.size() > 1) l.link = items[1];
    if (items.size() > 2) l.third = items[2];
    lines.push_back(l);
  }
  return lines;
}

QzAboutForm QzAboutFormOf(const std::wstring& type, const std::wstring& aboutString) {
  QzAboutForm about;
  if (type.empty() || aboutString.empty() || _wcsicmp(type.c_str(), L"UserDefine") != 0) return about;
  const std::vector<std::wstring> items = Split(aboutString, L'|', true);
  about.userDefined = true;
  about.form = items[0];
  about.width = Number(items, 1);
  about.height = Number(items, 2);
  return about;
}

QzAboutImage QzAboutImageOf(const std::wstring& aboutImage, int x, int y) {
  QzAboutImage image;
  image.x = x, image.y = y;
  if (aboutImage.empty()) return image;
  const std::vector<std::wstring> items = Split(aboutImage, L'|', true);
  image.name = items[0];
  // A present but empty item replaces the default with 0: "logo||5" gives x 0, y 5.
  if (items.size() > 1) image.x = (int)Number(items, 1);
  if (items.size() > 2) image.y = (int)Number(items, 2);
  return image;
}
