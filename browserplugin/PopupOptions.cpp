/*
 * Turns the options text of a pop-up window into the fields of a PopupOptions. ReadPopupOptions
 * cuts the text at commas and each item at its equals sign, and ApplyPopupOption stores the value
 * in the field the name selects. Fields the text doesn't name keep what the caller put there, and
 * a later item overwrites an earlier one of the same name.
 */
#include "PopupOptions.h"

#include <qz/QzVariant.h>

#include <cwchar>
#include <vector>

namespace {

std::wstring Trim(const std::wstring& s) {
  // Text of blanks alone gives npos for both searches, so testing a covers b as well.
  size_t a = s.find_first_not_of(L" \t\r\n"), b = s.find_last_not_of(L" \t\r\n");
  return a == std::wstring::npos ? std::wstring() : s.substr(a, b - a + 1);
}

std::wstring Unquote(const std::wstring& s) {
  // The length test keeps a lone quote from counting as both ends, where size() - 2 would wrap
  // around.
  if (s.size() >= 2 && s.front() == L'"' && s.back() == L'"') return s.substr(1, s.size() - 2);
  return s;
}

bool Is(const std::wstring& name, const wchar_t* what) { return _wcsicmp(name.c_str(), what) == 0; }

// The items at the commas that stand outside double quotes.
std::vector<std::wstring> SplitItems(const std::wstring& text) {
  std::vector<std::wstring> items;
  std::wstring cur;
  bool quoted = false;
  for (wchar_t c : text) {
    // The quote itself stays in the item for Unquote to remove: startxml="a,b",width=300 gives two
    // items, not three.
    if (c == L'"') quoted = !quoted;
    if (c == L',' && !quoted) {
      items.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  // The last item is added even when empty, so the result has at least one item and items[0]
  // exists for the caller.
  items.push_back(cur);
  return items;
}

}  // namespace

int PopupBoolean(const std::wstring& value) {
  std::wstring v = Trim(value);
  return Is(v, L"FALSE") || v == L"0" ? 0 : 1;
}

void ApplyPopupOption(const std::wstring& rawName, const std::wstring& rawValue, PopupOptions& o) {
  // Trimming comes first, since blanks outside the quotes would hide them from Unquote; blanks
  // inside the quotes survive.
  std::wstring name = Trim(rawName), value = Unquote(Trim(rawValue));
  // An empty value switches a PopupBoolean option on. taskbar works the other way round: just TRUE
  // or 1 switch it on.
  if (Is(name, L"title") || Is(name, L"titlebar")) o.titleBar = PopupBoolean(value);
  else if (Is(name, L"closeflag")) o.closeFlag = PopupBoolean(value);
  else if (Is(name, L"winlevel")) o.winLevel = value.empty() ? 0 : _wtoi(value.c_str());
  else if (Is(name, L"border")) o.border = PopupBoolean(value);
  else if (Is(name, L"autosize")) o.autoSize = PopupBoolean(value);
  else if (Is(name, L"resize")) o.resize = PopupBoolean(value);
  else if (Is(name, L"session")) o.session = PopupBoolean(value);
  else if (Is(name, L"scroll")) o.scroll = PopupBoolean(value);
  else if (Is(name, L"startxml")) o.startXml = value;
  else if (Is(name, L"width")) o.width = _wtoi(value.c_str());
  else if (Is(name, L"height")) o.height = _wtoi(value.c_str());
  else if (Is(name, L"taskbar")) o.taskBar = Is(value, L"TRUE") || value == L"1" ? 1 : 0;
  else if (Is(name, L"nomove")) o.noMove = PopupBoolean(value);
  // status, statusbar, openstyle and instance are recognised and ignored.
}

void ReadPopupOptions(const std::wstring& text, PopupOptions& o) {
  std::vector<std::wstring> items = SplitItems(text);
  for (const std::wstring& item : items) {
    // The cut is at the first equals sign, so a value may contain more of them.
    size_t eq = item.find(L'=');
    if (eq == std::wstring::npos) continue;
    ApplyPopupOption(item.substr(0, eq), item.substr(eq + 1), o);
  }
  // For "width=300 height=200" the pass above finds one item and sets width from "300 height=200",
  // which _wtoi reads as 300; the variable list then supplies height as well.
  if (items.size() != 1) return;
  Qz_VariableList vars;
  vars.SetStr(Trim(items[0]).c_str());
  for (int i = 0; i < vars.Count(); ++i) ApplyPopupOption(vars.Id(i).GetString(), vars.GetSafeItem(i).ToString().GetString(), o);
}
