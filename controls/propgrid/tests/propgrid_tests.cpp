// The control library's property grid: values by property type, the
// in-place edit's notifications with the owner's answers, the font item's
// texts and dialog, the colour item's list, texts and typed rules, and the
// font and colour dialogs driven like a user would.
#include "../PropertyGrid.h"
#include "../../colortext/ColorText.h"
#include <gtest/gtest.h>
#include <VqTestSupport.h>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// MFC looks up the application object while it creates windows and runs modal dialogs, so the
// static theApp has to exist before the first test starts.
class CPgTestApp : public CWinApp {
 public:
  CPgTestApp() : CWinApp(L"PropGridTests") {}
};
CPgTestApp theApp;

// The parent window that the grid notifies. It keeps the codes in the order they arrive, and a
// test sets answer to play the owner's part; with no answer set it returns 0.
class COwner : public CWnd {
 public:
  std::vector<int> codes;
  std::function<LRESULT(int, CXTPPropertyGridItem*)> answer;

 protected:
  afx_msg LRESULT OnNotify(WPARAM code, LPARAM item) {
    // The code is stored before the answer runs, so an answer that removes the items still leaves
    // its own notification in the list.
    codes.push_back((int)code);
    return answer ? answer((int)code, (CXTPPropertyGridItem*)item) : 0;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(COwner, CWnd)
  ON_MESSAGE(XTPWM_PROPERTYGRID_NOTIFY, &COwner::OnNotify)
END_MESSAGE_MAP()

// A project that defines user colours 3 and 7 only.
class CTwoUserColors : public Qz_PlatformGlobal {
 public:
  CTwoUserColors() {
    SetUserColor(3, L"#010203");
    SetUserColor(7, L"#070707");
  }
};

using Codes = std::vector<int>;
// Used for failure messages, because gtest's streams take narrow text.
std::string Narrow(const CString& s) { return std::string(CStringA(s)); }

// A TrueType face this system has (the dialog lists only those).
CString AnyFace() {
  CString found;
  LOGFONTW lf = {};
  // With DEFAULT_CHARSET and an empty face name the enumeration visits the fonts of all character
  // sets.
  lf.lfCharSet = DEFAULT_CHARSET;
  HDC h = ::GetDC(nullptr);
  ::EnumFontFamiliesExW(h, &lf, [](const LOGFONTW* f, const TEXTMETRICW*, DWORD type, LPARAM out) -> int {
    // Returning 1 goes on to the next font. Names that start with @ are the variants for vertical
    // writing.
    if (!(type & TRUETYPE_FONTTYPE) || f->lfFaceName[0] == L'@') return 1;
    *(CString*)out = f->lfFaceName;
    // Returning 0 ends the enumeration, so the first match is the one kept.
    return 0;
  }, (LPARAM)&found, 0);
  ::ReleaseDC(nullptr, h);
  // Stays empty when no font qualifies, so a caller has to check it before using it as a face
  // name.
  return found;
}

// The common dialogs of this process.
const vqtest::WindowQuery kDialog{L"#32770", L""};

// An item whose memory is wiped when it is deleted, so code that goes on
// using it after the owner removed it fails at once instead of by chance.
template <class T>
class CWiped : public T {
 public:
  using T::T;
  // The destructor has already run when this is called, so the bytes can be overwritten. A virtual
  // call through a stale pointer then finds a zero vtable pointer and crashes. As the block never
  // goes back to the heap, no new object can take its address and hide the mistake.
  static void operator delete(void* p, std::size_t size) { memset(p, 0, size); }  // kept, never reused
};

// Picks the last size of the font dialog and confirms.
void PickLastSize(HWND dlg) {
  HWND size = ::GetDlgItem(dlg, 1138);
  // CB_SETCURSEL does not send CBN_SELCHANGE itself, so the notification is sent by hand to let
  // the dialog see the new size. OK is posted rather than sent, so this function returns before
  // the dialog starts to close.
  int n = (int)::SendMessageW(size, CB_GETCOUNT, 0, 0);
  ::SendMessageW(size, CB_SETCURSEL, n - 1, 0);
  ::SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(1138, CBN_SELCHANGE), (LPARAM)size);
  ::PostMessageW(dlg, WM_COMMAND, IDOK, (LPARAM)::GetDlgItem(dlg, IDOK));
}

// Gives each test a visible owner window with a grid and one category in it. The grid is declared
// after the owner, so its object is destroyed first. A test that calls RemoveAllItems loses the
// category as well, and has to set cat again before using it.
class PropGrid : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0, nullptr, (HBRUSH)(COLOR_BTNFACE + 1)), L"Properties",
                               WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 30, 30, 420, 560, nullptr,
                               nullptr));
    ASSERT_TRUE(grid.Create(CRect(6, 6, 396, 510), &owner, 200));
    grid.ShowHelp(FALSE);
    cat = grid.AddCategory(CString(L"Properties"), 1);
    ::SetForegroundWindow(owner.GetSafeHwnd());
    vqtest::PumpFor(30);
  }
  void TearDown() override {
    // Destroying the owner window takes the grid's child window with it, while both C++ objects
    // are still alive to handle their last messages.
    owner.DestroyWindow();
    // MFC normally drops its temporary window wrappers in idle time; dropping them here keeps one
    // test's wrappers from reaching the next.
    AfxDeleteTempMaps();
  }
  // Asked afresh at each use, because the active edit depends on the selected item: library items
  // and toolkit items bring different edit windows. It can be null, which Open checks.
  CXTPPropertyGridInplaceEdit* Edit() { return grid.GetGridView().GetActiveEdit(); }
  // Selects the item, puts the focus in its editor and marks the whole text, so that the next
  // typed characters replace it.
  void Open(CXTPPropertyGridItem* item) {
    item->Select();
    vqtest::PumpFor(20);
    ASSERT_TRUE(Edit() && Edit()->IsWindowVisible());
    Edit()->SetFocus();
    Edit()->SetSel(0, -1);
    vqtest::PumpFor(20);
    // Cleared last, so that notifications caused by the selection itself do not count in the test.
    owner.codes.clear();
  }
  // Needs an open editor, normally from Open. The keys are posted, so the commit happens inside
  // the final PumpFor; the value and the codes can be read as soon as this returns.
  void TypeAndEnter(const std::wstring& text) {
    vqtest::PostChars(Edit()->GetSafeHwnd(), text);
    vqtest::PostKey(Edit()->GetSafeHwnd(), VK_RETURN);
    vqtest::PumpFor(60);
  }
  COwner owner;
  CPropertyGrid grid;
  CXTPPropertyGridItem* cat = nullptr;
};

TEST_F(PropGrid, ValuesByTypeSetAndReadBack) {
  struct Case { QZ_VARTYPE type; const wchar_t* init; const wchar_t* set; BOOL setOk; const wchar_t* read; };
  // The read text differs from the set text where the item normalises it: 1 comes back as true,
  // and Italic,Bold as Bold,Italic. A font text that begins with the word default is accepted but
  // leaves the earlier font, so Arial,10 is read again.
  const Case cases[] = {
      {QZ_VT_NUMBER, L"5", L"42", TRUE, L"42"},
      {QZ_VT_TEXT, L"a", L"line", TRUE, L"line"},
      {QZ_VT_BOOL, L"false", L"1", TRUE, L"true"},
      {QZ_VT_BOOL, L"true", L"0", TRUE, L"false"},
      {QZ_VT_BOOL, L"true", L"", TRUE, L""},
      {QZ_VT_FONT, L"Arial,10", L"Arial,9,Italic,Bold", TRUE, L"Arial,9,Bold,Italic"},
      {QZ_VT_FONT, L"Arial,10", L"Default,-1", TRUE, L"Arial,10"},
      {QZ_VT_FONT, L"Arial,10", L"default something", TRUE, L"Arial,10"},
      {QZ_VT_COLOR, L"red", L"#123456", TRUE, nullptr},
      {QZ_VT_FILE, L"C:\\a", L"C:\\b", TRUE, L"C:\\b"},
      {QZ_VT_FILE2, L"x.txt", L"y.txt", TRUE, L"y.txt"},
      {QZ_VT_CHOICE, L"one", L"", TRUE, L""},
      {QZ_VT_STYLE, L"s1", L"s2", TRUE, L"s2"},
  };
  for (const Case& c : cases) {
    CXTPPropertyGridItem* item = grid.AddChildItem(cat, c.type, L"p", L"d", Qz_WString(c.init));
    ASSERT_NE(nullptr, item) << c.type;
    EXPECT_EQ(c.setOk, grid.SetItemValue(item, c.type, Qz_WString(c.set))) << c.type;
    // A marker text, so a call that returns TRUE without writing the output is noticed.
    Qz_WString out(L"untouched");
    EXPECT_TRUE(grid.GetItemValue(item, c.type, out)) << c.type;
    // Colour rows have no expected text, because the same colour can be written in more than one
    // way; they are compared as colour values.
    if (c.read) {
      EXPECT_STREQ(c.read, (const wchar_t*)out) << c.type << " " << Narrow(c.set);
    } else {
      EXPECT_EQ(GetColorValue(c.set), GetColorValue(out)) << Narrow(CString((const wchar_t*)out));
    }
  }
  // Types without an item kind: nothing made, FALSE both ways.
  EXPECT_EQ(nullptr, grid.AddChildItem(cat, QZ_VT_IMAGEID, L"i", L"", Qz_WString(L"x")));
  // A default font text yields no item at creation, although the table above sets such a text on
  // an existing font item with success.
  EXPECT_EQ(nullptr, grid.AddChildItem(cat, QZ_VT_FONT, L"f", L"", Qz_WString(L"Default , -1")));
  Qz_WString out(L"keep");
  // The first child is the number item from the table; asking it for a type without an item kind
  // must fail and leave the output alone.
  EXPECT_FALSE(grid.GetItemValue(cat->GetChildren()->GetAt(0), QZ_VT_IMAGEID, out));
  EXPECT_STREQ(L"keep", (const wchar_t*)out);
  // "false" shows false, a default colour leaves the output alone.
  CXTPPropertyGridItem* b = grid.AddChildItem(cat, QZ_VT_BOOL, L"b", L"", Qz_WString(L"false"));
  EXPECT_EQ(0, ((CXTPPropertyGridItemBool*)b)->GetBool());
  CXTPPropertyGridItem* colour = grid.AddChildItem(cat, QZ_VT_COLOR, L"c", L"", Qz_WString(L""));
  // The call succeeds although the colour is empty, so the caller sees the default from its
  // unchanged output: out still holds keep from above.
  EXPECT_TRUE(grid.GetItemValue(colour, QZ_VT_COLOR, out));
  EXPECT_STREQ(L"keep", (const wchar_t*)out);
}

TEST_F(PropGrid, ReadOnlyRulesAndExpansion) {
  CXTPPropertyGridItem* text = grid.AddChildItemString(cat, L"t", L"", L"v");
  CXTPPropertyGridItem* fixed = grid.AddChildItemString(cat, L"r", L"", L"v");
  // The read-only mark sits in the high word of the item data, leaving the low word free for
  // another number, here 3. An item marked this way stays read-only when the grid's flag is
  // lifted.
  fixed->SetItemData(((DWORD)QZ_VT_READONLY << 16) | 3);
  CXTPPropertyGridItem* nested = text->AddChildItem(new CXTPPropertyGridItem(CString(L"n")));
  grid.SetReadOnly(1);
  EXPECT_TRUE(text->GetReadOnly());
  // SetReadOnly reaches the items directly below a category, but not an item nested under one of
  // them.
  EXPECT_FALSE(nested->GetReadOnly());
  grid.SetReadOnly(0);
  EXPECT_FALSE(text->GetReadOnly());
  EXPECT_TRUE(fixed->GetReadOnly());
  grid.ExpandAll();
  EXPECT_TRUE(text->IsExpanded());
  grid.CollapseAll();
  EXPECT_FALSE(text->IsExpanded());
  EXPECT_FALSE(cat->IsExpanded());
  grid.Expand(0);
  EXPECT_TRUE(cat->IsExpanded());
  grid.Expand(5);  // no such category
  grid.RemoveAllItems();
  // The second call meets an empty grid and has to cope with that.
  grid.RemoveAllItems();
  EXPECT_EQ(0, grid.GetCategories()->GetCount());
}

TEST_F(PropGrid, InplaceEditNotifiesTheOwnerFirst) {
  // This must be the library's own item class: the codes 16, 4 and 15 expected below come from the
  // edit that it brings along. The toolkit's class is tried at the end for contrast.
  auto* plain = (CPropertyGridItem*)cat->AddChildItem(new CPropertyGridItem(CString(L"Plain"), L"old"));
  // Owner answers 0 to 16: it dealt with Enter, the value stays.
  owner.answer = [](int code, CXTPPropertyGridItem*) -> LRESULT { return code == 16 ? 0 : -1; };
  Open(plain);
  TypeAndEnter(L"typed");
  EXPECT_EQ((Codes{16}), owner.codes);
  EXPECT_STREQ(L"old", plain->GetValue());
  // Owner answers -1: the toolkit's Enter commits (12, 3).
  owner.answer = [](int, CXTPPropertyGridItem*) -> LRESULT { return -1; };
  owner.codes.clear();
  // Nothing is typed again: the refused Enter left "typed" in the editor, and this second Enter
  // commits that text.
  vqtest::PostKey(Edit()->GetSafeHwnd(), VK_RETURN);
  vqtest::PumpFor(60);
  EXPECT_EQ((Codes{16, 12, 3}), owner.codes);
  EXPECT_STREQ(L"typed", plain->GetValue());
  // An empty edit sends 4; a double click 15.
  owner.codes.clear();
  Edit()->SetWindowText(L"");
  vqtest::PostKey(Edit()->GetSafeHwnd(), VK_RETURN);
  vqtest::PumpFor(60);
  // Just the first code is checked, since the owner still answers -1 and the toolkit's own Enter
  // handling may add codes after it.
  EXPECT_EQ(4, owner.codes.front());
  owner.codes.clear();
  vqtest::PostMouse(Edit()->GetSafeHwnd(), WM_LBUTTONDBLCLK, POINT{4, 4}, MK_LBUTTON);
  vqtest::PumpFor(60);
  EXPECT_EQ((Codes{15}), owner.codes);
  // The toolkit's own item uses the toolkit's edit: no 15.
  CXTPPropertyGridItem* own = cat->AddChildItem(new CXTPPropertyGridItem(CString(L"Own"), L"x"));
  Open(own);
  vqtest::PostMouse(Edit()->GetSafeHwnd(), WM_LBUTTONDBLCLK, POINT{4, 4}, MK_LBUTTON);
  vqtest::PumpFor(60);
  EXPECT_TRUE(owner.codes.empty());
}

TEST_F(PropGrid, EventComboChoices) {
  auto* ev = (CPropertyGridItemEventCombo*)cat->AddChildItem(new CPropertyGridItemEventCombo(CString(L"Event")));
  EXPECT_EQ((UINT)5, ev->GetFlags());
  for (const wchar_t* n : {L"load", L"onclick", L"OnChange"}) grid.AddConstraint(ev, n, 0);
  // The list has the indexes 0 to 2, so -1 and 3 are both out of range. Either call returns -1 and
  // leaves the value empty.
  EXPECT_EQ(-1, ev->SetCurSel(-1));
  EXPECT_EQ(-1, ev->SetCurSel(3));
  EXPECT_STREQ(L"", ev->GetValue());
  // FindString matches the start of an entry, and the second argument 1 ignores case. "On"
  // therefore finds onclick at 1, while the case-sensitive search below passes over it and finds
  // OnChange at 2.
  EXPECT_EQ(1, ev->FindString(L"On", 1));
  EXPECT_EQ(2, ev->FindString(L"On", 0));
  // The entry has to begin with the wanted text, not the other way round, so a text longer than
  // onclick does not match it.
  EXPECT_EQ(-1, ev->FindString(L"onclickandmore", 1));
  EXPECT_EQ(-1, ev->FindString(nullptr, 1));
  // An empty text is a prefix of any entry, so it needs its own rule: it finds nothing, just like
  // null.
  EXPECT_EQ(-1, ev->FindString(L"", 1));
  EXPECT_EQ(2, ev->SetCurSel(L"onchange", 1));
  EXPECT_STREQ(L"OnChange", ev->GetValue());
  // The same text that selected OnChange a moment ago is refused once case counts.
  EXPECT_EQ(-1, ev->SetCurSel(L"onchange", 0));
}

TEST_F(PropGrid, FontItemTextsAndLogFont) {
  // Point sizes become pixel heights through the screen's DPI: at 96 DPI, 12 points are MulDiv(12,
  // 96, 72) = 16 pixels, stored as -16.
  int dpi = ScreenDpiY();
  LOGFONTW zero = {};
  lstrcpyW(zero.lfFaceName, L"Arial");
  CPropertyGridItemFont* f = grid.AddChildItemFont(cat, L"Font", L"", zero);
  EXPECT_STREQ(L"Arial,9", f->GetValue());  // lfHeight 0 reads as 9 points

  Qz_FontInfo info;
  // Size 0 gives the fixed height -12, which is 9 points at 96 DPI. This height does not follow
  // the screen's DPI, unlike positive sizes.
  ASSERT_TRUE(info.SetStr(L"Arial,0"));
  LOGFONTW lf;
  FontInfoToLogFont(info, &lf);
  EXPECT_EQ(-12, lf.lfHeight);
  // A negative size is already a height in pixels and passes through without conversion.
  ASSERT_TRUE(info.SetStr(L"Arial,-20"));
  FontInfoToLogFont(info, &lf);
  EXPECT_EQ(-20, lf.lfHeight);
  ASSERT_TRUE(info.SetStr(L"Arial,12,Bold"));
  FontInfoToLogFont(info, &lf);
  EXPECT_EQ(-MulDiv(12, dpi, 72), lf.lfHeight);
  EXPECT_EQ(FW_BOLD, lf.lfWeight);

  // Semibold and heavier count as bold.
  LOGFONTW semi = zero;
  // FW_SEMIBOLD is 600 and FW_BOLD 700, so the test for bold has to start below 700.
  semi.lfWeight = FW_SEMIBOLD;
  semi.lfHeight = -MulDiv(10, dpi, 72);
  f->SetFont(semi);
  EXPECT_STREQ(L"Arial,10,Bold", f->GetValue());

  // Typed texts through the real editor.
  Open(f);
  // A typed default empties the value, and GetFont then reports the face name Default with height
  // 0 instead of the font that was set before.
  TypeAndEnter(L"Default , -1");
  EXPECT_STREQ(L"", f->GetValue());
  LOGFONTW got;
  f->GetFont(&got);
  EXPECT_STREQ(L"Default", got.lfFaceName);
  EXPECT_EQ(0, got.lfHeight);
  Open(f);
  // A face name without a size is kept as typed; no size is added to the text.
  TypeAndEnter(L"Tahoma");
  EXPECT_STREQ(L"Tahoma", f->GetFontString());
  EXPECT_STREQ(L"Tahoma", f->GetValue());
  Open(f);
  TypeAndEnter(L"Courier New,11,Italic");
  // Just the last code is checked here: a commit ends with 3.
  EXPECT_EQ(3, owner.codes.back());
  EXPECT_STREQ(L"Courier New,11,Italic", f->GetValue());
  f->GetFont(&got);
  EXPECT_EQ(-MulDiv(11, dpi, 72), got.lfHeight);
  EXPECT_TRUE(got.lfItalic);

  // A font colour puts a swatch before the text: the value area moves 25 pixels.
  int plainLeft = f->GetValueRect().left;
  f->SetColor(RGB(200, 0, 0));
  EXPECT_EQ(plainLeft + 25, f->GetValueRect().left);
  EXPECT_EQ(RGB(200, 0, 0), f->GetColor());
}

TEST_F(PropGrid, FontDialogCancelKeepsAndDefaultEmpties) {
  LOGFONTW font = {}, def = {};
  lstrcpyW(font.lfFaceName, L"Arial");
  font.lfHeight = -MulDiv(12, ScreenDpiY(), 72);
  // The default font has to be one that the dialog lists, or it could not be selected there after
  // the Default button.
  CString face = AnyFace();
  ASSERT_FALSE(face.IsEmpty());
  lstrcpyW(def.lfFaceName, face);
  def.lfHeight = -MulDiv(9, ScreenDpiY(), 72);
  CPropertyGridItemFont* f = grid.AddChildItemFont(cat, L"Font", L"", font, def);
  // An item with a default font starts on the default (empty value).
  EXPECT_STREQ(L"", f->GetValue());
  EXPECT_STREQ(face + L",9", f->GetDefaultValue());
  f->SetFont(font);
  EXPECT_STREQ(L"Arial,12", f->GetValue());
  Open(f);

  // Cancel: the property keeps its font.
  HWND dialogOwner = nullptr;
  {
    // The driver has to exist before the dialog opens: OnInplaceButtonDown runs the dialog modally
    // and does not return until it has closed. The owner window is read inside the callback, while
    // the dialog still exists.
    vqtest::DialogDriver cancel(kDialog, [&](HWND dlg) {
      dialogOwner = ::GetWindow(dlg, GW_OWNER);
      ::PostMessageW(dlg, WM_COMMAND, IDCANCEL, 0);
    });
    f->OnInplaceButtonDown();
    EXPECT_TRUE(cancel.Driven());
    EXPECT_FALSE(cancel.TimedOut());
  }
  // Windows gives a dialog a top-level owner, so the frame around the grid is expected here and
  // not the grid's child window.
  EXPECT_EQ(owner.GetSafeHwnd(), dialogOwner);
  EXPECT_STREQ(L"Arial,12", f->GetValue());

  // Default, then OK: empty texts, the chosen LOGFONT kept.
  bool hidden = false;
  owner.codes.clear();
  {
    vqtest::DialogDriver byDefault(kDialog, [&](HWND dlg) {
      // The item's dialog must not show the controls 1139 and 1140. Their state is stored and
      // checked after the dialog has closed.
      hidden = !::IsWindowVisible(::GetDlgItem(dlg, 1139)) && !::IsWindowVisible(::GetDlgItem(dlg, 1140));
      ::SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(1456, BN_CLICKED), (LPARAM)::GetDlgItem(dlg, 1456));
      ::PostMessageW(dlg, WM_COMMAND, IDOK, (LPARAM)::GetDlgItem(dlg, IDOK));
    });
    f->OnInplaceButtonDown();
    EXPECT_FALSE(byDefault.TimedOut());
  }
  EXPECT_TRUE(hidden);
  EXPECT_STREQ(L"", f->GetValue());
  // An empty text and a filled m_lfFont belong together: the text says that the default applies,
  // and the LOGFONT still holds the face and height that the default stands for.
  EXPECT_STREQ(L"", f->m_strFontText);
  EXPECT_STREQ(face, f->m_lfFont.lfFaceName);
  EXPECT_EQ(def.lfHeight, f->m_lfFont.lfHeight);
  EXPECT_EQ((Codes{12, 3}), owner.codes);

  // OK on another font: one 12, one 3, the new text.
  owner.codes.clear();
  {
    vqtest::DialogDriver another(kDialog, PickLastSize);
    f->OnInplaceButtonDown();
    EXPECT_TRUE(another.Driven());
    EXPECT_FALSE(another.TimedOut());
  }
  EXPECT_EQ((Codes{12, 3}), owner.codes);
  // Find returning 0 means that the value starts with the face name and a comma. The size is left
  // open, because the last entry of the size list depends on the font.
  EXPECT_EQ(0, CString(f->GetValue()).Find(face + L","));
  EXPECT_STREQ(f->GetValue(), f->GetFontString());
}

TEST_F(PropGrid, FontDialogOfAReadOnlyItemIsNeverShown) {
  LOGFONTW font = {};
  lstrcpyW(font.lfFaceName, L"Arial");
  font.lfHeight = -MulDiv(12, ScreenDpiY(), 72);
  CPropertyGridItemFont* f = grid.AddChildItemFont(cat, L"Font", L"", font);
  // Set before the item is opened, so the editor comes up for a read-only item.
  f->SetReadOnly(TRUE);
  Open(f);
  // Waits to drive a dialog that should never come; if one opened, Driven would report it and
  // PickLastSize would change the value.
  vqtest::DialogDriver dialog(kDialog, PickLastSize, 4000);
  // The dialog is asked for in four ways: F4 in the editor, Alt+Down there (bit 29 of the lParam
  // tells that Alt is held), F4 in the grid view and a direct call of the button handler.
  vqtest::PostKey(Edit()->GetSafeHwnd(), VK_F4);
  ::PostMessageW(Edit()->GetSafeHwnd(), WM_SYSKEYDOWN, VK_DOWN, 1 | (1 << 29));
  vqtest::PumpFor(60);
  grid.GetGridView().SetFocus();
  vqtest::PostKey(grid.GetGridView().GetSafeHwnd(), VK_F4);
  vqtest::PumpFor(60);
  f->OnInplaceButtonDown();
  vqtest::PumpFor(100);
  EXPECT_FALSE(dialog.Driven());
  EXPECT_STREQ(L"Arial,12", f->GetValue());
  EXPECT_TRUE(owner.codes.empty());
}

TEST_F(PropGrid, FontDialogCommitsOnceWhenTheOwnerRefusesAndMovesTheFocus) {
  LOGFONTW font = {};
  lstrcpyW(font.lfFaceName, L"Arial");
  font.lfHeight = -MulDiv(12, ScreenDpiY(), 72);
  CPropertyGridItemFont* f = grid.AddChildItemFont(cat, L"Font", L"", font);
  owner.answer = [&](int code, CXTPPropertyGridItem* item) -> LRESULT {
    if (code == XTP_PGN_ITEMVALUE_CHANGED) {
      // The owner refuses the new font by writing the old one back from inside the notification.
      // This SetValue must not notify again, or the codes would hold a second 3.
      item->SetValue(L"Arial,12");
      // Moves the focus away while the dialog's commit is still running. An edit that loses the
      // focus may commit its text too, and that must not add a second 12 and 3.
      grid.SetFocus();
    }
    return -1;
  };
  Open(f);
  {
    vqtest::DialogDriver pick(kDialog, PickLastSize);
    f->OnInplaceButtonDown();
    EXPECT_TRUE(pick.Driven());
    EXPECT_FALSE(pick.TimedOut());
  }
  vqtest::PumpFor(60);
  EXPECT_EQ((Codes{12, 3}), owner.codes);
  EXPECT_STREQ(L"Arial,12", f->GetValue());
  // The refused font must vanish from the open editor as well as from the item; otherwise the next
  // Enter would commit it after all.
  CString shown;
  Edit()->GetWindowText(shown);
  EXPECT_STREQ(L"Arial,12", shown);
}

TEST_F(PropGrid, FontDialogLeavesAnItemTheOwnerRemovedOnEditEnded) {
  LOGFONTW font = {};
  lstrcpyW(font.lfFaceName, L"Arial");
  font.lfHeight = -MulDiv(12, ScreenDpiY(), 72);
  // Wrapped in CWiped because the owner's answer below deletes the item while its button handler
  // is still on the call stack.
  auto* f = (CPropertyGridItemFont*)cat->AddChildItem(new CWiped<CPropertyGridItemFont>(CString(L"Font"), font));
  owner.answer = [&](int code, CXTPPropertyGridItem*) -> LRESULT {
    if (code == TKPGN_EDITENDED) grid.RemoveAllItems();
    return -1;
  };
  Open(f);
  {
    vqtest::DialogDriver pick(kDialog, PickLastSize);
    f->OnInplaceButtonDown();
    EXPECT_TRUE(pick.Driven());
  }
  // No 3 may follow the 12: after the first notification there is no item left whose value could
  // change.
  EXPECT_EQ((Codes{12}), owner.codes);
  EXPECT_EQ(0, grid.GetCategories()->GetCount());
}

TEST_F(PropGrid, TwoGridsShareTheLibraryEditorWithoutTakingItFromEachOther) {
  CPropertyGrid second;
  // Both grids have the same owner, so the notifications of both arrive in one list.
  ASSERT_TRUE(second.Create(CRect(6, 300, 396, 500), &owner, 201));
  auto* a = (CPropertyGridItem*)cat->AddChildItem(new CPropertyGridItem(CString(L"First"), L"a"));
  auto* b = (CPropertyGridItem*)second.AddCategory(CString(L"Second"), 1)
                ->AddChildItem(new CPropertyGridItem(CString(L"Second item"), L"b"));
  Open(a);
  vqtest::PostChars(Edit()->GetSafeHwnd(), L"typed");
  vqtest::PumpFor(30);
  b->Select();
  vqtest::PumpFor(30);
  // Selecting in the second grid takes the shared editor, so the typed text of the first grid is
  // committed before the move: 12 and 3 for the old item, then 2 for the new selection.
  EXPECT_EQ((Codes{12, 3, 2}), owner.codes);
  EXPECT_STREQ(L"typed", a->GetValue());
  CPropertyGridInplaceEdit& shared = CPropertyGridInplaceEdit::Shared();
  ASSERT_EQ(b, shared.GetItem());
  // The first grid emptied: the second one keeps its editor.
  grid.RemoveAllItems();
  // The editor now belongs to an item of the other grid, so emptying this grid must neither detach
  // nor hide it.
  EXPECT_EQ(b, shared.GetItem());
  EXPECT_TRUE(shared.IsWindowVisible());
  // A local object ends before TearDown destroys the owner, so its window is closed here while the
  // object is still complete.
  second.DestroyWindow();
}

TEST(FontDialog, DefaultButtonAndSizeChange) {
  CNxdFontDlg dlg;
  LOGFONTW def = {};
  lstrcpyW(def.lfFaceName, L"Tahoma");
  def.lfHeight = -MulDiv(9, ScreenDpiY(), 72);
  dlg.SetDefaultFont(def);
  // The same dialog object runs twice. Clicking the default button and then OK sets m_bDefault;
  // clicking it and then choosing another size must clear the flag again.
  struct Step { bool changeSize; BOOL expect; } steps[] = {{false, TRUE}, {true, FALSE}};
  for (const Step& s : steps) {
    CString size;
    vqtest::DialogDriver driver(kDialog, [&](HWND w) {
      ::SendMessageW(w, WM_COMMAND, MAKEWPARAM(1456, BN_CLICKED), (LPARAM)::GetDlgItem(w, 1456));
      HWND combo = ::GetDlgItem(w, 1138);
      int sel = (int)::SendMessageW(combo, CB_GETCURSEL, 0, 0);
      wchar_t buf[32] = {};
      // CB_GETCURSEL returns -1 when no entry is selected; the size then stays empty and the
      // comparison with 9 fails cleanly.
      if (sel >= 0) ::SendMessageW(combo, CB_GETLBTEXT, sel, (LPARAM)buf);
      // Taken before the size is changed, so both steps expect the default font's 9.
      size = buf;
      if (s.changeSize) {
        ::SendMessageW(combo, CB_SETCURSEL, sel + 1, 0);
        ::SendMessageW(w, WM_COMMAND, MAKEWPARAM(1138, CBN_SELCHANGE), (LPARAM)combo);
      }
      ::PostMessageW(w, WM_COMMAND, IDOK, (LPARAM)::GetDlgItem(w, IDOK));
    });
    ASSERT_EQ(IDOK, dlg.DoModal());
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_EQ(s.expect, dlg.m_bDefault) << s.changeSize;
    EXPECT_STREQ(L"9", size);
  }
}

TEST(ColorDialog, OpensOnTheInitialColour) {
  CColorDialogEx dlg(RGB(1, 2, 3));
  // m_clrInit, set after construction, must win over the colour given to the constructor;
  // confirming without a change returns the colour the dialog opened on.
  dlg.m_clrInit = RGB(10, 20, 30);
  vqtest::DialogDriver driver(kDialog, [](HWND w) { ::PostMessageW(w, WM_COMMAND, IDOK, (LPARAM)::GetDlgItem(w, IDOK)); });
  ASSERT_EQ(IDOK, dlg.DoModal());
  EXPECT_FALSE(driver.TimedOut());
  EXPECT_EQ(RGB(10, 20, 30), dlg.GetColor());
}

TEST_F(PropGrid, ColourListsAndTexts) {
  CPropertyGridItemColorCombo* c = grid.AddChildItemColorComboDefault(cat, L"Color", L"");
  CXTPPropertyGridItemConstraints* list = c->GetConstraints();
  ASSERT_EQ(167, list->GetCount());
  EXPECT_STREQ(L"default", list->GetAt(0)->GetName());
  EXPECT_STREQ(L"Custom...", list->GetAt(166)->GetName());
  EXPECT_EQ(0u, list->GetAt(166)->GetData());

  CTwoUserColors users;
  CPropertyGridItemColorCombo* u = grid.AddChildItemColorComboUserColor(cat, L"U", L"", &users);
  // The two defined user colours come on top of the 167 entries of the default list, directly
  // after default, so the entries behind them move down by two.
  EXPECT_EQ(169, u->GetConstraints()->GetCount());
  EXPECT_STREQ(L"User Color 3", u->GetConstraints()->GetAt(1)->GetName());
  EXPECT_STREQ(L"User Color 7", u->GetConstraints()->GetAt(2)->GetName());
  // Without a platform object to ask, the list offers 64 user colours: 167 + 64 = 231.
  EXPECT_EQ(231, grid.AddChildItemColorComboUserColor(cat, L"All", L"", nullptr)->GetConstraints()->GetCount());

  // A COLORREF stores red in its lowest byte, so 0x123456 is written as #563412. Values beginning
  // with 0x40 name a user colour and those with 0x80 a system colour, with the number in the low
  // byte. Of the current field just the sign counts: negative means that no list entry matches.
  struct Show { DWORD value; const wchar_t* text; int current; } shows[] = {
      {0xFF, L"red", 1}, {0x123456, L"#563412", -1}, {0x40000005, L"User Color 5", -1}, {0x80000005, L"Window BackGround", 1}};
  for (const Show& s : shows) {
    c->SetCurrentColor(s.value);
    EXPECT_STREQ(s.text, c->GetValue());
    // User Color 5 has a text but no entry in this list, which was built without user colours, so
    // nothing is current.
    EXPECT_EQ(s.current >= 0, list->GetCurrent() >= 0) << Narrow(s.text);
    EXPECT_EQ(s.value, c->GetCurrentColor()) << Narrow(s.text);
  }
  // The way back from text to value: the 12 in User Color 12 is decimal and becomes 0x0C. A text
  // that names no colour gives 0xFFFFFFFF, the value that also stands for the default.
  struct Read { const wchar_t* text; DWORD value; } reads[] = {
      {L"#563412", 0x123456}, {L"User Color 12", 0x4000000C}, {L"nothing", 0xFFFFFFFF}};
  for (const Read& r : reads) {
    c->SetValue(r.text);
    EXPECT_EQ(r.value, c->GetCurrentColor()) << Narrow(r.text);
  }
  c->SetCurrentColor(0xFFFFFFFF);
  EXPECT_STREQ(L"Default", (const wchar_t*)c->GetCurrentREALColor());
}

TEST_F(PropGrid, ChoiceListsClearingAndRefilling) {
  CXTPPropertyGridItemEnum* e = grid.AddChildItemCombo(cat, L"e", L"");
  grid.AddConstraint(e, L"a", 10);
  grid.AddConstraint(e, L"b", 20);
  EXPECT_EQ(2, grid.GetItemConstraintCount(e));
  Qz_WString text(L"keep");
  DWORD data = 7;
  // The list has two entries, so index 2 lies just past the end and -1 before the start. Both
  // calls leave the output as it was.
  grid.GetItemConstraintValue(e, 2, text);
  grid.GetItemConstraintData(e, -1, data);
  EXPECT_STREQ(L"keep", (const wchar_t*)text);
  EXPECT_EQ(7u, data);
  grid.GetItemConstraintCurrentValue(e, text);  // none current yet
  EXPECT_STREQ(L"keep", (const wchar_t*)text);
  // SetEnum looks for the entry's data and not its index: 20 selects b.
  e->SetEnum(20);
  grid.GetItemConstraintCurrentValue(e, text);
  grid.GetItemConstraintCurrentData(e, data);
  EXPECT_STREQ(L"b", (const wchar_t*)text);
  EXPECT_EQ(20u, data);

  CPropertyGridItemColorCombo* c = grid.AddChildItemColorComboDefault(cat, L"c", L"");
  c->SetCurrentColor(0xFF);
  CTwoUserColors users;
  // Refills the list of an existing item. The count grows from 167 to 169 while the value red
  // stays, and the item now points to the given platform object itself.
  ASSERT_TRUE(grid.MakeColorCombo(c->GetConstraints(), &users));
  EXPECT_EQ(169, c->GetConstraints()->GetCount());
  EXPECT_STREQ(L"red", c->GetValue());
  EXPECT_EQ(&users, c->m_pPlatformGlobal);
  EXPECT_STREQ(L"Custom...", c->GetConstraints()->GetAt(168)->GetName());
  EXPECT_FALSE(grid.MakeColorCombo(nullptr, &users));

  grid.ClearAllValues();
  EXPECT_STREQ(L"", c->GetValue());
  EXPECT_STREQ(L"", e->GetValue());
}

TEST_F(PropGrid, ColourTypedRulesThroughTheEditor) {
  CPropertyGridItemColorCombo* c = grid.AddChildItemColorComboDefault(cat, L"Color", L"");
  c->SetCurrentColor(0xFFFFFFFF);
  // The rows run in order on one item, so a refused text shows what the row before left: bogus
  // keeps expr:a+b. A plain number is read as a COLORREF, so 1193046 (0x123456) shows #563412,
  // while #123456 is already in red, green, blue order and stays.
  struct Rule { const wchar_t* typed; const wchar_t* shown; } rules[] = {
      {L" Red ", L"red"},          {L"#ff0000", L"red"},       {L"255", L"red"},
      {L"1193046", L"#563412"},    {L"#123456", L"#123456"},   {L"custom...", L"Default"},
      {L"expr:", L"Default"},      {L"expr:a+b", L"expr:a+b"}, {L"bogus", L"expr:a+b"},
      {L"User Color 9", L"User Color 9"},
  };
  for (const Rule& r : rules) {
    c->Select();
    vqtest::PumpFor(10);
    CXTPPropertyGridInplaceEdit* e = Edit();
    // Makes sure that the editor has moved to this item before text is put into it.
    ASSERT_TRUE(e && e->GetItem() == c);
    e->SetFocus();
    e->SetWindowText(r.typed);
    vqtest::PostKey(e->GetSafeHwnd(), VK_RETURN);
    vqtest::PumpFor(40);
    EXPECT_STREQ(r.shown, c->GetValue()) << Narrow(r.typed);
    grid.GetCategories()->GetAt(0)->Select();  // a fresh selection for the next rule
    vqtest::PumpFor(10);
  }
}

TEST_F(PropGrid, OwnerRebuildingOnEveryChangeIsSafe) {
  struct Typed { QZ_VARTYPE type; const wchar_t* init; const wchar_t* typed; } cases[] = {
      {QZ_VT_COLOR, L"red", L"#123456"}, {QZ_VT_COLOR, L"red", L"expr:x+1"},
      {QZ_VT_FONT, L"Arial,9", L"Arial,12,Bold"}, {QZ_VT_FONT, L"Arial,9", L"Arial,x"}};
  for (const Typed& c : cases) {
    grid.RemoveAllItems();
    // RemoveAllItems has deleted the fixture's category too, so cat must be set again before an
    // item is added.
    cat = grid.AddCategory(CString(L"Properties"), 1);
    CXTPPropertyGridItem* item = grid.AddChildItem(cat, c.type, L"p", L"", Qz_WString(c.init));
    int rebuilt = 0;
    owner.answer = [&](int code, CXTPPropertyGridItem*) -> LRESULT {
      if (code == XTP_PGN_ITEMVALUE_CHANGED) {
        ++rebuilt;
        // Deletes the item while its own commit is still on the call stack, as an owner does that
        // rebuilds the grid on a change. The code that sent the notification must not touch the
        // item afterwards.
        grid.RemoveAllItems();
      }
      return -1;
    };
    Open(item);
    Edit()->SetWindowText(c.typed);
    vqtest::PostKey(Edit()->GetSafeHwnd(), VK_RETURN);
    vqtest::PumpFor(60);
    // Exactly one notification: the loss of the editor and its item during the rebuild must not
    // start another commit. Texts that are no plain colour or font, such as expr:x+1 and Arial,x,
    // go the same way.
    EXPECT_EQ(1, rebuilt) << Narrow(c.typed);
    EXPECT_EQ(0, grid.GetCategories()->GetCount());
    // The lambda refers to rebuilt, which ends with this pass of the loop, so it must be gone
    // before the next RemoveAllItems can send a notification.
    owner.answer = nullptr;
  }
}

TEST_F(PropGrid, CustomColourDialogIsOwnedByTheGrid) {
  CPropertyGridItemColorCombo* c = grid.AddChildItemColorComboDefault(cat, L"Color", L"");
  c->SetCurrentColor(0x123456);
  for (int button : {IDCANCEL, IDOK}) {
    HWND dialogOwner = nullptr;
    // The button is captured by value and the rest by reference, so dialogOwner can be filled from
    // inside the dialog.
    vqtest::DialogDriver driver(kDialog, [&, button](HWND dlg) {
      dialogOwner = ::GetWindow(dlg, GW_OWNER);
      ::PostMessageW(dlg, WM_COMMAND, button, (LPARAM)::GetDlgItem(dlg, button));
    });
    CString text = L"Custom...";
    // The answer is FALSE for OK as well as Cancel: a chosen colour is stored by the call itself,
    // and the text Custom... must not be committed as a value.
    EXPECT_FALSE(c->OnAfterEdit(text));
    EXPECT_TRUE(driver.Driven());
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_EQ(owner.GetSafeHwnd(), dialogOwner);
    // Cancel keeps #563412; OK takes the dialog's colour (black, an entry).
    EXPECT_STREQ(button == IDCANCEL ? L"#563412" : L"black", c->GetValue());
  }
}

TEST_F(PropGrid, Screenshot) {
  CXTPPropertyGridItem* look = cat;
  grid.AddChildItem(look, QZ_VT_TEXT, L"Caption", L"The caption.", Qz_WString(L"Hello"));
  grid.AddChildItem(look, QZ_VT_NUMBER, L"Width", L"", Qz_WString(L"120"));
  grid.AddChildItem(look, QZ_VT_BOOL, L"Visible", L"", Qz_WString(L"false"));
  CXTPPropertyGridItem* e = grid.AddChildItem(look, QZ_VT_CHOICE, L"Align", L"", Qz_WString(L"left"));
  grid.AddConstraint(e, L"left", 0);
  grid.AddConstraint(e, L"right", 1);
  grid.AddChildItem(look, QZ_VT_COLOR, L"BKColor", L"", Qz_WString(L"#3366CC"));
  grid.AddChildItem(look, QZ_VT_COLOR, L"Color", L"", Qz_WString(L"red"));
  CXTPPropertyGridItem* misc = grid.AddCategory(CString(L"Misc."), 1);
  grid.AddChildItem(misc, QZ_VT_FONT, L"Font", L"", Qz_WString(L"Arial,9,Bold"));
  grid.AddChildItem(misc, QZ_VT_FILE2, L"Image", L"", Qz_WString(L"C:\\img\\a.png"));
  grid.AddChildItem(misc, QZ_VT_FILE, L"Folder", L"", Qz_WString(L"C:\\proj"));
  grid.AddChildItemColor(misc, L"RGB", L"", RGB(0, 128, 0));
  grid.AddChildItemString(misc, L"Id", L"", L"form1")->SetReadOnly(TRUE);
  grid.ShowHelp(TRUE);
  grid.AutoFitColumnSize(1);
  // Index 4 is BKColor, the fifth item added to this category.
  cat->GetChildren()->GetAt(4)->Select();
  vqtest::PumpFor(100);
  // The picture is for looking at; the test checks that it could be taken and compares no pixels.
  EXPECT_TRUE(vqtest::CaptureWindowPng(owner.GetSafeHwnd(), L"tests\\propgrid_categorized.png"));
  grid.SetPropertySort(TK_SORT_ALPHABETICAL);
  vqtest::PumpFor(100);
  EXPECT_TRUE(vqtest::CaptureWindowPng(owner.GetSafeHwnd(), L"tests\\propgrid_alphabetical.png"));
  // The colour list open under its row.
  grid.SetPropertySort(TK_SORT_CATEGORIZED);
  // Index 5 is Color, the item after BKColor, whose value red is an entry of the list.
  CXTPPropertyGridItem* colour = cat->GetChildren()->GetAt(5);
  colour->Select();
  colour->OnInplaceButtonDown();
  vqtest::PumpFor(100);
  EXPECT_TRUE(grid.GetGridView().GetInplaceList().IsOpen());
  EXPECT_TRUE(vqtest::CaptureWindowPng(owner.GetSafeHwnd(), L"tests\\propgrid_colourlist.png"));
  // Closed here so that the open list does not outlast the grid it belongs to.
  grid.GetGridView().GetInplaceList().Close();
}

}  // namespace

namespace {

TEST(PropertyText, EscapesBackslashLineFeedAndTabBothWays) {
  struct Case { const wchar_t* value; const wchar_t* shown; } cases[] = {
      {L"plain", L"plain"},
      {L"a\nb", L"a\\nb"},
      {L"a\tb", L"a\\tb"},
      {L"C:\\new", L"C:\\\\new"},        // a backslash before n is no line feed
      {L"x\\\ny", L"x\\\\\\ny"},
      {L"end\\", L"end\\\\"},
  };
  // Both directions are checked for each row. The backslash itself has to be doubled, or C:\new
  // and a text with a real line feed would be shown alike and could not be told apart when read
  // back.
  for (const Case& c : cases) {
    EXPECT_STREQ(c.shown, PropertyTextEscape(c.value)) << Narrow(c.value);
    EXPECT_STREQ(c.value, PropertyTextUnescape(c.shown)) << Narrow(c.shown);
  }
  // A lone backslash that escapes nothing stays as it is.
  EXPECT_STREQ(L"a\\q", PropertyTextUnescape(L"a\\q"));
}

TEST_F(PropGrid, TextValuesShowEscapedAndReadBackExactly) {
  // The item holds the escaped text, which fits on one line, while GetItemValue returns the
  // original with its real tab and line feed.
  CXTPPropertyGridItem* t = grid.AddChildItem(cat, QZ_VT_TEXT, L"t", L"", Qz_WString(L"C:\\new\tdir\nline"));
  EXPECT_STREQ(L"C:\\\\new\\tdir\\nline", t->GetValue());
  Qz_WString out;
  ASSERT_TRUE(grid.GetItemValue(t, QZ_VT_TEXT, out));
  EXPECT_STREQ(L"C:\\new\tdir\nline", (const wchar_t*)out);
  // The value here is a, a backslash and n, three characters. It must come back as these three and
  // not turn into a line feed.
  ASSERT_TRUE(grid.SetItemValue(t, QZ_VT_TEXT, Qz_WString(L"a\\n")));
  ASSERT_TRUE(grid.GetItemValue(t, QZ_VT_TEXT, out));
  EXPECT_STREQ(L"a\\n", (const wchar_t*)out);
}

}  // namespace
