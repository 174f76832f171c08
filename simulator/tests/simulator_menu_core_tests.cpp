// The application menu's build, the routing of its actions, the window list
// and the measures of the simulator's menus and small controls, as tables.
#include <gtest/gtest.h>

#include <commctrl.h>

#include <map>
#include <string>
#include <vector>

#include "QzHeaderLayout.h"
#include "QzMenuBuild.h"
#include "QzMenuExLayout.h"
#include "QzProgressLayout.h"
#include "QzScrollText.h"
#include "QzWindowList.h"

namespace {

// A definition element written as text: "Tag{attr=value;...}[child child]".
class FakeElement : public QzMenuElement {
 public:
  FakeElement(std::wstring name, std::map<std::wstring, std::wstring> attrs) : m_name(name), m_attrs(attrs) {}
  void AddRef() override { ++refs; }
  void Release() override {
    if (--refs == 0) delete this;
  }
  std::wstring Name() override { return m_name; }
  std::wstring Attribute(const wchar_t* name) override {
    auto it = m_attrs.find(name);
    return it == m_attrs.end() ? L"" : it->second;
  }
  int ChildCount() override { return (int)children.size(); }
  QzMenuElement* Child(int i) override {
    if (i < 0 || i >= (int)children.size()) return nullptr;
    children[i]->AddRef();
    return children[i];
  }
  FakeElement* Add(FakeElement* c) {
    children.push_back(c);
    return c;
  }
  long refs = 1;

 private:
  ~FakeElement() override {
    for (FakeElement* c : children) c->Release();
  }
  std::wstring m_name;
  std::map<std::wstring, std::wstring> m_attrs;
  std::vector<FakeElement*> children;
};

// Parses "Item(Text=File)[Item(Text=Open;url=x) Item(Text=-)]".
FakeElement* Parse(const wchar_t*& at) {
  std::wstring name;
  while (*at && *at != L'(' && *at != L'[' && *at != L' ' && *at != L']') name += *at++;
  std::map<std::wstring, std::wstring> attrs;
  if (*at == L'(') {
    ++at;
    while (*at && *at != L')') {
      std::wstring key, value;
      while (*at != L'=') key += *at++;
      ++at;
      while (*at != L';' && *at != L')') value += *at++;
      if (*at == L';') ++at;
      attrs[key] = value;
    }
    ++at;
  }
  auto* e = new FakeElement(name, attrs);
  if (*at == L'[') {
    ++at;
    while (*at && *at != L']') {
      if (*at == L' ') {
        ++at;
        continue;
      }
      e->Add(Parse(at));
    }
    ++at;
  }
  return e;
}
FakeElement* Tree(const wchar_t* text) { return Parse(text); }

// A menu that writes down what is appended to it: "popup(Text)[...]",
// "cmd 257 Text", "sep"; popups named in failPopups cannot be made.
class RecordingMenu : public QzMenuTarget {
 public:
  explicit RecordingMenu(std::vector<std::wstring>* log, std::wstring fail = L"") : m_log(log), m_fail(fail) {}
  BOOL AppendItem(UINT flags, UINT id, const wchar_t* text) override {
    if (flags & MF_SEPARATOR)
      m_log->push_back(L"sep");
    else
      m_log->push_back(L"cmd " + std::to_wstring(id) + L" " + text);
    return TRUE;
  }
  QzMenuTarget* AppendPopup(UINT flags, const wchar_t* text) override {
    if (!m_fail.empty() && m_fail == text) return nullptr;
    m_log->push_back(std::wstring(flags & MF_DISABLED ? L"popup- " : L"popup ") + text);
    return new RecordingMenu(m_log, m_fail);
  }

 private:
  std::vector<std::wstring>* m_log;
  std::wstring m_fail;
};

std::wstring Joined(const std::vector<std::wstring>& log) {
  std::wstring s;
  for (const std::wstring& l : log) s += (s.empty() ? L"" : L" | ") + l;
  return s;
}

struct BuildCase {
  const wchar_t* tree;
  const wchar_t* expected;
  BOOL result;
};

const BuildCase kBuilds[] = {
    // Two popups of three commands each: 257 to 259 and 260 to 262.
    {L"Menu[Item(Text=A)[Item(Text=a1) Item(Text=a2) Item(Text=a3)] Item(Text=B)[Item(Text=b1) Item(Text=b2) "
     L"Item(Text=b3)]]",
     L"popup A | cmd 257 a1 | cmd 258 a2 | cmd 259 a3 | popup B | cmd 260 b1 | cmd 261 b2 | cmd 262 b3", TRUE},
    // "-" and an empty text are separators and take no id.
    {L"Menu[Item(Text=A)[Item(Text=a1) Item(Text=-) Item() Item(Text=a2)]]",
     L"popup A | cmd 257 a1 | sep | sep | cmd 258 a2", TRUE},
    // Another name ends the level: only the first of three is built.
    {L"Menu[Item(Text=A)[Item(Text=a1)] Other(Text=X)[Item(Text=x1)] Item(Text=C)[Item(Text=c1)]]",
     L"popup A | cmd 257 a1", TRUE},
    // The name is compared without regard to case; nested popups count on.
    {L"Menu[item(Text=A)[ITEM(Text=a1) Item(Text=Sub)[Item(Text=s1)] Item(Text=a2)]]",
     L"popup A | cmd 257 a1 | popup Sub | cmd 258 s1 | cmd 259 a2", TRUE},
    // A popup with Enable "0" or "false" is disabled; a leaf is appended enabled.
    {L"Menu[Item(Text=A;Enable=0)[Item(Text=a1;Enable=0)] Item(Text=B;Enable=FALSE)[Item(Text=b1)] "
     L"Item(Text=C;Enable=true)[Item(Text=c1)]]",
     L"popup- A | cmd 257 a1 | popup- B | cmd 258 b1 | popup C | cmd 259 c1", TRUE},
    // A top-level leaf is a command of the bar itself.
    {L"Menu[Item(Text=A)[Item(Text=a1)] Item(Text=Help;url=Web::help)]", L"popup A | cmd 257 a1 | cmd 258 Help",
     TRUE},
    // A popup that cannot be made leaves out its subtree and fails the build,
    // also when a later popup builds; the next child is still built.
    {L"Menu[Item(Text=Bad)[Item(Text=x1)] Item(Text=B)[Item(Text=b1)]]", L"popup B | cmd 257 b1", FALSE},
};

TEST(SimulatorMenuBuild, NumbersAndAppendsTheItemTree) {
  for (const BuildCase& c : kBuilds) {
    FakeElement* root = Tree(c.tree);
    std::vector<std::wstring> log;
    RecordingMenu menu(&log, L"Bad");
    Qz_MenuHandler handler;
    handler.SetSource(root);
    EXPECT_EQ(c.result, handler.Build(&menu)) << c.tree;
    EXPECT_EQ(std::wstring(c.expected), Joined(log)) << c.tree;
    root->Release();
  }
}

TEST(SimulatorMenuBuild, WithoutAMenuTheCommandsAreStillNumberedAndRecorded) {
  FakeElement* root = Tree(L"Menu[Item(Text=A)[Item(Text=a1;url=one) Item(Text=-) Item(Text=a2;url=two)]]");
  Qz_MenuHandler handler;
  EXPECT_FALSE(handler.Build(nullptr));  // no source yet
  EXPECT_TRUE(handler.Build(nullptr, root));
  ASSERT_EQ(2, handler.ItemCount());
  EXPECT_EQ(257, handler.CommandIdAt(0));
  EXPECT_EQ(258, handler.CommandIdAt(1));
  EXPECT_EQ(1, handler.PositionOf(258));
  EXPECT_EQ(-1, handler.PositionOf(259));
  EXPECT_EQ(L"two", handler.ActionOf(1));
  root->Release();
}

TEST(SimulatorMenuBuild, CommandsAnswerTheirActionAndEnableFromTheirElement) {
  FakeElement* root = Tree(
      L"Menu[Item(Text=A)[Item(Text=a;url=script:go) Item(Text=b;Enable=0) Item(Text=c;Enable=False) "
      L"Item(Text=d;Enable=FALSE;url=x) Item(Text=e)]]");
  Qz_MenuHandler handler;
  handler.SetSource(root);
  std::vector<std::wstring> log;
  RecordingMenu menu(&log);
  ASSERT_TRUE(handler.Build(&menu));
  struct {
    int position;
    const wchar_t* action;
    BOOL enabled;
  } const rows[] = {{0, L"script:go", TRUE}, {1, L"", TRUE},  // "0" does not disable a command
                    {2, L"", FALSE},           {3, L"x", FALSE}, {4, L"", TRUE},
                    {5, L"", FALSE},           {-1, L"", FALSE}};  // no such item
  for (const auto& r : rows) {
    EXPECT_EQ(std::wstring(r.action), handler.ActionOf(r.position)) << r.position;
    EXPECT_EQ(r.enabled, handler.CommandEnabled(r.position)) << r.position;
  }
  root->Release();
}

TEST(SimulatorMenuBuild, ClearReleasesEveryElementTheItemsHeld) {
  FakeElement* root = Tree(L"Menu[Item(Text=A)[Item(Text=a1) Item(Text=a2)]]");
  FakeElement* popup = (FakeElement*)root->Child(0);
  FakeElement* leaf = (FakeElement*)popup->Child(0);
  const long before = leaf->refs;
  {
    Qz_MenuHandler handler;
    handler.SetSource(root);
    handler.Build(nullptr);
    EXPECT_GT(leaf->refs, before);
    const int inUse = Qz_MenuElemHandler::Get()->GetInUse();
    EXPECT_GE(inUse, 2);
    handler.Clear();
    EXPECT_EQ(before, leaf->refs);
    EXPECT_EQ(0, handler.ItemCount());
    EXPECT_EQ(inUse - 2, Qz_MenuElemHandler::Get()->GetInUse());
    handler.Build(nullptr);
  }  // the destructor clears too
  EXPECT_EQ(before, leaf->refs);
  EXPECT_EQ(std::string("Qz_MenuItem"), Qz_MenuElemHandler::Get()->GetName());
  leaf->Release();
  popup->Release();
  root->Release();
}

TEST(SimulatorMenuBuild, DefaultEntriesFollowUseDefaultMenu) {
  struct {
    const wchar_t* use;
    BOOL realMode;
    const wchar_t* expected;
  } const rows[] = {
      {L"", FALSE, L"sep | cmd 57601 Open | cmd 1012 E&xit"},
      {L"true", FALSE, L"sep | cmd 57601 Open | cmd 1012 E&xit"},
      {L"false", FALSE, L""},
      {L"FALSE", FALSE, L""},
      {L"0", FALSE, L""},
      {L"", TRUE, L"sep | cmd 1012 E&xit"},  // real mode has no Open
  };
  for (const auto& r : rows) {
    std::vector<std::wstring> log;
    RecordingMenu popup(&log);
    EXPECT_TRUE(QzAddDefaultMenuEntries(&popup, r.use, r.realMode));
    EXPECT_EQ(std::wstring(r.expected), Joined(log)) << r.use;
  }
}

// The default entries leave out what the first popup already shows under
// the same caption; the separator comes only before an entry that is added.
TEST(SimulatorMenuBuild, DefaultEntriesTheFirstPopupHasAlreadyAreLeftOut) {
  struct {
    std::vector<std::wstring> present;
    const wchar_t* use;
    BOOL realMode;
    const wchar_t* expected;
  } const rows[] = {
      {{L"&Open", L"E&xit"}, L"", FALSE, L""},
      {{L"&Open"}, L"", FALSE, L"sep | cmd 1012 E&xit"},
      {{L"EXIT\tAlt+F4"}, L"", FALSE, L"sep | cmd 57601 Open"},
      {{L" Open "}, L"", FALSE, L"sep | cmd 1012 E&xit"},
      {{L"E&xit"}, L"", TRUE, L""},  // real mode has no Open to add
      {{L"Opening", L"E&xit now", L"O&&pen"}, L"", FALSE, L"sep | cmd 57601 Open | cmd 1012 E&xit"},
      {{L"&Print"}, L"", FALSE, L"sep | cmd 57601 Open | cmd 1012 E&xit"},
      {{L"&Open"}, L"false", FALSE, L""},
  };
  for (const auto& r : rows) {
    std::vector<std::wstring> log;
    RecordingMenu popup(&log);
    EXPECT_TRUE(QzAddDefaultMenuEntries(&popup, r.use, r.realMode, r.present));
    EXPECT_EQ(std::wstring(r.expected), Joined(log)) << Joined(r.present);
  }
}

// The captions of the commands straight in the first top-level popup, as
// the build reads that level.
TEST(SimulatorMenuBuild, TheFirstPopupsCommandCaptionsAreItsOwnLeaves) {
  struct {
    const wchar_t* tree;
    const wchar_t* expected;
  } const rows[] = {
      {L"Menu[Item(Text=&File)[Item(Text=&Open;url=x) Item() Item(Text=E&xit;url=script:quit)] Item(Text=&Help)]",
       L"&Open | E&xit"},
      {L"Menu[Item(Text=Open;url=a:b) Item(Text=F)[Item(Text=Exit;url=a:b)]]", L""},  // no first popup
      {L"Menu[Item(Text=F)[Item(Text=Sub)[Item(Text=Exit;url=a:b)] Item(Text=Open;url=a:b)]]", L"Open"},
      {L"Menu[Item(Text=F)[Item(Text=A;url=a:b) Other(Text=Exit;url=a:b) Item(Text=Open;url=a:b)]]", L"A"},
      {L"Menu[Item(Text=F)[Item(Text=-) Item(Text=Exit;url=a:b)]]", L"Exit"},
      {L"Menu[Other(Text=F)[Item(Text=Exit;url=a:b)]]", L""},
      {L"Menu", L""},
  };
  for (const auto& r : rows) {
    FakeElement* root = Tree(r.tree);
    EXPECT_EQ(std::wstring(r.expected), Joined(QzFirstPopupCommandTexts(root))) << r.tree;
    root->Release();
  }
  EXPECT_TRUE(QzFirstPopupCommandTexts(nullptr).empty());
}

// Each default entry shows once: the fixture's File popup (Open with a
// form URL, a separator, Exit without an action) gets no second Open and
// Exit. Its entries that do nothing in their window do the default
// entries' jobs instead; the others run their own actions.
TEST(SimulatorMenuBuild, DefaultEntriesShowOnceAndEntriesThatDoNothingStandForThem) {
  FakeElement* root = Tree(
      L"Menu[Item(Text=&File)[Item(Text=&Open;url=Main::orders) Item(Text=-) Item(Text=E&xit)] Item(Text=&Help)]");
  std::vector<std::wstring> log;
  RecordingMenu popup(&log);
  EXPECT_TRUE(QzAddDefaultMenuEntries(&popup, L"", FALSE, QzFirstPopupCommandTexts(root)));
  EXPECT_EQ(L"", Joined(log)) << "a default entry shown twice";
  root->Release();
  const struct {
    const wchar_t* caption;
    const wchar_t* action;
    BOOL formUrlsOpen;
    const wchar_t* use;
    BOOL realMode;
    UINT standsFor;
  } rows[] = {
      {L"E&xit", L"", FALSE, L"", FALSE, kMenuCommandExit},
      {L"EXIT\tAlt+F4", L"", TRUE, L"", FALSE, kMenuCommandExit},
      {L"E&xit", L"script:quit()", FALSE, L"", FALSE, 0},      // runs its own script
      {L"&Open", L"Main::orders", FALSE, L"", FALSE, kMenuCommandOpen},  // no window to open it in
      {L"&Open", L"Main::orders", TRUE, L"", FALSE, 0},        // a form's menu opens the form
      {L"&Open", L"", FALSE, L"", TRUE, 0},                     // real mode has no Open
      {L"E&xit", L"", FALSE, L"false", FALSE, 0},               // no defaults to stand for
      {L"E&xit now", L"", FALSE, L"", FALSE, 0},
      {L"&Print", L"", FALSE, L"", FALSE, 0},
  };
  for (const auto& r : rows)
    EXPECT_EQ(r.standsFor, QzStandInDefaultCommand(r.caption, r.action, r.formUrlsOpen, r.use, r.realMode))
        << std::wstring(r.caption).size() << " " << (r.action ? std::wstring(r.action).size() : 0u);
}

TEST(SimulatorMenuBuild, WindowPopupHoldsTheThreeArrangeCommands) {
  Qz_MenuHandler handler;
  EXPECT_EQ(nullptr, handler.AddWindowPopup(nullptr));
  std::vector<std::wstring> log;
  RecordingMenu menu(&log);
  ASSERT_NE(nullptr, handler.AddWindowPopup(&menu));
  EXPECT_EQ(L"popup &Window | cmd 57650 &Cascade | cmd 57651 Tile &Horizontally | cmd 57652 Tile &Vertically",
            Joined(log));
  EXPECT_EQ(0, handler.ItemCount());  // no application commands
}

TEST(SimulatorMenuBuild, ActionsAreScriptsOrFormUrls) {
  struct {
    const wchar_t* action;
    QzMenuAction::Kind kind;
    const wchar_t* text;
  } const rows[] = {
      {L"", QzMenuAction::kNone, L""},
      {L"script:trace(1)", QzMenuAction::kScript, L"trace(1)"},
      {L"SCRIPT:x=1", QzMenuAction::kScript, L"x=1"},
      {L"script:", QzMenuAction::kForm, L"script:"},  // nothing after the prefix
      {L"expr:a+b", QzMenuAction::kScript, L"a+b"},
      {L"Expr:", QzMenuAction::kForm, L"Expr:"},
      {L"App_Run()", QzMenuAction::kScript, L"App_Run()"},  // a call runs whole
      {L"(x)", QzMenuAction::kForm, L"(x)"},                // "(" must follow the first character
      {L"Main::orders", QzMenuAction::kForm, L"Main::orders"},
  };
  for (const auto& r : rows) {
    QzMenuAction a = QzClassifyMenuAction(r.action);
    EXPECT_EQ(r.kind, a.kind) << r.action;
    EXPECT_EQ(std::wstring(r.text), a.text) << r.action;
  }
}

TEST(SimulatorMenuLayout, EntriesAreMeasuredFromTheirText) {
  struct {
    bool separator;
    SIZE text;
    int line;
    SIZE expected;
  } const rows[] = {
      {true, {50, 13}, 19, {0, 9}},     // half a menu line
      {true, {0, 0}, 20, {0, 10}},
      {false, {50, 13}, 18, {83, 19}},  // text + 33; the image + 4 is the highest
      {false, {50, 13}, 22, {83, 22}},  // the menu line is
      {false, {10, 25}, 18, {43, 25}},  // the text is
  };
  for (const auto& r : rows) {
    SIZE s = QzMeasureMenuEntry(r.separator, r.text, r.line);
    EXPECT_EQ(r.expected.cx, s.cx);
    EXPECT_EQ(r.expected.cy, s.cy);
  }
}

TEST(SimulatorMenuLayout, EntryPartsArePlacedInTheRectangle) {
  struct {
    RECT item;
    bool checked;
    RECT image, highlight, label, accelerator;
  } const rows[] = {
      {{0, 0, 120, 19}, false, {1, 2, 17, 17}, {0, 0, 120, 19}, {25, -1, 120, 18}, {25, -1, 104, 18}},
      {{0, 19, 120, 38}, true, {1, 21, 17, 36}, {21, 19, 120, 38}, {25, 18, 120, 37}, {25, 18, 104, 37}},
      // A taller entry centres the image box; a lower one never puts it above the top.
      {{10, 0, 100, 29}, false, {11, 7, 27, 22}, {10, 0, 100, 29}, {35, -1, 100, 28}, {35, -1, 84, 28}},
      {{0, 0, 80, 10}, false, {1, 2, 17, 17}, {0, 0, 80, 10}, {25, -1, 80, 9}, {25, -1, 64, 9}},
  };
  for (const auto& r : rows) {
    QzMenuEntryPlaces p = QzPlaceMenuEntry(r.item, r.checked);
    EXPECT_TRUE(EqualRect(&p.imageBox, &r.image)) << p.imageBox.left << "," << p.imageBox.top;
    EXPECT_TRUE(EqualRect(&p.highlight, &r.highlight)) << p.highlight.left;
    EXPECT_TRUE(EqualRect(&p.labelRect, &r.label)) << p.labelRect.left << "," << p.labelRect.top;
    EXPECT_TRUE(EqualRect(&p.acceleratorRect, &r.accelerator)) << p.acceleratorRect.right;
  }
  QzMenuText t = QzSplitMenuText(L"&Save\tCtrl+S\tmore");
  EXPECT_EQ(L"&Save", t.label);
  EXPECT_EQ(L"Ctrl+S\tmore", t.accelerator);
  EXPECT_EQ(L"", QzSplitMenuText(L"Plain").accelerator);
}

TEST(SimulatorMenuLayout, AMnemonicIsFoundOnlyThroughItsAmpersand) {
  const std::vector<std::wstring> texts = {L"Open", L"&Close", L"Save &As", L"&open again", L"&&Literal"};
  struct {
    wchar_t ch;
    int expected;
  } const rows[] = {{L'o', 3}, {L'O', 3}, {L'c', 1}, {L'a', 2}, {L's', -1}, {L'x', -1}, {L'&', 4}};
  for (const auto& r : rows) EXPECT_EQ(r.expected, QzFindMnemonic(texts, r.ch)) << (char)r.ch;
}

TEST(SimulatorProgressLayout, TheControlCoversItsShareOfThePane) {
  struct {
    RECT pane;
    int message, blank, size;
    RECT expected;
  } const rows[] = {
      {{100, 2, 350, 22}, 0, 3, 100, {100, 4, 350, 20}},     // the whole pane less a tenth at top and bottom
      {{100, 2, 350, 22}, 0, 3, 50, {100, 4, 225, 20}},      // half of it
      {{100, 2, 350, 22}, 40, 3, 100, {152, 4, 350, 20}},    // right of the message and four blanks
      {{100, 2, 350, 22}, 40, 3, 50, {152, 4, 251, 20}},
      {{0, 0, 30, 9}, 40, 3, 100, {52, 0, 52, 9}},           // never left of its left edge
      {{0, 0, 200, 100}, 0, 3, 0, {0, 10, 0, 90}},
  };
  for (const auto& r : rows) {
    RECT got = QzProgressRect(r.pane, r.message, r.blank, r.size);
    EXPECT_TRUE(EqualRect(&got, &r.expected)) << got.left << "," << got.top << "," << got.right << "," << got.bottom;
  }
}

TEST(SimulatorHeaderLayout, TextAndSortArrowOfAnItem) {
  // q = 20 / 4 = 5.
  const RECT item = {100, 0, 200, 20};
  QzHeaderItemLayout plain = QzLayoutHeaderItem(item, HDF_LEFT, false, false, true);
  EXPECT_FALSE(plain.arrow);
  EXPECT_TRUE(plain.highlight.empty());
  EXPECT_EQ(RECT({105, 0, 195, 20}).left, plain.textRect.left);
  EXPECT_EQ(195, plain.textRect.right);
  EXPECT_TRUE(plain.drawText);
  EXPECT_EQ(UINT(DT_SINGLELINE | DT_VCENTER | DT_NOCLIP | DT_NOPREFIX | DT_END_ELLIPSIS), plain.textFormat);

  struct {
    UINT format;
    UINT extra;
  } const formats[] = {{HDF_LEFT, 0}, {HDF_CENTER, DT_CENTER}, {HDF_RIGHT, DT_RIGHT}, {HDF_CENTER | HDF_RIGHT, DT_CENTER}};
  for (const auto& f : formats)
    EXPECT_EQ(f.extra, QzLayoutHeaderItem(item, f.format, false, false, true).textFormat & (DT_CENTER | DT_RIGHT));

  QzHeaderItemLayout pressed = QzLayoutHeaderItem(item, HDF_LEFT, true, false, true);
  EXPECT_EQ(106, pressed.textRect.left);
  EXPECT_EQ(2, pressed.textRect.top);
  EXPECT_EQ(196, pressed.textRect.right);

  QzHeaderItemLayout up = QzLayoutHeaderItem(item, HDF_LEFT, false, true, true);
  EXPECT_EQ(180, up.textRect.right);  // 3q more for the arrow
  const std::vector<POINT> upLight = {{190, 5}, {195, 14}, {183, 14}}, upDark = {{184, 14}, {190, 4}};
  ASSERT_EQ(upLight.size(), up.highlight.size());
  for (size_t i = 0; i < upLight.size(); ++i) EXPECT_TRUE(upLight[i].x == up.highlight[i].x && upLight[i].y == up.highlight[i].y) << i;
  ASSERT_EQ(upDark.size(), up.shadow.size());
  for (size_t i = 0; i < upDark.size(); ++i) EXPECT_TRUE(upDark[i].x == up.shadow[i].x && upDark[i].y == up.shadow[i].y) << i;

  QzHeaderItemLayout down = QzLayoutHeaderItem(item, HDF_LEFT, false, true, false);
  const std::vector<POINT> downLight = {{194, 5}, {189, 15}}, downDark = {{188, 15}, {184, 5}, {194, 5}};
  ASSERT_EQ(downLight.size(), down.highlight.size());
  for (size_t i = 0; i < downLight.size(); ++i) EXPECT_TRUE(downLight[i].x == down.highlight[i].x && downLight[i].y == down.highlight[i].y) << i;
  ASSERT_EQ(downDark.size(), down.shadow.size());
  for (size_t i = 0; i < downDark.size(); ++i) EXPECT_TRUE(downDark[i].x == down.shadow[i].x && downDark[i].y == down.shadow[i].y) << i;

  // A narrow sort column: the arrow, but no text.
  QzHeaderItemLayout narrow = QzLayoutHeaderItem(RECT{0, 0, 20, 20}, HDF_LEFT, false, true, true);
  EXPECT_TRUE(narrow.arrow);
  EXPECT_FALSE(narrow.drawText);
}

TEST(SimulatorScrollText, TheTextRisesThroughTheControlAndStartsAgain) {
  const int h = 30;
  QzScrollState s;
  s.Begin(h);  // first paint: the top 10 pixels above the bottom edge
  EXPECT_EQ(1, s.phase);
  EXPECT_EQ(h - 10, s.topGap);
  QzScrollState::Copy c = s.End(0, h);
  EXPECT_EQ(h - 10, c.destTop);
  EXPECT_EQ(10, c.height);
  EXPECT_EQ(0, c.sourceTop);
  EXPECT_EQ(h - 11, s.topGap);
  int ticks = 1;
  while (s.phase == 1 || s.scrollAmount < h) {
    s.Begin(h);
    c = s.End(0, h);
    ASSERT_GE(c.height, 0);
    ASSERT_LT(++ticks, 200);
    if (s.phase == 0 && s.scrollAmount == h) break;
  }
  // 20 ticks to reach the top, then 30 to leave through it.
  EXPECT_EQ(20 + h, ticks);
  s.Begin(h);  // and in again from the bottom edge
  EXPECT_EQ(1, s.phase);
  EXPECT_EQ(h, s.topGap);
  EXPECT_EQ(0, s.scrollAmount);

  // The mouse over the text holds it.
  s.running = 0;
  const int gap = s.topGap;
  s.End(0, h);
  EXPECT_EQ(gap, s.topGap);
}

TEST(SimulatorScrollText, LinesTheirColoursAndTheLineUnderTheMouse) {
  QzScrollLine plain = QzMakeScrollLine(L"Version 3.20", L"", L"12");
  QzScrollLine link = QzMakeScrollLine(L"Home", L"https://example.test/", L"x");
  EXPECT_EQ(12, plain.indent);
  EXPECT_EQ(0, link.indent);
  QzScrollColours c;
  EXPECT_EQ(RGB(0, 0, 0), QzScrollLineColour(plain, c));
  plain.flags = kLineHot;  // a line without link is never hot-coloured
  EXPECT_EQ(RGB(0, 0, 0), QzScrollLineColour(plain, c));
  EXPECT_EQ(RGB(0, 0, 255), QzScrollLineColour(link, c));
  link.flags = kLineVisited;
  EXPECT_EQ(RGB(128, 0, 128), QzScrollLineColour(link, c));
  link.flags = kLineVisited | kLineHot;
  EXPECT_EQ(RGB(255, 0, 0), QzScrollLineColour(link, c));

  QzScrollState s;
  s.topGap = 20;
  EXPECT_EQ(-1, s.LineAt(5, 13));
  EXPECT_EQ(0, s.LineAt(20, 13));
  EXPECT_EQ(1, s.LineAt(33, 13));
  s.topGap = 0, s.scrollAmount = 26;
  EXPECT_EQ(2, s.LineAt(0, 13));
  EXPECT_EQ(-1, s.LineAt(0, -1));  // not painted yet
}

TEST(SimulatorScrollText, OnlyWebAndMailLinksAreOpened) {
  struct {
    const wchar_t* link;
    bool opens;
  } const rows[] = {{L"http://example.test/", true},  {L"HTTPS://example.test/a", true},
                    {L"mailto:a@example.test", true}, {L"http://", false},
                    {L"C:\\Windows\\notepad.exe", false}, {L"file:///C:/x.txt", false},
                    {L"cmd /c del x", false},         {L"", false},
                    {L"javascript:alert(1)", false},
                    // One address only: nothing for the handler's command line.
                    {L"http://example.test/\" --new-window \"file:///C:/x", false},
                    {L"https://example.test/a b", false},
                    {L"mailto:a@example.test\r\nBcc: b@example.test", false},
                    {L"http://example.test/a%20b?q=1&r=2#top", true}};
  for (const auto& r : rows) EXPECT_EQ(r.opens, QzIsOpenableLink(r.link)) << r.link;
}

// Children by window-list id; some records have lost their window.
class FakeWindows : public QzWindowListSource {
 public:
  std::vector<std::pair<HWND, std::wstring>> children;
  HWND active = nullptr;
  int ChildCount() override { return (int)children.size(); }
  bool ChildById(UINT id, HWND& w, std::wstring& caption) override {
    UINT k = id - kWindowListFirstId;
    if (k >= children.size()) return false;
    w = children[k].first;
    caption = children[k].second;
    return true;
  }
  HWND ActiveChild() override { return active; }
};

TEST(SimulatorWindowList, LinesShowTheChildrenWithTheActiveOneSelected) {
  FakeWindows w;
  w.children = {{(HWND)0x10, L"Orders"}, {(HWND)0x20, L"Customers"}, {(HWND)0x30, L"Stock"}};
  w.active = (HWND)0x20;
  int selected = -2;
  std::vector<QzWindowListLine> lines = QzWindowListLines(&w, &selected);
  ASSERT_EQ(3u, lines.size());
  EXPECT_EQ(L"Customers", lines[1].caption);
  EXPECT_EQ(0xFF01u, lines[1].id);
  EXPECT_EQ(1, selected);
  EXPECT_TRUE(QzWindowListCanChoose(&w, 0xFF02));
  EXPECT_FALSE(QzWindowListCanChoose(&w, 0xFF03));

  // A record without a window is left out; the ids stay those of the records.
  w.children[0].first = nullptr;
  w.active = (HWND)0x30;
  lines = QzWindowListLines(&w, &selected);
  ASSERT_EQ(2u, lines.size());
  EXPECT_EQ(0xFF01u, lines[0].id);
  EXPECT_EQ(1, selected);
  EXPECT_FALSE(QzWindowListCanChoose(&w, 0xFF00));

  FakeWindows none;
  EXPECT_TRUE(QzWindowListLines(&none, &selected).empty());
  EXPECT_EQ(-1, selected);
  EXPECT_TRUE(QzWindowListLines(nullptr, &selected).empty());
  EXPECT_FALSE(QzWindowListCanChoose(nullptr, 0xFF00));
}

TEST(SimulatorWindowList, TextItemsOutsideTheListAreOneEmptyItem) {
  QzStaticItemList list;
  Qz_StaticItem item;
  item.text = L"Home";
  item.link = L"http://example.test/";
  item.value = 4;
  item.state = 2;
  EXPECT_EQ(0, list.Add(item));
  EXPECT_EQ(std::wstring(L"Home"), list.ItemAt(0)->text.GetString());
  EXPECT_EQ(4, list.ItemAt(0)->value);
  for (int at : {-1, 1, 100}) {
    Qz_StaticItem* empty = list.ItemAt(at);
    ASSERT_NE(nullptr, empty);
    EXPECT_TRUE(empty->text.IsEmpty());
    EXPECT_TRUE(empty->link.IsEmpty());
    EXPECT_EQ(0, empty->value);
    EXPECT_EQ(0, empty->state);
    empty->value = 9;  // a caller's change does not stay in the empty item
    EXPECT_EQ(nullptr, list.SafeItemAt(at));
  }
  EXPECT_EQ(0, list.ItemAt(-1)->value);
  EXPECT_EQ(std::string("Qz_StaticItem"), Qz_StaticItemHandler::Get()->GetName());
  EXPECT_EQ(64, Qz_StaticItemHandler::Get()->GetElemsPerBlock());  // 32 asked, kept as two halves
}

}  // namespace
