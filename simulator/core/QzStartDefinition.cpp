/*
 * Builds the start records (forms, shortcut icons, dock bars) from a tree of elements.
 * QzDispatchElement makes that tree readable through IDispatch calls, and the readers see only the
 * QzStartElement interface. ReadStartForms passes its children on to ReadShortcuts or ReadForms,
 * while ReadStartDockBars takes its own root element. Each reader collects defaults from the
 * parent element first and then fills one record per child. Option texts are cut into name and
 * value pairs and applied one by one, so a later pair overrides an earlier one.
 */
#include "QzStartDefinition.h"

#include <oleauto.h>

#include <qz/QzRuntimeDispids.h>
#include <qz/QzVariant.h>

#include <cwchar>
#include <vector>

using namespace QzRuntime;

namespace {

bool Same(const std::wstring& a, const wchar_t* b) { return _wcsicmp(a.c_str(), b) == 0; }

std::wstring Trimmed(const std::wstring& s) {
  const wchar_t* blanks = L" \t\r\n";
  size_t first = s.find_first_not_of(blanks);
  if (first == std::wstring::npos) return L"";
  return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

// Gives at least one item: an empty text yields one empty item, and "a,,b" yields "a", "" and "b".
// Callers rely on this when they take a count of 1 to mean that there was no delimiter.
std::vector<std::wstring> SplitAt(const std::wstring& text, wchar_t delim) {
  std::vector<std::wstring> items;
  size_t start = 0;
  for (size_t at; (at = text.find(delim, start)) != std::wstring::npos; start = at + 1)
    items.push_back(text.substr(start, at - start));
  items.push_back(text.substr(start));
  return items;
}

// An item split at "=" outside double quotes; the quotes group and are not kept.
std::vector<std::wstring> SplitPair(const std::wstring& item) {
  // Starts with one empty part, so parts.back() is valid from the first character on.
  std::vector<std::wstring> parts(1);
  bool quoted = false;
  for (wchar_t c : item) {
    if (c == L'"') quoted = !quoted;
    else if (c == L'=' && !quoted) parts.emplace_back();
    else parts.back() += c;
  }
  return parts;
}

// A Boolean option: false only for "FALSE" or "0".
int Flag(const std::wstring& value) { return QzIsFalseText(value) ? 0 : 1; }

// Items split at sep (",", or " " for the bar attributes); each non-empty
// one of exactly two "=" parts is applied.
template <class Apply>
void ApplyPairs(const std::vector<std::wstring>& items, Apply apply) {
  for (const std::wstring& raw : items) {
    const std::wstring item = Trimmed(raw);
    if (item.empty()) continue;
    std::vector<std::wstring> parts = SplitPair(item);
    // "title=0" is applied; "title" alone has one part and "a=b=c" three, so both are ignored.
    if (parts.size() == 2) apply(Trimmed(parts[0]), Trimmed(parts[1]));
  }
}

// Lets an element be called like a function from attribute name to value, which is how the QzRead
// functions take their input. It holds a reference, so the element must outlive it; here it is
// only made as a temporary for a single call.
class Reader {
 public:
  explicit Reader(const QzStartElement& e) : m_e(e) {}
  std::wstring operator()(const wchar_t* name) const { return m_e.Attribute(name); }

 private:
  const QzStartElement& m_e;
};

}  // namespace

// --- the runtime's elements ---

QzDispatchElement::QzDispatchElement(IDispatch* element) : m_element(element) {
  // Holds its own reference for the object's lifetime; the destructor gives it back.
  if (m_element) m_element->AddRef();
}

QzDispatchElement::~QzDispatchElement() {
  if (m_element) m_element->Release();
}

HRESULT QzDispatchElement::Get(DISPID id, VARIANT* arg, VARIANT* result) const {
  // Done before the null check, so that callers may clear the result after a failure too.
  VariantInit(result);
  if (!m_element) return E_POINTER;
  // One positional argument or none, and no named ones.
  DISPPARAMS params = {arg, nullptr, arg ? 1u : 0u, 0};
  return m_element->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET | DISPATCH_METHOD, &params,
                           result, nullptr, nullptr);
}

std::wstring QzDispatchElement::Name() const {
  VARIANT r;
  std::wstring name;
  // A failed call or a result that is not a string gives an empty name, which matches none of the
  // element names looked for.
  if (SUCCEEDED(Get(kElemName, nullptr, &r)) && r.vt == VT_BSTR && r.bstrVal) name = r.bstrVal;
  VariantClear(&r);
  return name;
}

std::wstring QzDispatchElement::Attribute(const wchar_t* name) const {
  VARIANT arg;
  arg.vt = VT_BSTR;
  // The argument owns this string until the VariantClear on arg below frees it.
  arg.bstrVal = SysAllocString(name);
  VARIANT r;
  std::wstring value;
  if (SUCCEEDED(Get(kElemAttribute, &arg, &r)) && r.vt == VT_BSTR && r.bstrVal) value = r.bstrVal;
  VariantClear(&r);
  VariantClear(&arg);
  return value;
}

int QzDispatchElement::ChildCount() const {
  VARIANT r;
  int count = 0;
  // The result is converted in place, so a count delivered as another number type or as text is
  // accepted as well. If the call or the conversion fails, the count stays 0.
  if (SUCCEEDED(Get(kElemChildCount, nullptr, &r)) && SUCCEEDED(VariantChangeType(&r, &r, 0, VT_I4))) count = r.lVal;
  VariantClear(&r);
  // A negative count is taken as no children.
  return count > 0 ? count : 0;
}

std::unique_ptr<QzStartElement> QzDispatchElement::Child(int index) const {
  VARIANT arg;
  arg.vt = VT_I4;
  arg.lVal = index;
  VARIANT r;
  std::unique_ptr<QzStartElement> child;
  // The new element adds its own reference, so clearing r afterwards releases only the one that
  // came with the result. An empty pointer is returned on failure, and the reading loops test for
  // it.
  if (SUCCEEDED(Get(kElemChild, &arg, &r)) && r.vt == VT_DISPATCH && r.pdispVal)
    child.reset(new QzDispatchElement(r.pdispVal));
  VariantClear(&r);
  return child;
}

// --- option texts ---

void QzSetFormOption(QzForm* f, const std::wstring& name, const std::wstring& value, int defaultState) {
  if (!f || name.empty()) return;
  // Names are compared without regard to case, and an unknown name changes nothing. OpenStyle
  // becomes 3 for Fixed, 1 for Max, 0 for Min and 2 for normal; any other value falls back to
  // defaultState.
  if (Same(name, L"title") || Same(name, L"titlebar")) f->TitleBar = Flag(value);
  else if (Same(name, L"status") || Same(name, L"statusbar")) f->StatusBar = Flag(value);
  else if (Same(name, L"closeflag")) f->CloseFlag = Flag(value);
  else if (Same(name, L"winlevel")) f->WinLevel = _wtoi(value.c_str());
  else if (Same(name, L"border")) f->Border = Flag(value);
  else if (Same(name, L"autosize")) f->AutoSize = Flag(value);
  else if (Same(name, L"resize")) f->Resize = Flag(value);
  else if (Same(name, L"session")) f->Session = Flag(value);
  else if (Same(name, L"scroll")) f->Scroll = Flag(value);
  else if (Same(name, L"openstyle"))
    f->OpenStyle = Same(value, L"Fixed") ? 3 : Same(value, L"Max") ? 1 : Same(value, L"Min") ? 0
                   : Same(value, L"normal")                          ? 2
                                                                     : defaultState;
  else if (Same(name, L"instance")) {
    // Any other value leaves the field alone, so this option can switch single instance on but not
    // off.
    if (Same(value, L"Single")) f->SingleInstance = 1;
  } else if (Same(name, L"overlapped")) f->Overlapped = Flag(value);
  // startxml, width, height, taskbar, nomove and restore are taken without effect.
}

void QzParseFormOptions(const std::wstring& text, QzForm& form, int defaultState) {
  // The whole text may be just a style word such as "Max". Such a word has no "=", so ApplyPairs
  // below passes over it.
  if (Same(text, L"Fixed")) form.OpenStyle = 3;
  else if (Same(text, L"Max")) form.OpenStyle = 1;
  else if (Same(text, L"Min")) form.OpenStyle = 0;
  else if (Same(text, L"normal")) form.OpenStyle = 2;
  const std::vector<std::wstring> items = SplitAt(text, L',');
  // A text without a comma goes through the variable list and then through ApplyPairs as well.
  // There "title=0" counts as a pair, while "title=0 border=1" splits into three parts and is
  // ignored, leaving such texts to the list.
  if (items.size() == 1) {
    // One item may hold several blank-separated pairs.
    Qz_VariableList variables;
    variables.SetStr(text.c_str());
    for (int i = 0; i < variables.GetCount(); ++i) {
      const std::wstring name = Trimmed(variables.Id(i).GetString());
      const std::wstring value = Trimmed(variables.GetSafeItem(i).ToString().GetString());
      QzSetFormOption(&form, name, value, defaultState);
    }
  }
  ApplyPairs(items, [&](const std::wstring& n, const std::wstring& v) { QzSetFormOption(&form, n, v, defaultState); });
}

// An empty or unknown text counts as 1.
int QzDialogCloseFlagOf(const std::wstring& text) { return Same(text, L"false") || text == L"0" ? 0 : 1; }

void QzSetDialogOption(QzDialogOptions& o, const std::wstring& name, const std::wstring& value) {
  // Taskbar is tested for a true text and the other switches for a false one. A text that is
  // neither therefore gives 0 for Taskbar but 1 for the rest. Numbers go through _wtoi, which
  // makes 0 of text that is no number.
  if (Same(name, L"title") || Same(name, L"titlebar")) o.Title = Flag(value);
  else if (Same(name, L"status") || Same(name, L"statusbar")) o.Status = Flag(value);
  else if (Same(name, L"closeflag")) o.CloseFlag = Flag(value);
  else if (Same(name, L"winlevel")) o.WinLevel = _wtoi(value.c_str());
  else if (Same(name, L"border")) o.Border = Flag(value);
  else if (Same(name, L"autosize")) o.AutoSize = Flag(value);
  else if (Same(name, L"resize")) o.Resize = Flag(value);
  else if (Same(name, L"session")) o.Session = Flag(value);
  else if (Same(name, L"scroll")) o.Scroll = Flag(value);
  else if (Same(name, L"startxml")) o.StartXML = value;
  else if (Same(name, L"width")) o.Width = _wtoi(value.c_str());
  else if (Same(name, L"height")) o.Height = _wtoi(value.c_str());
  else if (Same(name, L"taskbar")) o.Taskbar = QzIsTrueText(value) ? 1 : 0;
  else if (Same(name, L"nomove")) o.NoMove = Flag(value);
  else if (Same(name, L"restore")) o.Restore = Flag(value);
}

void QzParseDialogOptions(const std::wstring& text, QzDialogOptions& options) {
  const std::vector<std::wstring> items = SplitAt(text, L',');
  // Same two ways as in QzParseFormOptions: blank-separated pairs come from the variable list,
  // comma-separated ones from ApplyPairs.
  if (items.size() == 1) {
    Qz_VariableList variables;
    variables.SetStr(text.c_str());
    for (int i = 0; i < variables.GetCount(); ++i)
      QzSetDialogOption(options, Trimmed(variables.Id(i).GetString()),
                        Trimmed(variables.GetSafeItem(i).ToString().GetString()));
  }
  ApplyPairs(items, [&](const std::wstring& n, const std::wstring& v) { QzSetDialogOption(options, n, v); });
}

void QzSetDockBarAttribute(QzDockBar* b, const std::wstring& name, const std::wstring& value) {
  if (!b || name.empty()) return;
  struct Flag_ {
    const wchar_t* name;
    int QzDockBar::*field;
  };
  // Each table ties an attribute name to a member of QzDockBar. A new on/off attribute belongs in
  // this table and a new number in the next one; the table decides how the value is read.
  static const Flag_ flags[] = {{L"fixed", &QzDockBar::Fixed},   {L"session", &QzDockBar::Session},
                                {L"scroll", &QzDockBar::Scroll}, {L"xbutton", &QzDockBar::XButton},
                                {L"addmenu", &QzDockBar::AddMenu}, {L"visible", &QzDockBar::Visible},
                                {L"border", &QzDockBar::Border}, {L"float", &QzDockBar::Float},
                                {L"fixedsize", &QzDockBar::FixedSize}};
  static const Flag_ numbers[] = {{L"ledge", &QzDockBar::LEdge},   {L"tedge", &QzDockBar::TEdge},
                                  {L"bedge", &QzDockBar::BEdge},   {L"redge", &QzDockBar::REdge},
                                  {L"horzcx", &QzDockBar::Horzcx}, {L"horzcy", &QzDockBar::Horzcy},
                                  {L"vertcx", &QzDockBar::Vertcx}, {L"vertcy", &QzDockBar::Vertcy},
                                  {L"floatcx", &QzDockBar::Floatcx}, {L"floatcy", &QzDockBar::Floatcy}};
  if (Same(name, L"text")) {
    b->Text = value;
    return;
  }
  // The first matching name ends the search. A name found in neither table is ignored.
  for (const Flag_& f : flags)
    if (Same(name, f.name)) {
      b->*f.field = Flag(value);
      return;
    }
  for (const Flag_& n : numbers)
    if (Same(name, n.name)) {
      b->*n.field = _wtoi(value.c_str());
      return;
    }
}

void QzParseDockBarAttributes(const std::wstring& text, QzDockBar& bar) {
  // The text is cut at blanks before quotes are looked at, so a pair must not contain a blank.
  // "float=1 ledge=20" sets Float to 1 and LEdge to 20.
  ApplyPairs(SplitAt(text, L' '), [&](const std::wstring& n, const std::wstring& v) { QzSetDockBarAttribute(&bar, n, v); });
}

// --- the records ---

QzStartDefinition::~QzStartDefinition() {
  // The lists hold plain pointers, and the records added by the readers belong to this object.
  // Code that takes a record out of a list has to take over deleting it.
  for (int i = 0; i < forms.GetCount(); ++i) delete forms.GetItem(i);
  for (int i = 0; i < icons.GetCount(); ++i) delete icons.GetItem(i);
  for (int i = 0; i < bars.GetCount(); ++i) delete bars.GetItem(i);
}

void QzStartDefinition::ReadStartForms(const QzStartElement* mdi, const QzColourReader& colour) {
  if (!mdi) return;
  for (int i = 0, n = mdi->ChildCount(); i < n; ++i) {
    std::unique_ptr<QzStartElement> child = mdi->Child(i);
    if (!child) continue;
    const std::wstring name = child->Name();
    // Children with other names are skipped. Several elements of the same name are all read, each
    // adding its records to the same list.
    if (Same(name, L"Shortcuts")) ReadShortcuts(*child, colour);
    else if (Same(name, L"Forms")) ReadForms(*child);
  }
}

void QzStartDefinition::ReadShortcuts(const QzStartElement& e, const QzColourReader& colour) {
  QzShortcutSettings& s = shortcuts;
  const std::wstring align = e.Attribute(L"Align");
  // A missing or unknown Align gives 0.
  s.Align = Same(align, L"Custom") ? 2 : Same(align, L"Vertical") ? 1 : 0;
  s.Font = e.Attribute(L"Font");
  s.Color = colour(e.Attribute(L"Color"));
  s.BKColor = colour(e.Attribute(L"BKColor"));
  s.ImageID = e.Attribute(L"ImageID");
  const std::wstring top = e.Attribute(L"TopMargin"), left = e.Attribute(L"LeftMargin");
  // A missing margin keeps the value already in the settings, whereas "0" really sets 0.
  if (!top.empty()) s.TopMargin = _wtoi(top.c_str());
  if (!left.empty()) s.LeftMargin = _wtoi(left.c_str());
  s.Text = e.Attribute(L"Text");
  // Only "Multi" gives 0; a missing attribute counts as 1.
  s.Instance = Same(e.Attribute(L"Instance"), L"Multi") ? 0 : 1;
  if (Same(e.Attribute(L"DisplayType"), L"Report")) s.DisplayType = L"Report";
  const std::wstring header = e.Attribute(L"HeaderTitle");
  if (!header.empty()) s.HeaderTitle = header;
  s.Description = e.Attribute(L"Description");

  // Filled after all the shortcut attributes have been read, because each icon gets these values
  // as its defaults.
  QzIConDefaults defaults;
  defaults.Text = s.Text, defaults.ImageID = s.ImageID, defaults.Font = s.Font;
  defaults.Description = s.Description, defaults.Color = s.Color, defaults.BKColor = s.BKColor;
  defaults.Instance = s.Instance;
  for (int i = 0, n = e.ChildCount(); i < n; ++i) {
    std::unique_ptr<QzStartElement> child = e.Child(i);
    if (!child) continue;
    std::unique_ptr<QzICon> icon(new QzICon);
    QzReadICon(*icon, Reader(*child), defaults, colour);
    // Variables are looked for one level down, in the icon's first child only; Var elements
    // directly under the icon or in a later child are not read.
    if (std::unique_ptr<QzStartElement> first = child->ChildCount() > 0 ? child->Child(0) : nullptr)
      for (int v = 0, vn = first->ChildCount(); v < vn; ++v) {
        std::unique_ptr<QzStartElement> var = first->Child(v);
        if (var && Same(var->Name(), L"Var")) icon->Variables.emplace_back(var->Attribute(L"Id"), var->Attribute(L"Value"));
      }
    // The icon stays owned by the unique_ptr until Add has returned, and Index is one more than
    // the value Add gives. The release that follows leaves the list as the only holder; without it
    // the icon would be deleted here and again by the destructor.
    icon->Index = icons.Add(icon.get()) + 1;
    icon.release();
  }
}

void QzStartDefinition::ReadForms(const QzStartElement& e) {
  QzFormDefaults d;
  d.Left = _wtoi(e.Attribute(L"Left").c_str());
  d.Top = _wtoi(e.Attribute(L"Top").c_str());
  d.Right = _wtoi(e.Attribute(L"Right").c_str());
  d.Bottom = _wtoi(e.Attribute(L"Bottom").c_str());
  const std::wstring width = e.Attribute(L"Width"), height = e.Attribute(L"Height");
  // A given width wins over Right: Left 10, Right 500 and Width 300 make Right 310. Left and Top
  // must therefore be read first. Height works the same way with Bottom.
  if (!width.empty()) d.Right = d.Left + _wtoi(width.c_str());
  if (!height.empty()) d.Bottom = d.Top + _wtoi(height.c_str());
  d.OpenStyle = QzOpenStyleOf(e.Attribute(L"OpenStyle"));
  // Kept as a member too, since it is the fallback when a form's own option text names an unknown
  // open style.
  defaultFormState = d.OpenStyle;
  for (int i = 0, n = e.ChildCount(); i < n; ++i) {
    std::unique_ptr<QzStartElement> child = e.Child(i);
    if (!child || !Same(child->Name(), L"Form")) continue;
    std::unique_ptr<QzForm> form(new QzForm);
    QzReadForm(*form, Reader(*child), d);
    // The form's OpenStyle attribute is a whole option text, for example "Max" or
    // "title=0,openstyle=Min". It is applied after QzReadForm, so its options have the last word
    // over the fields set there.
    QzParseFormOptions(child->Attribute(L"OpenStyle"), *form, defaultFormState);
    forms.Add(form.release());
  }
}

void QzStartDefinition::ReadStartDockBars(const QzStartElement* e) {
  // Here the given element itself must be DockBars, while ReadStartForms looks for names among the
  // children.
  if (!e || !Same(e->Name(), L"DockBars")) return;
  const std::wstring fixed = e->Attribute(L"Fixed");
  // "NewDocking" gives 2, a true text 1 and everything else, a missing attribute included, 0. The
  // value goes to each bar as its default for Fixed.
  const int fixedDefault = Same(fixed, L"NewDocking") ? 2 : QzIsTrueText(fixed) ? 1 : 0;
  for (int i = 0, n = e->ChildCount(); i < n; ++i) {
    std::unique_ptr<QzStartElement> child = e->Child(i);
    if (!child || !Same(child->Name(), L"DockBar")) continue;
    std::unique_ptr<QzDockBar> bar(new QzDockBar);
    QzReadDockBar(*bar, Reader(*child), fixedDefault);
    // From here on the list holds the bar, and the destructor deletes it.
    bars.Add(bar.release());
  }
}
