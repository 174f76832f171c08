// The simulator's command line, its trace records and its start-up rules,
// each as a table of cases.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <fstream>

#include <qz/QzBaseLib.h>
#include <qz/QzDataset.h>
#include <qz/QzVariant.h>
#include <qz/QzXml.h>
#include <string>
#include <vector>

#include "QzDialogFormSize.h"
#include "QzParseCommand.h"
#include "QzStartRecords.h"
#include "SimulatorResource.h"
#include "SimulatorStartup.h"
#include "SimulatorTrace.h"
#include "simulator_test_util.h"

namespace {

// One row is a command line and the four fields expected from it. An empty expected text means
// that the field must stay empty, so a row also catches a value that lands in the wrong field.
struct LineCase {
  const wchar_t* line;
  const wchar_t *k, *x, *i, *q;
};

const LineCase kLines[] = {
    // The designer's line: quoted program, lower-case switches, a quoted path with a blank.
    {L"\"C:\\Velquin\\VqSimulator320U.EXE\" -k MyApp -x \"C:\\my apps\\start.xml\" -Wd 800 -Ht 600  -Q 1234",
     L"MyApp", L"C:\\my apps\\start.xml", L"", L"1234"},
    // Upper case, the debugger's -D first.
    {L"VqSimulator320U.exe -D QzEvt1f_2:99 -K App -X a.xml -I Main::orders", L"App", L"a.xml", L"Main::orders", L""},
    // A last switch without a value is left out.
    {L"sim.exe -X a.xml -K", L"", L"a.xml", L"", L""},
    // An unknown pair is skipped whole.
    {L"sim.exe -Foo 1 -X a.xml", L"", L"a.xml", L"", L""},
    // The later of two pairs wins, without regard to case.
    {L"sim.exe -x a.xml -X b.xml", L"", L"b.xml", L"", L""},
    // No known switch: the positional form.
    {L"\"C:\\p\\VqSimulator320U.exe\" k1 start.xml", L"k1", L"start.xml", L"", L""},
    // Without a program name the first token is a switch, so the pairs
    // shift; with no pair known the line is read positionally.
    {L"-K App -X a.xml", L"App", L"a.xml", L"", L""},
    {L"prog -K App -X a.xml", L"prog", L"-K", L"App", L""},
    // An apostrophe opens a run that goes on across blanks.
    {L"sim.exe -X it's -X a.xml", L"", L"its -X a.xml", L"", L""},
    // Inside double quotes an apostrophe is an ordinary character.
    {L"sim.exe -X \"it's a.xml\"", L"", L"it's a.xml", L"", L""},
    // A double quote ends a single-quoted run.
    {L"sim.exe -X 'a b\" c", L"", L"a b", L"", L""},
    // Two blanks make no empty token.
    {L"sim.exe  -K   App  -Q  7", L"App", L"", L"", L"7"},
    // Tabs are no separators.
    {L"sim.exe -K a\tb", L"a\tb", L"", L"", L""},
    // -K with a window.
    {L"sim.exe -K app;12345", L"app;12345", L"", L"", L""},
};

// Each row gets a parser of its own, so no field can survive from the row before. Parse answers 1
// for the switch form and for the positional form alike; its result does not tell a caller which
// of the two was used.
TEST(SimulatorCommandLine, SwitchPairsQuotesAndPositionalForm) {
  for (const LineCase& c : kLines) {
    QzParseCommand p;
    EXPECT_EQ(1, p.Parse(c.line));
    // The wide line is narrowed one character at a time, which loses nothing only because the rows
    // are plain ASCII.
    SCOPED_TRACE(std::string(c.line, c.line + wcslen(c.line)));
    EXPECT_EQ(c.k, p.K);
    EXPECT_EQ(c.x, p.X);
    EXPECT_EQ(c.i, p.I);
    EXPECT_EQ(c.q, p.Q);
  }
}

// Each value is its switch's name in lower case, so a value that reaches a neighbouring field
// names the switch it came from. The switches are written in mixed case (-LF, -tp, -wD) to show
// that case does not matter.
TEST(SimulatorCommandLine, EverySwitchReachesItsField) {
  QzParseCommand p;
  ASSERT_EQ(1, p.ParseSwitches(L"x.exe -K k -X x -I i -S s -C c -G g -LF lf -tp tp -wD wd -HT ht -SC sc -SK sk "
                                L"-d d -ev ev -q q"));
  // The order here must match the switches in the line and the texts in want, since the three are
  // compared by position. A new switch needs an entry in both arrays and a higher count in the
  // loop and in the pair check.
  const std::wstring got[] = {p.K, p.X, p.I, p.S, p.C, p.G, p.Lf, p.Tp, p.Wd, p.Ht, p.sc, p.sk, p.D, p.EV, p.Q};
  const wchar_t* want[] = {L"k", L"x", L"i", L"s", L"c", L"g", L"lf", L"tp", L"wd", L"ht", L"sc", L"sk", L"d", L"ev",
                           L"q"};
  for (size_t n = 0; n < 15; ++n) EXPECT_EQ(want[n], got[n]) << n;
  EXPECT_EQ(15, p.m_pairCount);  // 31 tokens with the program name
  EXPECT_TRUE(p.MainICon.empty() && p.SubICon.empty());
}

TEST(SimulatorCommandLine, LimitsOfLineAndTokens) {
  // 519 characters are read; one more and nothing is.
  std::wstring line = L"s.exe -X ";
  // The prefix "s.exe -X " is 9 characters long, so the filler brings the line to exactly the
  // limit: 519 - 9 = 510 letters, which is also the length X must have.
  line += std::wstring(QzParseCommand::kMaxLineChars - line.size(), L'a');
  QzParseCommand fits;
  fits.Parse(line.c_str());
  EXPECT_FALSE(fits.LineTooLong());
  EXPECT_EQ(QzParseCommand::kMaxLineChars - 9u, fits.X.size());
  QzParseCommand over;
  // One letter more makes the line too long. X then stays empty instead of holding a shortened
  // path, so a caller has to ask LineTooLong to tell this from a line without -X.
  over.Parse((line + L"a").c_str());
  EXPECT_TRUE(over.LineTooLong());
  EXPECT_TRUE(over.X.empty());
  // Tokens past the 256th are not read.
  std::wstring many = L"s.exe";
  for (int n = 0; n < 127; ++n) many += L" -a b";
  QzParseCommand tokens;
  // The line has 5 + 127 * 5 + 5 = 645 characters, more than Parse would read, so the switch
  // reader is called directly to reach the token limit.
  tokens.ParseSwitches((many + L" -K z").c_str());  // -K is token 256 and its value 257
  EXPECT_TRUE(tokens.K.empty());
  // The program name and 127 pairs make 255 tokens and -K is the 256th. The count is 128 because
  // the lone -K is counted as a pair, even though its value was cut off and K stays empty.
  EXPECT_EQ(128, tokens.m_pairCount);
  QzParseCommand empty;
  // Parse answers 1 even for an empty line, while ParseSwitches alone answers 0 when it finds
  // nothing but blanks.
  EXPECT_EQ(1, empty.Parse(L""));
  EXPECT_EQ(0, empty.ParseSwitches(L"   "));
}

TEST(SimulatorCommandLine, TokensOneByOne) {
  QzParseCommand p;
  std::vector<std::wstring> tokens;
  std::wstring t;
  // The first call passes the line and later calls pass nullptr, so the parser itself remembers
  // where it stopped and one parser can walk only one line at a time. The text is cleared before
  // each further call so that a token starts from nothing.
  for (int more = p.NextToken(L"a  \"b c\" 'd e' f", t); more; t.clear(), more = p.NextToken(nullptr, t))
    tokens.push_back(t);
  // The empty second token comes from the two blanks after a. At this level it is handed out,
  // whereas the command lines with doubled blanks above show that it never takes a place in a
  // pair.
  const std::vector<std::wstring> want = {L"a", L"", L"b c", L"d e", L"f"};
  EXPECT_EQ(want, tokens);
}

// ---------------------------------------------------------------------------
// Trace records

DWORD DwordAt(const std::vector<BYTE>& b, size_t at) {
  // The value is copied out because a byte buffer promises no DWORD alignment. The caller must
  // keep at + 4 within the buffer, as the index is not checked.
  DWORD v;
  memcpy(&v, &b[at], 4);
  return v;
}
// Reads a fixed-width text field of UTF-16 units. It stops at the first zero or after max units,
// because a field that is filled to the end has no terminator.
std::wstring UnitsAt(const std::vector<BYTE>& b, size_t at, size_t max) {
  std::wstring s;
  for (size_t n = 0; n < max; ++n) {
    wchar_t c;
    memcpy(&c, &b[at + 2 * n], 2);
    if (!c) break;
    s += c;
  }
  return s;
}

// codes and counts run in parallel, with one entry per expected record; empty lists mean that the
// text makes no record at all.
struct SplitCase {
  size_t length;
  std::vector<ULONG_PTR> codes;
  std::vector<DWORD> counts;
};

// The counts are in bytes and the last part includes its terminator: 1 character gives (1 + 1) * 2
// = 4 and 2048 give 4098. For 2049 the first part is 2048 * 2 = 4096 bytes under code 103, and the
// one letter left gives 4 under code 102. A text of 4096 fills two parts and still needs a closing
// one with only the terminator, 2 bytes.
TEST(SimulatorTrace, TextsAreSplitIntoPartsOf2048) {
  const SplitCase cases[] = {
      {0, {}, {}},
      {1, {102}, {4}},
      {2048, {102}, {4098}},
      {2049, {103, 102}, {4096, 4}},
      {4096, {103, 103, 102}, {4096, 4096, 2}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.length);
    std::wstring text;
    // The letters repeat every 26, which does not divide 2048, so the second part begins with u
    // and not with a. A part that is repeated or taken from the wrong offset therefore spoils the
    // joined text.
    for (size_t n = 0; n < c.length; ++n) text += (wchar_t)(L'a' + n % 26);
    std::vector<SimulatorTraceRecord> records = SimulatorTraceRecords(42, L"App", text);
    ASSERT_EQ(c.codes.size(), records.size());
    std::wstring joined;
    for (size_t r = 0; r < records.size(); ++r) {
      const std::vector<BYTE>& b = records[r].bytes;
      // The size is the same for a short text and a full one: two DWORDs (8), a title of 260 units
      // (520), the count at 528 (4) and a text of 2048 units (4096) make 4628. The offsets used
      // below follow from this layout.
      ASSERT_EQ(4628u, b.size());
      EXPECT_EQ(c.codes[r], records[r].code);
      EXPECT_EQ(c.counts[r], DwordAt(b, 528));
      EXPECT_EQ(42u, DwordAt(b, 0));
      // The title's count is in bytes with its terminator: (3 + 1) * 2 = 8 for App.
      EXPECT_EQ(8u, DwordAt(b, 4));
      EXPECT_EQ(L"App", UnitsAt(b, 8, 260));
      // The limit of 2048 units is needed here, since a full part runs to the last byte of the
      // record without a zero behind it.
      joined += UnitsAt(b, 532, 2048);
    }
    EXPECT_EQ(text, joined);
  }
}

// The title's count and its stored text part ways here: the count covers the whole title, (300 +
// 1) * 2 = 602 bytes, while the field keeps 260 units. A reader must limit itself to the field and
// not trust the count as a length to copy.
TEST(SimulatorTrace, ALongTitleFillsItsFieldAndCountsWhole) {
  std::wstring title(300, L'T');
  std::vector<SimulatorTraceRecord> records = SimulatorTraceRecords(1, title, L"x");
  ASSERT_EQ(1u, records.size());
  EXPECT_EQ(602u, DwordAt(records[0].bytes, 4));
  EXPECT_EQ(std::wstring(260, L'T'), UnitsAt(records[0].bytes, 8, 260));
  EXPECT_EQ(0, records[0].bytes[527]);  // nothing of the title spills into the count
  // The text count sits directly behind the full title field. It still reads (1 + 1) * 2 = 4 for
  // x, so the 40 units cut from the title did not run over it.
  EXPECT_EQ(4u, DwordAt(records[0].bytes, 528));
}

// A null handle and a number that belongs to no window both give 0 instead of a failure. The test
// depends on the two made-up numbers not being live window handles while it runs.
TEST(SimulatorTrace, NothingGoesToANumberThatIsNoWindow) {
  EXPECT_EQ(0, SimulatorSendTrace(nullptr, nullptr, L"App", L"text"));
  EXPECT_EQ(0, SimulatorSendTrace((HWND)(INT_PTR)0x7ffffff0, nullptr, L"App", L"text"));
  EXPECT_EQ(0, SimulatorSendStarted((HWND)(INT_PTR)12345));
}

// The code is matched as a 32-bit hex number, so 31 finds 0x1f and -1 finds 0xFFFFFFFF. Code 255
// has a row with an empty text and code 0 has no row; both fall back to the caller's own text.
TEST(SimulatorTrace, ErrorsAreLookedUpByTheirHexCode) {
  const std::vector<std::pair<std::wstring, std::wstring>> table = {
      {L"0x1f", L"thirty-one"}, {L"0xFF", L""}, {L"0xFFFFFFFF", L"minus one"}};
  struct Case {
    long code;
    const wchar_t* want;
  } cases[] = {{31, L"thirty-one"}, {255, L"own"}, {-1, L"minus one"}, {0, L"own"}};
  for (const Case& c : cases) EXPECT_EQ(c.want, SimulatorErrorText(c.code, L"own", table)) << c.code;
}

// ---------------------------------------------------------------------------
// Start-up

TEST(SimulatorStartup, KeyAndStartedWindow) {
  struct Case {
    const wchar_t *k, *key;
    INT_PTR notify;
  } cases[] = {{L"app;12345", L"app", 12345}, {L";12345", L";12345", 0}, {L"", L"Demo", 0},
               {L"a;b;3", L"a", 0},          {L"app;", L"app", 0}};
  for (const Case& c : cases) {
    SimulatorKey k = SimulatorSplitKey(c.k);
    EXPECT_EQ(c.key, k.key) << c.k;
    EXPECT_EQ(c.notify, (INT_PTR)k.notify) << c.k;
  }
}

// The underscore appears only when the first part decodes to something. An empty text and one that
// is not base64 both leave the bare key, so a bad value changes the identity without reporting an
// error.
TEST(SimulatorStartup, IdentityJoinsTheDecodedSkAndTheKey) {
  EXPECT_EQ(L"abc_k", SimulatorIdentity(L"YQBiAGMA", L"k"));  // UTF-16LE "abc"
  EXPECT_EQ(L"k", SimulatorIdentity(L"", L"k"));
  EXPECT_EQ(L"k", SimulatorIdentity(L"not base64!", L"k"));
}

// With both positions at -1 the window is centred in the work area: x = (1280 - 804) / 2 = 238 and
// y = (1000 - 611) / 2 = 194, rounded down. Given positions are used as they are. A width of 0
// gives zeros throughout, and MAX in either case of letters gives 9999 for both sides.
TEST(SimulatorStartup, Placement) {
  const RECT work = {0, 0, 1280, 1000}, monitor = {0, 0, 1280, 1024}, full = {0, 0, 1280, 1000};
  struct Case {
    const wchar_t *wd, *ht, *lf, *tp;
    RECT monitor;
    DWORD x, y, cx, cy;
  } cases[] = {
      {L"800", L"600", L"-1", L"-1", monitor, 238, 194, 804, 611},
      {L"800", L"600", L"10", L"20", monitor, 10, 20, 804, 611},
      {L"0", L"600", L"-1", L"-1", monitor, 0, 0, 0, 0},
      {L"MAX", L"600", L"-1", L"-1", monitor, 0, 0, 9999, 9999},
      {L"max", L"max", L"-1", L"-1", monitor, 0, 0, 9999, 9999},
      // A negative size: the work area, or maximised when the work area reaches the monitor's right edge.
      {L"-5", L"600", L"-1", L"-1", full, 0, 0, 9999, 9999},
  };
  for (const Case& c : cases) {
    SimulatorPlacementInput in;
    in.wd = c.wd, in.ht = c.ht, in.lf = c.lf, in.tp = c.tp;
    in.work = work, in.monitor = c.monitor, in.ax = 16, in.ay = 80;
    SimulatorPlacement p = SimulatorComputePlacement(in);
    SCOPED_TRACE(std::string(c.wd, c.wd + wcslen(c.wd)));
    EXPECT_EQ(c.cx, p.cx);
    EXPECT_EQ(c.cy, p.cy);
    EXPECT_EQ(c.x, p.x);
    EXPECT_EQ(c.y, p.y);
  }
  // The work area ends at 1200, short of the monitor's 1280, so a negative width takes the other
  // branch: the size is the work area's own 1200 by 900 instead of 9999.
  SimulatorPlacementInput narrow;
  narrow.wd = L"-5", narrow.ht = L"1", narrow.lf = narrow.tp = L"-1";
  narrow.work = {0, 0, 1200, 900};
  narrow.monitor = {0, 0, 1280, 1024};
  SimulatorPlacement p = SimulatorComputePlacement(narrow);
  EXPECT_EQ(1200u, p.cx);
  EXPECT_EQ(900u, p.cy);
}

// ---------------------------------------------------------------------------
// Start definition records

QzAttributeReader Attributes(std::map<std::wstring, std::wstring> values) {
  // The map is captured by value, so the reader stays usable after the argument is gone. An absent
  // name reads as an empty text, and therefore the record readers cannot tell a missing attribute
  // from an empty one. Names are matched exactly, case included.
  return [values](const wchar_t* name) {
    auto at = values.find(name);
    return at == values.end() ? std::wstring() : at->second;
  };
}

TEST(SimulatorRecords, FormsTakeTheirOwnPlaceOrTheFormsElements) {
  QzFormDefaults defaults;
  // Five different defaults make it visible where a number comes from. In the first row Top 6 and
  // Bottom 8 are inherited, while Right is 10 + 300 = 310. In the third, Bottom is 4 + 50 = 54.
  defaults.Left = 5, defaults.Top = 6, defaults.Right = 7, defaults.Bottom = 8, defaults.OpenStyle = 1;
  struct Case {
    std::map<std::wstring, std::wstring> attrs;
    int left, top, right, bottom, style;
  } cases[] = {
      {{{L"Left", L"10"}, {L"Width", L"300"}}, 10, 6, 310, 8, 1},
      {{{L"Left", L"10"}, {L"Width", L"300"}, {L"Right", L"200"}}, 10, 6, 200, 8, 1},  // Right wins
      {{{L"Top", L"4"}, {L"Height", L"50"}, {L"OpenStyle", L"fixed"}}, 5, 4, 7, 54, 3},
      {{{L"OpenStyle", L"MIN"}}, 5, 6, 7, 8, 0},
      {{{L"OpenStyle", L"normal"}, {L"Left", L"x"}}, 0, 6, 7, 8, 2},  // not a number: 0
  };
  for (const Case& c : cases) {
    QzForm f;
    QzReadForm(f, Attributes(c.attrs), defaults);
    EXPECT_EQ(c.left, f.Left);
    EXPECT_EQ(c.top, f.Top);
    EXPECT_EQ(c.right, f.Right);
    EXPECT_EQ(c.bottom, f.Bottom);
    EXPECT_EQ(c.style, f.OpenStyle);
  }
  // AutoStart, Session and Scroll are read from texts. OpenStyle is not given here, so the 2
  // expected below is what an untouched QzFormDefaults supplies.
  QzForm flags;
  QzReadForm(flags, Attributes({{L"Id", L"f1"}, {L"AutoStart", L"true"}, {L"Session", L"0"}, {L"Scroll", L"yes"}}),
             QzFormDefaults());
  EXPECT_EQ(L"f1", flags.Id);
  EXPECT_EQ(1, flags.AutoStart);
  EXPECT_EQ(0, flags.Session);
  EXPECT_EQ(1, flags.Scroll) << "only a false text turns it off";
  EXPECT_EQ(2, flags.OpenStyle);
}

// For a bar Width beats Right: 10 + 300 = 310 although Right says 200. Forms decide the other way
// round, so the two readers cannot share this step.
TEST(SimulatorRecords, DockBarsLetWidthWinAndReadTheirTexts) {
  QzDockBar b;
  QzReadDockBar(b,
                Attributes({{L"Left", L"10"}, {L"Right", L"200"}, {L"Width", L"300"}, {L"Align", L"left"},
                            {L"Fixed", L"NewDocking"}, {L"XButton", L"1"}, {L"Visible", L"FALSE"}, {L"Index", L"2"}}),
                1);
  EXPECT_EQ(310, b.Right);
  EXPECT_EQ(kDockLeft, b.Align);
  EXPECT_EQ(2, b.Fixed);
  EXPECT_EQ(1, b.XButton);
  EXPECT_EQ(0, b.Visible);
  EXPECT_EQ(2, b.Index);
  EXPECT_EQ(L"VelquinX", b.Name);
  // An empty Fixed takes the default passed in, but a text that is present decides for itself:
  // "no" and "0" give 0 even with a default of 1. An unknown Align such as "middle" becomes the
  // top.
  struct Case {
    const wchar_t *fixed, *align;
    int defaultFixed, wantFixed, wantAlign;
  } cases[] = {{L"", L"", 2, 2, kDockTop},       {L"true", L"Right", 2, 1, kDockRight},
               {L"no", L"BOTTOM", 1, 0, kDockBottom}, {L"0", L"middle", 1, 0, kDockTop}};
  for (const Case& c : cases) {
    QzDockBar d;
    QzReadDockBar(d, Attributes({{L"Fixed", c.fixed}, {L"Align", c.align}}), c.defaultFixed);
    EXPECT_EQ(c.wantFixed, d.Fixed) << c.fixed;
    EXPECT_EQ(c.wantAlign, d.Align) << c.align;
  }
  EXPECT_EQ(2, QzDockFixedOf(L"newdocking", 1));
  EXPECT_EQ(1, QzDockFixedOf(L"", 1));
}

TEST(SimulatorRecords, IconsFallBackToTheShortcutsElement) {
  QzIConDefaults d;
  d.Text = L"all", d.Instance = 1, d.Color = 7;
  // Unknown and empty texts give 0 here, so the 7 expected for an absent Color shows that the
  // default was taken and not a converted empty text.
  auto colour = [](const std::wstring& t) { return t == L"red" ? (DWORD)0xFF : (DWORD)0; };
  struct Case {
    std::map<std::wstring, std::wstring> attrs;
    int instance;
    const wchar_t* text;
    DWORD color;
  } cases[] = {{{{L"Instance", L"MULTI"}}, 0, L"all", 7},
               {{{L"Instance", L"one"}, {L"Text", L"mine"}, {L"Color", L"red"}}, 1, L"mine", 0xFF},
               {{}, 1, L"all", 7}};
  for (const Case& c : cases) {
    QzICon icon;
    // Cleared first so that the 1 expected below can only come from the reader.
    icon.IconState = 0;
    QzReadICon(icon, Attributes(c.attrs), d, colour);
    EXPECT_EQ(c.instance, icon.Instance);
    EXPECT_EQ(c.text, icon.Text);
    EXPECT_EQ(c.color, icon.Color);
    EXPECT_EQ(1, icon.IconState);
  }
  QzIConDefaults multi;
  multi.Instance = 0;
  QzICon icon;
  QzReadICon(icon, Attributes({}), multi, colour);
  EXPECT_EQ(0, icon.Instance) << "an empty Instance takes the Shortcuts element's";
}

TEST(SimulatorRecords, ListsFindWithoutRegardToCaseAndDeleteLastFirst) {
  QzFormList forms;
  // These records live on the stack and are destroyed before the list that points at them, so the
  // test relies on the list's destructor leaving its items alone. Both Ids match the search
  // without regard to case, and the one added first is returned.
  QzForm a, b;
  a.Id = L"Orders", b.Id = L"orders";
  EXPECT_EQ(0, forms.Add(&a));
  EXPECT_EQ(1, forms.Add(&b));
  EXPECT_EQ(&a, forms.FindById(L"ORDERS"));
  EXPECT_EQ(nullptr, forms.FindById(L"none"));
  QzDockBarList bars;
  QzDockBar x, y;
  x.CommandId = 512, y.CommandId = 513, y.Align = kDockLeft, y.Index = 1;
  bars.Add(&x), bars.Add(&y);
  EXPECT_EQ(&y, bars.FindByCommand(513));
  // The last argument is the sub-index. y keeps its initial 0, so asking for 1 in the same dock
  // and index finds nothing.
  EXPECT_EQ(&y, bars.FindByPlace(kDockLeft, 1, 0));
  EXPECT_EQ(nullptr, bars.FindByPlace(kDockLeft, 1, 1));

  // It is static because a member function of a local class may not use the enclosing function's
  // ordinary local variables.
  static std::vector<int> deleted;
  struct Counted : QzChild {
    ~Counted() override { deleted.push_back(WindowId); }
  };
  QzChildList children;
  for (int id = 1; id <= 3; ++id) {
    Counted* c = new Counted;
    c->WindowId = id;
    children.Add(c);
  }
  QzChild* second = children.FindById(2);
  ASSERT_NE(nullptr, second);
  // Remove only takes the item out of the list and leaves the object to the caller, hence the
  // delete below. A second Remove of the same item answers 0.
  EXPECT_EQ(1, children.Remove(second));
  EXPECT_EQ(0, children.Remove(second));
  delete second;
  // Deleting the removed child has recorded a 2; clearing it leaves only what DeleteAll does,
  // which is 3 and then 1.
  deleted.clear();
  children.DeleteAll();
  EXPECT_EQ((std::vector<int>{3, 1}), deleted);
  EXPECT_EQ(0, children.GetCount());
}

// ---------------------------------------------------------------------------
// The resource file's place and the path placeholders

TEST(SimulatorResource, WhereTheResourceFileIsLookedFor) {
  struct Case {
    const wchar_t *resource, *identity, *settings, *primary, *fallback;
  } cases[] = {
      {L"res.xml", L"C:\\comp", L"D:\\set\\", L"C:\\comp\\res.xml", L"D:\\set\\res.xml"},
      {L"res.xml", L"", L"D:\\set", L"res.xml", L"D:\\set\\res.xml"},
      {L"C:\\x\\res.xml", L"C:\\comp", L"D:\\set", L"C:\\x\\res.xml", L""},
      {L"FILE://C:\\x\\res.xml", L"C:\\comp", L"", L"C:\\x\\res.xml", L""},
      {L"http://host/res.xml", L"", L"", L"http://host/res.xml", L""},
  };
  for (const Case& c : cases) {
    std::wstring primary, fallback;
    SimulatorResourcePaths(c.resource, c.identity, c.settings, primary, fallback);
    EXPECT_EQ(c.primary, primary) << c.resource;
    EXPECT_EQ(c.fallback, fallback) << c.resource;
  }
}

// An unknown placeholder and a percent sign without a partner both lead to the maker folder, but
// only the first is cut from the name. A bare name goes to the default folder. Where a full path
// follows a placeholder, the placeholder is ignored.
TEST(SimulatorResource, PlaceholdersBecomeTheirFolders) {
  SimulatorFolders f;
  f.system = L"C:\\Windows\\System32\\", f.programFiles = L"C:\\Program Files\\";
  f.maker = L"C:\\Local\\Orvantek\\", f.windows = L"C:\\Windows\\";
  f.defaultFolder = L"C:\\Local\\Orvantek\\Velquin320U", f.component = L"C:\\comp";
  f.userApp = L"C:\\user";
  struct Case {
    const wchar_t *path, *want;
  } cases[] = {
      {L"%COMPONENT%\\res\\a.bmp", L"C:\\comp\\res\\a.bmp"},
      {L"%component%/res/a.bmp", L"C:\\comp\\res\\a.bmp"},
      {L"% SYSTEM %a.ico", L"C:\\Windows\\System32\\a.ico"},
      {L"%FOO%\\a.bmp", L"C:\\Local\\Orvantek\\a.bmp"},
      {L"%VELQUIN%a.bmp", L"C:\\Local\\Orvantek\\Velquin320U\\a.bmp"},
      {L"%USERAPP%\\x.ico", L"C:\\user\\x.ico"},
      {L"a.bmp", L"C:\\Local\\Orvantek\\Velquin320U\\a.bmp"},
      {L"%nosecond.bmp", L"C:\\Local\\Orvantek\\%nosecond.bmp"},
      {L"C:\\x.bmp", L"C:\\x.bmp"},
      {L"%COMPONENT%C:\\y.bmp", L"C:\\y.bmp"},
      {L"", L""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.want, SimulatorExpandPath(c.path, f)) << c.path;
  // A joined path longer than MAX_PATH is not made.
  EXPECT_EQ(L"", SimulatorExpandPath(std::wstring(300, L'a'), f));
}

TEST(SimulatorResource, TheFileGivesTheMessageTableAndTheIcons) {
  wchar_t tmp[MAX_PATH];
  GetTempPathW(MAX_PATH, tmp);
  const std::wstring path = std::wstring(tmp) + L"simulator_core_res.xml";
  Qz_Buffer bytes;
  ASSERT_GT(SaveMessageTableStream(bytes, L"0x1f", L"message", L"%COMPONENT%\\a.ico"), 0);
  {
    // Binary mode keeps the C runtime from altering line-feed bytes in the stream.
    FILE* f = _wfopen(path.c_str(), L"wb");
    ASSERT_NE(nullptr, f);
    fwrite(bytes.GetData(), 1, bytes.GetLength(), f);
    fclose(f);
  }
  SimulatorResourceData data;
  // The first path does not exist, so the 1 shows that the second one was tried and read.
  ASSERT_EQ(1, SimulatorLoadResourceFile(L"C:\\no\\such.xml", path, data));
  ASSERT_EQ(1u, data.messages.size());
  EXPECT_EQ(L"0x1f", data.messages[0].first);
  EXPECT_EQ(L"message", data.messages[0].second);
  EXPECT_TRUE(data.hasMainIcon);
  EXPECT_EQ(L"%COMPONENT%\\a.ico", data.mainIcon);
  EXPECT_FALSE(data.hasSubIcon);
  // Not named ".xml", missing, or not a stream: nothing is taken.
  SimulatorResourceData none;
  EXPECT_EQ(0, SimulatorLoadResourceFile(L"", L"C:\\no\\such.xml", none));
  FILE* f = _wfopen(path.c_str(), L"wb");
  fputs("not xml", f);
  fclose(f);
  EXPECT_EQ(0, SimulatorLoadResourceFile(path, L"", none));
  EXPECT_TRUE(none.messages.empty());
  DeleteFileW(path.c_str());
}

// A dialog form asked for with a side of 0 takes its form's own size: the
// Width and Height of the form file's Form element, whatever the file's
// form or encoding.
TEST(SimulatorDialogFormSize, ASideAskedAsZeroIsTheFormsOwn) {
  wchar_t tmp[MAX_PATH];
  GetTempPathW(MAX_PATH, tmp);
  const std::wstring path = std::wstring(tmp) + L"simulator core form.xml";
  // Each call replaces the file's whole content, and a failed open is reported to the caller so
  // that a case never runs against the bytes of the one before.
  auto write = [&](const std::string& bytes) {
    FILE* f = _wfopen(path.c_str(), L"wb");
    if (!f) return false;
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    return true;
  };
  // The Button has a size of its own, 50 by 20, to catch a reader that takes a Width or Height
  // from the wrong element.
  const std::string window = "<?xml version=\"1.0\" encoding=\"utf-8\"?><Window><Form Id=\"q\" Width=\"200\" "
                             "Height=\"100\"><Button Id=\"b\" Width=\"50\" Height=\"20\"/></Form></Window>";
  Qz_XmlDOM doc;
  ASSERT_EQ(1, doc.LoadXML(window.data(), (int)window.size()));
  Qz_Buffer binary;
  ASSERT_GT(doc.SaveBin(binary), 0);
  // read tells whether a Form element was found, not whether it has a size: a form without one
  // gives 1 with both sides at -1. The EUC-KR title is not valid UTF-8, so that row passes only if
  // such bytes do not stop the reader.
  const struct {
    const char* what;
    std::string bytes;
    int read;
    long width, height;
  } files[] = {
      {"a Window form", window, 1, 200, 100},
      {"a bare Form root in EUC-KR", "<?xml version=\"1.0\" encoding=\"euc-kr\"?><Form Title=\"\xC1\xD6\xB9\xAE\" "
                                     "Width=\"320\" Height=\"240\"/>", 1, 320, 240},
      {"the binary form", std::string(binary.GetData(), binary.GetLength()), 1, 200, 100},
      {"a form without a size", "<Window><Form Id=\"q\"/></Window>", 1, -1, -1},
      {"a size of 0 or less", "<Form Width=\"0\" Height=\"-5\"/>", 1, -1, -1},
      {"no Form element", "<Window/>", 0, -1, -1},
      {"not XML", "Width=200", 0, -1, -1},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.what);
    ASSERT_TRUE(write(f.bytes));
    // Starting from 7 shows that the sides are set to -1 even when the read fails.
    long width = 7, height = 7;
    EXPECT_EQ(f.read, QzReadFormSize(path, width, height));
    EXPECT_EQ(f.width, width);
    EXPECT_EQ(f.height, height);
  }
  DeleteFileW(path.c_str());
  long width = 7, height = 7;
  EXPECT_EQ(0, QzReadFormSize(path, width, height)) << "a file that is not there";
  EXPECT_EQ(0, QzReadFormSize(L"", width, height));

  // Each side is settled separately and only a 0 is replaced: asking for 0 by 50 with a form of
  // 200 by 100 gives 200 by 50. A side of -1 stays as it is, and a 0 becomes -1 when the form has
  // no size to offer.
  const struct {
    int width, height;
    long formWidth, formHeight;
    int wantWidth, wantHeight;
  } sizes[] = {
      {0, 0, 200, 100, 200, 100},   {300, 0, 200, 100, 300, 100}, {0, 50, 200, 100, 200, 50},
      {-1, -1, 200, 100, -1, -1},   {0, 0, -1, -1, -1, -1},       {300, 200, 10, 10, 300, 200},
  };
  for (const auto& c : sizes) {
    int w = c.width, h = c.height;
    QzDialogClientSize(w, h, c.formWidth, c.formHeight);
    EXPECT_EQ(c.wantWidth, w) << c.width << "," << c.height;
    EXPECT_EQ(c.wantHeight, h) << c.width << "," << c.height;
  }
}

}  // namespace
