// The protocol editor's adaptor modules over the test frame modules: only
// protocol adaptors kept, the HTTP adaptor taken from the program folder by
// its full path, the cache of adaptor files and its unsafe names; the module
// found for a Name, the driver pairs, new IDs and deletable rows.
#include <gtest/gtest.h>
#include <qz/QzXml.h>

#include <cstring>
#include <filesystem>

#include "NxdProtocolEdit.h"
#include "model_test_util.h"
#include "shell_test_util.h"

namespace {

// The adaptor modules must already lie in "frame_modules" beneath the test program's own folder.
// The path is built from there, so the tests don't depend on the current directory.
std::wstring ModulesFolder() { return (shelltest::TestProgramFolder() / L"frame_modules").wstring(); }

// Joins the names in index order, so comparing the text checks which adaptors were kept and also
// where each one stands in the list.
std::wstring Names(const NxdProtocolAdaptors& a) {
  std::wstring names;
  for (int i = 0; i < a.Count(); ++i) names += (i ? L"," : L"") + a.NameAt(i);
  return names;
}

// Puts the comma before every element but the first, so {a, b} gives "a,b". An empty list and a
// list of one empty string both give an empty text.
std::wstring Join(const std::vector<std::wstring>& v) {
  std::wstring s;
  for (size_t i = 0; i < v.size(); ++i) s += (i ? L"," : L"") + v[i];
  return s;
}

}  // namespace

TEST(ProtocolEdit, AdaptorModulesRead) {
  // A real module is copied under the HTTP adaptor's file name. The expected first name is then
  // QzHttpAdp although the content is AlphaNet's, which shows that the name comes from the file
  // and not from inside the module.
  shelltest::TempFolder program(L"protocol_program");
  std::filesystem::copy_file(std::filesystem::path(ModulesFolder()) / L"AlphaNet320U.dll",
                             program.path() / L"QzHttpAdp320u.dll");
  shelltest::TempFolder empty(L"protocol_empty");
  // count is what Read must return: the number of adaptors, 0 for an existing folder without any,
  // and -1 when the components folder is missing. A null cacheAfter means that the cache must come
  // back exactly as it was given. In the case with a filled cache the HTTP adaptor is still found,
  // though the cache doesn't list it, because it comes from the program folder. BetaView320U.dll
  // has no folder in its name and still gives no adaptor.
  struct Case {
    std::wstring components, program;
    std::vector<std::wstring> cache;
    int count;
    const wchar_t *names, *cacheAfter;
  } cases[] = {
      {ModulesFolder(), program.path().wstring(), {}, 3, L"QzHttpAdp,AlphaNet,EpsilonNet",
       L"QzHttpAdp320u.dll,AlphaNet320U.dll,EpsilonNet311.dll"},
      // the system's search is never used: without it in the program folder
      // the HTTP adaptor is missing
      {ModulesFolder(), empty.path().wstring(), {}, 2, L"AlphaNet,EpsilonNet", L"AlphaNet320U.dll,EpsilonNet311.dll"},
      {empty.path().wstring(), empty.path().wstring(), {}, 0, L"", L""},
      // a filled cache replaces the listing; names with a folder are skipped
      {ModulesFolder(), program.path().wstring(),
       {L"EpsilonNet311.dll", L"..\\frame_modules\\AlphaNet320U.dll", (ModulesFolder() + L"\\AlphaNet320U.dll"),
        L"BetaView320U.dll"},
       2, L"QzHttpAdp,EpsilonNet", nullptr},
      {(program.path() / L"missing").wstring(), program.path().wstring(), {}, -1, L"", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.components + L" " + c.program);
    NxdProtocolAdaptors adaptors;
    // Read may fill the list it is given, so each case works on its own copy. c.cache stays as the
    // original for the comparison below.
    std::vector<std::wstring> cache = c.cache;
    EXPECT_EQ(c.count, adaptors.Read(c.components, c.program, &cache));
    EXPECT_EQ(c.names, Names(adaptors));
    EXPECT_EQ(c.cacheAfter ? c.cacheAfter : Join(c.cache), Join(cache));
    // With no adaptor read there are still two names to choose from. The failed read (-1) isn't
    // checked for this.
    if (c.count == 0) EXPECT_EQ(L"QzHttpAdp,VaZadoDUDiz", Join(adaptors.NameChoices()));
    if (c.count > 0) {
      EXPECT_EQ(Join(adaptors.NameChoices()), Names(adaptors));
      // EpsilonNet is the last adaptor in each case that finds some. It must be found although the
      // searched name is in another letter case and carries a version suffix.
      EXPECT_EQ(adaptors.At(adaptors.Count() - 1), adaptors.Find(L"epsilonnet320"));
      ASSERT_NE(nullptr, adaptors.At(0)->FrameObject());
    }
  }
}

TEST(ProtocolEdit, NamesFoundAndMade) {
  // "Va" stands before "VaZadoDUDiz" on purpose. "VaZadoDUDiz320" begins with both, and index 2
  // must come back, so a search that stops at the first matching beginning gives 1 and fails. The
  // match runs one way only: "Vax" finds "Va", but "Ne" doesn't find the longer "Net".
  const std::vector<std::wstring> names = {L"QzHttpAdp", L"Va", L"VaZadoDUDiz", L"Net"};
  struct Find {
    const wchar_t* name;
    int index;
  } finds[] = {{L"VaZadoDUDiz320", 2}, {L"vazadodudiz", 2}, {L"va", 1}, {L"Vax", 1}, {L"QZHTTPADP", 0},
               {L"Ne", -1},            {L"", -1},           {L"Other", -1}};
  for (const Find& f : finds) EXPECT_EQ(f.index, NxdProtocolAdaptors::FindName(names, f.name)) << f.name;
  // The extension goes first, then the trailing version and letter marks: "NetLu.dll" loses "Lu",
  // and "Abc311x320.dll" loses the whole "311x320". A name made of nothing but such marks is kept,
  // so "u.dll" gives "u" and "320.dll" gives "320" instead of an empty name.
  struct Module {
    const wchar_t *file, *name;
  } modules[] = {{L"VaZadoDUDiz320U.dll", L"VaZadoDUDiz"}, {L"QzHttpAdp320u.dll", L"QzHttpAdp"},
                 {L"NetLu.dll", L"Net"},                   {L"NetL.DLL", L"Net"},
                 {L"Abc330.dll", L"Abc"},                  {L"Abc311x320.dll", L"Abc"},
                 {L"u.dll", L"u"},                         {L"320.dll", L"320"}};
  for (const Module& m : modules) {
    EXPECT_EQ(m.name, NxdProtocolAdaptors::ModuleName(m.file)) << m.file;
    EXPECT_EQ(m.name, NxdProtocolSection::RowName(m.file)) << "a row names the module alike: " << m.file;
  }
}

TEST(ProtocolEdit, DriversIdsAndDeletableRows) {
  const char text[] =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Adaptors><Adaptor Name=\"SQLite\" Module=\"KestruneSqlite\"/>"
      "<Adaptor Name=\"ODBC\" Module=\"KestruneOdbc\"/><Adaptor Name=\"Odbc\" Module=\"Second\"/></Adaptors>";
  // 65001 is the Windows code page number of UTF-8, the same encoding that the XML declaration in
  // the text names.
  Qz_XmlDOM doc(65001);
  ASSERT_TRUE(doc.LoadXML(Qz_Buffer(text, (int)strlen(text))));
  NxdDriverList drivers = ReadDriverList(&doc);
  // Two entries whose names differ only in case are both kept in the list. The choice between them
  // is made at lookup, where the first one wins.
  ASSERT_EQ(3u, drivers.size());
  EXPECT_EQ(L"KestruneOdbc", DriverModuleOf(drivers, L"odbc")) << "the first driver of the name";
  EXPECT_EQ(L"", DriverModuleOf(drivers, L"Oracle"));
  EXPECT_EQ(L"SQLite", DriverNameOf(drivers, L"kestrunesqlite"));
  // DriverNameOf searches the module column, so a driver's name given as the module finds nothing.
  EXPECT_EQ(L"", DriverNameOf(drivers, L"SQLite"));
  EXPECT_TRUE(ReadDriverList(nullptr).empty());

  // Numbers 0 and 2 are in use, the 0 under another letter case. The first new ID therefore fills
  // the gap at 1, the next skips 2 and gives 3, then comes 4. Each result is added to the list
  // before the next call, since NewProtocolId knows only the IDs it is handed.
  std::vector<std::wstring> ids = {L"file", L"httpadp0", L"HttpAdp2"};
  for (const wchar_t* expected : {L"HttpAdp1", L"HttpAdp3", L"HttpAdp4"}) {
    ids.push_back(NewProtocolId(ids));
    EXPECT_EQ(expected, ids.back());
  }
  // The ID decides and not the position: "file", "http" and "https" stay in any letter case,
  // "File" even at row 0, while "abc" may go from row 0 or 1. The whole ID is compared, so
  // "httpsx" can be deleted. Row -1 is refused whatever the ID.
  struct Row {
    int row;
    const wchar_t* id;
    bool deletable;
  } rows[] = {{0, L"abc", true}, {1, L"file", false}, {2, L"HTTP", false}, {3, L"https", false},
              {1, L"abc", true},  {4, L"httpsx", true}, {-1, L"abc", false}, {0, L"File", false}};
  for (const Row& r : rows) EXPECT_EQ(r.deletable, CanDeleteProtocolRow(r.row, r.id)) << r.row << r.id;
  // an ID another row has is taken (letter case aside), the row's own is not
  const std::vector<std::wstring> taken = {L"file", L"HttpAdp0", L"db"};
  // "HttpAdp0" belongs to row 1. Row 2 asking for it is a clash, while row 1 asking for it only
  // keeps its own ID.
  EXPECT_TRUE(IsProtocolIdTaken(taken, 2, L"httpadp0"));
  EXPECT_FALSE(IsProtocolIdTaken(taken, 1, L"HTTPADP0"));
  EXPECT_FALSE(IsProtocolIdTaken(taken, -1, L"orders"));
}

namespace {

// The start document mixes what a save must carry through unchanged: names in lower case, an entry
// without Id, an attribute that is present but empty, and an element after the section.
const char kProtocolsStart[] =
    "<ConnectGroup><protocols version=\"1000\"><protocol id=\"file\" name=\"qzHttpAdp\" version=\"1000\"/>"
    "<protocol id=\"http\" name=\"qzHttpAdp\" version=\"1000\"/><protocol name=\"NoId\"/>"
    "<protocol id=\"db\" name=\"VaZadoDUDiz320U.dll\" Driver_Ver=\"\"/></protocols><After/></ConnectGroup>";

// The check is an EXPECT because gtest's ASSERT macros return without a value and can't be used in
// a function that returns one. A failed load is reported, and the caller still gets a document. It
// must stay alive as long as element pointers taken from it are used.
std::unique_ptr<Qz_XmlDOM> ProtocolDoc(const char* text) {
  std::unique_ptr<Qz_XmlDOM> doc(new Qz_XmlDOM(65001));
  EXPECT_TRUE(doc->LoadXML(Qz_Buffer(text, (int)strlen(text))));
  return doc;
}

// Saving is done through an element list, so the element is put into a list of one first. It is
// dereferenced, so null must not be passed.
std::wstring XmlOf(const Qz_DOMElement* e) {
  Qz_DOMElemList one;
  one.Insert(0, *e);
  Qz_WString text;
  one.Save(text, 0, 1);
  return text.GetString();
}

}  // namespace

TEST(ProtocolEdit, TheSectionRowsAddedAndSaved) {
  auto doc = ProtocolDoc(kProtocolsStart);
  NxdProtocolSection section;
  section.Load(doc.get());
  std::vector<Qz_DOMElement*> rows = section.Rows();
  ASSERT_EQ(3u, rows.size()) << "an element without Id has no row";
  EXPECT_EQ(L"VaZadoDUDiz", NxdProtocolSection::RowName(rows[2]->GetAttrStr(L"Name").GetString()));
  // The new ID is chosen against this list and not against the section's own rows. "HttpAdp0" is
  // in the list only, and the added row still becomes HttpAdp1.
  std::vector<std::wstring> ids = {L"file", L"http", L"db", L"HttpAdp0"};
  Qz_DOMElement* added = section.Add(ids);
  ASSERT_NE(nullptr, added);
  EXPECT_EQ(L"<Protocol Id=\"HttpAdp1\" Name=\"QzHttpAdp\" Version=\"1000\"/>", XmlOf(added));
  EXPECT_TRUE(section.Remove(rows[1]));
  EXPECT_FALSE(section.Remove(nullptr));
  // Three rows, one added and one removed, give three again. The vector taken earlier is a
  // snapshot that still has the removed row, so the rows are asked for anew.
  EXPECT_EQ(3u, section.Rows().size());
  // Index 3 counts from 0 over file, http, the entry without Id, and db. Had the removal of http
  // already reached the document, db would stand at index 2.
  EXPECT_EQ(L"db", std::wstring(doc->FindTagRecurs(L"protocol", 3)->GetAttrStr(L"Id").GetString()))
      << "the document is untouched until saved";

  ASSERT_TRUE(section.Save(doc.get()));
  // The entry without Id never had a row, yet it must survive the save in its old place, and the
  // kept entries must not have their attribute names rewritten.
  EXPECT_EQ(L"<protocols version=\"1000\"><protocol id=\"file\" name=\"qzHttpAdp\" version=\"1000\"/>"
            L"<protocol name=\"NoId\"/><protocol id=\"db\" name=\"VaZadoDUDiz320U.dll\" Driver_Ver=\"\"/>"
            L"<Protocol Id=\"HttpAdp1\" Name=\"QzHttpAdp\" Version=\"1000\"/></protocols>",
            XmlOf(doc->FindTagRecurs(L"protocols")));
  EXPECT_NE(nullptr, doc->FindTagRecurs(L"After"));
  struct Start {
    const char* text;
    bool saved;
  } starts[] = {{"<ConnectGroup/>", true}, {"<ConnectGroup><Variables/></ConnectGroup>", true}, {"<Other/>", false}};
  // One section is saved into several documents, so Save must not use up its content. Each
  // accepted document gets four children: file, the entry without Id, db and HttpAdp1. Without a
  // ConnectGroup root the save is refused and no section is left behind.
  for (const Start& s : starts) {
    auto other = ProtocolDoc(s.text);
    EXPECT_EQ(s.saved, section.Save(other.get())) << s.text;
    Qz_DOMElement* saved = other->FindTagRecurs(L"Protocols");
    EXPECT_EQ(s.saved, saved != nullptr) << s.text;
    if (saved) EXPECT_EQ(4, saved->GetChildElementCount()) << s.text;
  }
}

TEST(ProtocolEdit, GridValues) {
  // Collects what the code under test prints, which the last check of this test looks into.
  modeltest::RecordingServices services(L"C:\\");
  auto doc = ProtocolDoc(kProtocolsStart);
  NxdProtocolSection section;
  section.Load(doc.get());
  Qz_DOMElement* db = section.Rows()[2];
  struct Show {
    const wchar_t *caption, *value;
  } shows[] = {{L"Driver_Ver", L""}, {L"ExtAPI_Ver", L"10000"}, {L"CodePage", L""}, {L"Name", L"VaZadoDUDiz320U.dll"}};
  for (const Show& s : shows) EXPECT_EQ(s.value, NxdProtocolSection::ShowValue(db, s.caption)) << s.caption;
  EXPECT_EQ(L"<protocol id=\"db\" name=\"VaZadoDUDiz320U.dll\" Driver_Ver=\"\"/>", XmlOf(db))
      << "an absent version reads 10000 but showing writes nothing; a present empty one stays empty";
  EXPECT_TRUE(NxdProtocolSection::IsReadOnlyProperty(L"RecvHttpStr"));
  EXPECT_FALSE(NxdProtocolSection::IsReadOnlyProperty(L"Driver_ID"));

  const NxdDriverList drivers = {{L"SQLite", L"KestruneSqlite"}, {L"ODBC", L"KestruneOdbc"}, {L"Blank", L""}};
  // The cases run in order on one element, so each expected XML also holds the effect of the cases
  // before it. Adding or moving a case changes the texts of those that follow.
  struct Case {
    const wchar_t *caption, *value;
    bool taken;
    const wchar_t *linked, *linkedValue, *xml;
  } cases[] = {
      {L"Driver_ID", L"odbc", true, L"Driver_Name", L"KestruneOdbc",
       L"<protocol id=\"db\" name=\"x\" Driver_ID=\"odbc\" Driver_Name=\"KestruneOdbc\"/>"},
      {L"Driver_ID", L"Oracle", true, L"", L"",
       L"<protocol id=\"db\" name=\"x\" Driver_ID=\"Oracle\" Driver_Name=\"KestruneOdbc\"/>"},
      {L"Driver_Name", L"KestruneSqlite", true, L"Driver_ID", L"SQLite",
       L"<protocol id=\"db\" name=\"x\" Driver_ID=\"SQLite\" Driver_Name=\"KestruneSqlite\"/>"},
      {L"Driver_ID", L"Blank", true, L"Driver_Name", L"",
       L"<protocol id=\"db\" name=\"x\" Driver_ID=\"Blank\" Driver_Name=\"KestruneSqlite\"/>"},
      {L"Driver_Name", L"", true, L"", L"", L"<protocol id=\"db\" name=\"x\" Driver_ID=\"Blank\"/>"},
      {L"Id", L"", false, L"", L"", L"<protocol id=\"db\" name=\"x\" Driver_ID=\"Blank\"/>"},
      {L"Name", L"", false, L"", L"", L"<protocol id=\"db\" name=\"x\" Driver_ID=\"Blank\"/>"},
      {L"Id", L"9db", false, L"", L"", L"<protocol id=\"db\" name=\"x\" Driver_ID=\"Blank\"/>"},
      {L"Id", L"d b", false, L"", L"", L"<protocol id=\"db\" name=\"x\" Driver_ID=\"Blank\"/>"},
      {L"Id", L"file", true, L"", L"", L"<protocol id=\"file\" name=\"x\" Driver_ID=\"Blank\"/>"},
      {L"Description", L"Orders", true, L"", L"", L"<protocol id=\"file\" name=\"x\" Driver_ID=\"Blank\"/>"},
      {L"OnRecv", L"Main::recv", true, L"", L"",
       L"<protocol id=\"file\" name=\"x\" Driver_ID=\"Blank\" OnRecv=\"Main::recv\"/>"},
  };
  auto one = ProtocolDoc("<protocol id=\"db\" name=\"x\"/>");
  Qz_DOMElement* p = one->GetRootList().GetItem(0);
  for (const Case& c : cases) {
    // Setting one half of a driver pair looks up the other half: "odbc" matches ODBC in the list,
    // so Driver_Name becomes KestruneOdbc, while the ID stays as typed. "Oracle" isn't in the
    // list, so the old Driver_Name is kept and no linked property is reported. A refused value,
    // such as the Id "9db" or "d b", must leave the element as it was.
    NxdProtocolSection::Edit e = NxdProtocolSection::SetValue(p, c.caption, c.value, drivers, 65001);
    EXPECT_EQ(c.taken, e.taken) << c.caption << "=" << c.value;
    EXPECT_EQ(c.linked, e.linked) << c.caption << "=" << c.value;
    EXPECT_EQ(c.linkedValue, e.linkedValue) << c.caption << "=" << c.value;
    EXPECT_EQ(c.xml, XmlOf(p)) << c.caption << "=" << c.value;
  }
  // A refused edit must not only return taken as false, it must also leave a message.
  EXPECT_TRUE(services.Printed(L"part of ID"));
}
