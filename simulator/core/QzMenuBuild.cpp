/*
 * Turns a tree of definition elements into a menu and keeps, for each command, its id and a
 * reference on its element. The build walks the tree recursively; later questions about a command
 * go from its id to a position and from there to the element, whose attributes are read afresh
 * each time. References are counted by hand, with small holders releasing them on every way out.
 * The functions at the end add the default Open and Exit entries, compare captions by how they
 * read, and sort action texts into scripts and form URLs.
 */
#include "QzMenuBuild.h"

#include <cwctype>
#include <new>

#include "QzStartRecords.h"

#include <qz/QzResult.h>

namespace {

bool SameNoCase(const std::wstring& a, const wchar_t* b) { return _wcsicmp(a.c_str(), b) == 0; }

// A definition element of the runtime, read with one Invoke per question.
class DispatchElement : public QzMenuElement {
 public:
  // The wrapper holds one reference on the dispatch object for its whole life; its own count
  // starts at 1, which belongs to whoever created it.
  explicit DispatchElement(IDispatch* d) : m_d(d) { m_d->AddRef(); }
  void AddRef() override { ++m_refs; }
  void Release() override {
    if (--m_refs == 0) delete this;
  }
  std::wstring Name() override { return TextOf(Get(1, DISPATCH_PROPERTYGET, nullptr, 0)); }
  std::wstring Attribute(const wchar_t* name) override {
    VARIANT arg;
    arg.vt = VT_BSTR;
    arg.bstrVal = SysAllocString(name);
    std::wstring text = TextOf(Get(5, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &arg, 1));
    // The argument string stays the caller's after Invoke, so it is freed here.
    VariantClear(&arg);
    return text;
  }
  int ChildCount() override {
    VARIANT r = Get(3, DISPATCH_PROPERTYGET, nullptr, 0);
    int n = 0;
    // A value that does not convert, such as the empty one of a failed call, counts as no
    // children.
    if (SUCCEEDED(VariantChangeType(&r, &r, 0, VT_I4))) n = r.lVal;
    VariantClear(&r);
    return n < 0 ? 0 : n;
  }
  QzMenuElement* Child(int index) override {
    VARIANT arg;
    arg.vt = VT_I4;
    arg.lVal = index;
    VARIANT r = Get(6, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &arg, 1);
    // The new wrapper takes its own reference, so clearing the result afterwards does not end the
    // child.
    QzMenuElement* child = r.vt == VT_DISPATCH && r.pdispVal ? QzDispatchMenuElement(r.pdispVal) : nullptr;
    VariantClear(&r);
    return child;
  }

 private:
  // Private, so that Release is the one way to destroy an element.
  ~DispatchElement() override { m_d->Release(); }
  // A failed call answers VT_EMPTY: an absent value.
  VARIANT Get(DISPID id, WORD flags, VARIANT* args, UINT count) {
    DISPPARAMS params = {args, nullptr, count, 0};
    VARIANT r;
    VariantInit(&r);
    if (FAILED(m_d->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, &r, nullptr, nullptr)))
      VariantInit(&r);
    return r;
  }
  // Takes over the value and clears it on the way out, so a caller may pass the result of Get
  // straight in. The length comes from the string itself, which keeps embedded nulls.
  static std::wstring TextOf(VARIANT v) {
    std::wstring s;
    if (v.vt != VT_BSTR) VariantChangeType(&v, &v, 0, VT_BSTR);
    if (v.vt == VT_BSTR && v.bstrVal) s.assign(v.bstrVal, SysStringLen(v.bstrVal));
    VariantClear(&v);
    return s;
  }
  IDispatch* m_d;
  long m_refs = 1;
};

// The result holder of a child reference.
struct ElementRef {
  // Adopts the reference that Child handed out without adding one; the destructor gives it back,
  // also when a loop is left by return or continue.
  explicit ElementRef(QzMenuElement* e) : e(e) {}
  ~ElementRef() {
    if (e) e->Release();
  }
  QzMenuElement* e;
};

Qz_MenuElemHandler g_menuItemHandler;

}  // namespace

QzMenuElement* QzDispatchMenuElement(IDispatch* element) {
  return element ? new DispatchElement(element) : nullptr;
}

Qz_MenuItem& Qz_MenuItem::operator=(const Qz_MenuItem& other) {
  if (this == &other) return *this;
  id = other.id;
  SetElement(other.element);
  return *this;
}

void Qz_MenuItem::SetElement(QzMenuElement* e) {
  // The new reference is taken before the old one is dropped: setting the same element again could
  // otherwise destroy it in between.
  if (e) e->AddRef();
  if (element) element->Release();
  element = e;
}

Qz_MenuElemHandler* Qz_MenuElemHandler::Get() { return &g_menuItemHandler; }
// The storage already exists, so the item is constructed in place; Destroy likewise runs the
// destructor without freeing memory.
void Qz_MenuElemHandler::Construct(void* obj) { new (obj) Qz_MenuItem(); }
void Qz_MenuElemHandler::Destroy(void* obj) { ((Qz_MenuItem*)obj)->~Qz_MenuItem(); }
void Qz_MenuElemHandler::Copy(void* dst, const void* src) {
  if (!dst || !src || dst == src) return;
  *(Qz_MenuItem*)dst = *(const Qz_MenuItem*)src;
}
int Qz_MenuElemHandler::Compare(const void*, const void*) { return -1; }

Qz_MenuHandler::Qz_MenuHandler() : m_items(Qz_MenuElemHandler::Get()) {}

Qz_MenuHandler::~Qz_MenuHandler() {
  Clear();
  SetSource(nullptr);
}

void Qz_MenuHandler::SetSource(QzMenuElement* source) {
  if (source) source->AddRef();
  if (m_source) m_source->Release();
  m_source = source;
}

BOOL Qz_MenuHandler::Build(QzMenuTarget* menu, QzMenuElement* source) {
  QzMenuElement* from = source ? source : m_source;
  if (!from) return FALSE;
  // Numbering starts over with each build while m_items keeps its entries, so Clear has to come
  // before a rebuild; otherwise ids repeat and PositionOf finds the older item.
  int counter = 0;
  return BuildLevel(menu, from, counter);
}

// The counter is shared by all levels, so ids follow the depth-first order: File with Open, "-"
// and Exit, then Help with About, gives 257, 258 and 259, the separator taking none.
BOOL Qz_MenuHandler::BuildLevel(QzMenuTarget* menu, QzMenuElement* element, int& counter) {
  BOOL result = TRUE;
  for (int i = 0; i < element->ChildCount(); ++i) {
    ElementRef child(element->Child(i));
    // A child of another name ends this level, entries after it included, but is no failure.
    if (!child.e || !SameNoCase(child.e->Name(), L"Item")) return result;
    const std::wstring text = child.e->Attribute(L"Text");
    // Only a popup is appended with this flag; a command goes in without it, and CommandEnabled
    // answers for its state.
    const UINT disabled = QzIsFalseText(child.e->Attribute(L"Enable")) ? MF_DISABLED : 0;
    if (child.e->ChildCount() == 0) {
      if (text != L"-" && !text.empty()) {
        // Past the last command id the menu cannot be built whole.
        if (kMenuFirstCommand + counter + 1 > kMenuLastCommand) return FALSE;
        Qz_MenuItem item;
        item.id = (int)kMenuFirstCommand + ++counter;
        item.SetElement(child.e);
        m_items.Append(&item);
        // The item is numbered and recorded before the menu is looked at, so a build without a
        // menu gives the same ids as one whose popups all succeed.
        if (menu) menu->AppendItem(0, (UINT)item.id, text.c_str());
      } else if (menu) {
        menu->AppendItem(MF_SEPARATOR, 0, L"");
      }
      continue;
    }
    // Stays null when there is no menu, and the recursion then only records commands.
    QzMenuTarget* popup = nullptr;
    if (menu) {
      popup = menu->AppendPopup(MF_POPUP | disabled, text.c_str());
      // The skipped subtree uses up no ids, so the commands after it move down to lower numbers.
      if (!popup) {
        result = FALSE;
        continue;
      }
      // The handler owns the popup from here on; the plain pointer stays good for the recursion
      // even when the vector grows.
      m_popups.emplace_back(popup);
    }
    // A failure deeper down or earlier stays the build's answer.
    if (!BuildLevel(popup, child.e, counter)) result = FALSE;
  }
  return result;
}

QzMenuTarget* Qz_MenuHandler::AddWindowPopup(QzMenuTarget* menu) {
  if (!menu) return nullptr;
  const UINT cp = QzGetLocaleCP();
  QzMenuTarget* popup = menu->AppendPopup(MF_POPUP, Qz_ErrorMsg(0x83B01401, cp).GetString());
  if (!popup) return nullptr;
  // The caller gets a borrowed pointer, valid until Clear or the handler's end.
  m_popups.emplace_back(popup);
  popup->AppendItem(0, kMenuWindowCascade, Qz_ErrorMsg(0x83B01404, cp).GetString());
  popup->AppendItem(0, kMenuWindowTileHorz, Qz_ErrorMsg(0x83B01402, cp).GetString());
  popup->AppendItem(0, kMenuWindowTileVert, Qz_ErrorMsg(0x83B01403, cp).GetString());
  return popup;
}

void Qz_MenuHandler::Clear() {
  m_popups.clear();
  m_items.RemoveAll();
}

int Qz_MenuHandler::ItemCount() const { return m_items.Count(); }

const Qz_MenuItem* Qz_MenuHandler::ItemAt(int position) const {
  return (const Qz_MenuItem*)m_items.PeekItem(position);
}

int Qz_MenuHandler::CommandIdAt(int position) const {
  const Qz_MenuItem* item = ItemAt(position);
  return item ? item->id : 0;
}

int Qz_MenuHandler::PositionOf(UINT commandId) const {
  for (int i = 0; i < ItemCount(); ++i)
    if (const Qz_MenuItem* item = ItemAt(i))
      if ((UINT)item->id == commandId) return i;
  return -1;
}

std::wstring Qz_MenuHandler::ActionOf(int position) const {
  const Qz_MenuItem* item = ItemAt(position);
  return item && item->element ? item->element->Attribute(L"url") : std::wstring();
}

std::wstring Qz_MenuHandler::CaptionOf(int position) const {
  const Qz_MenuItem* item = ItemAt(position);
  return item && item->element ? item->element->Attribute(L"Text") : std::wstring();
}

BOOL Qz_MenuHandler::CommandEnabled(int position) const {
  const Qz_MenuItem* item = ItemAt(position);
  if (!item) return FALSE;
  // An item without an element has nothing that could disable it and counts as enabled.
  return !item->element || !SameNoCase(item->element->Attribute(L"Enable"), L"false");
}

namespace {
// A caption as it reads: "&&" a plain "&", a single "&" gone, nothing from
// the tab on, no blanks around, lower case.
std::wstring PlainCaption(const std::wstring& text) {
  std::wstring plain;
  for (size_t i = 0; i < text.size() && text[i] != L'\t'; ++i) {
    // The step past the mark takes the next character as it is, so "A&&B" reads "a&b" and "E&xit"
    // followed by a tab and a shortcut reads "exit"; a mark at the very end is dropped.
    if (text[i] == L'&' && ++i >= text.size()) break;
    plain += (wchar_t)towlower(text[i]);
  }
  const size_t first = plain.find_first_not_of(L' ');
  if (first == std::wstring::npos) return L"";
  return plain.substr(first, plain.find_last_not_of(L' ') - first + 1);
}

// Whether one of present reads as caption: the same words without the
// mnemonic marks and the shortcut after a tab, case ignored.
bool CaptionPresent(const std::vector<std::wstring>& present, const wchar_t* caption) {
  const std::wstring wanted = PlainCaption(caption);
  for (const std::wstring& p : present)
    if (PlainCaption(p) == wanted) return true;
  return false;
}
}  // namespace

BOOL QzAddDefaultMenuEntries(QzMenuTarget* firstPopup, const std::wstring& useDefaultMenu, BOOL realMode,
                             const std::vector<std::wstring>& present) {
  // Having nothing to add is a success, so FALSE is left to mean a failed append.
  if (!firstPopup || QzIsFalseText(useDefaultMenu)) return TRUE;
  struct Entry {
    UINT id;
    const wchar_t* caption;
  } entries[2];
  int count = 0;
  if (!realMode && !CaptionPresent(present, L"Open")) entries[count++] = {kMenuCommandOpen, L"Open"};
  if (!CaptionPresent(present, L"E&xit")) entries[count++] = {kMenuCommandExit, L"E&xit"};
  if (count == 0) return TRUE;
  BOOL ok = firstPopup->AppendItem(MF_SEPARATOR, 0, L"");
  // The append stands left of the && so that it runs even after an earlier one failed.
  for (int i = 0; i < count; ++i) ok = firstPopup->AppendItem(0, entries[i].id, entries[i].caption) && ok;
  return ok;
}

// The same walk as the build's over the first top-level entry: its level
// ends at the first child not named "Item"; a leaf with a caption other
// than "-" is a command.
std::vector<std::wstring> QzFirstPopupCommandTexts(QzMenuElement* root) {
  std::vector<std::wstring> texts;
  if (!root || root->ChildCount() == 0) return texts;
  ElementRef first(root->Child(0));
  if (!first.e || !SameNoCase(first.e->Name(), L"Item")) return texts;
  for (int i = 0; i < first.e->ChildCount(); ++i) {
    ElementRef child(first.e->Child(i));
    if (!child.e || !SameNoCase(child.e->Name(), L"Item")) break;
    // An entry with children is a popup of its own, and its commands do not count as the first
    // popup's.
    if (child.e->ChildCount() != 0) continue;
    const std::wstring text = child.e->Attribute(L"Text");
    if (text != L"-" && !text.empty()) texts.push_back(text);
  }
  return texts;
}

UINT QzStandInDefaultCommand(const std::wstring& caption, const std::wstring& action, BOOL formUrlsOpen,
                             const std::wstring& useDefaultMenu, BOOL realMode) {
  if (QzIsFalseText(useDefaultMenu)) return 0;
  const QzMenuAction a = QzClassifyMenuAction(action);
  // An entry whose own action can run keeps it; only an empty action, or a form URL that cannot be
  // opened, lets the caption decide.
  if (a.kind == QzMenuAction::kScript || (a.kind == QzMenuAction::kForm && formUrlsOpen)) return 0;
  const std::vector<std::wstring> one(1, caption);
  if (CaptionPresent(one, L"E&xit")) return kMenuCommandExit;
  if (!realMode && CaptionPresent(one, L"Open")) return kMenuCommandOpen;
  return 0;
}

QzMenuAction QzClassifyMenuAction(const std::wstring& action) {
  QzMenuAction a;
  if (action.empty()) return a;
  // Script is assumed until the last branch. "Save(1)" runs whole, while "(x" has its bracket at
  // position 0, where the search does not look, and is taken as a form URL, as is a bare
  // "script:".
  a.kind = QzMenuAction::kScript;
  if (action.size() > 7 && _wcsnicmp(action.c_str(), L"script:", 7) == 0) {
    a.text = action.substr(7);
  } else if (action.size() > 5 && _wcsnicmp(action.c_str(), L"expr:", 5) == 0) {
    a.text = action.substr(5);
  } else if (action.find(L'(', 1) != std::wstring::npos) {
    a.text = action;
  } else {
    a.kind = QzMenuAction::kForm;
    a.text = action;
  }
  return a;
}
