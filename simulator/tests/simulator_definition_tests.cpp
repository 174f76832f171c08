// The frame's reading of the start definition (forms, shortcut icons, dock
// bars), the option texts of forms and bars, and the options file's text
// styles. The elements are read from start definitions written as XML, as
// the runtime hands them over.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "QzStartDefinition.h"
#include "SimulatorOptionsFonts.h"

#include <qz/QzXml.h>

namespace fs = std::filesystem;

namespace {

// A definition element over a parsed document.
class DomElement : public QzStartElement {
 public:
  // The element is borrowed, not owned: the parsed document must outlive this object and the
  // children made from it.
  explicit DomElement(const Qz_DOMElement* e) : m_e(e) {}
  std::wstring Name() const override { return m_e->GetTag().GetString(); }
  std::wstring Attribute(const wchar_t* name) const override { return m_e->GetAttrStr(name).GetString(); }
  int ChildCount() const override { return m_e->GetChildElementCount(); }
  // Each call makes a new wrapper that belongs to the caller, while the element inside still
  // belongs to the document. An index without an element gives null instead of a wrapper around
  // nothing.
  std::unique_ptr<QzStartElement> Child(int index) const override {
    const Qz_DOMElement* c = m_e->GetChildElement(index);
    return c ? std::unique_ptr<QzStartElement>(new DomElement(c)) : nullptr;
  }

 private:
  const Qz_DOMElement* m_e;
};

// The first top-level element of the text; the document stays with the test.
class Definition {
 public:
  // Entries with an empty tag are passed over, and the loop ends as soon as root is set. When the
  // text has no element root stays null, so the tests check loaded before they rely on the
  // content.
  explicit Definition(const std::wstring& xml) {
    loaded = dom.LoadXML(xml.c_str()) != 0;
    const Qz_DOMElemList& top = dom.GetRootList();
    for (int i = 0; i < top.GetCount() && !root; ++i)
      if (top.GetItem(i) && !top.GetItem(i)->GetTag().IsEmpty()) root.reset(new DomElement(top.GetItem(i)));
  }
  Qz_XmlDOM dom{65001};
  bool loaded = false;
  // Declared after dom so that it is destroyed first; it points into the document.
  std::unique_ptr<DomElement> root;
};

// Colours by name, so the test sees which text was given.
DWORD Colour(const std::wstring& text) {
  if (text == L"red") return RGB(255, 0, 0);
  if (text == L"blue") return RGB(0, 0, 255);
  return text.empty() ? 0x00EEEEEE : 0x00123456;
}

// The index must lie below the list's count, as the item is dereferenced without a check. The
// reference is good only while the definition keeps the form.
const QzForm& FormAt(const QzStartDefinition& d, int i) { return *d.forms.GetItem(i); }

}  // namespace

// Forms: own values beat the Forms element's; Right beats Width; the open
// style text is read again as option text; other children are skipped.
TEST(StartDefinition, FormsTakeTheirOwnValuesTheFormsDefaultsAndTheirOptionText) {
  Definition def(
      L"<MDIInfo>"
      L"<Other Align='Vertical'/>"
      L"<Forms Left='5' Top='6' Width='300' Height='200' OpenStyle='Max'>"
      L"<Form Id='plain'/>"
      L"<Form Id='own' IconID='img' StartXML='s.xml' SessionURL='sess' InitURL='Main::a' Left='10' Top='20'"
      L" Right='110' Width='999' Height='50' AutoStart='true' Session='FALSE' Scroll='0'/>"
      L"<Note Id='skipped'/>"
      L"<Form Id='opts' OpenStyle='Max,title=FALSE,status=1,instance=Single'/>"
      L"<Form Id='pairs' OpenStyle='closeflag=0 resize=false winlevel=3 overlapped=0 openstyle=Fixed'/>"
      L"<Form Id='min' OpenStyle='min'/>"
      L"</Forms></MDIInfo>");
  ASSERT_TRUE(def.loaded);
  QzStartDefinition d;
  // The reader is handed the MDIInfo element and finds Forms among its children; the Other element
  // before it must not disturb that.
  d.ReadStartForms(def.root.get(), Colour);
  // Forms has six children, but the Note makes no record.
  ASSERT_EQ(5, d.forms.GetCount());
  // The state comes from OpenStyle='Max' on the Forms element, the same 1 that the plain form
  // inherits.
  EXPECT_EQ(1, d.defaultFormState);

  const QzForm& plain = FormAt(d, 0);
  EXPECT_EQ(L"plain", plain.Id);
  // The plain form has no place of its own, so all four sides come from the Forms element: Right
  // is 5 + 300 = 305 and Bottom is 6 + 200 = 206.
  EXPECT_EQ((std::vector<int>{5, 6, 305, 206}), (std::vector<int>{plain.Left, plain.Top, plain.Right, plain.Bottom}));
  EXPECT_EQ(1, plain.OpenStyle);
  EXPECT_EQ(0, plain.AutoStart);

  const QzForm& own = FormAt(d, 1);
  EXPECT_EQ(L"img", own.IconID);
  EXPECT_EQ(L"s.xml", own.StartXML);
  EXPECT_EQ(L"sess", own.SessionURL);
  EXPECT_EQ(L"Main::a", own.InitURL);
  // Right stays at 110 although Left and Width would give 10 + 999 = 1009. Bottom has no value of
  // its own to compete, so it is 20 + 50 = 70.
  EXPECT_EQ((std::vector<int>{10, 20, 110, 70}), (std::vector<int>{own.Left, own.Top, own.Right, own.Bottom}));
  EXPECT_EQ(1, own.AutoStart);
  EXPECT_EQ(0, own.Session);
  EXPECT_EQ(0, own.Scroll);

  // The OpenStyle attribute doubles as a list of options: the comma items after Max reach the
  // title bar, the status bar and the single-instance flag.
  const QzForm& opts = FormAt(d, 2);
  EXPECT_EQ(L"opts", opts.Id);
  EXPECT_EQ(0, opts.TitleBar);
  EXPECT_EQ(1, opts.StatusBar);
  EXPECT_EQ(1, opts.SingleInstance);

  // The same attribute is written with blanks instead of commas here, and its inner
  // openstyle=Fixed sets the open style to 3.
  const QzForm& pairs = FormAt(d, 3);
  EXPECT_EQ(0, pairs.CloseFlag);
  EXPECT_EQ(0, pairs.Resize);
  EXPECT_EQ(3, pairs.WinLevel);
  EXPECT_EQ(0, pairs.Overlapped);
  EXPECT_EQ(3, pairs.OpenStyle);

  // The form's own min gives 0 and beats the Max of the Forms element.
  EXPECT_EQ(0, FormAt(d, 4).OpenStyle);
}

// Shortcuts: the element's settings, and one icon per child with the
// element's values where its own are empty.
TEST(StartDefinition, ShortcutsGiveTheirSettingsAndOneIconPerChild) {
  Definition def(
      L"<MDIInfo><Shortcuts Align='Custom' Font='Tahoma,9' Color='red' ImageID='defimg' TopMargin='12'"
      L" Text='Default text' Instance='multi' DisplayType='report' HeaderTitle='A:B:C' Description='Default desc'>"
      L"<Shortcut Form='orders' Left='40' Top='50' Text='Orders' Color='blue'>"
      L"<Vars><Var Id='mode' Value='new'/><Skip Id='x' Value='y'/><Var Id='limit' Value='10'/></Vars></Shortcut>"
      L"<Any Form='main' Instance='Single' ImageID='own' Description='mine'/>"
      L"</Shortcuts></MDIInfo>");
  ASSERT_TRUE(def.loaded);
  QzStartDefinition d;
  d.ReadStartForms(def.root.get(), Colour);
  const QzShortcutSettings& s = d.shortcuts;
  EXPECT_EQ(2, s.Align);
  EXPECT_EQ(L"Tahoma,9", s.Font);
  EXPECT_EQ(RGB(255, 0, 0), s.Color);
  EXPECT_EQ(0x00EEEEEEu, s.BKColor) << "an absent colour is still made a colour";
  EXPECT_EQ(12, s.TopMargin);
  EXPECT_EQ(45, s.LeftMargin) << "an absent margin keeps its default";
  EXPECT_EQ(0, s.Instance);
  // The text is stored in a fixed spelling, not as written: report becomes Report, so later
  // comparisons have to use that form.
  EXPECT_EQ(L"Report", s.DisplayType);
  EXPECT_EQ(L"A:B:C", s.HeaderTitle);

  // The child named Any makes an icon just like the one named Shortcut. Unlike the children of
  // Forms, these are not chosen by tag name.
  ASSERT_EQ(2, d.icons.GetCount());
  const QzICon& orders = *d.icons.GetItem(0);
  // Index counts from 1, while the list is addressed from 0.
  EXPECT_EQ(1, orders.Index);
  EXPECT_EQ(L"orders", orders.Form);
  EXPECT_EQ(40, orders.Left);
  EXPECT_EQ(50, orders.Top);
  EXPECT_EQ(L"Orders", orders.Text);
  EXPECT_EQ(RGB(0, 0, 255), orders.Color);
  EXPECT_EQ(L"defimg", orders.ImageID);
  EXPECT_EQ(L"Default desc", orders.Description);
  EXPECT_EQ(L"Tahoma,9", orders.Font);
  // This shortcut says nothing about Instance, so it takes the 0 that the element's multi stands
  // for; the second icon's own Single gives 1.
  EXPECT_EQ(0, orders.Instance);
  EXPECT_EQ(1, orders.IconState);
  using Vars = std::vector<std::pair<std::wstring, std::wstring>>;
  // Only children named Var become variables, in document order and with their values kept as
  // text. The Skip element between them leaves no gap.
  EXPECT_EQ((Vars{{L"mode", L"new"}, {L"limit", L"10"}}), orders.Variables);

  const QzICon& main = *d.icons.GetItem(1);
  EXPECT_EQ(2, main.Index);
  EXPECT_EQ(L"Default text", main.Text);
  EXPECT_EQ(L"own", main.ImageID);
  EXPECT_EQ(1, main.Instance);
  // Without a Color of its own, this icon gets the element's red, already converted, and not the
  // grey that an empty text would give.
  EXPECT_EQ(RGB(255, 0, 0), main.Color);
  EXPECT_TRUE(main.Variables.empty());
}

// A null element is accepted by both readers and leaves the lists empty, so a caller need not test
// for a missing definition first.
TEST(StartDefinition, WithoutAnMDIElementNothingIsRead) {
  QzStartDefinition d;
  d.ReadStartForms(nullptr, Colour);
  d.ReadStartDockBars(nullptr);
  EXPECT_EQ(0, d.forms.GetCount());
  EXPECT_EQ(0, d.icons.GetCount());
  EXPECT_EQ(0, d.bars.GetCount());
}

// Dock bars: the DockBars element's Fixed is the default of its bars;
// children of other names and an element of another name are skipped.
TEST(StartDefinition, DockBarsTakeTheElementsFixedAsTheirDefault) {
  // firstFixed is the value of the first bar, which has no Fixed of its own in these rows and so
  // shows the inherited default.
  struct Case {
    const wchar_t* xml;
    int count;
    int firstFixed;
  } cases[] = {
      {L"<DockBars Fixed='NewDocking'><DockBar Id='a'/><Other Id='x'/><DockBar Id='b' Fixed='1'/></DockBars>", 2, 2},
      {L"<DockBars Fixed='true'><DockBar Id='a'/></DockBars>", 1, 1},
      {L"<DockBars><DockBar Id='a'/></DockBars>", 1, 0},
      {L"<dockbars Fixed='yes'><DockBar Id='a'/></dockbars>", 1, 0},
      {L"<Bars><DockBar Id='a'/></Bars>", 0, 0},
  };
  // NewDocking gives 2, true gives 1, and both a missing text and yes give 0. The element is found
  // as dockbars too, so its name is compared without regard to case, while Bars yields nothing.
  for (const Case& c : cases) {
    Definition def(c.xml);
    ASSERT_TRUE(def.loaded) << c.xml;
    QzStartDefinition d;
    d.ReadStartDockBars(def.root.get());
    ASSERT_EQ(c.count, d.bars.GetCount()) << c.xml;
    // With no bar expected there is no first item to look at, so the value is checked only for
    // rows that have one.
    if (c.count) EXPECT_EQ(c.firstFixed, d.bars.GetItem(0)->Fixed) << c.xml;
  }
  // Right is 3 + 200 = 203 in spite of Right='9'. Top is not given and counts as 0, so Bottom
  // equals the height, 80.
  Definition def(
      L"<DockBars><DockBar Id='left' Name='Tools' Align='left' Left='3' Width='200' Right='9' Height='80'"
      L" XButton='1' Index='2' SubIndex='1' Text='Tool bar'/></DockBars>");
  QzStartDefinition d;
  d.ReadStartDockBars(def.root.get());
  ASSERT_EQ(1, d.bars.GetCount());
  const QzDockBar& b = *d.bars.GetItem(0);
  EXPECT_EQ(L"left", b.Id);
  EXPECT_EQ(L"Tools", b.Name);
  EXPECT_EQ(kDockLeft, b.Align);
  EXPECT_EQ(203, b.Right) << "Width beats Right for a bar";
  EXPECT_EQ(80, b.Bottom);
  EXPECT_EQ(1, b.XButton);
  EXPECT_EQ(2, b.Index);
  EXPECT_EQ(1, b.SubIndex);
  EXPECT_EQ(L"Tool bar", b.Text);
}

// Option texts of forms: the whole text as an open style, comma items of
// name=value, and one item that is a blank-separated list of pairs.
TEST(FormOptions, TextsSetTheirFields) {
  // The columns follow the field checks below. The row with an empty text shows the values a new
  // QzForm starts with, so in the other rows only the numbers that differ from it are the work of
  // the options.
  struct Case {
    const wchar_t* text;
    int openStyle, title, status, closeFlag, resize, single, border;
  } cases[] = {
      {L"", 2, 1, 0, 1, 1, 0, 1},
      {L"Fixed", 3, 1, 0, 1, 1, 0, 1},
      {L"NORMAL", 2, 1, 0, 1, 1, 0, 1},
      {L"min", 0, 1, 0, 1, 1, 0, 1},
      {L"Max,title=FALSE", 2, 0, 0, 1, 1, 0, 1},
      {L"titlebar=0, statusbar=yes", 2, 0, 1, 1, 1, 0, 1},
      {L"width=300 height=200 resize=FALSE", 2, 1, 0, 1, 0, 0, 1},
      {L"closeflag=\"0\",border=0", 2, 1, 0, 0, 1, 0, 0},
      {L"instance=single", 2, 1, 0, 1, 1, 1, 1},
      {L"instance=multi", 2, 1, 0, 1, 1, 0, 1},
      {L"openstyle=max", 1, 1, 0, 1, 1, 0, 1},
      {L"openstyle=other", 0, 1, 0, 1, 1, 0, 1},  // the frame's default state (0 here)
      {L"TITLE = false , unknown=1, =0, title", 2, 0, 0, 1, 1, 0, 1},
      {L"a=b=c,resize=0", 2, 1, 0, 1, 0, 0, 1},
  };
  // A style word counts only when it is the whole text: Fixed alone gives 3, but in
  // "Max,title=FALSE" the Max has no name and the open style stays 2. Items such as "=0", "title"
  // or "a=b=c" are passed over without stopping the ones after them. Blanks around names and
  // values and quotes around a value are dropped.
  for (const Case& c : cases) {
    QzForm f;
    // The last argument is the state used for an openstyle value that is not known; it is 0 here,
    // unlike the initial 2, so that row shows which of them was taken.
    QzParseFormOptions(c.text, f, 0);
    EXPECT_EQ(c.openStyle, f.OpenStyle) << c.text;
    EXPECT_EQ(c.title, f.TitleBar) << c.text;
    EXPECT_EQ(c.status, f.StatusBar) << c.text;
    EXPECT_EQ(c.closeFlag, f.CloseFlag) << c.text;
    EXPECT_EQ(c.resize, f.Resize) << c.text;
    EXPECT_EQ(c.single, f.SingleInstance) << c.text;
    EXPECT_EQ(c.border, f.Border) << c.text;
  }
  QzForm f;
  // A null form and an empty name must simply do nothing. An empty value for winlevel leaves the
  // level at 0.
  QzSetFormOption(nullptr, L"title", L"0", 2);
  QzSetFormOption(&f, L"", L"0", 2);
  QzSetFormOption(&f, L"winlevel", L"", 2);
  EXPECT_EQ(0, f.WinLevel);
  QzSetFormOption(&f, L"Session", L"0", 2);
  QzSetFormOption(&f, L"scroll", L"FALSE", 2);
  QzSetFormOption(&f, L"autosize", L"1", 2);
  EXPECT_EQ(0, f.Session);
  EXPECT_EQ(0, f.Scroll);
  EXPECT_EQ(1, f.AutoSize);
}

// Dock bar attribute texts: blank-separated name=value items.
TEST(DockBarAttributes, TextsSetTheirFields) {
  QzDockBar b;
  // The numbers for the edges and sizes are all different, so two fields that were swapped would
  // show. The last three items, an unknown name, a missing name and a word without an equals sign,
  // must pass without effect.
  QzParseDockBarAttributes(
      L"text=Tools fixed=0 session=false scroll=1 xbutton=1 ledge=4 tedge=5 bedge=6 redge=7 addmenu=0"
      L" visible=0 border=0 float=1 fixedsize=1 horzcx=100 horzcy=30 vertcx=40 vertcy=200 floatcx=150"
      L" floatcy=90 unknown=3 =1 junk",
      b);
  EXPECT_EQ(L"Tools", b.Text);
  EXPECT_EQ(0, b.Fixed);
  EXPECT_EQ(0, b.Session);
  EXPECT_EQ(1, b.Scroll);
  EXPECT_EQ(1, b.XButton);
  EXPECT_EQ((std::vector<int>{4, 5, 6, 7}), (std::vector<int>{b.LEdge, b.TEdge, b.BEdge, b.REdge}));
  EXPECT_EQ(0, b.AddMenu);
  EXPECT_EQ(0, b.Visible);
  EXPECT_EQ(0, b.Border);
  EXPECT_EQ(1, b.Float);
  EXPECT_EQ(1, b.FixedSize);
  EXPECT_EQ((std::vector<int>{100, 30, 40, 200, 150, 90}),
            (std::vector<int>{b.Horzcx, b.Horzcy, b.Vertcx, b.Vertcy, b.Floatcx, b.Floatcy}));
  QzDockBar quoted;
  // Inside quotes the equals sign belongs to the value, and the quotes themselves are removed. The
  // doubled blank and the upper-case name after it do no harm.
  QzParseDockBarAttributes(L"text=\"Tool=box\"  XBUTTON=1", quoted);
  EXPECT_EQ(L"Tool=box", quoted.Text);
  EXPECT_EQ(1, quoted.XButton);
}

namespace {

// The process number in the name keeps test runs at the same time from sharing a file. The caller
// has to delete it.
std::wstring TempFile(const wchar_t* name, const std::string& bytes) {
  wchar_t tmp[MAX_PATH];
  GetTempPathW(MAX_PATH, tmp);
  fs::path p = fs::path(tmp) / (std::to_wstring(GetCurrentProcessId()) + L"_" + name);
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the path is handed out.
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
  return p.wstring();
}

// This copy holds only a General style, and the file written in the test holds only a Keyword
// style, so the rows found later tell which source was read.
const char kEmbedded[] =
    "<?xml version=\"1.0\"?><options><font_info>"
    "<General name=\"Fixedsys\" size=\"12\" bold=\"0\" italic=\"0\" underline=\"0\" strikeout=\"0\" "
    "forecolor=\"WINDOWTEXT\" backcolor=\"WINDOW\"/></font_info></options>";

}  // namespace

// The options file's text styles: the file when it can be read, else the
// built-in copy; a file that is not XML gives no table (the copy is not
// taken), and so does a document without font_info.
TEST(OptionsFonts, TheFileOrTheBuiltInCopyGivesTheTextStyles) {
  const std::wstring styled = TempFile(
      L"styled.xml",
      "<?xml version=\"1.0\"?><options><general_info autoopen=\"0\"/><font_info>"
      "<Keyword name=\"Courier New\" size=\"10\" bold=\"1\" italic=\"0\" underline=\"1\" strikeout=\"0\" "
      "forecolor=\"blue\" backcolor=\"white\"/></font_info></options>");
  const std::wstring broken = TempFile(L"broken.xml", "this is <not xml");
  const std::wstring plain = TempFile(L"plain.xml", "<?xml version=\"1.0\"?><options><general_info/></options>");
  // Writing the file and deleting it again gives a path that is sure to be absent, even if an
  // earlier run left something there.
  const std::wstring missing = TempFile(L"gone.xml", "");
  DeleteFileW(missing.c_str());
  // result and made are separate answers. A document without font_info is read successfully, 1,
  // yet makes no table, so a caller must look at made before using the rows.
  struct Case {
    std::wstring path;
    const char* embedded;
    int result;
    bool made;
  } cases[] = {
      {styled, kEmbedded, 1, true}, {missing, kEmbedded, 1, true}, {missing, "", 0, false},
      {broken, kEmbedded, 0, false}, {plain, kEmbedded, 1, false},
  };
  for (const Case& c : cases) {
    SimulatorFontTable table;
    EXPECT_EQ(c.result, SimulatorLoadOptionsFonts(c.path, c.embedded, table)) << c.path;
    EXPECT_EQ(c.made, table.made) << c.path;
    // A table that was made has 12 rows even though each source here defines only one style; the
    // others are filled with empty texts.
    EXPECT_EQ(c.made ? 12u : 0u, table.rows.size()) << c.path;
  }
  SimulatorFontTable table;
  ASSERT_EQ(1, SimulatorLoadOptionsFonts(styled, kEmbedded, table));
  // The file writes Keyword with a capital, so this search also shows that Find ignores case.
  const SimulatorFontRow* keyword = table.Find(L"keyword");
  ASSERT_NE(nullptr, keyword);
  EXPECT_EQ(L"Courier New", keyword->name);
  EXPECT_EQ(L"10", keyword->size);
  EXPECT_EQ(L"1", keyword->bold);
  EXPECT_EQ(L"1", keyword->underline);
  EXPECT_EQ(L"blue", keyword->forecolor);
  EXPECT_EQ(L"white", keyword->backcolor);
  const SimulatorFontRow* general = table.Find(L"General");
  ASSERT_NE(nullptr, general);
  EXPECT_EQ(L"", general->name) << "a style the file lacks reads as empty texts";
  EXPECT_EQ(L"", general->forecolor);
  // The last row is there although the file does not mention it, so the set and order of the rows
  // come from the program and not from the document.
  EXPECT_EQ(L"XmlValue", table.rows.back().Id);

  // The same table object is loaded again from the built-in copy. General, empty after the first
  // load, now has its font, so a second load renews the rows.
  ASSERT_EQ(1, SimulatorLoadOptionsFonts(missing, kEmbedded, table));
  EXPECT_EQ(L"Fixedsys", table.Find(L"General")->name);
  EXPECT_EQ(L"WINDOWTEXT", table.Find(L"General")->forecolor);
  // The missing file is not in the list, as it was deleted before the cases ran.
  for (const std::wstring& p : {styled, broken, plain}) DeleteFileW(p.c_str());
}

// The exec path wins and may end in a backslash or not. Without it the program's folder is used,
// and a program name without a folder leaves the bare file name, which is then relative to the
// current directory.
TEST(OptionsFonts, TheFileLivesInTheExecPathElseBesideTheProgram) {
  struct Case {
    const wchar_t *execPath, *program, *path;
  } cases[] = {
      {L"D:\\Velquin", L"C:\\p\\VqSimulator320U.exe", L"D:\\Velquin\\nxd_options.xml"},
      {L"D:\\Velquin\\", L"C:\\p\\VqSimulator320U.exe", L"D:\\Velquin\\nxd_options.xml"},
      {L"", L"C:\\p\\VqSimulator320U.exe", L"C:\\p\\nxd_options.xml"},
      {L"", L"VqSimulator320U.exe", L"nxd_options.xml"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.path, SimulatorOptionsPath(c.execPath, c.program)) << c.execPath;
}

// Option texts of dialog form windows.
TEST(DialogOptions, TextsSetTheirFields) {
  // The first row shows the starting values: -1 for a side that is not given, and no resizing,
  // whereas a form in the frame starts with resizing on.
  struct Case {
    const wchar_t* text;
    int width, height, resize, title, taskbar, closeFlag, status;
    const wchar_t* startXml;
  } cases[] = {
      {L"", -1, -1, 0, 1, 0, 1, 0, L""},
      {L"width=300,height=200,resize=FALSE", 300, 200, 0, 1, 0, 1, 0, L""},
      {L"width=300 height=200 resize=TRUE titlebar=0", 300, 200, 1, 0, 0, 1, 0, L""},
      {L"taskbar=1", -1, -1, 0, 1, 1, 1, 0, L""},
      {L"taskbar=yes", -1, -1, 0, 1, 0, 1, 0, L""},  // on only for TRUE or 1
      {L"closeflag=0, statusbar=true", -1, -1, 0, 1, 0, 0, 1, L""},
      {L"startxml=\"C:\\other\\start.xml\",openstyle=Max,instance=Single", -1, -1, 0, 1, 0, 1, 0,
       L"C:\\other\\start.xml"},
  };
  // Commas and blanks both separate the items. In the startxml row the quotes are removed and the
  // path keeps its backslashes; the openstyle and instance items, which mean something for frame
  // forms, leave the fields checked here alone.
  for (const Case& c : cases) {
    QzDialogOptions o;
    QzParseDialogOptions(c.text, o);
    EXPECT_EQ(c.width, o.Width) << c.text;
    EXPECT_EQ(c.height, o.Height) << c.text;
    EXPECT_EQ(c.resize, o.Resize) << c.text;
    EXPECT_EQ(c.title, o.Title) << c.text;
    EXPECT_EQ(c.taskbar, o.Taskbar) << c.text;
    EXPECT_EQ(c.closeFlag, o.CloseFlag) << c.text;
    EXPECT_EQ(c.status, o.Status) << c.text;
    EXPECT_EQ(c.startXml, o.StartXML) << c.text;
  }
  // This function takes the bare value and not a name=value pair. Only false, in either case, and
  // 0 turn the flag off; an empty text or one such as "width=300" leaves it on.
  struct Flag {
    const wchar_t* text;
    int closeFlag;
  } flags[] = {{L"false", 0}, {L"FALSE", 0}, {L"0", 0}, {L"", 1}, {L"width=300", 1}, {L"true", 1}};
  for (const Flag& f : flags) EXPECT_EQ(f.closeFlag, QzDialogCloseFlagOf(f.text)) << f.text;
}
